// Meter: ballistics, peak hold and maxima on each update, the rows it lights
// for a level and a hold value, and when an update repaints the window.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "controls/meter.h"
#include "editor/gate_editor.h"
#include "kit_fixture.h"

namespace {

// The editor's level meters: vertical, with ballistics (0x9).
constexpr DWORD kLevelMeter = kMeterStyleVertical | kMeterStyleBallistics;

constexpr uint32_t kUnlit = 0, kLit = 0x00FF00;  // 0xRRGGBB as read back

// What the window shows: the meter's off-screen picture, which every paint
// brings up to date and copies to the window whole.
Picture shownPicture(HWND meter) {
    RECT client;
    GetClientRect(meter, &client);
    Picture picture;
    picture.width = client.right;
    picture.height = client.bottom;
    Canvas canvas(picture.width, picture.height, 0x123456);
    if (HDC buffer = kitRecord<MeterState>(meter)->bufferContext)
        BitBlt(canvas.dc(), 0, 0, picture.width, picture.height, buffer, 0, 0, SRCCOPY);
    GdiFlush();
    for (int y = 0; y < picture.height; ++y)
        for (int x = 0; x < picture.width; ++x) picture.pixels.push_back(canvas.at(x, y));
    return picture;
}

class MeterTest : public KitTest {
protected:
    void SetUp() override {
        KitTest::SetUp();
        unlit = solidImage(12, 152, 0x00000000);  // opaque black
        lit = solidImage(12, 152, 0x0000FF00);    // opaque green
    }

    HWND makeMeter(DWORD style) {
        HWND meter = child(kMeterClass, kIdMeterSidechainL, 21, 102, 12, 152, style);
        SendMessageA(meter, MTRM_SETIMAGES, reinterpret_cast<WPARAM>(unlit.data()),
                     reinterpret_cast<LPARAM>(lit.data()));
        SendMessageA(meter, MTRM_SETRANGE, static_cast<WPARAM>(-600), 0);
        return meter;
    }

    static void feed(HWND meter, int a, int b = 0) {
        SendMessageA(meter, MTRM_SETLEVELS, static_cast<WPARAM>(a), static_cast<LPARAM>(b));
    }
    static int level(HWND meter) { return kitRecord<MeterState>(meter)->levelA; }
    static int holdA(HWND meter) {
        int a = 0;
        EXPECT_EQ(SendMessageA(meter, MTRM_GETHOLD, reinterpret_cast<WPARAM>(&a), 0), 0);
        return a;
    }
    static void maxima(HWND meter, int* a, int* b) {
        EXPECT_EQ(SendMessageA(meter, MTRM_GETMAX, reinterpret_cast<WPARAM>(a), reinterpret_cast<LPARAM>(b)), 0);
    }

    // Lit rows of column 5, as a list of the first and last row of each run.
    static std::vector<int> litRuns(const Picture& picture) {
        std::vector<int> runs;
        for (int y = 0; y < picture.height; ++y) {
            bool on = picture.at(5, y) == kLit;
            bool before = y > 0 && picture.at(5, y - 1) == kLit;
            bool after = y + 1 < picture.height && picture.at(5, y + 1) == kLit;
            if (on && !before) runs.push_back(y);
            if (on && !after) runs.push_back(y);
        }
        return runs;
    }

    std::vector<SkinImage> unlit, lit;
};

TEST_F(MeterTest, ColumnFallsByTheFallAndRisesAtOnce) {
    HWND meter = makeMeter(kLevelMeter);
    feed(meter, -100);
    EXPECT_EQ(level(meter), -100);
    for (int step = 1; step <= 5; ++step) {
        feed(meter, -9999);
        EXPECT_EQ(level(meter), -100 - 20 * step);
    }
    feed(meter, -150);  // above the fallen -220: shown at once
    EXPECT_EQ(level(meter), -150);
    feed(meter, -170);  // equal to the fallen level
    EXPECT_EQ(level(meter), -170);
    SendMessageA(meter, MTRM_SETFALL, 50, 0);
    feed(meter, -9999);
    EXPECT_EQ(level(meter), -220);
    feed(meter, -9999, 0);  // level B is tracked apart
    EXPECT_EQ(kitRecord<MeterState>(meter)->levelB, 0);
}

TEST_F(MeterTest, PeakIsHeldForThirtyUpdatesThenFallsThirtyPerUpdate) {
    HWND meter = makeMeter(kLevelMeter);
    feed(meter, -100);
    EXPECT_EQ(holdA(meter), -100);
    for (int update = 1; update <= 30; ++update) {
        feed(meter, -9999);
        EXPECT_EQ(holdA(meter), -100) << "update " << update;
    }
    feed(meter, -9999);
    EXPECT_EQ(holdA(meter), -130);
    feed(meter, -9999);
    EXPECT_EQ(holdA(meter), -160);

    // A higher level takes the hold over and starts the count again.
    feed(meter, -50);
    EXPECT_EQ(holdA(meter), -50);
    EXPECT_EQ(kitRecord<MeterState>(meter)->holdCountA, 30);

    // The same level again does not restart the count (strictly greater only).
    feed(meter, -50);
    EXPECT_EQ(kitRecord<MeterState>(meter)->holdCountA, 29);
    int a = 1, b = 1;
    SendMessageA(meter, MTRM_GETHOLD, 0, reinterpret_cast<LPARAM>(&b));  // null pointers are skipped
    EXPECT_EQ(b, 0);
    SendMessageA(meter, MTRM_GETHOLD, reinterpret_cast<WPARAM>(&a), 0);
    EXPECT_EQ(a, -50);
}

TEST_F(MeterTest, MaximaFollowTheRawInputsUntilReset) {
    HWND meter = makeMeter(kLevelMeter);
    int a = 0, b = 0;
    maxima(meter, &a, &b);
    EXPECT_EQ(a, kMeterSilence);
    EXPECT_EQ(b, kMeterSilence);
    feed(meter, -50, -300);
    feed(meter, -200, -10);
    maxima(meter, &a, &b);
    EXPECT_EQ(a, -50);
    EXPECT_EQ(b, -10);
    SendMessageA(meter, MTRM_RESETMAX, 0, 0);
    maxima(meter, &a, &b);
    EXPECT_EQ(a, kMeterSilence) << "reset and no update";
    EXPECT_EQ(b, kMeterSilence);
    feed(meter, -400, -400);
    maxima(meter, &a, nullptr);
    EXPECT_EQ(a, -400) << "the raw input, not the displayed (fallen) level";
}

TEST_F(MeterTest, WithoutBallisticsTheLevelIsShownAsGiven) {
    HWND meter = makeMeter(kMeterStyleVertical);
    feed(meter, -100);
    feed(meter, -500);
    EXPECT_EQ(level(meter), -500);
    EXPECT_EQ(holdA(meter), kMeterSilence);
}

TEST_F(MeterTest, LitRowsForALevel) {
    struct Case {
        int level;
        std::vector<int> runs;
    } cases[] = {
        {-300, {76, 149}},  // c = 148, f = 74
        {0, {2, 149}},
        {100, {2, 149}},    // above the scale: clamped at the top row
        {-600, {}},
        {-9999, {}},
        {-596, {149, 149}},  // f = 1
    };
    HWND meter = makeMeter(kMeterStyleVertical);
    for (const Case& c : cases) {
        feed(meter, c.level);
        Picture picture = printWindow(meter);
        EXPECT_EQ(litRuns(picture), c.runs) << "level " << c.level;
        EXPECT_EQ(picture.at(0, 150), kUnlit);
        EXPECT_EQ(picture.at(11, 1), kUnlit);
    }
}

TEST_F(MeterTest, HoldMarkerIsATwoRowStrip) {
    HWND meter = makeMeter(kLevelMeter);
    feed(meter, 0);
    feed(meter, -9999);  // level falls to -20 (g = 5), hold stays at 0 (g = 0)
    EXPECT_EQ(litRuns(printWindow(meter)), (std::vector<int>{2, 3, 7, 149}));
    for (int i = 0; i < 39; ++i) feed(meter, -9999);
    // Level gone; the hold fell 30 per update for 10 updates: -300.
    EXPECT_EQ(holdA(meter), -300);
    EXPECT_EQ(litRuns(printWindow(meter)), (std::vector<int>{76, 77}));
}

TEST_F(MeterTest, InvertedMeterGrowsAsTheLevelFalls) {
    HWND meter = makeMeter(kMeterStyleVertical | kMeterStyleInverted);
    feed(meter, -600);
    EXPECT_EQ(litRuns(printWindow(meter)), (std::vector<int>{2, 149}));
    feed(meter, 0);
    EXPECT_EQ(litRuns(printWindow(meter)), std::vector<int>{});
}

TEST_F(MeterTest, WithoutImagesNothingIsDrawnAndNothingBreaks) {
    HWND meter = child(kMeterClass, kIdMeterSidechainR, 51, 102, 12, 152, kLevelMeter);
    feed(meter, -100);
    Picture first = printWindow(meter);
    SendMessageA(meter, MTRM_SETIMAGES, reinterpret_cast<WPARAM>(unlit.data()), 0);  // one of two
    feed(meter, 0);
    EXPECT_EQ(printWindow(meter).pixels, first.pixels) << "the buffer's previous content";
}

TEST_F(MeterTest, RepaintsAtOnceWhenThePictureChangesAndOnlyThen) {
    // Each step is one message; paints counts the WM_PAINTs it caused before
    // it returned. After every update the window must show what a full
    // repaint would show: a skipped repaint that left an old picture fails.
    // A screenshot (WM_PRINTCLIENT into another context) and a repaint of
    // part of the window leave the window showing an old picture, so they
    // must not count as showing the new one.
    enum Kind { kFeed, kRange, kImages, kFall, kScreenshot, kUncoverStrip };
    struct Step {
        const char* what;
        Kind kind;
        int a, b;
        int times;
        int paints;  // each time
    };
    struct Sequence {
        const char* name;
        DWORD style;
        std::vector<Step> steps;
    };
    const Sequence sequences[] = {
        {"levels as given", kMeterStyleVertical,
         {
             {"a first level", kFeed, -300, 0, 1, 1},
             {"the same level", kFeed, -300, 0, 1, 0},
             {"a level that lands on the same row", kFeed, -301, 0, 1, 0},
             {"one row lower", kFeed, -310, 0, 1, 1},
             {"silence", kFeed, -9999, 0, 1, 1},
             {"silence again", kFeed, -9999, 0, 3, 0},
             {"level B is not drawn", kFeed, -9999, -100, 1, 0},
             {"back to -300", kFeed, -300, 0, 1, 1},
             {"a new scale is only stored", kRange, -300, 0, 1, 0},
             {"a screenshot of the meter", kScreenshot, 0, 0, 1, 0},
             {"the same level on the new scale", kFeed, -300, 0, 1, 1},
             {"halfway up the new scale", kFeed, -150, 0, 1, 1},
             {"new images are only stored", kImages, 0, 0, 1, 0},
             {"a screenshot after the new images", kScreenshot, 0, 0, 1, 0},
             {"the same level with the new images", kFeed, -150, 0, 1, 1},
             {"and then nothing new", kFeed, -150, 0, 2, 0},
             {"a strip uncovered with nothing new to show", kUncoverStrip, 0, 0, 1, 1},
             {"still nothing new", kFeed, -150, 0, 1, 0},
             {"the old scale again", kRange, -600, 0, 1, 0},
             {"a strip uncovered shows part of the new picture", kUncoverStrip, 0, 0, 1, 1},
             {"the same level repaints the rest", kFeed, -150, 0, 1, 1},
             {"and then nothing new again", kFeed, -150, 0, 2, 0},
         }},
        {"ballistics", kLevelMeter,
         {
             {"a peak", kFeed, -100, 0, 1, 1},
             {"a fall large enough to drop the column at once", kFall, 10000, 0, 1, 0},
             {"the column is gone, the hold mark stays", kFeed, -9999, 0, 1, 1},
             {"while the peak is held nothing changes", kFeed, -9999, 0, 29, 0},
             {"after 30 updates the hold mark falls 3 dB", kFeed, -9999, 0, 1, 1},
             {"and 3 dB each update after that", kFeed, -9999, 0, 3, 1},
         }},
    };
    std::vector<SkinImage> grey = solidImage(12, 152, 0x00404040), red = solidImage(12, 152, 0x000000FF);
    for (const Sequence& sequence : sequences) {
        SCOPED_TRACE(sequence.name);
        HWND meter = makeMeter(sequence.style);
        UpdateWindow(meter);
        PaintCounter paints(meter);
        for (const Step& step : sequence.steps) {
            for (int time = 1; time <= step.times; ++time) {
                SCOPED_TRACE(std::string(step.what) + ", time " + std::to_string(time));
                paints.count = 0;
                switch (step.kind) {
                case kFeed: feed(meter, step.a, step.b); break;
                case kRange: SendMessageA(meter, MTRM_SETRANGE, static_cast<WPARAM>(step.a), step.b); break;
                case kImages:
                    SendMessageA(meter, MTRM_SETIMAGES, reinterpret_cast<WPARAM>(grey.data()),
                                 reinterpret_cast<LPARAM>(red.data()));
                    break;
                case kFall: SendMessageA(meter, MTRM_SETFALL, static_cast<WPARAM>(step.a), 0); break;
                case kScreenshot: printWindow(meter); break;
                case kUncoverStrip: {
                    const RECT strip = {0, 40, 12, 60};
                    InvalidateRect(meter, &strip, FALSE);
                    UpdateWindow(meter);
                    break;
                }
                }
                EXPECT_EQ(step.paints, paints.count);
                if (step.kind != kFeed) continue;
                const Picture shown = shownPicture(meter);
                RedrawWindow(meter, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
                EXPECT_TRUE(shownPicture(meter).pixels == shown.pixels) << "the window shows an old picture";
            }
        }
        DestroyWindow(meter);
    }
}

}  // namespace

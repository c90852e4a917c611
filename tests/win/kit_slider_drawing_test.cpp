// What the slider draws, read back through WM_PRINTCLIENT: the track line,
// the tick walk (the offset once after the first tick, the closing tick at
// the maximum, long ticks at both ends and at 0, vertical ticks from the
// top), the thumb with its tint and its disabled fade, the short Threshold
// slider's set-up, and the bitmap style. Walks that once could not end are
// drawn on a thread of their own under a watchdog, so a hang fails the test
// instead of stopping the run.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "controls/slider.h"
#include "editor/gate_editor.h"
#include "kit_fixture.h"
#include "solid_skin.h"

namespace {

constexpr uint32_t kTrack = 0x202020, kDisabledTrack = 0xA0A0A0;
constexpr uint32_t kLongTick = 0x505050, kShortTick = 0x888888;
constexpr COLORREF kSkinColour = RGB(0x99, 0x66, 0x33);

// The editor's slider sizes: horizontal 132 x 20 (travel 132 - 29 = 103),
// tall vertical 23 x 172 (travel 172 - 29 = 143).
constexpr int kWide = 132, kWideHeight = 20, kWideTravel = 103;
constexpr int kTall = 23, kTallHeight = 172, kTallTravel = 143;

struct Tick {
    int at;  // client x (horizontal) or y (vertical) of the mark
    bool isLong;
    bool operator<(const Tick& o) const { return at < o.at || (at == o.at && isLong < o.isLong); }
    bool operator==(const Tick& o) const { return at == o.at && isLong == o.isLong; }
};

std::string describe(const std::vector<Tick>& ticks) {
    std::string text;
    for (const Tick& t : ticks) text += std::to_string(t.at) + (t.isLong ? "L " : "s ");
    return text;
}

// The tick marks found in a picture. A horizontal slider's marks are
// vertical lines ending on row height - 5, from row height - 10 (long) or
// height - 8 (short); a vertical slider's are horizontal lines ending on
// column width - 3, from column width - 8 (long) or width - 6 (short).
// Anything else that is neither skin nor mark fails the test.
std::vector<Tick> ticksIn(const Picture& p, bool vertical, uint32_t skin) {
    std::vector<Tick> found;
    const int extent = vertical ? p.height : p.width;
    const int across = vertical ? p.width : p.height;
    const int last = vertical ? 3 : 5;  // the mark's end, counted from the far edge
    auto pixel = [&](int along, int depth) {  // depth 1 = the last row or column
        return vertical ? p.at(across - depth, along) : p.at(along, across - depth);
    };
    for (int along = 0; along < extent; ++along) {
        const uint32_t end = pixel(along, last);
        if (end == skin) continue;
        const bool isLong = end == kLongTick;
        const int length = isLong ? 6 : 4;
        bool shaped = end == kLongTick || end == kShortTick;
        for (int d = last; d < last + length; ++d) shaped = shaped && pixel(along, d) == end;
        shaped = shaped && pixel(along, last - 1) == skin && pixel(along, last + length) == skin;
        EXPECT_TRUE(shaped) << "not a tick mark at " << along << ": " << std::hex << end;
        found.push_back({along, isLong});
    }
    return found;
}

// Where the marks for these values belong:
// 12 + (span / 2 + (v - minimum) x travel) / span.
std::vector<Tick> ticksFor(int minimum, int maximum, int travel, const std::vector<int>& longValues,
                           const std::vector<int>& shortValues) {
    const long long span = maximum - minimum;
    auto place = [&](int v) {
        if (span == 0) return 12;
        return 12 + static_cast<int>((span / 2 + (v - static_cast<long long>(minimum)) * travel) / span);
    };
    std::vector<Tick> ticks;
    for (int v : longValues) ticks.push_back({place(v), true});
    for (int v : shortValues) ticks.push_back({place(v), false});
    std::sort(ticks.begin(), ticks.end());
    return ticks;
}

struct TickCase {
    const char* name;
    bool vertical;
    int minimum, maximum, step, offset;
    std::vector<int> longTicks, shortTicks;  // values with a mark
};

// A slider on a hidden window of its own, drawn on the calling thread.
Picture drawTicksOnce(const TickCase& c, HBITMAP skin) {
    HWND owner = CreateWindowExA(0, kTestParentClass, "", WS_POPUP, 0, 0, kSkinWidth, kSkinHeight, nullptr, nullptr,
                                 moduleInstance, nullptr);
    HWND slider = CreateWindowExA(0, kSliderClass, "", WS_CHILD | WS_VISIBLE | (c.vertical ? kSliderVertical : 0),
                                  10, 10, c.vertical ? kTall : kWide, c.vertical ? kTallHeight : kWideHeight, owner,
                                  nullptr, moduleInstance, skin);
    SendMessageA(slider, SLDM_SETTICKSTEP, static_cast<WPARAM>(c.step), 0);
    SendMessageA(slider, SLDM_SETTICKOFFSET, static_cast<WPARAM>(c.offset), 0);
    SendMessageA(slider, SLDM_SETRANGE, static_cast<WPARAM>(c.minimum), c.maximum);
    Picture picture = printWindow(slider);
    DestroyWindow(owner);
    return picture;
}

struct DrawJob {
    TickCase c;
    HBITMAP skin;
    Picture picture;
};

DWORD WINAPI drawJob(void* parameter) {
    DrawJob* job = static_cast<DrawJob*>(parameter);
    job->picture = drawTicksOnce(job->c, job->skin);
    return 0;
}

// Draws on a thread of its own and waits at most a generous while; false if
// the paint never came back (the thread and its job are then left behind:
// the process ends them when it exits).
bool drawTicksWatched(const TickCase& c, HBITMAP skin, Picture* picture) {
    DrawJob* job = new DrawJob{c, skin, {}};
    HANDLE thread = CreateThread(nullptr, 0, drawJob, job, 0, nullptr);
    if (!thread) {
        delete job;
        ADD_FAILURE() << "no thread";
        return false;
    }
    const bool finished = WaitForSingleObject(thread, 20000) == WAIT_OBJECT_0;
    CloseHandle(thread);
    if (!finished) {
        ADD_FAILURE() << "the paint did not return within 20 s: the tick walk does not end";
        return false;
    }
    *picture = job->picture;
    delete job;
    return true;
}

class SliderDrawingTest : public KitTest {
protected:
    HWND makeSlider(DWORD style, int width, int height, int minimum, int maximum, int position) {
        slider_ = child(kSliderClass, kIdLowcutSlider, 10, 10, width, height, style, skin_.bitmap());
        if (!slider_) return nullptr;
        SendMessageA(slider_, SLDM_SETRANGE, static_cast<WPARAM>(minimum), maximum);
        SendMessageA(slider_, SLDM_SETPOS, static_cast<WPARAM>(position), 1);
        pumpMessages();
        return slider_;
    }
    SliderState* state() { return kitRecord<SliderState>(slider_); }
    uint32_t skin() const { return skin_.pixel(); }

    // A SkinImage composited over a patch of plain skin, as the thumb's reference.
    Picture overSkin(const SkinImage* image, int width, int height, int fade, COLORREF tint) {
        Canvas canvas(width, height, skin());
        blendSkinImage(canvas.dc(), 0, 0, width, height, image, fade, tint, 0);
        Picture picture;
        picture.width = width;
        picture.height = height;
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) picture.pixels.push_back(canvas.at(x, y));
        return picture;
    }

    SolidSkin skin_{kSkinColour};
    HWND slider_ = nullptr;
};

TEST_F(SliderDrawingTest, TicksWalkFromTheMinimumAndCloseAtTheMaximum) {
    const TickCase cases[] = {
        {"steps that end on the maximum", false, 0, 400, 100, 0, {0, 400}, {100, 200, 300}},
        {"a closing tick at a maximum off the steps", false, 0, 400, 150, 0, {0, 400}, {150, 300}},
        {"a long tick at 0 inside the range", false, -400, 400, 100, 0, {-400, 0, 400},
         {-300, -200, -100, 100, 200, 300}},
        {"0 is long only when a tick falls on it", false, -400, 400, 150, 0, {-400, 400}, {-250, -100, 50, 200, 350}},
        {"the offset is added once, after the first tick", false, 0, 400, 100, 30, {0, 400}, {130, 230, 330}},
        {"a negative offset", false, 0, 400, 100, -70, {0, 400}, {30, 130, 230, 330}},
        {"the editor's Attack: 0 to 9999 every 500", false, 0, 9999, 500, 0, {0, 9999},
         {500, 1000, 1500, 2000, 2500, 3000, 3500, 4000, 4500, 5000, 5500, 6000, 6500, 7000, 7500, 8000, 8500, 9000,
          9500}},
        {"a span of 0 puts the one tick at the start", false, 5, 5, 20, 0, {5}, {}},
        {"step 0: no ticks", false, 0, 400, 0, 0, {}, {}},
        {"vertical: laid out from the top, the minimum first", true, -400, 0, 100, 0, {-400, 0},
         {-300, -200, -100}},
        {"vertical with 0 inside", true, -400, 400, 200, 0, {-400, 0, 400}, {-200, 200}},
        {"vertical with an offset and a closing tick", true, -600, 0, 100, 50, {-600, 0},
         {-450, -350, -250, -150, -50}},
        {"the editor's Depth: -401 to 0 every 30", true, -401, 0, 30, 0, {-401, 0},
         {-371, -341, -311, -281, -251, -221, -191, -161, -131, -101, -71, -41, -11}},
    };
    for (const TickCase& c : cases) {
        SCOPED_TRACE(c.name);
        const Picture picture = drawTicksOnce(c, skin_.bitmap());
        const std::vector<Tick> expected =
            ticksFor(c.minimum, c.maximum, c.vertical ? kTallTravel : kWideTravel, c.longTicks, c.shortTicks);
        const std::vector<Tick> found = ticksIn(picture, c.vertical, skin());
        EXPECT_EQ(expected, found) << "expected " << describe(expected) << "\nfound    " << describe(found);
    }
}

TEST_F(SliderDrawingTest, TickWalksThatComeBackToTheMinimumStillEnd) {
    // An offset of minus whole steps brings the walk back to the minimum once;
    // it must go on from there (the offset counts only after the first tick).
    const TickCase cases[] = {
        {"offset minus one step", false, 0, 100, 20, -20, {0, 100}, {20, 40, 60, 80}},
        {"offset minus two steps: one mark left of the track, off the window", false, 0, 400, 100, -200, {0, 400},
         {100, 200, 300}},
        {"vertical, offset minus one step", true, -600, 0, 150, -150, {-600, 0}, {-450, -300, -150}},
        {"a negative step draws no ticks", false, 0, 400, -20, 0, {}, {}},
    };
    for (const TickCase& c : cases) {
        SCOPED_TRACE(c.name);
        Picture picture;
        if (!drawTicksWatched(c, skin_.bitmap(), &picture)) continue;
        const std::vector<Tick> expected =
            ticksFor(c.minimum, c.maximum, c.vertical ? kTallTravel : kWideTravel, c.longTicks, c.shortTicks);
        const std::vector<Tick> found = ticksIn(picture, c.vertical, skin());
        EXPECT_EQ(expected, found) << "expected " << describe(expected) << "\nfound    " << describe(found);
    }
}

TEST_F(SliderDrawingTest, TrackLineRunsInsideTheTrackArea) {
    // Horizontal: track area 132 x 16, mid 8, rows 6 and 7 from x 4 to 127.
    // Vertical: track area 19 x 172, mid 9, columns 9 and 10 from y 4 to 167.
    // Disabled, the skin is copied again over the thumb's place (29 - 3 pixels
    // along the track from its start), so the line stops there.
    struct Case {
        const char* name;
        bool vertical, enabled;
        int position;
        uint32_t line;
        int gapFrom, gapTo;  // along the track, inclusive; -1 = none
        int linePixels;
    } cases[] = {
        {"horizontal", false, true, 400, kTrack, -1, -1, 2 * 124},
        {"horizontal, disabled: no line under the thumb at x 103", false, false, 400, kDisabledTrack, 103, 128,
         2 * 99},
        {"horizontal, disabled at the minimum", false, false, 0, kDisabledTrack, 0, 25, 2 * 102},
        {"vertical", true, true, 0, kTrack, -1, -1, 2 * 164},
        {"vertical, disabled: no line under the thumb ending at y 172", true, false, 0, kDisabledTrack, 143, 168,
         2 * 139},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_NE(nullptr, makeSlider(c.vertical ? kSliderVertical : 0, c.vertical ? kTall : kWide,
                                      c.vertical ? kTallHeight : kWideHeight, 0, 400, c.position));
        SendMessageA(slider_, SLDM_SETTICKSTEP, 0, 0);
        EnableWindow(slider_, c.enabled);
        const Picture p = printWindow(slider_);
        int lines = 0, wrong = 0;
        for (int y = 0; y < p.height; ++y)
            for (int x = 0; x < p.width; ++x) {
                const int along = c.vertical ? y : x;
                bool on = c.vertical ? (x == 9 || x == 10) && y >= 4 && y <= 167
                                     : (y == 6 || y == 7) && x >= 4 && x <= 127;
                on = on && !(along >= c.gapFrom && along <= c.gapTo);
                const uint32_t expected = on ? c.line : skin();
                if (p.at(x, y) != expected && wrong++ == 0)
                    ADD_FAILURE() << "first difference at " << x << ", " << y << ": " << std::hex << p.at(x, y)
                                  << " instead of " << expected;
                lines += on;
            }
        EXPECT_EQ(0, wrong) << "pixels that differ";
        EXPECT_EQ(c.linePixels, lines);
        DestroyWindow(slider_);
    }
}

TEST_F(SliderDrawingTest, ThumbSitsAtItsOffsetAndWarmsWhileFocused) {
    ASSERT_NE(nullptr, makeSlider(0, kWide, kWideHeight, 0, 400, 400));
    SendMessageA(slider_, SLDM_SETTICKSTEP, 0, 0);
    // A red opaque thumb at the maximum: offset 103, 29 x 16.
    std::vector<SkinImage> red = solidImage(29, 16, 0x000000FF);
    SendMessageA(slider_, SLDM_SETTHUMBIMAGE, reinterpret_cast<WPARAM>(red.data()), 0);
    {
        const Picture p = printWindow(slider_);
        EXPECT_EQ(rgb(255, 0, 0), p.at(103, 0));
        EXPECT_EQ(rgb(255, 0, 0), p.at(131, 15));
        EXPECT_EQ(skin(), p.at(103, 16)) << "16 rows high";
        EXPECT_EQ(kTrack, p.at(102, 6));
        EXPECT_EQ(103, state()->thumbPixel);
    }
    // Position 100: (100 x 103 + 200) / 400 = 26.
    SendMessageA(slider_, SLDM_SETPOS, 100, 0);
    {
        const Picture p = printWindow(slider_);
        EXPECT_EQ(kTrack, p.at(25, 6));
        EXPECT_EQ(rgb(255, 0, 0), p.at(26, 6));
        EXPECT_EQ(rgb(255, 0, 0), p.at(54, 6));
        EXPECT_EQ(kTrack, p.at(55, 6));
        EXPECT_EQ(26, state()->thumbPixel);
    }
    // Focused: the thumb carries the warm tint over all of it (region 0).
    SetFocus(slider_);
    std::vector<SkinImage> grey = solidImage(29, 16, 0x00808080);
    SendMessageA(slider_, SLDM_SETTHUMBIMAGE, reinterpret_cast<WPARAM>(grey.data()), 0);
    {
        const Picture p = printWindow(slider_);
        // 128 x 255/235 = 138, 128 x 248/235 = 135, 128 x 120/235 = 65.
        EXPECT_EQ(rgb(138, 135, 65), p.at(26, 0));
        EXPECT_EQ(rgb(138, 135, 65), p.at(40, 8));
        EXPECT_EQ(rgb(138, 135, 65), p.at(54, 15));
    }
    // Neither focused nor dragging: no tint.
    SetFocus(parent);
    EXPECT_EQ(rgb(128, 128, 128), printWindow(slider_).at(40, 8));
}

TEST_F(SliderDrawingTest, VerticalThumbTravelsUpFromTheBottom) {
    ASSERT_NE(nullptr, makeSlider(kSliderVertical, kTall, kTallHeight, -401, 0, -401));
    std::vector<SkinImage> thumb = solidImage(16, 29, 0x000000FF);
    SendMessageA(slider_, SLDM_SETTHUMBIMAGE, reinterpret_cast<WPARAM>(thumb.data()), 0);
    SendMessageA(slider_, SLDM_SETTICKSTEP, 0, 0);
    const Picture bottom = printWindow(slider_);
    EXPECT_EQ(172, state()->thumbPixel);
    // With the track on, the thumb is 16 wide at x 2.
    EXPECT_EQ(rgb(255, 0, 0), bottom.at(2, 171));
    EXPECT_EQ(rgb(255, 0, 0), bottom.at(17, 143));
    EXPECT_EQ(skin(), bottom.at(1, 160));
    EXPECT_EQ(skin(), bottom.at(18, 160));
    EXPECT_EQ(skin(), bottom.at(2, 142));

    SendMessageA(slider_, SLDM_SETPOS, 0, 0);
    const Picture top = printWindow(slider_);
    // Travel 172 - 29 = 143: the thumb's bottom is at 29.
    EXPECT_EQ(29, state()->thumbPixel);
    EXPECT_EQ(rgb(255, 0, 0), top.at(2, 0));
    EXPECT_EQ(skin(), top.at(2, 29));
}

TEST_F(SliderDrawingTest, DisabledThumbIsFadedOverTheSkinNotOverTheTrack) {
    // A fresh slider, never painted, disabled before its first picture: the
    // first paint draws twice, so the skin is already copied under the thumb.
    slider_ = CreateWindowExA(0, kSliderClass, "", WS_CHILD | WS_DISABLED, 10, 10, kWide, kWideHeight, parent,
                              nullptr, moduleInstance, skin_.bitmap());
    ASSERT_NE(nullptr, slider_);
    std::vector<SkinImage> grey = solidImage(29, 16, 0x00808080);
    SendMessageA(slider_, SLDM_SETTHUMBIMAGE, reinterpret_cast<WPARAM>(grey.data()), 0);
    SendMessageA(slider_, SLDM_SETTICKSTEP, 0, 0);
    SendMessageA(slider_, SLDM_SETRANGE, 0, 400);
    SendMessageA(slider_, SLDM_SETPOS, 200, 0);  // offset (200 x 103 + 200) / 400 = 52
    // Fade 192 on an opaque pixel: 193/256 of the destination shows through.
    // Grey 128 over the skin (153, 102, 51): 128 + ((d - 128) x 193 >> 8).
    const uint32_t overSkin = rgb(146, 108, 69);
    // Over the disabled track line 160: 128 + (32 x 193 >> 8) = 152.
    const uint32_t overTrack = rgb(152, 152, 152);
    for (int paint = 0; paint < 2; ++paint) {
        SCOPED_TRACE(paint == 0 ? "first picture" : "second picture");
        const Picture p = printWindow(slider_);
        EXPECT_EQ(kDisabledTrack, p.at(51, 6));
        EXPECT_EQ(overSkin, p.at(52, 6)) << "the skin is copied over the thumb's 29 - 3 first columns";
        EXPECT_EQ(overSkin, p.at(77, 7));
        EXPECT_EQ(overTrack, p.at(78, 6)) << "the last three columns still cover the line";
        EXPECT_EQ(overTrack, p.at(80, 7));
        EXPECT_EQ(kDisabledTrack, p.at(81, 6));
        EXPECT_EQ(overSkin, p.at(60, 0));
        EXPECT_EQ(overSkin, p.at(60, 15));
        EXPECT_EQ(skin(), p.at(60, 16));
    }
    DestroyWindow(slider_);
}

TEST_F(SliderDrawingTest, ThresholdSetUpDrawsTheShortThumbWithoutTrackOrTicks) {
    // The editor's Threshold slider: 18 x 160, vertical, -600 to 0, thumb
    // image 140 (18 x 13), thumb length 13, no track line (and so no ticks,
    // whatever the tick step). Travel 160 - 13 = 147.
    const SkinImage* thumb = loadSkinImage(moduleInstance, kImgThumbShort);
    ASSERT_NE(nullptr, thumb);
    ASSERT_NE(nullptr, makeSlider(kSliderVertical, 18, 160, -600, 0, -600));
    SendMessageA(slider_, SLDM_SETTHUMBIMAGE, reinterpret_cast<WPARAM>(thumb), 0);
    SendMessageA(slider_, SLDM_SETTHUMBLENGTH, 13, 0);
    SendMessageA(slider_, SLDM_SETTRACK, 0, 0);
    struct Case {
        const char* name;
        int position;
        int top;  // first row of the thumb: 160 - 13 - (position + 600) x 147 / 600, rounded
        bool focused, enabled;
    } cases[] = {
        {"the minimum sits on the bottom", -600, 147, false, true},
        {"the maximum at the top", 0, 0, false, true},
        {"halfway: (300 x 147 + 300) / 600 = 74 up", -300, 73, false, true},
        {"-24 dB: (360 x 147 + 300) / 600 = 88 up", -240, 59, false, true},
        {"focused: the whole thumb warmed", -300, 73, true, true},
        {"disabled: faded, and nothing else drawn", -300, 73, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SendMessageA(slider_, SLDM_SETPOS, static_cast<WPARAM>(c.position), 0);
        EnableWindow(slider_, c.enabled);
        SetFocus(c.focused ? slider_ : parent);
        const Picture p = printWindow(slider_);
        const Picture face = overSkin(thumb, 18, 13, c.enabled ? 255 : 192, c.focused ? litTint : 0);
        int wrong = 0;
        for (int y = 0; y < p.height; ++y)
            for (int x = 0; x < p.width; ++x) {
                const bool onThumb = y >= c.top && y < c.top + 13;
                const uint32_t expected = onThumb ? face.at(x, y - c.top) : skin();
                if (p.at(x, y) != expected && wrong++ == 0)
                    ADD_FAILURE() << "first difference at " << x << ", " << y << ": " << std::hex << p.at(x, y)
                                  << " instead of " << expected;
            }
        EXPECT_EQ(0, wrong) << "pixels that differ";
        EXPECT_EQ(c.top + 13, state()->thumbPixel);
    }
    SetFocus(parent);
}

TEST_F(SliderDrawingTest, BitmapStyleDrawsItsBitmapOnTheFaceColourWithoutTrack) {
    ASSERT_NE(nullptr, makeSlider(kSliderVertical | kSliderBitmapStyle, 18, 160, 0, 100, 50));
    SendMessageA(slider_, SLDM_SETBITMAP, kBmpSideGlyph, 0);  // 7 x 11, magenta key
    const Picture picture = printWindow(slider_);
    // A true-colour screen: face colour 0x989898 wherever the bitmap is not.
    EXPECT_EQ(0x989898u, picture.at(17, 159));
    EXPECT_EQ(0x989898u, picture.at(8, 80)) << "no track line in the bitmap style";
    EXPECT_EQ(0x989898u, picture.at(15, 12)) << "no ticks in the bitmap style";
    int glyph = 0;
    for (int y = 0; y < 11; ++y)
        for (int x = 0; x < 7; ++x) glyph += picture.at(x, y) != 0x989898u;
    EXPECT_GT(glyph, 0) << "the bitmap's own pixels are drawn";
    // The travel is the client height less 11: (50 x 149 + 50) / 100 = 75 from the bottom.
    EXPECT_EQ(160 - 75, state()->thumbPixel);
}

}  // namespace

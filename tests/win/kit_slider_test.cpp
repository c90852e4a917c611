// The slider's message protocol under Wine: keys, wheel timing, drags with
// and without acceleration, the edge-of-screen re-centring (also when the
// pointer warp is refused), page step, double-click, drawing, GDI balance.
// Mouse input is synthesised straight to the window; the pointer warp and
// the message clock are replaced, so no real pointer is involved.
#include <gtest/gtest.h>
#include <windows.h>

#include <vector>

#include "controls/gdi_count.h"
#include "controls/kit.h"
#include "controls/module.h"
#include "solid_skin.h"
#include "controls/slider.h"

namespace {

struct Note {
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
};
std::vector<Note> notes;

LRESULT CALLBACK parentProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == SLDN_POSCHANGED || message == SLDN_ENDCHANGE || message == SLDN_DBLCLK) {
        notes.push_back({message, wParam, lParam});
        return 1;
    }
    return DefWindowProcA(window, message, wParam, lParam);
}

std::vector<POINT> warps;
BOOL warpAnswer = TRUE;
BOOL WINAPI fakeSetCursorPos(int x, int y) {
    warps.push_back({x, y});
    return warpAnswer;
}
LONG clockNow = 0;
LONG WINAPI fakeMessageTime() { return clockNow; }

void pump() {
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
    }
}

LPARAM at(int x, int y) { return MAKELPARAM(static_cast<WORD>(static_cast<short>(x)), static_cast<WORD>(static_cast<short>(y))); }

// Pixels 0xTTBBGGRR of a solid thumb image.
std::vector<SkinImage> solidImage(int width, int height, SkinImage word) {
    return std::vector<SkinImage>(static_cast<size_t>(width) * height, word);
}

class SliderTest : public ::testing::Test {
protected:
    static constexpr int kParentX = 100, kParentY = 100;
    static constexpr int kSliderX = 10, kSliderY = 10;
    static constexpr COLORREF kSkinColour = 0x336699;

    static void SetUpTestSuite() {
        moduleInstance = GetModuleHandleA(nullptr);
        registerKitClasses();
        WNDCLASSA parentClass = {};
        parentClass.lpfnWndProc = parentProc;
        parentClass.hInstance = moduleInstance;
        parentClass.lpszClassName = "kitb:SliderParent";
        RegisterClassA(&parentClass);
        // One parent for the whole suite: Wine takes seconds to take a top-level window down.
        parent_ = CreateWindowExA(0, "kitb:SliderParent", "", WS_POPUP | WS_VISIBLE, kParentX, kParentY, 400, 300,
                                  nullptr, nullptr, moduleInstance, nullptr);
        makeSkin();
    }

    static void TearDownTestSuite() {
        DestroyWindow(parent_);
        parent_ = nullptr;
        gdiDeleteObject(skin_);
        skin_ = nullptr;
        pump();
    }

    void SetUp() override {
        saved_ = sliderPlatform;
        sliderPlatform.setCursorPos = fakeSetCursorPos;
        sliderPlatform.getMessageTime = fakeMessageTime;
        warps.clear();
        warpAnswer = TRUE;
        notes.clear();
        ASSERT_NE(nullptr, parent_);
        ASSERT_NE(nullptr, skin_);
        pump();
    }

    void TearDown() override {
        if (slider_) DestroyWindow(slider_);
        pump();
        sliderPlatform = saved_;
        activeInlineEdit = nullptr;
    }

    // A skin of one known colour the size of the parent.
    static void makeSkin() {
        skin_ = makeSolidSkin(kSkinColour, 400, 300);
        ASSERT_NE(nullptr, skin_);
    }

    HWND makeSlider(DWORD style, int width, int height, int minimum, int maximum, int position) {
        slider_ = CreateWindowExA(0, kSliderClass, "", WS_CHILD | WS_VISIBLE | WS_TABSTOP | style, kSliderX, kSliderY,
                                  width, height, parent_, reinterpret_cast<HMENU>(10001), moduleInstance, skin_);
        if (!slider_) return nullptr;
        SendMessageA(slider_, SLDM_SETRANGE, static_cast<WPARAM>(minimum), maximum);
        SendMessageA(slider_, SLDM_SETPOS, static_cast<WPARAM>(position), 1);
        UpdateWindow(slider_);
        pump();
        notes.clear();
        return slider_;
    }

    int position() { return static_cast<int>(SendMessageA(slider_, SLDM_GETPOS, 0, 0)); }
    SliderState* state() { return reinterpret_cast<SliderState*>(GetWindowLongPtrA(slider_, 0)); }

    int count(UINT message) {
        int n = 0;
        for (const Note& note : notes) n += note.message == message;
        return n;
    }
    // Positions reported by SLDN_POSCHANGED, in order.
    std::vector<int> reported() {
        std::vector<int> values;
        for (const Note& note : notes)
            if (note.message == SLDN_POSCHANGED) values.push_back(static_cast<int>(note.wParam));
        return values;
    }

    // Client x of the slider that lies on a given screen x.
    int clientX(int screenX) {
        POINT p = {screenX, 0};
        ScreenToClient(slider_, &p);
        return p.x;
    }
    POINT screenCentre() {
        RECT desktop;
        GetWindowRect(GetDesktopWindow(), &desktop);
        return {(desktop.left + desktop.right) / 2, (desktop.top + desktop.bottom) / 2};
    }
    int desktopLeft() {
        RECT desktop;
        GetWindowRect(GetDesktopWindow(), &desktop);
        return desktop.left;
    }

    void press(int x, int y) { SendMessageA(slider_, WM_LBUTTONDOWN, MK_LBUTTON, at(x, y)); }
    void move(int x, int y) { SendMessageA(slider_, WM_MOUSEMOVE, MK_LBUTTON, at(x, y)); }
    void release(int x, int y) { SendMessageA(slider_, WM_LBUTTONUP, 0, at(x, y)); }

    // The slider drawn into a 32-bit memory picture, read back pixel by pixel.
    struct Picture {
        HDC dc = nullptr;
        HBITMAP bitmap = nullptr;
        HGDIOBJ previous = nullptr;
        uint32_t* bits = nullptr;
        int width = 0;
        COLORREF at(int x, int y) const {
            uint32_t v = bits[y * width + x];
            return RGB((v >> 16) & 0xFF, (v >> 8) & 0xFF, v & 0xFF);
        }
        ~Picture() {
            if (dc) {
                SelectObject(dc, previous);
                DeleteDC(dc);
            }
            if (bitmap) DeleteObject(bitmap);
        }
    };
    void draw(HWND window, Picture& picture) {
        RECT client;
        GetClientRect(window, &client);
        BITMAPINFO info = {};
        info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
        info.bmiHeader.biWidth = client.right;
        info.bmiHeader.biHeight = -client.bottom;
        info.bmiHeader.biPlanes = 1;
        info.bmiHeader.biBitCount = 32;
        void* bits = nullptr;
        picture.bitmap = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
        picture.dc = CreateCompatibleDC(nullptr);
        picture.previous = SelectObject(picture.dc, picture.bitmap);
        picture.bits = static_cast<uint32_t*>(bits);
        picture.width = client.right;
        SendMessageA(window, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(picture.dc), PRF_CLIENT);
        GdiFlush();
    }

    static HWND parent_;
    HWND slider_ = nullptr;
    static HBITMAP skin_;
    SliderPlatform saved_ = {};
};
HWND SliderTest::parent_ = nullptr;
HBITMAP SliderTest::skin_ = nullptr;

TEST_F(SliderTest, KeysMoveByTheirStepAndReportOnlyRealChanges) {
    // Range 0 to 400 on a 132-pixel horizontal slider: page step 400 x 15 / 128 = 46.
    struct Case {
        const char* name;
        int start;
        WPARAM key;
        int expected;
        bool reports;  // POSCHANGED then ENDCHANGE
    };
    const Case cases[] = {
        {"page up", 100, VK_PRIOR, 146, true},
        {"page down", 100, VK_NEXT, 54, true},
        {"page down clamps at the minimum", 20, VK_NEXT, 0, true},
        {"page up at the maximum does nothing", 400, VK_PRIOR, 400, true},
        {"end", 100, VK_END, 400, true},
        {"end at the maximum does nothing", 400, VK_END, 400, false},
        {"home", 100, VK_HOME, 0, true},
        {"home at the minimum does nothing", 0, VK_HOME, 0, false},
        {"up", 100, VK_UP, 101, true},
        {"right", 100, VK_RIGHT, 101, true},
        {"left", 100, VK_LEFT, 99, true},
        {"down", 100, VK_DOWN, 99, true},
        {"up at the maximum still reports", 400, VK_UP, 400, true},
        {"down at the minimum still reports", 0, VK_DOWN, 0, true},
        {"other keys are not the slider's", 100, 'A', 100, false},
    };
    ASSERT_NE(nullptr, makeSlider(0, 132, 20, 0, 400, 0));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SendMessageA(slider_, SLDM_SETPOS, static_cast<WPARAM>(c.start), 0);
        notes.clear();
        SendMessageA(slider_, WM_KEYDOWN, c.key, 0);
        EXPECT_EQ(c.expected, position());
        if (c.reports) {
            ASSERT_EQ(2u, notes.size());
            EXPECT_EQ(static_cast<UINT>(SLDN_POSCHANGED), notes[0].message);
            EXPECT_EQ(c.expected, static_cast<int>(notes[0].wParam));
            EXPECT_EQ(reinterpret_cast<LPARAM>(slider_), notes[0].lParam);
            EXPECT_EQ(static_cast<UINT>(SLDN_ENDCHANGE), notes[1].message);
            EXPECT_EQ(0u, notes[1].wParam);
            EXPECT_EQ(reinterpret_cast<LPARAM>(slider_), notes[1].lParam);
        } else {
            EXPECT_TRUE(notes.empty());
        }
    }
    // A page step of 46 from a position left outside the range: the change clamps it.
    SendMessageA(slider_, SLDM_SETPOS, static_cast<WPARAM>(-30), 0);
    EXPECT_EQ(-30, position()) << "SLDM_SETPOS does not clamp";
    SendMessageA(slider_, WM_KEYDOWN, VK_PRIOR, 0);
    EXPECT_EQ(16, position());
}

TEST_F(SliderTest, PageStepIsDerivedFromTheRangeOnlyWhenNoneIsSet) {
    struct Case {
        DWORD style;
        int width, height, minimum, maximum, pageStep;
    };
    const Case cases[] = {
        {0, 132, 20, 0, 400, 46},               // 400 x 15 / 128
        {kSliderVertical, 23, 172, -401, 0, 35},  // 401 x 15 / 168
        {0, 132, 20, 0, 1, 1},                   // 15 / 128 rounds to 0: at least 1
        {0, 3, 20, 0, 10, 150},                  // a travel below 1 pixel counts as 1
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.width);
        ASSERT_NE(nullptr, makeSlider(c.style, c.width, c.height, c.minimum, c.maximum, c.minimum));
        EXPECT_EQ(c.pageStep, state()->pageStep);
        DestroyWindow(slider_);
        slider_ = nullptr;
    }

    // A page step given before the range is kept, and a later range does not replace a derived one.
    slider_ = CreateWindowExA(0, kSliderClass, "", WS_CHILD | WS_VISIBLE, 0, 0, 132, 20, parent_, nullptr,
                              moduleInstance, skin_);
    SendMessageA(slider_, SLDM_SETPAGESTEP, 7, 0);
    SendMessageA(slider_, SLDM_SETRANGE, 0, 400);
    SendMessageA(slider_, WM_KEYDOWN, VK_PRIOR, 0);
    EXPECT_EQ(7, position());
    DestroyWindow(slider_);
    slider_ = CreateWindowExA(0, kSliderClass, "", WS_CHILD | WS_VISIBLE, 0, 0, 132, 20, parent_, nullptr,
                              moduleInstance, skin_);
    SendMessageA(slider_, SLDM_SETRANGE, 0, 400);
    SendMessageA(slider_, SLDM_SETRANGE, 0, 4000);
    SendMessageA(slider_, WM_KEYDOWN, VK_PRIOR, 0);
    EXPECT_EQ(46, position());
}

TEST_F(SliderTest, WheelStepGrowsWithSpeedAndNotchesCountQuadratically) {
    struct Case {
        const char* name;
        LONG afterMs;  // since the previous wheel message
        short delta;
        int change;
    };
    const Case cases[] = {
        {"a slow notch moves one unit", 10000, 120, 1},
        {"two notches 100 ms later: 2 x 2 x 5", 100, 240, 20},
        {"one notch 250 ms later: 500 / 250 = 2", 250, 120, 2},
        {"one notch 126 ms later: 500 / 126 = 3", 126, 120, 3},
        {"backwards after a pause", 1000, -120, -1},
        {"three notches back, slowly", 1000, -360, -9},
        {"a part notch still counts as one", 1000, 60, 1},
        {"a part notch back", 1000, -60, -1},
        {"same millisecond counts as 1 ms", 0, 120, 500},
    };
    ASSERT_NE(nullptr, makeSlider(0, 132, 20, -100000, 100000, 0));
    clockNow = 1000000;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        clockNow += c.afterMs;
        int before = position();
        notes.clear();
        EXPECT_EQ(0, SendMessageA(slider_, WM_MOUSEWHEEL, MAKEWPARAM(0, static_cast<WORD>(c.delta)), 0));
        EXPECT_EQ(c.change, position() - before);
        ASSERT_EQ(2u, notes.size());
        EXPECT_EQ(static_cast<UINT>(SLDN_POSCHANGED), notes[0].message);
        EXPECT_EQ(static_cast<UINT>(SLDN_ENDCHANGE), notes[1].message);
    }

    // A clock that wrapped past 2^31 ms between two messages is still 200 ms.
    clockNow = 0x7FFFFF9C;  // 2^31 - 100
    SendMessageA(slider_, WM_MOUSEWHEEL, MAKEWPARAM(0, 120), 0);
    int before = position();
    clockNow = static_cast<LONG>(0x80000064u);  // 2^31 + 100
    SendMessageA(slider_, WM_MOUSEWHEEL, MAKEWPARAM(0, 120), 0);
    EXPECT_EQ(2, position() - before);

    // While an inline text box is open the wheel belongs to it.
    activeInlineEdit = parent_;
    notes.clear();
    before = position();
    clockNow += 5000;
    SendMessageA(slider_, WM_MOUSEWHEEL, MAKEWPARAM(0, 120), 0);
    EXPECT_EQ(before, position());
    EXPECT_TRUE(notes.empty());
    activeInlineEdit = nullptr;
}

TEST_F(SliderTest, DragMovesOneUnitPerPixelOrQuadratically) {
    struct Case {
        const char* name;
        DWORD style;
        bool accelerated;
        std::vector<int> moves;  // coordinates along the track after a press at 60
        std::vector<int> positions;
    };
    const Case cases[] = {
        {"horizontal", 0, false, {63, 70, 68, 68}, {503, 510, 508, 508}},
        {"vertical: up is more", kSliderVertical, false, {57, 50, 52}, {503, 510, 508}},
        {"accelerated: 3 pixels move 5, 1 pixel moves 1", 0, true, {63, 60, 61, 71}, {505, 500, 501, 552}},
        {"accelerated vertical", kSliderVertical, true, {57, 60}, {505, 500}},
        {"clamped at the ends", 0, true, {160, 60}, {1000, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        bool vertical = (c.style & kSliderVertical) != 0;
        ASSERT_NE(nullptr, makeSlider(c.style, vertical ? 23 : 132, vertical ? 172 : 20, 0, 1000, 500));
        SendMessageA(slider_, SLDM_SETACCEL, c.accelerated, 0);
        auto point = [&](int along) { return vertical ? POINT{8, along} : POINT{along, 8}; };
        press(point(60).x, point(60).y);
        EXPECT_EQ(slider_, GetCapture());
        EXPECT_EQ(slider_, GetFocus());
        EXPECT_EQ(500, position()) << "a press does not move the thumb";
        for (int along : c.moves) move(point(along).x, point(along).y);
        EXPECT_EQ(c.positions, reported());
        EXPECT_EQ(0, count(SLDN_ENDCHANGE)) << "moves report no end of change";
        release(point(60).x, point(60).y);
        EXPECT_EQ(1, count(SLDN_ENDCHANGE));
        EXPECT_NE(slider_, GetCapture());
        DestroyWindow(slider_);
        slider_ = nullptr;
        notes.clear();
    }
}

TEST_F(SliderTest, ReleasePutsThePointerBackOnlyAfterMovement) {
    ASSERT_NE(nullptr, makeSlider(0, 132, 20, 0, 1000, 500));
    RECT frame;
    GetWindowRect(slider_, &frame);
    // Position 500: thumb offset (500 x 103 + 500) / 1000 = 52.
    ASSERT_EQ(52, state()->thumbPixel);

    // A press and release without a move: no pointer warp, no end of change.
    press(20, 8);
    release(20, 8);
    EXPECT_TRUE(warps.empty());
    EXPECT_TRUE(notes.empty());

    // Off the grip: back to where the press was.
    press(20, 8);
    move(25, 9);
    release(25, 9);
    ASSERT_EQ(1u, warps.size());
    EXPECT_EQ(frame.left + 20, warps[0].x);
    EXPECT_EQ(frame.top + 8, warps[0].y);
    EXPECT_EQ(1, count(SLDN_ENDCHANGE));

    // On the grip (thumbPixel <= x < thumbPixel + 26): onto the thumb where it is now.
    warps.clear();
    int grip = state()->thumbPixel + 3;
    press(grip, 8);
    EXPECT_EQ(1, state()->grabbedThumb);
    move(grip + 40, 8);
    release(grip + 40, 8);
    ASSERT_EQ(1u, warps.size());
    EXPECT_EQ(frame.left + state()->thumbPixel + 12, warps[0].x);
    EXPECT_EQ((frame.top + frame.bottom) / 2 - 2, warps[0].y);
    DestroyWindow(slider_);

    // Vertical: the grip lies from thumbPixel - 29 to thumbPixel - 6.
    ASSERT_NE(nullptr, makeSlider(kSliderVertical, 23, 172, 0, 1000, 500));
    GetWindowRect(slider_, &frame);
    warps.clear();
    int thumb = state()->thumbPixel;
    press(8, thumb - 10);
    EXPECT_EQ(1, state()->grabbedThumb);
    move(8, thumb - 30);
    release(8, thumb - 30);
    ASSERT_EQ(1u, warps.size());
    EXPECT_EQ((frame.left + frame.right) / 2 - 2, warps[0].x);
    EXPECT_EQ(frame.top + state()->thumbPixel - 16, warps[0].y);
    press(8, state()->thumbPixel - 5);
    EXPECT_EQ(0, state()->grabbedThumb);
    release(8, state()->thumbPixel - 5);
}

TEST_F(SliderTest, ReachingTheScreenEdgeRecentresWithoutCountingTheJump) {
    ASSERT_NE(nullptr, makeSlider(0, 132, 20, 0, 1000, 500));
    POINT centre = screenCentre();
    int edge = clientX(desktopLeft());
    int middle = clientX(centre.x);
    POINT centreClient = centre;
    ScreenToClient(slider_, &centreClient);

    press(20, 8);
    move(5, 8);  // -15
    move(edge, 8);
    ASSERT_EQ(1u, warps.size()) << "the pointer goes to the screen centre";
    EXPECT_EQ(centre.x, warps[0].x);
    EXPECT_EQ(centre.y, warps[0].y);
    move(middle, centreClient.y);      // the jump itself
    move(middle + 5, centreClient.y);  // then real movement again
    move(middle + 2, centreClient.y);
    EXPECT_EQ((std::vector<int>{485, 490, 487}), reported());
    EXPECT_EQ(1u, warps.size());
    release(middle + 2, centreClient.y);
}

TEST_F(SliderTest, RefusedPointerWarpsDoNotRunAway) {
    POINT centre = screenCentre();
    struct Case {
        const char* name;
        BOOL warpAnswer;
        bool centreMessage;  // the window system reports the pointer at the centre once
    };
    const Case cases[] = {
        {"SetCursorPos fails", FALSE, false},
        {"warp taken but the pointer stays at the edge", TRUE, false},
        {"warp reported at the centre, then the pointer is back at the edge", TRUE, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_NE(nullptr, makeSlider(0, 132, 20, 0, 1000, 500));
        warps.clear();
        warpAnswer = c.warpAnswer;
        int edge = clientX(desktopLeft());
        POINT centreClient = centre;
        ScreenToClient(slider_, &centreClient);

        press(edge + 20, 8);
        move(edge + 5, 8);  // -15: 485
        move(edge, 8);      // at the edge: a warp is asked for
        if (c.centreMessage) move(centreClient.x, centreClient.y);
        move(edge, 8);      // the real pointer is still at the edge
        move(edge + 4, 8);
        move(edge + 1, 8);
        move(edge, 8);
        // Whatever the warp did, the slider follows only the pointer's real
        // movement: from edge + 5 back to the edge at most (5 units), up 4, down 4.
        int end = position();
        EXPECT_GE(end, 480);
        EXPECT_LE(end, 490);
        for (int reportedValue : reported()) {
            EXPECT_GE(reportedValue, 480);
            EXPECT_LE(reportedValue, 490);
        }
        EXPECT_LE(warps.size(), 2u) << "a refused warp is not retried for every move";
        release(edge, 8);
        DestroyWindow(slider_);
        slider_ = nullptr;
        notes.clear();
    }
}

TEST_F(SliderTest, DoubleClickOnlyNotifies) {
    ASSERT_NE(nullptr, makeSlider(0, 132, 20, 0, 1000, 500));
    SendMessageA(slider_, WM_LBUTTONDBLCLK, MK_LBUTTON, at(80, 8));
    ASSERT_EQ(1u, notes.size());
    EXPECT_EQ(static_cast<UINT>(SLDN_DBLCLK), notes[0].message);
    EXPECT_EQ(10001u, notes[0].wParam);
    EXPECT_EQ(reinterpret_cast<LPARAM>(slider_), notes[0].lParam);
    EXPECT_EQ(500, position());
    EXPECT_NE(slider_, GetCapture());
    move(90, 8);
    EXPECT_EQ(1u, notes.size()) << "no drag follows a double-click";
}

TEST_F(SliderTest, DrawsTrackTicksAndThumbOverTheSkin) {
    ASSERT_NE(nullptr, makeSlider(0, 132, 20, 0, 400, 400));
    SendMessageA(slider_, SLDM_SETTICKSTEP, 100, 0);
    {
        Picture picture;
        draw(slider_, picture);
        // Horizontal track area 132 x 16, mid 8: lines on rows 6 and 7 from x 4 to 127.
        EXPECT_EQ(kSkinColour, picture.at(3, 6));
        EXPECT_EQ(0x202020u, picture.at(4, 6));
        EXPECT_EQ(0x202020u, picture.at(127, 7));
        EXPECT_EQ(kSkinColour, picture.at(128, 7));
        EXPECT_EQ(kSkinColour, picture.at(60, 5));
        // Ticks at x = 12 + (200 + v x 103) / 400: long at 0 (x 12, rows 10 to 15), short at 100 (x 38, rows 12 to 15).
        EXPECT_EQ(0x505050u, picture.at(12, 10));
        EXPECT_EQ(0x505050u, picture.at(12, 15));
        EXPECT_EQ(kSkinColour, picture.at(12, 16));
        EXPECT_EQ(kSkinColour, picture.at(38, 11));
        EXPECT_EQ(0x888888u, picture.at(38, 12));
    }

    // A red opaque thumb at the maximum: offset 103, 29 x 16.
    std::vector<SkinImage> thumb = solidImage(29, 16, 0x000000FF);
    SendMessageA(slider_, SLDM_SETTHUMBIMAGE, reinterpret_cast<WPARAM>(thumb.data()), 0);
    {
        Picture picture;
        draw(slider_, picture);
        EXPECT_EQ(0x0000FFu, picture.at(103, 0));
        EXPECT_EQ(0x0000FFu, picture.at(131, 15));
        EXPECT_EQ(0x202020u, picture.at(102, 6));
        EXPECT_EQ(103, state()->thumbPixel);
    }
    // Focused: the thumb carries the warm tint (red stays saturated, green and blue scale from 0).
    SetFocus(slider_);
    std::vector<SkinImage> grey = solidImage(29, 16, 0x00808080);
    SendMessageA(slider_, SLDM_SETTHUMBIMAGE, reinterpret_cast<WPARAM>(grey.data()), 0);
    {
        Picture picture;
        draw(slider_, picture);
        // 128 x 255/235 = 138, 128 x 248/235 = 135, 128 x 120/235 = 65.
        EXPECT_EQ(RGB(138, 135, 65), picture.at(110, 5));
    }
    // Disabled: the track line goes light and the thumb is faded over the skin.
    SetFocus(parent_);
    EnableWindow(slider_, FALSE);
    {
        Picture picture;
        draw(slider_, picture);
        EXPECT_EQ(0xA0A0A0u, picture.at(4, 6));
        COLORREF faded = picture.at(110, 5);
        EXPECT_NE(0x808080u, faded);
        EXPECT_NE(kSkinColour, faded);
    }
}

TEST_F(SliderTest, VerticalThumbTravelsUpFromTheBottom) {
    ASSERT_NE(nullptr, makeSlider(kSliderVertical, 23, 172, -401, 0, -401));
    std::vector<SkinImage> thumb = solidImage(16, 29, 0x000000FF);
    SendMessageA(slider_, SLDM_SETTHUMBIMAGE, reinterpret_cast<WPARAM>(thumb.data()), 0);
    SendMessageA(slider_, SLDM_SETTICKSTEP, 0, 0);
    Picture bottom;
    draw(slider_, bottom);
    EXPECT_EQ(172, state()->thumbPixel);
    EXPECT_EQ(0x0000FFu, bottom.at(2, 171));
    EXPECT_EQ(0x0000FFu, bottom.at(17, 143));
    EXPECT_EQ(kSkinColour, bottom.at(2, 142));
    // Track line columns at (0 + 19) / 2 = 9 and 10, rows 4 to 167.
    EXPECT_EQ(0x202020u, bottom.at(9, 4));
    EXPECT_EQ(0x202020u, bottom.at(10, 100));
    EXPECT_EQ(kSkinColour, bottom.at(11, 100));

    SendMessageA(slider_, SLDM_SETPOS, 0, 0);
    Picture top;
    draw(slider_, top);
    // Travel 172 - 29 = 143: the thumb's bottom is at 29.
    EXPECT_EQ(29, state()->thumbPixel);
    EXPECT_EQ(0x0000FFu, top.at(2, 0));
    EXPECT_EQ(kSkinColour, top.at(2, 29));
}

TEST_F(SliderTest, BitmapStyleDrawsItsBitmapOnTheFaceColourWithoutTrack) {
    ASSERT_NE(nullptr, makeSlider(kSliderVertical | kSliderBitmapStyle, 18, 160, 0, 100, 50));
    SendMessageA(slider_, SLDM_SETBITMAP, kBmpSideGlyph, 0);  // 7 x 11, magenta key
    Picture picture;
    draw(slider_, picture);
    // A true-colour screen: face colour 0x989898 wherever the bitmap is not.
    EXPECT_EQ(0x989898u, picture.at(17, 159));
    EXPECT_EQ(0x989898u, picture.at(8, 80)) << "no track line in the bitmap style";
    int glyph = 0;
    for (int y = 0; y < 11; ++y)
        for (int x = 0; x < 7; ++x) glyph += picture.at(x, y) != 0x989898u;
    EXPECT_GT(glyph, 0) << "the bitmap's own pixels are drawn";
    // The travel is the client height less 11: (50 x 149 + 50) / 100 = 75 from the bottom.
    EXPECT_EQ(160 - 75, state()->thumbPixel);
}

TEST_F(SliderTest, HundredCyclesLeaveNoGdiObjects) {
    std::vector<SkinImage> thumb = solidImage(29, 16, 0x40808080);
    long before = gdiLiveObjects();
    for (int i = 0; i < 100; ++i) {
        DWORD style = (i % 2 ? kSliderVertical : 0) | (i % 4 == 1 ? kSliderBitmapStyle : 0);
        ASSERT_NE(nullptr, makeSlider(style, i % 2 ? 23 : 132, i % 2 ? 172 : 20, 0, 400, i));
        SendMessageA(slider_, SLDM_SETTHUMBIMAGE, reinterpret_cast<WPARAM>(thumb.data()), 0);
        SendMessageA(slider_, SLDM_SETBITMAP, kBmpSideGlyph, 0);
        SendMessageA(slider_, SLDM_SETTICKOFFSET, 5, 0);
        if (i % 3 == 0) EnableWindow(slider_, FALSE);
        SetFocus(slider_);
        SendMessageA(slider_, WM_KEYDOWN, VK_UP, 0);
        press(10, 10);
        move(14, 6);
        release(14, 6);
        InvalidateRect(slider_, nullptr, FALSE);
        UpdateWindow(slider_);
        Picture picture;
        draw(slider_, picture);
        DestroyWindow(slider_);
        slider_ = nullptr;
        pump();
    }
    EXPECT_EQ(before, gdiLiveObjects());
}

}  // namespace

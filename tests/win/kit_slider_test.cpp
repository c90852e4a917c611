// The slider's message protocol under Wine: keys, wheel timing, drags with
// and without acceleration, the edge-of-screen re-centring (also when the
// pointer warp is refused), page step, double-click, the repaint rule of
// SLDM_SETPOS, GDI balance. Mouse input is synthesised straight to the
// window; the pointer warp and the message clock are replaced, so no real
// pointer is involved. What the slider draws: kit_slider_drawing_test.cpp.
#include <windows.h>

#include <gtest/gtest.h>

#include <vector>

#include "controls/slider.h"
#include "editor/gate_editor.h"
#include "kit_fixture.h"
#include "solid_skin.h"

namespace {

// Each pointer warp the slider asks for, in screen coordinates and in order. The tests compare
// these with window and desktop rectangles.
std::vector<POINT> warps;
BOOL warpAnswer = TRUE;
// The request is recorded before the answer is given, so a warp refused with FALSE still counts in
// warps.
BOOL WINAPI fakeSetCursorPos(int x, int y) {
    warps.push_back({x, y});
    return warpAnswer;
}
// SetUp does not reset this clock, so a test that depends on elapsed time sets its own starting
// value.
LONG clockNow = 0;
LONG WINAPI fakeMessageTime() { return clockNow; }

// Mouse messages carry coordinates as signed 16-bit halves. Going through short keeps a negative
// value intact, for example -10 becomes 0xFFF6, which the drags to the screen edge need because
// they lie left of the slider's client area.
LPARAM at(int x, int y) {
    return MAKELPARAM(static_cast<WORD>(static_cast<short>(x)), static_cast<WORD>(static_cast<short>(y)));
}

// Fixture for one slider at a time. makeSlider creates it and empties the notification list,
// press, move and release send it mouse messages synchronously, and the result can be read
// straight afterwards from position(), state(), notes and warps. A test that needs a second slider
// destroys the first one, because slider_ holds a single handle.
class SliderTest : public KitTest {
protected:
    static constexpr int kSliderX = 10, kSliderY = 10;
    static constexpr int kSliderId = kIdLowcutSlider;

    void SetUp() override {
        KitTest::SetUp();
        // The whole table is saved before two of its entries are replaced, so that TearDown can
        // put it back for other tests in the same process.
        saved_ = sliderPlatform;
        sliderPlatform.setCursorPos = fakeSetCursorPos;
        sliderPlatform.getMessageTime = fakeMessageTime;
        warps.clear();
        warpAnswer = TRUE;
        // A fatal failure in SetUp makes GoogleTest skip the test body, so the tests can use the
        // bitmap without checking it again.
        ASSERT_NE(nullptr, skin_.bitmap());
    }

    void TearDown() override {
        // The base teardown runs while the replacements are still installed, so whatever it
        // triggers in a slider cannot reach the real pointer.
        KitTest::TearDown();
        sliderPlatform = saved_;
        // This is a global that outlives the test; a handle left in it would make sliders in later
        // tests ignore the wheel.
        activeInlineEdit = nullptr;
    }

    // The range goes in before the position, and the slider is painted and the queue emptied
    // before notes is cleared, so a test sees only what it causes itself. Returns null when
    // creation fails, which callers turn into a fatal assertion.
    HWND makeSlider(DWORD style, int width, int height, int minimum, int maximum, int position) {
        slider_ = child(kSliderClass, kSliderId, kSliderX, kSliderY, width, height, WS_TABSTOP | style,
                        skin_.bitmap());
        if (!slider_) return nullptr;
        // The minimum travels in wParam and the maximum in lParam. Either may be negative, as in
        // the range -401 to 0.
        SendMessageA(slider_, SLDM_SETRANGE, static_cast<WPARAM>(minimum), maximum);
        SendMessageA(slider_, SLDM_SETPOS, static_cast<WPARAM>(position), 1);
        UpdateWindow(slider_);
        pumpMessages();
        notes.clear();
        return slider_;
    }

    // The narrowing to int brings back negative positions such as -30.
    int position() { return static_cast<int>(SendMessageA(slider_, SLDM_GETPOS, 0, 0)); }
    // Reads the slider's internal record, so call it only while slider_ is a live window.
    SliderState* state() { return kitRecord<SliderState>(slider_); }

    int count(UINT message) {
        int n = 0;
        for (const Notification& note : notes) n += note.message == message;
        return n;
    }
    // Positions reported by SLDN_POSCHANGED, in order.
    std::vector<int> reported() {
        std::vector<int> values;
        for (const Notification& note : notes)
            if (note.message == SLDN_POSCHANGED) values.push_back(static_cast<int>(note.wParam));
        return values;
    }

    // Client x of the slider that lies on a given screen x.
    int clientX(int screenX) {
        // The y value is a dummy, as only x is used. The result is negative for points left of the
        // slider.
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
    // MK_LBUTTON is set as in a real drag. Without a preceding press these moves must change
    // nothing, which the double-click test relies on.
    void move(int x, int y) { SendMessageA(slider_, WM_MOUSEMOVE, MK_LBUTTON, at(x, y)); }
    void release(int x, int y) { SendMessageA(slider_, WM_LBUTTONUP, 0, at(x, y)); }

    // What the parent was told, in order (the slider sends, never posts).
    std::vector<Notification>& notes = recordedNotifications();
    // The slider is handed this bitmap but the fixture keeps it, so it is still there during
    // TearDown.
    SolidSkin skin_{RGB(0x99, 0x66, 0x33)};
    HWND slider_ = nullptr;
    SliderPlatform saved_ = {};
};

TEST_F(SliderTest, KeysMoveByTheirStepAndReportOnlyRealChanges) {
    // Range 0 to 400 on a 132-pixel horizontal slider: page step 400 x 15 / 128 = 46.
    struct Case {
        const char* name;
        int start;
        WPARAM key;
        int expected;
        bool reports;  // POSCHANGED then ENDCHANGE
    };
    // End and Home stay silent when the value is already at their limit, while page and arrow keys
    // send both notifications even if clamping leaves the value unchanged. With a step of 46, 100
    // goes to 146 or 54, and 20 - 46 = -26 is clamped to 0.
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
        // Cleared after the start value is set, so the count of two below covers the key press
        // alone.
        notes.clear();
        SendMessageA(slider_, WM_KEYDOWN, c.key, 0);
        EXPECT_EQ(c.expected, position());
        if (c.reports) {
            // Fatal, because the lines below index both entries. The order matters too: the new
            // value comes first, then the end of the change.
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
    // The step is added to the stored value: -30 + 46 = 16. Clamping to 0 before the step would
    // give 46 instead.
    EXPECT_EQ(-30, position()) << "SLDM_SETPOS does not clamp";
    SendMessageA(slider_, WM_KEYDOWN, VK_PRIOR, 0);
    EXPECT_EQ(16, position());
}

TEST_F(SliderTest, PageStepIsDerivedFromTheRangeOnlyWhenNoneIsSet) {
    struct Case {
        DWORD style;
        int width, height, minimum, maximum, pageStep;
    };
    // The divisor is the slider's length along its track less 4, with division rounding down: 6000
    // / 128 gives 46 and 6015 / 168 gives 35. The 3-pixel slider would have a travel of -1, so 1
    // is used and the step is 10 x 15 = 150.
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
    slider_ = child(kSliderClass, 0, 0, 0, 132, 20, 0, skin_.bitmap());
    // This slider is made without makeSlider, which sends the range first; here the page step has
    // to arrive before it.
    SendMessageA(slider_, SLDM_SETPAGESTEP, 7, 0);
    SendMessageA(slider_, SLDM_SETRANGE, 0, 400);
    SendMessageA(slider_, WM_KEYDOWN, VK_PRIOR, 0);
    EXPECT_EQ(7, position());
    DestroyWindow(slider_);
    slider_ = child(kSliderClass, 0, 0, 0, 132, 20, 0, skin_.bitmap());
    SendMessageA(slider_, SLDM_SETRANGE, 0, 400);
    // Deriving the step again would give 4000 x 15 / 128 = 468, so ending at 46 shows that the
    // first derived step was kept.
    SendMessageA(slider_, SLDM_SETRANGE, 0, 4000);
    SendMessageA(slider_, WM_KEYDOWN, VK_PRIOR, 0);
    EXPECT_EQ(46, position());
}

// The expected change is the square of the whole notches, at least 1, times 500 divided by the
// elapsed milliseconds, also at least 1, with the sign of the wheel delta. Three notches back
// after 1000 ms give -(3 x 3 x 1) = -9.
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
    // The range is far wider than the sum of the changes, so clamping cannot distort a result.
    ASSERT_NE(nullptr, makeSlider(0, 132, 20, -100000, 100000, 0));
    clockNow = 1000000;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The clock moves on before the message is sent, so each case is timed from the message of
        // the case before it. Reordering the cases is harmless as long as afterMs stays with its
        // own case.
        clockNow += c.afterMs;
        int before = position();
        notes.clear();
        // The delta sits in the high word of wParam, and the cast to WORD keeps the bit pattern of
        // a negative one.
        EXPECT_EQ(0, SendMessageA(slider_, WM_MOUSEWHEEL, MAKEWPARAM(0, static_cast<WORD>(c.delta)), 0));
        EXPECT_EQ(c.change, position() - before);
        ASSERT_EQ(2u, notes.size());
        EXPECT_EQ(static_cast<UINT>(SLDN_POSCHANGED), notes[0].message);
        EXPECT_EQ(static_cast<UINT>(SLDN_ENDCHANGE), notes[1].message);
    }

    // A clock that wrapped past 2^31 ms between two messages is still 200 ms.
    clockNow = 0x7FFFFF9C;  // 2^31 - 100
    // This message only sets the reference time. Its own change is not checked, and the position
    // is read after it.
    SendMessageA(slider_, WM_MOUSEWHEEL, MAKEWPARAM(0, 120), 0);
    int before = position();
    // As a signed LONG the clock is now negative, yet the unsigned difference 0x80000064 -
    // 0x7FFFFF9C is 200, and 500 / 200 gives a step of 2.
    clockNow = static_cast<LONG>(0x80000064u);  // 2^31 + 100
    SendMessageA(slider_, WM_MOUSEWHEEL, MAKEWPARAM(0, 120), 0);
    EXPECT_EQ(2, position() - before);

    // While an inline text box is open the wheel belongs to it.
    activeInlineEdit = parent;
    notes.clear();
    before = position();
    clockNow += 5000;
    SendMessageA(slider_, WM_MOUSEWHEEL, MAKEWPARAM(0, 120), 0);
    EXPECT_EQ(before, position());
    EXPECT_TRUE(notes.empty());
    activeInlineEdit = nullptr;
}

// Each move counts from the previous mouse position, not from the press, and a move over no
// distance still reports the value, as the repeated 68 shows.
TEST_F(SliderTest, DragMovesOneUnitPerPixelOrQuadratically) {
    struct Case {
        const char* name;
        DWORD style;
        bool accelerated;
        std::vector<int> moves;  // coordinates along the track after a press at 60
        std::vector<int> positions;
    };
    // The accelerated values fit d x d / 2 + 1 in whole numbers: 3 pixels give 4 + 1 = 5, 1 pixel
    // gives 1 and 10 pixels give 51. A jump of 100 pixels would give 5001, so it runs into the
    // limits of 0 and 1000.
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
        // Turns a coordinate along the track into a client point, with the other axis fixed at 8
        // so that it cannot affect the result.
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
    // Warps are in screen coordinates and mouse messages in client coordinates, so this window
    // corner is added to compare them.
    RECT frame;
    GetWindowRect(slider_, &frame);
    // Position 500: thumb offset (500 x 103 + 500) / 1000 = 52.
    ASSERT_EQ(52, state()->thumbPixel);

    // A press and release without a move: no pointer warp, no change and
    // no end of change; the parent hears only that the drag began and ended.
    press(20, 8);
    release(20, 8);
    EXPECT_TRUE(warps.empty());
    ASSERT_EQ(2u, notes.size());
    EXPECT_EQ(static_cast<UINT>(SLDN_BEGINDRAG), notes[0].message);
    EXPECT_EQ(static_cast<UINT>(SLDN_ENDDRAG), notes[1].message);
    notes.clear();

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
    // Taken before the drag, as the thumb moves with the value: 52 + 3 = 55 lies inside the
    // 26-pixel grip.
    int grip = state()->thumbPixel + 3;
    press(grip, 8);
    EXPECT_EQ(1, state()->grabbedThumb);
    // The earlier drag left 505, so 40 pixels more give 545 and a thumb offset of (545 x 103 +
    // 500) / 1000 = 56.
    move(grip + 40, 8);
    release(grip + 40, 8);
    ASSERT_EQ(1u, warps.size());
    // thumbPixel is read again after the release, so the expected warp follows the thumb to its
    // new place.
    EXPECT_EQ(frame.left + state()->thumbPixel + 12, warps[0].x);
    EXPECT_EQ((frame.top + frame.bottom) / 2 - 2, warps[0].y);
    DestroyWindow(slider_);

    // Vertical: the grip lies from thumbPixel - 29 to thumbPixel - 6.
    ASSERT_NE(nullptr, makeSlider(kSliderVertical, 23, 172, 0, 1000, 500));
    // The vertical slider has another size, so the frame must be fetched again before its warps
    // are compared.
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
    // One pixel beyond the end of the grip at thumbPixel - 6, so the thumb must not count as
    // grabbed.
    press(8, state()->thumbPixel - 5);
    EXPECT_EQ(0, state()->grabbedThumb);
    release(8, state()->thumbPixel - 5);
}

TEST_F(SliderTest, ReachingTheScreenEdgeRecentresWithoutCountingTheJump) {
    ASSERT_NE(nullptr, makeSlider(0, 132, 20, 0, 1000, 500));
    POINT centre = screenCentre();
    // The desktop's left edge seen from the slider. Sending a move there looks to the slider like
    // a pointer that can go no further.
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
    // The replaced warp moves no pointer, so the test sends the mouse move that a real warp would
    // cause.
    move(middle, centreClient.y);      // the jump itself
    move(middle + 5, centreClient.y);  // then real movement again
    move(middle + 2, centreClient.y);
    // Neither the move to the edge nor the jump reports a value: 500 - 15 = 485, then +5 and -3
    // from the centre.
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

        // The press is 20 pixels from the screen edge, outside the slider itself, so that all real
        // movement in this test stays small.
        press(edge + 20, 8);
        move(edge + 5, 8);  // -15: 485
        move(edge, 8);      // at the edge: a warp is asked for
        // Only the third case sees the jump arrive; the next move then puts the pointer back at
        // the edge.
        if (c.centreMessage) move(centreClient.x, centreClient.y);
        move(edge, 8);      // the real pointer is still at the edge
        move(edge + 4, 8);
        move(edge + 1, 8);
        move(edge, 8);
        // Whatever the warp did, the slider follows only the pointer's real
        // movement: from edge + 5 back to the edge at most (5 units), up 4, down 4.
        int end = position();
        // Counting a jump between edge and centre as movement would add or subtract about half a
        // screen width, far outside these bounds.
        EXPECT_GE(end, 480);
        EXPECT_LE(end, 490);
        for (int reportedValue : reported()) {
            EXPECT_GE(reportedValue, 480);
            EXPECT_LE(reportedValue, 490);
        }
        // Three moves land on the edge, so asking for a warp at each of them would give 3. This is
        // checked before the release, which asks for a warp of its own after a drag.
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
    // wParam carries the control's id here, not the position as in SLDN_POSCHANGED.
    EXPECT_EQ(static_cast<WPARAM>(kSliderId), notes[0].wParam);
    EXPECT_EQ(reinterpret_cast<LPARAM>(slider_), notes[0].lParam);
    EXPECT_EQ(500, position());
    EXPECT_NE(slider_, GetCapture());
    move(90, 8);
    EXPECT_EQ(1u, notes.size()) << "no drag follows a double-click";
}

TEST_F(SliderTest, SetPosRepaintsAtOnceOnlyWithTheFlagAndNotForTheSameValue) {
    ASSERT_NE(nullptr, makeSlider(0, 132, 20, 0, 400, 100));
    PaintCounter paints(slider_);
    // With a null rectangle GetUpdateRect only tells whether an update region exists; it neither
    // paints nor validates.
    auto pending = [&] { return GetUpdateRect(slider_, nullptr, FALSE) != FALSE; };
    struct Case {
        const char* name;
        int position;
        LPARAM flag;
        bool paintedAtOnce;
        bool leftPending;  // invalidated for the next paint
    };
    // The order matters: the two cases with an unchanged value rely on the 250 set just before
    // them.
    const Case cases[] = {
        {"a new value with flag 0 only invalidates", 200, 0, false, true},
        {"a new value with a flag paints at once", 300, 1, true, false},
        {"any nonzero flag counts", 250, 7, true, false},
        {"the same value with a flag does nothing", 250, 1, false, false},
        {"the same value without a flag does nothing", 250, 0, false, false},
        {"outside the range is stored and drawn as it is", 999, 1, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Removes the invalidation left by the first case, which would otherwise be taken for the
        // result of a later one.
        ValidateRect(slider_, nullptr);
        paints.count = 0;
        SendMessageA(slider_, SLDM_SETPOS, static_cast<WPARAM>(c.position), c.flag);
        EXPECT_EQ(c.paintedAtOnce ? 1 : 0, paints.count);
        EXPECT_EQ(c.leftPending, pending());
        EXPECT_EQ(c.position, position());
        // The thumb offset (p x 103 + 200) / 400, not clamped: drawn where the formula puts it.
        if (c.paintedAtOnce) {
            // Checked only after a paint. For 300 the offset is 31100 / 400 = 77, and for 999 it
            // is 257, beyond the 132-pixel window.
            EXPECT_EQ((c.position * 103 + 200) / 400, state()->thumbPixel);
        }
    }
    EXPECT_TRUE(notes.empty()) << "SLDM_SETPOS is not a user change";
}

TEST_F(SliderTest, HundredCyclesLeaveNoGdiObjects) {
    // Built before the baseline count and kept until after the last slider is gone, since the
    // sliders receive a bare pointer to its data.
    std::vector<SkinImage> thumb = solidImage(29, 16, 0x40808080);
    long before = gdiLiveObjects();
    for (int i = 0; i < 100; ++i) {
        // Odd cycles are vertical, and every second one of those also has the bitmap style.
        DWORD style = (i % 2 ? kSliderVertical : 0) | (i % 4 == 1 ? kSliderBitmapStyle : 0);
        ASSERT_NE(nullptr, makeSlider(style, i % 2 ? 23 : 132, i % 2 ? 172 : 20, 0, 400, i));
        SendMessageA(slider_, SLDM_SETTHUMBIMAGE, reinterpret_cast<WPARAM>(thumb.data()), 0);
        SendMessageA(slider_, SLDM_SETBITMAP, kBmpSideGlyph, 0);
        SendMessageA(slider_, SLDM_SETTICKOFFSET, 5, 0);
        // A disabled window still handles messages sent to it directly, so the key and the drag
        // below run in these cycles too.
        if (i % 3 == 0) EnableWindow(slider_, FALSE);
        SetFocus(slider_);
        SendMessageA(slider_, WM_KEYDOWN, VK_UP, 0);
        press(10, 10);
        // The move changes both axes, so it is a drag along the track for either orientation.
        move(14, 6);
        release(14, 6);
        InvalidateRect(slider_, nullptr, FALSE);
        UpdateWindow(slider_);
        printWindow(slider_);
        DestroyWindow(slider_);
        slider_ = nullptr;
        // Empties the queue before the next cycle, so leftover messages do not mix with the next
        // slider.
        pumpMessages();
    }
    EXPECT_EQ(before, gdiLiveObjects());
}

}  // namespace

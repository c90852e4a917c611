// Push button: the notifications of every phase of a press, the lit state and
// its repaint rule, and what the button draws in each state: faces, tint,
// fade, caption placement, arrow, side glyph and focus frame.
#include <windows.h>

#include <gtest/gtest.h>

#include <vector>

#include "controls/push_button.h"
#include "kit_fixture.h"

namespace {

// The control id given to each button in these tests. WM_COMMAND carries it in the low word of
// wParam and BTNN_RBUTTONDOWN carries it whole, so two buttons in one test can be told apart by
// their handle but not by id.
constexpr int kId = 321;

// Packs client coordinates as a mouse message does, keeping 16 bits of each. at(-3, 5) therefore
// has 0xFFFD in its low word, which an unsigned reading takes as 65533, far beyond a width of 76.
LPARAM at(int x, int y) { return MAKELPARAM(x, y); }

// Supplies a parent, a patterned skin and two plain faces. The faces reach the buttons as raw
// pointers into the vectors, so they are members and stay valid for the whole test body. The greys
// 100 and 50 differ so that one pixel tells which face was drawn.
class PushButtonTest : public KitTest {
protected:
    void SetUp() override {
        // Must run first, because the ClientToScreen call below needs the parent window that the
        // base fixture provides.
        KitTest::SetUp();
        // The top byte of a pixel is its transparency, not its opacity: 0x00 covers what lies
        // beneath, and the 0xFF used in a later test lets the skin show through.
        normal = solidImage(76, 21, 0x00646464);   // opaque grey 100
        pressed = solidImage(76, 21, 0x00323232);  // opaque grey 50
        // Keep the real pointer over the buttons, so that a mouse move the
        // window system makes up (after a capture change) finds it inside.
        POINT inside = {15, 25};
        // Client point (15, 25) is (5, 5) inside a button placed at (10, 20), the same spot where
        // the tests press.
        ClientToScreen(parent, &inside);
        SetCursorPos(inside.x, inside.y);
    }

    // Creates a button at (10, 20) of the parent, hands it the two faces and discards whatever was
    // reported on the way, so a test starts with an empty notification list. The default size
    // matches the 76 x 21 faces; a caller that wants another size must replace the faces as well.
    HWND makeButton(DWORD style = 0, const char* text = "", int width = 76, int height = 21) {
        HWND button = child(kPushButtonClass, kId, 10, 20, width, height, style | WS_TABSTOP, skin.bitmap(), text);
        // wParam carries the face at rest and lParam the one shown while pressed with the pointer
        // inside.
        SendMessageA(button, BTNM_SETIMAGES, reinterpret_cast<WPARAM>(normal.data()),
                     reinterpret_cast<LPARAM>(pressed.data()));
        // Pumping comes before taken(), so that messages still queued from creation are delivered
        // and then thrown away with the rest.
        pumpMessages();
        taken();
        return button;
    }

    // Asks whether a repaint is pending without causing one: with a null rectangle and no erase,
    // GetUpdateRect leaves the update region as it is.
    static bool hasUpdate(HWND window) { return GetUpdateRect(window, nullptr, FALSE) != FALSE; }

    PatternSkin skin;
    std::vector<SkinImage> normal, pressed;
};

using Codes = std::vector<WORD>;

TEST_F(PushButtonTest, PressAndReleaseInsideClicks) {
    HWND button = makeButton();
    SendMessageA(button, WM_LBUTTONDOWN, MK_LBUTTON, at(5, 5));
    // The press takes the mouse capture, which is how the button goes on receiving moves and the
    // release after the pointer has left it.
    EXPECT_EQ(GetCapture(), button);
    SendMessageA(button, WM_MOUSEMOVE, MK_LBUTTON, at(20, 6));  // still inside: nothing
    SendMessageA(button, WM_LBUTTONUP, 0, at(20, 6));
    EXPECT_EQ(GetCapture(), nullptr);

    std::vector<Notification> sent = taken();
    // Exactly two notifications also proves that the move from (5, 5) to (20, 6) reported nothing,
    // since both points are inside.
    ASSERT_EQ(sent.size(), 2u);
    for (const Notification& n : sent) {
        EXPECT_EQ(n.message, static_cast<UINT>(WM_COMMAND));
        EXPECT_EQ(n.id(), kId);
        EXPECT_EQ(n.lParam, reinterpret_cast<LPARAM>(button));
    }
    EXPECT_EQ(sent[0].code(), BTNN_PRESSED);
    EXPECT_EQ(sent[1].code(), BTNN_CLICKED);
}

TEST_F(PushButtonTest, PointerLeavingAndComingBackDuringAPress) {
    // Each case is a press at (5, 5), the listed moves, and a release at the last of them. For
    // "out and back", x 100 is past the width of 76 and gives LEAVE, x 90 is still outside and
    // gives nothing, x 30 gives ENTER, and the release there gives CLICKED.
    struct Case {
        const char* what;
        std::vector<LPARAM> moves;
        Codes expected;
    } cases[] = {
        {"drag out and release: no click", {at(100, 5)}, {BTNN_PRESSED, BTNN_LEAVE}},
        {"out and back: enter, then click", {at(100, 5), at(90, 5), at(30, 5)},
         {BTNN_PRESSED, BTNN_LEAVE, BTNN_ENTER, BTNN_CLICKED}},
        {"left of the button is outside (unsigned)", {at(-3, 5)}, {BTNN_PRESSED, BTNN_LEAVE}},
        {"above the button is outside (unsigned)", {at(5, -1)}, {BTNN_PRESSED, BTNN_LEAVE}},
        {"below the button", {at(5, 21)}, {BTNN_PRESSED, BTNN_LEAVE}},
        {"last pixel is inside", {at(75, 20)}, {BTNN_PRESSED, BTNN_CLICKED}},
    };
    HWND button = makeButton();
    // One button serves the whole table, so each case must end its press with a button-up.
    // commandCodes() also empties the list, which keeps codes from spilling into the next case.
    for (const Case& c : cases) {
        SendMessageA(button, WM_LBUTTONDOWN, MK_LBUTTON, at(5, 5));
        for (LPARAM move : c.moves) SendMessageA(button, WM_MOUSEMOVE, MK_LBUTTON, move);
        SendMessageA(button, WM_LBUTTONUP, 0, c.moves.back());
        EXPECT_EQ(commandCodes(), c.expected) << c.what;
    }
}

// Samples pixel (30, 10) after each step of a press. That point lies well inside the focus frame,
// so the press taking the focus does not disturb the reading.
TEST_F(PushButtonTest, PressedFaceFollowsThePointer) {
    HWND button = makeButton();
    EXPECT_EQ(printWindow(button).at(30, 10), rgb(100, 100, 100));
    SendMessageA(button, WM_LBUTTONDOWN, MK_LBUTTON, at(5, 5));
    EXPECT_EQ(printWindow(button).at(30, 10), rgb(50, 50, 50));
    // Dragging out puts the normal face back although the button still holds the press; coming
    // back at (10, 5) shows the pressed one again.
    SendMessageA(button, WM_MOUSEMOVE, MK_LBUTTON, at(100, 5));
    EXPECT_EQ(printWindow(button).at(30, 10), rgb(100, 100, 100));
    SendMessageA(button, WM_MOUSEMOVE, MK_LBUTTON, at(10, 5));
    EXPECT_EQ(printWindow(button).at(30, 10), rgb(50, 50, 50));
    SendMessageA(button, WM_LBUTTONUP, 0, at(10, 5));
    EXPECT_EQ(printWindow(button).at(30, 10), rgb(100, 100, 100));
}

TEST_F(PushButtonTest, DoubleClickReportsASecondPressOrADoublePress) {
    HWND button = makeButton();
    // Sends the order Windows uses for a double click: down, up, double-click, up. The second down
    // arrives as WM_LBUTTONDBLCLK, which a window gets if its class has CS_DBLCLKS.
    auto doubleClick = [&] {
        SendMessageA(button, WM_LBUTTONDOWN, MK_LBUTTON, at(5, 5));
        SendMessageA(button, WM_LBUTTONUP, 0, at(5, 5));
        SendMessageA(button, WM_LBUTTONDBLCLK, MK_LBUTTON, at(5, 5));
        SendMessageA(button, WM_LBUTTONUP, 0, at(5, 5));
    };
    doubleClick();
    EXPECT_EQ(commandCodes(), (Codes{BTNN_PRESSED, BTNN_CLICKED, BTNN_PRESSED, BTNN_CLICKED}));
    // With the option on, the second press is reported as BTNN_DBLPRESSED in place of
    // BTNN_PRESSED. The release that follows still reports a click, so the list stays four codes
    // long.
    SendMessageA(button, BTNM_SETDBLCLK, 1, 0);
    doubleClick();
    EXPECT_EQ(commandCodes(), (Codes{BTNN_PRESSED, BTNN_CLICKED, BTNN_DBLPRESSED, BTNN_CLICKED}));
}

TEST_F(PushButtonTest, SpaceBarClicksAndAnyOtherKeyUpCancels) {
    HWND button = makeButton();
    SendMessageA(button, WM_KEYDOWN, VK_SPACE, 0);
    SendMessageA(button, WM_KEYUP, VK_SPACE, 0);
    EXPECT_EQ(commandCodes(), (Codes{BTNN_PRESSED, BTNN_CLICKED}));

    SendMessageA(button, WM_KEYDOWN, VK_SPACE, 0);
    // The key-up of another key ends the press without a click. The space key-up that follows then
    // finds no press to finish, which leaves BTNN_PRESSED alone in the list.
    SendMessageA(button, WM_KEYUP, 'A', 0);
    SendMessageA(button, WM_KEYUP, VK_SPACE, 0);  // the press already ended
    EXPECT_EQ(commandCodes(), (Codes{BTNN_PRESSED}));

    // A keyboard press ignores the pointer.
    SendMessageA(button, WM_KEYDOWN, VK_SPACE, 0);
    // During a mouse press a move to (200, 200) would report BTNN_LEAVE and cost the click. Here
    // neither happens, so the key-up still clicks.
    SendMessageA(button, WM_MOUSEMOVE, 0, at(200, 200));
    SendMessageA(button, WM_KEYUP, VK_SPACE, 0);
    EXPECT_EQ(commandCodes(), (Codes{BTNN_PRESSED, BTNN_CLICKED}));

    // Other keys neither press nor click.
    SendMessageA(button, WM_KEYDOWN, VK_RETURN, 0);
    SendMessageA(button, WM_KEYUP, VK_RETURN, 0);
    EXPECT_EQ(commandCodes(), Codes{});
}

TEST_F(PushButtonTest, ReleaseEndsThePressAndDropsOneQueuedButtonMessage) {
    HWND button = makeButton();
    HWND other = makeButton();
    SendMessageA(button, WM_LBUTTONDOWN, MK_LBUTTON, at(5, 5));
    // The click that closed a menu arrives queued for the button.
    PostMessageA(button, WM_LBUTTONDOWN, MK_LBUTTON, at(5, 5));
    // Queued for a second window to show that the release filters by window and does not clear
    // button messages from the whole queue.
    PostMessageA(other, WM_LBUTTONDOWN, MK_LBUTTON, at(5, 5));
    // Ends the press as a button-up would: the pointer is still inside, so a click is reported,
    // and the capture is given up.
    SendMessageA(button, BTNM_RELEASE, 0, 0);
    EXPECT_EQ(GetCapture(), nullptr);
    MSG queued;
    // The range runs from WM_LBUTTONDOWN to WM_LBUTTONDBLCLK and so takes in WM_LBUTTONUP too.
    // PM_NOREMOVE keeps the queue unchanged, which lets the message of the other button still be
    // delivered below.
    EXPECT_FALSE(PeekMessageA(&queued, button, WM_LBUTTONDOWN, WM_LBUTTONDBLCLK, PM_NOREMOVE));
    EXPECT_TRUE(PeekMessageA(&queued, other, WM_LBUTTONDOWN, WM_LBUTTONDBLCLK, PM_NOREMOVE))
        << "another window's message stays";
    std::vector<Notification> sent = taken();  // delivers the other button's press
    ASSERT_EQ(sent.size(), 3u);
    EXPECT_EQ(sent[0].code(), BTNN_PRESSED);
    EXPECT_EQ(sent[1].code(), BTNN_CLICKED);
    EXPECT_EQ(sent[2].lParam, reinterpret_cast<LPARAM>(other));
    // Ends the press that taken() has just delivered to the other button, so that it no longer
    // holds the capture. The BTNN_CLICKED this sends is the first code in the last list of this
    // test.
    SendMessageA(other, WM_LBUTTONUP, 0, at(5, 5));

    // Released after the pointer left: no click.
    SendMessageA(button, WM_LBUTTONDOWN, MK_LBUTTON, at(5, 5));
    SendMessageA(button, WM_MOUSEMOVE, MK_LBUTTON, at(300, 5));
    SendMessageA(button, BTNM_RELEASE, 0, 0);
    EXPECT_EQ(commandCodes(), (Codes{BTNN_CLICKED, BTNN_PRESSED, BTNN_LEAVE}));
}

TEST_F(PushButtonTest, RightButtonAsksTheParent) {
    HWND button = makeButton();
    // Sets what the parent answers. The button must hand this 77 back as the result of its own
    // WM_RBUTTONDOWN.
    rightButtonAnswer() = 77;
    EXPECT_EQ(SendMessageA(button, WM_RBUTTONDOWN, MK_RBUTTON, at(3, 4)), 77);
    std::vector<Notification> sent = taken();
    ASSERT_EQ(sent.size(), 1u);
    // Unlike the other notifications this is a message of its own, not a WM_COMMAND code. lParam
    // carries the click position, so the parent has the id in wParam but no window handle.
    EXPECT_EQ(sent[0].message, BTNN_RBUTTONDOWN);
    EXPECT_EQ(sent[0].wParam, static_cast<WPARAM>(kId));
    EXPECT_EQ(sent[0].lParam, at(3, 4));
}

TEST_F(PushButtonTest, LitStateRepaintRule) {
    HWND button = makeButton();
    // Flushes any pending paint before counting starts; a leftover one would be added to the count
    // of the first immediate repaint.
    UpdateWindow(button);
    PaintCounter paints(button);

    // wParam is the new state and lParam the repaint flag. Flag 0 marks the button for repainting
    // if the state changed, and flag 1 paints before the call returns.
    SendMessageA(button, BTNM_SETLIT, 1, 0);
    EXPECT_EQ(SendMessageA(button, BTNM_GETLIT, 0, 0), 1);
    EXPECT_TRUE(hasUpdate(button)) << "flag 0 leaves the change for the next paint";
    EXPECT_EQ(paints.count, 0);
    // Drops the pending repaint without painting, so that the next check sees just what the second
    // BTNM_SETLIT does.
    ValidateRect(button, nullptr);

    SendMessageA(button, BTNM_SETLIT, 1, 0);
    EXPECT_FALSE(hasUpdate(button)) << "same state, flag 0: nothing happens";

    SendMessageA(button, BTNM_SETLIT, 1, 1);
    EXPECT_EQ(paints.count, 1) << "flag 1 repaints at once, even when unchanged";
    EXPECT_FALSE(hasUpdate(button));

    // BTNM_REDRAW takes the same flag in lParam but has no state to compare, so with 0 it marks
    // the button unconditionally. The immediate redraw below covers that pending one too, and the
    // count goes from 1 to 2.
    SendMessageA(button, BTNM_REDRAW, 0, 0);
    EXPECT_TRUE(hasUpdate(button));
    SendMessageA(button, BTNM_REDRAW, 0, 1);
    EXPECT_EQ(paints.count, 2);

    SendMessageA(button, BTNM_SETLIT, 0, 1);
    EXPECT_EQ(SendMessageA(button, BTNM_GETLIT, 0, 0), 0);
    EXPECT_EQ(paints.count, 3);
}

TEST_F(PushButtonTest, LitFaceIsTintedInsideItsRegion) {
    // Grey 100 before and after the default tint: red and green rise slightly and blue drops to
    // about half.
    const uint32_t plain = rgb(100, 100, 100), warm = rgb(108, 105, 51);
    HWND button = makeButton();
    SendMessageA(button, BTNM_SETLIT, 1, 0);
    Picture lit = printWindow(button);
    EXPECT_EQ(lit.at(1, 10), plain);
    // Pixels are read in pairs across each side edge: column 1 is plain and 2 tinted, 74 is tinted
    // and 75 plain. The region is thus 73 columns wide, 2 to 74, and a shift of one pixel fails
    // the test.
    EXPECT_EQ(lit.at(2, 10), warm);
    EXPECT_EQ(lit.at(74, 10), warm);
    EXPECT_EQ(lit.at(75, 10), plain);
    EXPECT_EQ(lit.at(30, 1), plain);
    EXPECT_EQ(lit.at(30, 19), warm);

    RECT none = {0, 0, 0, 0};
    // lParam 1 addresses the insets of the lit region; the focus frame test uses 0 for those of
    // the frame. Zero insets move the tinted columns from 2 to 74 to 1 to 73, and row 19 falls
    // outside.
    SendMessageA(button, BTNM_SETINSETS, reinterpret_cast<WPARAM>(&none), 1);
    Picture inner = printWindow(button);
    EXPECT_EQ(inner.at(0, 10), plain);
    EXPECT_EQ(inner.at(1, 10), warm);
    EXPECT_EQ(inner.at(73, 10), warm);
    EXPECT_EQ(inner.at(74, 10), plain);
    EXPECT_EQ(inner.at(30, 19), plain);

    // A tint of the owner's choice.
    SendMessageA(button, BTNM_SETLITTINT, 0x80000080, 0);  // red kept, green and blue removed
    EXPECT_EQ(printWindow(button).at(30, 10), rgb(100, 0, 0));
}

TEST_F(PushButtonTest, DisabledFaceIsFadedAndCaptionGreyed) {
    // Counts pixels of one exact colour, ignoring the top byte. Which pixels a caption covers
    // depends on the font, so the test asks whether the colour occurs and not where.
    auto countColour = [](const Picture& picture, uint32_t colour) {
        int count = 0;
        for (uint32_t pixel : picture.pixels) count += (pixel & 0xFFFFFF) == colour;
        return count;
    };
    std::vector<SkinImage> white = solidImage(76, 21, 0x00FFFFFF);
    HWND button = makeButton(0, "Bypass");
    SendMessageA(button, BTNM_SETIMAGES, reinterpret_cast<WPARAM>(white.data()),
                 reinterpret_cast<LPARAM>(white.data()));
    Picture enabled = printWindow(button);
    EXPECT_EQ(enabled.at(0, 0), rgb(255, 255, 255));
    EXPECT_GT(countColour(enabled, 0x404040), 0) << "dark caption";

    EnableWindow(button, FALSE);
    Picture disabled = printWindow(button);
    // White faded to 160 over the skin pixel (10, 20) = (10, 20, 0x40).
    EXPECT_EQ(disabled.at(0, 0), rgb(100, 107, 134));
    EXPECT_GT(countColour(disabled, 0x808080), 0) << "grey caption";
    EXPECT_EQ(countColour(disabled, 0x404040), 0);
}

TEST_F(PushButtonTest, TransparentFaceShowsTheSkinAndNoFaceARectangle) {
    std::vector<SkinImage> clear = solidImage(76, 21, 0xFF000000);
    HWND button = makeButton();
    SendMessageA(button, BTNM_SETIMAGES, reinterpret_cast<WPARAM>(clear.data()),
                 reinterpret_cast<LPARAM>(clear.data()));
    Picture picture = printWindow(button);
    // The skin is read in the parent's coordinates. The button sits at (10, 20), so its pixel (0,
    // 0) shows skin pixel (10, 20), and (40, 15) shows (50, 35).
    EXPECT_EQ(picture.at(0, 0), PatternSkin::pixelAt(10, 20));
    EXPECT_EQ(picture.at(40, 15), PatternSkin::pixelAt(50, 35));

    // With both faces null the button falls back to a rectangle over its whole area, hence the
    // black pen at the corners (0, 0) and (75, 20).
    SendMessageA(button, BTNM_SETIMAGES, 0, 0);
    Picture plain = printWindow(button);
    EXPECT_EQ(plain.at(0, 0), 0u) << "default black pen";
    EXPECT_EQ(plain.at(75, 20), 0u);
    EXPECT_EQ(plain.at(30, 10), 0xFFFFFFu) << "default white brush";
}

TEST_F(PushButtonTest, ArrowIsADownwardTriangleThatMovesWhenPressed) {
    std::vector<SkinImage> face = solidImage(15, 21, 0x00646464);
    HWND button = makeButton(kButtonStyleArrow, "", 15, 21);
    SendMessageA(button, BTNM_SETIMAGES, reinterpret_cast<WPARAM>(face.data()),
                 reinterpret_cast<LPARAM>(face.data()));
    const uint32_t arrow = 0x404040, grey = rgb(100, 100, 100);
    auto check = [&](const Picture& p, int shift) {
        // Rows 9 to 12 (one lower when pressed), 7, 5, 3 and 1 pixels wide around x 6.
        for (int k = 0; k < 4; ++k) {
            // k counts rows up from the tip. For k = 0 the row is 12 and just x 6 is set; for k =
            // 3 it is row 9 with x 3 to 9. A press moves the tip to (7, 13).
            int y = 12 - k + shift, centre = 6 + shift;
            EXPECT_EQ(p.at(centre - k, y), arrow) << "row " << y;
            EXPECT_EQ(p.at(centre + k, y), arrow) << "row " << y;
            // The pixels just beyond both ends must be face grey, which fixes the exact width of
            // the row and not merely its least width.
            EXPECT_EQ(p.at(centre - k - 1, y), grey) << "row " << y;
            EXPECT_EQ(p.at(centre + k + 1, y), grey) << "row " << y;
        }
        EXPECT_EQ(p.at(6 + shift, 13 + shift), grey);
        EXPECT_EQ(p.at(6 + shift, 8 + shift), grey);
    };
    check(printWindow(button), 0);
    SendMessageA(button, WM_LBUTTONDOWN, MK_LBUTTON, at(5, 5));
    SetFocus(parent);  // the press took the focus; its frame would cross the arrow
    check(printWindow(button), 1);
    SendMessageA(button, WM_LBUTTONUP, 0, at(5, 5));
}

TEST_F(PushButtonTest, FocusFrameUsesTheInsets) {
    HWND button = makeButton();
    SetFocus(button);
    if (GetFocus() != button) GTEST_SKIP() << "the test window cannot take the focus here";
    const uint32_t frame = 0x909090;
    Picture focused = printWindow(button);
    // Opposite corners place the frame at columns 3 and 72 and rows 3 and 17. Of the grey points
    // that follow, (73, 10) is just outside and (10, 10) is in the interior, so the frame is an
    // outline and not a fill.
    EXPECT_EQ(focused.at(3, 3), frame);
    EXPECT_EQ(focused.at(72, 17), frame);
    EXPECT_EQ(focused.at(73, 10), rgb(100, 100, 100));
    EXPECT_EQ(focused.at(10, 10), rgb(100, 100, 100));

    RECT insets = {0, 0, 1, 0};
    // lParam 0 selects the insets of the focus frame. A right value of 1 puts the right side at
    // column 73, and column 72 must go back to grey: the line moves and does not thicken.
    SendMessageA(button, BTNM_SETINSETS, reinterpret_cast<WPARAM>(&insets), 0);
    Picture wider = printWindow(button);
    EXPECT_EQ(wider.at(73, 10), frame);
    EXPECT_EQ(wider.at(72, 10), rgb(100, 100, 100));

    SetFocus(parent);
    EXPECT_EQ(printWindow(button).at(3, 3), rgb(100, 100, 100));
}

TEST_F(PushButtonTest, TextAndDialogCode) {
    HWND button = makeButton(0, "Undo");
    PaintCounter paints(button);
    // A zero result tells the caller that nothing changed. The button compares the texts first and
    // so skips the repaint for an identical one.
    EXPECT_EQ(SendMessageA(button, WM_SETTEXT, 0, reinterpret_cast<LPARAM>("Undo")), 0) << "identical text";
    EXPECT_EQ(paints.count, 0);
    EXPECT_NE(SendMessageA(button, WM_SETTEXT, 0, reinterpret_cast<LPARAM>("Redo")), 0);
    EXPECT_EQ(paints.count, 1) << "a new caption repaints at once";
    char text[16] = {};
    GetWindowTextA(button, text, sizeof text);
    EXPECT_STREQ(text, "Redo");
    EXPECT_EQ(SendMessageA(button, WM_GETDLGCODE, 0, 0), 0x21);
}

// The caption is drawn in the inner rectangle (the client less 2, one right
// and down while pressed) whose top moves down 1, and 1 more when its height
// is odd; left-aligned 3 pixels in beside an arrow or side glyph, centred
// otherwise. The reference is the same text drawn with the kit's font into
// that rectangle on a plain face.
TEST_F(PushButtonTest, CaptionSitsInTheInnerRectangleAlignedByStyle) {
    struct Case {
        const char* what;
        DWORD style;
        int height;
        bool pressed;
        // The rectangle expected for the caption, in client coordinates. For height 21 the inner
        // height is 17, so the top is 2 + 1 + 1 = 4 and the bottom 21 - 2 = 19; a press adds 1 to
        // all four sides.
        RECT text;
        UINT align;
    } cases[] = {
        {"centred; inner height 17 is odd: top 2 + 2", 0, 21, false, {2, 4, 74, 19}, DT_CENTER},
        {"inner height 18 is even: top 2 + 1", 0, 22, false, {2, 3, 74, 20}, DT_CENTER},
        {"inner height 19 is odd", 0, 23, false, {2, 4, 74, 21}, DT_CENTER},
        {"inner height 16 is even", 0, 20, false, {2, 3, 74, 18}, DT_CENTER},
        {"pressed: one right and one down", 0, 21, true, {3, 5, 75, 20}, DT_CENTER},
        {"side glyph: left-aligned, 3 in", kButtonStyleSideGlyph, 21, false, {5, 4, 74, 19}, DT_LEFT},
        {"side glyph, even height", kButtonStyleSideGlyph, 22, false, {5, 3, 74, 20}, DT_LEFT},
        {"arrow: left-aligned, 3 in", kButtonStyleArrow, 21, false, {5, 4, 74, 19}, DT_LEFT},
        {"arrow, pressed", kButtonStyleArrow, 21, true, {6, 5, 75, 20}, DT_LEFT},
    };
    const char* caption = "Presets";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Replacing the vectors frees the pixels of the previous faces. That is fine here because
        // the button of the previous case was destroyed at the end of its turn.
        normal = solidImage(76, c.height, 0x00646464);  // faces of the button's own size
        pressed = solidImage(76, c.height, 0x00323232);
        HWND button = makeButton(c.style, caption, 76, c.height);
        if (c.pressed) SendMessageA(button, WM_LBUTTONDOWN, MK_LBUTTON, at(5, 5));
        // Comes after the press, since the press takes the focus and would bring the frame back
        // into the picture.
        SetFocus(parent);  // no focus frame
        const Picture picture = printWindow(button);
        // The release must wait until the picture is taken, or the button would be drawn
        // unpressed.
        if (c.pressed) SendMessageA(button, WM_LBUTTONUP, 0, at(5, 5));

        const uint32_t face = c.pressed ? rgb(50, 50, 50) : rgb(100, 100, 100);
        Canvas reference(76, c.height, face);
        {
            KitTextFont font(reference.dc());
            SetBkMode(reference.dc(), TRANSPARENT);
            SetTextColor(reference.dc(), 0x404040);
            RECT text = c.text;
            DrawTextA(reference.dc(), caption, -1, &text, DT_END_ELLIPSIS | DT_VCENTER | c.align);
        }
        // GDI may hold drawing calls back in a batch. Flushing makes sure the text is in the
        // bitmap before its pixels are read directly.
        GdiFlush();
        // Left of x 61, where neither arrow nor glyph reaches.
        int captionPixels = 0, wrong = 0;
        for (int y = 0; y < c.height; ++y)
            for (int x = 0; x < 61; ++x) {
                // Counts what the caption covers in the reference. Without this an empty reference
                // would match a button that draws no caption at all.
                captionPixels += reference.at(x, y) != face;
                // The && evaluates wrong++ just for pixels that differ. Each one is counted but
                // the first alone is printed, which keeps a shifted caption from filling the log.
                if (picture.at(x, y) != reference.at(x, y) && wrong++ == 0)
                    ADD_FAILURE() << "first difference at " << x << ", " << y << ": " << std::hex << picture.at(x, y)
                                  << " instead of " << reference.at(x, y);
            }
        EXPECT_GT(captionPixels, 20) << "the reference shows the caption";
        EXPECT_EQ(0, wrong) << "pixels that differ";
        DestroyWindow(button);
    }
}

TEST_F(PushButtonTest, SideGlyphIsBitmap7500KeyedAtTheRight) {
    // The glyph's own pixels, as a 32-bit picture reads them.
    HPALETTE palette = nullptr;
    HBITMAP bitmap = loadSkinBitmap(moduleInstance, kBmpSideGlyph, &palette);
    ASSERT_NE(nullptr, bitmap);
    Canvas glyph(7, 11, 0);
    {
        // This block ends before the bitmap is deleted because GDI will not delete a bitmap that
        // is still selected. The guards go in reverse order: the selection first, then the memory
        // context.
        ScopedMemoryDC source(glyph.dc());
        ScopedSelect keep(source, bitmap);
        BitBlt(glyph.dc(), 0, 0, 7, 11, source, 0, 0, SRCCOPY);
    }
    gdiDeleteObject(bitmap);
    gdiDeleteObject(palette);
    const uint32_t key = 0xFF00FF;
    int keyed = 0;
    for (int y = 0; y < 11; ++y)
        for (int x = 0; x < 7; ++x) keyed += glyph.at(x, y) == key;
    // The glyph has 7 * 11 = 77 pixels. If none or all of them were the key colour, the comparison
    // below could not tell keyed drawing from a plain copy or from no drawing.
    ASSERT_GT(keyed, 0) << "the glyph has a transparent part";
    ASSERT_LT(keyed, 77) << "and a visible one";

    // At (r - 10, t + 1) of the caption rectangle: 76 x 21 gives r = 74 and
    // t = 2 + 2, so (64, 5); pressed, one right and down: (65, 6).
    struct Case {
        const char* what;
        const char* caption;
        bool pressed;
        int x, y;
    } cases[] = {
        {"without a caption", "", false, 64, 5},
        {"beside a caption", "Presets", false, 64, 5},
        {"pressed", "Presets", true, 65, 6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        HWND button = makeButton(kButtonStyleSideGlyph, c.caption);
        if (c.pressed) SendMessageA(button, WM_LBUTTONDOWN, MK_LBUTTON, at(5, 5));
        SetFocus(parent);
        const Picture picture = printWindow(button);
        if (c.pressed) SendMessageA(button, WM_LBUTTONUP, 0, at(5, 5));
        const uint32_t face = c.pressed ? rgb(50, 50, 50) : rgb(100, 100, 100);
        int wrong = 0;
        // Checks the glyph with a margin of 2 pixels on each side, 11 x 15 in all. For a glyph at
        // (64, 5) that is x 62 to 72 and y 3 to 17, so one drawn too far over is caught as well.
        for (int y = c.y - 2; y < c.y + 13; ++y)
            for (int x = c.x - 2; x < c.x + 9; ++x) {
                const bool inside = x >= c.x && x < c.x + 7 && y >= c.y && y < c.y + 11;
                // Pixels in the margin count as key colour, so one rule covers both cases:
                // wherever the key stands, the button's face must show.
                const uint32_t own = inside ? glyph.at(x - c.x, y - c.y) : key;
                const uint32_t expected = own == key ? face : own;
                if (picture.at(x, y) != expected && wrong++ == 0)
                    ADD_FAILURE() << "first difference at " << x << ", " << y << ": " << std::hex << picture.at(x, y)
                                  << " instead of " << expected;
            }
        EXPECT_EQ(0, wrong) << "pixels that differ around the glyph";
        DestroyWindow(button);
    }

    // Without the style there is no glyph.
    HWND plain = makeButton(0, "");
    const Picture picture = printWindow(plain);
    // The same 7 x 11 area that the glyph fills in the unpressed cases, x 64 to 70 and y 5 to 15,
    // must be bare face here.
    for (int y = 5; y < 16; ++y)
        for (int x = 64; x < 71; ++x) EXPECT_EQ(rgb(100, 100, 100), picture.at(x, y)) << x << ", " << y;
}

}  // namespace

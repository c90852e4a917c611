// The edit field under Wine: drag axis rules, wheel timing, keys, the inline
// text box (commit with Enter, cancel with Escape or by leaving it), the
// engraved text, focus frame and disabled fade, and GDI balance. Input is
// synthesised straight to the windows; the field's message clock is replaced.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "controls/edit_field.h"
#include "editor/gate_editor.h"
#include "kit_fixture.h"
#include "solid_skin.h"

namespace {

constexpr int kFieldId = kIdThresholdEdit;
constexpr int kOtherId = kIdAttackEdit;

// The editor's field styles: 0x84 are bits the field does not read.
constexpr DWORD kUnreadBits = 0x84;
// Acceleration has no bit of its own: it is on when 0x1 is absent. 0x84 + 0x2 gives 0x86.
constexpr DWORD kAccelerated = kEditRightAligned | kUnreadBits;             // 0x86
constexpr DWORD kPlainDrag = kEditNoAcceleration | kAccelerated;           // 0x87
// The one style here without the right-align bit: 0x84 + 0x1.
constexpr DWORD kPlainLeftAligned = kEditNoAcceleration | kUnreadBits;     // 0x85
static_assert(kAccelerated == 0x86 && kPlainDrag == 0x87 && kPlainLeftAligned == 0x85, "field styles");

// Milliseconds as the field sees them. Time stands still unless a test moves this on, so wheel
// speed does not depend on how fast the test runs.
LONG clockNow = 0;
LONG WINAPI fakeMessageTime() { return clockNow; }

// Each coordinate is cut to its 16-bit pattern before packing, so a negative one survives: -2
// becomes 0xFFFE and reads back as -2 when taken as a short.
LPARAM at(int x, int y) {
    return MAKELPARAM(static_cast<WORD>(static_cast<short>(x)), static_cast<WORD>(static_cast<short>(y)));
}

std::string textOf(HWND window) {
    char buffer[256] = {};
    GetWindowTextA(window, buffer, sizeof(buffer));
    return buffer;
}

// Colours as a 32-bit picture reads them (0xRRGGBB).
constexpr uint32_t kSkinPixel = 0x996633;
constexpr uint32_t kFacePixel = 0xE0E0E0;
// A COLORREF keeps red in its low byte, so red and blue change places between the two notations.
constexpr uint32_t kTextPixel = 0x404145;       // COLORREF 0x454140
constexpr uint32_t kEngravingPixel = 0xC5C7CB;  // COLORREF 0xCBC7C5
constexpr uint32_t kDisabledTextPixel = 0x909090;

// Gives each test two fields in one parent, field_ under test and other_ as a place for the focus
// to go. What the fields post to the parent collects in notes, so a test pumps, clears notes, acts
// and then reads them back through steps() or commands().
class EditFieldTest : public KitTest {
protected:
    static constexpr SkinImage kFaceWord = 0x00E0E0E0;  // opaque light grey

    void SetUp() override {
        KitTest::SetUp();
        // The whole platform table is saved before one entry is replaced, so TearDown can put it
        // back as it was.
        saved_ = editFieldPlatform;
        editFieldPlatform.getMessageTime = fakeMessageTime;
        // One word for each pixel of a 40 x 21 field. It has to be filled before makeField, which
        // passes its address to the field.
        face_.assign(40 * 21, kFaceWord);
        ASSERT_NE(nullptr, skin_.bitmap());
        ASSERT_EQ(kSkinPixel, skin_.pixel());
        other_ = makeField(kOtherId, kAccelerated, 10, 40);
        field_ = makeField(kFieldId, kAccelerated, 10, 10);
        ASSERT_NE(nullptr, field_);
        // Messages left from creating the windows are drained and dropped, so that a test starts
        // with an empty record.
        pumpMessages();
        notes.clear();
    }

    void TearDown() override {
        KitTest::TearDown();
        editFieldPlatform = saved_;
        // Checked after the base is torn down, then cleared regardless, so that a leftover box
        // fails this test and not the next ones too.
        EXPECT_EQ(nullptr, activeInlineEdit);
        activeInlineEdit = nullptr;
    }

    // Gives null when the window could not be made, and then skips the face and text. The text
    // "-12.0" set here is what later checks compare with when a field must not have changed its
    // own text.
    HWND makeField(int id, DWORD style, int x, int y) {
        HWND field = child(kEditClass, id, x, y, 40, 21, WS_TABSTOP | style, skin_.bitmap());
        if (field) {
            SendMessageA(field, EDFM_SETIMAGE, reinterpret_cast<WPARAM>(face_.data()), 0);
            SetWindowTextA(field, "-12.0");
        }
        return field;
    }

    // Steps posted by the field so far (after a pump), in order.
    std::vector<int> steps(HWND from) {
        // Steps are posted, not sent, so they reach the record only after a pump. Nothing is
        // removed from notes: a caller that wants only new steps clears it first.
        pumpMessages();
        std::vector<int> values;
        for (const Notification& note : notes) {
            if (note.message != EDFN_STEP || note.lParam != reinterpret_cast<LPARAM>(from)) continue;
            EXPECT_EQ(GetDlgCtrlID(from), static_cast<int>(LOWORD(note.wParam)));
            // The step is the signed high word: 0xFFFE must read as -2, not 65534.
            values.push_back(static_cast<short>(HIWORD(note.wParam)));
        }
        return values;
    }
    // Counts commands from either field and with any notification code, so 0 means that nothing
    // was committed anywhere.
    int commands() {
        pumpMessages();
        int n = 0;
        for (const Notification& note : notes) n += note.message == WM_COMMAND;
        return n;
    }

    // What the parent was told, in order.
    std::vector<Notification>& notes = recordedNotifications();
    // Must match kSkinPixel. The three channels differ, so a swap of red and blue would show.
    SolidSkin skin_{RGB(0x99, 0x66, 0x33)};
    HWND field_ = nullptr;
    HWND other_ = nullptr;
    std::vector<SkinImage> face_;
    EditFieldPlatform saved_ = {};
};

// Each move gives one step, taken from the current axis only. With acceleration the step is the
// distance squared with its sign kept; without it, the distance itself.
TEST_F(EditFieldTest, DragFollowsOneAxisAndSwitchesOnlyOnAClearMove) {
    // Distances from the previous point, not positions.
    struct Move {
        int right, up;
    };
    struct Case {
        const char* name;
        DWORD style;
        int setAccel;  // -1 = leave
        int options;
        std::vector<Move> moves;
        std::vector<int> steps;
    };
    // In the second case 1 right 3 up switches to vertical and gives 3 x 3 = 9. Then 2 right 1 up
    // is not clear enough to switch, so the 1 up counts and gives 1. 3 right 1 up does switch back
    // and gives 9. In the last case 200 x 200 = 40000, which as a signed 16-bit value is 40000 -
    // 65536 = -25536.
    const Case cases[] = {
        {"3 right 1 up stays horizontal: +9", kAccelerated, -1, 0, {{3, 1}}, {9}},
        {"1 right 3 up goes vertical; 2 right 1 up stays; 3 right 1 up goes back",
         kAccelerated, -1, 0, {{1, 3}, {2, 1}, {3, 1}}, {9, 1, 9}},
        {"plain steps with style 0x1, also a step of 0", kPlainDrag, -1, 0, {{3, 1}, {-2, 0}, {0, 0}}, {3, -2, 0}},
        {"down is negative on the vertical axis", kPlainDrag, -1, 0, {{0, -4}, {1, -1}}, {-4, -1}},
        {"option 0x2 turns an upward drag into steps down", kAccelerated, -1, kEditInvertSteps, {{0, 4}, {5, 0}}, {-16, -25}},
        {"EDFM_SETACCEL turns acceleration on", kPlainDrag, 1, 0, {{2, 0}}, {4}},
        {"EDFM_SETACCEL turns it off", kAccelerated, 0, 0, {{-7, 0}}, {-7}},
        {"a step beyond 16 bits keeps its low 16 bits", kAccelerated, -1, 0, {{200, 0}}, {-25536}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The style is fixed at creation, and a new window also keeps the axis, acceleration and
        // options of one case out of the next.
        DestroyWindow(field_);
        field_ = makeField(kFieldId, c.style, 10, 10);
        ASSERT_NE(nullptr, field_);
        // The message overrides the style bit in both directions: 2 right gives 4 on a plain
        // field, and 7 left gives -7 on an accelerated one.
        if (c.setAccel >= 0) SendMessageA(field_, EDFM_SETACCEL, c.setAccel, 0);
        SendMessageA(field_, EDFM_SETOPTIONS, c.options, 0);
        pumpMessages();
        notes.clear();
        int x = 20, y = 10;
        SendMessageA(field_, WM_LBUTTONDOWN, MK_LBUTTON, at(x, y));
        EXPECT_EQ(field_, GetCapture());
        EXPECT_EQ(field_, GetFocus());
        for (const Move& m : c.moves) {
            x += m.right;
            // Screen y grows downward, so moving up subtracts.
            y -= m.up;
            SendMessageA(field_, WM_MOUSEMOVE, MK_LBUTTON, at(x, y));
        }
        // notes was emptied before the button went down, so an exact match also shows that the
        // press posts no step of its own.
        EXPECT_EQ(c.steps, steps(field_));
        EXPECT_EQ("-12.0", textOf(field_)) << "steps leave the text to the owner";
        SendMessageA(field_, WM_LBUTTONUP, 0, at(x, y));
        EXPECT_NE(field_, GetCapture());
        notes.clear();
        SendMessageA(field_, WM_MOUSEMOVE, 0, at(x + 5, y));
        EXPECT_TRUE(steps(field_).empty()) << "no steps after the release";
    }
}

// The zero step comes with any loss of focus, whether or not a drag was under way; the two halves
// check one case each.
TEST_F(EditFieldTest, LosingTheFocusPostsAStepOfZeroAndEndsADrag) {
    SetFocus(field_);
    pumpMessages();
    notes.clear();
    SetFocus(other_);
    EXPECT_EQ(std::vector<int>{0}, steps(field_));

    SendMessageA(field_, WM_LBUTTONDOWN, MK_LBUTTON, at(20, 10));
    notes.clear();
    SetFocus(other_);
    EXPECT_NE(field_, GetCapture());
    SendMessageA(field_, WM_MOUSEMOVE, MK_LBUTTON, at(30, 10));
    // A drag still alive would have added 100 for the 10 pixels to the right.
    EXPECT_EQ(std::vector<int>{0}, steps(field_)) << "only the focus step; the drag is over";
}

// The step depends on the notches and on the time since the last wheel message, with 1 as the
// smallest size. For two notches, halving the gap from 100 to 50 ms doubles the step from 20 to
// 40.
TEST_F(EditFieldTest, WheelStepsGrowWithSpeed) {
    struct Case {
        const char* name;
        LONG afterMs;
        short delta;
        int options;
        int step;
    };
    const Case cases[] = {
        {"a slow notch", 10000, 120, 0, 1},
        {"two notches 100 ms later", 100, 240, 0, 20},
        {"one notch 250 ms later", 250, 120, 0, 2},
        {"back, slowly", 1000, -120, 0, -1},
        {"a part notch", 1000, 60, 0, 1},
        {"a zero delta counts as back", 1000, 0, 0, -1},
        {"option 0x2: forward steps down", 1000, 120, kEditInvertSteps, -1},
        {"option 0x2: fast back steps up", 50, -240, kEditInvertSteps, 40},
    };
    clockNow = 2000000;
    // One field takes all rows in turn and the clock only runs forward, so afterMs is the gap
    // since the row above. Moving a row changes the steps expected of it and of its neighbours.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SendMessageA(field_, EDFM_SETOPTIONS, c.options, 0);
        clockNow += c.afterMs;
        notes.clear();
        // The delta sits in the high word as a 16-bit pattern; the cast keeps a negative one
        // intact.
        EXPECT_EQ(0, SendMessageA(field_, WM_MOUSEWHEEL, MAKEWPARAM(0, static_cast<WORD>(c.delta)), 0));
        EXPECT_EQ(std::vector<int>{c.step}, steps(field_));
    }
    // No box is really open: the field looks at this variable alone, so any window will do. It
    // must be null again at the end, since TearDown checks it.
    activeInlineEdit = parent;
    notes.clear();
    SendMessageA(field_, WM_MOUSEWHEEL, MAKEWPARAM(0, 120), 0);
    EXPECT_TRUE(steps(field_).empty()) << "the wheel is ignored while an inline box is open";
    activeInlineEdit = nullptr;
}

TEST_F(EditFieldTest, KeysPostSteps) {
    struct Case {
        WPARAM key;
        std::vector<int> steps;
    };
    // The last two keys must post nothing. Enter does not open the inline box either, which the
    // check on activeInlineEdit below covers.
    const Case cases[] = {
        {VK_UP, {1}},       {VK_RIGHT, {1}},     {VK_LEFT, {-1}},    {VK_DOWN, {-1}},
        {VK_PRIOR, {10}},   {VK_NEXT, {-10}},    {VK_END, {17504}},  {VK_HOME, {-17504}},
        {'A', {}},          {VK_RETURN, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        notes.clear();
        SendMessageA(field_, WM_KEYDOWN, c.key, 0);
        EXPECT_EQ(c.steps, steps(field_));
        EXPECT_EQ(nullptr, activeInlineEdit);
    }
    // 1 is DLGC_WANTARROWS: it tells a dialog's keyboard handling to leave the arrow keys to the
    // field.
    EXPECT_EQ(1, SendMessageA(field_, WM_GETDLGCODE, 0, 0));
}

TEST_F(EditFieldTest, SameTextDoesNotRepaint) {
    UpdateWindow(field_);
    // With the field marked as fully painted, any update region found below can only come from the
    // text just set.
    ValidateRect(field_, nullptr);
    EXPECT_EQ(0, SendMessageA(field_, WM_SETTEXT, 0, reinterpret_cast<LPARAM>("-12.0")));
    EXPECT_FALSE(GetUpdateRect(field_, nullptr, FALSE));
    EXPECT_NE(0, SendMessageA(field_, WM_SETTEXT, 0, reinterpret_cast<LPARAM>("-11.9")));
    EXPECT_TRUE(GetUpdateRect(field_, nullptr, FALSE));
    EXPECT_EQ("-11.9", textOf(field_));
}

TEST_F(EditFieldTest, InlineBoxCommitsWithEnter) {
    SendMessageA(field_, WM_LBUTTONDBLCLK, MK_LBUTTON, at(20, 10));
    HWND box = activeInlineEdit;
    ASSERT_NE(nullptr, box);
    EXPECT_EQ(field_, GetParent(box));
    EXPECT_EQ(kInlineEditId, GetDlgCtrlID(box));
    EXPECT_EQ(box, GetFocus());
    EXPECT_EQ("-12.0", textOf(box));
    DWORD start = 0, end = 0;
    SendMessageA(box, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
    EXPECT_EQ(0u, start);
    // "-12.0" has five characters.
    EXPECT_EQ(5u, end) << "the whole text is selected";
    RECT place;
    GetWindowRect(box, &place);
    // The window rectangle is in screen coordinates; mapping its two corners gives the field's
    // own. The box then lies 2 pixels in on each side of the 40 x 21 field: 40 - 2 = 38 and 21 - 2
    // = 19.
    MapWindowPoints(nullptr, field_, reinterpret_cast<POINT*>(&place), 2);
    EXPECT_EQ(2, place.left);
    EXPECT_EQ(2, place.top);
    EXPECT_EQ(38, place.right);
    EXPECT_EQ(19, place.bottom);
    {
        // The kit's text font, as the field's own text has.
        const HGDIOBJ font = reinterpret_cast<HGDIOBJ>(SendMessageA(box, WM_GETFONT, 0, 0));
        ScopedWindowDC screen(nullptr);
        // The font expected depends on the screen the test runs on: the stock font at 96 dpi, a
        // made one at any other.
        if (GetDeviceCaps(screen, LOGPIXELSY) == 96) {
            EXPECT_EQ(GetStockObject(DEFAULT_GUI_FONT), font);
        } else {
            LOGFONTA made = {};
            ASSERT_NE(0, GetObjectA(font, sizeof made, &made));
            EXPECT_STREQ("Arial", made.lfFaceName);
            EXPECT_EQ(14, made.lfHeight);
        }
    }

    SetWindowTextA(box, "-3.5");
    // Setting the box's text may itself cause notifications, so they are dropped here and only
    // those of the commit are counted below.
    pumpMessages();
    notes.clear();
    SendMessageA(box, WM_KEYDOWN, VK_RETURN, 0);
    // Checked without a pump: the box has to be gone by the time the key message returns.
    EXPECT_FALSE(IsWindow(box));
    EXPECT_EQ(nullptr, activeInlineEdit);
    EXPECT_EQ("-3.5", textOf(field_));
    pumpMessages();
    ASSERT_EQ(2u, notes.size()) << "nothing but the commit and its step";
    EXPECT_EQ(static_cast<UINT>(WM_COMMAND), notes[0].message);
    // The owner hears of the commit as an EN_CHANGE with the field's id and handle, not the box's,
    // and before the zero step. By then the field already holds the new text.
    EXPECT_EQ(MAKEWPARAM(kFieldId, EN_CHANGE), notes[0].wParam);
    EXPECT_EQ(reinterpret_cast<LPARAM>(field_), notes[0].lParam);
    EXPECT_EQ(static_cast<UINT>(EDFN_STEP), notes[1].message);
    EXPECT_EQ(MAKEWPARAM(kFieldId, 0), notes[1].wParam);
    EXPECT_EQ(reinterpret_cast<LPARAM>(field_), notes[1].lParam);
}

TEST_F(EditFieldTest, InlineBoxCancelsWithEscapeOrWhenLeft) {
    // Space opens it; Escape closes it and posts nothing.
    SetFocus(field_);
    SendMessageA(field_, WM_KEYDOWN, VK_SPACE, 0);
    HWND box = activeInlineEdit;
    ASSERT_NE(nullptr, box);
    SetWindowTextA(box, "99");
    pumpMessages();
    notes.clear();
    SendMessageA(box, WM_KEYDOWN, VK_ESCAPE, 0);
    EXPECT_FALSE(IsWindow(box));
    EXPECT_EQ(nullptr, activeInlineEdit);
    EXPECT_EQ("-12.0", textOf(field_));
    EXPECT_TRUE(steps(field_).empty());
    EXPECT_EQ(0, commands());

    // Moving the focus elsewhere cancels too.
    SendMessageA(field_, WM_LBUTTONDBLCLK, MK_LBUTTON, at(20, 10));
    box = activeInlineEdit;
    ASSERT_NE(nullptr, box);
    SetWindowTextA(box, "99");
    pumpMessages();
    notes.clear();
    // The press gives other_ the focus, which takes it from the box.
    SendMessageA(other_, WM_LBUTTONDOWN, MK_LBUTTON, at(5, 5));
    // Ends the drag that the press began, so that it does not run on into the next part.
    SendMessageA(other_, WM_LBUTTONUP, 0, at(5, 5));
    EXPECT_FALSE(IsWindow(box));
    EXPECT_EQ(nullptr, activeInlineEdit);
    EXPECT_EQ("-12.0", textOf(field_));
    EXPECT_EQ(0, commands());

    // A box open in one field is closed when another field opens one.
    SendMessageA(field_, WM_LBUTTONDBLCLK, MK_LBUTTON, at(20, 10));
    HWND first = activeInlineEdit;
    SendMessageA(other_, WM_LBUTTONDBLCLK, MK_LBUTTON, at(20, 10));
    // There is one activeInlineEdit for all fields, so opening a second box has to close the
    // first.
    EXPECT_FALSE(IsWindow(first));
    ASSERT_NE(nullptr, activeInlineEdit);
    EXPECT_EQ(other_, GetParent(activeInlineEdit));

    // Destroying the field with its box open leaves no box behind.
    DestroyWindow(other_);
    other_ = nullptr;
    EXPECT_EQ(nullptr, activeInlineEdit);
}

TEST_F(EditFieldTest, DrawsEngravedTextAndARedFocusFrame) {
    DestroyWindow(field_);
    field_ = makeField(kFieldId, kPlainLeftAligned, 10, 10);  // without 0x2: left-aligned
    SetWindowTextA(field_, "88.8");
    SetFocus(other_);
    // Counts the pixels of exactly this colour and finds the one farthest toward the bottom right,
    // by largest x + y, and the smallest x.
    auto textPixels = [](const Picture& p, uint32_t colour, int* right, int* bottom, int* left) {
        int n = 0;
        *right = *bottom = -1;
        *left = 1000;
        for (int y = 0; y < p.height; ++y)
            for (int x = 0; x < p.width; ++x)
                if (p.at(x, y) == colour) {
                    ++n;
                    // The pixel one right and one down from the winner has a sum larger by 2, so
                    // it cannot be text itself. That makes it a sure place to look for the
                    // engraving.
                    if (x + y > *right + *bottom) {
                        *right = x;
                        *bottom = y;
                    }
                    if (x < *left) *left = x;
                }
        return n;
    };
    {
        Picture picture = printWindow(field_);
        EXPECT_EQ(kFacePixel, picture.at(2, 2)) << "no frame without the focus";
        int right, bottom, left;
        ASSERT_GT(textPixels(picture, kTextPixel, &right, &bottom, &left), 10);
        EXPECT_EQ(kEngravingPixel, picture.at(right + 1, bottom + 1)) << "the light copy lies one pixel right and down";
        EXPECT_LT(left, 10) << "left-aligned";
    }
    SetFocus(field_);
    {
        Picture picture = printWindow(field_);
        // The frame runs 2 pixels inside the edge: x from 2 to 37 and y from 2 to 18. Its top and
        // left sides are the brighter red, its bottom and right sides the darker one.
        EXPECT_EQ(rgb(225, 0, 0), picture.at(20, 2));
        EXPECT_EQ(rgb(225, 0, 0), picture.at(2, 10));
        EXPECT_EQ(rgb(200, 0, 0), picture.at(20, 18));
        EXPECT_EQ(rgb(200, 0, 0), picture.at(37, 10));
        // Just outside two opposite corners of the frame the face must be untouched.
        EXPECT_EQ(kFacePixel, picture.at(1, 1));
        EXPECT_EQ(kFacePixel, picture.at(38, 19));
    }
    DestroyWindow(field_);
    field_ = makeField(kFieldId, kAccelerated, 10, 10);  // the editor's fields: 0x2 aligns right
    SetWindowTextA(field_, "88.8");
    {
        Picture picture = printWindow(field_);
        int right, bottom, left;
        ASSERT_GT(textPixels(picture, kTextPixel, &right, &bottom, &left), 10);
        EXPECT_GT(left, 10) << "style 0x2 aligns right";
        int rightmost = -1;
        for (int y = 0; y < picture.height; ++y)
            for (int x = 0; x < picture.width; ++x)
                if (picture.at(x, y) == kTextPixel && x > rightmost) rightmost = x;
        EXPECT_LE(rightmost, 34) << "the text stays 3 + 2 pixels in from the right";
        // The upper limit is 39 - 5 = 34; this lower one rules out text that merely sits somewhere
        // in the right half.
        EXPECT_GE(rightmost, 30);
    }
}

TEST_F(EditFieldTest, DisabledFieldFadesItsFaceOverTheSkinAndGreysItsText) {
    SetWindowTextA(field_, "88.8");
    // The focus is moved away first, so that no red frame adds to the pixel counts.
    SetFocus(other_);
    EnableWindow(field_, FALSE);
    const Picture picture = printWindow(field_);
    // Fade 160 on the opaque face: 161/256 of the skin shows through.
    // Grey 224 over the skin (153, 102, 51): 224 + ((d - 224) x 161 >> 8),
    // shifted toward minus infinity: 224 - 45, 224 - 77, 224 - 109.
    const uint32_t faded = rgb(179, 147, 115);
    // Pixels in the engraving colour go into none of the three counts.
    int face = 0, text = 0, other = 0;
    for (int y = 0; y < picture.height; ++y)
        for (int x = 0; x < picture.width; ++x) {
            const uint32_t pixel = picture.at(x, y);
            if (pixel == faded)
                ++face;
            else if (pixel == kDisabledTextPixel)
                ++text;
            else if (pixel != kEngravingPixel)
                ++other;
        }
    // The four corners, and one point on the line where the focus frame would run.
    for (POINT corner : {POINT{0, 0}, POINT{39, 0}, POINT{0, 20}, POINT{39, 20}, POINT{20, 2}})
        EXPECT_EQ(faded, picture.at(corner.x, corner.y)) << corner.x << ", " << corner.y;
    EXPECT_GT(face, 40 * 21 / 2);
    EXPECT_GT(text, 10) << "grey text";
    // Compared with the text count and not with zero, which leaves room for a few pixels of other
    // colours.
    EXPECT_LT(other, text) << "hardly anything but faded face, grey text and its light copy";
}

TEST_F(EditFieldTest, HundredCyclesLeaveNoGdiObjects) {
    long before = gdiLiveObjects();
    // Even rounds use a left-aligned accelerated field and leave the box with Escape, odd ones a
    // plain right-aligned field and Enter. Every third round the field is disabled, so the six
    // combinations repeat about 16 times.
    for (int i = 0; i < 100; ++i) {
        DestroyWindow(field_);
        field_ = makeField(kFieldId, i % 2 ? kPlainDrag : kUnreadBits, 10, 10);
        ASSERT_NE(nullptr, field_);
        if (i % 3 == 0) EnableWindow(field_, FALSE);
        SetFocus(field_);
        SendMessageA(field_, WM_LBUTTONDOWN, MK_LBUTTON, at(20, 10));
        SendMessageA(field_, WM_MOUSEMOVE, MK_LBUTTON, at(24, 7));
        SendMessageA(field_, WM_LBUTTONUP, 0, at(24, 7));
        SendMessageA(field_, WM_LBUTTONDBLCLK, MK_LBUTTON, at(20, 10));
        // The box is looked up afresh and the key sent only if one is open, because not every
        // round has to open it.
        if (activeInlineEdit) SendMessageA(activeInlineEdit, WM_KEYDOWN, i % 2 ? VK_RETURN : VK_ESCAPE, 0);
        InvalidateRect(field_, nullptr, FALSE);
        // The field is drawn in two ways each round, by a normal paint and into a picture, so
        // objects leaked by either would add up.
        UpdateWindow(field_);
        printWindow(field_);
        // Pumping every round keeps the posted steps from piling up in the message queue.
        pumpMessages();
    }
    DestroyWindow(field_);
    field_ = nullptr;
    pumpMessages();
    EXPECT_EQ(before, gdiLiveObjects());
    notes.clear();
}

}  // namespace

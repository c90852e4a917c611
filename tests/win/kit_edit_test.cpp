// The edit field under Wine: drag axis rules, wheel timing, keys, the inline
// text box (commit with Enter, cancel with Escape or by leaving it), the
// engraved text and focus frame, and GDI balance. Input is synthesised
// straight to the windows; the field's message clock is replaced.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstring>
#include <string>
#include <vector>

#include "controls/edit_field.h"
#include "controls/gdi_count.h"
#include "controls/kit.h"
#include "controls/module.h"
#include "solid_skin.h"

namespace {

constexpr int kFieldId = 10004;
constexpr int kOtherId = 10006;

struct Note {
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
};
std::vector<Note> notes;

LRESULT CALLBACK parentProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == EDFN_STEP || message == WM_COMMAND) {
        notes.push_back({message, wParam, lParam});
        return 1;
    }
    return DefWindowProcA(window, message, wParam, lParam);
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

LPARAM at(int x, int y) {
    return MAKELPARAM(static_cast<WORD>(static_cast<short>(x)), static_cast<WORD>(static_cast<short>(y)));
}

std::string textOf(HWND window) {
    char buffer[256] = {};
    GetWindowTextA(window, buffer, sizeof(buffer));
    return buffer;
}

class EditFieldTest : public ::testing::Test {
protected:
    static constexpr COLORREF kSkinColour = 0x336699;
    static constexpr SkinImage kFaceWord = 0x00E0E0E0;  // opaque light grey
    static constexpr COLORREF kFaceColour = 0xE0E0E0;

    static void SetUpTestSuite() {
        moduleInstance = GetModuleHandleA(nullptr);
        registerKitClasses();
        WNDCLASSA parentClass = {};
        parentClass.lpfnWndProc = parentProc;
        parentClass.hInstance = moduleInstance;
        parentClass.lpszClassName = "kitb:EditParent";
        RegisterClassA(&parentClass);
        // One parent for the whole suite: Wine takes seconds to take a top-level window down.
        parent_ = CreateWindowExA(0, "kitb:EditParent", "", WS_POPUP | WS_VISIBLE, 100, 100, 400, 300, nullptr,
                                  nullptr, moduleInstance, nullptr);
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
        saved_ = editFieldPlatform;
        editFieldPlatform.getMessageTime = fakeMessageTime;
        face_.assign(40 * 21, kFaceWord);
        ASSERT_NE(nullptr, parent_);
        ASSERT_NE(nullptr, skin_);
        other_ = makeField(kOtherId, 0x86, 10, 40);
        field_ = makeField(kFieldId, 0x86, 10, 10);
        ASSERT_NE(nullptr, field_);
        pump();
        notes.clear();
    }

    void TearDown() override {
        if (field_) DestroyWindow(field_);
        if (other_) DestroyWindow(other_);
        pump();
        editFieldPlatform = saved_;
        EXPECT_EQ(nullptr, activeInlineEdit);
        activeInlineEdit = nullptr;
    }

    // A skin of one known colour the size of the parent.
    static void makeSkin() {
        skin_ = makeSolidSkin(kSkinColour, 400, 300);
        ASSERT_NE(nullptr, skin_);
    }

    HWND makeField(int id, DWORD style, int x, int y) {
        HWND field = CreateWindowExA(0, kEditClass, "", WS_CHILD | WS_VISIBLE | WS_TABSTOP | style, x, y, 40, 21,
                                     parent_, reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), moduleInstance,
                                     skin_);
        if (field) {
            SendMessageA(field, EDFM_SETIMAGE, reinterpret_cast<WPARAM>(face_.data()), 0);
            SetWindowTextA(field, "-12.0");
        }
        return field;
    }

    // Steps posted by the field so far (after a pump), in order.
    std::vector<int> steps(HWND from) {
        pump();
        std::vector<int> values;
        for (const Note& note : notes) {
            if (note.message != EDFN_STEP || note.lParam != reinterpret_cast<LPARAM>(from)) continue;
            EXPECT_EQ(GetDlgCtrlID(from), static_cast<int>(LOWORD(note.wParam)));
            values.push_back(static_cast<short>(HIWORD(note.wParam)));
        }
        return values;
    }
    int commands() {
        pump();
        int n = 0;
        for (const Note& note : notes) n += note.message == WM_COMMAND;
        return n;
    }

    struct Picture {
        HDC dc = nullptr;
        HBITMAP bitmap = nullptr;
        HGDIOBJ previous = nullptr;
        uint32_t* bits = nullptr;
        int width = 0, height = 0;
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
        BITMAPINFO info = {};
        info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
        info.bmiHeader.biWidth = 40;
        info.bmiHeader.biHeight = -21;
        info.bmiHeader.biPlanes = 1;
        info.bmiHeader.biBitCount = 32;
        void* bits = nullptr;
        picture.bitmap = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
        picture.dc = CreateCompatibleDC(nullptr);
        picture.previous = SelectObject(picture.dc, picture.bitmap);
        picture.bits = static_cast<uint32_t*>(bits);
        picture.width = 40;
        picture.height = 21;
        SendMessageA(window, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(picture.dc), PRF_CLIENT);
        GdiFlush();
    }

    static HWND parent_;
    HWND field_ = nullptr;
    HWND other_ = nullptr;
    static HBITMAP skin_;
    std::vector<SkinImage> face_;
    EditFieldPlatform saved_ = {};
};
HWND EditFieldTest::parent_ = nullptr;
HBITMAP EditFieldTest::skin_ = nullptr;

TEST_F(EditFieldTest, DragFollowsOneAxisAndSwitchesOnlyOnAClearMove) {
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
    const Case cases[] = {
        {"3 right 1 up stays horizontal: +9", 0x86, -1, 0, {{3, 1}}, {9}},
        {"1 right 3 up goes vertical; 2 right 1 up stays; 3 right 1 up goes back",
         0x86, -1, 0, {{1, 3}, {2, 1}, {3, 1}}, {9, 1, 9}},
        {"plain steps with style 0x1, also a step of 0", 0x87, -1, 0, {{3, 1}, {-2, 0}, {0, 0}}, {3, -2, 0}},
        {"down is negative on the vertical axis", 0x87, -1, 0, {{0, -4}, {1, -1}}, {-4, -1}},
        {"option 0x2 turns an upward drag into steps down", 0x86, -1, kEditInvertSteps, {{0, 4}, {5, 0}}, {-16, -25}},
        {"EDFM_SETACCEL turns acceleration on", 0x87, 1, 0, {{2, 0}}, {4}},
        {"EDFM_SETACCEL turns it off", 0x86, 0, 0, {{-7, 0}}, {-7}},
        {"a step beyond 16 bits keeps its low 16 bits", 0x86, -1, 0, {{200, 0}}, {-25536}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DestroyWindow(field_);
        field_ = makeField(kFieldId, c.style, 10, 10);
        ASSERT_NE(nullptr, field_);
        if (c.setAccel >= 0) SendMessageA(field_, EDFM_SETACCEL, c.setAccel, 0);
        SendMessageA(field_, EDFM_SETOPTIONS, c.options, 0);
        pump();
        notes.clear();
        int x = 20, y = 10;
        SendMessageA(field_, WM_LBUTTONDOWN, MK_LBUTTON, at(x, y));
        EXPECT_EQ(field_, GetCapture());
        EXPECT_EQ(field_, GetFocus());
        for (const Move& m : c.moves) {
            x += m.right;
            y -= m.up;
            SendMessageA(field_, WM_MOUSEMOVE, MK_LBUTTON, at(x, y));
        }
        EXPECT_EQ(c.steps, steps(field_));
        EXPECT_EQ("-12.0", textOf(field_)) << "steps leave the text to the owner";
        SendMessageA(field_, WM_LBUTTONUP, 0, at(x, y));
        EXPECT_NE(field_, GetCapture());
        notes.clear();
        SendMessageA(field_, WM_MOUSEMOVE, 0, at(x + 5, y));
        EXPECT_TRUE(steps(field_).empty()) << "no steps after the release";
    }
}

TEST_F(EditFieldTest, LosingTheFocusPostsAStepOfZeroAndEndsADrag) {
    SetFocus(field_);
    pump();
    notes.clear();
    SetFocus(other_);
    EXPECT_EQ(std::vector<int>{0}, steps(field_));

    SendMessageA(field_, WM_LBUTTONDOWN, MK_LBUTTON, at(20, 10));
    notes.clear();
    SetFocus(other_);
    EXPECT_NE(field_, GetCapture());
    SendMessageA(field_, WM_MOUSEMOVE, MK_LBUTTON, at(30, 10));
    EXPECT_EQ(std::vector<int>{0}, steps(field_)) << "only the focus step; the drag is over";
}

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
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SendMessageA(field_, EDFM_SETOPTIONS, c.options, 0);
        clockNow += c.afterMs;
        notes.clear();
        EXPECT_EQ(0, SendMessageA(field_, WM_MOUSEWHEEL, MAKEWPARAM(0, static_cast<WORD>(c.delta)), 0));
        EXPECT_EQ(std::vector<int>{c.step}, steps(field_));
    }
    activeInlineEdit = parent_;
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
    EXPECT_EQ(1, SendMessageA(field_, WM_GETDLGCODE, 0, 0));
}

TEST_F(EditFieldTest, SameTextDoesNotRepaint) {
    UpdateWindow(field_);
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
    EXPECT_EQ(5u, end) << "the whole text is selected";
    RECT place;
    GetWindowRect(box, &place);
    MapWindowPoints(nullptr, field_, reinterpret_cast<POINT*>(&place), 2);
    EXPECT_EQ(2, place.left);
    EXPECT_EQ(2, place.top);
    EXPECT_EQ(38, place.right);
    EXPECT_EQ(19, place.bottom);

    SetWindowTextA(box, "-3.5");
    pump();
    notes.clear();
    SendMessageA(box, WM_KEYDOWN, VK_RETURN, 0);
    EXPECT_FALSE(IsWindow(box));
    EXPECT_EQ(nullptr, activeInlineEdit);
    EXPECT_EQ("-3.5", textOf(field_));
    pump();
    ASSERT_EQ(2u, notes.size()) << "nothing but the commit and its step";
    EXPECT_EQ(static_cast<UINT>(WM_COMMAND), notes[0].message);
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
    pump();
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
    pump();
    notes.clear();
    SendMessageA(other_, WM_LBUTTONDOWN, MK_LBUTTON, at(5, 5));
    SendMessageA(other_, WM_LBUTTONUP, 0, at(5, 5));
    EXPECT_FALSE(IsWindow(box));
    EXPECT_EQ(nullptr, activeInlineEdit);
    EXPECT_EQ("-12.0", textOf(field_));
    EXPECT_EQ(0, commands());

    // A box open in one field is closed when another field opens one.
    SendMessageA(field_, WM_LBUTTONDBLCLK, MK_LBUTTON, at(20, 10));
    HWND first = activeInlineEdit;
    SendMessageA(other_, WM_LBUTTONDBLCLK, MK_LBUTTON, at(20, 10));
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
    field_ = makeField(kFieldId, 0x85, 10, 10);  // without 0x2: left-aligned
    SetWindowTextA(field_, "88.8");
    SetFocus(other_);
    auto textPixels = [](const Picture& p, COLORREF colour, int* right, int* bottom, int* left) {
        int n = 0;
        *right = *bottom = -1;
        *left = 1000;
        for (int y = 0; y < p.height; ++y)
            for (int x = 0; x < p.width; ++x)
                if (p.at(x, y) == colour) {
                    ++n;
                    if (x + y > *right + *bottom) {
                        *right = x;
                        *bottom = y;
                    }
                    if (x < *left) *left = x;
                }
        return n;
    };
    {
        Picture picture;
        draw(field_, picture);
        EXPECT_EQ(kFaceColour, picture.at(2, 2)) << "no frame without the focus";
        int right, bottom, left;
        ASSERT_GT(textPixels(picture, 0x454140, &right, &bottom, &left), 10);
        EXPECT_EQ(0xCBC7C5u, picture.at(right + 1, bottom + 1)) << "the light copy lies one pixel right and down";
        EXPECT_LT(left, 10) << "left-aligned";
    }
    SetFocus(field_);
    {
        Picture picture;
        draw(field_, picture);
        EXPECT_EQ(RGB(225, 0, 0), picture.at(20, 2));
        EXPECT_EQ(RGB(225, 0, 0), picture.at(2, 10));
        EXPECT_EQ(RGB(200, 0, 0), picture.at(20, 18));
        EXPECT_EQ(RGB(200, 0, 0), picture.at(37, 10));
        EXPECT_EQ(kFaceColour, picture.at(1, 1));
        EXPECT_EQ(kFaceColour, picture.at(38, 19));
    }
    SetFocus(other_);
    EnableWindow(field_, FALSE);
    {
        Picture picture;
        draw(field_, picture);
        int right, bottom, left;
        EXPECT_GT(textPixels(picture, 0x909090, &right, &bottom, &left), 10);
        EXPECT_EQ(0, textPixels(picture, 0x454140, &right, &bottom, &left));
        COLORREF faded = picture.at(1, 1);
        EXPECT_NE(kFaceColour, faded);
        EXPECT_NE(kSkinColour, faded);
    }
    DestroyWindow(field_);
    field_ = makeField(kFieldId, 0x86, 10, 10);  // the editor's fields: 0x2 aligns right
    SetWindowTextA(field_, "88.8");
    {
        Picture picture;
        draw(field_, picture);
        int right, bottom, left;
        ASSERT_GT(textPixels(picture, 0x454140, &right, &bottom, &left), 10);
        EXPECT_GT(left, 10) << "style 0x2 aligns right";
        int rightmost = -1;
        for (int y = 0; y < picture.height; ++y)
            for (int x = 0; x < picture.width; ++x)
                if (picture.at(x, y) == 0x454140 && x > rightmost) rightmost = x;
        EXPECT_LE(rightmost, 34) << "the text stays 3 + 2 pixels in from the right";
        EXPECT_GE(rightmost, 30);
    }
}

TEST_F(EditFieldTest, HundredCyclesLeaveNoGdiObjects) {
    long before = gdiLiveObjects();
    for (int i = 0; i < 100; ++i) {
        DestroyWindow(field_);
        field_ = makeField(kFieldId, i % 2 ? 0x87 : 0x84, 10, 10);
        ASSERT_NE(nullptr, field_);
        if (i % 3 == 0) EnableWindow(field_, FALSE);
        SetFocus(field_);
        SendMessageA(field_, WM_LBUTTONDOWN, MK_LBUTTON, at(20, 10));
        SendMessageA(field_, WM_MOUSEMOVE, MK_LBUTTON, at(24, 7));
        SendMessageA(field_, WM_LBUTTONUP, 0, at(24, 7));
        SendMessageA(field_, WM_LBUTTONDBLCLK, MK_LBUTTON, at(20, 10));
        if (activeInlineEdit) SendMessageA(activeInlineEdit, WM_KEYDOWN, i % 2 ? VK_RETURN : VK_ESCAPE, 0);
        InvalidateRect(field_, nullptr, FALSE);
        UpdateWindow(field_);
        Picture picture;
        draw(field_, picture);
        pump();
    }
    DestroyWindow(field_);
    field_ = nullptr;
    pump();
    EXPECT_EQ(before, gdiLiveObjects());
    notes.clear();
}

}  // namespace

// Class registration, controls created on a null skin, the GDI counter, and
// no GDI object left behind by creating, painting and destroying every kit
// control many times.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "controls/edit_field.h"
#include "controls/gdi_count.h"
#include "controls/kit.h"
#include "controls/meter.h"
#include "controls/module.h"
#include "controls/push_button.h"
#include "controls/skin.h"
#include "controls/slider.h"
#include "editor/gate_editor.h"
#include "kit_fixture.h"

namespace {

// The classes that registerKitClasses() handles, seven in number, which is the count the test
// expects back. The graph class is left out because it has a register and unregister pair of its
// own.
const char* const kKitClasses[] = {kPushButtonClass,  kSliderClass,           kEditClass, kStaticTextClass,
                                   kStaticImageClass, kStaticNoHitImageClass, kMeterClass};

// Looks a class up under the module instance it was registered with. The size field must be filled
// in before the call, since GetClassInfoExA uses it to recognise the structure.
bool classRecord(const char* name, WNDCLASSEXA* record) {
    record->cbSize = sizeof *record;
    return GetClassInfoExA(moduleInstance, name, record) != FALSE;
}

// Creates a 40 x 40 child with the skin bitmap as its creation parameter, where null means no
// skin. For a child window the menu argument is the control id, widened through INT_PTR so that
// the cast to a handle is also right in 64-bit builds.
HWND createChild(HWND parent, const char* className, DWORD style, HBITMAP skin, int id = 100) {
    return CreateWindowExA(0, className, "Text", WS_CHILD | WS_VISIBLE | style, 20, 30, 40, 40, parent,
                           reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), moduleInstance, skin);
}

// Registration is process-wide, so these run in order in one test.
TEST(KitRegistration, RegisterTwiceUnregisterAndRegisterAgain) {
    // This test has no fixture, so it sets the module instance itself, before any class is
    // registered or looked up under it.
    moduleInstance = GetModuleHandleA(nullptr);
    EXPECT_EQ(registerKitClasses(), 7);
    EXPECT_EQ(registerGraphClass(), 1);
    for (const char* name : kKitClasses) {
        WNDCLASSEXA record;
        ASSERT_TRUE(classRecord(name, &record)) << name;
        // CS_DBLCLKS is what makes Windows send WM_LBUTTONDBLCLK, and without it the push button
        // could not report a double press. CS_PARENTDC lets a control draw with the clipping of
        // its parent.
        EXPECT_EQ(record.style, static_cast<UINT>(CS_DBLCLKS | CS_PARENTDC)) << name;
        // Room for one pointer-sized value per window: word 0, which the lifetime test below reads
        // as the record of the control.
        EXPECT_EQ(record.cbWndExtra, static_cast<int>(sizeof(LONG_PTR))) << name;
        EXPECT_EQ(record.cbClsExtra, 0) << name;
        EXPECT_EQ(record.hbrBackground, reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1)) << name;
        EXPECT_EQ(record.hIcon, nullptr) << name;
    }
    WNDCLASSEXA graph;
    EXPECT_TRUE(classRecord(kGraphClass, &graph));

    // A second editor that registers anyway: the failures are ignored.
    EXPECT_EQ(registerKitClasses(), 0);
    EXPECT_EQ(registerGraphClass(), 0);

    // Registrations are not counted: one unregister undoes both calls above, and creating a window
    // of such a class then fails.
    unregisterKitClasses();
    unregisterGraphClass();
    for (const char* name : kKitClasses) {
        WNDCLASSEXA record;
        EXPECT_FALSE(classRecord(name, &record)) << name;
        EXPECT_EQ(createChild(GetDesktopWindow(), name, 0, nullptr), nullptr) << name;
    }
    EXPECT_FALSE(classRecord(kGraphClass, &graph));

    // The full count again shows that unregistering left no class behind. The test also ends with
    // the classes registered, as it must not leave a later test without them.
    EXPECT_EQ(registerKitClasses(), 7);
    EXPECT_EQ(registerGraphClass(), 1);
}

class KitLifetimeTest : public KitTest {};

TEST_F(KitLifetimeTest, ControlsOnANullSkinDrawOnlyThemselves) {
    std::vector<SkinImage> face = solidImage(40, 40, 0x80808080);
    const char* const all[] = {kPushButtonClass, kSliderClass,           kEditClass, kStaticTextClass,
                               kStaticImageClass, kStaticNoHitImageClass, kMeterClass, kGraphClass};
    for (const char* name : all) {
        // Taken anew for each class, so that a leftover object is reported under the name of the
        // control that made it.
        long before = gdiLiveObjects();
        HWND window = createChild(parent, name, 0, nullptr);
        ASSERT_NE(window, nullptr) << name;
        UpdateWindow(window);
        // The picture starts out filled with 0x123456, a colour standing for whatever the parent
        // had there.
        Picture picture = printWindow(window, 0x123456);
        EXPECT_EQ(picture.width, 40) << name;
        DestroyWindow(window);
        EXPECT_EQ(gdiLiveObjects(), before) << name;
    }
    // A half-transparent push button face over no skin blends with the
    // fresh off-screen picture, not with whatever the parent had there.
    HWND button = createChild(parent, kPushButtonClass, 0, nullptr);
    // The pressed face is null here; the button is drawn at rest, so the normal face is enough.
    // Its top byte 0x80 makes it half transparent.
    SendMessageA(button, BTNM_SETIMAGES, reinterpret_cast<WPARAM>(face.data()), 0);
    Picture picture = printWindow(button, 0x123456);
    EXPECT_NE(picture.at(20, 20), 0x123456u);
    DestroyWindow(button);
}

// What window word 0 held when each message of a window's end arrived.
struct WordAtTheEnd {
    // atNcDestroy starts at -1 so that the check for 0 fails if WM_NCDESTROY never reaches the
    // watcher.
    LONG_PTR atDestroy = 0, atNcDestroy = -1;
};
WNDPROC controlProcedure = nullptr;
WordAtTheEnd wordAtTheEnd;

// Stands in for the window procedure of a control. It runs the real one first and reads word 0
// afterwards, so it records what the control left there and not what it found.
LRESULT CALLBACK watchWordZero(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    LRESULT result = CallWindowProcA(controlProcedure, window, message, wParam, lParam);
    if (message == WM_DESTROY) wordAtTheEnd.atDestroy = GetWindowLongPtrA(window, 0);
    if (message == WM_NCDESTROY) wordAtTheEnd.atNcDestroy = GetWindowLongPtrA(window, 0);
    return result;
}

TEST_F(KitLifetimeTest, EveryControlKeepsItsRecordFromCreateToDestroyAndNeverErases) {
    const char* const all[] = {kPushButtonClass, kSliderClass,           kEditClass, kStaticTextClass,
                               kStaticImageClass, kStaticNoHitImageClass, kMeterClass, kGraphClass};
    for (const char* name : all) {
        HWND window = createChild(parent, name, 0, nullptr);
        ASSERT_NE(window, nullptr) << name;
        EXPECT_NE(GetWindowLongPtrA(window, 0), 0) << name << ": no record after WM_CREATE";

        Canvas canvas(40, 40, 0x123456);
        // The result 1 tells Windows that the background needs no erasing. The canvas must keep
        // its colour, because a control that erased first would flicker.
        EXPECT_EQ(SendMessageA(window, WM_ERASEBKGND, reinterpret_cast<WPARAM>(canvas.dc()), 0), 1) << name;
        EXPECT_EQ(canvas.at(20, 20), 0x123456u) << name << ": WM_ERASEBKGND erased";

        // Reset for each class; otherwise the values of the previous control could satisfy the
        // checks of this one.
        wordAtTheEnd = WordAtTheEnd();
        // SetWindowLongPtrA returns the procedure it replaces. It must be stored before
        // DestroyWindow, whose messages go through the watcher and are passed on to it.
        controlProcedure = reinterpret_cast<WNDPROC>(
            SetWindowLongPtrA(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(watchWordZero)));
        DestroyWindow(window);
        EXPECT_EQ(wordAtTheEnd.atDestroy, 0) << name << ": WM_DESTROY leaves word 0 set";
        EXPECT_EQ(wordAtTheEnd.atNcDestroy, 0) << name;
    }
}

// Checks the counter itself, on which the leak tests rest: it must rise with each creation and
// selection and come back to the start value after the matching release.
TEST(GdiCounter, SeesAPlantedLeakOfEachKind) {
    long start = gdiLiveObjects();
    HPEN pen = gdiCreatePen(PS_SOLID, 0, 0);
    EXPECT_EQ(gdiLiveObjects(), start + 1);
    EXPECT_EQ(gdiLiveObjects(kGdiPen), 1);
    HDC memory = gdiCreateCompatibleDC(nullptr);
    HGDIOBJ previous = gdiSelect(memory, pen);
    // Three more than at the start: the pen, the memory context and the selection of the pen into
    // it. A forgotten unselect therefore shows up as a leak too.
    EXPECT_EQ(gdiLiveObjects(), start + 3) << "context and selection count too";
    // The order matters: the old object goes back first, then the context is deleted, and the pen
    // last, when nothing has it selected.
    gdiUnselect(memory, previous);
    gdiDeleteDC(memory);
    gdiDeleteObject(pen);
    EXPECT_EQ(gdiLiveObjects(), start);

    {
        ScopedWindowDC screen(nullptr);
        ScopedGdiObject<HBITMAP> bitmap(gdiCreateCompatibleBitmap(screen, 4, 4));
        ScopedMemoryDC context(screen);
        ScopedSelect keep(context, bitmap);
        // Four guards are alive here: the window context, the bitmap, the memory context and the
        // selection. On leaving the block the selection goes first, so the bitmap is free by the
        // time it is deleted.
        EXPECT_EQ(gdiLiveObjects(), start + 4);
    }
    EXPECT_EQ(gdiLiveObjects(), start) << "guards release in reverse order";

    // Failed creations are not counted; deleting null is ignored.
    EXPECT_EQ(gdiCreateCompatibleBitmap(nullptr, -5, -5), nullptr);
    EXPECT_FALSE(gdiDeleteObject(nullptr));
    EXPECT_EQ(gdiLiveObjects(), start);

    HFONT leaked = gdiCreateFontIndirect(nullptr);  // fails: null description
    EXPECT_EQ(leaked, nullptr);
    LOGFONTA description = {};
    description.lfHeight = 12;
    leaked = gdiCreateFontIndirect(&description);
    // Reads the counter while the font is deliberately still held, which proves that a real leak
    // would be noticed under its own kind.
    EXPECT_EQ(gdiLiveObjects(kGdiFont), 1) << "a font not deleted is seen";
    gdiDeleteObject(leaked);
    EXPECT_EQ(gdiLiveObjects(kGdiFont), 0);
}

TEST(KitTextFontRule, StockFontAtNinetySixDotsElseArial) {
    ScopedWindowDC screen(nullptr);
    ScopedMemoryDC dc(screen);
    // Read after both contexts exist, so the comparison at the end covers just what KitTextFont
    // creates.
    long before = gdiLiveObjects();
    HGDIOBJ original = GetCurrentObject(dc, OBJ_FONT);
    {
        KitTextFont font(dc);
        HGDIOBJ current = GetCurrentObject(dc, OBJ_FONT);
        // At 96 dots per inch the stock GUI font is selected as it is. At other densities a font
        // is made, and its face name and height of 14 are read back from the object selected in
        // the context.
        if (GetDeviceCaps(dc, LOGPIXELSY) == 96) {
            EXPECT_EQ(current, GetStockObject(DEFAULT_GUI_FONT));
        } else {
            LOGFONTA made = {};
            GetObjectA(current, sizeof made, &made);
            EXPECT_STREQ(made.lfFaceName, "Arial");
            EXPECT_EQ(made.lfHeight, 14);
        }
    }
    // The destructor must select the old font again before it deletes one it made, because a font
    // still selected must not be deleted. The count below shows that it is gone.
    EXPECT_EQ(GetCurrentObject(dc, OBJ_FONT), original);
    EXPECT_EQ(gdiLiveObjects(), before);
}

class KitLeakTest : public KitTest {};

// Creates, drives, paints and destroys one control; whatever it creates for
// its own picture must be gone afterwards.
void exerciseControl(HWND parent, const char* className, DWORD style, HBITMAP skin,
                     const std::vector<SkinImage>& face, const std::vector<SkinImage>& meterImage) {
    // The 76 x 152 size matches the face and meter images of the caller, so painting reads pixels
    // of the right dimensions.
    HWND window = CreateWindowExA(0, className, "12.5", WS_CHILD | WS_VISIBLE | WS_TABSTOP | style, 20, 30,
                                  76, 152, parent, reinterpret_cast<HMENU>(static_cast<INT_PTR>(kIdThresholdEdit)),
                                  moduleInstance, skin);
    ASSERT_NE(window, nullptr) << className;
    // A std::string makes the comparisons below go by content; comparing the bare pointers would
    // depend on where the literals are stored.
    std::string name = className;
    const WPARAM image = reinterpret_cast<WPARAM>(face.data());
    if (name == kPushButtonClass) {
        SendMessageA(window, BTNM_SETIMAGES, image, reinterpret_cast<LPARAM>(face.data()));
        SendMessageA(window, BTNM_SETLIT, 1, 1);
        SendMessageA(window, BTNM_SETGLYPH, kBmpSideGlyph, 1);
        SendMessageA(window, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(3, 3));
        SendMessageA(window, WM_LBUTTONUP, 0, MAKELPARAM(3, 3));
        SetWindowTextA(window, "Presets");
    } else if (name == kSliderClass) {
        SendMessageA(window, SLDM_SETTHUMBIMAGE, image, 0);
        SendMessageA(window, SLDM_SETRANGE, 0, 100);
        SendMessageA(window, SLDM_SETPOS, 50, 1);
    } else if (name == kEditClass) {
        SendMessageA(window, EDFM_SETIMAGE, image, 0);
    } else if (name == kMeterClass) {
        SendMessageA(window, MTRM_SETIMAGES, reinterpret_cast<WPARAM>(meterImage.data()),
                     reinterpret_cast<LPARAM>(meterImage.data()));
        SendMessageA(window, MTRM_SETRANGE, static_cast<WPARAM>(-600), 0);
        SendMessageA(window, MTRM_SETLEVELS, static_cast<WPARAM>(-100), 0);
        // Far below the -600 set as the range, so the meter is also driven with a level outside
        // its scale.
        SendMessageA(window, MTRM_SETLEVELS, static_cast<WPARAM>(-9999), 0);
    } else if (name == kStaticImageClass || name == kStaticNoHitImageClass) {
        SendMessageA(window, IMGM_SETBITMAP, 141, 0);
    } else if (name == kGraphClass) {
        SendMessageA(window, GRFM_SETDUCK, 1, 0);
    }
    // Takes the focus before the first paint, so that drawing specific to a focused control is
    // part of the cycle.
    SetFocus(window);
    InvalidateRect(window, nullptr, FALSE);
    UpdateWindow(window);
    Canvas canvas(76, 152);
    // Draws once more into a foreign context, the path used for pictures, which has to release its
    // objects just as a normal paint does.
    SendMessageA(window, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(canvas.dc()), PRF_CLIENT);
    // A third paint in the disabled state, which takes a different route in controls that fade
    // their picture. The window is destroyed straight afterwards.
    EnableWindow(window, FALSE);
    InvalidateRect(window, nullptr, FALSE);
    UpdateWindow(window);
    DestroyWindow(window);
}

TEST_F(KitLeakTest, HundredCyclesOfEveryControlLeaveNoGdiObject) {
    PatternSkin skin;
    // Declared outside the loops so that the pixels outlive each window that was given a pointer
    // to them. The top byte 0x40 makes the face partly transparent, which exercises blending; the
    // meter image is opaque.
    std::vector<SkinImage> face = solidImage(76, 152, 0x40506070);
    std::vector<SkinImage> meterImage = solidImage(76, 152, 0x00203040);
    struct Kind {
        const char* name;
        DWORD style;
    } kinds[] = {
        {kPushButtonClass, 0},
        {kPushButtonClass, kButtonStyleArrow},
        {kPushButtonClass, kButtonStyleSideGlyph},
        {kSliderClass, 0},
        {kSliderClass, kSliderVertical},
        {kEditClass, kEditNoAcceleration | kEditRightAligned | 0x84},  // 0x87, as the editor's fields
        {kStaticTextClass, SS_NOTIFY | SS_CENTER},
        {kStaticImageClass, 0},
        {kStaticNoHitImageClass, 0},
        {kMeterClass, kMeterStyleVertical | kMeterStyleBallistics},
        {kMeterClass, 0},
        {kGraphClass, 0},
    };
    // Settles messages still queued from the fixture, so that objects they create or free do not
    // fall between the baseline and the check.
    pumpMessages();
    for (const Kind& kind : kinds) {
        long before = gdiLiveObjects();
        // Counts per kind as well as in total, because the total alone could hide one kind growing
        // while another shrinks by the same number.
        long gdiKindsBefore[kGdiKindCount];
        for (int k = 0; k < kGdiKindCount; ++k) gdiKindsBefore[k] = gdiLiveObjects(static_cast<GdiKind>(k));
        for (int cycle = 0; cycle < 100; ++cycle) {
            // Odd cycles use the skin and even ones none, so both ways of drawing the background
            // run 50 times for each kind.
            exerciseControl(parent, kind.name, kind.style, cycle % 2 ? skin.bitmap() : nullptr, face, meterImage);
            // Delivers what the destroyed control left in the queue of this thread before the next
            // cycle begins.
            pumpMessages();
        }
        EXPECT_EQ(gdiLiveObjects(), before) << kind.name << " style " << kind.style;
        for (int k = 0; k < kGdiKindCount; ++k)
            EXPECT_EQ(gdiLiveObjects(static_cast<GdiKind>(k)), gdiKindsBefore[k]) << kind.name << " kind " << k;
    }
}

}  // namespace

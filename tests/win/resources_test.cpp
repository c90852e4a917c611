// The resources linked into the module: every skin image with the size its
// control draws, the bitmaps with the header the loaders expect, the icons,
// the Preset Manager's menu, and the dialog templates laid out control by
// control as the dialogs' code addresses them.
#include <windows.h>
#include <commctrl.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "controls/module.h"
#include "controls/skin.h"
#include "resources/resource_ids.h"

namespace {

// GetModuleHandleA(nullptr) is the running executable, so the resources checked are those linked
// into the test program. Storing it in moduleInstance as well gives code that reads that global
// the same module.
HMODULE resourceModule() {
    moduleInstance = GetModuleHandleA(nullptr);
    return moduleInstance;
}

// Finds, loads and locks one resource. The result points into the loaded module, so callers read
// it in place and must not free it. On failure it returns null and leaves *size as it was, which
// is why callers start from 0 and assert the pointer first.
const void* lockResource(int id, LPCSTR type, DWORD* size) {
    HMODULE module = resourceModule();
    HRSRC found = FindResourceA(module, MAKEINTRESOURCEA(id), type);
    if (!found) return nullptr;
    HGLOBAL loaded = LoadResource(module, found);
    if (!loaded) return nullptr;
    *size = SizeofResource(module, found);
    return LockResource(loaded);
}

// Width and height are in pixels of four bytes each, stored without a header, so a wrong size
// shows up only in the byte count.
struct ImageCase {
    int id;
    int width;
    int height;
    bool opaqueEverywhere;  // drawn as a full rectangle: no transparent pixel allowed
};

const ImageCase kImages[] = {
    {kImgEditFace, 40, 21, false},         {kImgThumbHorizontal, 29, 16, false},
    {kImgButtonPressed, 76, 21, false},    {kImgArrowPressed, 15, 21, false},
    {kImgSetupNormal, 61, 21, false},      {kImgSetupPressed, 61, 21, false},
    {kImgButtonNormal, 76, 21, false},     {kImgArrowNormal, 15, 21, false},
    {kImgMeterLit, 12, 152, true},         {kImgMeterUnlit, 12, 152, true},
    {kImgSmallButton, 40, 21, false},      {kImgWideButtonNormal, 50, 21, false},
    {kImgWideButtonPressed, 50, 21, false}, {kImgThumbTall, 16, 29, false},
    {kImgThumbShort, 18, 13, false},
};

TEST(Resources, SkinImagesHaveTheSizeOfTheirControlAndAnOpaqueFace) {
    for (const ImageCase& c : kImages) {
        SCOPED_TRACE(c.id);
        DWORD size = 0;
        const uint32_t* pixels = static_cast<const uint32_t*>(lockResource(c.id, RT_RCDATA, &size));
        ASSERT_NE(pixels, nullptr);
        // An edit face of 40 x 21 must be exactly 3360 bytes.
        EXPECT_EQ(size, static_cast<DWORD>(c.width * c.height * 4));
        // The loader has to hand out the resource's own bytes, not a copy, so the two pointers are
        // equal.
        EXPECT_EQ(loadSkinImage(resourceModule(), c.id), pixels);
        // The middle of every face and thumb is solid: the control's look, not the skin behind.
        uint32_t centre = pixels[(c.height / 2) * c.width + c.width / 2];
        // The top byte counts transparency here, so 0 means opaque. For the 40 x 21 face the
        // centre is row 10, column 20, which is index 420.
        EXPECT_EQ(centre >> 24, 0u);
        if (c.opaqueEverywhere) {
            // ASSERT stops at the first bad pixel, otherwise a wrong meter could report 12 x 152 =
            // 1824 failures.
            for (int i = 0; i < c.width * c.height; ++i) ASSERT_EQ(pixels[i] >> 24, 0u) << "pixel " << i;
        }
    }
}

TEST(Resources, LitMeterColumnRunsFromGreenAtTheBottomToOrangeAtTheTop) {
    DWORD size = 0;
    const uint32_t* lit = static_cast<const uint32_t*>(lockResource(kImgMeterLit, RT_RCDATA, &size));
    const uint32_t* unlit = static_cast<const uint32_t*>(lockResource(kImgMeterUnlit, RT_RCDATA, &size));
    ASSERT_NE(lit, nullptr);
    ASSERT_NE(unlit, nullptr);
    // Red sits in the low byte and blue in the third, the order of a COLORREF and not of a 32-bit
    // DIB.
    auto red = [](uint32_t p) { return int(p & 0xFF); };
    auto green = [](uint32_t p) { return int((p >> 8) & 0xFF); };
    auto sum = [](uint32_t p) { return int(p & 0xFF) + int((p >> 8) & 0xFF) + int((p >> 16) & 0xFF); };
    // Rows are stored from the top down, 12 pixels each, so row 3, column 5 is index 41 and row
    // 147, column 5 is index 1769. Both stay a few rows inside the 152-row column.
    uint32_t top = lit[3 * 12 + 5];       // row 3, 0 dB end
    uint32_t bottom = lit[147 * 12 + 5];  // row 147, -60 dB end
    EXPECT_GT(red(top), green(top));
    EXPECT_GT(green(bottom), red(bottom));
    // Unlit is the dark version of the same column.
    EXPECT_LT(sum(unlit[147 * 12 + 5]) * 3, sum(bottom));
    // Multiplying the unlit sum by 3 asks for less than a third of the lit brightness without
    // losing a remainder to integer division.
    EXPECT_LT(sum(unlit[3 * 12 + 5]) * 3, sum(top));
}

struct BitmapCase {
    int id;
    int width;
    int height;
    int bits;
};

const BitmapCase kBitmaps[] = {
    {kSkinBackground, kSkinWidth, kSkinHeight, 24}, {kBmpLightOff, 12, 9, 24}, {kBmpLightDarkRed, 12, 9, 24},
    {kBmpLightRed, 12, 9, 24}, {kBmpLightGreen, 12, 9, 24}, {kBmpLightYellow, 12, 9, 24},
    {kBmpSideGlyph, 7, 11, 4},
};

// A bitmap resource starts at its BITMAPINFOHEADER, without the file header of a .bmp, and the
// palette and pixel rows follow directly.
TEST(Resources, BitmapsAreUncompressedPackedDibsOfTheirSize) {
    for (const BitmapCase& c : kBitmaps) {
        SCOPED_TRACE(c.id);
        DWORD size = 0;
        const BITMAPINFOHEADER* header =
            static_cast<const BITMAPINFOHEADER*>(lockResource(c.id, RT_BITMAP, &size));
        ASSERT_NE(header, nullptr);
        // The header fields may be read only once the resource is known to be large enough to hold
        // them.
        ASSERT_GE(size, sizeof(BITMAPINFOHEADER));
        EXPECT_EQ(header->biSize, sizeof(BITMAPINFOHEADER));
        EXPECT_EQ(header->biWidth, c.width);
        EXPECT_EQ(header->biHeight, c.height);  // bottom-up
        EXPECT_EQ(header->biPlanes, 1);
        EXPECT_EQ(header->biBitCount, c.bits);
        EXPECT_EQ(header->biCompression, static_cast<DWORD>(BI_RGB));
        // Up to 8 bits per pixel a palette follows the header, and a biClrUsed of 0 means the full
        // table: 16 entries at 4 bits. The 24-bit images have none.
        DWORD colours = c.bits <= 8 ? (header->biClrUsed ? header->biClrUsed : (1u << c.bits)) : 0;
        // DIB rows are padded to whole DWORDs. The glyph's 7 pixels of 4 bits are 28 bits, so 4
        // bytes; a light's 12 pixels of 24 bits are 288 bits, so 36 bytes.
        DWORD rowBytes = ((c.width * c.bits + 31) / 32) * 4;
        // For the glyph this asks for at least 40 + 16 x 4 + 4 x 11 = 148 bytes. Trailing padding
        // is allowed, so the size may be larger.
        EXPECT_GE(size, header->biSize + colours * 4 + rowBytes * c.height);
    }
}

TEST(Resources, SideGlyphUsesMagentaAsItsKeyColour) {
    DWORD size = 0;
    const BITMAPINFOHEADER* header =
        static_cast<const BITMAPINFOHEADER*>(lockResource(kBmpSideGlyph, RT_BITMAP, &size));
    ASSERT_NE(header, nullptr);
    const RGBQUAD* table = reinterpret_cast<const RGBQUAD*>(header + 1);
    // The pixels are looked for behind a full table of 16 colours, so the glyph has to be stored
    // with all 16 entries.
    const BYTE* bits = reinterpret_cast<const BYTE*>(table + 16);
    int keyIndex = -1;
    for (int i = 0; i < 16; ++i)
        if (table[i].rgbRed == 255 && table[i].rgbGreen == 0 && table[i].rgbBlue == 255) keyIndex = i;
    // Without a magenta entry keyIndex stays -1, no pixel could match it, and the counts below
    // would mean nothing.
    ASSERT_GE(keyIndex, 0);
    int keyed = 0, drawn = 0;
    for (int y = 0; y < 11; ++y)
        for (int x = 0; x < 7; ++x) {
            // Two pixels share a byte, the left one in the high half: x = 4 reads byte 2 shifted
            // by 4, x = 5 reads byte 2 unshifted. Rows are 4 bytes apart, and their bottom-up
            // order does not matter for counting.
            int v = (bits[y * 4 + x / 2] >> (x % 2 ? 0 : 4)) & 0xF;
            (v == keyIndex ? keyed : drawn)++;
        }
    // Both counts must be above zero, since a glyph made of one kind alone would be either
    // invisible or a solid block.
    EXPECT_GT(keyed, 0);
    EXPECT_GT(drawn, 0);
}

TEST(Resources, SkinBottomRowsRepeatWithoutASeam) {
    // The editor window is two rows taller than the skin and repeats its last rows there.
    DWORD size = 0;
    const BITMAPINFOHEADER* header =
        static_cast<const BITMAPINFOHEADER*>(lockResource(kSkinBackground, RT_BITMAP, &size));
    ASSERT_NE(header, nullptr);
    // A 24-bit DIB has no palette, so the rows begin right after the header.
    const BYTE* bits = reinterpret_cast<const BYTE*>(header + 1);
    // The step from row to row includes the DWORD padding, but the comparison covers only the
    // kSkinWidth x 3 colour bytes, because padding may hold anything.
    const int rowBytes = ((kSkinWidth * 24 + 31) / 32) * 4;
    // Bottom-up: stored rows 0 and 1 are skin rows 313 and 312.
    EXPECT_EQ(std::memcmp(bits, bits + rowBytes, kSkinWidth * 3), 0);
}

TEST(Resources, IconsLoadAtSmallAndLargeSize) {
    HMODULE module = resourceModule();
    for (int id : {IDI_PLUGIN, IDI_PRESET, IDI_FOLDER_OPEN, IDI_FOLDER_CLOSED}) {
        SCOPED_TRACE(id);
        EXPECT_NE(FindResourceA(module, MAKEINTRESOURCEA(id), RT_GROUP_ICON), nullptr);
        for (int px : {16, 32}) {
            // Without LR_SHARED each load yields an icon of its own, which has to be destroyed
            // below.
            HICON icon = static_cast<HICON>(LoadImageA(module, MAKEINTRESOURCEA(id), IMAGE_ICON, px, px, 0));
            ASSERT_NE(icon, nullptr);
            ICONINFO info = {};
            // GetIconInfo creates new bitmaps for the mask and the colours, and the caller must
            // delete both.
            ASSERT_TRUE(GetIconInfo(icon, &info));
            BITMAP mask = {};
            GetObjectA(info.hbmMask, sizeof(mask), &mask);
            // Only the width is compared: an icon without a colour bitmap keeps two masks stacked
            // in one, which doubles the height.
            EXPECT_EQ(mask.bmWidth, px);
            if (info.hbmColor) DeleteObject(info.hbmColor);
            DeleteObject(info.hbmMask);
            DestroyIcon(icon);
        }
    }
}

TEST(Resources, ManagerMenuFirstPopupHoldsTheFourCommands) {
    HMENU menu = LoadMenuA(resourceModule(), MAKEINTRESOURCEA(IDM_PRESET_MANAGER));
    ASSERT_NE(menu, nullptr);
    // The menu resource is a bar, and the commands sit in its first popup.
    HMENU popup = GetSubMenu(menu, 0);
    ASSERT_NE(popup, nullptr);
    // The ids do not follow the menu order: Update is 1503 and stands before Rename, 1502.
    // Position and id are therefore checked together.
    const UINT ids[] = {1501, 1503, 1502, 1504};
    const char* texts[] = {"Add...", "Update...", "Rename...", "Delete"};
    ASSERT_EQ(GetMenuItemCount(popup), 4);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(GetMenuItemID(popup, i), ids[i]);
        char text[64] = {};
        GetMenuStringA(popup, i, text, sizeof(text), MF_BYPOSITION);
        EXPECT_STREQ(text, texts[i]);
    }
    // Destroying the bar also destroys the popup, so that needs no call of its own.
    DestroyMenu(menu);
}

// Dialog templates: read item by item from the stored DLGTEMPLATEEX (exact
// dialog units and styles), then created for real to see every control exist
// with its window class.
struct DialogControl {
    int id;
    const char* className;
    RECT units;  // x, y, width, height in dialog units (stored as left, top, right, bottom)
    DWORD styleBits;
};

struct TemplateItem {
    DWORD style;
    short x, y, cx, cy;
    DWORD id;
    int classOrdinal;  // 0x80 button, 0x81 edit, 0x82 static, 0x85 combo box; -1 for a named class
    std::string className;
};

// A cursor over a packed template. Each read moves p past what it took, so fields have to be read
// in their stored order, including those nobody needs. The memcpy calls allow values at any
// address.
struct TemplateReader {
    const BYTE* p;
    WORD word() { WORD v; std::memcpy(&v, p, 2); p += 2; return v; }
    DWORD dword() { DWORD v; std::memcpy(&v, p, 4); p += 4; return v; }
    std::string text() {
        std::string out;
        // Keeps the low byte of each UTF-16 unit, enough for the plain ASCII names compared here,
        // and also consumes the closing zero.
        for (WORD c = word(); c; c = word()) out += static_cast<char>(c);
        return out;
    }
    // sz_Or_Ord: empty, an ordinal after 0xFFFF, or a string.
    int nameOrOrdinal(std::string* name) {
        // The first word is only peeked at, because for a string it is already the first character
        // and text() must still read it.
        WORD first;
        std::memcpy(&first, p, 2);
        if (first == 0) { p += 2; return 0; }
        // The words 0xFFFF, 0x0080 give 0x80, the button class.
        if (first == 0xFFFF) { p += 2; return word(); }
        *name = text();
        return -1;
    }
    // Alignment is measured from the start of the template, not from the address: offset 70 moves
    // on to 72.
    void alignDword(const BYTE* base) { while ((p - base) % 4) ++p; }
};

// TRUE for WM_INITDIALOG lets Windows set the default focus, and FALSE leaves other messages to
// the dialog manager.
INT_PTR CALLBACK quietDialogProc(HWND, UINT message, WPARAM, LPARAM) {
    return message == WM_INITDIALOG ? TRUE : FALSE;
}

// A failed ASSERT in here ends only this function, so a test that checks several templates still
// goes on to the next.
void checkDialog(int templateId, int width, int height, const DialogControl* controls, int count) {
    SCOPED_TRACE(templateId);
    DWORD size = 0;
    const BYTE* base = static_cast<const BYTE*>(lockResource(templateId, RT_DIALOG, &size));
    ASSERT_NE(base, nullptr);
    TemplateReader r{base};
    ASSERT_EQ(r.word(), 1);       // dlgVer
    ASSERT_EQ(r.word(), 0xFFFF);  // extended template
    r.dword();                    // help id
    r.dword();                    // extended style
    DWORD style = r.dword();
    const DWORD frame = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT;
    EXPECT_EQ(style & frame, frame);
    WORD items = r.word();
    // The count must match before the loops run, since controls and list are later indexed
    // together.
    ASSERT_EQ(items, count);
    short x = r.word(), y = r.word(), cx = r.word(), cy = r.word();
    EXPECT_EQ(x, 0);
    EXPECT_EQ(y, 0);
    EXPECT_EQ(cx, width);
    EXPECT_EQ(cy, height);
    std::string ignored;
    // Menu, class and title vary in length, so the font fields can be reached only by reading
    // through them. The font fields are present because DS_SETFONT is in the style.
    r.nameOrOrdinal(&ignored);  // menu
    r.nameOrOrdinal(&ignored);  // class
    r.text();                   // title, set at run time
    EXPECT_EQ(r.word(), 8);     // point size
    r.word();                   // weight
    r.p += 2;                   // italic, charset
    EXPECT_EQ(r.text(), "MS Sans Serif");
    std::vector<TemplateItem> list;
    for (int i = 0; i < items; ++i) {
        // Every item starts on a DWORD boundary, while the texts before it can end between two.
        r.alignDword(base);
        TemplateItem item;
        r.dword();  // help id
        r.dword();  // extended style
        item.style = r.dword();
        item.x = r.word();
        item.y = r.word();
        item.cx = r.word();
        item.cy = r.word();
        item.id = r.dword();
        item.classOrdinal = r.nameOrOrdinal(&item.className);
        r.nameOrOrdinal(&ignored);  // title
        // The last field is the byte count of creation data, which has to be skipped to find the
        // next item.
        WORD extra = r.word();
        r.p += extra;
        list.push_back(item);
    }
    // In template order, which is also the tab order.
    for (int i = 0; i < count; ++i) {
        const DialogControl& c = controls[i];
        const TemplateItem& item = list[i];
        SCOPED_TRACE(i);
        // A label's -1 may be stored as 0xFFFF or 0xFFFFFFFF. Cutting the id to 16 bits and
        // reading it as signed gives -1 for both.
        EXPECT_EQ(static_cast<short>(static_cast<WORD>(item.id)), c.id);
        EXPECT_EQ(item.x, c.units.left);
        EXPECT_EQ(item.y, c.units.top);
        EXPECT_EQ(item.cx, c.units.right);
        EXPECT_EQ(item.cy, c.units.bottom);
        EXPECT_EQ(item.style & c.styleBits, c.styleBits);
        EXPECT_EQ(item.style & (WS_CHILD | WS_VISIBLE), static_cast<DWORD>(WS_CHILD | WS_VISIBLE));
        if (std::strcmp(c.className, "Static") == 0) {
            // SS_LEFT is 0, so the test of required bits cannot see it, and the type field is
            // compared as a whole.
            EXPECT_EQ(item.style & SS_TYPEMASK, static_cast<DWORD>(SS_LEFT));
            EXPECT_EQ(item.style & WS_TABSTOP, 0u);
        }
    }

    HWND dialog = CreateDialogParamA(resourceModule(), MAKEINTRESOURCEA(templateId), nullptr, quietDialogProc, 0);
    ASSERT_NE(dialog, nullptr);
    for (int i = 0; i < count; ++i) {
        // Labels share the id -1, so GetDlgItem could not tell one from another.
        if (controls[i].id == -1) continue;
        HWND item = GetDlgItem(dialog, controls[i].id);
        ASSERT_NE(item, nullptr) << controls[i].id;
        char name[64] = {};
        GetClassNameA(item, name, sizeof(name));
        // Window class names ignore case, so the comparison does too.
        EXPECT_STRCASEEQ(name, controls[i].className);
    }
    DestroyWindow(dialog);
}

TEST(Resources, PresetManagerTemplateMatchesItsLayout) {
    // This registers SysTreeView32. Without the class the dialog holding the tree could not be
    // created.
    InitCommonControls();
    const DialogControl controls[] = {
        {IDC_PM_TREE, "SysTreeView32", {6, 7, 137, 167},
         WS_BORDER | WS_TABSTOP | TVS_HASBUTTONS | TVS_HASLINES | TVS_DISABLEDRAGDROP | TVS_SHOWSELALWAYS},
        {IDC_PM_ADD, "Button", {151, 6, 42, 14}, WS_TABSTOP},
        {IDC_PM_UPDATE, "Button", {151, 24, 42, 14}, WS_TABSTOP},
        {IDC_PM_RENAME, "Button", {151, 41, 42, 14}, WS_TABSTOP},
        {IDC_PM_DELETE, "Button", {151, 59, 42, 14}, WS_TABSTOP},
        {IDC_PM_IMPORT, "Button", {151, 90, 42, 14}, WS_TABSTOP},
        {IDC_PM_EXPORT, "Button", {151, 107, 42, 14}, WS_TABSTOP},
        {IDOK, "Button", {151, 142, 42, 14}, WS_TABSTOP | BS_DEFPUSHBUTTON},
        {IDC_PM_CANCEL, "Button", {151, 160, 42, 14}, WS_TABSTOP},
    };
    checkDialog(IDD_PRESET_MANAGER, 200, 180, controls, sizeof(controls) / sizeof(controls[0]));
}

TEST(Resources, NameDialogTemplatesMatchTheirLayouts) {
    // The combo box height of 57 includes its dropped list, so it reaches 24 + 57 = 81 in a dialog
    // only 65 units high. The labels come last because the order is the tab order.
    const DialogControl add[] = {
        {IDC_NAME_FIELD, "Edit", {51, 7, 142, 12}, WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL},
        {IDC_BANK_FIELD, "ComboBox", {51, 24, 142, 57}, WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWN | CBS_SORT},
        {IDOK, "Button", {104, 44, 42, 14}, WS_TABSTOP | BS_DEFPUSHBUTTON},
        {IDCANCEL, "Button", {151, 44, 42, 14}, WS_TABSTOP},
        {-1, "Static", {7, 9, 42, 8}, 0},
        {-1, "Static", {7, 26, 42, 8}, 0},
    };
    checkDialog(IDD_ADD_PRESET, 200, 65, add, 6);
    const DialogControl rename[] = {
        {IDC_NAME_FIELD, "Edit", {48, 7, 145, 12}, WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL},
        {IDOK, "Button", {104, 27, 42, 14}, WS_TABSTOP | BS_DEFPUSHBUTTON},
        {IDCANCEL, "Button", {151, 27, 42, 14}, WS_TABSTOP},
        {-1, "Static", {7, 9, 37, 8}, 0},
    };
    checkDialog(IDD_RENAME_PRESET, 200, 47, rename, 4);
    const DialogControl bank[] = {
        {IDC_BANK_FIELD, "Edit", {46, 7, 147, 12}, WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL},
        {IDOK, "Button", {104, 27, 42, 14}, WS_TABSTOP | BS_DEFPUSHBUTTON},
        {IDCANCEL, "Button", {151, 27, 42, 14}, WS_TABSTOP},
        {-1, "Static", {7, 9, 36, 8}, 0},
    };
    checkDialog(IDD_NEW_BANK, 200, 47, bank, 4);
}

TEST(Resources, AddDialogBankFieldDoesNotScrollSideways) {
    HWND dialog = CreateDialogParamA(resourceModule(), MAKEINTRESOURCEA(IDD_ADD_PRESET), nullptr, quietDialogProc, 0);
    ASSERT_NE(dialog, nullptr);
    // Without CBS_AUTOHSCROLL typing stops at the width of the field. checkDialog looks only for
    // bits that are set, so a missing one is checked here.
    EXPECT_EQ(GetWindowLongA(GetDlgItem(dialog, IDC_BANK_FIELD), GWL_STYLE) & CBS_AUTOHSCROLL, 0);
    // The name field is the first control, so it takes the focus when the dialog opens.
    EXPECT_EQ(GetWindow(dialog, GW_CHILD), GetDlgItem(dialog, IDC_NAME_FIELD));
    DestroyWindow(dialog);
}

}  // namespace

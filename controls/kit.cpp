// Class registration and the helpers all kit controls share.
#include "controls/kit.h"

#include "controls/gdi_count.h"
#include "controls/module.h"

HWND activeInlineEdit = nullptr;
HFONT inlineEditFont = nullptr;

namespace {

struct KitClass {
    const char* name;
    WNDPROC procedure;
};

const KitClass kitClasses[] = {
    {kPushButtonClass, pushButtonWindowProc},
    {kSliderClass, sliderWindowProc},
    {kEditClass, editFieldWindowProc},
    {kStaticTextClass, staticTextWindowProc},
    {kStaticImageClass, staticImageWindowProc},
    {kStaticNoHitImageClass, staticNoHitImageWindowProc},
    {kMeterClass, meterWindowProc},
};

bool registerKitClass(const char* name, WNDPROC procedure) {
    WNDCLASSA record = {};
    // CS_DBLCLKS makes Windows send WM_LBUTTONDBLCLK, which the push button handles as a press of
    // its own kind; without it a quick second click arrives as a plain WM_LBUTTONDOWN.
    record.style = CS_DBLCLKS | CS_PARENTDC;
    record.lpfnWndProc = procedure;
    record.cbClsExtra = 0;
    // Reserves the one pointer-sized slot at offset 0 where kitCreateRecord stores the state
    // record. kitRecord and kitFreeRecord read the same slot.
    record.cbWndExtra = sizeof(LONG_PTR);
    record.hInstance = moduleInstance;
    record.hIcon = nullptr;
    record.hCursor = LoadCursorA(nullptr, reinterpret_cast<LPCSTR>(IDC_ARROW));
    record.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    record.lpszMenuName = nullptr;
    record.lpszClassName = name;
    return RegisterClassA(&record) != 0;
}

}  // namespace

int registerKitClasses() {
    int registered = 0;
    for (const KitClass& entry : kitClasses)
        if (registerKitClass(entry.name, entry.procedure)) ++registered;
    // A name this module has already registered fails in RegisterClassA, so a second call without
    // unregistering adds nothing to the count.
    return registered;
}

void unregisterKitClasses() {
    for (const KitClass& entry : kitClasses) UnregisterClassA(entry.name, moduleInstance);
}

int registerGraphClass() { return registerKitClass(kGraphClass, gateGraphWindowProc) ? 1 : 0; }

void unregisterGraphClass() { UnregisterClassA(kGraphClass, moduleInstance); }

void kitFreeRecord(HWND window) {
    free(reinterpret_cast<void*>(GetWindowLongPtrA(window, 0)));
    // Clearing the slot makes a later kitRecord return null instead of a freed pointer;
    // drawButton, for one, tests for that.
    SetWindowLongPtrA(window, 0, 0);
}

HBITMAP kitSkinFromCreate(LPARAM createLParam) {
    const CREATESTRUCTA* create = reinterpret_cast<const CREATESTRUCTA*>(createLParam);
    return create ? static_cast<HBITMAP>(create->lpCreateParams) : nullptr;
}

void kitInvalidate(HWND window, bool repaintNow) {
    InvalidateRect(window, nullptr, FALSE);
    if (repaintNow) UpdateWindow(window);
}

void kitPaintBuffered(HWND window, HDC target, KitDrawFunction draw) {
    if (!target) return;
    RECT client;
    GetClientRect(window, &client);
    int width = client.right - client.left, height = client.bottom - client.top;
    if (width <= 0 || height <= 0) return;
    // The order of these locals matters: they are destroyed in reverse, so the selection ends
    // before the bitmap and the context go. GDI does not delete a bitmap that is still selected
    // into a context.
    ScopedMemoryDC buffer(target);
    ScopedGdiObject<HBITMAP> picture(gdiCreateCompatibleBitmap(target, width, height));
    if (!buffer || !picture) return;
    ScopedSelect keep(buffer, picture);
    draw(window, buffer, width, height);
    BitBlt(target, 0, 0, width, height, buffer, 0, 0, SRCCOPY);
}

HFONT kitTextFontFor(HDC dc, HFONT* made) {
    *made = nullptr;
    if (dc && GetDeviceCaps(dc, LOGPIXELSY) == 96) return static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
    LOGFONTA description = {};
    // A positive height asks for a cell height, including internal leading; a negative one would
    // ask for character height.
    description.lfHeight = 14;
    description.lfWeight = FW_NORMAL;
    lstrcpynA(description.lfFaceName, "Arial", LF_FACESIZE);
    *made = gdiCreateFontIndirect(&description);
    return *made;
}

// made_ is filled only when no font was chosen, so a control's own WM_SETFONT font is never
// deleted here.
KitTextFont::KitTextFont(HDC dc, HFONT chosen) : dc_(dc), made_(nullptr), previous_(nullptr) {
    HGDIOBJ font = chosen ? chosen : kitTextFontFor(dc, &made_);
    if (font) previous_ = gdiSelect(dc_, font);
}

KitTextFont::~KitTextFont() {
    // The old font goes back first, because a font must not be deleted while a context still holds
    // it.
    gdiUnselect(dc_, previous_);
    gdiDeleteObject(made_);
}

// The parent's handler runs to its end inside this call and may send messages back to the control,
// so callers should have their state settled first.
LRESULT kitSendCommand(HWND control, WORD code) {
    WORD id = static_cast<WORD>(GetDlgCtrlID(control));
    return SendMessageA(GetParent(control), WM_COMMAND, MAKEWPARAM(id, code), reinterpret_cast<LPARAM>(control));
}

void kitPostCommand(HWND control, WORD code) {
    WORD id = static_cast<WORD>(GetDlgCtrlID(control));
    // Returns before the parent has seen the notification, which waits in the queue of the
    // parent's thread.
    PostMessageA(GetParent(control), WM_COMMAND, MAKEWPARAM(id, code), reinterpret_cast<LPARAM>(control));
}

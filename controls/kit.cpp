// Class registration and the helpers all kit controls share.
#include "controls/kit.h"

#include "controls/gdi_count.h"
#include "controls/module.h"

// Registers the kit's window classes and supplies what controls use to paint, pick fonts, notify
// their parent and follow the editor's size. Each class reserves one pointer-sized word per
// window, the place of the record that kitFreeRecord releases. The size is a property of the
// parent window, written by kitSetScale and looked up by kitScaleOf at each call. kitUnscaledDelta
// goes the other way, from device pixels back to 100 % units.
HWND activeInlineEdit = nullptr;
HFONT inlineEditFont = nullptr;

namespace {

struct KitClass {
    const char* name;
    WNDPROC procedure;
};

// Registering and unregistering both walk this table, so an entry added here gets both. The graph
// class has its own pair of functions.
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
    record.style = CS_DBLCLKS | CS_PARENTDC;
    record.lpfnWndProc = procedure;
    record.cbClsExtra = 0;
    // Room for the record pointer in window word 0; without it the record could not be stored.
    record.cbWndExtra = sizeof(LONG_PTR);
    record.hInstance = moduleInstance;
    record.hIcon = nullptr;
    record.hCursor = LoadCursorA(nullptr, reinterpret_cast<LPCSTR>(IDC_ARROW));
    // Windows expects a system colour index plus one when it stands in for a brush.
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
    return registered;
}

void unregisterKitClasses() {
    // Windows refuses to unregister a class while windows of it exist, so they must be destroyed
    // first.
    for (const KitClass& entry : kitClasses) UnregisterClassA(entry.name, moduleInstance);
}

int registerGraphClass() { return registerKitClass(kGraphClass, gateGraphWindowProc) ? 1 : 0; }

void unregisterGraphClass() { UnregisterClassA(kGraphClass, moduleInstance); }

void kitFreeRecord(HWND window) {
    free(reinterpret_cast<void*>(GetWindowLongPtrA(window, 0)));
    // Cleared so that a later kitRecord gives null instead of the freed record.
    SetWindowLongPtrA(window, 0, 0);
}

HBITMAP kitSkinFromCreate(LPARAM createLParam) {
    const CREATESTRUCTA* create = reinterpret_cast<const CREATESTRUCTA*>(createLParam);
    return create ? static_cast<HBITMAP>(create->lpCreateParams) : nullptr;
}

void kitInvalidate(HWND window, bool repaintNow) {
    InvalidateRect(window, nullptr, FALSE);
    // UpdateWindow sends WM_PAINT straight to the window procedure instead of waiting for the
    // message queue.
    if (repaintNow) UpdateWindow(window);
}

void kitPaintBuffered(HWND window, HDC target, KitDrawFunction draw) {
    if (!target) return;
    RECT client;
    GetClientRect(window, &client);
    int width = client.right - client.left, height = client.bottom - client.top;
    if (width <= 0 || height <= 0) return;
    ScopedMemoryDC buffer(target);
    ScopedGdiObject<HBITMAP> picture(gdiCreateCompatibleBitmap(target, width, height));
    if (!buffer || !picture) return;
    // Declared last so that its destructor runs first, before those of the bitmap and the context.
    ScopedSelect keep(buffer, picture);
    draw(window, buffer, width, height);
    BitBlt(target, 0, 0, width, height, buffer, 0, 0, SRCCOPY);
}

HFONT kitTextFontFor(HDC dc, HFONT* made, int scale) {
    *made = nullptr;
    if (scale != kKitScaleDefault) {
        // The stock font is made for the system's dots per inch: bring its
        // height back to 96 dpi, then to the size.
        LOGFONTA description = {};
        HGDIOBJ stock = GetStockObject(DEFAULT_GUI_FONT);
        if (stock && GetObjectA(stock, sizeof(description), &description) == sizeof(description)) {
            int dpi = 96;
            {
                // A null window stands for the whole screen; the inner scope ends the use of its
                // context once the dpi is read.
                ScopedWindowDC screen(nullptr);
                if (screen) dpi = GetDeviceCaps(screen, LOGPIXELSY);
            }
            if (dpi <= 0) dpi = 96;
            const int height = description.lfHeight < 0 ? -description.lfHeight : description.lfHeight;
            // A stock height of -15 at 120 dpi becomes 15 * 96 / 120 = 12. A height of 0 counts as
            // 11.
            const int at96 = MulDiv(height ? height : 11, 96, dpi);
            // Rounded down: the captions must fit controls whose insets round up.
            description.lfHeight = -MulDiv(at96, scale, kKitScaleDefault);
            // Width 0 lets GDI choose the width that suits the new height.
            description.lfWidth = 0;
            *made = gdiCreateFontIndirect(&description);
            if (*made) return *made;
        }
    }
    // Also reached when the scaled font could not be made.
    if (dc && GetDeviceCaps(dc, LOGPIXELSY) == 96) return static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
    LOGFONTA description = {};
    description.lfHeight = 14;
    description.lfWeight = FW_NORMAL;
    lstrcpynA(description.lfFaceName, "Arial", LF_FACESIZE);
    *made = gdiCreateFontIndirect(&description);
    return *made;
}

KitTextFont::KitTextFont(HDC dc, HFONT chosen, int scale) : dc_(dc), made_(nullptr), previous_(nullptr) {
    // With a chosen font made_ stays null, so the destructor does not delete the caller's font.
    HGDIOBJ font = chosen ? chosen : kitTextFontFor(dc, &made_, scale);
    if (font) previous_ = gdiSelect(dc_, font);
}

KitTextFont::~KitTextFont() {
    // The font must leave the context before it is deleted.
    gdiUnselect(dc_, previous_);
    gdiDeleteObject(made_);
}

LRESULT kitSendCommand(HWND control, WORD code) {
    WORD id = static_cast<WORD>(GetDlgCtrlID(control));
    // Returns only after the parent has handled the command, so its handler runs inside the
    // control's own code.
    return SendMessageA(GetParent(control), WM_COMMAND, MAKEWPARAM(id, code), reinterpret_cast<LPARAM>(control));
}

void kitPostCommand(HWND control, WORD code) {
    WORD id = static_cast<WORD>(GetDlgCtrlID(control));
    // Queued instead: the control carries on before the parent sees it.
    PostMessageA(GetParent(control), WM_COMMAND, MAKEWPARAM(id, code), reinterpret_cast<LPARAM>(control));
}

int kitScaleOf(HWND control) {
    HWND owner = control ? GetParent(control) : nullptr;
    if (!owner) return kKitScaleDefault;
    const INT_PTR scale = reinterpret_cast<INT_PTR>(GetPropA(owner, kKitScaleProperty));
    // A missing property reads as 0, so it falls outside 50 to 400 and gives the default, like any
    // other size out of range.
    return scale >= 50 && scale <= 400 ? static_cast<int>(scale) : kKitScaleDefault;
}

void kitSetScale(HWND owner, int scale) {
    // The number itself is stored in the handle's place, so there is nothing to free.
    if (owner) SetPropA(owner, kKitScaleProperty, reinterpret_cast<HANDLE>(static_cast<INT_PTR>(scale)));
}

void kitClearScale(HWND owner) {
    if (owner) RemovePropA(owner, kKitScaleProperty);
}

// At 150 %, three movements of 1 pixel starting from remainder 0 give 0, 1 and 1, with remainders
// 100, 50 and 0: 3 device pixels make 2. The caller must pass the same remainder throughout a
// drag.
int kitUnscaledDelta(int devicePixels, int scale, int* remainder) {
    if (scale == kKitScaleDefault || scale <= 0) return devicePixels;
    // Kept in 1/scale of a 100 % pixel between movements, so that nothing is
    // lost to rounding.
    const long long total = static_cast<long long>(devicePixels) * 100 + *remainder;
    const long long whole = total / scale;  // toward zero: the rest keeps its sign
    *remainder = static_cast<int>(total - whole * scale);
    return static_cast<int>(whole);
}

// Static text and the two static image classes.
#include "controls/static_controls.h"

#include "controls/control_proc.h"
#include "controls/gdi_count.h"
#include "controls/module.h"
#include "controls/skin.h"

namespace {

// Three window classes run on one mechanism: each window procedure passes its constant table to
// kitControlProc, and the table supplies the initialiser, the drawing function and the message
// handler for that class's state record. Handlers change the record or the window text and
// invalidate the window; the drawing functions read both back when they paint. The two image
// classes differ only in the flag that decides whether a click is reported.
void drawStaticText(HWND window, HDC dc, int width, int height) {
    StaticTextState* state = kitRecord<StaticTextState>(window);
    if (!state) return;
    paintSkinBehind(window, dc, state->skin);
    // The terminating null takes one byte, so at most 255 bytes of a caption are drawn. An empty
    // caption leaves just the skin.
    char text[256];
    int length = GetWindowTextA(window, text, sizeof text);
    if (length <= 0) return;
    HFONT font = state->font ? state->font : static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
    ScopedSelect keep(dc, font);
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, RGB(0, 0, 0));
    RECT area = {0, 0, width, height};
    DrawTextA(dc, text, length, &area, DT_END_ELLIPSIS | DT_VCENTER | DT_CENTER);
}

void drawStaticImage(HWND window, HDC dc, int width, int height) {
    StaticImageState* state = kitRecord<StaticImageState>(window);
    if (!state || state->bitmapId < 0) return;
    // Loaded anew at each paint, so IMGM_SETBITMAP only has to change the id.
    ScopedGdiObject<HBITMAP> bitmap(gdiLoadBitmap(moduleInstance, state->bitmapId));
    if (!bitmap) return;
    BITMAP size = {};
    GetObjectA(bitmap, sizeof size, &size);
    ScopedMemoryDC source(dc);
    if (!source) return;
    // Declared last, so it is destroyed first: GDI cannot delete a bitmap that is still selected
    // into a DC.
    ScopedSelect keep(source, bitmap);
    // Copies without scaling from the top left: a bitmap 100 wide in a window 60 wide loses its
    // right 40 columns, while one 40 wide leaves 20 columns untouched.
    BitBlt(dc, 0, 0, size.bmWidth < width ? size.bmWidth : width, size.bmHeight < height ? size.bmHeight : height,
           source, 0, 0, SRCCOPY);
}

void initialiseImage(HWND, StaticImageState* state, LPARAM lParam) {
    state->skin = kitSkinFromCreate(lParam);
    // Must be set explicitly, since an id of 0 would pass the negative test in drawStaticImage.
    state->bitmapId = kNoStaticBitmap;
}

LRESULT handleImage(HWND window, StaticImageState* state, UINT message, WPARAM wParam, LPARAM lParam,
                    bool reportsClicks) {
    switch (message) {
    case IMGM_SETBITMAP:
        state->bitmapId = static_cast<int>(wParam);
        kitInvalidate(window, false);
        return 0;
    case WM_LBUTTONDOWN:
    // Windows sends the second press of a double click as this message, so fast clicking still
    // reports each press.
    case WM_LBUTTONDBLCLK:
        if (!reportsClicks) return 0;
        PostMessageA(GetParent(window), IMGN_CLICKED, GetDlgCtrlID(window), lParam);
        return 0;
    default:
        return DefWindowProcA(window, message, wParam, lParam);
    }
}

LRESULT handleClickableImage(HWND window, StaticImageState* state, UINT message, WPARAM wParam, LPARAM lParam) {
    return handleImage(window, state, message, wParam, lParam, true);
}

LRESULT handleNoHitImage(HWND window, StaticImageState* state, UINT message, WPARAM wParam, LPARAM lParam) {
    return handleImage(window, state, message, wParam, lParam, false);
}

void initialiseText(HWND, StaticTextState* state, LPARAM lParam) { state->skin = kitSkinFromCreate(lParam); }

LRESULT handleText(HWND window, StaticTextState* state, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_SETTEXT: {
        // The default procedure stores the text that drawStaticText later reads, so it runs before
        // the invalidation.
        LRESULT result = DefWindowProcA(window, message, wParam, lParam);
        kitInvalidate(window, false);
        return result;
    }
    case WM_SETFONT:
        // Only the handle is kept; the sender still owns the font and must keep it alive while
        // this control uses it.
        state->font = reinterpret_cast<HFONT>(wParam);
        if (lParam) kitInvalidate(window, false);
        return 0;
    case WM_GETFONT:
        return reinterpret_cast<LRESULT>(state->font);
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
        kitPostCommand(window, 0);
        return 0;
    default:
        return DefWindowProcA(window, message, wParam, lParam);
    }
}

const KitControlClass<StaticTextState> kStaticText = {initialiseText, nullptr, drawStaticText, nullptr, handleText};
const KitControlClass<StaticImageState> kStaticImage = {initialiseImage, nullptr, drawStaticImage, nullptr,
                                                        handleClickableImage};
const KitControlClass<StaticImageState> kStaticNoHitImage = {initialiseImage, nullptr, drawStaticImage, nullptr,
                                                             handleNoHitImage};

}  // namespace

LRESULT CALLBACK staticTextWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    return kitControlProc(kStaticText, window, message, wParam, lParam);
}

LRESULT CALLBACK staticImageWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    return kitControlProc(kStaticImage, window, message, wParam, lParam);
}

LRESULT CALLBACK staticNoHitImageWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    return kitControlProc(kStaticNoHitImage, window, message, wParam, lParam);
}

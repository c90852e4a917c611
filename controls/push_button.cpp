// The kit's push button: input state machine and drawing.
#include "controls/push_button.h"

#include <cstring>

#include "controls/gdi_count.h"
#include "controls/module.h"

namespace {

constexpr COLORREF kCaptionColour = 0x404040;
constexpr COLORREF kDisabledCaptionColour = 0x808080;
constexpr COLORREF kArrowColour = 0x404040;
constexpr COLORREF kSideGlyphKey = 0xFF00FF;
constexpr int kDisabledFade = 160;

char* copyText(const char* text) {
    if (!text) return nullptr;
    size_t length = strlen(text);
    char* copy = static_cast<char*>(malloc(length + 1));
    if (copy) memcpy(copy, text, length + 1);
    return copy;
}

// Width and height from a bitmap resource's header, without loading it.
bool bitmapResourceSize(int id, int* width, int* height) {
    HRSRC found = FindResourceA(moduleInstance, MAKEINTRESOURCEA(id), MAKEINTRESOURCEA(2));  // RT_BITMAP
    if (!found || SizeofResource(moduleInstance, found) < sizeof(BITMAPINFOHEADER)) return false;
    HGLOBAL loaded = LoadResource(moduleInstance, found);
    const BITMAPINFOHEADER* header = loaded ? static_cast<const BITMAPINFOHEADER*>(LockResource(loaded)) : nullptr;
    if (!header) return false;
    *width = header->biWidth;
    *height = header->biHeight < 0 ? -header->biHeight : header->biHeight;
    return true;
}

void drawGlyph(HDC dc, int id, COLORREF key, int x, int y, int width, int height) {
    HPALETTE palette = nullptr;
    HBITMAP bitmap = loadSkinBitmap(moduleInstance, id, &palette);
    drawKeyedBitmap(dc, x, y, bitmap, 0, 0, width, height, key);
    gdiDeleteObject(bitmap);
    gdiDeleteObject(palette);
}

void drawButton(HWND window, HDC dc, int width, int height) {
    PushButtonState* state = kitRecord<PushButtonState>(window);
    if (!state) return;
    bool enabled = IsWindowEnabled(window) != FALSE;

    paintSkinBehind(window, dc, state->skin);

    const SkinImage* face =
        state->pressedLook && state->pressedFace ? state->pressedFace : state->normalFace;
    if (face) {
        int region = state->lit && state->litRegionFlag ? 2 : state->lit;
        blendSkinImage(dc, 0, 0, width, height, face, enabled ? 255 : kDisabledFade,
                       state->lit ? state->litTint : 0, region);
    } else {
        Rectangle(dc, 0, 0, width, height);
    }

    RECT inner = {2, 2, width - 2, height - 2};
    if (state->pressedLook) OffsetRect(&inner, 1, 1);
    RECT focus = inner;

    if (state->glyphId != 0) {
        int glyphWidth = 0, glyphHeight = 0;
        if (bitmapResourceSize(state->glyphId, &glyphWidth, &glyphHeight)) {
            int innerWidth = inner.right - inner.left, innerHeight = inner.bottom - inner.top;
            int copyWidth = glyphWidth < innerWidth ? glyphWidth : innerWidth;
            int copyHeight = glyphHeight < innerHeight ? glyphHeight : innerHeight;
            int y = glyphHeight < innerHeight ? (innerHeight - glyphHeight) / 2 + 2 : 2;
            // Centred across the inner rectangle.
            int x = glyphWidth < innerWidth ? (innerWidth - glyphWidth) / 2 + 2 : 2;
            if (state->pressedLook) {
                ++x;
                ++y;
            }
            drawGlyph(dc, state->glyphId, state->glyphKey, x, y, copyWidth, copyHeight);
        }
    }

    RECT text = inner;
    text.top += 1 + ((text.bottom - text.top) & 1);
    UINT format = DT_END_ELLIPSIS | DT_VCENTER | DT_CENTER;
    if (state->hasArrow || state->hasSideGlyph) {
        text.left += 3;
        format = DT_END_ELLIPSIS | DT_VCENTER | DT_LEFT;
    }
    if (state->caption && state->caption[0]) {
        KitTextFont font(dc);
        SetBkMode(dc, TRANSPARENT);
        SetTextColor(dc, enabled ? kCaptionColour : kDisabledCaptionColour);
        DrawTextA(dc, state->caption, -1, &text, format);
    }

    if (state->hasArrow) {
        for (int k = 0; k < 4; ++k) {
            int y = text.top + 8 - k;
            drawLine(dc, text.right - 7 - k, y, text.right - 7 + k + 1, y, kArrowColour);
        }
    }
    if (state->hasSideGlyph) drawGlyph(dc, kBmpSideGlyph, kSideGlyphKey, text.right - 10, text.top + 1, 7, 11);

    if (GetFocus() == window) {
        InflateRect(&focus, -1, -1);
        focus.left += state->focusInsets.left;
        focus.top += state->focusInsets.top;
        focus.right += state->focusInsets.right;
        focus.bottom += state->focusInsets.bottom;
        drawFocusFrame(dc, &focus);
    }
}

void notify(HWND window, WORD code) { kitSendCommand(window, code); }

LRESULT onCreate(HWND window, LPARAM lParam) {
    PushButtonState* state = kitCreateRecord<PushButtonState>(window);
    if (!state) return -1;
    DWORD style = static_cast<DWORD>(GetWindowLongPtrA(window, GWL_STYLE));
    state->hasArrow = (style & kButtonStyleArrow) ? 1 : 0;
    state->hasSideGlyph = (style & kButtonStyleSideGlyph) ? 1 : 0;
    state->glyphKey = 0xFF00FF;
    state->litTint = ::litTint;
    state->skin = kitSkinFromCreate(lParam);
    const CREATESTRUCTA* create = reinterpret_cast<const CREATESTRUCTA*>(lParam);
    if (create && create->lpszName) state->caption = copyText(create->lpszName);
    return 0;
}

LRESULT onSetText(HWND window, PushButtonState* state, WPARAM wParam, LPARAM lParam) {
    const char* text = reinterpret_cast<const char*>(lParam);
    if (state->caption && text && strcmp(state->caption, text) == 0) return 0;
    free(state->caption);
    state->caption = copyText(text);
    LRESULT result = DefWindowProcA(window, WM_SETTEXT, wParam, lParam);
    kitInvalidate(window, 1);
    return result;
}

bool pointerInside(HWND window, LPARAM lParam) {
    RECT client;
    GetClientRect(window, &client);
    // Unsigned: a pointer left of or above the button is a large number.
    unsigned x = LOWORD(lParam), y = HIWORD(lParam);
    return x < static_cast<unsigned>(client.right) && y < static_cast<unsigned>(client.bottom);
}

}  // namespace

LRESULT CALLBACK pushButtonWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_CREATE) return onCreate(window, lParam);
    PushButtonState* state = kitRecord<PushButtonState>(window);
    if (!state) return DefWindowProcA(window, message, wParam, lParam);

    switch (message) {
    case WM_DESTROY:
        free(state->caption);
        kitFreeRecord(window);
        return 0;
    case WM_ERASEBKGND:
        return 1;
    case WM_PAINT:
    case WM_PRINTCLIENT:
        return kitPaint(window, message, wParam, drawButton);
    case WM_GETDLGCODE:
        return DLGC_WANTARROWS | DLGC_UNDEFPUSHBUTTON;
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
        kitInvalidate(window, 1);
        return 0;
    case WM_ENABLE:
        kitInvalidate(window, 0);
        return 0;
    case WM_SETTEXT:
        return onSetText(window, state, wParam, lParam);

    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
        state->pressedLook = 1;
        kitInvalidate(window, 1);
        if (state->pressSource == kPressNone) state->pressSource = kPressMouse;
        state->inside = 1;
        SetCapture(window);
        SetFocus(window);
        notify(window, message == WM_LBUTTONDBLCLK && state->reportDoubleClick ? BTNN_DBLPRESSED : BTNN_PRESSED);
        return 0;
    case WM_MOUSEMOVE: {
        if (state->pressSource != kPressMouse) return 0;
        int inside = pointerInside(window, lParam) ? 1 : 0;
        if (inside == state->inside) return 0;
        state->inside = inside;
        state->pressedLook = inside;
        kitInvalidate(window, 1);
        notify(window, inside ? BTNN_ENTER : BTNN_LEAVE);
        return 0;
    }
    case WM_LBUTTONUP:
        if (state->pressSource == kPressNone) return 0;
        state->pressSource = kPressNone;
        ReleaseCapture();
        state->pressedLook = 0;
        kitInvalidate(window, 1);
        if (state->inside) notify(window, BTNN_CLICKED);
        return 0;
    case WM_KEYDOWN:
        if (wParam == VK_SPACE) {
            state->pressSource = kPressSpace;
            SendMessageA(window, WM_LBUTTONDOWN, 0, 0);
            return 0;
        }
        return DefWindowProcA(window, message, wParam, lParam);
    case WM_KEYUP:
        // Only the space bar clicks: releasing any other key cancels the press.
        if (wParam != VK_SPACE) state->inside = 0;
        SendMessageA(window, WM_LBUTTONUP, 0, 0);
        return 0;
    case WM_RBUTTONDOWN:
        return SendMessageA(GetParent(window), BTNN_RBUTTONDOWN, GetDlgCtrlID(window), lParam);

    case BTNM_SETLIT:
        if (static_cast<int>(wParam) == state->lit && lParam == 0) return 0;
        state->lit = static_cast<int>(wParam);
        kitInvalidate(window, lParam != 0);
        return 0;
    case BTNM_GETLIT:
        return state->lit;
    case BTNM_REDRAW:
        kitInvalidate(window, lParam != 0);
        return 0;
    case BTNM_SETDBLCLK:
        state->reportDoubleClick = static_cast<int>(wParam);
        return 0;
    case BTNM_SETGLYPH:
        if (static_cast<int>(wParam) != state->glyphId) {
            state->glyphId = static_cast<int>(wParam);
            kitInvalidate(window, lParam != 0);
        }
        return 0;
    case BTNM_SETGLYPHKEY:
        state->glyphKey = static_cast<COLORREF>(wParam);
        return 0;
    case BTNM_SETLITTINT:
        state->litTint = static_cast<COLORREF>(wParam);
        return 0;
    case BTNM_SETIMAGES:
        state->normalFace = reinterpret_cast<const SkinImage*>(wParam);
        state->pressedFace = reinterpret_cast<const SkinImage*>(lParam);
        return 0;
    case BTNM_SETINSETS: {
        const RECT* insets = reinterpret_cast<const RECT*>(wParam);
        if (insets) state->focusInsets = *insets;
        state->litRegionFlag = static_cast<int>(lParam);
        return 0;
    }
    case BTNM_RELEASE: {
        SendMessageA(window, WM_LBUTTONUP, 0, 0);
        MSG queued;
        PeekMessageA(&queued, window, WM_LBUTTONDOWN, WM_LBUTTONDBLCLK, PM_REMOVE);
        return 0;
    }
    default:
        return DefWindowProcA(window, message, wParam, lParam);
    }
}

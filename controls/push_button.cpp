// The kit's push button: input state machine and drawing.
#include "controls/push_button.h"

#include <cstring>

#include "controls/control_proc.h"
#include "controls/gdi_count.h"
#include "controls/module.h"

namespace {

constexpr COLORREF kCaptionColour = 0x404040;
constexpr COLORREF kDisabledCaptionColour = 0x808080;
constexpr COLORREF kArrowColour = 0x404040;
constexpr COLORREF kSideGlyphKey = 0xFF00FF;
constexpr int kDisabledFade = 160;

// The copy comes from malloc and belongs to the caller, who releases it with free. The result is
// null for null text or when memory runs out, and drawButton then draws no caption.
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
    // The size test keeps the header read below within the resource.
    if (!found || SizeofResource(moduleInstance, found) < sizeof(BITMAPINFOHEADER)) return false;
    HGLOBAL loaded = LoadResource(moduleInstance, found);
    const BITMAPINFOHEADER* header = loaded ? static_cast<const BITMAPINFOHEADER*>(LockResource(loaded)) : nullptr;
    if (!header) return false;
    *width = header->biWidth;
    *height = header->biHeight < 0 ? -header->biHeight : header->biHeight;
    return true;
}

// Bitmap and palette are loaded for this one draw and deleted at its end, so nothing is cached
// between paints. Width and height give the part to copy, taken from the bitmap's top left corner.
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
    // Insets, offsets, the arrow and the focus frame are pixels at 100 %,
    // scaled to the editor's size.
    const int scale = kitScaleOf(window);
    auto px = [scale](int v) { return kitScaled(v, scale); };

    paintSkinBehind(window, dc, state->skin);

    const SkinImage* face =
        state->pressedLook && state->pressedFace ? state->pressedFace : state->normalFace;
    if (face) {
        int region = state->lit && state->litRegionFlag ? 2 : state->lit;
        blendSkinImage(dc, 0, 0, width, height, face, enabled ? 255 : kDisabledFade,
                       state->lit ? state->litTint : 0, region, scale);
    } else {
        Rectangle(dc, 0, 0, width, height);
    }

    const int inset = kitScaledDown(2, scale);
    RECT inner = {inset, inset, width - inset, height - inset};
    if (state->pressedLook) OffsetRect(&inner, px(1), px(1));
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
    text.top += px(1) + ((text.bottom - text.top) & 1);
    UINT format = DT_END_ELLIPSIS | DT_VCENTER | DT_CENTER;
    if (state->hasArrow || state->hasSideGlyph) {
        text.left += px(3);
        format = DT_END_ELLIPSIS | DT_VCENTER | DT_LEFT;
    }
    if (state->caption && state->caption[0]) {
        KitTextFont font(dc, nullptr, scale);
        SetBkMode(dc, TRANSPARENT);
        SetTextColor(dc, enabled ? kCaptionColour : kDisabledCaptionColour);
        DrawTextA(dc, state->caption, -1, &text, format);
    }

    if (state->hasArrow) {
        // A downward triangle, 7 pixels wide and 4 high at 100 %.
        const int rows = px(4), tip = text.top + px(8), centre = text.right - px(7);
        for (int k = 0; k < rows; ++k) {
            int y = tip - k;
            drawLine(dc, centre - k, y, centre + k + 1, y, kArrowColour);
        }
    }
    if (state->hasSideGlyph) drawGlyph(dc, kBmpSideGlyph, kSideGlyphKey, text.right - 10, text.top + 1, 7, 11);

    if (GetFocus() == window) {
        InflateRect(&focus, -px(1), -px(1));
        focus.left += px(state->focusInsets.left);
        focus.top += px(state->focusInsets.top);
        focus.right += px(state->focusInsets.right);
        focus.bottom += px(state->focusInsets.bottom);
        drawFocusFrame(dc, &focus, px(1));
    }
}

void notify(HWND window, WORD code) { kitSendCommand(window, code); }

void initialise(HWND window, PushButtonState* state, LPARAM lParam) {
    // The style bits are read only here; changing them on an existing window does not add or
    // remove the arrow or side glyph.
    DWORD style = static_cast<DWORD>(GetWindowLongPtrA(window, GWL_STYLE));
    state->hasArrow = (style & kButtonStyleArrow) ? 1 : 0;
    state->hasSideGlyph = (style & kButtonStyleSideGlyph) ? 1 : 0;
    state->glyphKey = 0xFF00FF;
    // Starts from the shared tint; BTNM_SETLITTINT later replaces it for this button alone.
    state->litTint = ::litTint;
    state->skin = kitSkinFromCreate(lParam);
    const CREATESTRUCTA* create = reinterpret_cast<const CREATESTRUCTA*>(lParam);
    if (create && create->lpszName) state->caption = copyText(create->lpszName);
}

// The caption is the only thing the button owns. Skin and face images are borrowed pointers.
void release(HWND, PushButtonState* state) { free(state->caption); }

LRESULT onSetText(HWND window, PushButtonState* state, WPARAM wParam, LPARAM lParam) {
    const char* text = reinterpret_cast<const char*>(lParam);
    // Setting the same text again costs neither a copy nor a repaint.
    if (state->caption && text && strcmp(state->caption, text) == 0) return 0;
    free(state->caption);
    state->caption = copyText(text);
    // The default procedure keeps the window's own text in step, so GetWindowText agrees with the
    // drawn caption.
    LRESULT result = DefWindowProcA(window, WM_SETTEXT, wParam, lParam);
    kitInvalidate(window, true);
    return result;
}

bool pointerInside(HWND window, LPARAM lParam) {
    RECT client;
    GetClientRect(window, &client);
    // Unsigned: a pointer left of or above the button is a large number.
    unsigned x = LOWORD(lParam), y = HIWORD(lParam);
    // With the mouse captured, coordinates can be negative: x = -1 arrives as 65535, which is
    // beyond any ordinary width and so counts as outside.
    return x < static_cast<unsigned>(client.right) && y < static_cast<unsigned>(client.bottom);
}

// WM_LBUTTONDOWN and WM_LBUTTONDBLCLK, also sent by the space bar.
LRESULT onPress(HWND window, PushButtonState* state, UINT message) {
    state->pressedLook = 1;
    kitInvalidate(window, true);
    // onKeyDown has already stored kPressSpace before it sends the message, so only a press with
    // no source yet becomes a mouse press.
    if (state->pressSource == kPressNone) state->pressSource = kPressMouse;
    state->inside = 1;
    // Capture brings the moves and the release here even when the pointer has left the button.
    SetCapture(window);
    SetFocus(window);
    // Sent last, with the press fully recorded, because the parent may answer with BTNM_RELEASE
    // before this call returns. A double click counts as an ordinary press unless BTNM_SETDBLCLK
    // has turned reporting on.
    notify(window, message == WM_LBUTTONDBLCLK && state->reportDoubleClick ? BTNN_DBLPRESSED : BTNN_PRESSED);
    return 0;
}

LRESULT onMouseMove(HWND window, PushButtonState* state, LPARAM lParam) {
    // A space bar press ignores the pointer, so moving the mouse cannot cancel it.
    if (state->pressSource != kPressMouse) return 0;
    int inside = pointerInside(window, lParam) ? 1 : 0;
    if (inside == state->inside) return 0;
    state->inside = inside;
    state->pressedLook = inside;
    kitInvalidate(window, true);
    notify(window, inside ? BTNN_ENTER : BTNN_LEAVE);
    return 0;
}

// WM_LBUTTONUP: the end of a press, by the mouse, the space bar or BTNM_RELEASE.
LRESULT onRelease(HWND window, PushButtonState* state) {
    if (state->pressSource == kPressNone) return 0;
    // Cleared before anything is sent, so a second WM_LBUTTONUP arriving meanwhile returns at the
    // test above and cannot click twice.
    state->pressSource = kPressNone;
    ReleaseCapture();
    state->pressedLook = 0;
    kitInvalidate(window, true);
    // A mouse press released outside the button ends without a click.
    if (state->inside) notify(window, BTNN_CLICKED);
    return 0;
}

LRESULT onKeyDown(HWND window, PushButtonState* state, WPARAM wParam, LPARAM lParam) {
    if (wParam != VK_SPACE) return DefWindowProcA(window, WM_KEYDOWN, wParam, lParam);
    state->pressSource = kPressSpace;
    SendMessageA(window, WM_LBUTTONDOWN, 0, 0);
    return 0;
}

LRESULT onKeyUp(HWND window, PushButtonState* state, WPARAM wParam) {
    // Only the space bar clicks: releasing any other key cancels the press.
    if (wParam != VK_SPACE) state->inside = 0;
    // Harmless when no press is under way, as with the release of a Tab that moved the focus here:
    // onRelease returns at once.
    SendMessageA(window, WM_LBUTTONUP, 0, 0);
    return 0;
}

LRESULT onSetLit(HWND window, PushButtonState* state, WPARAM wParam, LPARAM lParam) {
    // A nonzero lParam asks for an immediate repaint, even if the value has not changed.
    if (static_cast<int>(wParam) == state->lit && lParam == 0) return 0;
    state->lit = static_cast<int>(wParam);
    kitInvalidate(window, lParam != 0);
    return 0;
}

LRESULT onSetGlyph(HWND window, PushButtonState* state, WPARAM wParam, LPARAM lParam) {
    if (static_cast<int>(wParam) != state->glyphId) {
        // Id 0 removes the glyph, since drawButton skips it.
        state->glyphId = static_cast<int>(wParam);
        kitInvalidate(window, lParam != 0);
    }
    return 0;
}

LRESULT onSetInsets(PushButtonState* state, WPARAM wParam, LPARAM lParam) {
    const RECT* insets = reinterpret_cast<const RECT*>(wParam);
    // Null insets keep the previous ones, but the region flag is replaced on every call.
    if (insets) state->focusInsets = *insets;
    state->litRegionFlag = static_cast<int>(lParam);
    return 0;
}

// BTNM_RELEASE: the press ends as if the button went up, and a left-button
// message already queued for this button (the click that closed a menu the
// press opened) is dropped.
LRESULT onForceRelease(HWND window) {
    SendMessageA(window, WM_LBUTTONUP, 0, 0);
    MSG queued;
    // The range takes in button down, up and double click, and at most one message is removed.
    PeekMessageA(&queued, window, WM_LBUTTONDOWN, WM_LBUTTONDBLCLK, PM_REMOVE);
    return 0;
}

LRESULT handleMessage(HWND window, PushButtonState* state, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_GETDLGCODE:
        // DLGC_WANTARROWS makes a dialog pass the arrow keys to the button instead of moving the
        // focus with them.
        return DLGC_WANTARROWS | DLGC_UNDEFPUSHBUTTON;
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
        // The focus frame depends on GetFocus at paint time, so both gaining and losing the focus
        // need a repaint.
        kitInvalidate(window, true);
        return 0;
    case WM_ENABLE:
        kitInvalidate(window, false);
        return 0;
    case WM_SETTEXT:
        return onSetText(window, state, wParam, lParam);

    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
        return onPress(window, state, message);
    case WM_MOUSEMOVE:
        return onMouseMove(window, state, lParam);
    case WM_LBUTTONUP:
        return onRelease(window, state);
    case WM_KEYDOWN:
        return onKeyDown(window, state, wParam, lParam);
    case WM_KEYUP:
        return onKeyUp(window, state, wParam);
    case WM_RBUTTONDOWN:
        // Goes out as a message of its own rather than WM_COMMAND, with the control id in wParam
        // and the pointer position in lParam. The parent's answer becomes the result.
        return SendMessageA(GetParent(window), BTNN_RBUTTONDOWN, GetDlgCtrlID(window), lParam);

    case BTNM_SETLIT:
        return onSetLit(window, state, wParam, lParam);
    case BTNM_GETLIT:
        return state->lit;
    case BTNM_REDRAW:
        kitInvalidate(window, lParam != 0);
        return 0;
    case BTNM_SETDBLCLK:
        state->reportDoubleClick = static_cast<int>(wParam);
        return 0;
    case BTNM_SETGLYPH:
        return onSetGlyph(window, state, wParam, lParam);
    case BTNM_SETGLYPHKEY:
        state->glyphKey = static_cast<COLORREF>(wParam);
        return 0;
    case BTNM_SETLITTINT:
        state->litTint = static_cast<COLORREF>(wParam);
        return 0;
    case BTNM_SETIMAGES:
        // Only the pointers are kept, so the images must outlive their use here. Nothing is
        // repainted; the sender can follow with BTNM_REDRAW. With no usable face, drawButton falls
        // back to a plain rectangle.
        state->normalFace = reinterpret_cast<const SkinImage*>(wParam);
        state->pressedFace = reinterpret_cast<const SkinImage*>(lParam);
        return 0;
    case BTNM_SETINSETS:
        return onSetInsets(state, wParam, lParam);
    case BTNM_RELEASE:
        return onForceRelease(window);
    default:
        return DefWindowProcA(window, message, wParam, lParam);
    }
}

// drawButton fills the draw slot and the paint slot is null, the reverse of the meter, which keeps
// its own off-screen picture.
const KitControlClass<PushButtonState> kPushButton = {initialise, release, drawButton, nullptr, handleMessage};

}  // namespace

LRESULT CALLBACK pushButtonWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    return kitControlProc(kPushButton, window, message, wParam, lParam);
}

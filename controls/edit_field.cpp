// The kit's edit field: steps from drags, wheel and keys, the inline text
// box, and the engraved text on the skin.
#include "controls/edit_field.h"

#include <cstring>

#include "controls/control_proc.h"
#include "controls/gdi_count.h"
#include "controls/kit.h"
#include "controls/module.h"

EditFieldPlatform editFieldPlatform = {GetMessageTime};

namespace {

constexpr COLORREF kTextColour = 0x454140;
constexpr COLORREF kDisabledTextColour = 0x909090;
constexpr COLORREF kEngraveColour = 0xCBC7C5;  // the copy one pixel right and down
constexpr int kDisabledFaceFade = 160;
constexpr int kPageStep = 10;
constexpr int kEndStep = 17504;  // larger than any range: the owner limits it

EditFieldState* stateOf(HWND window) { return kitRecord<EditFieldState>(window); }

int magnitude(int v) { return v < 0 ? -v : v; }

// EDFN_STEP to the parent: the step as a signed 16-bit value (cut to its low
// 16 bits) in the high word, the id in the low word.
void postStep(HWND field, int step) {
    WORD id = static_cast<WORD>(GetDlgCtrlID(field) & 0xFFFF);
    PostMessageA(GetParent(field), EDFN_STEP, MAKEWPARAM(id, static_cast<WORD>(step)),
                 reinterpret_cast<LPARAM>(field));
}

// EDFN_BEGINDRAG / EDFN_ENDDRAG, posted behind the drag's steps.
void postDragNotice(HWND field, UINT notice) {
    PostMessageA(GetParent(field), notice, static_cast<WPARAM>(GetDlgCtrlID(field) & 0xFFFF),
                 reinterpret_cast<LPARAM>(field));
}

void drawField(HWND window, HDC dc, int width, int height) {
    EditFieldState* s = stateOf(window);
    if (!s) return;
    bool enabled = IsWindowEnabled(window) != FALSE;
    // Insets, the frame and the engraving are pixels at 100 %, scaled to the editor's size.
    const int scale = kitScaleOf(window);
    const int one = kitScaled(1, scale), two = kitScaled(2, scale);
    paintSkinBehind(window, dc, s->skin);
    if (s->face) blendSkinImage(dc, 0, 0, width, height, s->face, enabled ? 255 : kDisabledFaceFade, 0, 0);

    RECT client = {0, 0, width, height};
    if (GetFocus() == window) {
        RECT frame = client;
        InflateRect(&frame, -two, -two);
        drawEditFocusFrame(dc, &frame, one);
    }

    RECT text = client;
    const int textInset = kitScaledDown(3, scale);
    InflateRect(&text, -textInset, -textInset);
    if ((text.bottom - text.top) & 1) text.top += 1;
    text.right -= kitScaledDown(2, scale);

    char buffer[256];
    int length = GetWindowTextA(window, buffer, sizeof(buffer));
    if (length <= 0) return;
    UINT flags = DT_END_ELLIPSIS | DT_VCENTER;
    // At 100 % the text sits at the top of its rectangle, which its font
    // fills; at the other sizes it is centred in it, which is where the
    // 100 % text appears.
    if (scale != kKitScaleDefault) flags |= DT_SINGLELINE;
    if (GetWindowLongPtrA(window, GWL_STYLE) & kEditRightAligned) flags |= DT_RIGHT;

    KitTextFont font(dc, nullptr, scale);
    SetBkMode(dc, TRANSPARENT);
    RECT engraved = text;
    OffsetRect(&engraved, one, one);
    SetTextColor(dc, kEngraveColour);
    DrawTextA(dc, buffer, length, &engraved, flags);
    SetTextColor(dc, enabled ? kTextColour : kDisabledTextColour);
    DrawTextA(dc, buffer, length, &text, flags);
}

// ---- Inline text box -------------------------------------------------------

void closeInlineBox(HWND box) { DestroyWindow(box); }

LRESULT CALLBACK inlineBoxProc(HWND box, UINT message, WPARAM wParam, LPARAM lParam) {
    WNDPROC previous = reinterpret_cast<WNDPROC>(GetWindowLongPtrA(box, GWLP_USERDATA));
    switch (message) {
    case WM_KEYDOWN:
        if (wParam == VK_RETURN) {
            char text[256];
            GetWindowTextA(box, text, sizeof(text));
            HWND field = GetParent(box);
            SetWindowTextA(field, text);
            HWND owner = GetParent(field);
            WORD id = static_cast<WORD>(GetDlgCtrlID(field));
            PostMessageA(owner, WM_COMMAND, MAKEWPARAM(id, EN_CHANGE), reinterpret_cast<LPARAM>(field));
            postStep(field, 0);
            closeInlineBox(box);
            return 0;
        }
        if (wParam == VK_ESCAPE) {
            closeInlineBox(box);
            return 0;
        }
        break;
    case WM_KILLFOCUS: {
        LRESULT result = CallWindowProcA(previous, box, message, wParam, lParam);
        // Leaving the box cancels. While the box is being destroyed (it is
        // hidden first, which moves the focus away) there is nothing to close.
        if (IsWindowVisible(box)) closeInlineBox(box);
        return result;
    }
    case WM_NCDESTROY: {
        LRESULT result = CallWindowProcA(previous, box, message, wParam, lParam);
        if (activeInlineEdit == box) activeInlineEdit = nullptr;
        // Only one box exists at a time, so the font made for it is this box's.
        if (inlineEditFont) {
            gdiDeleteObject(inlineEditFont);
            inlineEditFont = nullptr;
        }
        return result;
    }
    }
    return CallWindowProcA(previous, box, message, wParam, lParam);
}

void openInlineBox(HWND field) {
    // One box in the module: an open one elsewhere is cancelled first, so that
    // its destruction cannot take the font made for the new one.
    if (activeInlineEdit) closeInlineBox(activeInlineEdit);

    RECT client;
    GetClientRect(field, &client);
    const int scale = kitScaleOf(field);
    const int inset = kitScaled(2, scale);
    HWND box = CreateWindowExA(0, "EDIT", "",
                               WS_CHILD | WS_VISIBLE | WS_BORDER | ES_MULTILINE | ES_RIGHT | ES_AUTOHSCROLL, inset,
                               inset, client.right - 2 * inset, client.bottom - 2 * inset, field,
                               reinterpret_cast<HMENU>(static_cast<INT_PTR>(kInlineEditId)), moduleInstance,
                               nullptr);
    if (!box) return;

    HFONT font = nullptr;
    {
        ScopedWindowDC screen(nullptr);
        font = kitTextFontFor(screen, &inlineEditFont, scale);
    }
    SendMessageA(box, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);

    char text[256];
    GetWindowTextA(field, text, sizeof(text));
    SetWindowTextA(box, text);
    SetFocus(box);
    SendMessageA(box, EM_SETSEL, 0, -1);

    SetWindowLongPtrA(box, GWLP_USERDATA, GetWindowLongPtrA(box, GWLP_WNDPROC));
    SetWindowLongPtrA(box, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(inlineBoxProc));
    activeInlineEdit = box;
}

// ---- Field input -----------------------------------------------------------

void endDrag(HWND window, EditFieldState* s, bool releaseCapture) {
    s->dragging = 0;
    postDragNotice(window, EDFN_ENDDRAG);
    if (releaseCapture) ReleaseCapture();
    kitInvalidate(window, true);
}

void handleDragMove(HWND window, EditFieldState* s, LPARAM lParam) {
    int16_t x = static_cast<int16_t>(LOWORD(lParam)), y = static_cast<int16_t>(HIWORD(lParam));
    // Steps count pixels at 100 %: at a larger size the same movement across
    // the field steps the same.
    const int scale = kitScaleOf(window);
    int dx = kitUnscaledDelta(static_cast<int16_t>(x - s->lastX), scale, &s->remainderX);
    int dy = kitUnscaledDelta(static_cast<int16_t>(s->lastY - y), scale, &s->remainderY);  // upward is positive
    if (!s->verticalAxis) {
        if (magnitude(dy) > 2 * magnitude(dx)) s->verticalAxis = 1;
    } else {
        if (magnitude(dx) > 2 * magnitude(dy)) s->verticalAxis = 0;
    }
    int e = s->verticalAxis ? dy : dx;
    if (s->options & kEditInvertSteps) e = -e;
    s->lastX = x;
    s->lastY = y;
    postStep(window, s->accelerated ? e * magnitude(e) : e);
}

void handleWheel(HWND window, EditFieldState* s, WPARAM wParam) {
    int delta = static_cast<short>(HIWORD(wParam));
    if (s->options & kEditInvertSteps) delta = -delta;
    int notches = delta / 120;
    if (notches == 0) notches = delta > 0 ? 1 : -1;
    LONG now = editFieldPlatform.getMessageTime();
    // Message times are a wrapping millisecond count: their difference is taken modulo 2^32.
    DWORD elapsed = static_cast<DWORD>(now) - static_cast<DWORD>(s->lastWheelTime);
    if (elapsed < 1) elapsed = 1;
    s->lastWheelTime = now;
    int speed = static_cast<int>(500 / elapsed);
    if (speed < 1) speed = 1;
    postStep(window, notches * magnitude(notches) * speed);
}

// Keys that step: true when the key is handled completely here.
bool handleKey(HWND window, WPARAM key) {
    switch (key) {
    case VK_SPACE: openInlineBox(window); return true;
    // The paging keys step and then go on to the default handling.
    case VK_PRIOR: postStep(window, kPageStep); return false;
    case VK_NEXT: postStep(window, -kPageStep); return false;
    case VK_END: postStep(window, kEndStep); return false;
    case VK_HOME: postStep(window, -kEndStep); return false;
    case VK_LEFT:
    case VK_DOWN: postStep(window, -1); return true;
    case VK_UP:
    case VK_RIGHT: postStep(window, 1); return true;
    }
    return false;
}

void initialise(HWND window, EditFieldState* s, LPARAM lParam) {
    s->accelerated = (GetWindowLongPtrA(window, GWL_STYLE) & kEditNoAcceleration) ? 0 : 1;
    s->skin = kitSkinFromCreate(lParam);
}

// An identical text changes nothing and does not repaint.
LRESULT setText(HWND window, WPARAM wParam, LPARAM lParam) {
    char current[128];
    GetWindowTextA(window, current, sizeof(current));
    const char* next = lParam ? reinterpret_cast<const char*>(lParam) : "";
    if (strcmp(current, next) == 0) return 0;
    InvalidateRect(window, nullptr, FALSE);
    return DefWindowProcA(window, WM_SETTEXT, wParam, lParam);
}

LRESULT handleMessage(HWND window, EditFieldState* s, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_GETDLGCODE:
        return DLGC_WANTARROWS;
    case WM_SETTEXT:
        return setText(window, wParam, lParam);

    case EDFM_SETACCEL:
        s->accelerated = static_cast<int>(wParam);
        return 0;
    case EDFM_SETOPTIONS:
        s->options = static_cast<int>(wParam);
        return 0;
    case EDFM_SETIMAGE:
        s->face = reinterpret_cast<const SkinImage*>(wParam);
        return 0;

    case WM_KEYDOWN:
        if (handleKey(window, wParam)) return 0;
        break;
    case WM_MOUSEWHEEL:
        if (!activeInlineEdit) handleWheel(window, s, wParam);
        return 0;
    case WM_LBUTTONDOWN:
        s->lastX = static_cast<int16_t>(LOWORD(lParam));
        s->lastY = static_cast<int16_t>(HIWORD(lParam));
        s->verticalAxis = 0;  // a drag starts on the horizontal axis
        s->remainderX = s->remainderY = 0;
        if (!s->dragging) postDragNotice(window, EDFN_BEGINDRAG);
        s->dragging = 1;
        SetCapture(window);
        SetFocus(window);
        kitInvalidate(window, true);
        return 0;
    case WM_MOUSEMOVE:
        if (s->dragging) {
            handleDragMove(window, s, lParam);
            return 0;
        }
        break;
    case WM_LBUTTONUP:
        if (s->dragging) endDrag(window, s, true);
        return 0;
    case WM_CAPTURECHANGED:
        // Capture taken away mid-drag: end the drag, or later moves without a
        // button would still step.
        if (s->dragging && reinterpret_cast<HWND>(lParam) != window) endDrag(window, s, false);
        return 0;
    case WM_RBUTTONDOWN:
        if (s->dragging) return 0;
        break;
    case WM_LBUTTONDBLCLK:
        openInlineBox(window);
        return 0;
    case WM_SETFOCUS:
        kitInvalidate(window, true);
        return 0;
    case WM_KILLFOCUS:
        postStep(window, 0);
        if (s->dragging)
            endDrag(window, s, true);
        else
            kitInvalidate(window, true);
        return 0;
    }
    return DefWindowProcA(window, message, wParam, lParam);
}

// A field destroyed mid-drag ends the drag for its parent.
void release(HWND window, EditFieldState* s) {
    if (s->dragging) postDragNotice(window, EDFN_ENDDRAG);
}

const KitControlClass<EditFieldState> kEditField = {initialise, release, drawField, nullptr, handleMessage};

}  // namespace

LRESULT CALLBACK editFieldWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    return kitControlProc(kEditField, window, message, wParam, lParam);
}

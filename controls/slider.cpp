// The kit's slider: input handling, the hidden-pointer drag and drawing.
#include "controls/slider.h"

#include <cstdlib>

#include "controls/control_proc.h"
#include "controls/gdi_count.h"
#include "controls/kit.h"
#include "controls/module.h"

SliderPlatform sliderPlatform = {SetCursorPos, GetMessageTime};

namespace {

constexpr COLORREF kTrackColour = 0x202020;
constexpr COLORREF kDisabledTrackColour = 0xA0A0A0;
constexpr COLORREF kLongTickColour = 0x505050;
constexpr COLORREF kShortTickColour = 0x888888;
constexpr int kDisabledThumbFade = 192;
constexpr int kDefaultTickStep = 20;
constexpr int kDefaultThumbLength = 29;
// The grip zone of a press and the pointer's place on the thumb after a drag
// are fixed distances, whatever the thumb length.
constexpr int kGripVerticalTop = 29, kGripVerticalBottom = 5;
constexpr int kGripHorizontalWidth = 26;

SliderState* stateOf(HWND window) { return kitRecord<SliderState>(window); }

// After a notification to the parent: false when the window has gone
// meanwhile (the host closed the editor from inside the call).
bool stillOurs(HWND window, const SliderState* s) { return IsWindow(window) && stateOf(window) == s; }

int clientLength(HWND window, const SliderState* s) {
    RECT client;
    GetClientRect(window, &client);
    return s->vertical ? client.bottom - client.top : client.right - client.left;
}

// Every length below is in pixels at 100 % and scaled to the editor's size
// (kit_scale.h) where it is used.
int px(HWND window, int v) { return kitScaled(v, kitScaleOf(window)); }

// Track area: the client rectangle less 4 pixels at the right (vertical) or
// at the bottom (horizontal); the thumb travels trackLength pixels in it.
RECT trackArea(HWND window, const SliderState* s, int width, int height) {
    RECT area = {0, 0, width, height};
    if (s->vertical)
        area.right -= px(window, 4);
    else
        area.bottom -= px(window, 4);
    return area;
}

int thumbPixels(HWND window, const SliderState* s) { return px(window, s->thumbLength); }

int trackLength(HWND window, const SliderState* s, int width, int height) {
    if (s->bitmapStyle) return (s->vertical ? height : width) - 11;
    RECT area = trackArea(window, s, width, height);
    int length = s->vertical ? area.bottom - area.top : area.right - area.left;
    return length - thumbPixels(window, s);
}

// Copies the skin under the slider's (x, y, width, height) into dc at the same place.
void copySkinPart(HWND window, HDC dc, HBITMAP skin, int x, int y, int width, int height) {
    if (!skin || width <= 0 || height <= 0) return;
    RECT place;
    childRectInParent(window, &place);
    ScopedMemoryDC source(dc);
    if (!source) return;
    ScopedSelect keep(source, skin);
    BitBlt(dc, x, y, width, height, source, place.left + x, place.top + y, SRCCOPY);
}

void drawBitmapFace(HDC dc, const SliderState* s, int width, int height) {
    ScopedGdiObject<HBRUSH> fill(gdiCreateSolidBrush(s->faceColour));
    RECT all = {0, 0, width, height};
    if (fill) FillRect(dc, &all, fill);
    if (s->faceBitmapId == 0) return;
    ScopedGdiObject<HBITMAP> face(gdiLoadBitmap(moduleInstance, s->faceBitmapId));
    BITMAP size = {};
    if (!face || !GetObjectA(face, sizeof(size), &size)) return;
    drawKeyedBitmap(dc, 0, 0, face, 0, 0, size.bmWidth, size.bmHeight, s->faceColour);
}

void drawTicks(HWND window, HDC dc, const SliderState* s, int width, int height, int length) {
    const int one = px(window, 1);
    // A negative interval would never reach the maximum: no ticks then.
    if (s->tickStep <= 0) return;
    auto tick = [&](int64_t v) {
        int64_t p = s->span == 0 ? 0 : (s->span / 2 + (v - s->minimum) * length) / s->span;
        bool isLong = v == s->minimum || v == s->maximum || v == 0;
        COLORREF colour = isLong ? kLongTickColour : kShortTickColour;
        int at = px(window, 12) + static_cast<int>(p);
        if (s->vertical)
            drawWideLine(dc, width - px(window, isLong ? 8 : 6), at, width - px(window, 2), at, colour, one);
        else
            drawWideLine(dc, at, height - px(window, isLong ? 10 : 8), at, height - px(window, 4), colour, one);
    };
    // The offset counts once, after the first tick. Added whenever the walk is
    // at the minimum, an offset of minus whole steps would bring it back there
    // for ever.
    int64_t v = s->minimum;
    bool first = true;
    while (v <= s->maximum) {
        tick(v);
        if (first) v += s->tickOffset;
        first = false;
        v += s->tickStep;
    }
    tick(s->maximum);
}

void drawSliderOnce(HWND window, SliderState* s, HDC dc, int width, int height) {
    bool enabled = IsWindowEnabled(window) != FALSE;
    RECT area = trackArea(window, s, width, height);
    int length = trackLength(window, s, width, height);
    const int thumb = thumbPixels(window, s);
    const int inset = px(window, 4), thick = px(window, 2);

    if (s->bitmapStyle) {
        drawBitmapFace(dc, s, width, height);
    } else {
        paintSkinBehind(window, dc, s->skin);
        if (s->track) {
            COLORREF line = enabled ? kTrackColour : kDisabledTrackColour;
            // Two pixels thick at 100 %: columns mid and on (vertical), rows
            // up to mid - 1 (horizontal).
            if (s->vertical) {
                int mid = (area.left + area.right) / 2;
                for (int k = 0; k < thick; ++k)
                    drawLine(dc, mid + k, area.top + inset, mid + k, area.bottom - inset, line);
            } else {
                int mid = (area.top + area.bottom) / 2;
                for (int k = 0; k < thick; ++k)
                    drawLine(dc, area.left + inset, mid - thick + k, area.right - inset, mid - thick + k, line);
            }
            // The faded thumb of a disabled slider must not show the line through it.
            if (!enabled) {
                const int cover = thumb - px(window, 3);
                if (s->vertical)
                    copySkinPart(window, dc, s->skin, 0, s->thumbPixel - thumb, width, cover);
                else
                    copySkinPart(window, dc, s->skin, s->thumbPixel, 0, cover, height);
            }
            if (s->tickStep != 0) drawTicks(window, dc, s, width, height, length);
        }
    }

    int offset = 0;
    if (s->span != 0)
        offset = static_cast<int>((static_cast<int64_t>(s->position - s->minimum) * length + s->span / 2) / s->span);
    if (s->thumbImage) {
        bool active = enabled && (s->dragging || GetFocus() == window);
        int fade = enabled ? 255 : kDisabledThumbFade;
        COLORREF tint = active ? litTint : 0;
        if (s->vertical) {
            int x = s->track ? px(window, 2) : 0, thumbWidth = px(window, s->track ? 16 : 18);
            blendSkinImage(dc, x, area.bottom - thumb - offset, thumbWidth, thumb, s->thumbImage, fade, tint, 0);
        } else {
            blendSkinImage(dc, offset, 0, thumb, px(window, 16), s->thumbImage, fade, tint, 0);
        }
    }
    s->thumbPixel = s->vertical ? area.bottom - offset : area.left + offset;
}

void drawSlider(HWND window, HDC dc, int width, int height) {
    SliderState* s = stateOf(window);
    if (!s || !IsWindow(window)) return;
    drawSliderOnce(window, s, dc, width, height);
    // The disabled look covers the thumb's previous place, known only after a first drawing.
    if (s->paintTwice) {
        s->paintTwice = 0;
        drawSliderOnce(window, s, dc, width, height);
    }
}

void repaintNow(HWND window) { kitInvalidate(window, true); }

// A change of d units made by the user: clamp into the range, show it, tell the parent.
bool applyChange(HWND window, SliderState* s, int64_t d) {
    int64_t value = static_cast<int64_t>(s->position) + d;
    if (value < s->minimum)
        value = s->minimum;
    else if (value > s->maximum)
        value = s->maximum;
    s->position = static_cast<int>(value);
    repaintNow(window);
    SendMessageA(GetParent(window), SLDN_POSCHANGED, static_cast<WPARAM>(static_cast<INT_PTR>(s->position)),
                 reinterpret_cast<LPARAM>(window));
    return stillOurs(window, s);
}

void sendEndChange(HWND window) {
    SendMessageA(GetParent(window), SLDN_ENDCHANGE, 0, reinterpret_cast<LPARAM>(window));
}

bool handleKey(HWND window, SliderState* s, WPARAM key) {
    int64_t d;
    bool arrow = false;
    switch (key) {
    case VK_PRIOR: d = s->pageStep; break;
    case VK_NEXT: d = -static_cast<int64_t>(s->pageStep); break;
    case VK_END: d = static_cast<int64_t>(s->maximum) - s->position; break;
    case VK_HOME: d = static_cast<int64_t>(s->minimum) - s->position; break;
    case VK_UP:
    case VK_RIGHT: d = 1; arrow = true; break;
    case VK_LEFT:
    case VK_DOWN: d = -1; arrow = true; break;
    default: return false;
    }
    // Arrows always report, also at a limit; the others only when they change something.
    if (!arrow && d == 0) return false;
    if (applyChange(window, s, d)) sendEndChange(window);
    return true;
}

void handleWheel(HWND window, SliderState* s, WPARAM wParam) {
    int delta = static_cast<short>(HIWORD(wParam));
    int notches = delta / 120;
    if (notches == 0) notches = delta > 0 ? 1 : -1;
    LONG now = sliderPlatform.getMessageTime();
    // Message times are a wrapping millisecond count: their difference is taken modulo 2^32.
    DWORD elapsed = static_cast<DWORD>(now) - static_cast<DWORD>(s->lastWheelTime);
    if (elapsed < 1) elapsed = 1;
    s->lastWheelTime = now;
    int64_t speed = 500 / elapsed;
    if (speed < 1) speed = 1;
    if (applyChange(window, s, static_cast<int64_t>(notches) * (notches < 0 ? -notches : notches) * speed))
        sendEndChange(window);
}

void sendDragNotice(HWND window, UINT notice) {
    SendMessageA(GetParent(window), notice, 0, reinterpret_cast<LPARAM>(window));
}

void handlePress(HWND window, SliderState* s, LPARAM lParam) {
    int x = static_cast<short>(LOWORD(lParam)), y = static_cast<short>(HIWORD(lParam));
    const bool starts = !s->dragging;
    s->dragging = 1;
    s->lastCoordinate = static_cast<int16_t>(s->vertical ? y : x);
    repaintNow(window);
    SetCapture(window);
    s->savedCursor = SetCursor(nullptr);
    s->moved = 0;
    s->grabbedThumb = 0;
    s->skipMove = 0;
    s->dragRemainder = 0;
    s->verifyWarp = false;
    s->warpRefused = false;
    POINT press = {x, y};
    ClientToScreen(window, &press);
    s->pressPoint = press;
    SetFocus(window);
    if (starts) sendDragNotice(window, SLDN_BEGINDRAG);
    if (!stillOurs(window, s)) return;
    if (s->vertical)
        s->grabbedThumb = y >= s->thumbPixel - px(window, kGripVerticalTop) &&
                          y < s->thumbPixel - px(window, kGripVerticalBottom);
    else
        s->grabbedThumb = x >= s->thumbPixel && x < s->thumbPixel + px(window, kGripHorizontalWidth);
}

int64_t distanceSquared(POINT a, POINT b) {
    int64_t dx = a.x - b.x, dy = a.y - b.y;
    return dx * dx + dy * dy;
}

// A mouse move during a drag. The pointer is hidden and sent back to the
// screen centre when it reaches an edge; the jump that produces is not a
// movement. The pointer's screen position is taken from the message itself
// (the cursor position the system reports can lag behind the messages).
void handleDragMove(HWND window, SliderState* s, LPARAM lParam) {
    int x = static_cast<short>(LOWORD(lParam)), y = static_cast<short>(HIWORD(lParam));
    int coordinate = s->vertical ? y : x;
    POINT pointer = {x, y};
    ClientToScreen(window, &pointer);

    if (s->skipMove && distanceSquared(pointer, s->warpTo) < distanceSquared(pointer, s->warpFrom)) {
        // The jump to the centre: re-anchor without counting it.
        s->skipMove = 0;
        s->verifyWarp = true;
        s->lastCoordinate = static_cast<int16_t>(coordinate);
        s->moved = 1;
        return;
    }
    if (s->verifyWarp) {
        s->verifyWarp = false;
        if (distanceSquared(pointer, s->warpFrom) < distanceSquared(pointer, s->warpTo)) {
            // Back where the warp started: the window system took the warp but
            // did not move the pointer. Re-anchor here and stop warping.
            s->warpRefused = true;
            s->lastCoordinate = static_cast<int16_t>(coordinate);
            s->moved = 1;
            return;
        }
    }

    RECT desktop;
    GetWindowRect(GetDesktopWindow(), &desktop);
    bool inside = pointer.x > desktop.left && pointer.x < desktop.right - 1 && pointer.y > desktop.top &&
                  pointer.y < desktop.bottom - 1;
    if (!inside && !s->warpRefused) {
        if (s->skipMove) {
            // Still at the edge after a warp: it was refused.
            s->skipMove = 0;
            s->warpRefused = true;
        } else {
            POINT centre = {(desktop.left + desktop.right) / 2, (desktop.top + desktop.bottom) / 2};
            if (sliderPlatform.setCursorPos(centre.x, centre.y)) {
                s->skipMove = 1;
                s->warpFrom = pointer;
                s->warpTo = centre;
                return;
            }
            s->warpRefused = true;
        }
    }

    // One unit per pixel at 100 %: at a larger size the same movement across
    // the control steps the same.
    int64_t d = kitUnscaledDelta(coordinate - s->lastCoordinate, kitScaleOf(window), &s->dragRemainder);
    if (s->vertical) d = -d;  // up is more
    s->lastCoordinate = static_cast<int16_t>(coordinate);
    s->moved = 1;
    if (s->accelerated) {
        if (d > 0)
            d = d * d / 2 + 1;
        else if (d < 0)
            d = -(d * d / 2 + 1);
    }
    applyChange(window, s, d);
}

// Ends a drag: on the button's release, or when another window took the capture.
void endDrag(HWND window, SliderState* s, bool releaseCapture) {
    s->dragging = 0;
    if (releaseCapture) ReleaseCapture();
    repaintNow(window);
    HCURSOR cursor = s->savedCursor;
    if (s->moved) {
        POINT back = s->pressPoint;
        if (s->grabbedThumb) {
            RECT frame;
            GetWindowRect(window, &frame);
            if (s->vertical) {
                back.x = (frame.left + frame.right) / 2 - px(window, 2);
                back.y = frame.top + s->thumbPixel - px(window, 16);
            } else {
                back.x = frame.left + s->thumbPixel + px(window, 12);
                back.y = (frame.top + frame.bottom) / 2 - px(window, 2);
            }
        }
        sliderPlatform.setCursorPos(back.x, back.y);
        sendEndChange(window);
    }
    SetCursor(cursor);
    sendDragNotice(window, SLDN_ENDDRAG);
}

void initialise(HWND window, SliderState* s, LPARAM lParam) {
    LONG_PTR style = GetWindowLongPtrA(window, GWL_STYLE);
    s->vertical = (style & kSliderVertical) != 0;
    s->bitmapStyle = (style & kSliderBitmapStyle) != 0;
    s->skin = kitSkinFromCreate(lParam);
    s->tickStep = kDefaultTickStep;
    s->track = 1;
    s->thumbLength = kDefaultThumbLength;
    s->paintTwice = 1;
    ScopedWindowDC screen(nullptr);
    s->faceColour = screen && GetDeviceCaps(screen, BITSPIXEL) > 8 ? 0x989898 : 0x808080;
}

// A slider destroyed mid-drag gives the pointer back and ends the drag
// for its parent.
void release(HWND window, SliderState* s) {
    if (!s->dragging) return;
    SetCursor(s->savedCursor);
    s->dragging = 0;
    sendDragNotice(window, SLDN_ENDDRAG);
}

void setRange(HWND window, SliderState* s, int minimum, int maximum) {
    if (minimum == s->minimum && maximum == s->maximum) return;
    s->minimum = minimum;
    s->maximum = maximum;
    s->span = maximum - minimum;
    if (s->pageStep == 0) {
        // From the length at 100 %, so that the paging keys step alike at every size.
        int n = MulDiv(clientLength(window, s), kKitScaleDefault, kitScaleOf(window)) - 4;
        if (n < 1) n = 1;
        int step = static_cast<int>(static_cast<int64_t>(s->span) * 15 / n);
        s->pageStep = step < 1 ? 1 : step;
    }
    repaintNow(window);
}

LRESULT handleMessage(HWND window, SliderState* s, UINT message, WPARAM wParam, LPARAM lParam) {
    int value = static_cast<int>(static_cast<INT_PTR>(wParam));

    switch (message) {
    case WM_GETDLGCODE:
        return DLGC_WANTARROWS;

    case SLDM_GETPOS:
        return s->position;
    case SLDM_SETPOS:
        if (value != s->position) {
            s->position = value;
            kitInvalidate(window, lParam != 0);
        }
        return 0;
    case SLDM_SETRANGE:
        setRange(window, s, value, static_cast<int>(lParam));
        return 0;
    case SLDM_SETACCEL: s->accelerated = value; return 0;
    case SLDM_SETTICKSTEP: s->tickStep = value; return 0;
    case SLDM_SETPAGESTEP: s->pageStep = value; return 0;
    case SLDM_SETTICKOFFSET: s->tickOffset = value; return 0;
    case SLDM_SETBITMAP: s->faceBitmapId = value; return 0;
    case SLDM_SETTHUMBIMAGE: s->thumbImage = reinterpret_cast<const SkinImage*>(wParam); return 0;
    case SLDM_SETTRACK: s->track = value; return 0;
    case SLDM_SETTHUMBLENGTH: s->thumbLength = value; return 0;

    case WM_KEYDOWN:
        if (handleKey(window, s, wParam)) return 0;
        break;
    case WM_MOUSEWHEEL:
        if (!activeInlineEdit) handleWheel(window, s, wParam);
        return 0;
    case WM_LBUTTONDOWN:
        handlePress(window, s, lParam);
        return 0;
    case WM_MOUSEMOVE:
        if (s->dragging) {
            handleDragMove(window, s, lParam);
            return 0;
        }
        break;
    case WM_LBUTTONUP:
        if (s->dragging) {
            endDrag(window, s, true);
            return 0;
        }
        break;
    case WM_CAPTURECHANGED:
        // Capture taken away mid-drag (another window, a menu): the drag is over,
        // or later moves over the slider without a button would still drag it.
        if (s->dragging && reinterpret_cast<HWND>(lParam) != window) endDrag(window, s, false);
        return 0;
    case WM_LBUTTONDBLCLK:
        SendMessageA(GetParent(window), SLDN_DBLCLK, static_cast<WPARAM>(GetDlgCtrlID(window)),
                     reinterpret_cast<LPARAM>(window));
        return 0;
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
        repaintNow(window);
        return 0;
    }
    return DefWindowProcA(window, message, wParam, lParam);
}

const KitControlClass<SliderState> kSlider = {initialise, release, drawSlider, nullptr, handleMessage};

}  // namespace

LRESULT CALLBACK sliderWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    return kitControlProc(kSlider, window, message, wParam, lParam);
}

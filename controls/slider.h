// "qv:Slider": the kit's linear fader. A vertical or horizontal track on the
// skin with a SkinImage thumb, optional tick marks and an integer position.
// Dragged with the pointer hidden (re-centred at the screen edge), turned by
// the wheel with a speed-dependent step, and driven by the keys; every user
// change is sent to the parent as SLDN_POSCHANGED, the end of a gesture as
// SLDN_ENDCHANGE. Messages and class name: controls/kit_messages.h.
#pragma once

#include <windows.h>

#include <cstdint>

#include "controls/kit_messages.h"
#include "controls/skin.h"

// Style bits read at creation.
constexpr DWORD kSliderVertical = 0x1;     // track runs from the bottom (minimum) to the top
constexpr DWORD kSliderBitmapStyle = 0x2;  // face from a bitmap resource instead of the skin

// State record behind every slider window (window word 0).
struct SliderState {
    int dragging;       // left button went down on the slider and has not come up
    int moved;          // a mouse move was taken into account during this drag
    int accelerated;    // quadratic drag response
    int vertical;
    int bitmapStyle;
    int skipMove;       // pointer was sent to the screen centre: the jump is not a movement
    int16_t lastCoordinate;  // last mouse coordinate along the track, client pixels
    HCURSOR savedCursor;     // cursor before the drag hid it
    HBITMAP skin;
    const SkinImage* thumbImage;
    POINT pressPoint;   // screen position of the press
    int grabbedThumb;   // the press was on the thumb's grip
    int faceBitmapId;
    int thumbPixel;     // thumb's last drawn top-left x (horizontal) or bottom y (vertical)
    int position;
    int minimum, maximum;
    int span;
    int tickStep;       // 0 = no ticks
    int tickOffset;     // added once after the first tick
    int lastWheelTime;  // message time of the last wheel message, ms
    int pageStep;       // 0 = derive from the range at the next SLDM_SETRANGE
    int track;          // track line and ticks drawn
    int thumbLength;    // thumb length along the track, pixels
    int paintTwice;     // the first paint draws twice (the disabled look reads thumbPixel)
    COLORREF faceColour;  // fill and key colour of the bitmap style

    // Pointer re-centring. A warp can be refused (the call fails, or the
    // window system takes it and puts the pointer back where it was), so it
    // is only trusted once a message shows the pointer near the centre.
    POINT warpFrom;     // screen position that triggered the warp
    POINT warpTo;       // the screen centre it was sent to
    bool verifyWarp;    // the jump was taken: the next message must not be back at warpFrom
    bool warpRefused;   // no more warps in this drag; the drag goes on without them
    int dragRemainder;  // drag not yet stepped (kitUnscaledDelta)
};

// The pointer warp and the message clock the slider uses. Tests replace them
// to drive a drag and the wheel's timing without a real pointer.
struct SliderPlatform {
    BOOL(WINAPI* setCursorPos)(int x, int y);
    LONG(WINAPI* getMessageTime)();
};
extern SliderPlatform sliderPlatform;

LRESULT CALLBACK sliderWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

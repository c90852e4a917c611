// "qv:Edit": the kit's value field. Shows its window text (the owner writes
// the formatted value into it); drags, the wheel and the arrow and paging keys
// post signed steps to the owner (EDFN_STEP) without touching the text. A
// double-click or the space bar opens an inline text box over the field:
// Enter commits the typed text (WM_COMMAND EN_CHANGE, then a step of 0),
// Escape or leaving the box cancels. Messages and class name:
// controls/kit_messages.h; the open box is activeInlineEdit (controls/kit.h).
#pragma once

#include <windows.h>

#include <cstdint>

#include "controls/kit_messages.h"
#include "controls/skin.h"

// Style bits: read at creation (no acceleration) and at each paint (alignment).
constexpr DWORD kEditNoAcceleration = 0x1;
constexpr DWORD kEditRightAligned = 0x2;
// Option bit of EDFM_SETOPTIONS: drag and wheel step the other way.
constexpr int kEditInvertSteps = 0x2;
// Control id of the inline text box, a child of the field.
constexpr int kInlineEditId = 4321;

// State record behind every edit field window (window word 0).
struct EditFieldState {
    int dragging;       // left button down in the field
    int accelerated;    // quadratic drag steps
    int options;        // EDFM_SETOPTIONS bits
    int16_t lastX, lastY;  // pointer at the last press or move, client pixels
    int lastWheelTime;  // message time of the last wheel message, ms
    int verticalAxis;   // the drag follows vertical movement
    HBITMAP skin;
    const SkinImage* face;
    int remainderX, remainderY;  // drag not yet stepped (kitUnscaledDelta)
};

// The message clock the field uses for the wheel; tests replace it.
struct EditFieldPlatform {
    LONG(WINAPI* getMessageTime)();
};
extern EditFieldPlatform editFieldPlatform;

LRESULT CALLBACK editFieldWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

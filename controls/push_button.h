// "qv:PushButton": a skinned button with a normal and a pressed face, a
// caption, an optional drop-down arrow or side glyph and a lit (toggled)
// state that warms the face. It reports every phase of a press to its parent
// through WM_COMMAND (BTNN_PRESSED, BTNN_DBLPRESSED, BTNN_ENTER, BTNN_LEAVE,
// BTNN_CLICKED) and a right-button press with BTNN_RBUTTONDOWN.
#pragma once

#include <windows.h>

#include "controls/kit.h"
#include "controls/skin.h"

// Style bits read at creation.
constexpr DWORD kButtonStyleArrow = 0x1;      // drop-down arrow at the right, caption left-aligned
constexpr DWORD kButtonStyleSideGlyph = 0x2;  // bitmap 7500 at the right, caption left-aligned

// Where a press came from (pressSource).
constexpr int kPressNone = 0;
constexpr int kPressMouse = 1;
constexpr int kPressSpace = 2;

struct PushButtonState {
    int pressSource;
    int inside;       // the pointer is inside during a press: a release now clicks
    int pressedLook;  // draw the pressed face
    int lit;
    int reportDoubleClick;
    int hasArrow;
    int hasSideGlyph;
    int litRegionFlag;
    COLORREF glyphKey;
    COLORREF litTint;
    int glyphId;  // bitmap resource id, 0 = none
    char* caption;
    HBITMAP skin;
    const SkinImage* normalFace;
    const SkinImage* pressedFace;
    RECT focusInsets;  // added to the focus frame's left, top, right, bottom
};

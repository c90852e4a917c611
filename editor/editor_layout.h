// The editor window's 42 child windows: their creation from the skin at a
// size, the sliders' ranges, and the controls brought in line with the
// effect's control values. Each works over the few handles it needs.
#pragma once

#include <windows.h>

#include <cstdint>

#include "controls/skin.h"
#include "editor/editor_ids.h"

class GateEffect;

// Client rectangles (left, top, right, bottom) of the 42 controls at a size,
// in creation order: each position and length kitScaled on its own, then
// controls that touch at 100 % put back against each other (the smaller one
// moves), so that nothing overlaps or leaves a gap that 100 % does not have.
void scaledControlRects(int scale, RECT (&rects)[kEditorControlCount]);
// The control ids in creation order.
int editorControlId(int index);

// What the controls are made from: the main window, the skin at one size
// and the readouts' font.
struct EditorSkin {
    HWND window;
    HBITMAP background;
    HFONT font;
    const SkinImage* const* images;  // kEditorImageCount of them
    int scale;                       // percent
};

// Creates the child windows in creation order, the bypass button lit when
// `bypassed`, the setup button captioned `setupName`.
void createEditorControls(const EditorSkin& skin, bool bypassed, const char* setupName);
// Sends every slider its parameter's range, in the order of the slider ids.
void setEditorSliderRanges(HWND window);
// Punch Level enabled unless PunchMode is off, Punch Tune only when tuned.
void updatePunchControls(HWND window, int32_t punchMode);
// Brings the controls of one id (0 = all) in line with the effect's control
// values, after the punch fields.
void refreshEditorControls(HWND window, const GateEffect& gate, int id);

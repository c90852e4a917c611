// Texts and numbers of the editor, free of editor state: the id-to-parameter
// mapping, the controls' value texts and typed values, meter levels and
// readouts, and the help file lookup.
#pragma once

#include <windows.h>

#include <cstddef>
#include <cstdint>

#include "plugin/parameters.h"

// The controls of one parameter: its edit field (a button for a choice), its
// slider if it has one, and the graph message that shows its value.
struct ParameterControls {
    int32_t parameter;
    int field;
    int slider;         // 0: none; otherwise field + 1
    UINT graphMessage;  // 0: not shown in the graph
};
// One row per parameter, in the order refreshControls updates them.
extern const ParameterControls kParameterControls[kNumParams];

// The row of a control id (either id of a field/slider pair) or of a
// parameter; null for none.
const ParameterControls* controlsOfId(int id);
const ParameterControls* controlsOfParameter(int32_t index);
// Parameter index behind a control id (either id of an edit/slider pair), or
// -1 for an id of no parameter.
int32_t parameterOfControlId(int id);
// The edit field or button id of a parameter (its slider, if any, is one higher).
int controlIdOfParameter(int32_t index);
bool isSliderId(int id);
// The id of a parameter's edit field (not a button, not a slider).
bool isEditFieldId(int id);
// The Reset and double-click default of a parameter.
int32_t editorDefault(int32_t index);

// "-Inf." at or below floor, else the tenths as "[-]units.tenth": -600 -> "-60.0".
void formatTenths(int32_t value, int32_t floor, char* text, size_t capacity);
// The control value a typed edit-field text gives for control id `id`
// (parseControlText of its parameter; no clamping, that happens in
// setControlValue); 0 for an id of no edit field.
int32_t editTextToControl(int id, const char* text);
// Tenths of dB of a peak magnitude: -9999 for silence.
int32_t peakToTenths(float peak);
// Two meter maxima as one readout text, the gap filled with blanks so that the
// pair fills about 47 pixels in font on the window's device context.
void formatMeterPair(HWND window, HFONT font, int32_t a, int32_t b, char* text, size_t capacity);
// The help file path: beside the folder named by the registry value
// "PluginPath", else beside the registered module path ("InProcserver32"),
// else beside the plug-in module itself; empty when none of them is known.
void findHelpFile(char* path, size_t capacity);

// The editor's meters, peak readouts and lights, over the few handles they
// need: what the lights and meters show comes from the effect's readings.
#pragma once

#include <windows.h>

#include <cstdint>

#include "editor/editor_ids.h"
#include "plugin/clip_countdown.h"
#include "plugin/gate_effect.h"  // MeterReading

// The main window, the readouts' font and the indicator bitmaps at the
// window's size.
struct EditorLights {
    HWND window;
    HFONT font;
    const HBITMAP* indicators;  // kIndicatorCount of them
};

// Shows indicator bitmap `indicator` in light `id`; sent only on a change.
void setEditorLight(const EditorLights& lights, int id, int indicator);
// The levels of the four meters, the three gate-state lights and the two
// peak readouts from one reading.
void showMeterReading(const EditorLights& lights, const MeterReading& reading);
// The clip light of channel 0 (left) or 1 (right) showing `state`.
void showClipLight(const EditorLights& lights, int channel, ClipLight state);
// Clears the peak hold of the readout's meter pair (readout id `id`).
void resetMeterPeaks(HWND window, int id);

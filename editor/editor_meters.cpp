// Meters, peak readouts, clip lights and gate-state lights, shown from the
// readings the editor takes from the effect once per timer tick.
#include "editor/editor_meters.h"

#include <cstring>

#include "controls/kit_messages.h"
#include "editor/editor_format.h"
#include "plugin/gate_effect.h"

namespace {

// The minimum gain at which the gate counts as fully open, and below which
// it counts as closed.
constexpr float kGateOpenGain = 0.999f;
constexpr float kGateClosedGain = 0.001f;

void setLevel(HWND meter, int32_t level) {
    if (meter) SendMessageA(meter, MTRM_SETLEVELS, (WPARAM)level, 0);
}

// The meter answers through the pointer in wParam, which may point at a local because SendMessageA
// returns only once the message is handled. Without a meter window the result stays -9999.
int32_t meterMax(HWND meter) {
    int32_t value = -9999;
    if (meter) SendMessageA(meter, MTRM_GETMAX, (WPARAM)&value, 0);
    return value;
}

}  // namespace

// A missing control, an index out of range or a bitmap that failed to load leaves the light as it
// is. The bitmaps stay the caller's; nothing is freed here.
void setEditorLight(const EditorLights& lights, int id, int indicator) {
    HWND light = GetDlgItem(lights.window, id);
    if (!light || indicator < 0 || indicator >= kIndicatorCount || !lights.indicators[indicator]) return;
    const HBITMAP bitmap = lights.indicators[indicator];
    // Sent only on a change: the static control repaints on every STM_SETIMAGE.
    if (reinterpret_cast<HBITMAP>(SendMessageA(light, STM_GETIMAGE, IMAGE_BITMAP, 0)) == bitmap) return;
    SendMessageA(light, STM_SETIMAGE, IMAGE_BITMAP, reinterpret_cast<LPARAM>(bitmap));
}

void showMeterReading(const EditorLights& lights, const MeterReading& reading) {
    HWND window = lights.window;
    const float gain = reading.minGain;

    // All four levels go out before the readouts below ask the same meters for their maxima.
    setLevel(GetDlgItem(window, kIdMeterSidechainL), peakToTenths(reading.scPeakL));
    setLevel(GetDlgItem(window, kIdMeterSidechainR), peakToTenths(reading.scPeakR));

    // The three tests split the gain range without overlap, so one light is lit at a time: 0.999
    // is green, 0.5 and 0.001 are yellow, 0.0005 is red.
    setEditorLight(lights, kIdGateOpenLight, gain >= kGateOpenGain ? kLightGreen : kLightOff);
    const bool moving = gain >= kGateClosedGain && gain < kGateOpenGain;
    setEditorLight(lights, kIdGateMovingLight, moving ? kLightYellow : kLightOff);
    setEditorLight(lights, kIdGateClosedLight, gain < kGateClosedGain ? kLightRed : kLightOff);

    setLevel(GetDlgItem(window, kIdMeterOutputL), peakToTenths(reading.outPeakL));
    setLevel(GetDlgItem(window, kIdMeterOutputR), peakToTenths(reading.outPeakR));

    struct Readout {
        int readout, left, right;
    };
    static const Readout kReadouts[] = {
        {kIdReadoutSidechain, kIdMeterSidechainL, kIdMeterSidechainR},
        {kIdReadoutOutput, kIdMeterOutputL, kIdMeterOutputR},
    };
    for (const Readout& r : kReadouts) {
        HWND readout = GetDlgItem(window, r.readout);
        if (!readout) continue;
        // Equal sizes matter: a text that fills the first buffer is read back whole and still
        // compares equal.
        char text[64], shown[64];
        formatMeterPair(window, lights.font, meterMax(GetDlgItem(window, r.left)),
                        meterMax(GetDlgItem(window, r.right)), text, sizeof(text));
        // The readout repaints on every WM_SETTEXT; skip unchanged texts.
        GetWindowTextA(readout, shown, sizeof(shown));
        if (std::strcmp(text, shown) != 0) SetWindowTextA(readout, text);
    }
}

// Any id other than the sidechain readout's means the output pair. The right meter's id must
// directly follow the left one's. Only the meters are told; the readout's text follows with the
// next showMeterReading.
void resetMeterPeaks(HWND window, int id) {
    const int left = id == kIdReadoutSidechain ? kIdMeterSidechainL : kIdMeterOutputL;
    if (HWND meter = GetDlgItem(window, left)) SendMessageA(meter, MTRM_RESETMAX, 0, 0);
    if (HWND meter = GetDlgItem(window, left + 1)) SendMessageA(meter, MTRM_RESETMAX, 0, 0);
}

// Both arguments index the tables unchecked, so channel must be 0 or 1 and state 0 to 2: 0 shows
// off, 1 dark red, 2 red.
void showClipLight(const EditorLights& lights, int channel, ClipLight state) {
    static const int kLights[2] = {kIdClipLightL, kIdClipLightR};
    static const int kLightFor[3] = {kLightOff, kLightDarkRed, kLightRed};
    setEditorLight(lights, kLights[channel], kLightFor[(int)state]);
}

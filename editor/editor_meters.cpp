// Meters, peak readouts, clip lights and gate-state lights, driven from the
// values processing leaves in the effect object (read once per timer tick).
#include <windows.h>

#include <cstring>

#include "controls/kit_messages.h"
#include "editor/gate_editor.h"
#include "plugin/clip_countdown.h"
#include "plugin/gate_effect.h"

namespace {

// The minimum gain at which the gate counts as fully open, and below which
// it counts as closed.
constexpr float kGateOpenGain = 0.999f;
constexpr float kGateClosedGain = 0.001f;

void setLevel(HWND meter, int32_t level) {
    if (meter) SendMessageA(meter, MTRM_SETLEVELS, (WPARAM)level, 0);
}

int32_t meterMax(HWND meter) {
    int32_t value = -9999;
    if (meter) SendMessageA(meter, MTRM_GETMAX, (WPARAM)&value, 0);
    return value;
}

}  // namespace

void GateEditor::setLight(int id, int indicator) {
    HWND light = item(id);
    if (!light || indicator < 0 || indicator >= kIndicatorCount || !indicators[indicator]) return;
    // Sent only on a change: the static control repaints on every STM_SETIMAGE.
    if (reinterpret_cast<HBITMAP>(SendMessageA(light, STM_GETIMAGE, IMAGE_BITMAP, 0)) == indicators[indicator]) return;
    SendMessageA(light, STM_SETIMAGE, IMAGE_BITMAP, reinterpret_cast<LPARAM>(indicators[indicator]));
}

void GateEditor::refreshMeters() {
    if (!window) return;
    // Once the host has stopped processing this is what silence shows.
    const MeterReading reading = gate->takeMeterReading(GetTickCount());
    const float scL = reading.scPeakL;
    const float scR = reading.scPeakR;
    const float outL = reading.outPeakL;
    const float outR = reading.outPeakR;
    const float gain = reading.minGain;

    setLevel(item(kIdMeterSidechainL), peakToTenths(scL));
    setLevel(item(kIdMeterSidechainR), peakToTenths(scR));

    setLight(kIdGateOpenLight, gain >= kGateOpenGain ? kLightGreen : kLightOff);
    setLight(kIdGateMovingLight, gain >= kGateClosedGain && gain < kGateOpenGain ? kLightYellow : kLightOff);
    setLight(kIdGateClosedLight, gain < kGateClosedGain ? kLightRed : kLightOff);

    setLevel(item(kIdMeterOutputL), peakToTenths(outL));
    setLevel(item(kIdMeterOutputR), peakToTenths(outR));

    struct Readout {
        int readout, left, right;
    };
    static const Readout kReadouts[] = {
        {kIdReadoutSidechain, kIdMeterSidechainL, kIdMeterSidechainR},
        {kIdReadoutOutput, kIdMeterOutputL, kIdMeterOutputR},
    };
    for (const Readout& r : kReadouts) {
        HWND readout = item(r.readout);
        if (!readout) continue;
        char text[64], shown[64];
        formatMeterPair(window, font, meterMax(item(r.left)), meterMax(item(r.right)), text, sizeof(text));
        // The readout repaints on every WM_SETTEXT; skip unchanged texts.
        GetWindowTextA(readout, shown, sizeof(shown));
        if (std::strcmp(text, shown) != 0) SetWindowTextA(readout, text);
    }
}

void GateEditor::updateClipLights() {
    static const int kLights[2] = {kIdClipLightL, kIdClipLightR};
    static const int kLightFor[3] = {kLightOff, kLightDarkRed, kLightRed};
    for (int channel = 0; channel < 2; ++channel) {
        int32_t& shown = gate->editorMemory.clipShown[channel];
        if (gate->clipCountdown(channel, shown)) setLight(kLights[channel], kLightFor[(int)clipLightFor(shown)]);
    }
}

void GateEditor::onClipLightClick() { gate->clearClipCounts(); }

void GateEditor::onReadoutClick(int id) {
    const int left = id == kIdReadoutSidechain ? kIdMeterSidechainL : kIdMeterOutputL;
    if (HWND meter = item(left)) SendMessageA(meter, MTRM_RESETMAX, 0, 0);
    if (HWND meter = item(left + 1)) SendMessageA(meter, MTRM_RESETMAX, 0, 0);
    refreshMeters();
}

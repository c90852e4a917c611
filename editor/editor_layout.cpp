// What the editor's main window holds: the table of its 42 child windows
// with their classes, ids, places, styles and set-up, and the refresh of the
// controls from the effect's control values.
#include <windows.h>

#include <cstdio>

#include "controls/kit_messages.h"
#include "controls/module.h"
#include "editor/gate_editor.h"
#include "plugin/gate_effect.h"

namespace {

enum ControlKind : int { kKindButton, kKindSlider, kKindEdit, kKindMeter, kKindReadout, kKindLight, kKindGraph };

struct ControlEntry {
    ControlKind kind;
    int id;
    int x, y, width, height;
    DWORD kitStyle;  // the kit's own style bits (or the STATIC styles of a light)
    const char* text;
};

// Creation order is the tab order and the z-order: keep it.
constexpr ControlEntry kControls[] = {
    {kKindButton, kIdBypassButton, 16, 16, 76, 21, 0, "Bypass"},
    {kKindButton, kIdUndoButton, 95, 16, 76, 21, 0, "Undo"},
    {kKindButton, kIdSetupButton, 174, 16, 61, 21, 0, nullptr},
    {kKindButton, kIdSetupArrow, 235, 16, 15, 21, 1, nullptr},
    {kKindButton, kIdResetButton, 253, 16, 76, 21, 0, "Reset"},
    {kKindButton, kIdPresetsButton, 332, 16, 76, 21, 1, "Presets"},
    {kKindButton, kIdHelpButton, 411, 16, 76, 21, 0, "Help"},
    {kKindMeter, kIdMeterSidechainL, 21, 102, 12, 152, 0x9, nullptr},
    {kKindMeter, kIdMeterSidechainR, 51, 102, 12, 152, 0x9, nullptr},
    {kKindReadout, kIdReadoutSidechain, 16, 85, 52, 11, 0x101, nullptr},
    {kKindEdit, kIdThresholdEdit, 20, 58, 40, 21, 0x87, nullptr},
    {kKindSlider, kIdThresholdSlider, 33, 99, 18, 160, 1, nullptr},
    {kKindEdit, kIdDepthEdit, 80, 58, 40, 21, 0x87, nullptr},
    {kKindSlider, kIdDepthSlider, 83, 85, 23, 172, 1, nullptr},
    {kKindEdit, kIdLowcutEdit, 189, 48, 40, 21, 0x87, nullptr},
    {kKindSlider, kIdLowcutSlider, 251, 52, 132, 20, 0, nullptr},
    {kKindEdit, kIdHighcutEdit, 189, 71, 40, 21, 0x87, nullptr},
    {kKindSlider, kIdHighcutSlider, 251, 75, 132, 20, 0, nullptr},
    {kKindButton, kIdDuckButton, 297, 98, 40, 21, 0, "Duck"},
    {kKindButton, kIdPunchModeButton, 341, 98, 40, 21, 0, "Off"},
    {kKindEdit, kIdPunchLevelEdit, 325, 126, 40, 21, 0x87, nullptr},
    {kKindEdit, kIdPunchTuneEdit, 325, 149, 40, 21, 0x86, nullptr},
    {kKindEdit, kIdAttackEdit, 189, 177, 40, 21, 0x86, nullptr},
    {kKindSlider, kIdAttackSlider, 251, 181, 132, 20, 0, nullptr},
    {kKindEdit, kIdHoldEdit, 189, 200, 40, 21, 0x86, nullptr},
    {kKindSlider, kIdHoldSlider, 251, 204, 132, 20, 0, nullptr},
    {kKindEdit, kIdReleaseEdit, 189, 223, 40, 21, 0x86, nullptr},
    {kKindSlider, kIdReleaseSlider, 251, 227, 132, 20, 0, nullptr},
    {kKindEdit, kIdLookaheadEdit, 189, 246, 40, 21, 0x87, nullptr},
    {kKindSlider, kIdLookaheadSlider, 251, 250, 132, 20, 0, nullptr},
    {kKindLight, kIdGateOpenLight, 126, 98, 12, 9, SS_BITMAP | SS_NOTIFY, nullptr},
    {kKindLight, kIdGateMovingLight, 126, 129, 12, 9, SS_BITMAP | SS_NOTIFY, nullptr},
    {kKindLight, kIdGateClosedLight, 126, 161, 12, 9, SS_BITMAP | SS_NOTIFY, nullptr},
    {kKindGraph, kIdGraph, 144, 100, 144, 68, 0, nullptr},
    {kKindEdit, kIdOutputEdit, 392, 58, 40, 21, 0x87, nullptr},
    {kKindSlider, kIdOutputSlider, 401, 85, 23, 172, 1, nullptr},
    {kKindButton, kIdListenButton, 437, 58, 50, 21, 0, nullptr},
    {kKindLight, kIdClipLightL, 440, 93, 12, 9, SS_BITMAP | SS_NOTIFY, nullptr},
    {kKindLight, kIdClipLightR, 470, 93, 12, 9, SS_BITMAP | SS_NOTIFY, nullptr},
    {kKindMeter, kIdMeterOutputL, 440, 102, 12, 152, 0x9, nullptr},
    {kKindMeter, kIdMeterOutputR, 470, 102, 12, 152, 0x9, nullptr},
    {kKindReadout, kIdReadoutOutput, 435, 81, 52, 11, 0x101, nullptr},
};
static_assert(sizeof(kControls) / sizeof(kControls[0]) == 42, "the editor has 42 child windows");

const char* className(ControlKind kind) {
    switch (kind) {
    case kKindButton: return kPushButtonClass;
    case kKindSlider: return kSliderClass;
    case kKindEdit: return kEditClass;
    case kKindMeter: return kMeterClass;
    case kKindReadout: return kStaticTextClass;
    case kKindLight: return "STATIC";
    case kKindGraph: return kGraphClass;
    }
    return "STATIC";
}

// Ranges of the nine sliders, in the order setSliderRanges sends them.
struct SliderRange {
    int id;
    int32_t minimum, maximum;
};
constexpr SliderRange kSliderRanges[] = {
    {kIdLowcutSlider, 0, 301},   {kIdHighcutSlider, 1, 301},   {kIdThresholdSlider, -600, 0},
    {kIdAttackSlider, 0, 9999},  {kIdHoldSlider, 0, 2500},     {kIdReleaseSlider, 5, 4000},
    {kIdDepthSlider, -401, 0},   {kIdOutputSlider, -300, 0},   {kIdLookaheadSlider, 0, 400},
};

constexpr const char* kReadoutStart = "-Inf    -Inf";

void setFieldText(HWND control, const char* text) {
    if (control) SetWindowTextA(control, text);
}

void setTenths(HWND control, int32_t value, int32_t floor) {
    char text[32];
    formatTenths(value, floor, text, sizeof(text));
    setFieldText(control, text);
}

void setNumber(HWND control, int32_t value) {
    char text[32];
    std::snprintf(text, sizeof(text), "%d", value);
    setFieldText(control, text);
}

// Enables a field, repainting it at once when its state changes.
void enableField(HWND field, bool enabled) {
    if (!field || (IsWindowEnabled(field) != FALSE) == enabled) return;
    EnableWindow(field, enabled ? TRUE : FALSE);
    InvalidateRect(field, nullptr, FALSE);
    UpdateWindow(field);
}

}  // namespace

void GateEditor::createControls() {
    for (const ControlEntry& entry : kControls) {
        DWORD style = WS_CHILD | WS_VISIBLE | entry.kitStyle;
        if (entry.kind == kKindButton || entry.kind == kKindSlider || entry.kind == kKindEdit) style |= WS_TABSTOP;
        // Meters and the system's static windows draw without the skin.
        void* parameter = (entry.kind == kKindMeter || entry.kind == kKindLight) ? nullptr : background;
        HWND control = CreateWindowExA(0, className(entry.kind), "", style, entry.x, entry.y, entry.width,
                                       entry.height, window, reinterpret_cast<HMENU>((INT_PTR)entry.id),
                                       moduleInstance, parameter);
        if (!control) continue;

        switch (entry.kind) {
        case kKindButton:
            SendMessageA(control, BTNM_SETIMAGES, (WPARAM)images[kImageButtonNormal],
                         (LPARAM)images[kImageButtonPressed]);
            break;
        case kKindEdit:
            SendMessageA(control, WM_SETFONT, (WPARAM)GetStockObject(DEFAULT_GUI_FONT), 0);
            SendMessageA(control, EDFM_SETIMAGE, (WPARAM)images[kImageEditFace], 0);
            break;
        case kKindMeter:
            SendMessageA(control, MTRM_SETIMAGES, (WPARAM)images[kImageMeterUnlit], (LPARAM)images[kImageMeterLit]);
            SendMessageA(control, MTRM_SETRANGE, (WPARAM)-600, 0);
            SendMessageA(control, MTRM_SETFALL, 20, 0);
            break;
        case kKindReadout:
            SendMessageA(control, WM_SETFONT, (WPARAM)font, 0);
            SetWindowTextA(control, kReadoutStart);
            break;
        default:
            break;
        }

        switch (entry.id) {
        case kIdBypassButton:
            SendMessageA(control, BTNM_SETLIT, gate->bypass.load(std::memory_order_relaxed) ? 1 : 0, 0);
            break;
        case kIdSetupButton: {
            SendMessageA(control, BTNM_SETIMAGES, (WPARAM)images[kImageSetupNormal],
                         (LPARAM)images[kImageSetupPressed]);
            RECT insets = {0, 0, 1, 0};
            SendMessageA(control, BTNM_SETINSETS, (WPARAM)&insets, 0);
            SetWindowTextA(control, gate->activeSetup == 1 ? "Setup B" : "Setup A");
            break;
        }
        case kIdSetupArrow: {
            SendMessageA(control, BTNM_SETIMAGES, (WPARAM)images[kImageArrowNormal],
                         (LPARAM)images[kImageArrowPressed]);
            RECT insets = {-2, 0, 0, 0};
            SendMessageA(control, BTNM_SETINSETS, (WPARAM)&insets, 0);
            break;
        }
        case kIdDuckButton:
        case kIdPunchModeButton:
            SendMessageA(control, BTNM_SETIMAGES, (WPARAM)images[kImageSmallButton],
                         (LPARAM)images[kImageSmallButton]);
            break;
        case kIdListenButton:
            SendMessageA(control, BTNM_SETIMAGES, (WPARAM)images[kImageWideNormal],
                         (LPARAM)images[kImageWidePressed]);
            break;
        case kIdThresholdSlider:
            SendMessageA(control, SLDM_SETTHUMBIMAGE, (WPARAM)images[kImageThumbTall], 0);
            SendMessageA(control, SLDM_SETTHUMBIMAGE, (WPARAM)images[kImageThumbShort], 0);
            SendMessageA(control, SLDM_SETTHUMBLENGTH, 13, 0);
            SendMessageA(control, SLDM_SETTRACK, 0, 0);
            break;
        case kIdDepthSlider:
            SendMessageA(control, SLDM_SETTHUMBIMAGE, (WPARAM)images[kImageThumbTall], 0);
            SendMessageA(control, SLDM_SETTICKSTEP, 30, 0);
            break;
        case kIdOutputSlider:
            SendMessageA(control, SLDM_SETTHUMBIMAGE, (WPARAM)images[kImageThumbTall], 0);
            break;
        case kIdLowcutSlider:
        case kIdHighcutSlider:
            SendMessageA(control, SLDM_SETTHUMBIMAGE, (WPARAM)images[kImageThumbHorizontal], 0);
            SendMessageA(control, SLDM_SETTICKSTEP, 25, 0);
            break;
        case kIdAttackSlider:
        case kIdReleaseSlider:
            SendMessageA(control, SLDM_SETTHUMBIMAGE, (WPARAM)images[kImageThumbHorizontal], 0);
            SendMessageA(control, SLDM_SETTICKSTEP, 500, 0);
            SendMessageA(control, SLDM_SETACCEL, 1, 0);
            break;
        case kIdHoldSlider:
            SendMessageA(control, SLDM_SETTHUMBIMAGE, (WPARAM)images[kImageThumbHorizontal], 0);
            SendMessageA(control, SLDM_SETTICKSTEP, 250, 0);
            SendMessageA(control, SLDM_SETACCEL, 1, 0);
            break;
        case kIdLookaheadSlider:
            SendMessageA(control, SLDM_SETTHUMBIMAGE, (WPARAM)images[kImageThumbHorizontal], 0);
            break;
        default:
            break;
        }
        // A button repaints at once on a new caption: set it once its faces
        // are final, or the first picture shows the wrong face until the
        // next repaint.
        if (entry.kind == kKindButton && entry.text) SetWindowTextA(control, entry.text);
    }
}

void GateEditor::setSliderRanges() {
    for (const SliderRange& range : kSliderRanges)
        if (HWND slider = item(range.id)) SendMessageA(slider, SLDM_SETRANGE, (WPARAM)range.minimum, (LPARAM)range.maximum);
}

void GateEditor::updatePunchControls() {
    const int32_t mode = gate->getControl(kPunchMode);
    enableField(item(kIdPunchLevelEdit), mode != 0);
    enableField(item(kIdPunchTuneEdit), mode == 2);
}

void GateEditor::refreshControls(int id) {
    if (!window) return;
    updatePunchControls();
    auto wants = [id](int first, int second) { return id == 0 || id == first || id == second; };
    auto position = [this](int slider, int32_t k) {
        if (HWND control = item(slider)) SendMessageA(control, SLDM_SETPOS, (WPARAM)k, 1);
    };
    HWND graph = item(kIdGraph);
    bool graphChanged = false;
    auto toGraph = [&](UINT message, int32_t k) {
        if (graph) SendMessageA(graph, message, (WPARAM)k, 1);
        graphChanged = true;
    };
    if (wants(kIdLowcutEdit, kIdLowcutSlider)) {
        const int32_t k = gate->getControl(kLowcut);
        position(kIdLowcutSlider, k);
        if (k == 0)
            setFieldText(item(kIdLowcutEdit), "OFF");
        else
            setNumber(item(kIdLowcutEdit), lowcutFrequency(k));
    }
    if (wants(kIdHighcutEdit, kIdHighcutSlider)) {
        const int32_t k = gate->getControl(kHighcut);
        position(kIdHighcutSlider, k);
        if (k == 301)
            setFieldText(item(kIdHighcutEdit), "OFF");
        else
            setNumber(item(kIdHighcutEdit), highcutFrequency(k));
    }
    if (wants(kIdThresholdEdit, kIdThresholdSlider)) {
        const int32_t k = gate->getControl(kThreshold);
        position(kIdThresholdSlider, k);
        setTenths(item(kIdThresholdEdit), k, -9999);
    }
    if (wants(kIdAttackEdit, kIdAttackSlider)) {
        const int32_t k = gate->getControl(kAttack);
        position(kIdAttackSlider, k);
        toGraph(GRFM_SETATTACK, k);
        setTenths(item(kIdAttackEdit), k, -9999);
    }
    if (wants(kIdHoldEdit, kIdHoldSlider)) {
        const int32_t k = gate->getControl(kHold);
        position(kIdHoldSlider, k);
        toGraph(GRFM_SETHOLD, k);
        setNumber(item(kIdHoldEdit), k);
    }
    if (wants(kIdReleaseEdit, kIdReleaseSlider)) {
        const int32_t k = gate->getControl(kRelease);
        position(kIdReleaseSlider, k);
        toGraph(GRFM_SETRELEASE, k);
        setNumber(item(kIdReleaseEdit), k);
    }
    if (wants(kIdDepthEdit, kIdDepthSlider)) {
        const int32_t k = gate->getControl(kDepth);
        position(kIdDepthSlider, k);
        setTenths(item(kIdDepthEdit), k, -401);
    }
    if (wants(kIdLookaheadEdit, kIdLookaheadSlider)) {
        const int32_t k = gate->getControl(kLookahead);
        position(kIdLookaheadSlider, k);
        toGraph(GRFM_SETLOOKAHEAD, k);
        setTenths(item(kIdLookaheadEdit), k, -9999);
    }
    if (wants(kIdDuckButton, kIdDuckButton)) {
        const int32_t k = gate->getControl(kDuck);
        toGraph(GRFM_SETDUCK, k);
        setFieldText(item(kIdDuckButton), k == 0 ? "Normal" : "Duck");
    }
    if (wants(kIdPunchModeButton, kIdPunchModeButton)) {
        static const char* const kModes[] = {"Off", "Wide", "Tuned"};
        const int32_t k = gate->getControl(kPunchMode);
        setFieldText(item(kIdPunchModeButton), kModes[k >= 0 && k <= 2 ? k : 0]);
    }
    if (wants(kIdPunchLevelEdit, kIdPunchLevelEdit)) setTenths(item(kIdPunchLevelEdit), gate->getControl(kPunchLevel), -9999);
    if (wants(kIdPunchTuneEdit, kIdPunchTuneEdit)) setNumber(item(kIdPunchTuneEdit), gate->getControl(kPunchTune));
    if (wants(kIdOutputEdit, kIdOutputSlider)) {
        const int32_t k = gate->getControl(kOutput);
        position(kIdOutputSlider, k);
        setTenths(item(kIdOutputEdit), k, -9999);
    }
    if (wants(kIdListenButton, kIdListenButton))
        setFieldText(item(kIdListenButton), gate->getControl(kListen) == 0 ? "Audio" : "Sidech.");

    if (graphChanged && graph) {
        InvalidateRect(graph, nullptr, FALSE);
        UpdateWindow(graph);
    }
}

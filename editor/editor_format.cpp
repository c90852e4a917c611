// Texts and numbers of the editor: the id-to-parameter mapping, the controls'
// value texts and typed values (from the parameter table), meter levels and
// readouts, and the help file lookup. Everything here is free of editor state.
#include <windows.h>

#include <cmath>
#include <cstdio>
#include <cstring>

#include "controls/gdi_count.h"
#include "controls/kit_messages.h"
#include "controls/kit_scale.h"
#include "controls/module.h"
#include "editor/editor_format.h"
#include "editor/editor_ids.h"
#include "plugin/parameters.h"
#include "presets/preset_model.h"
#include "platform/registry.h"

// The parameters' controls, in the order refreshControls brings them up to date.
constexpr ParameterControls kParameterControls[kNumParams] = {
    {kLowcut, kIdLowcutEdit, kIdLowcutSlider, 0},
    {kHighcut, kIdHighcutEdit, kIdHighcutSlider, 0},
    {kThreshold, kIdThresholdEdit, kIdThresholdSlider, 0},
    {kAttack, kIdAttackEdit, kIdAttackSlider, GRFM_SETATTACK},
    {kHold, kIdHoldEdit, kIdHoldSlider, GRFM_SETHOLD},
    {kRelease, kIdReleaseEdit, kIdReleaseSlider, GRFM_SETRELEASE},
    {kDepth, kIdDepthEdit, kIdDepthSlider, 0},
    {kLookahead, kIdLookaheadEdit, kIdLookaheadSlider, GRFM_SETLOOKAHEAD},
    {kDuck, kIdDuckButton, 0, GRFM_SETDUCK},
    {kPunchMode, kIdPunchModeButton, 0, 0},
    {kPunchLevel, kIdPunchLevelEdit, 0, 0},
    {kPunchTune, kIdPunchTuneEdit, 0, 0},
    {kOutput, kIdOutputEdit, kIdOutputSlider, 0},
    {kListen, kIdListenButton, 0, 0},
};

namespace {

// Every parameter once, and every slider one above its field.
constexpr bool controlsTableIsWhole() {
    bool seen[kNumParams] = {};
    for (const ParameterControls& c : kParameterControls) {
        if (c.parameter < 0 || c.parameter >= kNumParams || seen[c.parameter]) return false;
        seen[c.parameter] = true;
        if (c.slider != 0 && c.slider != c.field + 1) return false;
    }
    return true;
}
static_assert(controlsTableIsWhole(), "each parameter has one row; a slider's id is its field's + 1");

}  // namespace

const ParameterControls* controlsOfId(int id) {
    if (id == 0) return nullptr;
    for (const ParameterControls& c : kParameterControls)
        if (id == c.field || id == c.slider) return &c;
    return nullptr;
}

const ParameterControls* controlsOfParameter(int32_t index) {
    for (const ParameterControls& c : kParameterControls)
        if (c.parameter == index) return &c;
    return nullptr;
}

int32_t parameterOfControlId(int id) {
    const ParameterControls* c = controlsOfId(id);
    return c ? c->parameter : -1;
}

int controlIdOfParameter(int32_t index) {
    const ParameterControls* c = controlsOfParameter(index);
    return c ? c->field : 0;
}

bool isSliderId(int id) {
    const ParameterControls* c = controlsOfId(id);
    return c && id == c->slider;
}

bool isEditFieldId(int id) {
    const ParameterControls* c = controlsOfId(id);
    return c && id == c->field && kParamTable[c->parameter].format != ParamFormat::Choice;
}

int32_t editorDefault(int32_t index) { return isValidParam(index) ? kParamTable[index].defaultValue : 0; }

void formatTenths(int32_t value, int32_t floor, char* text, size_t capacity) {
    if (value <= floor)
        std::snprintf(text, capacity, "-Inf.");
    else
        formatFixed(value, 1, text, capacity);
}

int32_t editTextToControl(int id, const char* text) {
    return isEditFieldId(id) ? parseControlText(parameterOfControlId(id), text) : 0;
}

int32_t peakToTenths(float peak) {
    // Silence, and anything that is not a positive number (a NaN from the
    // host's audio), shows as nothing lit.
    if (!(peak > 0.0f)) return -9999;
    const double level = std::floor(200.0 * std::log10((double)peak) + 0.5);
    if (level > 9999.0) return 9999;
    if (level < -9999.0) return -9999;
    return (int32_t)level;
}

void formatMeterPair(HWND window, HFONT font, int32_t a, int32_t b, char* text, size_t capacity) {
    char first[24], second[24];
    if (a < -999)
        std::snprintf(first, sizeof(first), "-Inf");
    else
        std::snprintf(first, sizeof(first), "%.1f", a * 0.1);
    if (b < -999)
        std::snprintf(second, sizeof(second), "-Inf");
    else
        std::snprintf(second, sizeof(second), "%.1f", b * 0.1);

    SIZE sizeA = {0, 0}, sizeB = {0, 0};
    {
        ScopedWindowDC dc(window);
        if (dc) {
            ScopedSelect keep(dc, font);
            GetTextExtentPoint32A(dc, first, (int)std::strlen(first), &sizeA);
            GetTextExtentPoint32A(dc, second, (int)std::strlen(second), &sizeB);
        }
    }
    // 47 pixels and blanks of 3 at 100 %; the readout's font grows with the size.
    const INT_PTR property = reinterpret_cast<INT_PTR>(GetPropA(window, kKitScaleProperty));
    const int scale = property > 0 ? static_cast<int>(property) : kKitScaleDefault;
    int blanks = (kitScaled(47, scale) - sizeA.cx - sizeB.cx) / kitScaled(3, scale);
    if (blanks < 1) blanks = 1;
    std::snprintf(text, capacity, "%s%*s%s", first, blanks, "", second);
}

void findHelpFile(char* path, size_t capacity) {
    // By the same rule as the preset library: "PluginPath", the registered
    // module path, then the module's own folder.
    findPluginFolderFile(kPresetIdentity, kHelpFileName, (HMODULE)moduleInstance, path, capacity);
}

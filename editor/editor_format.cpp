// Texts and numbers of the editor: the id-to-parameter mapping, value
// formatting and parsing, meter levels and readouts, preset data texts and
// the help file lookup. Everything here is free of editor state.
#include <windows.h>

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "controls/gdi_count.h"
#include "controls/module.h"
#include "editor/gate_editor.h"
#include "plugin/parameters.h"
#include "presets/preset_model.h"
#include "platform/registry.h"

namespace {

// Edit-field (or button) id of each parameter, in parameter order.
constexpr int kParameterIds[kNumParams] = {
    kIdLowcutEdit, kIdHighcutEdit,     kIdThresholdEdit,  kIdAttackEdit,   kIdHoldEdit,
    kIdReleaseEdit, kIdDepthEdit,      kIdDuckButton,     kIdPunchModeButton, kIdPunchLevelEdit,
    kIdPunchTuneEdit, kIdOutputEdit,   kIdListenButton,   kIdLookaheadEdit,
};

constexpr int64_t kSaturation = 2147483647;

// Accumulates one decimal digit, sticking at kSaturation.
int64_t pushDigit(int64_t value, int digit) {
    value = value * 10 + digit;
    return value > kSaturation ? kSaturation : value;
}

// Frequency typed in Hz to a filter step: 100 log10(f / 20), rounded. A
// frequency of 0 or below is minus infinity, which clamps to the lowest step.
int32_t frequencyToStep(int32_t hertz) {
    if (hertz <= 0) return INT32_MIN / 2;
    const double step = std::floor(100.0 * std::log10(0.05 * (double)hertz) + 0.5);
    return (int32_t)step;  // |step| < 1000 for every int frequency
}

constexpr const char* kHelpFileName = "CorvaneqvGate.chm";

}  // namespace

int32_t parameterOfControlId(int id) {
    switch (id) {
    case kIdLowcutEdit: case kIdLowcutSlider: return kLowcut;
    case kIdHighcutEdit: case kIdHighcutSlider: return kHighcut;
    case kIdThresholdEdit: case kIdThresholdSlider: return kThreshold;
    case kIdAttackEdit: case kIdAttackSlider: return kAttack;
    case kIdHoldEdit: case kIdHoldSlider: return kHold;
    case kIdReleaseEdit: case kIdReleaseSlider: return kRelease;
    case kIdDepthEdit: case kIdDepthSlider: return kDepth;
    case kIdDuckButton: return kDuck;
    case kIdPunchModeButton: return kPunchMode;
    case kIdPunchLevelEdit: return kPunchLevel;
    case kIdPunchTuneEdit: return kPunchTune;
    case kIdOutputEdit: case kIdOutputSlider: return kOutput;
    case kIdListenButton: return kListen;
    case kIdLookaheadEdit: case kIdLookaheadSlider: return kLookahead;
    default: return -1;
    }
}

int controlIdOfParameter(int32_t index) { return isValidParam(index) ? kParameterIds[index] : 0; }

int32_t editorDefault(int32_t index) { return isValidParam(index) ? kParamTable[index].defaultValue : 0; }

void formatTenths(int32_t value, int32_t floor, char* text, size_t capacity) {
    if (value <= floor) {
        std::snprintf(text, capacity, "-Inf.");
        return;
    }
    // The magnitude as unsigned, so that the most negative int has one too.
    const uint32_t magnitude = value < 0 ? 0u - (uint32_t)value : (uint32_t)value;
    std::snprintf(text, capacity, "%s%u.%u", value < 0 ? "-" : "", magnitude / 10, magnitude % 10);
}

int32_t parseFixed(const char* text, int decimals) {
    if (!text) return 0;
    const unsigned char* p = reinterpret_cast<const unsigned char*>(text);
    while (*p && std::isspace(*p)) ++p;
    bool negative = false;
    if (*p == '-') {
        negative = true;
        ++p;
    }
    int64_t value = 0;
    while (*p >= '0' && *p <= '9') value = pushDigit(value, *p++ - '0');
    for (int i = 0; i < decimals; ++i) value = pushDigit(value, 0);
    if (*p == '.' && decimals > 0) {
        ++p;
        // Exactly `decimals` fraction digits; a non-digit counts as 0 and
        // ends the reading, further digits are ignored.
        int64_t fraction = 0;
        bool reading = true;
        for (int i = 0; i < decimals; ++i) {
            int digit = 0;
            if (reading && *p >= '0' && *p <= '9')
                digit = *p++ - '0';
            else
                reading = false;
            fraction = fraction * 10 + digit;
        }
        value += fraction;
        if (value > kSaturation) value = kSaturation;
    }
    return (int32_t)(negative ? -value : value);
}

int32_t editTextToControl(int id, const char* text) {
    switch (id) {
    case kIdLowcutEdit: {
        const int32_t step = frequencyToStep(parseFixed(text, 0));
        return step == INT32_MIN / 2 ? step : step + 1;
    }
    case kIdHighcutEdit:
        return frequencyToStep(parseFixed(text, 0));
    case kIdDepthEdit:
        if (_stricmp(text, "-Inf.") == 0) return kParamTable[kDepth].minValue;
        return parseFixed(text, 1);
    case kIdThresholdEdit:
    case kIdAttackEdit:
    case kIdPunchLevelEdit:
    case kIdLookaheadEdit:
    case kIdOutputEdit:
        return parseFixed(text, 1);
    case kIdHoldEdit:
    case kIdReleaseEdit:
    case kIdPunchTuneEdit:
        return parseFixed(text, 0);
    default:
        return 0;
    }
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
    int blanks = (47 - sizeA.cx - sizeB.cx) / 3;
    if (blanks < 1) blanks = 1;
    std::snprintf(text, capacity, "%s%*s%s", first, blanks, "", second);
}

int readPresetValues(const char* text, int32_t values[14]) {
    if (!text) return 0;
    const unsigned char* p = reinterpret_cast<const unsigned char*>(text);
    int count = 0;
    while (count < 14) {
        if (count > 0) {
            if (*p != ',') break;
            ++p;
        }
        // As "%d": leading white space, an optional sign, at least one digit.
        while (*p && std::isspace(*p)) ++p;
        bool negative = false;
        if (*p == '-' || *p == '+') negative = *p++ == '-';
        if (!(*p >= '0' && *p <= '9')) break;
        int64_t value = 0;
        while (*p >= '0' && *p <= '9') value = pushDigit(value, *p++ - '0');
        values[count++] = (int32_t)(negative ? -value : value);
    }
    return count;
}

void findHelpFile(char* path, size_t capacity) {
    // By the same rule as the preset library: "PluginPath", the registered
    // module path, then the module's own folder.
    findPluginFolderFile(kPresetIdentity, kHelpFileName, (HMODULE)moduleInstance, path, capacity);
}

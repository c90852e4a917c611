// The parameter table and the two value forms of every parameter: the
// normalised value (0..1, what the host holds) and the control value (an
// integer in the parameter's own unit, what the editor, presets and DSP use).
#pragma once

#include <cstddef>
#include <cstdint>

enum ParamIndex : int32_t {
    kLowcut = 0,
    kHighcut,
    kThreshold,
    kAttack,
    kHold,
    kRelease,
    kDepth,
    kDuck,
    kPunchMode,
    kPunchLevel,
    kPunchTune,
    kOutput,
    kListen,
    kLookahead,
    kNumParams
};

enum class ParamKind : uint8_t { Ranged, Switch, PunchMode };

struct ParamInfo {
    const char* name;   // reported to the host
    const char* label;  // unit text
    int32_t minValue;
    int32_t maxValue;
    int32_t defaultValue;
    ParamKind kind;
};

extern const ParamInfo kParamTable[kNumParams];

constexpr bool isValidParam(int32_t index) { return index >= 0 && index < kNumParams; }

// Rounds half up from double precision; no clamping (callers clamp).
int32_t normalisedToControl(int32_t index, float value);
// (n - min) * single-precision 1/(max - min), rounded to single precision.
float controlToNormalised(int32_t index, int32_t n);
// Clamps into the parameter's control range.
int32_t clampControl(int32_t index, int32_t n);
// Clamps a host value into 0..1; NaN becomes 0.
float sanitiseNormalised(float value);

// Cutoff frequencies of the two filter steps, in Hz.
int32_t lowcutFrequency(int32_t n);   // floor(20 * 10^((n - 1) / 100) + 0.5)
int32_t highcutFrequency(int32_t n);  // floor(20 * 10^(n / 100) + 0.5)

// Display text for the host (e.g. "OFF", "-30.0", "-Inf.", "Tuned").
void formatParamDisplay(int32_t index, int32_t n, char* text, size_t capacity);

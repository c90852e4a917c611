// The parameter table and the two value forms of every parameter: the
// normalised value (0..1, what the host holds) and the control value (an
// integer in the parameter's own unit, what the editor, presets and DSP use).
#pragma once

#include <cstddef>
#include <cstdint>

#include "dsp/control_values.h"  // ParamIndex, the control ranges and off values

// How a control value reads as text.
enum class ParamFormat : uint8_t {
    Number,  // n scaled by 10^-decimals: with 1 decimal the control value counts tenths
    Cutoff,  // the cutoff in Hz of filter step n - stepOffset (dsp/control_values.h)
    Choice,  // one text per control value, from minValue up
};

// Everything the rest of the plug-in knows about a parameter. The ranges, off
// values and filter steps are the engine's own (dsp/control_values.h); the host's
// texts, the default program, the editor's slider ranges, defaults, texts and
// typed values, and the preset texts are all derived from these rows.
struct ParamInfo {
    ParamIndex index;   // the row's place in kParamTable (checked when compiling)
    const char* name;   // reported to the host
    const char* label;  // unit text
    int32_t minValue;
    int32_t maxValue;
    int32_t defaultValue;
    ParamFormat format;
    int32_t decimals;    // Number: decimals shown
    int32_t stepOffset;  // Cutoff: control value n is filter step n - stepOffset
    bool hasOff;         // offValue shows as offText instead of a number
    int32_t offValue;
    const char* offText;
    const char* const* texts;       // Choice: display texts, one per value
    const char* const* shortTexts;  // Choice: the same for narrow places (the editor's buttons)
    int32_t textCount;              // Choice: entries of texts and of shortTexts
};

extern const ParamInfo kParamTable[kNumParams];

// The control values of PunchMode ("Off", "Wide", "Tuned").
enum PunchModeValue : int32_t { kPunchOff = 0, kPunchWide = 1, kPunchTuned = 2 };

constexpr bool isValidParam(int32_t index) { return index >= 0 && index < kNumParams; }

// n = floor(min + v * (max - min) + 0.5) in double precision from the single-
// precision v (rounding half up); no clamping (callers clamp).
int32_t normalisedToControl(int32_t index, float value);
// (n - min) * single-precision 1/(max - min), rounded to single precision.
float controlToNormalised(int32_t index, int32_t n);
// The normalised value of the default program: the float nearest
// (default - min) / (max - min).
float defaultNormalised(int32_t index);
// Clamps into the parameter's control range (the engine's own clamp).
int32_t clampControl(int32_t index, int32_t n);
// The choice after n, from the last back to the first (a parameter button's click).
int32_t nextChoice(int32_t index, int32_t n);
// Clamps a host value into 0..1; NaN becomes 0.
float sanitiseNormalised(float value);

// Cutoff frequency in Hz of a Cutoff parameter's control value n (0 for
// other parameters), held within the int range.
int32_t cutoffFrequency(int32_t index, int32_t n);
int32_t lowcutFrequency(int32_t n);   // floor(20 * 10^((n - 1) / 100) + 0.5)
int32_t highcutFrequency(int32_t n);  // floor(20 * 10^(n / 100) + 0.5)

// Display text for the host (e.g. "OFF", "-30.0", "-Inf.", "Tuned"):
// numbers with printf's "%.1f" or "%d".
void formatParamDisplay(int32_t index, int32_t n, char* text, size_t capacity);
// The text a control shows in the editor: the display text, with numbers in
// fixed point (formatFixed, free of the C library's locale) and the short
// texts of choices ("Sidech." for "Sidechain").
void formatControlText(int32_t index, int32_t n, char* text, size_t capacity);
// The control value a typed text gives (no clamping): a number with the
// parameter's decimals (parseFixed), a frequency in Hz for the filters, the
// off text in any letter case where a number has one; 0 for choices. A
// frequency of 0 or a text that does not begin with a number is minus
// infinity, which clamps to the lowest control value.
int32_t parseControlText(int32_t index, const char* text);

// "[-]units.fraction" of a value scaled by 10^decimals: -600 with 1 gives
// "-60.0", 5 gives "0.5"; with 0 decimals "%d".
void formatFixed(int32_t value, int32_t decimals, char* text, size_t capacity);
// Reads an optional minus sign and decimal digits with up to `decimals`
// fraction digits into an integer scaled by 10^decimals; stops quietly at the
// first character that does not fit. Long digit strings saturate at the int
// range instead of overflowing.
int32_t parseFixed(const char* text, int decimals);
// A frequency in Hz to the nearest filter step: floor(100 log10(f / 20) + 0.5);
// kMinusInfinityStep for 0 Hz or less.
constexpr int32_t kMinusInfinityStep = INT32_MIN / 2;
int32_t frequencyToStep(int32_t hertz);

// Preset data text: the fourteen control values in parameter order, written
// as "%d,%d,...,%d". formatPresetValues needs a buffer of at least
// kPresetTextCapacity bytes to hold any values.
constexpr size_t kPresetTextCapacity = kNumParams * 12;
void formatPresetValues(const int32_t values[kNumParams], char* text, size_t capacity);
// Reads up to kNumParams comma-separated integers ("%d,%d,...") from a preset
// data text, saturating overlong numbers; returns how many were read.
int readPresetValues(const char* text, int32_t values[kNumParams]);

// What the gate engine knows of the parameters: their indices, the range of
// each control value, the values that switch a stage off, and the cutoff
// frequency of a filter step. The parameter table (plugin/parameters.cpp)
// takes them from here, so that the engine and everything that shows or
// parses a value agree.
#pragma once

#include <cmath>
#include <cstdint>

// Parameter index: the order in which the host, the program record, the
// presets and the engine see the parameters.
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

constexpr int32_t kLowcutOff = 0;     // Lowcut control value: filter off ("OFF")
constexpr int32_t kHighcutOff = 301;  // Highcut control value: filter off ("OFF")
constexpr int32_t kDepthOff = -401;   // Depth control value: gain 0 ("-Inf.")

// Lowcut control value n is filter step n - 1, Highcut control value n is
// step n, so equal control values do not mean equal frequencies.
constexpr int32_t kLowcutStepOffset = 1;
constexpr int32_t kHighcutStepOffset = 0;

// The range of each parameter's control value, in parameter-index order.
struct ControlRange {
    int32_t minValue;
    int32_t maxValue;
};

constexpr ControlRange kControlRanges[kNumParams] = {
    {kLowcutOff, 301},   // Lowcut: off, then filter steps 0..300
    {1, kHighcutOff},    // Highcut: filter steps 1..300, then off
    {-600, 0},           // Threshold, tenths of dB
    {0, 9999},           // Attack, tenths of ms
    {0, 2500},           // Hold, ms
    {5, 4000},           // Release, ms
    {kDepthOff, 0},      // Depth, tenths of dB; the lowest is off
    {0, 1},              // Duck
    {0, 2},              // PunchMode: off, wide, tuned
    {0, 200},            // PunchLevel, tenths of dB
    {20, 16000},         // PunchTune, Hz
    {-300, 0},           // Output, tenths of dB
    {0, 1},              // Listen
    {0, 400},            // Lookahead, tenths of ms
};

// A control value held within its parameter's range (an invalid index
// leaves it as it is).
constexpr int32_t clampToControlRange(int32_t index, int32_t n) {
    if (index < 0 || index >= kNumParams) return n;
    const ControlRange& r = kControlRanges[index];
    return n < r.minValue ? r.minValue : n > r.maxValue ? r.maxValue : n;
}

// Cutoff of a filter step in Hz: floor(20 * 10^(step * 0.01) + 0.5), the
// constants in single precision and the arithmetic in double; a whole number.
// Step 0 is 20 Hz, step 300 is 20 kHz.
inline double filterStepFrequency(int32_t step) {
    return std::floor((double)20.0f * std::pow(10.0, (double)step * (double)0.01f) + (double)0.5f);
}

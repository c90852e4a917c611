// The control values that mean something of their own to the gate engine:
// the values that switch a stage off, and the cutoff frequency of a filter
// step. The parameter table (plugin/parameters.cpp) takes them from here, so
// that the engine and everything that shows or parses a value agree.
#pragma once

#include <cmath>
#include <cstdint>

constexpr int32_t kLowcutOff = 0;     // Lowcut control value: filter off ("OFF")
constexpr int32_t kHighcutOff = 301;  // Highcut control value: filter off ("OFF")
constexpr int32_t kDepthOff = -401;   // Depth control value: gain 0 ("-Inf.")

// Lowcut control value n is filter step n - 1, Highcut control value n is
// step n, so equal control values do not mean equal frequencies.
constexpr int32_t kLowcutStepOffset = 1;
constexpr int32_t kHighcutStepOffset = 0;

// Cutoff of a filter step in Hz: floor(20 * 10^(step * 0.01) + 0.5), the
// constants in single precision and the arithmetic in double; a whole number.
// Step 0 is 20 Hz, step 300 is 20 kHz.
inline double filterStepFrequency(int32_t step) {
    return std::floor((double)20.0f * std::pow(10.0, (double)step * (double)0.01f) + (double)0.5f);
}

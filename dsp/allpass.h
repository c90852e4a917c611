// The allpass sections the sidechain filters and the tuned punch band are
// built from, as one-sample steps on an AllpassState. All arithmetic is single
// precision in the order written: every build must produce the same bits.
//
//   first-order:  y1st <- c*(x - y1st) + x1
//   second-order: y2nd <- a2*(x - y2) + a1*(x1 - y1) + x2, then shift x and y
//
// The first-order step reads x1 before the second-order step moves it on, so
// a filter that uses both runs firstOrder before secondOrder on one state.
#pragma once

#include "dsp/gate_state.h"

inline float allpassFirstOrder(AllpassState& s, float c, float x) {
    s.y1st = c * (x - s.y1st) + s.x1;
    return s.y1st;
}

inline float allpassSecondOrder(AllpassState& s, const AllpassCoefficients& k, float x) {
    const float y = k.a2 * (x - s.y2) + k.a1 * (s.x1 - s.y1) + s.x2;
    s.y2nd = y;
    s.y2 = s.y1;
    s.x2 = s.x1;
    s.x1 = x;
    s.y1 = y;
    return y;
}

// Third-order Butterworth highpass at the coefficients' frequency.
inline float lowcutStep(AllpassState& s, const AllpassCoefficients& k, float x) {
    const float a = allpassFirstOrder(s, k.c, x);
    const float b = allpassSecondOrder(s, k, x);
    return (a - b) * 0.5f;
}

// Third-order Butterworth lowpass at the coefficients' frequency.
inline float highcutStep(AllpassState& s, const AllpassCoefficients& k, float x) {
    const float a = allpassFirstOrder(s, k.c, x);
    const float b = allpassSecondOrder(s, k, x);
    return (a + b) * 0.5f;
}

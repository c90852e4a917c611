// The allpass sections the sidechain filters and the tuned punch band are
// built from, run on both channels at once: a Pair holds the left value in
// lane 0 and the right value in lane 1 (lanes 2 and 3 are unused). Each lane
// is plain IEEE single-precision arithmetic in the order written, so a lane
// gives exactly the bits the scalar formula gives; the pairing only lets the
// two channels' independent recursions share instructions.
//
//   first-order:  y1st <- c*(x - y1st) + x1
//   second-order: y2nd <- a2*(x - y2) + a1*(x1 - y1) + x2, then y2 <- y1,
//                 x2 <- x1, x1 <- x, y1 <- y2nd
//
// The first-order step reads x1 before the second-order step moves it on.
// After every second-order step y2nd equals y1, so the pair state keeps one.
#pragma once

#include "dsp/gate_state.h"

typedef float Pair __attribute__((vector_size(16)));
typedef int32_t PairBits __attribute__((vector_size(16)));

inline Pair pairOf(float left, float right) { return Pair{left, right, 0.0f, 0.0f}; }
inline Pair splat(float v) { return Pair{v, v, v, v}; }
inline Pair pairAbs(Pair v) { return (Pair)((PairBits)v & PairBits{0x7FFFFFFF, 0x7FFFFFFF, 0x7FFFFFFF, 0x7FFFFFFF}); }
inline Pair pairMax(Pair a, Pair b) { return a > b ? a : b; }

struct PairCoefficients {
    Pair c, a2, a1;
};

inline PairCoefficients splat(const AllpassCoefficients& k) { return {splat(k.c), splat(k.a2), splat(k.a1)}; }

// Both channels' AllpassState records as pairs.
struct PairState {
    Pair y1st, y1, y2, x1, x2;  // y1 is also the last second-order output
};

inline PairState loadPair(const AllpassState& l, const AllpassState& r) {
    return {pairOf(l.y1st, r.y1st), pairOf(l.y1, r.y1), pairOf(l.y2, r.y2), pairOf(l.x1, r.x1), pairOf(l.x2, r.x2)};
}

inline void storePair(const PairState& p, AllpassState& l, AllpassState& r) {
    l = {p.y1st[0], p.y1[0], p.x2[0], p.x1[0], p.y2[0], p.y1[0]};
    r = {p.y1st[1], p.y1[1], p.x2[1], p.x1[1], p.y2[1], p.y1[1]};
}

inline Pair allpassFirstOrder(PairState& s, const PairCoefficients& k, Pair x) {
    s.y1st = k.c * (x - s.y1st) + s.x1;
    return s.y1st;
}

inline Pair allpassSecondOrder(PairState& s, const PairCoefficients& k, Pair x) {
    const Pair y = k.a2 * (x - s.y2) + k.a1 * (s.x1 - s.y1) + s.x2;
    s.y2 = s.y1;
    s.x2 = s.x1;
    s.x1 = x;
    s.y1 = y;
    return y;
}

// Third-order Butterworth highpass at the coefficients' frequency.
inline Pair lowcutStep(PairState& s, const PairCoefficients& k, Pair x) {
    const Pair a = allpassFirstOrder(s, k, x);
    const Pair b = allpassSecondOrder(s, k, x);
    return (a - b) * splat(0.5f);
}

// Third-order Butterworth lowpass at the coefficients' frequency.
inline Pair highcutStep(PairState& s, const PairCoefficients& k, Pair x) {
    const Pair a = allpassFirstOrder(s, k, x);
    const Pair b = allpassSecondOrder(s, k, x);
    return (a + b) * splat(0.5f);
}

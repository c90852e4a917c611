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
//
// Lanes are moved between vectors with SSE2 intrinsics, which GCC and clang
// both accept; moving and selecting lanes copies bits and rounds nothing.
#pragma once

#include <emmintrin.h>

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

// Both sidechain filters in one four-lane step: lanes 0 and 1 run the lowcut
// (left, right), lanes 2 and 3 the highcut. The lowcut's (a - b) is computed
// as a + b * -1, which IEEE arithmetic makes the same bits.
typedef PairState QuadState;

struct QuadCoefficients {
    Pair c, a2, a1, sign;
};

inline QuadCoefficients quadCoefficients(const AllpassCoefficients& low, const AllpassCoefficients& high) {
    return {Pair{low.c, low.c, high.c, high.c}, Pair{low.a2, low.a2, high.a2, high.a2},
            Pair{low.a1, low.a1, high.a1, high.a1}, Pair{-1.0f, -1.0f, 1.0f, 1.0f}};
}

inline QuadState loadQuad(const AllpassState& l0, const AllpassState& l1, const AllpassState& h0,
                          const AllpassState& h1) {
    return {Pair{l0.y1st, l1.y1st, h0.y1st, h1.y1st}, Pair{l0.y1, l1.y1, h0.y1, h1.y1},
            Pair{l0.y2, l1.y2, h0.y2, h1.y2}, Pair{l0.x1, l1.x1, h0.x1, h1.x1}, Pair{l0.x2, l1.x2, h0.x2, h1.x2}};
}

inline void storeQuad(const QuadState& q, AllpassState& l0, AllpassState& l1, AllpassState& h0, AllpassState& h1) {
    AllpassState* out[4] = {&l0, &l1, &h0, &h1};
    for (int lane = 0; lane < 4; ++lane)
        *out[lane] = {q.y1st[lane], q.y1[lane], q.x2[lane], q.x1[lane], q.y2[lane], q.y1[lane]};
}

inline Pair bothFiltersStep(QuadState& s, const QuadCoefficients& k, Pair x) {
    const PairCoefficients pc = {k.c, k.a2, k.a1};
    const Pair a = allpassFirstOrder(s, pc, x);
    const Pair b = allpassSecondOrder(s, pc, x);
    return (a + b * k.sign) * splat(0.5f);
}

// Lane selections for the skewed four-lane loop: all ones in the lanes that
// keepLanes takes from the kept state.
constexpr PairBits kHighcutLanes = {0, 0, -1, -1};  // new lowcut lanes, old highcut lanes
constexpr PairBits kLowcutLanes = {-1, -1, 0, 0};   // old lowcut lanes, new highcut lanes

// Lanes 0, 1 from x, lanes 2, 3 from lanes 0, 1 of q (the lowcut's output).
inline Pair mergeLanes(Pair x, Pair q) { return (Pair)_mm_movelh_ps((__m128)x, (__m128)q); }
// The highcut's output as a pair: lanes 2, 3 of q in lanes 0, 1, zeros above.
inline Pair upperLanes(Pair q) { return (Pair)_mm_movehl_ps(_mm_setzero_ps(), (__m128)q); }

// Lanes of keep where mask is all ones, lanes of v elsewhere.
inline Pair selectLanes(Pair v, Pair keep, PairBits mask) {
    const __m128 m = _mm_castsi128_ps((__m128i)mask);
    return (Pair)_mm_or_ps(_mm_and_ps(m, (__m128)keep), _mm_andnot_ps(m, (__m128)v));
}

// Restores the lanes of s that must not have moved, from keep.
inline void keepLanes(QuadState& s, const QuadState& keep, PairBits mask) {
    s.y1st = selectLanes(s.y1st, keep.y1st, mask);
    s.y1 = selectLanes(s.y1, keep.y1, mask);
    s.y2 = selectLanes(s.y2, keep.y2, mask);
    s.x1 = selectLanes(s.x1, keep.x1, mask);
    s.x2 = selectLanes(s.x2, keep.x2, mask);
}

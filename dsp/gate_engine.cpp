// The gate engine: derived coefficients and the audio path.
//
// Per sample: the input (plus 1e-30, which keeps the recursions out of
// denormal numbers) feeds the sidechain filters and a peak detector linked
// across both channels; the detector drives hold and a two-stage gain follower
// whose second stage is the applied gain; the gain multiplies the input delayed
// by the lookahead, optionally with a punch boost at each opening.
//
// Glossary of the block loop's state, copied from the engine's audio state
// (gate_state.h) at the start of a block and written back at its end:
//   follower     a copy of GateAudioState::follower, stepped frame by frame
//                (its fields: gate_follower.h)
//   write, read  the delay counters delayWrite and delayRead in OutputStage
//                and OutputPass, unsigned: they wrap at 2^32, a multiple of
//                the buffer size, so the masked index stays right
//
// Numbers: constants are single precision, derived values are computed in
// double precision from them and stored as float or truncated to int32; the
// sample loop is single precision throughout, in the order written (the build
// forbids contraction into fused multiply-adds), so every build produces the
// same samples. The two channels run as lanes of one vector (allpass.h),
// which changes no bit of either. Per-block decisions (filters, punch mode,
// listen, add or write) pick one of the instantiations of runBlock (one pass
// per frame) or runBlockStretched (the follower over a stretch of frames,
// the delay and the output of the stretch four frames at a time), whichever
// is faster for the block's kind; both give the same samples.
#include "dsp/gate_engine.h"

#include <cfloat>
#include <cmath>
#include <new>
#if defined(__SSE__) || defined(_M_X64) || defined(__x86_64__)
#include <xmmintrin.h>
#define GATE_HAVE_MXCSR 1
#endif

#include "dsp/allpass.h"
#include "dsp/control_values.h"
#include "dsp/gate_follower.h"

namespace {

constexpr float kDenormalGuard = 1.0e-30f;  // added to every input sample
constexpr int32_t kClipHold = 6;            // clip light counter set on a clip
// Sections tuned at or above half the sample rate are unstable; frequencies
// are held below this fraction of the rate (only rates under about 41 kHz
// ever reach it: the highest frequency a control reaches is 20 kHz).
constexpr double kMaxFrequencyRatio = 0.49;

#if GATE_HAVE_MXCSR
// The sample loop runs with a floating-point state of its own: round to
// nearest, every exception masked, and denormal results and operands taken
// as zero. Denormals appear where a recursion decays toward zero (the highcut
// after the lowcut has removed the denormal guard's offset, the punch band's
// difference in silence) and cost tens of cycles each; as zeros they change
// no audible sample. A fixed state also makes the output independent of the
// host's settings. The host's state is restored before returning.
constexpr unsigned int kEngineMxcsr = 0x1F80u | 0x8000u | 0x0040u;  // masks, FTZ, DAZ
#endif

double powerOfTen(int32_t n, float scale) { return std::pow(10.0, (double)n * (double)scale); }

// trunc toward zero into int32 for values the callers keep in range; NaN and
// negative results give 0.
int32_t truncCount(double v, int32_t limit) {
    if (!(v > 0.0)) return 0;
    if (v >= (double)limit) return limit;
    return (int32_t)v;
}

int32_t readControl(const GateState& s, int32_t index) {
    // Controls arrive clamped from the effect; a value out of range (a
    // hand-edited preset through another path) must still give sane numbers.
    return clampToControlRange(index, s.shared.control(index));
}

float followerCoefficient(double samplesTimesScale) {
    // 1 - 0.0205^(1 / time in samples); a time of 0 divides to infinity and
    // gives 1 (the follower reaches its target in one sample).
    const double exponent = (double)1000.0f / samplesTimesScale;
    return (float)(1.0 - std::pow((double)0.0205f, exponent));
}

bool isFinite(float v) { return std::fabs(v) <= FLT_MAX; }

// A state that became non-finite (an overflow from huge input samples) would
// keep the recursion poisoned for the rest of the session; it restarts at 0.
void repairState(AllpassState& st) {
    if (isFinite(st.y1st) && isFinite(st.y2nd) && isFinite(st.x1) && isFinite(st.x2) && isFinite(st.y1) &&
        isFinite(st.y2))
        return;
    st = AllpassState{};
}

enum OutputMode : int {
    kModePlain = 0,   // PunchMode 0
    kModeWide = 1,    // PunchMode 1
    kModeTuned = 2,   // PunchMode 2
    kModeListen = 3,  // Listen on: the filtered sidechain is the output
};

struct BlockSetup {
    float openLevel;
    float closedLevel;
};

// What the follower reads for the block.
GateFollowerSettings followerSettings(const GateCoefficients& c, const BlockSetup& setup) {
    return {c.thresholdGain,     c.attackCoef,  c.releaseCoef, setup.openLevel,
            setup.closedLevel,   c.punchAmount, c.holdSamples, c.punchSamples};
}

struct BlockMeters {
    float scPeakL = 0.0f, scPeakR = 0.0f;
    float outPeakL = 0.0f, outPeakR = 0.0f;
    float minGain = 1.0f;
    bool clipL = false, clipR = false;
};

// After the gate decision, for one sample frame: the lookahead delay and the
// punch boost of the block's mode under the applied gain, or with Listen on
// the filtered sidechain itself (then the delay line stands still).
template <int kMode>
struct OutputStage {
    float* delayL;
    float* delayR;
    uint32_t write, read;  // free-running delay counters
    PairCoefficients pk;   // the punch band (tuned mode)
    PairState band;

    static OutputStage load(const GateState& s) {
        const GateAudioState& a = s.audio;
        OutputStage o = {a.delayL, a.delayR, (uint32_t)a.delayWrite, (uint32_t)a.delayRead, splat(s.coefs.punchCoefs),
                         PairState{}};
        if (kMode == kModeTuned) o.band = loadPair(a.filterStates[kPunchLeft], a.filterStates[kPunchRight]);
        return o;
    }

    void store(GateState& s) const {
        if (kMode == kModeTuned) storePair(band, s.audio.filterStates[kPunchLeft], s.audio.filterStates[kPunchRight]);
        s.audio.delayWrite = (int32_t)write;
        s.audio.delayRead = (int32_t)read;
    }

    // x: the guarded input, k: the filtered sidechain.
    __attribute__((always_inline)) Pair step(Pair x, Pair k, float gain, float punch) {
        if (kMode == kModeListen) return k;
        delayL[write & kDelayMask] = x[0];
        delayR[write & kDelayMask] = x[1];
        const Pair d = pairOf(delayL[read & kDelayMask], delayR[read & kDelayMask]);
        ++write;
        ++read;
        const Pair g = splat(gain);
        if (kMode == kModePlain) return d * g;
        if (kMode == kModeWide) return d * splat(1.0f + punch) * g;
        const Pair p = allpassSecondOrder(band, pk, d);
        return (d + (d - p) * splat(punch)) * g;
    }
};

// Runs the sidechain filters over the block and hands each sample frame to
// gate(x, k, i) in order: x its input with the denormal guard, k its
// filtered sidechain. A switched-off filter's state is neither read nor
// written.
template <bool kLowcut, bool kHighcut, typename Gate>
__attribute__((always_inline)) inline void filterLoop(GateState& s, const float* inL, const float* inR,
                                                      int32_t frames, Gate&& gate) {
    AllpassState* st = s.audio.filterStates;
    const GateCoefficients& c = s.coefs;
    // A non-finite sample from upstream is taken as silence: it would
    // otherwise stay in the filter recursions for good.
    const Pair guard = splat(kDenormalGuard);
    const Pair largest = splat(FLT_MAX);
    auto input = [&](int32_t i) __attribute__((always_inline)) {
        const Pair x = pairOf(inL[i], inR[i]) + guard;
        return pairAbs(x) <= largest ? x : splat(0.0f);
    };

    if (kLowcut && kHighcut && frames >= 2) {
        // The lowcut of sample i and the highcut of sample i - 2 (whose input
        // is the lowcut's output of two steps before) run side by side in one
        // four-lane step, and the gate follows two samples behind. Two steps
        // apart, the highcut's wait for the lowcut's output is spread over
        // two samples instead of holding up every step. Every input is still
        // read before any output of the same index is written.
        QuadState lh = loadQuad(st[kLowcutLeft], st[kLowcutRight], st[kHighcutLeft], st[kHighcutRight]);
        const QuadCoefficients lhc = quadCoefficients(c.lowcutCoefs, c.highcutCoefs);
        // First two samples: the lowcut lanes only.
        Pair x2 = input(0), x1 = input(1);
        QuadState keep = lh;
        Pair q2 = bothFiltersStep(lh, lhc, x2);
        keepLanes(lh, keep, kHighcutLanes);
        keep = lh;
        Pair q1 = bothFiltersStep(lh, lhc, x1);
        keepLanes(lh, keep, kHighcutLanes);
        for (int32_t i = 2; i < frames; ++i) {
            const Pair x = input(i);
            const Pair q = bothFiltersStep(lh, lhc, mergeLanes(x, q2));
            gate(x2, upperLanes(q), i - 2);
            x2 = x1;
            x1 = x;
            q2 = q1;
            q1 = q;
        }
        // Last two samples: the highcut lanes only.
        keep = lh;
        Pair q = bothFiltersStep(lh, lhc, mergeLanes(splat(0.0f), q2));
        keepLanes(lh, keep, kLowcutLanes);
        gate(x2, upperLanes(q), frames - 2);
        keep = lh;
        q = bothFiltersStep(lh, lhc, mergeLanes(splat(0.0f), q1));
        keepLanes(lh, keep, kLowcutLanes);
        gate(x1, upperLanes(q), frames - 1);
        storeQuad(lh, st[kLowcutLeft], st[kLowcutRight], st[kHighcutLeft], st[kHighcutRight]);
        return;
    }

    // One filter, or both on a block of one sample: each in its own pair.
    const PairCoefficients lc = splat(c.lowcutCoefs);
    const PairCoefficients hc = splat(c.highcutCoefs);
    PairState low = {}, high = {};
    if (kLowcut) low = loadPair(st[kLowcutLeft], st[kLowcutRight]);
    if (kHighcut) high = loadPair(st[kHighcutLeft], st[kHighcutRight]);
    for (int32_t i = 0; i < frames; ++i) {
        const Pair x = input(i);
        Pair k = x;
        if (kLowcut) k = lowcutStep(low, lc, k);
        if (kHighcut) k = highcutStep(high, hc, k);
        gate(x, k, i);
    }
    if (kLowcut) storePair(low, st[kLowcutLeft], st[kLowcutRight]);
    if (kHighcut) storePair(high, st[kHighcutLeft], st[kHighcutRight]);
}

// The output of a stretch of frames in plain and wide mode, after the
// follower has given the stretch's gains (and punch amounts): the lookahead
// delay and the gain, four frames at a time where the delay line runs on
// without wrapping. Each lane is the per-frame arithmetic of OutputStage in
// the same order, so the samples are the same; peaks and the lowest gain are
// kept per lane and reduced at the end (larger and smaller are order-free for
// these values: never NaN, never -0). Each group reads its inputs before it
// writes the outputs of the same indices, so outputs may be the inputs.
struct OutputPass {
    float* delayL;
    float* delayR;
    uint32_t write, read;
    Pair peakL, peakR, lowest;  // four lanes each, one per frame of a group
    float tailPeakL, tailPeakR, tailLowest;
};

inline Pair loadFour(const float* p) { return (Pair)_mm_loadu_ps(p); }
inline void storeFour(float* p, Pair v) { _mm_storeu_ps(p, (__m128)v); }

// The lookahead delay over n frames: each frame's guarded input goes into
// the ring and its delayed pair comes out, four frames at a time where the
// ring runs on without wrapping (four(at, dl, dr)), else one frame at a time
// (one(at, dl, dr)); `at` counts from the first of the n frames. With a delay
// of four or more a group reads before it writes; below four its reads may
// need its own writes, so it writes first.
template <typename Four, typename One>
__attribute__((always_inline)) inline void delayFrames(OutputPass& o, const float* inL, const float* inR, int32_t n,
                                                       Four four, One one) {
    const Pair guard = splat(kDenormalGuard);
    const Pair largest = splat(FLT_MAX);
    const uint32_t lag = (o.write - o.read) & (uint32_t)kDelayMask;
    int32_t j = 0;
    while (j < n) {
        const uint32_t w = o.write & (uint32_t)kDelayMask;
        const uint32_t r = o.read & (uint32_t)kDelayMask;
        uint32_t run = (uint32_t)(n - j);
        if (run > (uint32_t)kDelaySize - w) run = (uint32_t)kDelaySize - w;
        if (run > (uint32_t)kDelaySize - r) run = (uint32_t)kDelaySize - r;
        float* wl = o.delayL + w;
        float* wr = o.delayR + w;
        const float* rl = o.delayL + r;
        const float* rr = o.delayR + r;
        int32_t t = 0;
        for (; t + 4 <= (int32_t)run; t += 4) {
            Pair xl = loadFour(inL + j + t) + guard;
            Pair xr = loadFour(inR + j + t) + guard;
            xl = pairAbs(xl) <= largest ? xl : splat(0.0f);
            xr = pairAbs(xr) <= largest ? xr : splat(0.0f);
            Pair dl, dr;
            if (lag >= 4) {
                dl = loadFour(rl + t);
                dr = loadFour(rr + t);
                storeFour(wl + t, xl);
                storeFour(wr + t, xr);
            } else {
                storeFour(wl + t, xl);
                storeFour(wr + t, xr);
                dl = loadFour(rl + t);
                dr = loadFour(rr + t);
            }
            four(j + t, dl, dr);
        }
        for (; t < (int32_t)run; ++t) {
            float xl = inL[j + t] + kDenormalGuard;
            float xr = inR[j + t] + kDenormalGuard;
            xl = std::fabs(xl) <= FLT_MAX ? xl : 0.0f;
            xr = std::fabs(xr) <= FLT_MAX ? xr : 0.0f;
            wl[t] = xl;
            wr[t] = xr;
            one(j + t, rl[t], rr[t]);
        }
        o.write += run;
        o.read += run;
        j += (int32_t)run;
    }
}

template <int kMode, bool kAdd>
__attribute__((noinline)) void outputStretch(OutputPass& o, const float* inL, const float* inR, float* outL,
                                             float* outR, int32_t n, const float* gains, const float* punches) {
    const Pair one = splat(1.0f);
    delayFrames(
        o, inL, inR, n,
        [&](int32_t at, Pair dl, Pair dr) __attribute__((always_inline)) {
            const Pair g = loadFour(gains + at);
            Pair ol, orr;
            if (kMode == kModeWide) {
                const Pair boost = one + loadFour(punches + at);
                ol = dl * boost * g;
                orr = dr * boost * g;
            } else {
                ol = dl * g;
                orr = dr * g;
            }
            o.lowest = g < o.lowest ? g : o.lowest;
            o.peakL = pairMax(pairAbs(ol), o.peakL);
            o.peakR = pairMax(pairAbs(orr), o.peakR);
            if (kAdd) {
                ol += loadFour(outL + at);
                orr += loadFour(outR + at);
            }
            storeFour(outL + at, ol);
            storeFour(outR + at, orr);
        },
        [&](int32_t at, float dl, float dr) __attribute__((always_inline)) {
            const float g = gains[at];
            float ol, orr;
            if (kMode == kModeWide) {
                const float boost = 1.0f + punches[at];
                ol = dl * boost * g;
                orr = dr * boost * g;
            } else {
                ol = dl * g;
                orr = dr * g;
            }
            if (g < o.tailLowest) o.tailLowest = g;
            const float al = std::fabs(ol), ar = std::fabs(orr);
            if (al > o.tailPeakL) o.tailPeakL = al;
            if (ar > o.tailPeakR) o.tailPeakR = ar;
            if (kAdd) {
                outL[at] += ol;
                outR[at] += orr;
            } else {
                outL[at] = ol;
                outR[at] = orr;
            }
        });
}

// Tuned mode in stretches: first the lookahead delay of the whole stretch,
// four frames at a time, into delayed (left and right of each frame side by
// side); the follower's loop then runs the punch band on them frame by frame
// and keeps its outputs in band; tunedOutputStretch forms the output.
__attribute__((noinline)) void delayStretch(OutputPass& o, const float* inL, const float* inR, int32_t n,
                                            float* delayed) {
    delayFrames(
        o, inL, inR, n,
        [&](int32_t at, Pair dl, Pair dr) __attribute__((always_inline)) {
            storeFour(delayed + 2 * at, (Pair)_mm_unpacklo_ps((__m128)dl, (__m128)dr));
            storeFour(delayed + 2 * at + 4, (Pair)_mm_unpackhi_ps((__m128)dl, (__m128)dr));
        },
        [&](int32_t at, float dl, float dr) __attribute__((always_inline)) {
            delayed[2 * at] = dl;
            delayed[2 * at + 1] = dr;
        });
}

template <bool kAdd>
__attribute__((noinline)) void tunedOutputStretch(OutputPass& o, float* outL, float* outR, int32_t n,
                                                  const float* delayed, const float* band, const float* gains,
                                                  const float* punches) {
    int32_t t = 0;
    for (; t + 4 <= n; t += 4) {
        const __m128 d01 = _mm_loadu_ps(delayed + 2 * t), d23 = _mm_loadu_ps(delayed + 2 * t + 4);
        const __m128 p01 = _mm_loadu_ps(band + 2 * t), p23 = _mm_loadu_ps(band + 2 * t + 4);
        const Pair dl = (Pair)_mm_shuffle_ps(d01, d23, 0x88), dr = (Pair)_mm_shuffle_ps(d01, d23, 0xDD);
        const Pair pl = (Pair)_mm_shuffle_ps(p01, p23, 0x88), pr = (Pair)_mm_shuffle_ps(p01, p23, 0xDD);
        const Pair g = loadFour(gains + t);
        const Pair punch = loadFour(punches + t);
        Pair ol = (dl + (dl - pl) * punch) * g;
        Pair orr = (dr + (dr - pr) * punch) * g;
        o.lowest = g < o.lowest ? g : o.lowest;
        o.peakL = pairMax(pairAbs(ol), o.peakL);
        o.peakR = pairMax(pairAbs(orr), o.peakR);
        if (kAdd) {
            ol += loadFour(outL + t);
            orr += loadFour(outR + t);
        }
        storeFour(outL + t, ol);
        storeFour(outR + t, orr);
    }
    for (; t < n; ++t) {
        const float dl = delayed[2 * t], dr = delayed[2 * t + 1];
        const float g = gains[t], punch = punches[t];
        const float ol = (dl + (dl - band[2 * t]) * punch) * g;
        const float orr = (dr + (dr - band[2 * t + 1]) * punch) * g;
        if (g < o.tailLowest) o.tailLowest = g;
        const float al = std::fabs(ol), ar = std::fabs(orr);
        if (al > o.tailPeakL) o.tailPeakL = al;
        if (ar > o.tailPeakR) o.tailPeakR = ar;
        if (kAdd) {
            outL[t] += ol;
            outR[t] += orr;
        } else {
            outL[t] = ol;
            outR[t] = orr;
        }
    }
}

inline float largestLane(Pair v, float also) {
    float m = also;
    for (int lane = 0; lane < 4; ++lane) m = v[lane] > m ? v[lane] : m;
    return m;
}

inline float smallestLane(Pair v, float also) {
    float m = also;
    for (int lane = 0; lane < 4; ++lane) m = v[lane] < m ? v[lane] : m;
    return m;
}

// Plain and wide mode: the follower runs over a stretch of frames and keeps
// its gains, then outputStretch forms the stretch's output. The stretch
// length that runs fastest depends on how long the sidechain keeps the
// follower waiting (measured with gate_bench): 12 frames with no filter, 128
// with both; with one filter the single pass (runBlock) is faster.
template <bool kLowcut, bool kHighcut, int kMode>
constexpr int32_t stretchFrames() {
    return kLowcut && kHighcut ? 128 : kMode == kModeTuned ? 64 : 12;
}

// Where the stretches pay (measured with gate_bench): with both filters in
// every build; with no filter only in 64-bit builds (the 32-bit build, with
// its eight vector registers, is faster in one pass there); with one filter
// nowhere.
template <bool kLowcut, bool kHighcut>
constexpr bool stretched() {
    return kLowcut && kHighcut ? true : !kLowcut && !kHighcut && sizeof(void*) == 8;
}

template <bool kLowcut, bool kHighcut, int kMode, bool kAdd>
void runBlockStretched(GateState& s, const BlockSetup& setup, float** inputs, float** outputs, int32_t frames,
                       BlockMeters& m) {
    const float* inL = inputs[0];
    const float* inR = inputs[1];
    float* outL = outputs[0];
    float* outR = outputs[1];
    const GateFollowerSettings settings = followerSettings(s.coefs, setup);
    GateFollower follower = s.audio.follower;
    OutputPass out = {s.audio.delayL, s.audio.delayR, (uint32_t)s.audio.delayWrite, (uint32_t)s.audio.delayRead,
                      splat(0.0f),    splat(0.0f),    splat(1.0f),
                      0.0f,           0.0f,           1.0f};
    Pair scPeak = splat(0.0f);
    constexpr int32_t kStretch = stretchFrames<kLowcut, kHighcut, kMode>();
    float gains[kStretch];
    float punches[kStretch];
    int32_t kept = 0;

    if constexpr (!kLowcut && !kHighcut && kMode != kModeTuned) {
        // Without filters the sidechain is the guarded input itself: its
        // levels and peaks are formed four frames at a time first, and the
        // follower's loop does nothing but step.
        const Pair guard = splat(kDenormalGuard);
        const Pair largest = splat(FLT_MAX);
        Pair peakL = splat(0.0f), peakR = splat(0.0f);
        float tailL = 0.0f, tailR = 0.0f;
        float levels[kStretch];
        for (int32_t at = 0; at < frames; at += kStretch) {
            const int32_t n = frames - at < kStretch ? frames - at : kStretch;
            int32_t j = 0;
            for (; j + 4 <= n; j += 4) {
                Pair xl = loadFour(inL + at + j) + guard;
                Pair xr = loadFour(inR + at + j) + guard;
                xl = pairAbs(xl) <= largest ? xl : splat(0.0f);
                xr = pairAbs(xr) <= largest ? xr : splat(0.0f);
                const Pair al = pairAbs(xl), ar = pairAbs(xr);
                peakL = pairMax(al, peakL);
                peakR = pairMax(ar, peakR);
                storeFour(levels + j, al > ar ? al : ar);
            }
            for (; j < n; ++j) {
                float xl = inL[at + j] + kDenormalGuard;
                float xr = inR[at + j] + kDenormalGuard;
                xl = std::fabs(xl) <= FLT_MAX ? xl : 0.0f;
                xr = std::fabs(xr) <= FLT_MAX ? xr : 0.0f;
                const float al = std::fabs(xl), ar = std::fabs(xr);
                tailL = al > tailL ? al : tailL;
                tailR = ar > tailR ? ar : tailR;
                levels[j] = al > ar ? al : ar;
            }
            for (j = 0; j < n; ++j) {
                follower.step(levels[j], settings);
                gains[j] = follower.gainStage2;
                if (kMode == kModeWide) punches[j] = follower.punchNow;
            }
            outputStretch<kMode, kAdd>(out, inL + at, inR + at, outL + at, outR + at, n, gains, punches);
        }
        scPeak = Pair{largestLane(peakL, tailL), largestLane(peakR, tailR), 0.0f, 0.0f};
    } else if constexpr (kMode == kModeTuned) {
        const PairCoefficients pk = splat(s.coefs.punchCoefs);
        PairState bandState = loadPair(s.audio.filterStates[kPunchLeft], s.audio.filterStates[kPunchRight]);
        float delayed[2 * kStretch];
        float band[2 * kStretch];
        int32_t n = 0;
        filterLoop<kLowcut, kHighcut>(s, inL, inR, frames, [&](Pair, Pair k, int32_t i)
                                                               __attribute__((always_inline)) {
            if (kept == 0) {
                // The stretch's inputs are all unread by the outputs yet.
                n = frames - i < kStretch ? frames - i : kStretch;
                delayStretch(out, inL + i, inR + i, n, delayed);
            }
            const Pair ak = pairAbs(k);
            scPeak = pairMax(ak, scPeak);
            follower.step(ak[0] > ak[1] ? ak[0] : ak[1], settings);
            gains[kept] = follower.gainStage2;
            punches[kept] = follower.punchNow;
            // Both channels' samples of the frame in one 64-bit load and store.
            const Pair d = (Pair)_mm_loadl_pi(_mm_setzero_ps(), (const __m64*)(delayed + 2 * kept));
            const Pair p = allpassSecondOrder(bandState, pk, d);
            _mm_storel_pi((__m64*)(band + 2 * kept), (__m128)p);
            if (++kept == n) {
                const int32_t at = i + 1 - n;
                tunedOutputStretch<kAdd>(out, outL + at, outR + at, n, delayed, band, gains, punches);
                kept = 0;
            }
        });
        storePair(bandState, s.audio.filterStates[kPunchLeft], s.audio.filterStates[kPunchRight]);
    } else {
        filterLoop<kLowcut, kHighcut>(s, inL, inR, frames, [&](Pair, Pair k, int32_t i)
                                                               __attribute__((always_inline)) {
            // One detector for both channels: both always get the same gain.
            const Pair ak = pairAbs(k);
            scPeak = pairMax(ak, scPeak);
            follower.step(ak[0] > ak[1] ? ak[0] : ak[1], settings);
            gains[kept] = follower.gainStage2;
            if (kMode == kModeWide) punches[kept] = follower.punchNow;
            if (++kept == kStretch) {
                const int32_t at = i + 1 - kStretch;
                outputStretch<kMode, kAdd>(out, inL + at, inR + at, outL + at, outR + at, kStretch, gains, punches);
                kept = 0;
            }
        });
        if (kept > 0) {
            const int32_t at = frames - kept;
            outputStretch<kMode, kAdd>(out, inL + at, inR + at, outL + at, outR + at, kept, gains, punches);
        }
    }

    s.audio.follower = follower;
    s.audio.delayWrite = (int32_t)out.write;
    s.audio.delayRead = (int32_t)out.read;

    m.scPeakL = scPeak[0];
    m.scPeakR = scPeak[1];
    m.outPeakL = largestLane(out.peakL, out.tailPeakL);
    m.outPeakR = largestLane(out.peakR, out.tailPeakR);
    m.minGain = smallestLane(out.lowest, out.tailLowest);
    m.clipL = m.outPeakL > 1.0f;
    m.clipR = m.outPeakR > 1.0f;
}

// One block with the block's decisions fixed: the filters, the output mode
// and whether the result is added to the outputs or written over them.
// The gate's state lives in locals (follower, output stage) for the block
// and is written back at its end.
template <bool kLowcut, bool kHighcut, int kMode, bool kAdd>
void runBlock(GateState& s, const BlockSetup& setup, float** inputs, float** outputs, int32_t frames,
              BlockMeters& m) {
    float* outL = outputs[0];
    float* outR = outputs[1];
    const GateFollowerSettings settings = followerSettings(s.coefs, setup);
    GateFollower follower = s.audio.follower;
    OutputStage<kMode> out = OutputStage<kMode>::load(s);
    Pair scPeak = splat(0.0f), outPeak = splat(0.0f);
    float minGain = 1.0f;

    filterLoop<kLowcut, kHighcut>(s, inputs[0], inputs[1], frames,
                                  [&](Pair x, Pair k, int32_t i) __attribute__((always_inline)) {
        // One detector for both channels: both always get the same gain.
        const Pair ak = pairAbs(k);
        scPeak = pairMax(ak, scPeak);
        follower.step(ak[0] > ak[1] ? ak[0] : ak[1], settings);

        const Pair o = out.step(x, k, follower.gainStage2, follower.punchNow);
        if (follower.gainStage2 < minGain) minGain = follower.gainStage2;
        outPeak = pairMax(pairAbs(o), outPeak);
        if (kAdd) {
            outL[i] += o[0];
            outR[i] += o[1];
        } else {
            outL[i] = o[0];
            outR[i] = o[1];
        }
    });

    s.audio.follower = follower;
    out.store(s);

    m.scPeakL = scPeak[0];
    m.scPeakR = scPeak[1];
    m.outPeakL = outPeak[0];
    m.outPeakR = outPeak[1];
    m.minGain = minGain;
    // A sample above 1.0 or below -1.0 is one whose magnitude exceeds 1.
    m.clipL = outPeak[0] > 1.0f;
    m.clipR = outPeak[1] > 1.0f;
}

typedef void (*BlockFunction)(GateState&, const BlockSetup&, float**, float**, int32_t, BlockMeters&);

template <bool kAdd>
BlockFunction pickBlock(bool lowcut, bool highcut, int mode) {
#define GATE_BLOCK(L, H)                                                                          \
    switch (mode) {                                                                               \
    case kModeWide:                                                                               \
        return stretched<L, H>() ? runBlockStretched<L, H, kModeWide, kAdd> : runBlock<L, H, kModeWide, kAdd>; \
    case kModeTuned:                                                                              \
        return stretched<L, H>() ? runBlockStretched<L, H, kModeTuned, kAdd> : runBlock<L, H, kModeTuned, kAdd>; \
    case kModeListen: return runBlock<L, H, kModeListen, kAdd>;                                   \
    default:                                                                                      \
        return stretched<L, H>() ? runBlockStretched<L, H, kModePlain, kAdd> : runBlock<L, H, kModePlain, kAdd>; \
    }
    if (lowcut) {
        if (highcut) {
            GATE_BLOCK(true, true)
        } else {
            GATE_BLOCK(true, false)
        }
    } else {
        if (highcut) {
            GATE_BLOCK(false, true)
        } else {
            GATE_BLOCK(false, false)
        }
    }
#undef GATE_BLOCK
}

void storeMeter(std::atomic<float>& meter, float v) { meter.store(v, std::memory_order_relaxed); }

void mergeMeters(MeterBlock& mb, const BlockMeters& m) {
    if (mb.meterReset.load(std::memory_order_relaxed) != 0) {
        storeMeter(mb.scPeakL, m.scPeakL);
        storeMeter(mb.scPeakR, m.scPeakR);
        storeMeter(mb.outPeakL, m.outPeakL);
        storeMeter(mb.outPeakR, m.outPeakR);
        storeMeter(mb.minGain, m.minGain);
    } else {
        auto raise = [](std::atomic<float>& meter, float v) {
            if (v > meter.load(std::memory_order_relaxed)) storeMeter(meter, v);
        };
        raise(mb.scPeakL, m.scPeakL);
        raise(mb.scPeakR, m.scPeakR);
        raise(mb.outPeakL, m.outPeakL);
        raise(mb.outPeakR, m.outPeakR);
        if (m.minGain < mb.minGain.load(std::memory_order_relaxed)) storeMeter(mb.minGain, m.minGain);
    }
    mb.meterReset.store(0, std::memory_order_relaxed);
}

void bypassBlock(GateState& s, float** inputs, float** outputs, int32_t frames, bool accumulate) {
    for (int32_t c = 0; c < 2; ++c) {
        const float* in = inputs[c];
        float* out = outputs[c];
        if (accumulate) {
            for (int32_t i = 0; i < frames; ++i) out[i] += in[i];
        } else {
            for (int32_t i = 0; i < frames; ++i) out[i] = in[i];
        }
    }
    s.shared.meters.clear();
}

}  // namespace

int32_t lookaheadSamplesFor(int32_t lookaheadControl, float sampleRate) {
    // The delay line holds kDelaySize samples; at rates above about 204 kHz a
    // long lookahead is held at the longest delay the line can give, so the
    // latency reported to the host is always the delay the audio gets.
    return truncCount((double)lookaheadControl * (double)sampleRate * (double)0.0001f, kDelayMask);
}

AllpassCoefficients allpassCoefficients(float f, float q, float fs) {
    const double pi = (double)3.14159265358979323846f;
    double fd = (double)f;
    if (fd > kMaxFrequencyRatio * (double)fs) fd = kMaxFrequencyRatio * (double)fs;
    const double w = pi * fd / (double)fs;
    const double t = std::tan(w);
    const double alpha = std::sin(2.0 * w) / (2.0 * (double)q);
    AllpassCoefficients k;
    k.c = (float)(-(1.0 - t) / (1.0 + t));
    k.a2 = (float)((1.0 - alpha) / (1.0 + alpha));
    k.a1 = (float)(-2.0 * std::cos(2.0 * w) / (1.0 + alpha));
    return k;
}

void updateCoefficients(GateState& s, float sampleRate) {
    // Cleared first: a parameter change made while this runs marks the
    // coefficients stale again and is picked up at the next block.
    s.shared.coefficientsStale.exchange(false, std::memory_order_acq_rel);
    int32_t n[kNumParams];
    for (int32_t i = 0; i < kNumParams; ++i) n[i] = readControl(s, i);
    const double fs = (double)sampleRate;

    s.coefs.lookaheadSamples = lookaheadSamplesFor(n[kLookahead], sampleRate);
    s.audio.delayRead =
        (int32_t)(((uint32_t)s.audio.delayWrite - (uint32_t)s.coefs.lookaheadSamples) & (uint32_t)kDelayMask);

    const float fLow = (float)filterStepFrequency(n[kLowcut] - kLowcutStepOffset);
    const float fHigh = (float)filterStepFrequency(n[kHighcut] - kHighcutStepOffset);
    s.coefs.lowcutCoefs = allpassCoefficients(fLow, 1.0f, sampleRate);
    s.coefs.highcutCoefs = allpassCoefficients(fHigh, 1.0f, sampleRate);
    s.coefs.punchCoefs = allpassCoefficients((float)n[kPunchTune], 1.0f, sampleRate);

    s.coefs.attackCoef = followerCoefficient((double)n[kAttack] * fs * (double)0.1f);
    s.coefs.releaseCoef = followerCoefficient((double)n[kRelease] * fs);
    s.coefs.thresholdGain = (float)powerOfTen(n[kThreshold], 0.005f);
    s.coefs.holdSamples = truncCount((double)n[kHold] * fs * (double)0.001f, INT32_MAX);
    s.coefs.punchSamples = truncCount(fs * (double)0.01f, INT32_MAX);
    s.coefs.punchAmount = (float)((powerOfTen(n[kPunchLevel], 0.005f) - 1.0) * (double)0.5f);
    s.coefs.outputGain = (float)powerOfTen(n[kOutput], 0.005f);
}

void processGate(GateState& s, float sampleRate, float** inputs, float** outputs, int32_t sampleFrames,
                 bool accumulate) {
    if (sampleFrames < 0) sampleFrames = 0;
    if (sampleFrames > 0 && (!inputs || !outputs || !inputs[0] || !inputs[1] || !outputs[0] || !outputs[1]))
        return;  // no audio to work on; nothing changes

    if (s.shared.bypass.load(std::memory_order_relaxed) != 0) {
        bypassBlock(s, inputs, outputs, sampleFrames, accumulate);
        return;
    }

    if (!s.audio.delayL || !s.audio.delayR) {
        // Not resumed yet (or the lines could not be allocated): silence.
        // processReplacing writes zeros, process adds nothing; no state moves.
        if (!accumulate) {
            for (int32_t i = 0; i < sampleFrames; ++i) outputs[0][i] = outputs[1][i] = 0.0f;
        }
        return;
    }

#if GATE_HAVE_MXCSR
    const unsigned int hostMxcsr = _mm_getcsr();
    _mm_setcsr(kEngineMxcsr);
#endif
    if (s.shared.coefficientsStale.load(std::memory_order_acquire)) updateCoefficients(s, sampleRate);

    // Per-block decisions; each control is read once.
    const int32_t depth = readControl(s, kDepth);
    const bool duck = readControl(s, kDuck) != 0;
    const bool lowcut = readControl(s, kLowcut) != kLowcutOff;
    const bool highcut = readControl(s, kHighcut) != kHighcutOff;
    const bool listen = readControl(s, kListen) != 0;
    const int32_t punchMode = readControl(s, kPunchMode);

    const float depthLevel = depth == kDepthOff ? 0.0f : (float)powerOfTen(depth, 0.005f);
    BlockSetup setup;
    setup.openLevel = duck ? depthLevel : s.coefs.outputGain;
    setup.closedLevel = duck ? s.coefs.outputGain : depthLevel;
    const int mode = listen ? kModeListen : punchMode;

    BlockMeters m;
    if (sampleFrames > 0) {
        BlockFunction run = accumulate ? pickBlock<true>(lowcut, highcut, mode)
                                       : pickBlock<false>(lowcut, highcut, mode);
        run(s, setup, inputs, outputs, sampleFrames, m);

        if (m.clipL) s.shared.clipCount[0].store(kClipHold, std::memory_order_relaxed);
        if (m.clipR) s.shared.clipCount[1].store(kClipHold, std::memory_order_relaxed);

        for (AllpassState& st : s.audio.filterStates) repairState(st);
        GateFollower& f = s.audio.follower;
        if (!isFinite(f.gainStage1) || !isFinite(f.gainStage2)) f.gainStage1 = f.gainStage2 = 0.0f;
        if (!isFinite(f.punchNow)) f.punchNow = 0.0f;
    }
    mergeMeters(s.shared.meters, m);
#if GATE_HAVE_MXCSR
    _mm_setcsr(hostMxcsr);
#endif
}

bool resumeGateEngine(GateState& s) {
    GateAudioState& a = s.audio;
    // The lines are kept from one resume to the next; a resume after a failed
    // allocation tries again.
    if (!a.delayL || !a.delayR) {
        delete[] a.delayL;
        delete[] a.delayR;
        a.delayL = new (std::nothrow) float[kDelaySize];
        a.delayR = new (std::nothrow) float[kDelaySize];
        if (!a.delayL || !a.delayR) {
            // Without both lines the engine outputs silence rather than crash.
            delete[] a.delayL;
            delete[] a.delayR;
            a.delayL = a.delayR = nullptr;
        }
    }
    a.delayWrite = 0;
    a.delayRead = 0;
    a.follower = GateFollower{};
    for (AllpassState& st : a.filterStates) st = AllpassState{};
    float* buffers[2] = {a.delayL, a.delayR};
    for (float* buffer : buffers)
        if (buffer)
            for (int32_t i = 0; i < kDelaySize; ++i) buffer[i] = 0.0f;
    return a.delayL != nullptr;
}

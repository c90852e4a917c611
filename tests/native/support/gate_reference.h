// A plain reference of the audio path for side-by-side tests: one sample
// frame after the other, each channel on its own in scalar arithmetic, every
// step in the order the engine documents (gate_engine.cpp, gate_follower.h,
// allpass.h), with none of the engine's lanes, skews, stretches or select
// forms. The engine must give exactly its bits, in the outputs and in every
// word of state it keeps. It shares only updateCoefficients (the derived
// values) and GateFollower::step (the follower in its branching form) with
// the engine.
#pragma once

#include <cfloat>
#include <cmath>
#include <cstdint>
#if defined(__SSE__) || defined(_M_X64) || defined(__x86_64__)
#include <xmmintrin.h>
// Left undefined on targets without SSE, where processGate leaves the floating-point mode as it
// finds it.
#define GATE_REFERENCE_MXCSR 1
#endif

#include "dsp/gate_engine.h"
#include "dsp/gate_follower.h"

namespace gate_reference {

// Uses s.x1 as the previous input but doesn't advance it. Where both sections share one state,
// this must run before secondOrder, which overwrites x1 with the current sample.
inline float firstOrder(AllpassState& s, float c, float x) {
    s.y1st = c * (x - s.y1st) + s.x1;
    return s.y1st;
}

// y is computed from the four old history words before any of them shifts, and y2 and x2 must take
// the old y1 and x1 before those are replaced.
inline float secondOrder(AllpassState& s, const AllpassCoefficients& k, float x) {
    const float y = k.a2 * (x - s.y2) + k.a1 * (s.x1 - s.y1) + s.x2;
    s.y2 = s.y1;
    s.x2 = s.x1;
    s.x1 = x;
    s.y1 = y;
    s.y2nd = y;
    return y;
}

// False for NaN as well as the infinities, since a comparison with NaN is false.
inline bool finite(float v) { return std::fabs(v) <= FLT_MAX; }

// One bad word clears the whole state, because the recursion would carry it into every later
// sample.
inline void repair(AllpassState& st) {
    if (finite(st.y1st) && finite(st.y2nd) && finite(st.x1) && finite(st.x2) && finite(st.y1) && finite(st.y2))
        return;
    st = AllpassState{};
}

inline int32_t control(const GateState& s, int32_t index) {
    return clampToControlRange(index, s.shared.control(index));
}

// Follower events the reference saw, counted per frame, for tests that must
// show their signals reach them.
struct Events {
    int32_t holdZeroOpenings = 0;  // openings with Hold 0
    int32_t stage1Floor = 0;       // a release step from below 1e-5 ended at the floor (ducking to silence)
    int32_t stage1Snap = 0;        // stage 1 snapped onto its target
    int32_t stage1Flush = 0;       // stage 1 flushed to 0
    int32_t stage2Snap = 0;        // stage 2 snapped onto stage 1
    int32_t stage2Flush = 0;       // stage 2 flushed to 0
};

// processGate, the plain way.
inline void processGate(GateState& s, float sampleRate, float** inputs, float** outputs, int32_t frames,
                        bool accumulate, Events* events = nullptr) {
    // A negative count becomes zero. A call with zero frames needs no buffers and still refreshes
    // stale coefficients and handles a meter reset below.
    if (frames < 0) frames = 0;
    if (frames > 0 && (!inputs || !outputs || !inputs[0] || !inputs[1] || !outputs[0] || !outputs[1])) return;
    if (s.shared.bypass.load(std::memory_order_relaxed) != 0) {
        for (int32_t c = 0; c < 2; ++c)
            for (int32_t i = 0; i < frames; ++i) {
                if (accumulate)
                    outputs[c][i] += inputs[c][i];
                else
                    outputs[c][i] = inputs[c][i];
            }
        s.shared.meters.clear();
        return;
    }
    // Without delay lines a replacing call gives silence and an accumulating one leaves the
    // outputs as they are.
    if (!s.audio.delayL || !s.audio.delayR) {
        if (!accumulate)
            for (int32_t i = 0; i < frames; ++i) outputs[0][i] = outputs[1][i] = 0.0f;
        return;
    }
#if GATE_REFERENCE_MXCSR
    const unsigned int host = _mm_getcsr();
    // Default SSE mode (exceptions masked, round to nearest) plus flush-to-zero and
    // denormals-are-zero, so tiny values round alike whatever the host had set. The returns above
    // come before this change and so need no restore.
    _mm_setcsr(0x1F80u | 0x8000u | 0x0040u);
#endif
    if (s.shared.coefficientsStale.load(std::memory_order_acquire)) updateCoefficients(s, sampleRate);

    const int32_t depth = control(s, kDepth);
    const bool duck = control(s, kDuck) != 0;
    const bool lowcut = control(s, kLowcut) != kLowcutOff;
    const bool highcut = control(s, kHighcut) != kHighcutOff;
    const bool listen = control(s, kListen) != 0;
    const int32_t punchMode = control(s, kPunchMode);
    // The double product with the widened float 0.005f is part of the exact bits; a double 0.005
    // could round differently. A depth of -60 gives about 10^-0.3 = 0.501.
    const float depthLevel = depth == kDepthOff ? 0.0f : (float)std::pow(10.0, (double)depth * (double)0.005f);
    GateFollowerSettings k;
    k.threshold = s.coefs.thresholdGain;
    k.attack = s.coefs.attackCoef;
    k.release = s.coefs.releaseCoef;
    // Ducking swaps the two targets, so a level at or above the threshold leads to the depth level
    // instead of the output gain.
    k.openLevel = duck ? depthLevel : s.coefs.outputGain;
    k.closedLevel = duck ? s.coefs.outputGain : depthLevel;
    k.punchAmount = s.coefs.punchAmount;
    k.holdSamples = s.coefs.holdSamples;
    k.punchSamples = s.coefs.punchSamples;
    GateFollower f = s.audio.follower;

    float scPeak[2] = {0.0f, 0.0f}, outPeak[2] = {0.0f, 0.0f};
    // Starts at 1, so a gain above 1 never shows in the meter.
    float minGain = 1.0f;
    for (int32_t i = 0; i < frames; ++i) {
        float x[2], sc[2];
        for (int c = 0; c < 2; ++c) {
            // Turns exact zeros into a tiny normal number, while samples of ordinary size round
            // back to themselves. The offset value also enters the delay line.
            x[c] = inputs[c][i] + 1.0e-30f;
            if (!(std::fabs(x[c]) <= FLT_MAX)) x[c] = 0.0f;
            sc[c] = x[c];
        }
        for (int c = 0; c < 2; ++c) {
            if (lowcut) {
                AllpassState& st = s.audio.filterStates[kLowcutLeft + c];
                const float a = firstOrder(st, s.coefs.lowcutCoefs.c, sc[c]);
                const float b = secondOrder(st, s.coefs.lowcutCoefs, sc[c]);
                // For a steady input both sections settle to the input itself, so the difference
                // is 0 and the low end is removed. At half the sample rate they have opposite
                // signs. The highcut's sum therefore keeps the lows and cancels the top.
                sc[c] = (a - b) * 0.5f;
            }
            if (highcut) {
                AllpassState& st = s.audio.filterStates[kHighcutLeft + c];
                const float a = firstOrder(st, s.coefs.highcutCoefs.c, sc[c]);
                const float b = secondOrder(st, s.coefs.highcutCoefs, sc[c]);
                sc[c] = (a + b) * 0.5f;
            }
        }
        const float al = std::fabs(sc[0]), ar = std::fabs(sc[1]);
        if (al > scPeak[0]) scPeak[0] = al;
        if (ar > scPeak[1]) scPeak[1] = ar;
        // The louder channel drives one follower, so both channels get the same gain.
        const float level = al > ar ? al : ar;
        const GateFollower before = f;
        f.step(level, k);
        if (events) {
            const bool releasing = level < k.threshold && before.holdCount <= 1;
            events->holdZeroOpenings += k.holdSamples == 0 && level >= k.threshold;
            if (releasing) {
                const bool snap1 = std::fabs(k.closedLevel - before.gainStage1) < kStage1Snap;
                // A gain already resting on its target also lies within the snap distance; the
                // second test keeps it from counting every frame.
                events->stage1Snap += snap1 && before.gainStage1 != k.closedLevel;
                events->stage1Floor += !snap1 && f.gainStage1 == kStage1Snap && k.openLevel == 0.0f;
                events->stage1Flush += !snap1 && f.gainStage1 == 0.0f && k.closedLevel > 0.0f;
                // Stage 2 is compared with stage 1's value after the step, not before it.
                const bool snap2 = std::fabs(f.gainStage1 - before.gainStage2) < kStage2Snap;
                events->stage2Snap += snap2 && before.gainStage2 != f.gainStage1;
                events->stage2Flush += !snap2 && f.gainStage2 == 0.0f && before.gainStage2 != 0.0f;
            }
        }

        float o[2];
        // Listening bypasses delay, punch and gain: the delay indices stand still, though the
        // follower and the gain meter keep running.
        if (listen) {
            o[0] = sc[0];
            o[1] = sc[1];
        } else {
            const uint32_t w = (uint32_t)s.audio.delayWrite & (uint32_t)kDelayMask;
            const uint32_t r = (uint32_t)s.audio.delayRead & (uint32_t)kDelayMask;
            s.audio.delayL[w] = x[0];
            s.audio.delayR[w] = x[1];
            // Read after the write, so equal indices return the current sample.
            const float d[2] = {s.audio.delayL[r], s.audio.delayR[r]};
            // The indices run on unmasked, and the unsigned addition lets them wrap past INT32_MAX
            // without signed overflow.
            s.audio.delayWrite = (int32_t)((uint32_t)s.audio.delayWrite + 1u);
            s.audio.delayRead = (int32_t)((uint32_t)s.audio.delayRead + 1u);
            for (int c = 0; c < 2; ++c) {
                if (punchMode == 1) {
                    o[c] = d[c] * (1.0f + f.punchNow) * f.gainStage2;
                } else if (punchMode == 2) {
                    const float p = secondOrder(s.audio.filterStates[kPunchLeft + c], s.coefs.punchCoefs, d[c]);
                    // d - p vanishes at both ends of the spectrum and reaches 2d where the allpass
                    // inverts. There a punchNow of 0.5 doubles the sample before the gain.
                    o[c] = (d[c] + (d[c] - p) * f.punchNow) * f.gainStage2;
                } else {
                    o[c] = d[c] * f.gainStage2;
                }
            }
        }
        if (f.gainStage2 < minGain) minGain = f.gainStage2;
        for (int c = 0; c < 2; ++c) {
            const float a = std::fabs(o[c]);
            if (a > outPeak[c]) outPeak[c] = a;
            // Tests this gate's own output, not the accumulated sum; exactly 1.0 doesn't count.
            if (o[c] > 1.0f || o[c] < -1.0f) s.shared.clipCount[c].store(6, std::memory_order_relaxed);
            if (accumulate)
                outputs[c][i] += o[c];
            else
                outputs[c][i] = o[c];
        }
    }
    if (frames > 0) {
        // Repair waits for the end of the block, so a bad state can still affect the block's
        // remaining frames.
        for (AllpassState& st : s.audio.filterStates) repair(st);
        if (!finite(f.gainStage1) || !finite(f.gainStage2)) f.gainStage1 = f.gainStage2 = 0.0f;
        if (!finite(f.punchNow)) f.punchNow = 0.0f;
        s.audio.follower = f;
    }

    MeterBlock& mb = s.shared.meters;
    const float block[5] = {scPeak[0], scPeak[1], outPeak[0], outPeak[1], minGain};
    std::atomic<float>* stored[5] = {&mb.scPeakL, &mb.scPeakR, &mb.outPeakL, &mb.outPeakR, &mb.minGain};
    const bool reset = mb.meterReset.load(std::memory_order_relaxed) != 0;
    for (int m = 0; m < 5; ++m) {
        const float old = stored[m]->load(std::memory_order_relaxed);
        // The first four are maxima and the last a minimum. A stored peak of 0.8 survives a block
        // of 0.3 unless a reset is pending, which takes 0.3.
        const bool take = reset || (m < 4 ? block[m] > old : block[m] < old);
        if (take) stored[m]->store(block[m], std::memory_order_relaxed);
    }
    mb.meterReset.store(0, std::memory_order_relaxed);
#if GATE_REFERENCE_MXCSR
    _mm_setcsr(host);
#endif
}

}  // namespace gate_reference

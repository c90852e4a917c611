// Random sessions run through the engine and through the plain reference
// (gate_reference.h) side by side, compared bit for bit after every block:
// the outputs, the meters and clip counters, and every word of state
// (follower, counters, filter states, delay counters and contents). Shared by
// the native tests and the Windows tests, so every build is held to the same
// bits as the reference.
//
// A session picks a rate (up to 384 kHz, and rates where a 40 ms lookahead
// nearly fills the delay line), random control values with the edge cases
// drawn often (Hold 0, Attack 0, Depth off, ducking to silence, each filter
// and punch mode, Listen, lookahead 0), and then blocks of random and odd
// lengths with control changes between them, process and processReplacing,
// outputs that are the input arrays, bypass, meter hand-overs, and input
// levels that wander around the threshold, with silence, huge and non-finite
// samples now and then.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "dsp/gate_engine.h"
#include "tests/native/support/gate_reference.h"

namespace side_by_side {

struct Random {
    uint32_t x;
    explicit Random(uint32_t seed) : x(seed * 2654435761u + 12345u) {}
    uint32_t next() {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        return x;
    }
    int32_t range(int32_t lo, int32_t hi) { return lo + (int32_t)(next() % (uint32_t)(hi - lo + 1)); }
    float unit() { return (float)(next() >> 8) * (1.0f / 16777216.0f); }  // 0..1
    bool chance(int32_t percent) { return range(0, 99) < percent; }
};

// A resumed GateState, the engine's record as the effect keeps it.
struct Engine {
    GateState s;
    explicit Engine() { resumeGateEngine(s); }
    void set(int32_t index, int32_t n) {
        s.shared.controls[index].store(n, std::memory_order_relaxed);
        s.shared.coefficientsStale.store(true, std::memory_order_release);
    }
};

inline int32_t randomControl(Random& rnd, int32_t index) {
    const ControlRange& r = kControlRanges[index];
    // The values that switch a stage or pick a special case, often.
    if (rnd.chance(30)) {
        switch (index) {
        case kLowcut: return rnd.chance(50) ? kLowcutOff : rnd.range(1, 301);
        case kHighcut: return rnd.chance(50) ? kHighcutOff : rnd.range(1, 300);
        case kAttack: return 0;
        case kHold: return rnd.chance(70) ? 0 : 1;
        case kDepth: return kDepthOff;
        case kLookahead: return rnd.chance(50) ? 0 : r.maxValue;
        case kPunchMode: return 2;
        case kListen: return 0;
        default: return rnd.chance(50) ? r.minValue : r.maxValue;
        }
    }
    switch (index) {
    case kThreshold: return rnd.range(-450, -50);
    case kAttack: return rnd.range(0, 100);
    case kHold: return rnd.range(0, 50);
    case kRelease: return rnd.range(5, 300);
    case kListen: return rnd.chance(10) ? 1 : 0;
    case kLookahead: return rnd.chance(30) ? rnd.range(0, 3) : rnd.range(0, 400);
    default: return rnd.range(r.minValue, r.maxValue);
    }
}

inline bool sameBits(float a, float b) { return std::memcmp(&a, &b, sizeof(float)) == 0; }

inline std::string describe(const char* what, int32_t index, float a, float b) {
    char text[160];
    std::snprintf(text, sizeof(text), "%s [%d]: engine %.9g, reference %.9g", what, (int)index, (double)a, (double)b);
    return text;
}

// The first difference between the two records, or "".
inline std::string compareState(const GateState& a, const GateState& b) {
    const GateFollower& p = a.audio.follower;
    const GateFollower& q = b.audio.follower;
    const float fa[] = {p.gainStage1, p.gainStage2, p.punchNow};
    const float fb[] = {q.gainStage1, q.gainStage2, q.punchNow};
    for (int i = 0; i < 3; ++i)
        if (!sameBits(fa[i], fb[i])) return describe("gainStage1, gainStage2, punchNow", i, fa[i], fb[i]);
    if (p.holdCount != q.holdCount) return describe("holdCount", 0, (float)p.holdCount, (float)q.holdCount);
    if (p.punchCount != q.punchCount) return describe("punchCount", 0, (float)p.punchCount, (float)q.punchCount);
    if (a.audio.delayWrite != b.audio.delayWrite || a.audio.delayRead != b.audio.delayRead) return "delay counters";
    for (int32_t f = 0; f < kNumFilterStates; ++f) {
        const AllpassState& x = a.audio.filterStates[f];
        const AllpassState& y = b.audio.filterStates[f];
        const float vx[] = {x.y1st, x.y2nd, x.x2, x.x1, x.y2, x.y1};
        const float vy[] = {y.y1st, y.y2nd, y.x2, y.x1, y.y2, y.y1};
        for (int i = 0; i < 6; ++i)
            if (!sameBits(vx[i], vy[i])) return describe("filter state (y1st y2nd x2 x1 y2 y1)", f * 10 + i, vx[i], vy[i]);
    }
    if (std::memcmp(a.audio.delayL, b.audio.delayL, sizeof(float) * kDelaySize) != 0 ||
        std::memcmp(a.audio.delayR, b.audio.delayR, sizeof(float) * kDelaySize) != 0)
        return "delay contents";
    const MeterBlock& am = a.shared.meters;
    const MeterBlock& bm = b.shared.meters;
    const float ma[] = {am.scPeakL.load(), am.scPeakR.load(), am.outPeakL.load(), am.outPeakR.load(),
                        am.minGain.load()};
    const float mb[] = {bm.scPeakL.load(), bm.scPeakR.load(), bm.outPeakL.load(), bm.outPeakR.load(),
                        bm.minGain.load()};
    for (int i = 0; i < 5; ++i)
        if (!sameBits(ma[i], mb[i])) return describe("meters (sc L R, out L R, min gain)", i, ma[i], mb[i]);
    if (am.meterReset.load() != bm.meterReset.load()) return "meterReset";
    for (int c = 0; c < 2; ++c)
        if (a.shared.clipCount[c].load() != b.shared.clipCount[c].load()) return describe("clipCount", c, 0.0f, 0.0f);
    return "";
}

// Input for one block: a level that wanders around the threshold, with
// stretches of silence, of huge and of non-finite samples.
inline void fillInput(Random& rnd, float threshold, std::vector<float>& l, std::vector<float>& r) {
    float level = threshold * (0.25f + 2.0f * rnd.unit());
    for (size_t i = 0; i < l.size(); ++i) {
        if (rnd.chance(3)) level = threshold * (0.25f + 2.0f * rnd.unit());
        if (rnd.chance(1)) level = rnd.chance(50) ? 0.0f : 1.5f;
        const float nl = 2.0f * rnd.unit() - 1.0f, nr = 2.0f * rnd.unit() - 1.0f;
        l[i] = level * nl;
        r[i] = rnd.chance(20) ? 0.0f : level * nr;  // sometimes a silent right channel
    }
    if (rnd.chance(4) && !l.empty()) {
        const size_t at = (size_t)rnd.range(0, (int32_t)l.size() - 1);
        const float odd[] = {INFINITY, -INFINITY, NAN, 3.0e38f, -3.0e38f, 1.0e-40f};
        l[at] = odd[rnd.range(0, 5)];
        r[(size_t)rnd.range(0, (int32_t)l.size() - 1)] = odd[rnd.range(0, 5)];
    }
}

// What the sessions reached, counted in blocks (and the follower's events in
// frames), so that a test can show that the cases it claims are there.
struct Coverage {
    gate_reference::Events events;  // per frame
    int32_t shortLag = 0;         // a delay of 0 to 3 samples
    int32_t nearlyFullLag = 0;    // a delay of 8189 to 8191 samples
    int32_t inPlace = 0;
    int32_t adding = 0;
    int32_t oddLength = 0;        // a length that is not a multiple of 4
    int32_t stretchesPerBlock = 0;  // blocks longer than 128 frames
    int32_t bothFiltersTuned = 0;
    int32_t wide = 0;
    int32_t listen = 0;
};

// One session; returns the first mismatch (with where it happened) or "".
inline std::string session(uint32_t seed, int32_t blocks, Coverage* cover = nullptr) {
    Random rnd(seed);
    float rate;
    const int32_t pick = rnd.range(0, 9);
    if (pick < 3) {
        rate = 44100.0f;
    } else if (pick < 5) {
        rate = 48000.0f;
    } else if (pick == 5) {
        rate = 96000.0f;
    } else if (pick == 6) {
        rate = 192000.0f;
    } else if (pick == 7) {
        rate = 384000.0f;
    } else {
        rate = (float)rnd.range(204650, 204800);  // 40 ms is 8187..8191 samples
    }
    Engine a, b;
    for (int32_t i = 0; i < kNumParams; ++i) {
        const int32_t n = randomControl(rnd, i);
        a.set(i, n);
        b.set(i, n);
    }
    if (pick >= 7 && rnd.chance(70)) {
        a.set(kLookahead, 400);
        b.set(kLookahead, 400);
    }
    // A ducker down to silence, often.
    if (rnd.chance(20)) {
        a.set(kDuck, 1), b.set(kDuck, 1);
        a.set(kDepth, kDepthOff), b.set(kDepth, kDepthOff);
        if (rnd.chance(50)) {  // a release whose first step from 0 is below 1e-5
            const int32_t output = rnd.range(-300, -200), release = rnd.range(1000, 4000);
            a.set(kOutput, output), b.set(kOutput, output);
            a.set(kRelease, release), b.set(kRelease, release);
        }
    }
    std::vector<float> inL, inR, outLa, outRa, outLb, outRb, copyLa, copyRa, copyLb, copyRb;
    for (int32_t block = 0; block < blocks; ++block) {
        if (rnd.chance(25)) {
            for (int c = rnd.range(1, 3); c > 0; --c) {
                const int32_t index = rnd.range(0, kNumParams - 1);
                const int32_t n = randomControl(rnd, index);
                a.set(index, n);
                b.set(index, n);
            }
        }
        const bool bypass = rnd.chance(3);
        a.s.shared.bypass.store(bypass), b.s.shared.bypass.store(bypass);
        if (rnd.chance(30)) a.s.shared.meters.meterReset.store(1), b.s.shared.meters.meterReset.store(1);

        static const int32_t kLengths[] = {0, 1, 2, 3, 4, 5, 7, 8, 15, 31, 63, 64, 65, 127, 128,
                                           129, 255, 256, 257, 300, 511, 512, 1023, 4097};
        const int32_t frames = rnd.chance(50) ? kLengths[rnd.range(0, 23)] : rnd.range(0, 700);
        inL.assign((size_t)frames, 0.0f);
        inR.assign((size_t)frames, 0.0f);
        fillInput(rnd, a.s.coefs.thresholdGain > 0.0f ? a.s.coefs.thresholdGain : 0.01f, inL, inR);
        const bool accumulate = rnd.chance(30);
        const bool alias = rnd.chance(30);
        const float start = rnd.chance(50) ? 0.0f : 0.25f;
        outLa.assign((size_t)frames, start), outRa.assign((size_t)frames, -start);
        outLb = outLa, outRb = outRa;
        copyLa = inL, copyRa = inR, copyLb = inL, copyRb = inR;
        float* insA[2] = {copyLa.data(), copyRa.data()};
        float* insB[2] = {copyLb.data(), copyRb.data()};
        float* outsA[2] = {outLa.data(), outRa.data()};
        float* outsB[2] = {outLb.data(), outRb.data()};
        if (alias) {  // process() then adds to what the arrays hold: the input itself
            outsA[0] = insA[0], outsA[1] = insA[1], outsB[0] = insB[0], outsB[1] = insB[1];
        }
        processGate(a.s, rate, insA, outsA, frames, accumulate);
        gate_reference::processGate(b.s, rate, insB, outsB, frames, accumulate, cover ? &cover->events : nullptr);

        char where[200];
        std::snprintf(where, sizeof(where), " (seed %u, block %d, %d frames, rate %.0f, lookahead %d%s%s%s)", seed,
                      (int)block, (int)frames, (double)rate, (int)a.s.coefs.lookaheadSamples,
                      accumulate ? ", process" : "", alias ? ", in place" : "", bypass ? ", bypass" : "");
        for (int32_t i = 0; i < frames; ++i) {
            if (!sameBits(outsA[0][i], outsB[0][i])) return describe("left output", i, outsA[0][i], outsB[0][i]) + where;
            if (!sameBits(outsA[1][i], outsB[1][i])) return describe("right output", i, outsA[1][i], outsB[1][i]) + where;
        }
        const std::string diff = compareState(a.s, b.s);
        if (!diff.empty()) return diff + where;
        if (cover && !bypass && frames > 0) {
            auto on = [&](int32_t index) { return clampToControlRange(index, a.s.shared.control(index)); };
            const bool listen = on(kListen) != 0;
            cover->shortLag += !listen && a.s.coefs.lookaheadSamples < 4;
            cover->nearlyFullLag += !listen && a.s.coefs.lookaheadSamples >= kDelaySize - 3;
            cover->inPlace += alias;
            cover->adding += accumulate;
            cover->oddLength += frames % 4 != 0;
            cover->stretchesPerBlock += frames > 128;
            cover->bothFiltersTuned += on(kLowcut) != kLowcutOff && on(kHighcut) != kHighcutOff &&
                                       on(kPunchMode) == 2 && !listen;
            cover->wide += on(kPunchMode) == 1 && !listen;
            cover->listen += listen;
        }
    }
    return "";
}

}  // namespace side_by_side

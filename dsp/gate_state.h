// The gate engine's record, which the effect owns: three records, one for
// each kind of access.
//   shared  the words the host's and the editor's threads read and write
//           (atomics, relaxed: only whole-word writes are needed)
//   audio   what the audio thread keeps from block to block, the lookahead
//           delay lines among it; no other thread touches it
//   coefs   the values updateCoefficients derives from the control values
//           and the rate (audio thread)
//
// Glossary of the audio-thread state:
//   delayWrite/Read  free-running delay counters, reduced AND 8191
//   delayL, delayR   the lookahead delay lines, kDelaySize floats each:
//                    null until resumeGateEngine (gate_engine.h) allocates
//                    them, freed with the record
//   follower         the gain follower, GateFollower; its fields
//                    (gainStage1, gainStage2, holdCount, punchCount,
//                    punchNow) are described in gate_follower.h
//   filterStates     allpass state of the lowcut, the highcut and the punch
//                    band, per channel (FilterStateIndex)
#pragma once

#include <atomic>
#include <cstdint>

#include "dsp/control_values.h"
#include "dsp/gate_follower.h"

struct AllpassCoefficients {
    float c;   // first-order section
    float a2;  // second-order section
    float a1;
};

struct AllpassState {
    float y1st;  // last output of the first-order section
    float y2nd;  // last output of the second-order section
    float x2, x1;
    float y2, y1;
};

// The five meter values as one read of them.
struct MeterReading {
    float scPeakL, scPeakR;
    float outPeakL, outPeakR;
    float minGain;
};

// Block peaks published by the audio thread; meterReset is the hand-over flag
// (the editor sets it once it has read the values, processing clears it).
struct MeterBlock {
    std::atomic<float> scPeakL{0.0f};
    std::atomic<float> scPeakR{0.0f};
    std::atomic<float> outPeakL{0.0f};
    std::atomic<float> outPeakR{0.0f};
    std::atomic<float> minGain{0.0f};
    std::atomic<int32_t> meterReset{0};
    // Processing calls with audio so far (wrapping), and the length of the
    // latest: the editor tells from them whether the host still processes.
    std::atomic<uint32_t> blocks{0};
    std::atomic<int32_t> blockFrames{0};

    // Empties the five values (as suspend, resume and bypass show them);
    // the hand-over flag is left alone.
    void clear() {
        scPeakL.store(0.0f, std::memory_order_relaxed);
        scPeakR.store(0.0f, std::memory_order_relaxed);
        outPeakL.store(0.0f, std::memory_order_relaxed);
        outPeakR.store(0.0f, std::memory_order_relaxed);
        minGain.store(0.0f, std::memory_order_relaxed);
    }

    // Reads the five values and hands them over: the next block's values
    // replace them instead of merging into them.
    MeterReading take() {
        MeterReading r;
        r.scPeakL = scPeakL.load(std::memory_order_relaxed);
        r.scPeakR = scPeakR.load(std::memory_order_relaxed);
        r.outPeakL = outPeakL.load(std::memory_order_relaxed);
        r.outPeakR = outPeakR.load(std::memory_order_relaxed);
        r.minGain = minGain.load(std::memory_order_relaxed);
        meterReset.store(1, std::memory_order_relaxed);
        return r;
    }
};

constexpr int32_t kDelaySize = 8192;  // samples per channel, power of two
constexpr int32_t kDelayMask = kDelaySize - 1;

enum FilterStateIndex : int32_t {
    kLowcutLeft = 0,
    kLowcutRight,
    kHighcutLeft,
    kHighcutRight,
    kPunchLeft,
    kPunchRight,
    kNumFilterStates
};

// Shared with the host's and the editor's threads.
struct GateShared {
    std::atomic<int32_t> controls[kNumParams];
    std::atomic<bool> coefficientsStale{true};
    std::atomic<int32_t> bypass{0};
    std::atomic<int32_t> clipCount[2];
    MeterBlock meters;

    GateShared() {
        for (auto& c : controls) c.store(0, std::memory_order_relaxed);
        for (auto& c : clipCount) c.store(0, std::memory_order_relaxed);
    }
    int32_t control(int32_t index) const { return controls[index].load(std::memory_order_relaxed); }
};

// Audio thread only (resumeGateEngine runs while the host does not process).
struct GateAudioState {
    int32_t delayWrite = 0;
    int32_t delayRead = 0;
    float* delayL = nullptr;
    float* delayR = nullptr;
    GateFollower follower;
    AllpassState filterStates[kNumFilterStates] = {};

    GateAudioState() = default;
    ~GateAudioState() {
        delete[] delayL;
        delete[] delayR;
    }
    GateAudioState(const GateAudioState&) = delete;
    GateAudioState& operator=(const GateAudioState&) = delete;
};

// Derived from the control values and the rate (updateCoefficients).
struct GateCoefficients {
    int32_t lookaheadSamples = 0;
    AllpassCoefficients highcutCoefs = {};
    AllpassCoefficients lowcutCoefs = {};
    AllpassCoefficients punchCoefs = {};
    float attackCoef = 0.0f;
    float releaseCoef = 0.0f;
    float thresholdGain = 0.0f;
    float punchAmount = 0.0f;
    float outputGain = 0.0f;
    int32_t holdSamples = 0;
    int32_t punchSamples = 0;
};

struct GateState {
    GateShared shared;
    GateAudioState audio;
    GateCoefficients coefs;
};

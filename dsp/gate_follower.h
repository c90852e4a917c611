// The gate's per-sample decision: hold, punch and the two-stage gain follower,
// driven by the sidechain level of one sample frame. Plain maths on a small
// record, so the block loop can keep it in registers and tests can step it
// on its own. The engine keeps one in its audio state (GateAudioState) and
// steps a copy of it through each block.
//
//   gainStage1, gainStage2  gain follower stages; gainStage2 is the gain
//                           applied to the audio
//   holdCount   samples left before a sub-threshold sidechain releases
//   punchCount  samples left on the punch plateau; after it punchNow decays 1 %/sample
//   punchNow    current punch amount (0 = no boost)
//
// One step, in this order: hold counts down; the punch plateau counts down,
// or once it is over the punch decays; then the level decides:
//   at or above the threshold: both stages attack toward the open level; with
//     hold at 0 this is an opening (punch restarts its plateau); hold restarts;
//   below it while hold is not 0: the same attack, the counts left alone;
//   below it with hold at 0: both stages release toward the closed level.
// So the gate stays open through holdSamples - 1 samples below the threshold
// after the last one above it, and the punch keeps its amount through the
// opening sample and punchSamples samples more.
//
// Single-precision arithmetic in the order written (no contraction into fused
// multiply-adds), so every build takes the same steps.
#pragma once

#include <cfloat>
#include <cmath>
#include <cstdint>

constexpr float kPunchDecay = 0.99f;    // per sample after the plateau
constexpr float kStage1Snap = 1.0e-5f;  // release snap and flush, stage 1
constexpr float kStage2Snap = 1.0e-8f;  // release snap and flush, stage 2

// What the step reads; fixed for a block.
struct GateFollowerSettings {
    float threshold;       // linear level at which the gate opens
    float attack;          // follower coefficient while open or holding
    float release;         // follower coefficient while releasing
    float openLevel;       // gain target while open (the output level, or the depth level when ducking)
    float closedLevel;     // gain target while closed
    float punchAmount;     // punch at an opening
    int32_t holdSamples;   // hold restarts at this count
    int32_t punchSamples;  // punch plateau after an opening, in samples
};

struct GateFollower {
    float gainStage1 = 0.0f;
    float gainStage2 = 0.0f;
    int32_t holdCount = 0;
    int32_t punchCount = 0;
    float punchNow = 0.0f;

    // One sample frame; level is the larger magnitude of its two sidechain
    // samples.
    __attribute__((always_inline)) void step(float level, const GateFollowerSettings& k) {
        if (holdCount != 0) --holdCount;
        if (punchCount != 0) {
            --punchCount;
        } else {
            punchNow *= kPunchDecay;
            // The decay would end on a denormal that 0.99 can no longer
            // shrink; below the smallest normal float the boost is nil anyway
            // (1 + punchNow == 1), so it ends at 0.
            if (punchNow < FLT_MIN) punchNow = 0.0f;
        }

        if (level >= k.threshold) {
            attack(k);
            if (holdCount == 0) {  // an opening
                punchNow = k.punchAmount;
                punchCount = k.punchSamples;
            }
            holdCount = k.holdSamples;
        } else if (holdCount != 0) {
            attack(k);
        } else {
            release(k);
        }
    }

private:
    __attribute__((always_inline)) void attack(const GateFollowerSettings& k) {
        gainStage1 += (k.openLevel - gainStage1) * k.attack;
        gainStage2 += (gainStage1 - gainStage2) * k.attack;
    }

    // Each stage snaps to its target once within its limit, and a step that
    // ends below the limit is flushed to 0, which ends a decay toward
    // silence. Rising from 0 with a step below the limit (a long release
    // toward a low level), the flush holds the gain at 0 until an opening
    // lifts it. With an open level of 0 (a ducker down to silence) no opening
    // ever does, so there stage 1 ends such a step at the limit and the
    // release goes on from it. Nothing else can end below the limit there:
    // the closed level is the output level, at least -30 dB.
    __attribute__((always_inline)) void release(const GateFollowerSettings& k) {
        const float d1 = k.closedLevel - gainStage1;
        if (std::fabs(d1) < kStage1Snap) {
            gainStage1 = k.closedLevel;
        } else {
            gainStage1 += d1 * k.release;
            if (gainStage1 < kStage1Snap) gainStage1 = k.openLevel == 0.0f ? kStage1Snap : 0.0f;
        }
        const float d2 = gainStage1 - gainStage2;
        if (std::fabs(d2) < kStage2Snap) {
            gainStage2 = gainStage1;
        } else {
            gainStage2 += d2 * k.release;
            if (gainStage2 < kStage2Snap) gainStage2 = 0.0f;
        }
    }
};

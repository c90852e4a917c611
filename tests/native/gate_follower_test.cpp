// The gate's per-sample decision on its own: attack and release of the two
// follower stages, hold, openings and the punch plateau, and the snap and
// flush limits of the release.
#include <gtest/gtest.h>

#include <cmath>

#include "dsp/gate_follower.h"

namespace {

// A follower coefficient that covers 97.95 % of the way in the given number
// of samples, as the engine derives it from a time.
float coefficientFor(double samples) { return (float)(1.0 - std::pow((double)0.0205f, 1.0 / samples)); }

constexpr float kLoud = 1.0f;   // above the threshold below
constexpr float kQuiet = 0.1f;  // below it

GateFollowerSettings settings() {
    GateFollowerSettings k;
    k.threshold = 0.5f;
    k.attack = 0.01f;
    k.release = 0.01f;
    k.openLevel = 1.0f;
    k.closedLevel = 0.0f;
    k.punchAmount = 4.5f;
    k.holdSamples = 5;
    k.punchSamples = 10;
    return k;
}

GateFollower at(float g1, float g2) {
    GateFollower f;
    f.gainStage1 = g1;
    f.gainStage2 = g2;
    return f;
}

}  // namespace

TEST(GateFollower, StagesCoverTheirShareOfTheWayInTheAttackAndReleaseTimes) {
    GateFollowerSettings k = settings();
    k.openLevel = 2.0f;  // Output +6 dB
    k.closedLevel = 0.25f;
    k.attack = coefficientFor(441.0);   // 10 ms at 44.1 kHz
    k.release = coefficientFor(882.0);  // 20 ms
    k.holdSamples = 1;                  // releases right after the last loud sample

    GateFollower f;
    for (int i = 0; i < 441; ++i) {
        const float g1 = f.gainStage1, g2 = f.gainStage2;
        f.step(kLoud, k);
        ASSERT_GT(f.gainStage1, g1) << i;
        ASSERT_GT(f.gainStage2, g2) << i;
        ASSERT_LT(f.gainStage2, f.gainStage1) << i;  // the second stage lags the first
    }
    EXPECT_NEAR(2.0f * (1.0f - 0.0205f), f.gainStage1, 2e-4f);

    // From where the attack left it, 882 release steps cover 97.95 % of the
    // way down to the closed level.
    const float start = f.gainStage1;
    for (int i = 0; i < 882; ++i) {
        const float g1 = f.gainStage1;
        f.step(kQuiet, k);
        ASSERT_LT(f.gainStage1, g1) << i;
    }
    EXPECT_NEAR(0.25f + (start - 0.25f) * 0.0205f, f.gainStage1, 2e-4f);

    // An attack coefficient of 1 (Attack 0) reaches the open level in one step.
    k.attack = 1.0f;
    GateFollower snap;
    snap.step(kLoud, k);
    EXPECT_EQ(2.0f, snap.gainStage1);
    EXPECT_EQ(2.0f, snap.gainStage2);
}

TEST(GateFollower, HoldKeepsTheGateOpenForHoldMinusOneQuietSamplesThenReleases) {
    // From the middle, attack steps raise g1 toward the open level 1 and
    // release steps lower it toward the closed level 0.
    for (int32_t hold : {0, 1, 2, 5, 441}) {
        GateFollowerSettings k = settings();
        k.holdSamples = hold;
        GateFollower f = at(0.5f, 0.5f);
        f.step(kLoud, k);
        EXPECT_EQ(hold, f.holdCount);

        int held = 0;
        float g1 = f.gainStage1;
        for (; held < hold + 10; ++held) {
            f.step(kQuiet, k);
            if (f.gainStage1 < g1) break;
            g1 = f.gainStage1;
        }
        EXPECT_EQ(hold > 0 ? hold - 1 : 0, held) << "hold " << hold;
        EXPECT_EQ(0, f.holdCount);
        for (int i = 0; i < 5; ++i) {  // and it goes on releasing
            g1 = f.gainStage1;
            f.step(kQuiet, k);
            EXPECT_LT(f.gainStage1, g1) << "hold " << hold << " step " << i;
        }
    }
}

TEST(GateFollower, ALoudSampleOpensOnlyOnceHoldHasRunOut) {
    GateFollowerSettings k = settings();  // hold 5, punch plateau 10
    GateFollower f;
    f.step(kLoud, k);  // an opening
    EXPECT_EQ(10, f.punchCount);
    f.step(kQuiet, k);
    f.step(kQuiet, k);
    EXPECT_EQ(3, f.holdCount);
    f.step(kLoud, k);  // within hold: restarts hold, not the punch
    EXPECT_EQ(5, f.holdCount);
    EXPECT_EQ(7, f.punchCount);

    // The threshold itself counts as loud, the next float below it does not.
    GateFollower edge;
    edge.step(k.threshold, k);
    EXPECT_EQ(5, edge.holdCount);
    GateFollower below;
    below.step(std::nextafter(k.threshold, 0.0f), k);
    EXPECT_EQ(0, below.holdCount);
    EXPECT_EQ(0.0f, below.punchNow);

    // With hold 0 every loud sample is an opening.
    k.holdSamples = 0;
    GateFollower open;
    for (int i = 0; i < 4; ++i) {
        open.step(kLoud, k);
        EXPECT_EQ(10, open.punchCount) << i;
        EXPECT_EQ(4.5f, open.punchNow) << i;
    }
}

TEST(GateFollower, PunchKeepsItsAmountThroughThePlateauThenDecaysOnePercentPerSample) {
    GateFollowerSettings k = settings();
    k.holdSamples = 100000;  // the gate holds: no second opening
    GateFollower f;
    f.step(kLoud, k);
    EXPECT_EQ(4.5f, f.punchNow);
    for (int i = 1; i <= 10; ++i) {  // the opening sample and 10 more
        f.step(kQuiet, k);
        ASSERT_EQ(4.5f, f.punchNow) << i;
    }
    f.step(kQuiet, k);
    EXPECT_EQ(4.5f * 0.99f, f.punchNow);
    f.step(kQuiet, k);
    EXPECT_EQ(4.5f * 0.99f * 0.99f, f.punchNow);

    // The decay ends at exactly 0 and never passes through a denormal
    // (4.5 * 0.99^n falls below the smallest normal float after about 8840 steps).
    int steps = 12;
    for (; steps < 20000 && f.punchNow != 0.0f; ++steps) {
        f.step(kQuiet, k);
        ASSERT_NE(FP_SUBNORMAL, std::fpclassify(f.punchNow)) << steps;
    }
    EXPECT_EQ(0.0f, f.punchNow);
    EXPECT_NEAR(8850, steps, 50);
}

TEST(GateFollower, ReleaseSnapsToItsTargetAndFlushesToZeroAtTheLimits) {
    enum Outcome { kSnaps, kFlushes, kStopsAtLimit, kMoves };
    struct Case {
        const char* what;
        float g1, g2;
        float closed, open, release;
        Outcome stage1, stage2;
    };
    const float slow = coefficientFor(8820.0);  // 200 ms at 44.1 kHz
    const Case cases[] = {
        // Stage 1 against its limit of 1e-5.
        {"within 1e-5 of the target", 0.5f + 0.9e-5f, 0.3f, 0.5f, 1.0f, 0.01f, kSnaps, kMoves},
        {"just beyond 1e-5", 0.5f + 1.2e-5f, 0.3f, 0.5f, 1.0f, 0.01f, kMoves, kMoves},
        {"exactly 1e-5 from the target is not within", 0.0f, 0.0f, 1.0e-5f, 1.0f, 0.01f, kFlushes, kSnaps},
        {"a decay ending below 1e-5", 1.005e-5f, 0.5f, 0.0f, 1.0f, 0.01f, kFlushes, kMoves},
        // Depth -40 dB after a resume: the gain stays at 0 until an opening.
        {"a slow rise from 0", 0.0f, 0.0f, 0.01f, 1.0f, slow, kFlushes, kSnaps},
        // A ducker down to silence never opens, so its release must start.
        {"the same rise in a ducker to silence", 0.0f, 0.0f, 0.01f, 0.0f, slow, kStopsAtLimit, kFlushes},
        // Stage 2 against its limit of 1e-8 (stage 1 sits on its target).
        {"stage 2 within 1e-8", 1.0e-6f, 1.0e-6f - 0.5e-8f, 1.0e-6f, 1.0f, 0.01f, kSnaps, kSnaps},
        {"stage 2 just beyond 1e-8", 1.0e-6f, 1.0e-6f - 2.0e-8f, 1.0e-6f, 1.0f, 0.01f, kSnaps, kMoves},
        {"stage 2 ending below 1e-8", 0.0f, 1.005e-8f, 0.0f, 1.0f, 0.01f, kSnaps, kFlushes},
    };
    for (const Case& c : cases) {
        GateFollowerSettings k = settings();
        k.closedLevel = c.closed;
        k.openLevel = c.open;
        k.release = c.release;
        GateFollower f = at(c.g1, c.g2);
        f.step(kQuiet, k);  // hold is 0: a release step
        const float g1 = f.gainStage1;
        switch (c.stage1) {
        case kSnaps: EXPECT_EQ(c.closed, g1) << c.what; break;
        case kFlushes: EXPECT_EQ(0.0f, g1) << c.what; break;
        case kStopsAtLimit: EXPECT_EQ(kStage1Snap, g1) << c.what; break;
        case kMoves:
            EXPECT_NE(c.closed, g1) << c.what;
            EXPECT_LT(std::fabs(c.closed - g1), std::fabs(c.closed - c.g1)) << c.what;
            break;
        }
        switch (c.stage2) {
        case kSnaps: EXPECT_EQ(g1, f.gainStage2) << c.what; break;
        case kFlushes: EXPECT_EQ(0.0f, f.gainStage2) << c.what; break;
        case kStopsAtLimit: FAIL() << c.what; break;
        case kMoves:
            EXPECT_NE(g1, f.gainStage2) << c.what;
            EXPECT_LT(std::fabs(g1 - f.gainStage2), std::fabs(g1 - c.g2)) << c.what;
            break;
        }
    }
}

// The gate's behaviour on signals: threshold, attack, hold, release, duck,
// listen, lookahead, both punch modes and linked stereo.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "support/gate_rig.h"

using namespace gate_test;

namespace {

constexpr float kGuard = 1.0e-30f;  // the engine adds this to every input sample

struct Trace {
    std::vector<float> g1, g2;
    Stereo out;
};

// One frame per call, recording the follower after each sample.
Trace traceGain(Rig& rig, const Stereo& in) {
    Trace t;
    t.out = Stereo(in.size());
    for (size_t i = 0; i < in.size(); ++i) {
        float* ins[2] = {const_cast<float*>(&in.l[i]), const_cast<float*>(&in.r[i])};
        float* outs[2] = {&t.out.l[i], &t.out.r[i]};
        rig.e->processReplacing(rig.e, ins, outs, 1);
        t.g1.push_back(rig.engine().audio.follower.gainStage1);
        t.g2.push_back(rig.engine().audio.follower.gainStage2);
    }
    return t;
}

void update(Rig& rig) {
    float* none[2] = {nullptr, nullptr};
    rig.e->processReplacing(rig.e, none, none, 0);
}

// A gate that opens and closes at once: attack 0, hold 0, release 5 ms.
Rig& snappy(Rig& rig) { return rig.set(kAttack, 0).set(kHold, 0).set(kRelease, 5); }

}  // namespace

TEST(GateDynamics, OpensAtTheThresholdAndNotBelowIt) {
    struct Case {
        int32_t threshold;
        int ulpsBelow;  // input level relative to thresholdGain
        bool opens;
    };
    const Case cases[] = {{-200, 0, true}, {-200, 1, false}, {-600, 0, true}, {-600, 1, false}, {0, 0, true}};
    for (const Case& c : cases) {
        Rig rig;
        snappy(rig).set(kThreshold, c.threshold).resume();
        update(rig);
        float level = rig.engine().coefs.thresholdGain;
        for (int i = 0; i < c.ulpsBelow; ++i) level = std::nextafter(level, 0.0f);
        Stereo out = rig.run(Stereo(64, level, 0.0f));
        EXPECT_EQ(c.opens, out.l[63] > 0.0f) << c.threshold << " " << c.ulpsBelow;
        if (c.opens) {
            EXPECT_EQ(level + kGuard, out.l[63]);
        }
    }
}

TEST(GateDynamics, AttackAndReleaseCoverAllButTwoPercentInTheirTimes) {
    struct Case {
        float rate;
        int32_t param, control;
        int expectedSamples;  // time in samples, rounded
    };
    const Case cases[] = {
        {44100.0f, kAttack, 10, 44}, {48000.0f, kAttack, 100, 480}, {44100.0f, kRelease, 50, 2205},
        {48000.0f, kRelease, 200, 9600},
    };
    for (const Case& c : cases) {
        Rig rig(c.rate);
        rig.set(kHold, 0).set(kThreshold, -200).set(kAttack, 0).set(kRelease, 5).set(c.param, c.control).resume();
        const bool attack = c.param == kAttack;
        Stereo in(attack ? 4 * c.expectedSamples : 64, 0.5f, 0.5f);
        if (!attack) in.append(Stereo(4 * c.expectedSamples, 0.0f, 0.0f));
        const Trace t = traceGain(rig, in);
        const size_t from = attack ? 0 : 63;  // the last loud sample
        size_t reached = from;
        while (reached < t.g1.size() && (attack ? t.g1[reached] < 0.9795f : t.g1[reached] > 0.0205f)) ++reached;
        EXPECT_NEAR(c.expectedSamples, (double)(reached - from), 1.0) << c.control;
    }
}

TEST(GateDynamics, HoldKeepsTheGateOpenForItsSamples) {
    struct Case {
        float rate;
        int32_t hold;
        int32_t holdSamples;
    };
    const Case cases[] = {{44100.0f, 10, 441}, {48000.0f, 10, 480}, {44100.0f, 1, 44}, {44100.0f, 0, 0}};
    for (const Case& c : cases) {
        Rig rig(c.rate);
        rig.set(kAttack, 0).set(kHold, c.hold).set(kRelease, 5).set(kThreshold, -200).resume();
        Stereo in(100, 0.5f, 0.5f);
        in.append(Stereo(1000, 0.0f, 0.0f));
        const Trace t = traceGain(rig, in);
        // The last loud sample is 99; the gate stays open through
        // holdSamples - 1 quiet samples, then releases.
        size_t firstRelease = 100;
        while (firstRelease < t.g1.size() && t.g1[firstRelease] == 1.0f) ++firstRelease;
        const int32_t held = (int32_t)(firstRelease - 100);
        EXPECT_EQ(c.holdSamples == 0 ? 0 : c.holdSamples - 1, held) << c.rate << " " << c.hold;
    }
}

TEST(GateDynamics, HoldFollowsARateChangeWithoutASuspend) {
    // A host may switch the rate while the effect runs; the next block must
    // count hold (and every other time) in samples of the new rate.
    Rig rig(44100.0f);
    rig.set(kAttack, 0).set(kHold, 10).set(kRelease, 5).set(kThreshold, -200).resume();
    rig.run(Stereo(512, 0.0f, 0.0f));
    EXPECT_EQ(441, rig.engine().coefs.holdSamples);
    rig.dispatch(effSetSampleRate, 0, 0, nullptr, 96000.0f);
    Stereo in(100, 0.5f, 0.5f);
    in.append(Stereo(2000, 0.0f, 0.0f));
    const Trace t = traceGain(rig, in);
    size_t firstRelease = 100;
    while (firstRelease < t.g1.size() && t.g1[firstRelease] == 1.0f) ++firstRelease;
    EXPECT_EQ(959, (int32_t)(firstRelease - 100));
    EXPECT_EQ(960, rig.engine().coefs.holdSamples);
}

TEST(GateDynamics, UnusableRatesWhileRunningAreIgnored) {
    // Hosts pass garbage rates too; each must leave the running gate as it
    // was (a denormal rate would read as 0 in the engine and poison the
    // coefficients with NaN).
    const float rates[] = {0.0f, -48000.0f, std::numeric_limits<float>::quiet_NaN(),
                           std::numeric_limits<float>::denorm_min(), 1.0e-3f, 1.0e9f};
    for (const float rate : rates) {
        SCOPED_TRACE(rate);
        Rig rig(48000.0f);
        rig.set(kHighcut, 200).set(kPunchMode, 2).set(kPunchLevel, 60).set(kHold, 10).resume();
        rig.run(Stereo(512, 0.5f, 0.5f));
        rig.dispatch(effSetSampleRate, 0, 0, nullptr, rate);
        rig.dispatch(effSetBlockSizeAndSampleRate, 0, 512, nullptr, rate);
        const Stereo out = rig.run(sine(4096, 300.0, 48000.0, 0.5f));
        EXPECT_EQ(48000.0f, rig.fx().getSampleRate());
        EXPECT_EQ(480, rig.engine().coefs.holdSamples);
        for (size_t i = 0; i < out.size(); ++i) ASSERT_TRUE(std::isfinite(out.l[i]) && std::isfinite(out.r[i])) << i;
        EXPECT_GT(peakOf(out.l, 2048, 4096), 0.4f);
    }
}

TEST(GateDynamics, SecondStageFlushesToSilenceBelowItsLimit) {
    // Toward silence the second stage steps down until a step would end
    // below 1e-8, and that step ends at 0 instead: the last gain above 0 is
    // at least the limit, and one more step from it would be below it.
    for (int32_t release : {5, 100}) {
        Rig rig;
        snappy(rig).set(kRelease, release).set(kThreshold, -200).resume();
        Stereo in(64, 0.5f, 0.5f);
        in.append(Stereo(40000, 0.0f, 0.0f));
        const Trace t = traceGain(rig, in);
        update(rig);
        const float coef = rig.engine().coefs.releaseCoef;
        size_t zero = 64;
        while (zero < t.g2.size() && t.g2[zero] != 0.0f) ++zero;
        ASSERT_LT(zero, t.g2.size()) << release;
        const float last = t.g2[zero - 1];
        EXPECT_EQ(0.0f, t.g1[zero - 1]) << release;  // the first stage is already at 0
        EXPECT_GE(last, 1.0e-8f) << release;
        EXPECT_LT(last + (0.0f - last) * coef, 1.0e-8f) << release;
    }
}

TEST(GateDynamics, ReleaseSnapsToTheClosedLevelExactly) {
    for (int32_t depth : {-401, -400, -60}) {
        Rig rig;
        snappy(rig).set(kThreshold, -200).set(kDepth, depth).resume();
        Stereo in(64, 0.5f, 0.5f);
        in.append(Stereo(44100, 0.0f, 0.0f));
        rig.run(in);
        const float closed = depth == -401 ? 0.0f : (float)std::pow(10.0, depth * (double)0.005f);
        EXPECT_EQ(closed, rig.engine().audio.follower.gainStage1) << depth;
        // The second stage snaps within 1e-8; above about 1e-3 its last steps
        // round to nothing first, so it settles a few parts per million off.
        if (depth == -401) {
            EXPECT_EQ(0.0f, rig.engine().audio.follower.gainStage2);
        } else {
            EXPECT_NEAR(closed, rig.engine().audio.follower.gainStage2, closed * 1e-5f) << depth;
        }
    }
}

TEST(GateDynamics, AfterResumeAQuietSidechainKeepsTheGainAtZero) {
    // The first release step toward -40 dB is below 1e-5 and is flushed to 0:
    // the gain stays at 0 until the gate has opened once.
    Rig rig;
    rig.set(kDepth, -400).set(kRelease, 200).set(kThreshold, -200).resume();
    Stereo out = rig.run(Stereo(44100, 0.01f, 0.01f));
    EXPECT_EQ(0.0f, rig.engine().audio.follower.gainStage1);
    EXPECT_EQ(0.0f, rig.engine().audio.follower.gainStage2);
    EXPECT_EQ(0.0f, peakOf(out.l, 0, out.size()));
}

TEST(GateDynamics, DefaultProgramGatesQuietAndPassesLoud) {
    Rig rig;
    rig.resume();
    Stereo quiet = sine(22050, 440.0, 44100.0, 0.0008f);  // below -60 dBFS
    Stereo out = rig.run(quiet);
    EXPECT_EQ(0.0f, peakOf(out.l, 11025, 22050));
    Stereo loud = sine(22050, 440.0, 44100.0, 0.1f);  // -20 dBFS
    out = rig.run(loud);
    EXPECT_NEAR(0.1f, peakOf(out.l, 11025, 22050), 1e-4f);
}

TEST(GateDynamics, DuckLowersTheSignalWhileTheSidechainIsLoud) {
    Rig rig;
    snappy(rig).set(kDuck, 1).set(kThreshold, -200).resume();
    Stereo in(4410, 0.01f, 0.01f);     // quiet: passes at the output level
    in.append(Stereo(4410, 0.5f, 0.5f));  // loud: silenced (Depth -inf)
    in.append(Stereo(4410, 0.01f, 0.01f));
    Stereo out = rig.run(in);
    EXPECT_NEAR(0.01f, out.l[4409], 1e-7f);
    EXPECT_EQ(0.0f, peakOf(out.l, 4411, 8820));
    EXPECT_NEAR(0.01f, out.l[13229], 1e-7f);
}

TEST(GateDynamics, ADuckerDownToSilenceAlwaysComesBack) {
    // With Depth -Inf. the ducker's loud passage takes the gain to 0, and
    // only the release brings it back. Its first step from 0 is the output
    // level times the release coefficient, below the first stage's flush
    // limit of 1e-5 for long releases (4 s at 192 kHz) or low output levels
    // (1 s at -30 dB, 44.1 kHz); the release must still arrive, in its time.
    struct Case {
        float rate;
        int32_t release, output;
    };
    const Case cases[] = {{192000.0f, 4000, 0}, {44100.0f, 1000, -300}, {48000.0f, 200, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.rate << " Hz, release " << c.release << " ms, output " << c.output);
        Rig rig(c.rate);
        rig.set(kDuck, 1).set(kDepth, -401).set(kAttack, 0).set(kHold, 0).set(kThreshold, -200);
        rig.set(kRelease, c.release).set(kOutput, c.output).resume();
        rig.run(Stereo(1000, 0.5f, 0.5f));  // loud: ducked to silence
        EXPECT_EQ(0.0f, rig.engine().audio.follower.gainStage2);
        const float level = rig.engine().coefs.outputGain;
        const size_t releaseSamples = (size_t)((double)c.release * (double)c.rate / 1000.0);
        rig.run(Stereo(releaseSamples, 0.01f, 0.01f), 4096);
        // The first stage covers 97.95 % of the way in the release time.
        EXPECT_NEAR(0.9795f * level, rig.engine().audio.follower.gainStage1, 0.01f * level);
        // Then both stages settle; with steps this small each stage stops
        // where they round to nothing, within about 0.6 % of its target.
        const Stereo out = rig.run(Stereo(2 * releaseSamples, 0.01f, 0.01f), 4096);
        EXPECT_NEAR(0.01f * level, out.l.back(), 0.0002f * level);
        EXPECT_NEAR(0.01f * level, out.r.back(), 0.0002f * level);
    }
}

TEST(GateDynamics, ListenPlaysTheSidechainUndelayedAndLeavesTheDelayAlone) {
    Rig rig;
    rig.set(kLookahead, 100).set(kListen, 1).resume();
    Stereo in = sine(2000, 300.0, 44100.0, 0.3f, 0.2f);
    const int32_t writeBefore = rig.engine().audio.delayWrite;
    Stereo out = rig.run(in);
    for (size_t i = 0; i < in.size(); ++i) {
        ASSERT_EQ(in.l[i] + kGuard, out.l[i]) << i;
        ASSERT_EQ(in.r[i] + kGuard, out.r[i]) << i;
    }
    EXPECT_EQ(writeBefore, rig.engine().audio.delayWrite);
    EXPECT_GT(rig.engine().audio.follower.gainStage2, 0.9f);  // the gate keeps running
    EXPECT_GT(rig.engine().audio.follower.holdCount, 0);

    // With the lowcut on, the output is the filtered signal.
    Rig filtered;
    filtered.set(kLowcut, 141).set(kListen, 1).resume();  // 500 Hz
    Stereo low = filtered.run(sine(44100, 60.0, 44100.0, 0.5f));
    EXPECT_LT(peakOf(low.l, 22050, 44100), 0.5f * 0.01f);
}

TEST(GateDynamics, LookaheadDelaysTheAudioByTheReportedLatency) {
    struct Case {
        float rate;
        int32_t lookahead;
        int32_t samples;
    };
    const Case cases[] = {{44100.0f, 100, 440}, {48000.0f, 100, 479}, {44100.0f, 400, 1763}, {48000.0f, 400, 1919}};
    for (const Case& c : cases) {
        Rig rig(c.rate);
        rig.set(kAttack, 0).set(kLookahead, c.lookahead).resume();
        EXPECT_EQ(c.samples, rig.e->initialDelay);
        Stereo in(6000);
        uint32_t x = 1;
        for (size_t i = 0; i < in.size(); ++i) {
            x = x * 1664525u + 1013904223u;
            in.l[i] = 0.1f + (float)(x >> 9) * (1.0f / 16777216.0f);  // always above -60 dB
            in.r[i] = -in.l[i];
        }
        Stereo out = rig.run(in, 333);
        for (int32_t i = 0; i < c.samples; ++i) ASSERT_EQ(0.0f, out.l[i]) << i;
        for (size_t i = (size_t)c.samples; i < in.size(); ++i) {
            ASSERT_EQ(in.l[i - c.samples] + kGuard, out.l[i]) << i;
            ASSERT_EQ(in.r[i - c.samples] + kGuard, out.r[i]) << i;
        }
    }
}

TEST(GateDynamics, WidePunchMultipliesTheOpeningByFiveAndAHalf) {
    Rig rig;
    rig.set(kAttack, 0).set(kHold, 10).set(kPunchMode, 1).set(kPunchLevel, 200).resume();
    Stereo out = rig.run(Stereo(2000, 0.1f, -0.1f));
    const float amount = rig.engine().coefs.punchAmount;  // (10^1 - 1) / 2 in single precision
    EXPECT_NEAR(4.5f, amount, 1e-6f);
    const float boosted = 0.1f * (1.0f + amount);
    // The opening sample and the next punchSamples (440) keep the full boost.
    EXPECT_EQ(boosted, out.l[0]);
    EXPECT_EQ(boosted, out.l[440]);
    EXPECT_EQ(-boosted, out.r[440]);
    EXPECT_EQ(0.1f * (1.0f + amount * 0.99f), out.l[441]);
    EXPECT_LT(out.l[441], boosted);
    EXPECT_NEAR(0.1f, out.l[1999], 1e-4f);  // decayed
    EXPECT_NEAR(14.8, db(5.5), 0.05);
}

namespace {

// Peak gain in dB over the punch plateau after an opening, for a sine at
// freq, with the punch band settled before the gate opens.
double plateauBoostDb(int32_t punchMode, int32_t tune, double freq) {
    Rig rig;
    rig.set(kAttack, 0).set(kHold, 10).set(kThreshold, 0).set(kPunchMode, punchMode).set(kPunchLevel, 200);
    rig.set(kPunchTune, tune).resume();
    rig.run(sine(22050, freq, 44100.0, 0.1f));  // gate closed: 0.1 < 0 dB
    rig.set(kThreshold, -600);
    Stereo in = sine(22050 + 2000, freq, 44100.0, 0.1f);
    Stereo tail(2000);
    for (size_t i = 0; i < tail.size(); ++i) {
        tail.l[i] = in.l[22050 + i];
        tail.r[i] = in.r[22050 + i];
    }
    Stereo out = rig.run(tail);
    return db(peakOf(out.l, 20, 440) / peakOf(tail.l, 20, 440));
}

}  // namespace

TEST(GateDynamics, TunedPunchBoostsItsBandAndNotElsewhere) {
    struct Case {
        int32_t mode, tune;
        double freq;
        double lowDb, highDb;
        const char* what;
    };
    const Case cases[] = {
        {2, 1000, 1000.0, 19.7, 20.3, "tuned, at PunchTune: +20 dB"},
        {2, 16000, 1000.0, 0.0, 1.5, "tuned, four octaves below PunchTune: little"},
        {2, 100, 3000.0, 0.0, 1.5, "tuned, far above PunchTune: little"},
        {1, 16000, 1000.0, 14.7, 14.9, "wide: x5.5 whatever the frequency"},
    };
    for (const Case& c : cases) {
        const double boost = plateauBoostDb(c.mode, c.tune, c.freq);
        EXPECT_GE(boost, c.lowDb) << c.what;
        EXPECT_LE(boost, c.highDb) << c.what;
    }
}

TEST(GateDynamics, EitherChannelOpensTheGateForBoth) {
    // One channel carries a burst, the other a tone too quiet to open the
    // gate on its own: the burst opens it for both, whichever side it is on.
    for (const bool burstOnRight : {false, true}) {
        SCOPED_TRACE(burstOnRight ? "burst on the right" : "burst on the left");
        Rig rig;
        rig.set(kThreshold, -200).set(kRelease, 50).resume();
        Stereo in(6000, 0.0f, 0.002f);
        for (size_t i = 1000; i < 2500; ++i) in.l[i] = (float)std::sin(0.05 * (double)i) * 0.6f;
        if (burstOnRight) std::swap(in.l, in.r);
        const std::vector<float>& quiet = burstOnRight ? in.l : in.r;
        const Trace t = traceGain(rig, in);
        for (size_t i = 0; i < in.size(); ++i) {
            ASSERT_EQ((in.r[i] + kGuard) * t.g2[i], t.out.r[i]) << i;
            ASSERT_EQ((in.l[i] + kGuard) * t.g2[i], t.out.l[i]) << i;
        }
        EXPECT_EQ(0.0f, t.g2[999]);  // the quiet channel alone kept it shut
        EXPECT_GT(t.g2[1500], 0.99f);
        const Stereo& out = t.out;
        EXPECT_NEAR(0.002f, (burstOnRight ? out.l : out.r)[2000], 0.00002f);
        EXPECT_EQ(0.002f, quiet[2000]);
        // Each channel's sidechain peak is metered on its own side.
        const float burstPeak = peakOf(burstOnRight ? in.r : in.l, 0, in.size());
        const MeterBlock& meters = rig.engine().shared.meters;
        EXPECT_EQ(burstPeak + kGuard, burstOnRight ? meters.scPeakR.load() : meters.scPeakL.load());
    }
}

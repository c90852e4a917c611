// Derived coefficients and the sidechain filters, measured through the effect.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "dsp/allpass.h"
#include "dsp/gate_engine.h"
#include "support/gate_rig.h"

using namespace gate_test;

namespace {

// Applies the stale coefficients the way the audio thread does: a call with
// no frames still runs the update.
void update(Rig& rig) {
    // With a frame count of 0 no sample is read or written, so null channels will do.
    float* none[2] = {nullptr, nullptr};
    rig.e->processReplacing(rig.e, none, none, 0);
}

}  // namespace

// Lookahead is set in tenths of a millisecond and hold in whole milliseconds. 40 ms at 44.1 kHz is
// 1764 samples on paper, but 1763 is expected here, while a hold of 10 ms gives the full 441. The
// two must not be brought into line with each other: the lookahead count is also the latency told
// to the host.
TEST(GateCoefficients, CountsComeOutAsTheSinglePrecisionConstantsMakeThem) {
    struct Case {
        float rate;
        int32_t param;
        int32_t control;
        int32_t expected;
        const char* what;
    };
    const Case cases[] = {
        {44100.0f, kLookahead, 400, 1763, "40 ms lookahead at 44.1 kHz is one short"},
        {48000.0f, kLookahead, 400, 1919, "40 ms lookahead at 48 kHz is one short"},
        {48000.0f, kLookahead, 100, 479, "10 ms lookahead at 48 kHz"},
        {44100.0f, kLookahead, 100, 440, "10 ms lookahead at 44.1 kHz"},
        {44100.0f, kLookahead, 0, 0, "no lookahead"},
        {44100.0f, kHold, 10, 441, "10 ms hold at 44.1 kHz is exact"},
        {48000.0f, kHold, 10, 480, "10 ms hold at 48 kHz"},
        {44100.0f, kHold, 0, 0, "no hold"},
        {44100.0f, kHold, 2500, 110250, "longest hold"},
    };
    for (const Case& c : cases) {
        Rig rig(c.rate);
        rig.set(c.param, c.control).resume();
        update(rig);
        const GateState& fx = rig.engine();
        // Anything other than kLookahead is read as a hold, so a case for a third control needs
        // its own branch here.
        const int32_t got = c.param == kLookahead ? fx.coefs.lookaheadSamples : fx.coefs.holdSamples;
        EXPECT_EQ(c.expected, got) << c.what;
        if (c.param == kLookahead) {
            // The host compensates by initialDelay, so it has to equal the delay in use, including
            // the sample it is short.
            EXPECT_EQ(c.expected, rig.e->initialDelay) << c.what;
        }
    }
    // The punch plateau is 10 ms at a fixed length and comes out one short like the 10 ms
    // lookahead: 440 and 479, not 441 and 480.
    for (float rate : {44100.0f, 48000.0f}) {
        Rig rig(rate);
        rig.resume();
        update(rig);
        EXPECT_EQ(rate == 44100.0f ? 440 : 479, rig.engine().coefs.punchSamples) << rate;
    }
}

TEST(GateCoefficients, FollowerLevelsAndGains) {
    struct Case {
        int32_t param;
        int32_t control;
        float expected;
        float tolerance;
        const char* what;
    };
    // Attack is in tenths of a millisecond, release in milliseconds, levels in tenths of a dB.
    // Threshold -600 is -60 dB, so 10^(-60/20) = 0.001; Output -60 is -6 dB, so 10^(-0.3) =
    // 0.5011872.
    const Case cases[] = {
        {kAttack, 0, 1.0f, 0.0f, "attack 0 reaches the target in one sample"},
        {kAttack, 10, 0.08437f, 2e-5f, "attack 1.0 ms"},
        {kRelease, 5, 0.01748f, 2e-5f, "release 5 ms"},
        {kThreshold, -600, 0.001f, 1e-7f, "threshold -60 dB"},
        {kThreshold, 0, 1.0f, 0.0f, "threshold 0 dB"},
        {kOutput, 0, 1.0f, 0.0f, "output 0 dB is exactly unity"},
        {kOutput, -60, 0.5011872f, 1e-6f, "output -6 dB"},
        {kPunchLevel, 0, 0.0f, 0.0f, "no punch"},
        {kPunchLevel, 200, 4.5f, 1e-6f, "20 dB punch: (10 - 1) / 2"},
    };
    for (const Case& c : cases) {
        Rig rig(44100.0f);
        rig.set(c.param, c.control).resume();
        update(rig);
        const GateState& fx = rig.engine();
        float got = 0.0f;
        switch (c.param) {
        case kAttack: got = fx.coefs.attackCoef; break;
        case kRelease: got = fx.coefs.releaseCoef; break;
        case kThreshold: got = fx.coefs.thresholdGain; break;
        case kOutput: got = fx.coefs.outputGain; break;
        default: got = fx.coefs.punchAmount; break;
        }
        // A tolerance of 0 asks for exact equality. Unity gain has to be exactly 1, or samples
        // would change on their way through an open gate.
        if (c.tolerance == 0.0f)
            EXPECT_EQ(c.expected, got) << c.what;
        else
            EXPECT_NEAR(c.expected, got, c.tolerance) << c.what;
    }
}

TEST(GateCoefficients, FollowerCoversAllButTwoPercentInItsTime) {
    // (1 - coefficient)^(time in samples) = 0.0205, for attack and release.
    struct Case {
        float rate;
        int32_t param;
        int32_t control;
        double samples;
    };
    // The times are the control values in samples: attack 250 is 25 ms, at 48 kHz 1200 samples;
    // release 4000 is 4 s, at 96 kHz 384000 samples.
    const Case cases[] = {
        {44100.0f, kAttack, 10, 44.1}, {48000.0f, kAttack, 250, 1200.0}, {44100.0f, kRelease, 200, 8820.0},
        {96000.0f, kRelease, 4000, 384000.0},
    };
    for (const Case& c : cases) {
        Rig rig(c.rate);
        rig.set(c.param, c.control).resume();
        update(rig);
        const float k = c.param == kAttack ? rig.engine().coefs.attackCoef : rig.engine().coefs.releaseCoef;
        // For attack 1.0 ms, k is about 0.08437 and 0.91563^44.1 is about 0.0205. The subtraction
        // is done in double: for the 4 s release k is only about 1e-5, and rounding 1 - k to
        // single precision could use up the whole tolerance.
        EXPECT_NEAR(0.0205, std::pow(1.0 - k, c.samples), 2e-4) << c.control;
    }
}

TEST(GateCoefficients, FilterFrequenciesFromTheirSteps) {
    Rig rig(44100.0f);
    rig.set(kLowcut, 1).set(kHighcut, 300).set(kPunchTune, 1000).resume();
    update(rig);
    const GateState& fx = rig.engine();
    // Compares bytes, not values within a tolerance, so the effect has to reach exactly the same
    // frequency and rate before it computes a section.
    auto same = [](AllpassCoefficients a, AllpassCoefficients b) { return std::memcmp(&a, &b, sizeof(a)) == 0; };
    EXPECT_TRUE(same(allpassCoefficients(20.0f, 1.0f, 44100.0f), fx.coefs.lowcutCoefs)) << "Lowcut 1 is 20 Hz";
    EXPECT_TRUE(same(allpassCoefficients(20000.0f, 1.0f, 44100.0f), fx.coefs.highcutCoefs))
        << "Highcut 300 is 20 kHz";
    EXPECT_TRUE(same(allpassCoefficients(1000.0f, 1.0f, 44100.0f), fx.coefs.punchCoefs));
    // The first-order allpass at a quarter of the rate has c = 0 (tan = 1).
    EXPECT_NEAR(0.0f, allpassCoefficients(11025.0f, 1.0f, 44100.0f).c, 1e-7f);
}

TEST(GateCoefficients, LookaheadZeroReadsWhereItWrites) {
    Rig rig(44100.0f);
    rig.set(kLookahead, 100).resume();
    Stereo in(300, 0.1f, 0.1f);
    // Moves the write position off 0, so that equal read and write positions below mean more than
    // two untouched zeros.
    rig.run(in);
    rig.set(kLookahead, 0);
    update(rig);
    EXPECT_EQ(rig.engine().audio.delayWrite & kDelayMask, rig.engine().audio.delayRead);
    // The write position is now 300, so a delay of 440 reads from -140, which the mask wraps to
    // 8052 in a line of 8192.
    rig.set(kLookahead, 100);
    update(rig);
    // 10 ms is one short
    EXPECT_EQ((rig.engine().audio.delayWrite - 440) & kDelayMask, rig.engine().audio.delayRead);
}

TEST(GateCoefficients, OutOfRangeControlValuesAreTakenAtTheNearestEnd) {
    // Written straight into the shared words, past the effect's own clamping,
    // as a hand-edited preset could reach them through another path.
    Rig rig(44100.0f);
    rig.resume();
    rig.engine().shared.controls[kAttack].store(-50);
    rig.engine().shared.controls[kRelease].store(0);
    rig.engine().shared.controls[kLookahead].store(100000);
    // Set by hand and after the values, because the update runs only when the coefficients are
    // marked stale.
    rig.engine().shared.coefficientsStale.store(true);
    update(rig);
    EXPECT_EQ(1.0f, rig.engine().coefs.attackCoef);
    EXPECT_NEAR(0.01748f, rig.engine().coefs.releaseCoef, 2e-5f);  // 5 ms, the shortest
    EXPECT_EQ(1763, rig.engine().coefs.lookaheadSamples);
}

TEST(GateCoefficients, LookaheadNeverExceedsTheDelayLine) {
    // 40 ms at 400 kHz would be 15999 samples; the line holds 8192.
    Rig rig(400000.0f);
    rig.set(kLookahead, 400).resume();
    update(rig);
    // The longest usable delay is one less than the line: a delay of 8192 would wrap onto the
    // write position itself and read as no delay at all.
    EXPECT_EQ(kDelaySize - 1, rig.engine().coefs.lookaheadSamples);
    EXPECT_EQ(kDelaySize - 1, rig.e->initialDelay);
}

namespace {

// Steady-state gain of the filtered sidechain (heard through Listen) for a
// sine at freq, in dB.
double sidechainGainDb(float rate, int32_t lowcut, int32_t highcut, double freq) {
    Rig rig(rate);
    rig.set(kLowcut, lowcut).set(kHighcut, highcut).set(kListen, 1).resume();
    // The first half lets the filters settle. For a frequency in whole hertz, the half second
    // measured holds a whole number of half periods, so the mean square is not skewed by a cut-off
    // cycle.
    const size_t n = (size_t)rate;  // one second; measure the last half
    Stereo out = rig.run(sine(n, freq, rate, 0.5f));
    double sum = 0.0;
    for (size_t i = n / 2; i < n; ++i) sum += (double)out.l[i] * out.l[i];
    const double rms = std::sqrt(sum / (double)(n - n / 2));
    // A sine of amplitude 0.5 has an RMS of about 0.354, so an unfiltered tone comes out at 0 dB
    // and one at 0.25 RMS at -3.01 dB.
    return db(rms / (0.5 / std::sqrt(2.0)));
}

}  // namespace

TEST(GateCoefficients, SidechainFiltersAreThirdOrderButterworth) {
    // Lowcut 71 is 100 Hz, Highcut 200 is 2000 Hz. A third-order Butterworth
    // is -3 dB at its cutoff and -18.1 dB an octave beyond (18 dB/octave).
    struct Case {
        float rate;
        int32_t lowcut, highcut;
        double freq;
        double expectedDb;
        const char* what;
    };
    // The loss is 10 log10(1 + r^6), with r the distance from the cutoff as a ratio: r = 2 gives
    // 18.1 dB and r = 4 gives 36.1 dB. At 48 kHz the warped ratio of 4000 to 2000 Hz is tan(15
    // deg) / tan(7.5 deg), about 2.035, hence 18.6 dB.
    const Case cases[] = {
        {44100.0f, 71, 301, 100.0, -3.01, "lowcut at its cutoff"},
        {44100.0f, 71, 301, 50.0, -18.1, "lowcut an octave below"},
        {44100.0f, 71, 301, 25.0, -36.1, "lowcut two octaves below"},
        {44100.0f, 71, 301, 1000.0, 0.0, "lowcut pass band"},
        {44100.0f, 0, 200, 2000.0, -3.01, "highcut at its cutoff"},
        {48000.0f, 0, 200, 4000.0, -18.6, "highcut an octave above (bilinear warping adds a little)"},
        {44100.0f, 0, 200, 200.0, 0.0, "highcut pass band"},
        {44100.0f, 71, 200, 447.0, -0.1, "both: the middle of the band"},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(c.expectedDb, sidechainGainDb(c.rate, c.lowcut, c.highcut, c.freq), 0.35) << c.what;
}

TEST(GateCoefficients, FrequenciesAboveHalfTheRateStayStable) {
    // Highcut at 20 kHz and PunchTune 16 kHz at 32 kHz would sit at or above
    // half the rate; the sections are tuned just below it instead.
    Rig rig(32000.0f);
    // Half the rate is 16000 Hz, so PunchTune sits exactly on it and Highcut above it. The low
    // threshold lets the sine open the gate, which brings the punch section into the output.
    rig.set(kHighcut, 300).set(kPunchMode, 2).set(kPunchLevel, 200).set(kPunchTune, 16000).set(kThreshold, -600);
    rig.resume();
    Stereo in = sine(32000, 3000.0, 32000.0, 0.5f);
    Stereo out = rig.run(in);
    for (size_t i = 0; i < out.size(); ++i) {
        // Full punch is about ten times at most, which takes the 0.5 sine to about 5. A limit of
        // 10 leaves room for that, while an unstable section would grow past it within the second.
        ASSERT_TRUE(std::isfinite(out.l[i]) && std::fabs(out.l[i]) < 10.0f) << i;
    }
    // A first-order allpass is stable only with c inside -1 to 1, and a second-order section
    // cannot be stable once a2 reaches 1 in size.
    const AllpassCoefficients k = rig.engine().coefs.highcutCoefs;
    EXPECT_LT(std::fabs(k.c), 1.0f);
    EXPECT_LT(std::fabs(k.a2), 1.0f);
}

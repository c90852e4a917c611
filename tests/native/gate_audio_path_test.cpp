// The two audio entry points as a host calls them: bypass, clip lights, the
// meter hand-over, empty calls, adding against writing, in-place buffers,
// block sizes, processing before and after a resume and non-finite input.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

#include "support/bitexact_signal.h"
#include "support/gate_rig.h"

using namespace gate_test;

namespace {

// Every feature on (tuned punch, both filters, lookahead, partial depth).
Rig& everything(Rig& rig) {
    for (const bitexact::Setting& s : bitexact::kSettings) rig.set(s.index, s.control);
    return rig;
}

Stereo testSignal() {
    Stereo s;
    bitexact::signal(s.l, s.r);
    return s;
}

bool sameBits(const std::vector<float>& a, const std::vector<float>& b) {
    return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof(float)) == 0;
}

void setMeters(GateState& fx, float v) {
    fx.shared.meters.scPeakL.store(v);
    fx.shared.meters.scPeakR.store(v);
    fx.shared.meters.outPeakL.store(v);
    fx.shared.meters.outPeakR.store(v);
    fx.shared.meters.minGain.store(v);
}

}  // namespace

TEST(GateAudioPath, ClipLightsAboveOneButNotAtOne) {
    struct Case {
        float left, right;
        int32_t clipL, clipR;
    };
    const Case cases[] = {
        {1.0f, -1.0f, 0, 0}, {1.0001f, 0.5f, 6, 0}, {0.5f, -1.0001f, 0, 6}, {-1.0001f, 1.0001f, 6, 6}};
    for (const Case& c : cases) {
        Rig rig;
        rig.set(kAttack, 0).resume();
        Stereo out = rig.run(Stereo(32, c.left, c.right));
        EXPECT_EQ(c.left, out.l[31]);  // the gain is exactly 1
        EXPECT_EQ(c.clipL, rig.engine().shared.clipCount[0].load()) << c.left;
        EXPECT_EQ(c.clipR, rig.engine().shared.clipCount[1].load()) << c.right;
    }
}

TEST(GateAudioPath, BypassPassesTheInputAndFreezesTheGate) {
    for (bool replacing : {true, false}) {
        Rig rig;
        everything(rig).resume();
        Stereo sig = testSignal();
        Stereo first(4410);
        std::copy(sig.l.begin(), sig.l.begin() + 4410, first.l.begin());
        std::copy(sig.r.begin(), sig.r.begin() + 4410, first.r.begin());
        rig.run(first);
        GateState& fx = rig.engine();
        const GateFollower& live = fx.audio.follower;
        const float g1 = live.gainStage1, g2 = live.gainStage2, punch = live.punchNow;
        const int32_t hold = live.holdCount, write = fx.audio.delayWrite;
        AllpassState states[kNumFilterStates];
        std::memcpy(states, fx.audio.filterStates, sizeof(states));
        setMeters(fx, 0.5f);
        rig.set(kThreshold, 0);  // marks the coefficients stale
        const float threshold = fx.coefs.thresholdGain;
        fx.shared.bypass.store(1);

        Stereo in(1000, 0.25f, -0.75f);
        Stereo out(1000, 0.125f, 0.125f);
        rig.runInto(in, out, 256, replacing);
        EXPECT_EQ(replacing ? 0.25f : 0.375f, out.l[999]);
        EXPECT_EQ(replacing ? -0.75f : -0.625f, out.r[999]);
        EXPECT_EQ(0.0f, fx.shared.meters.scPeakL.load());
        EXPECT_EQ(0.0f, fx.shared.meters.scPeakR.load());
        EXPECT_EQ(0.0f, fx.shared.meters.outPeakL.load());
        EXPECT_EQ(0.0f, fx.shared.meters.outPeakR.load());
        EXPECT_EQ(0.0f, fx.shared.meters.minGain.load());
        EXPECT_EQ(g1, fx.audio.follower.gainStage1);
        EXPECT_EQ(g2, fx.audio.follower.gainStage2);
        EXPECT_EQ(punch, fx.audio.follower.punchNow);
        EXPECT_EQ(hold, fx.audio.follower.holdCount);
        EXPECT_EQ(write, fx.audio.delayWrite);
        EXPECT_EQ(0, std::memcmp(states, fx.audio.filterStates, sizeof(states)));
        EXPECT_TRUE(fx.shared.coefficientsStale.load());
        EXPECT_EQ(threshold, fx.coefs.thresholdGain);
    }
}

TEST(GateAudioPath, MetersMergeUntilTheEditorResetsThem) {
    Rig rig;
    rig.set(kAttack, 0).set(kThreshold, -200).set(kRelease, 5).resume();
    GateState& fx = rig.engine();
    fx.shared.meters.meterReset.store(1);
    rig.run(Stereo(100, 0.5f, -0.25f), 0);  // taken as they are
    EXPECT_EQ(0.5f, fx.shared.meters.scPeakL.load());
    EXPECT_EQ(0.25f, fx.shared.meters.scPeakR.load());
    EXPECT_EQ(0.5f, fx.shared.meters.outPeakL.load());
    EXPECT_EQ(0.25f, fx.shared.meters.outPeakR.load());
    EXPECT_EQ(1.0f, fx.shared.meters.minGain.load());  // attack 0: open from the first sample
    EXPECT_EQ(0, fx.shared.meters.meterReset.load());

    rig.run(Stereo(100, 0.125f, 0.75f), 0);  // merged: each peak the larger
    EXPECT_EQ(0.5f, fx.shared.meters.scPeakL.load());
    EXPECT_EQ(0.75f, fx.shared.meters.scPeakR.load());
    EXPECT_EQ(0.75f, fx.shared.meters.outPeakR.load());
    rig.run(Stereo(2000, 0.01f, 0.01f), 0);  // below the threshold: the gain falls
    const float fallen = fx.shared.meters.minGain.load();
    EXPECT_LT(fallen, 0.01f);
    EXPECT_EQ(0.5f, fx.shared.meters.outPeakL.load());
    rig.run(Stereo(100, 0.5f, 0.5f), 0);  // merged: the lowest gain stays
    EXPECT_EQ(fallen, fx.shared.meters.minGain.load());

    fx.shared.meters.meterReset.store(1);  // the editor has read them
    rig.run(Stereo(100, 0.125f, 0.125f), 0);
    EXPECT_EQ(0.125f, fx.shared.meters.scPeakL.load());
    EXPECT_EQ(0.125f, fx.shared.meters.outPeakR.load());
    EXPECT_EQ(1.0f, fx.shared.meters.minGain.load());
    EXPECT_EQ(0, fx.shared.meters.meterReset.load());
}

TEST(GateAudioPath, TheMeterBlockReportsTheAppliedGainNotTheFirstStage) {
    // In a release the first stage leads and the second, the gain applied to
    // the audio, lags behind it: the block's lowest gain is the second's.
    Rig rig;
    rig.set(kAttack, 0).set(kHold, 0).set(kThreshold, -200).set(kRelease, 20).resume();
    GateState& fx = rig.engine();
    Stereo in(100, 0.5f, 0.5f);
    in.append(Stereo(300, 0.01f, 0.01f));
    fx.shared.meters.meterReset.store(1);
    const Stereo out = rig.run(in, 0);
    const float applied = fx.audio.follower.gainStage2;  // falling through the release: its lowest is its last
    EXPECT_LT(fx.audio.follower.gainStage1, 0.9f * applied);
    EXPECT_EQ(applied, fx.shared.meters.minGain.load());
    EXPECT_EQ((0.01f + 1.0e-30f) * applied, out.l[399]);
}

TEST(GateAudioPath, AnEmptyCallWritesNothingButHandsOverTheMeters) {
    Rig rig;
    rig.resume();
    rig.run(Stereo(100, 0.5f, 0.5f));
    GateState& fx = rig.engine();
    const int32_t write = fx.audio.delayWrite;
    fx.shared.meters.meterReset.store(1);
    float l = 9.0f, r = 9.0f;
    float* ins[2] = {&l, &r};
    float* outs[2] = {&l, &r};
    rig.e->processReplacing(rig.e, ins, outs, 0);
    rig.e->process(rig.e, ins, outs, 0);
    EXPECT_EQ(9.0f, l);
    EXPECT_EQ(9.0f, r);
    EXPECT_EQ(0.0f, fx.shared.meters.scPeakL.load());
    EXPECT_EQ(0.0f, fx.shared.meters.outPeakR.load());
    EXPECT_EQ(1.0f, fx.shared.meters.minGain.load());
    EXPECT_EQ(0, fx.shared.meters.meterReset.load());
    EXPECT_EQ(write, fx.audio.delayWrite);
}

TEST(GateAudioPath, ProcessAddsWhatProcessReplacingWrites) {
    Stereo in = testSignal();
    Rig a, b;
    everything(a).resume();
    everything(b).resume();
    Stereo written = a.run(in, 512, true);
    Stereo added(in.size());
    for (size_t i = 0; i < in.size(); ++i) {
        added.l[i] = 0.25f;
        added.r[i] = -0.5f;
    }
    b.runInto(in, added, 512, false);
    for (size_t i = 0; i < in.size(); ++i) {
        ASSERT_EQ(0.25f + written.l[i], added.l[i]) << i;
        ASSERT_EQ(-0.5f + written.r[i], added.r[i]) << i;
    }
}

TEST(GateAudioPath, InPlaceBuffersGiveTheSameSamples) {
    Stereo in = testSignal();
    Rig a, b;
    everything(a).resume();
    everything(b).resume();
    Stereo separate = a.run(in, 256);
    Stereo buffer = in;
    for (size_t pos = 0; pos < buffer.size(); pos += 256) {
        const int32_t n = (int32_t)std::min<size_t>(256, buffer.size() - pos);
        float* io[2] = {buffer.l.data() + pos, buffer.r.data() + pos};
        b.e->processReplacing(b.e, io, io, n);
    }
    EXPECT_TRUE(sameBits(separate.l, buffer.l));
    EXPECT_TRUE(sameBits(separate.r, buffer.r));
}

TEST(GateAudioPath, BlockSizesDoNotChangeTheSamples) {
    Stereo in = testSignal();
    Rig whole;
    everything(whole).resume();
    const Stereo reference = whole.run(in, 0);
    for (int32_t block : {1, 7, 64, 4096}) {
        Rig rig;
        everything(rig).resume();
        const Stereo out = rig.run(in, block);
        EXPECT_TRUE(sameBits(reference.l, out.l)) << block;
        EXPECT_TRUE(sameBits(reference.r, out.r)) << block;
    }
    // Sizes changing from call to call, as some hosts do.
    Rig rig;
    everything(rig).resume();
    Stereo out(in.size());
    uint32_t x = 7;
    for (size_t pos = 0; pos < in.size();) {
        x = x * 1664525u + 1013904223u;
        const size_t n = std::min<size_t>(1 + (x >> 8) % 700, in.size() - pos);
        float* ins[2] = {in.l.data() + pos, in.r.data() + pos};
        float* outs[2] = {out.l.data() + pos, out.r.data() + pos};
        rig.e->processReplacing(rig.e, ins, outs, (int32_t)n);
        pos += n;
    }
    EXPECT_TRUE(sameBits(reference.l, out.l));
    EXPECT_TRUE(sameBits(reference.r, out.r));
}

TEST(GateAudioPath, ResumeRestartsFromSilenceLikeAFreshInstance) {
    // Every feature on, so the follower, the filter and punch band states and
    // the delay line's contents all carry the earlier audio into the blocks
    // after a resume unless it clears each of them; without lookahead the
    // delay does not hide the follower's first steps.
    Stereo in = testSignal();
    for (int32_t lookahead : {35, 0}) {  // 3.5 ms, as everything() sets it, and none
        Rig fresh;
        everything(fresh).set(kLookahead, lookahead).resume();
        const Stereo reference = fresh.run(in);
        for (bool suspendFirst : {true, false}) {  // some hosts resume again without a suspend
            Rig rig;
            everything(rig).set(kLookahead, lookahead).resume();
            rig.run(in);
            if (suspendFirst) rig.suspend();
            rig.resume();
            const Stereo out = rig.run(in);
            EXPECT_TRUE(sameBits(reference.l, out.l)) << lookahead << " " << suspendFirst;
            EXPECT_TRUE(sameBits(reference.r, out.r)) << lookahead << " " << suspendFirst;
        }
    }
}

TEST(GateAudioPath, BeforeTheFirstResumeTheOutputIsSilent) {
    Rig rig;  // never resumed: no delay buffers yet
    Stereo in(512, 0.5f, 0.5f);
    Stereo written(512, 0.7f, 0.7f);
    rig.runInto(in, written, 512, true);
    EXPECT_EQ(0.0f, peakOf(written.l, 0, 512));
    EXPECT_EQ(0.0f, peakOf(written.r, 0, 512));
    Stereo added(512, 0.7f, 0.7f);
    rig.runInto(in, added, 512, false);
    EXPECT_EQ(0.7f, added.l[0]);
    EXPECT_EQ(0.7f, added.r[511]);
    rig.engine().shared.bypass.store(1);  // bypass needs no buffers
    rig.runInto(in, written, 512, true);
    EXPECT_EQ(0.5f, written.l[100]);
}

TEST(GateAudioPath, NullBuffersAreIgnored) {
    Rig rig;
    rig.resume();
    float* none[2] = {nullptr, nullptr};
    rig.e->processReplacing(rig.e, nullptr, nullptr, 64);
    rig.e->process(rig.e, none, none, 64);
    EXPECT_EQ(0, rig.engine().audio.delayWrite);
}

TEST(GateAudioPath, NonFiniteInputIsTakenAsSilence) {
    // A NaN or an infinity from upstream counts as a zero sample: the output
    // is the same, bit for bit, as with an input sample that sums to zero
    // with the denormal guard (-1e-30), and nothing stays poisoned.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    Stereo in = testSignal();
    Stereo bad = in, quiet = in;
    const size_t at[] = {1000, 30000, 30001, 70000};
    const float values[] = {nan, inf, -inf, nan};
    for (size_t k = 0; k < 4; ++k) {
        bad.l[at[k]] = values[k];
        bad.r[at[k] + 5] = values[3 - k];
        quiet.l[at[k]] = -1.0e-30f;
        quiet.r[at[k] + 5] = -1.0e-30f;
    }
    for (int32_t listen : {0, 1}) {
        Rig a, b;
        everything(a).set(kListen, listen).resume();
        everything(b).set(kListen, listen).resume();
        const Stereo outBad = a.run(bad);
        const Stereo outQuiet = b.run(quiet);
        EXPECT_TRUE(sameBits(outQuiet.l, outBad.l)) << listen;
        EXPECT_TRUE(sameBits(outQuiet.r, outBad.r)) << listen;
    }
}

TEST(GateAudioPath, StateOverflowedByHugeInputRecoversAtTheNextBlock) {
    Rig rig;
    everything(rig).resume();
    Stereo in = testSignal();
    for (size_t i = 20000; i < 20010; ++i) {
        in.l[i] = (i & 1) ? 3.0e38f : -3.0e38f;
        in.r[i] = -in.l[i];
    }
    const Stereo out = rig.run(in, 256);
    // Everything from the block after next on is finite, and the gate still
    // opens for the bursts that follow.
    for (size_t i = 20480 + 256; i < out.size(); ++i) {
        ASSERT_TRUE(std::isfinite(out.l[i]) && std::isfinite(out.r[i])) << i;
    }
    EXPECT_GT(peakOf(out.l, 33075, 36000), 0.1f);
    for (const AllpassState& st : rig.engine().audio.filterStates)
        EXPECT_TRUE(std::isfinite(st.y1st) && std::isfinite(st.y2nd));
}

#if defined(__SSE__) || defined(__x86_64__)
#include <xmmintrin.h>

TEST(GateAudioPath, TheHostsFloatingPointStateNeitherMattersNorChanges) {
    // A host that rounds toward zero and unmasks division by zero (Attack 0
    // divides by zero in the coefficients) gets the same samples, no trap,
    // and its own state back.
    Stereo in = testSignal();
    Rig a, b;
    everything(a).set(kAttack, 0).resume();
    everything(b).set(kAttack, 0).resume();
    const Stereo reference = a.run(in);
    const unsigned int saved = _mm_getcsr();
    const unsigned int host = (saved & ~0x6000u & ~0x0200u) | 0x6000u;  // toward zero, divide-by-zero unmasked
    _mm_setcsr(host);
    const Stereo out = b.run(in);
    const unsigned int after = _mm_getcsr();
    _mm_setcsr(saved);
    EXPECT_EQ(host & ~0x3Fu, after & ~0x3Fu);  // flags aside, the host's state is back
    EXPECT_TRUE(sameBits(reference.l, out.l));
    EXPECT_TRUE(sameBits(reference.r, out.r));
}
#endif

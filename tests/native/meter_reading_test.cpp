// The meter reading the editor takes at each refresh when the host stops
// calling process: held for a moment (ticks can come close together, blocks
// can be long), then what silence shows, and the audio again as soon as a
// block comes. The clock is the test's own.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>

#include "support/gate_rig.h"

using namespace gate_test;

namespace {

Stereo loud(size_t n) { return sine(n, 330.0, 44100.0, 0.5f); }

bool same(const MeterReading& a, const MeterReading& b) {
    return a.scPeakL == b.scPeakL && a.scPeakR == b.scPeakR && a.outPeakL == b.outPeakL &&
           a.outPeakR == b.outPeakR && a.minGain == b.minGain;
}

// The gate light a lowest gain lights in the editor.
const char* lightOf(float gain) { return gain >= 0.999f ? "open" : gain >= 0.001f ? "moving" : "closed"; }

bool silent(const MeterReading& r, float gain) {
    return r.scPeakL == 0.0f && r.scPeakR == 0.0f && r.outPeakL == 0.0f && r.outPeakR == 0.0f &&
           std::fabs(r.minGain - gain) <= 1e-6f * gain;
}

}  // namespace

TEST(MeterReading, HeldBrieflyThenSilenceUntilTheNextBlock) {
    struct Case {
        int32_t block;
        uint32_t heldUntil;  // the last refresh time after the block that still holds, ms
    };
    // At least 40 ms, and twice the block's length: 4096 frames last 92.9 ms.
    const Case cases[] = {{64, 39}, {256, 39}, {1024, 46}, {4096, 185}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.block);
        for (uint32_t t0 : {1000u, 0xFFFFFFF0u}) {  // also across the clock's wrap
            Rig rig;
            rig.resume();
            GateEffect& fx = rig.fx();
            rig.run(loud(8192), c.block);
            fx.takeMeterReading(t0 - 30);  // the gate's opening is behind us
            rig.run(loud(4 * c.block), c.block);
            const MeterReading playing = fx.takeMeterReading(t0);
            EXPECT_GT(playing.scPeakL, 0.4f);
            EXPECT_GT(playing.minGain, 0.999f);
            // No block since: the same values while the wait lasts ...
            EXPECT_TRUE(same(playing, fx.takeMeterReading(t0 + 5)));
            EXPECT_TRUE(same(playing, fx.takeMeterReading(t0 + c.heldUntil)));
            // ... then silence, for as long as no block comes.
            EXPECT_TRUE(silent(fx.takeMeterReading(t0 + c.heldUntil + 1), 0.0f));
            EXPECT_TRUE(silent(fx.takeMeterReading(t0 + 60000), 0.0f));
            // A call without audio is no block.
            rig.run(Stereo(0), 0);
            float* none[2] = {nullptr, nullptr};
            rig.e->processReplacing(rig.e, none, none, 0);
            EXPECT_TRUE(silent(fx.takeMeterReading(t0 + 60050), 0.0f));
            // The first block after the stop shows at once.
            rig.run(loud(c.block), c.block);
            const MeterReading again = fx.takeMeterReading(t0 + 60100);
            EXPECT_GT(again.scPeakL, 0.0f);
            EXPECT_GT(again.minGain, 0.999f);
        }
    }
}

TEST(MeterReading, NoBlockEverReadsAsSilence) {
    Rig rig;
    rig.set(kDuck, 1);
    EXPECT_TRUE(silent(rig.fx().takeMeterReading(0), 1.0f));
    rig.resume();
    EXPECT_TRUE(silent(rig.fx().takeMeterReading(100), 1.0f));
}

// The reading of a stopped host against what processing silence until the
// gate has settled leaves in the meter block: the same lights. (A release
// that rises, as a ducker's does, can stop a hair short of its level.)
TEST(MeterReading, SilenceShowsTheGainTheGateSettlesAtInSilence) {
    struct Case {
        const char* name;
        int32_t depth, duck, output;
        bool bypass;
        float gain;
    };
    const Case cases[] = {
        {"default", kDepthOff, 0, 0, false, 0.0f},
        {"Depth -20 dB", -200, 0, 0, false, 0.1f},
        {"Depth -0.1 dB", -1, 0, -300, false, 0.98855309f},
        {"Depth -40 dB", -400, 0, 0, false, 0.01f},
        {"ducker", kDepthOff, 1, 0, false, 1.0f},
        {"ducker at -30 dB", -200, 1, -300, false, 0.031622775f},
        {"bypassed", -200, 0, 0, true, 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Rig rig;
        rig.set(kDepth, c.depth).set(kDuck, c.duck).set(kOutput, c.output).set(kRelease, 50).resume();
        GateEffect& fx = rig.fx();
        fx.setBypass(c.bypass);
        rig.run(loud(4410));
        rig.run(Stereo(44100));  // a second of silence: released and settled
        fx.takeMeterReading(0);
        rig.run(Stereo(256));
        const MeterReading processed = fx.takeMeterReading(10);
        EXPECT_NEAR(c.gain, processed.minGain, 1e-4f);
        EXPECT_EQ(lightOf(processed.minGain), lightOf(c.gain));
        EXPECT_TRUE(silent(fx.silentMeterReading(), c.gain));
        EXPECT_TRUE(silent(fx.takeMeterReading(100), c.gain));
    }
}

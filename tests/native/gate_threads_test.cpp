// Parameter changes and meter reads on other threads while the audio thread
// processes, as a host and the editor do. Run natively it checks that the
// output stays finite and the hand-over works; built with ThreadSanitizer
// (scripts/test.sh, build/native-tsan) it checks that no data race exists.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <thread>

#include "dsp/gate_engine.h"
#include "support/gate_rig.h"

using namespace gate_test;

TEST(GateThreads, ParameterChangesAndMeterReadsWhileProcessing) {
    Rig rig;
    rig.set(kLowcut, 60).set(kPunchMode, 2).set(kPunchLevel, 60).set(kLookahead, 50).resume();
    AEffect* e = rig.e;
    GateEffect& fx = rig.fx();
    std::atomic<bool> stop{false};
    std::atomic<long> blocks{0};
    std::atomic<bool> finite{true};
    std::atomic<long> ticks{0};
    std::atomic<long> lightChanges{0};
    bool countsValid = true;

    std::thread audio([&] {
        Stereo in = sine(256, 330.0, 44100.0, 0.6f);
        Stereo out(256);
        float* ins[2] = {in.l.data(), in.r.data()};
        float* outs[2] = {out.l.data(), out.r.data()};
        while (!stop.load()) {
            e->processReplacing(e, ins, outs, 256);
            e->process(e, ins, outs, 64);
            for (int i = 0; i < 256; ++i)
                if (!std::isfinite(out.l[i]) || !std::isfinite(out.r[i])) finite.store(false);
            blocks.fetch_add(1);
        }
    });
    std::thread host([&] {
        uint32_t x = 99;
        for (int n = 0; !stop.load(); ++n) {
            x = x * 1664525u + 1013904223u;
            e->setParameter(e, (int32_t)((x >> 8) % kNumParams), (float)((x >> 9) & 1023) / 1023.0f);
            (void)e->getParameter(e, (int32_t)(x % kNumParams));
            if (n % 64 == 0) fx.setBypass((x >> 20) & 1 ? false : !fx.bypassed());
            std::this_thread::yield();
        }
        fx.setBypass(false);
    });
    std::thread editor([&] {
        // The editor's timer: read the five values, then hand the block back;
        // count the clip lights down with the editor's own countdown, and now
        // and then clear them as a click on a clip light does.
        volatile float sink = 0.0f;
        for (int tick = 0; !stop.load(); ++tick) {
            const MeterReading mb = fx.takeMeterReading((uint32_t)tick);
            sink = sink + mb.scPeakL + mb.scPeakR + mb.outPeakL + mb.outPeakR + mb.minGain;
            for (int channel = 0; channel < 2; ++channel) {
                int32_t& shown = fx.editorMemory.clipShown[channel];
                if (fx.clipCountdown(channel, shown)) lightChanges.fetch_add(1);
                // Processing only ever sets 6, and only a click clears: a dim
                // light (1) never counts itself out, and nothing leaves 0..6.
                const int32_t now = fx.engine().shared.clipCount[channel].load(std::memory_order_relaxed);
                if (now < 0 || now > 6 || (shown == 1 && now == 0)) countsValid = false;
            }
            if (tick % 97 == 96) fx.clearClipCounts();
            ticks.fetch_add(1);
            std::this_thread::yield();
        }
    });

    // Run until every thread has done its share and the lights have followed
    // a clip at least once; on a busy machine the threads may get little
    // time together, so wait for that rather than for a number of blocks,
    // with a generous bound so that a broken countdown fails instead of
    // hanging.
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while ((blocks.load() < 3000 || ticks.load() < 500 || lightChanges.load() == 0) &&
           std::chrono::steady_clock::now() < giveUp)
        std::this_thread::yield();
    stop.store(true);
    audio.join();
    host.join();
    editor.join();
    EXPECT_TRUE(finite.load());
    EXPECT_TRUE(countsValid);
    EXPECT_GT(lightChanges.load(), 0);  // the added blocks clipped and the lights followed
}

// The latency changed from three threads at once: the host automating
// Lookahead on its audio thread between blocks, its main thread setting the
// rate and idling (which tells the host), the editor setting Lookahead. When
// they stop, the record holds the delay of the last setting and rate, and
// the engine delays the audio by exactly that.
TEST(GateThreads, LatencyFromEveryThreadEndsAsTheDelayOfTheLastSettings) {
    Rig rig;
    rig.set(kAttack, 0).resume();
    AEffect* e = rig.e;
    GateEffect& fx = rig.fx();
    std::atomic<bool> stop{false};
    std::atomic<long> rounds[3] = {{0}, {0}, {0}};
    std::atomic<bool> inRange{true};

    std::thread audio([&] {
        Stereo in = sine(128, 330.0, 44100.0, 0.6f);
        Stereo out(128);
        float* ins[2] = {in.l.data(), in.r.data()};
        float* outs[2] = {out.l.data(), out.r.data()};
        uint32_t x = 5;
        while (!stop.load()) {
            e->processReplacing(e, ins, outs, 128);
            x = x * 1664525u + 1013904223u;
            e->setParameter(e, kLookahead, (float)((x >> 9) & 1023) / 1023.0f);
            rounds[0].fetch_add(1);
        }
    });
    std::thread host([&] {
        const float rates[] = {44100.0f, 48000.0f, 96000.0f, 22050.0f};
        for (int n = 0; !stop.load(); ++n) {
            e->dispatcher(e, effSetSampleRate, 0, 0, nullptr, rates[n % 4]);
            e->dispatcher(e, effEditIdle, 0, 0, nullptr, 0.0f);
            // What a host reads at any moment: one of the values published.
            const int32_t seen = __atomic_load_n(&e->initialDelay, __ATOMIC_RELAXED);
            if (seen < 0 || seen > lookaheadSamplesFor(400, 96000.0f)) inRange.store(false);
            rounds[1].fetch_add(1);
            std::this_thread::yield();
        }
    });
    std::thread editor([&] {
        uint32_t x = 77;
        while (!stop.load()) {
            x = x * 1664525u + 1013904223u;
            fx.setControl(kLookahead, (int32_t)((x >> 8) % 401));
            fx.reportLatencyChange();
            rounds[2].fetch_add(1);
            std::this_thread::yield();
        }
    });
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while ((rounds[0].load() < 2000 || rounds[1].load() < 2000 || rounds[2].load() < 2000) &&
           std::chrono::steady_clock::now() < giveUp)
        std::this_thread::yield();
    stop.store(true);
    audio.join();
    host.join();
    editor.join();
    EXPECT_TRUE(inRange.load());
    const int32_t expected = lookaheadSamplesFor(fx.getControl(kLookahead), fx.getSampleRate());
    EXPECT_EQ(expected, e->initialDelay);
    EXPECT_EQ(expected, fx.getInitialDelay());
    rig.run(Stereo(64));
    EXPECT_EQ(expected, rig.engine().coefs.lookaheadSamples);
}

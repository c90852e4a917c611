// The latency the host reads (AEffect::initialDelay) against the delay the
// audio really gets, through the dispatcher as hosts drive it, and the
// audioMasterIOChanged reports a recording host receives: when the value
// changes, once per change, never from inside a process call.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "dsp/gate_engine.h"
#include "plugin/entry.h"
#include "plugin/gate_effect.h"
#include "plugin/latest_publication.h"

namespace {

struct HostLog {
    std::vector<int32_t> ioChanged;  // initialDelay as read inside each audioMasterIOChanged
    int callsInsideProcess = 0;
    bool insideProcess = false;
    intptr_t answer = 0;  // what the host answers to audioMasterIOChanged
};

HostLog gLog;

intptr_t VSTCALL recordingHost(AEffect* e, int32_t opcode, int32_t, intptr_t, void*, float) {
    if (opcode == audioMasterVersion) return 2400;
    if (gLog.insideProcess) ++gLog.callsInsideProcess;
    if (opcode == audioMasterIOChanged) {
        gLog.ioChanged.push_back(e ? e->initialDelay : -1);
        return gLog.answer;
    }
    return 0;
}

// A host that plays noise through the gate (open, unity gain, so that the
// output is the input delayed) and finds the delay of each block.
struct Host {
    AEffect* e = nullptr;
    std::vector<float> played;  // left input since the last resume
    uint32_t seed = 1;

    Host() {
        e = VSTPluginMain(recordingHost);
        fx().setControl(kAttack, 0);  // the gate is fully open from the first sample
    }
    ~Host() {
        if (e) dispatch(effClose);
    }
    GateEffect& fx() { return *static_cast<GateEffect*>(static_cast<AudioEffect*>(e->object)); }
    intptr_t dispatch(int32_t op, int32_t index = 0, intptr_t value = 0, void* ptr = nullptr, float opt = 0.0f) {
        return e->dispatcher(e, op, index, value, ptr, opt);
    }
    void rate(float hz) { dispatch(effSetSampleRate, 0, 0, nullptr, hz); }
    void lookahead(float normalised) { e->setParameter(e, kLookahead, normalised); }
    void resume() {
        dispatch(effMainsChanged, 0, 1);
        played.clear();
    }

    // Plays one block; returns the lag at which the output is the input
    // delayed, among the lags that reach back no further than what was
    // played since the resume; -1 when it is no such copy of it.
    int32_t block(int32_t frames = 512) {
        std::vector<float> l(frames), r(frames), outL(frames), outR(frames);
        for (int32_t i = 0; i < frames; ++i) {
            seed = seed * 1664525u + 1013904223u;
            l[i] = 0.1f + (float)(seed >> 9) * (1.0f / 16777216.0f);  // always above the threshold
            r[i] = -l[i];
        }
        const size_t start = played.size();
        played.insert(played.end(), l.begin(), l.end());
        float* ins[2] = {l.data(), r.data()};
        float* outs[2] = {outL.data(), outR.data()};
        gLog.insideProcess = true;
        e->processReplacing(e, ins, outs, frames);
        gLog.insideProcess = false;
        for (int32_t lag = 0; lag < kDelaySize && (size_t)lag <= start; ++lag) {
            bool match = true;
            for (int32_t i = 0; i < frames && match; ++i) match = outL[i] == played[start + i - lag];
            if (match) return lag;
        }
        return -1;
    }
    // Plays at least this much without looking (history for longer lags).
    void play(int32_t frames) {
        for (int32_t done = 0; done < frames; done += 512) block(512);
    }
};

}  // namespace

// One session as a host plays it, each step followed by what the host sees:
// the field at once, the audio's delay at the next block, and the reports.
TEST(Latency, FieldIsTheAudioDelayAtOnceAndTheHostIsToldOfEachChange) {
    for (intptr_t answer : {0, 1}) {
        SCOPED_TRACE("host answers " + std::to_string(answer));
        gLog = HostLog();
        gLog.answer = answer;
        Host h;
        ASSERT_NE(nullptr, h.e);
        std::vector<int32_t> told;
        auto expect = [&](const char* step, int32_t samples, bool process) {
            SCOPED_TRACE(step);
            EXPECT_EQ(samples, h.e->initialDelay);
            EXPECT_EQ(samples, h.fx().latencySamples());
            if (process) {
                EXPECT_EQ(samples, h.block());
            }
            EXPECT_EQ(told, gLog.ioChanged);
        };
        expect("fresh", 0, false);
        h.rate(44100.0f);
        expect("rate 44.1 kHz, no change", 0, false);
        h.lookahead(0.5f);  // 20 ms
        expect("Lookahead 20 ms: the field at once; setParameter never calls the host", 881, false);
        h.resume();
        told = {881};
        expect("resume reports the pending change", 881, false);
        h.rate(48000.0f);
        h.play(2048);
        told = {881, 959};
        expect("rate 48 kHz after resume (the Audacity order)", 959, true);

        // Automation between process calls, as from the audio thread: the
        // field follows at once and the report waits for a dispatcher call
        // of the main thread.
        h.lookahead(0.0f);
        expect("Lookahead 0 while playing", 0, true);
        h.lookahead(0.25f);
        expect("Lookahead 10 ms while playing", 479, true);
        h.lookahead(1.0f);
        expect("Lookahead 40 ms while playing", 1919, true);
        h.dispatch(effEditIdle);
        told = {881, 959, 1919};
        expect("the next idle reports once, the newest value", 1919, true);
        h.dispatch(effEditIdle);
        expect("nothing more to report", 1919, false);
        h.lookahead(0.5f);
        h.lookahead(1.0f);
        h.dispatch(effEditIdle);
        expect("a change and back is no change", 1919, true);

        // A program loaded without chunks: its values one by one, then the end.
        h.dispatch(effBeginSetProgram);
        h.lookahead(0.25f);
        expect("inside a program load", 479, false);
        h.dispatch(effEndSetProgram);
        told.push_back(479);
        expect("after the program load", 479, true);
        h.dispatch(effSetProgram, 0, 0);
        expect("the same program again", 479, true);

        h.dispatch(effMainsChanged, 0, 0);
        h.dispatch(effSetBlockSizeAndSampleRate, 0, 256, nullptr, 96000.0f);
        told.push_back(959);
        expect("a new rate while suspended", 959, false);
        h.resume();
        h.play(2048);
        expect("resumed at the new rate", 959, true);
        EXPECT_EQ(0, gLog.callsInsideProcess);
    }
}

TEST(Latency, RateSetAgainAfterResumeGivesItsOwnDelay) {
    // rate 44100, resume, rate 48000, with the lookahead already set.
    struct Case {
        int32_t lookahead;  // tenths of ms
        int32_t at44, at48;
    };
    const Case cases[] = {{200, 881, 959}, {400, 1763, 1919}, {100, 440, 479}, {0, 0, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lookahead);
        gLog = HostLog();
        Host h;
        h.fx().setControl(kLookahead, c.lookahead);
        h.rate(44100.0f);
        h.resume();
        EXPECT_EQ(c.at44, h.e->initialDelay);
        h.rate(48000.0f);
        EXPECT_EQ(c.at48, h.e->initialDelay);
        h.play(2048);
        EXPECT_EQ(c.at48, h.block());
        EXPECT_EQ(c.at48, h.fx().engine().coefs.lookaheadSamples);
        if (c.lookahead != 0) {
            EXPECT_EQ((std::vector<int32_t>{c.at44, c.at48}), gLog.ioChanged);
        } else {
            EXPECT_TRUE(gLog.ioChanged.empty());
        }
    }
}

TEST(Latency, EveryRateAndLookaheadGivesTheEngineDelay) {
    const float rates[] = {8000.0f, 22050.0f, 44100.0f, 48000.0f, 88200.0f, 96000.0f, 192000.0f, 384000.0f};
    gLog = HostLog();
    Host h;
    h.resume();
    for (float rate : rates) {
        h.rate(rate);
        for (int32_t n = 0; n <= 400; n += 7) {
            h.fx().setControl(kLookahead, n);
            EXPECT_EQ(lookaheadSamplesFor(n, rate), h.e->initialDelay) << rate << " " << n;
        }
    }
    // The delay the engine derives at its next block is the field's value.
    h.rate(384000.0f);
    h.fx().setControl(kLookahead, 400);
    EXPECT_EQ(kDelaySize - 1, h.e->initialDelay);
    h.play(kDelaySize);
    EXPECT_EQ(kDelaySize - 1, h.block(64));
}

// Two threads changing the inputs at once, played out on one thread: a
// request that arrives while another thread publishes (here: from inside its
// publication, after that has read the older input) returns at once, and the
// publishing thread goes round again, so the newest input is what stays.
TEST(Latency, PublicationLeftIsFromTheNewestInputs) {
    LatestPublication publication;
    int input = 1, published = 0, rounds = 0;
    std::vector<int> order;
    auto publish = [&] {
        const int value = input;
        if (++rounds == 1) {
            input = 2;  // the other thread stores its input and requests
            publication.request([&] {
                order.push_back(-1);  // never: a publication is running
                published = input;
            });
        }
        order.push_back(value);
        published = value;
    };
    publication.request(publish);
    EXPECT_EQ(2, published);
    EXPECT_EQ((std::vector<int>{1, 2}), order);
    // Nothing left over: the next request publishes once.
    input = 3;
    publication.request(publish);
    EXPECT_EQ(3, published);
    EXPECT_EQ((std::vector<int>{1, 2, 3}), order);
}

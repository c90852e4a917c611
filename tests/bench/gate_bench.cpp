// Engine benchmark: nanoseconds per stereo frame of processReplacing, through
// the effect's AEffect record as a host calls it, for the default program and for everything on
// (both filters, tuned punch, 10 ms lookahead) on a signal that keeps opening
// and closing the gate, at blocks of 32, 256 and 4096 frames. Two floors are
// measured over the same buffers in the same run, a plain copy and a multiply
// by a gain, and each configuration is printed as a ratio to the gain floor.
// A second table compares a minute of silence after a loud passage with a
// minute of noise (denormal stalls would show there). Nothing is asserted.
//
// Usage: gate_bench [--quick | --profile N]  (N: one configuration, for a
// profiler: 0 default, 1 everything on, 2.. the single features)
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "plugin/gate_effect.h"
#include "plugin/parameters.h"

namespace {

intptr_t VSTCALL benchHost(AEffect*, int32_t opcode, int32_t, intptr_t, void*, float) {
    return opcode == audioMasterVersion ? 2400 : 0;
}

constexpr float kRate = 44100.0f;

struct Signal {
    std::vector<float> l, r;
};

// Bursts of tone and noise, 60 ms on and 90 ms off over a quiet floor: the
// gate opens and closes about seven times a second.
Signal gatingSignal(size_t frames) {
    Signal s;
    s.l.resize(frames);
    s.r.resize(frames);
    uint32_t x = 1;
    for (size_t i = 0; i < frames; ++i) {
        x = x * 1664525u + 1013904223u;
        const float noise = (float)(int32_t)(x >> 8) * (1.0f / 8388608.0f) - 1.0f;
        const bool on = (i % 6615) < 2646;
        const float level = on ? 0.4f : 0.0005f;
        s.l[i] = level * (0.6f * (float)std::sin(0.06 * (double)i) + 0.4f * noise);
        s.r[i] = level * (0.6f * (float)std::sin(0.045 * (double)i) - 0.4f * noise);
    }
    return s;
}

Signal silenceAfterLoud(size_t frames) {
    Signal s = gatingSignal(frames);
    for (size_t i = (size_t)kRate; i < frames; ++i) s.l[i] = s.r[i] = 0.0f;
    return s;
}

Signal noise(size_t frames, float level) {
    Signal s;
    s.l.resize(frames);
    s.r.resize(frames);
    uint32_t x = 5;
    for (size_t i = 0; i < frames; ++i) {
        x = x * 1664525u + 1013904223u;
        s.l[i] = level * ((float)(int32_t)(x >> 8) * (1.0f / 8388608.0f) - 1.0f);
        x = x * 1664525u + 1013904223u;
        s.r[i] = level * ((float)(int32_t)(x >> 8) * (1.0f / 8388608.0f) - 1.0f);
    }
    return s;
}

struct Config {
    const char* name;
    int32_t settings[8][2];
};

const Config kDefault = {"default program", {{-1, 0}}};
const Config kFull = {"everything on",
                      {{kLowcut, 71}, {kHighcut, 230}, {kPunchMode, 2}, {kPunchLevel, 90}, {kLookahead, 100},
                       {kThreshold, -300}, {kHold, 20}, {-1, 0}}};

const Config kLowcutOnly = {"lowcut only", {{kLowcut, 71}, {kThreshold, -300}, {-1, 0}}};
const Config kHighcutOnly = {"highcut only", {{kHighcut, 230}, {kThreshold, -300}, {-1, 0}}};
const Config kTunedOnly = {"tuned punch only", {{kPunchMode, 2}, {kPunchLevel, 90}, {kThreshold, -300}, {-1, 0}}};
const Config kLookaheadOnly = {"lookahead only", {{kLookahead, 100}, {kThreshold, -300}, {-1, 0}}};

AEffect* makeEffect(const Config& c) {
    // The effect object the entry point would create; its AEffect is what a
    // host calls.
    AEffect* e = (new GateEffect(benchHost))->getAeffect();
    e->dispatcher(e, effSetSampleRate, 0, 0, nullptr, kRate);
    for (const auto& s : c.settings) {
        if (s[0] < 0) break;
        e->setParameter(e, s[0], controlToNormalised(s[0], s[1]));
    }
    e->dispatcher(e, effMainsChanged, 0, 1, nullptr, 0.0f);
    return e;
}

using Clock = std::chrono::steady_clock;

// Best of several passes, in nanoseconds per frame.
template <typename F>
double bestNsPerFrame(size_t frames, int passes, F pass) {
    double best = 1e30;
    for (int p = 0; p < passes; ++p) {
        const auto t0 = Clock::now();
        pass();
        const double ns = std::chrono::duration<double, std::nano>(Clock::now() - t0).count();
        best = std::min(best, ns / (double)frames);
    }
    return best;
}

// The buffers are small enough to stay in the cache (16384 frames, 256 KB in
// and out together); a pass runs over them several times, so what is measured
// is the arithmetic, not the memory bus.
constexpr size_t kBufferFrames = 16384;

void runPlugin(AEffect* e, Signal& in, Signal& out, int32_t block) {
    const size_t n = in.l.size();
    for (size_t pos = 0; pos + (size_t)block <= n; pos += (size_t)block) {
        float* ins[2] = {in.l.data() + pos, in.r.data() + pos};
        float* outs[2] = {out.l.data() + pos, out.r.data() + pos};
        e->processReplacing(e, ins, outs, block);
    }
}

__attribute__((noinline)) void copyFloor(const float* inL, const float* inR, float* outL, float* outR, int32_t n) {
    for (int32_t i = 0; i < n; ++i) {
        outL[i] = inL[i];
        outR[i] = inR[i];
    }
}

__attribute__((noinline)) void gainFloor(const float* inL, const float* inR, float* outL, float* outR, int32_t n,
                                         float g) {
    for (int32_t i = 0; i < n; ++i) {
        outL[i] = inL[i] * g;
        outR[i] = inR[i] * g;
    }
}

template <typename F>
void runFloor(Signal& in, Signal& out, int32_t block, F floor) {
    const size_t n = in.l.size();
    for (size_t pos = 0; pos + (size_t)block <= n; pos += (size_t)block)
        floor(in.l.data() + pos, in.r.data() + pos, out.l.data() + pos, out.r.data() + pos, block);
}

}  // namespace

int main(int argc, char** argv) {
    const bool quick = argc > 1 && std::strcmp(argv[1], "--quick") == 0;
    const int profile = argc > 2 && std::strcmp(argv[1], "--profile") == 0 ? std::atoi(argv[2]) : -1;
    const int repeats = quick ? 16 : 128;
    const size_t frames = kBufferFrames * (size_t)repeats;
    const int passes = quick ? 3 : 7;
    Signal in = gatingSignal(kBufferFrames);
    Signal out;
    out.l.assign(kBufferFrames, 0.0f);
    out.r.assign(kBufferFrames, 0.0f);
    volatile float gain = 0.7f;

    std::printf("gate_bench: %zu stereo frames per pass (a %zu-frame buffer %d times), best of %d passes, %s\n",
                frames, kBufferFrames, repeats, passes, sizeof(void*) == 4 ? "32-bit" : "64-bit");
    std::printf("%-22s %6s %10s %13s\n", "", "block", "ns/frame", "x gain floor");
    const Config* configs[] = {&kDefault, &kFull, &kLowcutOnly, &kHighcutOnly, &kTunedOnly, &kLookaheadOnly};
    if (profile >= 0 && profile < 6) {
        AEffect* e = makeEffect(*configs[profile]);
        const double ns = bestNsPerFrame(frames, 20, [&] {
            for (int r = 0; r < repeats; ++r) runPlugin(e, in, out, 256);
        });
        std::printf("%s: %.3f ns/frame\n", configs[profile]->name, ns);
        return 0;
    }
    const int shown = quick ? 2 : 6;
    for (int32_t block : {32, 256, 4096}) {
        const double copyNs = bestNsPerFrame(frames, passes, [&] {
            for (int r = 0; r < repeats; ++r) runFloor(in, out, block, copyFloor);
        });
        const double gainNs = bestNsPerFrame(frames, passes, [&] {
            for (int r = 0; r < repeats; ++r)
                runFloor(in, out, block, [&](const float* a, const float* b, float* c, float* d, int32_t n) {
                    gainFloor(a, b, c, d, n, gain);
                });
        });
        std::printf("%-22s %6d %10.3f %13.2f\n", "floor: copy", block, copyNs, copyNs / gainNs);
        std::printf("%-22s %6d %10.3f %13.2f\n", "floor: gain", block, gainNs, 1.0);
        for (int k = 0; k < shown; ++k) {
            if (block != 256 && k >= 2) break;  // the single features only at 256
            AEffect* e = makeEffect(*configs[k]);
            const double ns = bestNsPerFrame(frames, passes, [&] {
                for (int r = 0; r < repeats; ++r) runPlugin(e, in, out, block);
            });
            std::printf("%-22s %6d %10.3f %13.2f\n", configs[k]->name, block, ns, ns / gainNs);
            e->dispatcher(e, effClose, 0, 0, nullptr, 0.0f);
        }
    }

    // Denormals: a minute of silence after a loud second against a minute of
    // noise, everything on (the lowcut and the punch band decay the longest).
    const size_t minute = quick ? (size_t)(kRate * 10) : (size_t)(kRate * 61);
    Signal quiet = silenceAfterLoud(minute);
    Signal hiss = noise(minute, 0.05f);
    Signal sink;
    sink.l.assign(minute, 0.0f);
    sink.r.assign(minute, 0.0f);
    std::printf("\n%-34s %12s\n", "everything on, blocks of 256", "ns/frame");
    for (int which = 0; which < 2; ++which) {
        double best = 1e30;
        for (int p = 0; p < (quick ? 2 : 3); ++p) {
            AEffect* e = makeEffect(kFull);
            Signal& s = which == 0 ? quiet : hiss;
            best = std::min(best, bestNsPerFrame(minute, 1, [&] { runPlugin(e, s, sink, 256); }));
            e->dispatcher(e, effClose, 0, 0, nullptr, 0.0f);
        }
        std::printf("%-34s %12.3f\n", which == 0 ? "silence after a loud passage" : "noise", best);
    }
    return 0;
}

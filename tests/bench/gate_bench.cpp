// Engine benchmark: nanoseconds per stereo frame of processReplacing, through
// the effect's AEffect record as a host calls it, on a signal that keeps
// opening and closing the gate, at blocks of 32, 256 and 4096 frames.
//
// Two references are measured over the same buffers in the same run and every
// configuration is printed as a ratio to both:
//   gain floor    a plain multiply by a gain (the least any gate can cost);
//   minimal gate  a small gate of the same class written plainly for speed:
//                 a third-order highpass sidechain built from allpass
//                 sections, a detector linked across both channels,
//                 branch-free hysteresis and hold, a one-multiply-add
//                 follower and a power-of-two lookahead ring.
// The measurements are taken in rounds, each round timing every subject once,
// and the best round of each counts; so a load that comes and goes on the
// machine moves all of them alike, and the ratios within one run are what to
// compare. A second table compares a minute of silence after a loud passage
// with a minute of noise (denormal stalls would show there). Where valgrind
// is installed (native builds), a third table gives instructions per frame,
// counted by callgrind inside the timed function only. Nothing is asserted:
// the goal line at the end says how far the engine is from its targets.
//
// Usage: gate_bench [--quick] [--no-count]
//        gate_bench --profile N   (one configuration for a profiler: 0 default,
//                                  1 everything on, 2.. the single features)
//        gate_bench --count N     (one subject's counted pass, for callgrind)
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>
#if defined(__SSE__) || defined(_M_X64) || defined(__x86_64__)
#include <xmmintrin.h>
#endif
#if !defined(_WIN32)
#include <unistd.h>
#endif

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
const Config kBothFilters = {"both filters", {{kLowcut, 71}, {kHighcut, 230}, {kThreshold, -300}, {-1, 0}}};

const Config* const kConfigs[] = {&kDefault, &kFull, &kLowcutOnly, &kHighcutOnly, &kTunedOnly, &kLookaheadOnly,
                                  &kBothFilters};
constexpr int kNumConfigs = (int)(sizeof(kConfigs) / sizeof(kConfigs[0]));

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

// The minimal gate. Per frame: both channels through a third-order
// Butterworth highpass (a first-order and a second-order allpass section,
// half their difference; the two channels as lanes of one vector), the louder
// magnitude against an opening threshold and, once open, a closing threshold
// 6 dB lower; an open frame restarts the hold count, and while the count is
// above 0 the follower moves toward 1 with the attack coefficient, else
// toward the floor with the release coefficient; the output is the input from
// an interleaved lookahead ring times the follower. The block runs with
// denormals flushed, as any gate with recursive filters must.
typedef float Lanes __attribute__((vector_size(16)));

class MinimalGate {
public:
    MinimalGate() {
        const double pi = 3.14159265358979323846;
        const double w = pi * 100.0 / (double)kRate;  // 100 Hz
        const double t = std::tan(w);
        const double alpha = std::sin(2.0 * w) / 2.0;
        const float c = (float)(-(1.0 - t) / (1.0 + t));
        const float a2 = (float)((1.0 - alpha) / (1.0 + alpha));
        const float a1 = (float)(-2.0 * std::cos(2.0 * w) / (1.0 + alpha));
        c_ = Lanes{c, c, c, c};
        a2_ = Lanes{a2, a2, a2, a2};
        a1_ = Lanes{a1, a1, a1, a1};
        openAt_ = 0.0316f;  // -30 dB
        closeAt_ = openAt_ * 0.5f;
        attack_ = (float)(1.0 - std::pow(0.0205, 1.0 / (0.001 * (double)kRate)));
        release_ = (float)(1.0 - std::pow(0.0205, 1.0 / (0.2 * (double)kRate)));
        floor_ = 0.0f;
        holdSamples_ = (int32_t)(0.01f * kRate);
        delay_ = (uint32_t)(0.01f * kRate);
        std::memset(ring_, 0, sizeof(ring_));
    }

    __attribute__((noinline)) void process(const float* inL, const float* inR, float* outL, float* outR,
                                           int32_t frames) {
#if defined(__SSE__) || defined(_M_X64) || defined(__x86_64__)
        const unsigned int host = _mm_getcsr();
        _mm_setcsr(0x1F80u | 0x8000u | 0x0040u);
#endif
        const Lanes c = c_, a2 = a2_, a1 = a1_, half = {0.5f, 0.5f, 0.5f, 0.5f};
        const float openAt = openAt_, closeAt = closeAt_, attack = attack_, release = release_, floorGain = floor_;
        const int32_t holdSamples = holdSamples_;
        Lanes f = f_, x1 = x1_, x2 = x2_, y1 = y1_, y2 = y2_;
        float env = env_;
        int32_t hold = hold_;
        int32_t open = open_;
        uint32_t write = write_;
        const uint32_t delay = delay_;
        for (int32_t i = 0; i < frames; ++i) {
            const Lanes x = {inL[i], inR[i], 0.0f, 0.0f};
            f = c * (x - f) + x1;
            const Lanes s = a2 * (x - y2) + a1 * (x1 - y1) + x2;
            y2 = y1, x2 = x1, x1 = x, y1 = s;
            const Lanes k = (f - s) * half;
            const float kl = std::fabs(k[0]), kr = std::fabs(k[1]);
            const float level = kl > kr ? kl : kr;

            open = (int32_t)(level >= openAt) | (open & (int32_t)(level >= closeAt));
            hold = open ? holdSamples : hold - (hold > 0);
            const bool active = hold > 0;
            env += ((active ? 1.0f : floorGain) - env) * (active ? attack : release);

            float* w = ring_ + 2 * (write & kMask);
            w[0] = x[0];
            w[1] = x[1];
            const float* r = ring_ + 2 * ((write - delay) & kMask);
            ++write;
            outL[i] = r[0] * env;
            outR[i] = r[1] * env;
        }
        f_ = f, x1_ = x1, x2_ = x2, y1_ = y1, y2_ = y2;
        env_ = env;
        hold_ = hold;
        open_ = open;
        write_ = write;
#if defined(__SSE__) || defined(_M_X64) || defined(__x86_64__)
        _mm_setcsr(host);
#endif
    }

private:
    static constexpr uint32_t kMask = 4095;
    Lanes c_, a2_, a1_;
    Lanes f_ = {}, x1_ = {}, x2_ = {}, y1_ = {}, y2_ = {};
    float openAt_, closeAt_, attack_, release_, floor_;
    int32_t holdSamples_;
    uint32_t delay_;
    float env_ = 0.0f;
    int32_t hold_ = 0;
    int32_t open_ = 0;
    uint32_t write_ = 0;
    float ring_[2 * (kMask + 1)];
};

using Clock = std::chrono::steady_clock;

// The buffers are small enough to stay in the cache (16384 frames, 256 KB in
// and out together); a pass runs over them several times, so what is measured
// is the arithmetic, not the memory bus.
constexpr size_t kBufferFrames = 16384;

__attribute__((noinline)) void gainFloor(const float* inL, const float* inR, float* outL, float* outR, int32_t n,
                                         float g) {
    for (int32_t i = 0; i < n; ++i) {
        outL[i] = inL[i] * g;
        outR[i] = inR[i] * g;
    }
}

__attribute__((noinline)) void copyFloor(const float* inL, const float* inR, float* outL, float* outR, int32_t n) {
    for (int32_t i = 0; i < n; ++i) {
        outL[i] = inL[i];
        outR[i] = inR[i];
    }
}

// What the table measures: one subject processes the whole buffer in blocks.
enum SubjectKind { kCopyFloor, kGainFloor, kMinimalGate, kEngine };

struct Subject {
    std::string name;
    SubjectKind kind;
    const Config* config = nullptr;
    AEffect* effect = nullptr;
    MinimalGate* minimal = nullptr;
};

struct Bench {
    Signal in, out;
    volatile float gain = 0.7f;

    void pass(Subject& s, int32_t block) {
        const size_t n = in.l.size();
        for (size_t pos = 0; pos + (size_t)block <= n; pos += (size_t)block) {
            float* ins[2] = {in.l.data() + pos, in.r.data() + pos};
            float* outs[2] = {out.l.data() + pos, out.r.data() + pos};
            switch (s.kind) {
            case kCopyFloor: copyFloor(ins[0], ins[1], outs[0], outs[1], block); break;
            case kGainFloor: gainFloor(ins[0], ins[1], outs[0], outs[1], block, gain); break;
            case kMinimalGate: s.minimal->process(ins[0], ins[1], outs[0], outs[1], block); break;
            case kEngine: s.effect->processReplacing(s.effect, ins, outs, block); break;
            }
        }
    }
};

std::vector<Subject> makeSubjects(bool withCopy, bool allConfigs) {
    std::vector<Subject> v;
    if (withCopy) v.push_back({"floor: copy", kCopyFloor});
    v.push_back({"floor: gain", kGainFloor});
    Subject m = {"minimal gate", kMinimalGate};
    m.minimal = new MinimalGate;
    v.push_back(m);
    for (int k = 0; k < (allConfigs ? kNumConfigs : 2); ++k) {
        Subject e = {kConfigs[k]->name, kEngine, kConfigs[k]};
        e.effect = makeEffect(*kConfigs[k]);
        v.push_back(e);
    }
    return v;
}

void freeSubjects(std::vector<Subject>& v) {
    for (Subject& s : v) {
        if (s.effect) s.effect->dispatcher(s.effect, effClose, 0, 0, nullptr, 0.0f);
        delete s.minimal;
    }
    v.clear();
}

}  // namespace

// The one function callgrind counts in (--toggle-collect): a pass of the
// chosen subject over the buffer, repeats times.
extern "C" __attribute__((noinline)) void gate_bench_counted(Bench* b, Subject* s, int32_t block, int repeats) {
    for (int r = 0; r < repeats; ++r) b->pass(*s, block);
}

namespace {

constexpr int kCountRepeats = 8;
constexpr int32_t kCountBlock = 256;

// Child mode of the instruction count: a warm-up pass, then the counted ones.
int countMode(Bench& b, int index) {
    std::vector<Subject> subjects = makeSubjects(false, true);
    if (index < 0 || index >= (int)subjects.size()) return 2;
    b.pass(subjects[(size_t)index], kCountBlock);
    gate_bench_counted(&b, &subjects[(size_t)index], kCountBlock, kCountRepeats);
    freeSubjects(subjects);
    return 0;
}

#if !defined(_WIN32)
// Instructions per frame of each subject at 256-frame blocks, from
// callgrind's total for gate_bench_counted; empty when valgrind is missing.
void printInstructionCounts() {
    if (std::system("command -v valgrind >/dev/null 2>&1") != 0) {
        std::printf("\n(valgrind not found: no instruction counts)\n");
        return;
    }
    char exe[4096];
    const ssize_t len = readlink("/proc/self/exe", exe, sizeof(exe) - 1);
    if (len <= 0) return;
    exe[len] = 0;
    std::vector<Subject> subjects = makeSubjects(false, true);
    const double frames = (double)kBufferFrames * kCountRepeats;
    std::printf("\n%-22s %6s %12s %13s %15s\n", "callgrind", "block", "instr/frame", "x gain floor",
                "x minimal gate");
    std::vector<double> ir(subjects.size(), -1.0);
    double gainIr = 0.0, minimalIr = 0.0;
    for (size_t k = 0; k < subjects.size(); ++k) {
        const std::string cmd = "valgrind --tool=callgrind --callgrind-out-file=/dev/null "
                                "--toggle-collect=gate_bench_counted '" +
                                std::string(exe) + "' --count " + std::to_string(k) + " 2>&1";
        FILE* p = popen(cmd.c_str(), "r");
        if (!p) return;
        char line[512];
        while (std::fgets(line, sizeof(line), p)) {
            const char* at = std::strstr(line, "Collected :");
            if (at) ir[k] = std::atof(at + std::strlen("Collected :")) / frames;
        }
        pclose(p);
        if (subjects[k].kind == kGainFloor) gainIr = ir[k];
        if (subjects[k].kind == kMinimalGate) minimalIr = ir[k];
    }
    for (size_t k = 0; k < subjects.size(); ++k) {
        if (ir[k] < 0.0) {
            std::printf("%-22s (callgrind gave no count)\n", subjects[k].name.c_str());
            continue;
        }
        std::printf("%-22s %6d %12.1f %13.2f %15.2f\n", subjects[k].name.c_str(), kCountBlock, ir[k],
                    gainIr > 0.0 ? ir[k] / gainIr : 0.0, minimalIr > 0.0 ? ir[k] / minimalIr : 0.0);
    }
    freeSubjects(subjects);
}
#endif

}  // namespace

int main(int argc, char** argv) {
    bool quick = false, count = true;
    int profile = -1, countIndex = -1;
    for (int a = 1; a < argc; ++a) {
        if (std::strcmp(argv[a], "--quick") == 0) quick = true;
        if (std::strcmp(argv[a], "--no-count") == 0) count = false;
        if (std::strcmp(argv[a], "--profile") == 0 && a + 1 < argc) profile = std::atoi(argv[++a]);
        if (std::strcmp(argv[a], "--count") == 0 && a + 1 < argc) countIndex = std::atoi(argv[++a]);
    }
    const int repeats = quick ? 16 : 64;
    const size_t frames = kBufferFrames * (size_t)repeats;
    const int rounds = quick ? 3 : 9;
    Bench b;
    b.in = gatingSignal(kBufferFrames);
    b.out.l.assign(kBufferFrames, 0.0f);
    b.out.r.assign(kBufferFrames, 0.0f);

    if (countIndex >= 0) return countMode(b, countIndex);
    if (profile >= 0 && profile < kNumConfigs) {
        Subject s = {kConfigs[profile]->name, kEngine, kConfigs[profile]};
        s.effect = makeEffect(*kConfigs[profile]);
        double best = 1e30;
        for (int p = 0; p < 20; ++p) {
            const auto t0 = Clock::now();
            for (int r = 0; r < repeats; ++r) b.pass(s, 256);
            best = std::min(best, std::chrono::duration<double, std::nano>(Clock::now() - t0).count());
        }
        std::printf("%s: %.3f ns/frame\n", s.name.c_str(), best / (double)frames);
        return 0;
    }

    std::printf("gate_bench: %zu stereo frames per pass (a %zu-frame buffer %d times), best of %d rounds, %s\n",
                frames, kBufferFrames, repeats, rounds, sizeof(void*) == 4 ? "32-bit" : "64-bit");
    std::printf("%-22s %6s %10s %13s %15s\n", "", "block", "ns/frame", "x gain floor", "x minimal gate");
    double goalDefault = 0.0, goalFull = 0.0;
    for (int32_t block : {32, 256, 4096}) {
        // The single features only at 256.
        std::vector<Subject> subjects = makeSubjects(true, block == 256 && !quick);
        std::vector<double> best(subjects.size(), 1e30);
        for (int round = 0; round < rounds; ++round) {
            for (size_t k = 0; k < subjects.size(); ++k) {
                const auto t0 = Clock::now();
                for (int r = 0; r < repeats; ++r) b.pass(subjects[k], block);
                const double ns = std::chrono::duration<double, std::nano>(Clock::now() - t0).count();
                best[k] = std::min(best[k], ns / (double)frames);
            }
        }
        double gainNs = 0.0, minimalNs = 0.0;
        for (size_t k = 0; k < subjects.size(); ++k) {
            if (subjects[k].kind == kGainFloor) gainNs = best[k];
            if (subjects[k].kind == kMinimalGate) minimalNs = best[k];
        }
        for (size_t k = 0; k < subjects.size(); ++k) {
            std::printf("%-22s %6d %10.3f %13.2f %15.2f\n", subjects[k].name.c_str(), block, best[k],
                        best[k] / gainNs, best[k] / minimalNs);
            if (block == 256 && subjects[k].config == &kDefault) goalDefault = best[k] / minimalNs;
            if (block == 256 && subjects[k].config == &kFull) goalFull = best[k] / minimalNs;
        }
        freeSubjects(subjects);
    }

    // Denormals: a minute of silence after a loud second against a minute of
    // noise, everything on (the lowcut and the punch band decay the longest).
    const size_t minute = quick ? (size_t)(kRate * 10) : (size_t)(kRate * 61);
    Bench d;
    Signal quiet = silenceAfterLoud(minute);
    Signal hiss = noise(minute, 0.05f);
    d.out.l.assign(minute, 0.0f);
    d.out.r.assign(minute, 0.0f);
    std::printf("\n%-34s %12s\n", "everything on, blocks of 256", "ns/frame");
    for (int which = 0; which < 2; ++which) {
        double best = 1e30;
        d.in = which == 0 ? quiet : hiss;
        for (int p = 0; p < (quick ? 2 : 3); ++p) {
            Subject s = {"", kEngine, &kFull};
            s.effect = makeEffect(kFull);
            const auto t0 = Clock::now();
            d.pass(s, 256);
            best = std::min(best, std::chrono::duration<double, std::nano>(Clock::now() - t0).count());
            s.effect->dispatcher(s.effect, effClose, 0, 0, nullptr, 0.0f);
        }
        std::printf("%-34s %12.3f\n", which == 0 ? "silence after a loud passage" : "noise", best / (double)minute);
    }

#if !defined(_WIN32)
    if (count && !quick) printInstructionCounts();
#else
    (void)count;
#endif
    std::printf("\ngoal at 256-frame blocks, x minimal gate: default program %.2f (at most 1.00), everything on %.2f "
                "(at most 1.50)\n",
                goalDefault, goalFull);
    return 0;
}

// The deterministic render that the native and the Windows tests both hash:
// a signal made with integer arithmetic and exact float conversions only (no
// maths library, so it is the same on every platform), every gate feature
// on, and parameter changes at fixed blocks. Any difference in the plug-in's
// arithmetic between builds changes the hash.
#pragma once

#include <cstdint>
#include <vector>

#include "plugin/parameters.h"
#include "plugin/vst2.h"

namespace bitexact {

constexpr int32_t kRate = 44100;
constexpr int32_t kFrames = 3 * kRate;
constexpr int32_t kBlock = 300;

// Control values: both filters, tuned punch, lookahead, a partial depth.
struct Setting {
    int32_t index;
    int32_t control;
};
constexpr Setting kSettings[] = {
    {kLowcut, 71},        // 100 Hz
    {kHighcut, 230},      // 4 kHz
    {kThreshold, -260},   // -26 dB
    {kAttack, 7},         // 0.7 ms
    {kHold, 25},          // 25 ms
    {kRelease, 90},       // 90 ms
    {kDepth, -300},       // -30 dB
    {kPunchMode, 2},      // Tuned
    {kPunchLevel, 90},    // 9 dB
    {kPunchTune, 180},    // 180 Hz
    {kOutput, -15},       // -1.5 dB
    {kLookahead, 35},     // 3.5 ms
};
// At these blocks the render switches: wide punch, duck, and back.
constexpr int32_t kWideAtBlock = 150;
constexpr int32_t kDuckAtBlock = 300;
constexpr int32_t kBackAtBlock = 380;

// Stereo bursts of a triangle tone and noise over a quiet floor, with a
// louder passage that clips; values are sums of exactly representable steps.
inline void signal(std::vector<float>& l, std::vector<float>& r) {
    l.assign(kFrames, 0.0f);
    r.assign(kFrames, 0.0f);
    uint32_t noise = 0x2545F491u;
    uint32_t phase = 0;
    for (int32_t i = 0; i < kFrames; ++i) {
        noise ^= noise << 13;
        noise ^= noise >> 17;
        noise ^= noise << 5;
        const float n = (float)(int32_t)(noise >> 8) * (1.0f / 8388608.0f) - 1.0f;  // -1..1
        phase += 0x01000000u + (uint32_t)(i >> 4) * 64u;                             // rising pitch
        const int32_t tri = (int32_t)(phase >> 16) - 32768;
        const float t = (float)(tri < 0 ? -tri : tri) * (1.0f / 16384.0f) - 1.0f;  // -1..1
        const int32_t cycle = i % 11025;                                           // bursts of 250 ms
        float env = cycle < 4000 ? 1.0f - (float)cycle * (1.0f / 4000.0f) : 0.0f;
        if (i >= 2 * kRate && i < 2 * kRate + 6000) env = 1.5f;  // a clipping passage
        l[i] = 0.002f * n + env * (0.45f * t + 0.2f * n);
        r[i] = 0.002f * n + env * (0.3f * t - 0.25f * n);
    }
}

// FNV-1a over the bit patterns of both channels, frame by frame.
inline uint64_t hash(const std::vector<float>& l, const std::vector<float>& r) {
    uint64_t h = 1469598103934665603ull;
    auto add = [&h](float v) {
        uint32_t bits;
        __builtin_memcpy(&bits, &v, 4);
        for (int b = 0; b < 4; ++b) {
            h ^= (bits >> (8 * b)) & 0xFFu;
            h *= 1099511628211ull;
        }
    };
    for (size_t i = 0; i < l.size(); ++i) {
        add(l[i]);
        add(r[i]);
    }
    return h;
}

// Drives an effect as a host does: rate and block size, the settings, resume,
// then processReplacing in blocks with the mode switches. Returns the output.
inline void render(AEffect* e, std::vector<float>& outL, std::vector<float>& outR) {
    std::vector<float> l, r;
    signal(l, r);
    outL.assign(kFrames, 0.0f);
    outR.assign(kFrames, 0.0f);
    auto set = [e](int32_t index, int32_t control) {
        e->setParameter(e, index, controlToNormalised(index, control));
    };
    e->dispatcher(e, effSetSampleRate, 0, 0, nullptr, (float)kRate);
    e->dispatcher(e, effSetBlockSize, 0, kBlock, nullptr, 0.0f);
    for (const Setting& s : kSettings) set(s.index, s.control);
    e->dispatcher(e, effMainsChanged, 0, 1, nullptr, 0.0f);
    for (int32_t block = 0; block * kBlock < kFrames; ++block) {
        if (block == kWideAtBlock) set(kPunchMode, 1);
        if (block == kDuckAtBlock) {
            set(kDuck, 1);
            set(kDepth, -120);
        }
        if (block == kBackAtBlock) {
            set(kDuck, 0);
            set(kPunchMode, 2);
        }
        const int32_t at = block * kBlock;
        const int32_t n = kFrames - at < kBlock ? kFrames - at : kBlock;
        float* ins[2] = {l.data() + at, r.data() + at};
        float* outs[2] = {outL.data() + at, outR.data() + at};
        e->processReplacing(e, ins, outs, n);
    }
    e->dispatcher(e, effMainsChanged, 0, 0, nullptr, 0.0f);
}

}  // namespace bitexact

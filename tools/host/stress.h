// Pieces of the host-abuse test that differ between Windows and Linux.
#pragma once

#include <cstdint>
#include <cstdio>

#include "plugin/vst2.h"

// Small deterministic generator, so a failing seed can be replayed.
struct StressRng {
    uint64_t state;
    explicit StressRng(uint64_t seed) : state(seed * 0x9E3779B97F4A7C15ull + 1) {}
    uint32_t next() {
        state ^= state << 13;
        state ^= state >> 7;
        state ^= state << 17;
        return (uint32_t)(state >> 16);
    }
    uint32_t below(uint32_t n) { return n ? next() % n : 0; }
    float unit() { return (float)(next() & 0xFFFFFF) / 16777216.0f; }
};

// A parent window for the editor (null where there is no window system).
void* createStressHostWindow();
void destroyStressHostWindow(void* window);
// Delivers pending window messages.
void pumpStressMessages();
// Opens and closes the editor `cycles` times while another thread runs audio
// through processReplacing; returns false (with a message) on a failure.
bool abuseEditor(AEffect* effect, void* hostWindow, int cycles, StressRng& rng);
// What the process holds, to compare before and after.
long countProcessWindows();
long long processMemoryBytes();

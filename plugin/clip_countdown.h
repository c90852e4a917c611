// The clip lights' countdown, run by the editor on every meter timer tick.
//
// Processing sets a channel's counter to 6 when an output sample clips; each
// tick shows the counter's state when it differs from what was last shown
// (0 off, 1 dim, 2 or more bright) and then counts a counter above 1 down by
// one. A clip therefore lights bright for five ticks and stays dim until the
// user clears both counters. The counters are shared with the audio thread:
// the countdown only replaces the value it read, so a clip that processing
// reports in between is never counted away.
#pragma once

#include <atomic>
#include <cstdint>

enum class ClipLight : int32_t { Off = 0, Dim = 1, Bright = 2 };

inline ClipLight clipLightFor(int32_t count) {
    return count == 0 ? ClipLight::Off : count == 1 ? ClipLight::Dim : ClipLight::Bright;
}

// One tick for one channel. Returns true when the light must change to
// clipLightFor(shown); shown is the state last drawn (kept by the caller).
inline bool clipCountdownTick(std::atomic<int32_t>& count, int32_t& shown) {
    int32_t now = count.load(std::memory_order_relaxed);
    const bool changed = now != shown;
    if (changed) shown = now;
    if (now > 1) count.compare_exchange_strong(now, now - 1, std::memory_order_relaxed);
    return changed;
}

// A click on either clip light clears both counters.
inline void clearClipCounts(std::atomic<int32_t> (&counts)[2]) {
    counts[0].store(0, std::memory_order_relaxed);
    counts[1].store(0, std::memory_order_relaxed);
}

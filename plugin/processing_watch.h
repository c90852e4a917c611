// Whether the host still runs the audio, judged at each meter refresh from
// the count of processed blocks in the meter block.
//
// Many hosts stop calling process when their transport stops (some only for
// plug-ins they find idle); the meters and lights must then show silence
// rather than the last block's peaks, which only processing replaces. One
// refresh without a new block is not yet a stop: after a busy moment timer
// ticks come a few milliseconds apart, and a host's block may last longer
// than a tick. The audio counts as stopped once no block has come for
// kStoppedAfterMs and for twice the latest block's length, measured from the
// refresh that last saw a new one; with blocks up to 1024 frames at 44.1 kHz
// that is the first regular tick (50 ms) without a block.
#pragma once

#include <cmath>
#include <cstdint>

struct ProcessingWatch {
    static constexpr uint32_t kStoppedAfterMs = 40;

    uint32_t blocks = 0;      // block count at the refresh that last saw it change
    uint32_t changedMs = 0;   // clock reading of that refresh
    bool changed = false;     // the count has ever changed (a block came)

    // count: the block count now; blockFrames: frames of the latest block;
    // nowMs: a millisecond clock (it may wrap). True while audio flows.
    bool flowing(uint32_t count, int32_t blockFrames, float sampleRate, uint32_t nowMs) {
        if (count != blocks) {
            blocks = count;
            changedMs = nowMs;
            changed = true;
            return true;
        }
        if (!changed) return false;  // no block since the effect was made
        uint32_t wait = kStoppedAfterMs;
        if (blockFrames > 0 && sampleRate > 0.0f) {
            const double twice = 2000.0 * (double)blockFrames / (double)sampleRate;
            if (twice > (double)wait) wait = twice < 4.0e9 ? (uint32_t)std::ceil(twice) : 4000000000u;
        }
        return (uint32_t)(nowMs - changedMs) < wait;
    }
};

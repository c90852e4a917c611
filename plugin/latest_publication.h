// Publishing a value that is computed from inputs several threads change, so
// that the value left published is always computed from the newest inputs
// and only one thread publishes at a time, without any thread waiting.
//
// A caller stores its new input, then calls request(). The caller that finds
// no publication running publishes, and goes round again for every request
// that came in meanwhile; the others return at once (their input is seen by
// that next round: the counter's read-modify-writes order it). Nothing here
// blocks or allocates, so the audio thread may call it.
#pragma once

#include <atomic>
#include <cstdint>

class LatestPublication {
public:
    template <typename Publish>
    void request(Publish&& publish) {
        if (requests.fetch_add(1, std::memory_order_acq_rel) != 0) return;
        uint32_t covered = 1;
        for (;;) {
            publish();
            const uint32_t left = requests.fetch_sub(covered, std::memory_order_acq_rel) - covered;
            if (left == 0) return;
            covered = left;
        }
    }

private:
    // Requests not yet covered by a finished publication.
    std::atomic<uint32_t> requests{0};
};

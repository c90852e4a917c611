// The audio entry points allocate nothing, in every mode, including the
// calls that recompute stale coefficients.
#include <gtest/gtest.h>

#include <cstdlib>
#include <new>

#include "support/alloc_counter.h"
#include "support/gate_rig.h"

using namespace gate_test;

TEST(GateAlloc, TheCounterSeesAllocations) {
    if (!GATE_ALLOC_COUNTING) GTEST_SKIP() << "allocation counting is off under sanitizers";
    // The pointer is volatile so that the compiler has to make the call; it may otherwise drop a
    // malloc whose block is only freed.
    void* (*volatile allocate)(size_t) = std::malloc;
    allocCountStart();
    void* p = allocate(16);
    int* q = new (std::nothrow) int[4];
    // Counting ends before the frees and the check, so the 2 is the malloc plus the array new.
    const long counted = allocCountStop();
    std::free(p);
    delete[] q;
    EXPECT_EQ(2, counted);
}

TEST(GateAlloc, NoAllocationInsideTheAudioEntryPoints) {
    if (!GATE_ALLOC_COUNTING) GTEST_SKIP() << "allocation counting is off under sanitizers";
    struct Mode {
        const char* name;
        // Rows left out of a list are zero-filled and would pass as index 0 with control 0, so
        // each list needs its -1 row.
        int32_t settings[6][2];  // index, control; index -1 ends
    };
    const Mode modes[] = {
        {"default", {{-1, 0}}},
        {"filters", {{kLowcut, 71}, {kHighcut, 200}, {-1, 0}}},
        {"wide punch", {{kPunchMode, 1}, {kPunchLevel, 120}, {-1, 0}}},
        {"tuned punch and lookahead", {{kPunchMode, 2}, {kPunchLevel, 120}, {kLookahead, 100}, {-1, 0}}},
        {"listen", {{kListen, 1}, {kLowcut, 50}, {-1, 0}}},
        {"duck", {{kDuck, 1}, {kDepth, -200}, {-1, 0}}},
    };
    Stereo in = sine(2048, 220.0, 44100.0, 0.4f);
    for (int i = 1024; i < 2048; ++i) in.l[i] = in.r[i] = 0.0f;
    // Sized before counting starts, because a vector's own allocation would be counted too.
    Stereo out(in.size());
    for (const Mode& m : modes) {
        for (bool bypass : {false, true}) {
            Rig rig;
            for (const auto& s : m.settings) {
                if (s[0] < 0) break;
                rig.set(s[0], s[1]);
            }
            rig.resume();
            rig.engine().shared.bypass.store(bypass ? 1 : 0);
            allocCountStart();
            rig.runInto(in, out, 256, true);
            rig.runInto(in, out, 100, false);
            // setControl runs inside the counted span, so it must not allocate either. Under
            // bypass the coefficients stay stale, so only the pass without bypass covers the
            // recompute.
            rig.fx().setControl(kThreshold, -300);  // stale: the next call recomputes
            rig.runInto(in, out, 512, true);
            float* none[2] = {nullptr, nullptr};
            rig.e->processReplacing(rig.e, none, none, 0);
            // Counting stops before the check, since building a failure message may allocate.
            const long counted = allocCountStop();
            EXPECT_EQ(0, counted) << m.name << (bypass ? ", bypassed" : "");
        }
    }
    // Before the first resume as well.
    Rig fresh;
    // The rig is constructed before this point, so only processing without delay buffers is
    // counted.
    allocCountStart();
    fresh.runInto(in, out, 256, true);
    EXPECT_EQ(0, allocCountStop());
}

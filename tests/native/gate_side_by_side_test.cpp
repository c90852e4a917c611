// The engine against the plain reference of the audio path, bit for bit, on
// random sessions (tests/native/support/engine_side_by_side.h); the Windows
// builds run the same sessions (tests/win/engine_side_by_side_test.cpp).
#include <gtest/gtest.h>

#include "tests/native/support/engine_side_by_side.h"

TEST(GateSideBySide, EngineMatchesThePlainReferenceBitForBit) {
    side_by_side::Coverage c;
    for (uint32_t seed = 1; seed <= 1500; ++seed) ASSERT_EQ("", side_by_side::session(seed, 40, &c));
    // The sessions reach the cases they are there for (counts of blocks).
    const gate_reference::Events& e = c.events;
    const int32_t reached[] = {e.holdZeroOpenings, e.stage1Floor,  e.stage1Snap,  e.stage1Flush,   e.stage2Snap,
                               e.stage2Flush,      c.shortLag,     c.nearlyFullLag, c.inPlace,     c.adding,
                               c.oddLength,        c.stretchesPerBlock, c.bothFiltersTuned, c.wide, c.listen};
    const char* names[] = {"openings at Hold 0",   "ducking to silence: the floor", "stage 1 snaps",
                           "stage 1 flushes",      "stage 2 snaps",  "stage 2 flushes",
                           "delay under 4",        "delay of 8189 or more", "in place", "process", "odd lengths",
                           "long blocks",          "both filters and tuned punch", "wide punch", "listen"};
    for (int i = 0; i < 15; ++i) EXPECT_GT(reached[i], 20) << names[i] << " " << reached[i];
}

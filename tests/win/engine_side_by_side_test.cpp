// The engine of this build against the plain reference of the audio path,
// bit for bit, on the same random sessions as the native build
// (tests/native/support/engine_side_by_side.h).
#include <gtest/gtest.h>

#include "tests/native/support/engine_side_by_side.h"

TEST(EngineSideBySide, EngineMatchesThePlainReferenceBitForBit) {
    for (uint32_t seed = 1; seed <= 1500; ++seed) ASSERT_EQ("", side_by_side::session(seed, 40));
}

// The engine against the plain reference of the audio path, bit for bit, on
// random sessions (tests/native/support/engine_side_by_side.h); the Windows
// builds run the same sessions (tests/win/engine_side_by_side_test.cpp).
#include <gtest/gtest.h>

#include "tests/native/support/engine_side_by_side.h"

TEST(GateSideBySide, EngineMatchesThePlainReferenceBitForBit) {
    for (uint32_t seed = 1; seed <= 1500; ++seed) ASSERT_EQ("", side_by_side::session(seed, 40));
}

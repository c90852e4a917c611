// The hash of the deterministic full-feature render (tests/native/support/
// bitexact_signal.h). The native build, the 32-bit DLL and the 64-bit DLL must
// all produce it. Change it only for an intended change of the gate's output,
// and then in one commit with that change.
#pragma once

#include <cstdint>

constexpr uint64_t kBitexactGoldenHash = 0x5d2069f780bc5400ull;

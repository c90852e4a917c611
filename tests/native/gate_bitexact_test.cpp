// The full-feature render hashed bit for bit against the golden value that
// the Windows builds are held to as well (tests/win/bitexact_test.cpp).
#include <gtest/gtest.h>

#include <cinttypes>
#include <cmath>
#include <cstdio>

#include "plugin/entry.h"
#include "support/bitexact_signal.h"
#include "support/gate_rig.h"
#include "tests/data/bitexact_golden.h"

TEST(GateBitexact, FullFeatureRenderMatchesTheGoldenHash) {
    AEffect* e = VSTPluginMain(gate_test::rigHost);
    ASSERT_NE(nullptr, e);
    std::vector<float> l, r;
    bitexact::render(e, l, r);
    e->dispatcher(e, effClose, 0, 0, nullptr, 0.0f);

    // The render must exercise what it claims: gating, clipping and silence.
    float peak = 0.0f;
    size_t zeros = 0;
    for (size_t i = 0; i < l.size(); ++i) {
        ASSERT_TRUE(std::isfinite(l[i]) && std::isfinite(r[i])) << i;
        peak = std::fmax(peak, std::fabs(l[i]));
        zeros += l[i] == 0.0f;
    }
    EXPECT_GT(peak, 1.0f);
    EXPECT_GT(zeros, 0u);  // the lookahead's start

    const uint64_t h = bitexact::hash(l, r);
    char text[32];
    std::snprintf(text, sizeof(text), "0x%016" PRIx64, h);
    EXPECT_EQ(kBitexactGoldenHash, h) << "render hash " << text;
}

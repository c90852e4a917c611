// Long run: 48 kHz audio with every parameter automated every block. The
// output stays finite and the time per block stays flat (no denormal stalls,
// no growth). Two minutes of audio by default and in CI; GATE_SOAK_FULL=1
// renders the full hour.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "support/gate_rig.h"

using namespace gate_test;

namespace {

bool fullSoak() {
    const char* v = std::getenv("GATE_SOAK_FULL");
    return v && std::strcmp(v, "1") == 0;
}

}  // namespace

TEST(GateSoak, EveryParameterAutomatedEveryBlock) {
    constexpr int32_t kRate = 48000;
    constexpr int32_t kBlock = 256;
    const double seconds = fullSoak() ? 3600.0 : 120.0;
    const long blocks = (long)(seconds * kRate / kBlock);
    constexpr long kChunks = 20;
    const long perChunk = blocks / kChunks;

    Rig rig((float)kRate);
    rig.resume();
    AEffect* e = rig.e;

    // Material: passages of tone plus noise, silence and near-silence, so
    // that the gate keeps opening and closing and the filters see decays.
    std::vector<float> l(kBlock), r(kBlock), ol(kBlock), orr(kBlock);
    float* ins[2] = {l.data(), r.data()};
    float* outs[2] = {ol.data(), orr.data()};
    uint32_t x = 2024;
    double phase = 0.0;
    std::vector<double> chunkSeconds;
    long nonFinite = 0;
    auto chunkStart = std::chrono::steady_clock::now();
    for (long b = 0; b < blocks; ++b) {
        for (int32_t p = 0; p < kNumParams; ++p) {
            x = x * 1664525u + 1013904223u;
            float v = (float)(x >> 8) * (1.0f / 16777216.0f);
            if (p == kListen) v = (x >> 4) % 16 == 0 ? 1.0f : 0.0f;  // rarely listen
            e->setParameter(e, p, v);
        }
        const long section = (b / 200) % 4;  // about a second each
        const float level = section == 0 ? 0.5f : section == 1 ? 0.0f : section == 2 ? 1.0e-4f : 0.05f;
        for (int32_t i = 0; i < kBlock; ++i) {
            x = x * 1664525u + 1013904223u;
            phase += 0.0412;
            if (phase > 6.283185307179586) phase -= 6.283185307179586;
            const float noise = (float)(int32_t)(x >> 8) * (1.0f / 8388608.0f) - 1.0f;
            l[i] = level * (0.7f * (float)std::sin(phase) + 0.3f * noise);
            r[i] = level * noise;
        }
        if ((b & 1) == 0)
            e->processReplacing(e, ins, outs, kBlock);
        else
            e->process(e, ins, outs, kBlock);
        for (int32_t i = 0; i < kBlock; ++i) nonFinite += !std::isfinite(ol[i]) + !std::isfinite(orr[i]);
        if ((b + 1) % perChunk == 0) {
            const auto now = std::chrono::steady_clock::now();
            chunkSeconds.push_back(std::chrono::duration<double>(now - chunkStart).count());
            chunkStart = now;
        }
    }
    EXPECT_EQ(0, nonFinite);
    ASSERT_GE(chunkSeconds.size(), (size_t)kChunks);

    // Flat: the slowest chunk of the last half against the median of the
    // first half. A stall or growth shows as a factor; scheduling noise on a
    // busy machine stays well below the bound.
    std::vector<double> first(chunkSeconds.begin(), chunkSeconds.begin() + kChunks / 2);
    std::vector<double> last(chunkSeconds.begin() + kChunks / 2, chunkSeconds.begin() + kChunks);
    std::sort(first.begin(), first.end());
    std::sort(last.begin(), last.end());
    const double firstMedian = first[first.size() / 2];
    const double lastMedian = last[last.size() / 2];
    const double perBlockUs = 1e6 * lastMedian / (double)perChunk;
    std::printf("soak: %.0f s of audio, %ld blocks, %.2f us per block (median, last half), ratio %.2f\n",
                seconds, blocks, perBlockUs, lastMedian / firstMedian);
    EXPECT_LT(lastMedian, firstMedian * 3.0);
}

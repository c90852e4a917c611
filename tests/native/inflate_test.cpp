// The DEFLATE decoder that unpacks the larger sizes' artwork, against zlib's
// encoder: stored, fixed and dynamic blocks, many blocks, long matches; and
// damaged data, which must fail (or decode to something) without reading or
// writing outside the buffers.
#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdint>
#include <random>
#include <vector>

#include "controls/inflate.h"

namespace {

// Compresses data in one call and returns just the bare deflate stream. The negative window bits
// (-15) make zlib leave out its header and checksum, which inflateRaw takes no part in reading;
// level and strategy steer which block types come out.
std::vector<uint8_t> deflateRaw(const std::vector<uint8_t>& data, int level, int strategy) {
    z_stream z = {};
    EXPECT_EQ(Z_OK, deflateInit2(&z, level, Z_DEFLATED, -15, 9, strategy));
    // deflateBound needs the initialised stream, because the bound depends on its settings. With
    // that much room a single Z_FINISH call must reach Z_STREAM_END.
    std::vector<uint8_t> out(deflateBound(&z, data.size()) + 16);
    z.next_in = const_cast<Bytef*>(data.data());
    z.avail_in = static_cast<uInt>(data.size());
    z.next_out = out.data();
    z.avail_out = static_cast<uInt>(out.size());
    EXPECT_EQ(Z_STREAM_END, deflate(&z, Z_FINISH));
    out.resize(z.total_out);
    deflateEnd(&z);
    return out;
}

// Pixels like the skin's: a gradient with a little noise, then runs.
std::vector<uint8_t> artLike(size_t n, unsigned seed) {
    std::mt19937 rng(seed);
    std::vector<uint8_t> data(n);
    // Each gradient step lasts 97 bytes and the noise adds 0 to 2, so the largest value is 201 and
    // the cast loses nothing.
    for (size_t i = 0; i < n; ++i) data[i] = static_cast<uint8_t>((i / 97) % 200 + rng() % 3);
    // For n = 300000 this fills bytes 150000 to 187499 with one value, far longer than the 258
    // bytes a single deflate match can cover.
    for (size_t i = n / 2; i < n / 2 + n / 8; ++i) data[i] = 0x55;
    return data;
}

std::vector<uint8_t> randomBytes(size_t n, unsigned seed) {
    std::mt19937 rng(seed);
    std::vector<uint8_t> data(n);
    for (uint8_t& b : data) b = static_cast<uint8_t>(rng());
    return data;
}

}  // namespace

TEST(Inflate, DecodesWhatZlibEncodes) {
    struct Case {
        const char* what;
        std::vector<uint8_t> data;
        int level, strategy;
    };
    // Level 0 stores without compressing. A stored block holds at most 65535 bytes, so the 140000
    // byte case needs at least three of them.
    const Case cases[] = {
        {"empty", {}, 9, Z_DEFAULT_STRATEGY},
        {"one byte", {42}, 9, Z_DEFAULT_STRATEGY},
        {"art, dynamic blocks", artLike(300000, 1), 9, Z_DEFAULT_STRATEGY},
        {"art, fixed codes", artLike(70000, 2), 6, Z_FIXED},
        {"art, stored", artLike(140000, 3), 0, Z_DEFAULT_STRATEGY},
        {"art, literals only", artLike(50000, 4), 9, Z_HUFFMAN_ONLY},
        {"art, runs only", artLike(50000, 5), 9, Z_RLE},
        {"random", randomBytes(100000, 6), 9, Z_DEFAULT_STRATEGY},
        {"long run", std::vector<uint8_t>(200000, 7), 9, Z_DEFAULT_STRATEGY},
    };
    for (const Case& c : cases) {
        const std::vector<uint8_t> packed = deflateRaw(c.data, c.level, c.strategy);
        std::vector<uint8_t> out(c.data.size());
        EXPECT_TRUE(inflateRaw(packed.data(), packed.size(), out.data(), out.size())) << c.what;
        EXPECT_TRUE(out == c.data) << c.what;
        // One byte more or less than the data holds is a failure.
        std::vector<uint8_t> longer(c.data.size() + 1);
        EXPECT_FALSE(inflateRaw(packed.data(), packed.size(), longer.data(), longer.size())) << c.what;
        // For empty data, size() - 1 would wrap round to a huge size, so there is no shorter
        // buffer to try.
        if (!c.data.empty()) {
            std::vector<uint8_t> shorter(c.data.size() - 1);
            EXPECT_FALSE(inflateRaw(packed.data(), packed.size(), shorter.data(), shorter.size())) << c.what;
        }
    }
}

// The generators have fixed seeds, so a failing round number leads back to the same damage on the
// next run.
TEST(Inflate, DamagedDataStaysInsideTheBuffers) {
    const std::vector<uint8_t> data = artLike(20000, 9);
    const std::vector<uint8_t> packed = deflateRaw(data, 9, Z_DEFAULT_STRATEGY);
    std::mt19937 rng(10);
    // Guard bytes around the output show any write outside it.
    std::vector<uint8_t> out(data.size() + 64, 0xA5);
    for (int round = 0; round < 2000; ++round) {
        std::vector<uint8_t> damaged = packed;
        const int flips = 1 + round % 4;
        // The XOR value lies between 1 and 255, never 0, so each flip really changes the byte it
        // hits.
        for (int i = 0; i < flips; ++i) damaged[rng() % damaged.size()] ^= static_cast<uint8_t>(1 + rng() % 255);
        // The remainder is below the current size, so every fifth round loses at least one byte
        // and may be left with none.
        if (round % 5 == 0) damaged.resize(rng() % damaged.size());
        std::fill(out.begin(), out.end(), 0xA5);
        // The result is ignored because raw deflate has no checksum: some damage still decodes to
        // the full size. Output starts 32 bytes in, leaving 32 guard bytes on both sides.
        inflateRaw(damaged.data(), damaged.size(), out.data() + 32, data.size());
        for (int i = 0; i < 32; ++i) {
            ASSERT_EQ(0xA5, out[i]) << "round " << round;
            ASSERT_EQ(0xA5, out[out.size() - 1 - i]) << "round " << round;
        }
    }
    EXPECT_FALSE(inflateRaw(packed.data(), packed.size() / 2, out.data(), data.size()));
}

TEST(Inflate, PackedResourcesCarryTheirSize) {
    const std::vector<uint8_t> data = artLike(5000, 11);
    const std::vector<uint8_t> body = deflateRaw(data, 9, Z_DEFAULT_STRATEGY);
    // Four marker bytes, then the unpacked size with the low byte first: 0x88 + 0x13 * 256 = 136 +
    // 4864 = 5000. The raw deflate stream follows directly.
    std::vector<uint8_t> packed = {'q', 'v', 'Z', '1', 0x88, 0x13, 0, 0};  // 5000
    packed.insert(packed.end(), body.begin(), body.end());
    EXPECT_EQ(5000u, packedSize(packed.data(), packed.size()));
    std::vector<uint8_t> out(5000);
    EXPECT_TRUE(unpack(packed.data(), packed.size(), out.data(), out.size()));
    EXPECT_TRUE(out == data);
    EXPECT_FALSE(unpack(packed.data(), packed.size(), out.data(), 4999));
    // One wrong marker byte is enough for packedSize to answer 0, its value for data it does not
    // recognise.
    packed[3] = '2';
    EXPECT_EQ(0u, packedSize(packed.data(), packed.size()));
    EXPECT_EQ(0u, packedSize(packed.data(), 7));
}

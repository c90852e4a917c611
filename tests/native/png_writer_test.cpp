// The tools' PNG writer, read back by a small decoder of its own that checks
// what a PNG reader checks: signature, chunk CRCs, the header, the zlib
// stream's stored blocks and Adler-32, the row filters and every pixel.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include <unistd.h>

#include "tools/common/png.h"

namespace {

uint32_t be32(const uint8_t* p) { return (uint32_t)p[0] << 24 | (uint32_t)p[1] << 16 | (uint32_t)p[2] << 8 | p[3]; }

// Bit by bit, so that it shares nothing with the writer's table.
uint32_t crc32(const uint8_t* p, size_t n) {
    uint32_t c = 0xFFFFFFFFu;
    for (size_t i = 0; i < n; ++i) {
        c ^= p[i];
        for (int k = 0; k < 8; ++k) c = (c >> 1) ^ (0xEDB88320u & (0u - (c & 1u)));
    }
    return ~c;
}

std::vector<uint8_t> readFile(const std::string& path) {
    std::vector<uint8_t> bytes;
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return bytes;
    uint8_t buffer[65536];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof(buffer), f)) > 0) bytes.insert(bytes.end(), buffer, buffer + n);
    std::fclose(f);
    return bytes;
}

// Decodes an 8-bit RGB PNG made of stored deflate blocks into 0x00RRGGBB
// pixels; a failed expectation inside marks the test failed.
std::vector<uint32_t> decode(const std::vector<uint8_t>& png, int& width, int& height) {
    std::vector<uint32_t> pixels;
    const uint8_t signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    if (png.size() < 8 || !std::equal(signature, signature + 8, png.begin())) {
        ADD_FAILURE() << "no PNG signature";
        return pixels;
    }
    std::vector<uint8_t> idat;
    std::vector<std::string> order;
    for (size_t at = 8; at + 12 <= png.size();) {
        const uint32_t length = be32(&png[at]);
        if (length > png.size() - at - 12) {
            ADD_FAILURE() << "chunk runs past the end";
            return pixels;
        }
        const std::string type(png.begin() + at + 4, png.begin() + at + 8);
        const uint8_t* body = &png[at + 8];
        EXPECT_EQ(crc32(&png[at + 4], length + 4), be32(body + length)) << type;
        order.push_back(type);
        if (type == "IHDR") {
            EXPECT_EQ(13u, length);
            width = (int)be32(body);
            height = (int)be32(body + 4);
            EXPECT_EQ(std::vector<uint8_t>({8, 2, 0, 0, 0}), std::vector<uint8_t>(body + 8, body + 13));
        } else if (type == "IDAT") {
            idat.insert(idat.end(), body, body + length);
        }
        at += 12 + length;
    }
    EXPECT_EQ(std::vector<std::string>({"IHDR", "IDAT", "IEND"}), order);

    EXPECT_GE(idat.size(), 6u);
    if (idat.size() < 6) return pixels;
    EXPECT_EQ(0x78, idat[0]);
    EXPECT_EQ(0u, (idat[0] * 256u + idat[1]) % 31u) << "zlib header check";
    std::vector<uint8_t> raw;
    size_t at = 2;
    for (bool last = false; !last;) {
        if (at + 5 > idat.size()) {
            ADD_FAILURE() << "deflate stream cut short";
            return pixels;
        }
        last = idat[at] & 1;
        EXPECT_EQ(0, idat[at] >> 1) << "stored block expected";
        const uint32_t len = idat[at + 1] | idat[at + 2] << 8;
        const uint32_t nlen = idat[at + 3] | idat[at + 4] << 8;
        EXPECT_EQ(0xFFFFu, len ^ nlen);
        if (len > idat.size() - at - 5) {
            ADD_FAILURE() << "stored block runs past the end";
            return pixels;
        }
        raw.insert(raw.end(), idat.begin() + at + 5, idat.begin() + at + 5 + len);
        at += 5 + len;
    }
    if (at + 4 != idat.size()) {
        ADD_FAILURE() << "the Adler-32 should end the stream";
        return pixels;
    }
    uint32_t a = 1, b = 0;
    for (uint8_t v : raw) {
        a = (a + v) % 65521;
        b = (b + a) % 65521;
    }
    EXPECT_EQ(b << 16 | a, be32(&idat[at])) << "Adler-32";

    const size_t stride = (size_t)width * 3 + 1;
    EXPECT_EQ(stride * height, raw.size());
    if (stride * height != raw.size()) return pixels;
    for (int y = 0; y < height; ++y) {
        const uint8_t* row = &raw[y * stride];
        EXPECT_EQ(0, row[0]) << "filter of row " << y;
        for (int x = 0; x < width; ++x)
            pixels.push_back((uint32_t)row[1 + 3 * x] << 16 | (uint32_t)row[2 + 3 * x] << 8 | row[3 + 3 * x]);
    }
    return pixels;
}

}  // namespace

TEST(PngWriter, WritesEveryPixelReadably) {
    // 1 x 1; one row short of a full stored block; exactly one full block
    // (51 rows of 428 pixels and their filter bytes: 51 * 1285 = 65535 bytes);
    // one row more; several blocks.
    struct Size {
        int width, height;
    };
    const Size sizes[] = {{1, 1}, {428, 50}, {428, 51}, {428, 52}, {506, 316}};
    char pattern[] = "/tmp/gate_png_XXXXXX";
    const std::string dir = mkdtemp(pattern);
    for (const Size& s : sizes) {
        std::vector<uint32_t> pixels;
        for (int y = 0; y < s.height; ++y)
            for (int x = 0; x < s.width; ++x)  // the top byte, unused in a DIB, must not reach the file
                pixels.push_back(0xA5000000u | (uint32_t)(x & 0xFF) << 16 | (uint32_t)(y & 0xFF) << 8 |
                                 (uint32_t)((x * 7 + y * 3) & 0xFF));
        const std::string path = dir + "/picture.png";
        ASSERT_TRUE(writePng(path.c_str(), pixels.data(), s.width, s.height));
        int width = 0, height = 0;
        const std::vector<uint32_t> read = decode(readFile(path), width, height);
        EXPECT_EQ(s.width, width);
        EXPECT_EQ(s.height, height);
        for (uint32_t& p : pixels) p &= 0xFFFFFFu;
        EXPECT_TRUE(read == pixels) << s.width << " x " << s.height;
        std::remove(path.c_str());
    }
    const uint32_t one = 0;
    EXPECT_FALSE(writePng((dir + "/no/such/folder/x.png").c_str(), &one, 1, 1));
    rmdir(dir.c_str());
}

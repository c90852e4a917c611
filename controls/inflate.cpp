// Raw DEFLATE decoding: canonical Huffman tables built per block and decoded
// a bit at a time from their counts, which keeps the decoder short and its
// tables small; speed is not the point (it runs once per editor opening).
#include "controls/inflate.h"

namespace {

// Decompresses a raw DEFLATE stream into a buffer whose exact size the caller already knows.
// inflateRaw reads each block's header and passes the same Input and Output to stored, fixed or
// dynamic; the last two prepare a pair of Huffman tables and leave the decoding loop to codes. Bit
// reads go through bits, whose failed flag stays set once raised, so a caller may do several reads
// and test once. unpack puts a header check in front and refuses a size other than the caller's.
constexpr int kMaxBits = 15;
constexpr int kMaxLiteralCodes = 288;
constexpr int kMaxDistanceCodes = 30;

// After a successful read fewer than 8 bits stay pending, because bytes are fetched only when
// needed; at then names the byte after the partly used one.
struct Input {
    const uint8_t* data;
    size_t size;
    size_t at;       // next byte
    uint32_t bits;   // bits not yet used, lowest first
    int count;       // how many
    bool failed;
};

// n bits (n up to 16), lowest first; running out of data fails.
uint32_t bits(Input& in, int n) {
    while (in.count < n) {
        if (in.at >= in.size) {
            in.failed = true;
            return 0;
        }
        // At most 15 bits are pending here, so the new byte reaches bit 22 at the highest and fits
        // the 32-bit buffer.
        in.bits |= static_cast<uint32_t>(in.data[in.at++]) << in.count;
        in.count += 8;
    }
    const uint32_t value = in.bits & ((1u << n) - 1);
    in.bits >>= n;
    in.count -= n;
    return value;
}

// Code values are not kept: canonical codes of one length are consecutive numbers, so the counts
// and the sorted symbols are enough for decode.
struct Huffman {
    int16_t count[kMaxBits + 1];      // codes of each length
    int16_t symbol[kMaxLiteralCodes];  // symbols ordered by code
};

// Builds the table from code lengths; false for an over-subscribed set.
// (An incomplete set is allowed, as the format allows a single distance code.)
bool build(Huffman& h, const uint8_t* lengths, int n) {
    for (int16_t& c : h.count) c = 0;
    // A length indexes count directly, so it must not exceed 15.
    for (int i = 0; i < n; ++i) ++h.count[lengths[i]];
    if (h.count[0] == n) return true;  // no codes: decoding any fails
    // left is the number of codes still free: it doubles with each added bit and loses those used.
    // Lengths 1, 2, 2 leave 1, then 0; three codes of length 1 give 2 - 3 = -1 and are refused.
    int left = 1;
    for (int len = 1; len <= kMaxBits; ++len) {
        left <<= 1;
        left -= h.count[len];
        if (left < 0) return false;
    }
    int16_t offsets[kMaxBits + 1];
    // offsets[len] is where the symbols of that length start. Lengths 2, 1, 2 for symbols 0, 1, 2
    // give offsets[1] = 0 and offsets[2] = 1, so symbol becomes 1, 0, 2.
    offsets[1] = 0;
    for (int len = 1; len < kMaxBits; ++len) offsets[len + 1] = static_cast<int16_t>(offsets[len] + h.count[len]);
    // Rising order keeps symbols of equal length sorted by value, as canonical codes require.
    for (int i = 0; i < n; ++i)
        if (lengths[i] != 0) h.symbol[offsets[lengths[i]]++] = static_cast<int16_t>(i);
    return true;
}

// One symbol; -1 when the data ends or holds no valid code.
int decode(Input& in, const Huffman& h) {
    // first is the lowest code of the current length, index the place of its symbol. With symbols
    // 1, 0, 2 of lengths 1, 2, 2, the bits 1, 1 fail at length 1, leaving first = 2 and index = 1;
    // code 3 then gives symbol[1 + 1], which is 2.
    int code = 0, first = 0, index = 0;
    for (int len = 1; len <= kMaxBits; ++len) {
        // Huffman codes arrive highest bit first, unlike the plain numbers, so they are read
        // singly and shifted up.
        code |= static_cast<int>(bits(in, 1));
        if (in.failed) return -1;
        const int count = h.count[len];
        if (code - count < first) return h.symbol[index + (code - first)];
        index += count;
        first += count;
        first <<= 1;
        code <<= 1;
    }
    return -1;
}

// Entry symbol - 257 gives the shortest length, to which the extra bits are added: symbol 266 is
// entry 9, base 13 with one extra bit, so 13 or 14.
constexpr uint16_t kLengthBase[29] = {3,  4,  5,  6,  7,  8,  9,  10, 11,  13,  15,  17,  19,  23, 27,
                                      31, 35, 43, 51, 59, 67, 83, 99, 115, 131, 163, 195, 227, 258};
constexpr uint8_t kLengthExtra[29] = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2, 2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};
constexpr uint16_t kDistanceBase[30] = {1,   2,   3,   4,   5,   7,    9,    13,   17,   25,   33,   49,   65,    97,    129,
                                        193, 257, 385, 513, 769, 1025, 1537, 2049, 3073, 4097, 6145, 8193, 12289, 16385, 24577};
constexpr uint8_t kDistanceExtra[30] = {0, 0, 0, 0, 1, 1, 2, 2, 3, 3, 4, 4, 5, 5, 6, 6, 7, 7, 8, 8, 9, 9, 10, 10, 11, 11, 12, 12, 13, 13};

struct Output {
    uint8_t* data;
    size_t size;
    size_t at;
};

// Runs until symbol 256 ends the block. out.at carries on from block to block, so a distance may
// reach into earlier blocks.
bool codes(Input& in, Output& out, const Huffman& literals, const Huffman& distances) {
    for (;;) {
        const int symbol = decode(in, literals);
        if (symbol < 0) return false;
        if (symbol < 256) {
            if (out.at >= out.size) return false;
            out.data[out.at++] = static_cast<uint8_t>(symbol);
        } else if (symbol == 256) {
            return true;
        } else {
            const int l = symbol - 257;
            // The fixed table also has codes for symbols 286 and 287, which have no entry in the
            // length tables.
            if (l >= 29) return false;
            const size_t length = kLengthBase[l] + bits(in, kLengthExtra[l]);
            const int d = decode(in, distances);
            if (d < 0 || d >= 30) return false;
            const size_t distance = kDistanceBase[d] + bits(in, kDistanceExtra[d]);
            // Comparing length with the room left, rather than adding it to out.at, cannot
            // overflow.
            if (in.failed || distance > out.at || length > out.size - out.at) return false;
            // Copied forward byte by byte because the ranges may overlap: after "ab", distance 2
            // and length 5 append "ababa".
            for (size_t i = 0; i < length; ++i, ++out.at) out.data[out.at] = out.data[out.at - distance];
        }
    }
}

bool stored(Input& in, Output& out) {
    // At most 7 bits are dropped, and in.at already points at the length field.
    in.bits = 0;  // the rest of the current byte
    in.count = 0;
    if (in.size - in.at < 4) return false;
    const size_t length = in.data[in.at] | (in.data[in.at + 1] << 8);
    const size_t check = in.data[in.at + 2] | (in.data[in.at + 3] << 8);
    in.at += 4;
    // The second number must be the complement of the first: length 5 needs 0xFFFA.
    if (length != (~check & 0xFFFF) || length > in.size - in.at || length > out.size - out.at) return false;
    for (size_t i = 0; i < length; ++i) out.data[out.at++] = in.data[in.at++];
    return true;
}

bool fixed(Input& in, Output& out) {
    static Huffman literals, distances;
    static bool made = false;
    if (!made) {
        uint8_t lengths[kMaxLiteralCodes];
        int i = 0;
        for (; i < 144; ++i) lengths[i] = 8;
        for (; i < 256; ++i) lengths[i] = 9;
        for (; i < 280; ++i) lengths[i] = 7;
        for (; i < kMaxLiteralCodes; ++i) lengths[i] = 8;
        build(literals, lengths, kMaxLiteralCodes);
        // Only 30 of the 32 five-bit codes are assigned; either of the others makes decode return
        // -1.
        for (i = 0; i < kMaxDistanceCodes; ++i) lengths[i] = 5;
        build(distances, lengths, kMaxDistanceCodes);
        made = true;
    }
    return codes(in, out, literals, distances);
}

bool dynamic(Input& in, Output& out) {
    static constexpr uint8_t kOrder[19] = {16, 17, 18, 0, 8, 7, 9, 6, 10, 5, 11, 4, 12, 3, 13, 2, 14, 1, 15};
    const int literalCount = static_cast<int>(bits(in, 5)) + 257;
    const int distanceCount = static_cast<int>(bits(in, 5)) + 1;
    const int lengthCount = static_cast<int>(bits(in, 4)) + 4;
    if (in.failed || literalCount > 286 || distanceCount > 30) return false;
    uint8_t lengths[kMaxLiteralCodes + kMaxDistanceCodes] = {};
    // Lengths that are not sent keep the 0 from the initialiser.
    for (int i = 0; i < lengthCount; ++i) lengths[kOrder[i]] = static_cast<uint8_t>(bits(in, 3));
    Huffman lengthCode;
    if (in.failed || !build(lengthCode, lengths, 19)) return false;
    // Literal and distance lengths form one list, so a repeat may cross from one to the other. It
    // overwrites the code-length lengths, which build has already used.
    int at = 0;
    while (at < literalCount + distanceCount) {
        int symbol = decode(in, lengthCode);
        if (symbol < 0) return false;
        if (symbol < 16) {
            lengths[at++] = static_cast<uint8_t>(symbol);
            continue;
        }
        uint8_t value = 0;
        int repeat;
        if (symbol == 16) {
            if (at == 0) return false;
            value = lengths[at - 1];
            repeat = 3 + static_cast<int>(bits(in, 2));
        } else if (symbol == 17) {
            repeat = 3 + static_cast<int>(bits(in, 3));
        } else {
            repeat = 11 + static_cast<int>(bits(in, 7));
        }
        if (in.failed || at + repeat > literalCount + distanceCount) return false;
        while (repeat--) lengths[at++] = value;
    }
    if (lengths[256] == 0) return false;  // no end-of-block code
    Huffman literals, distances;
    if (!build(literals, lengths, literalCount) || !build(distances, lengths + literalCount, distanceCount))
        return false;
    return codes(in, out, literals, distances);
}

}  // namespace

bool inflateRaw(const uint8_t* in, size_t inSize, uint8_t* out, size_t outSize) {
    if (!in || (!out && outSize)) return false;
    Input input = {in, inSize, 0, 0, 0, false};
    Output output = {out, outSize, 0};
    for (;;) {
        const uint32_t last = bits(input, 1);
        const uint32_t type = bits(input, 2);
        if (input.failed) return false;
        bool ok = false;
        if (type == 0)
            ok = stored(input, output);
        else if (type == 1)
            ok = fixed(input, output);
        else if (type == 2)
            ok = dynamic(input, output);
        if (!ok || input.failed) return false;
        // Input after the final block is ignored, but output short of outSize is a failure.
        if (last) return output.at == outSize;
    }
}

size_t packedSize(const uint8_t* data, size_t size) {
    if (!data || size < kPackedHeaderSize || data[0] != 'q' || data[1] != 'v' || data[2] != 'Z' || data[3] != '1')
        return 0;
    return static_cast<size_t>(data[4]) | static_cast<size_t>(data[5]) << 8 | static_cast<size_t>(data[6]) << 16 |
           static_cast<size_t>(data[7]) << 24;
}

bool unpack(const uint8_t* data, size_t size, uint8_t* out, size_t outSize) {
    // A stated size of 0 is refused along with a wrong header.
    const size_t expected = packedSize(data, size);
    return expected != 0 && expected == outSize &&
           inflateRaw(data + kPackedHeaderSize, size - kPackedHeaderSize, out, outSize);
}

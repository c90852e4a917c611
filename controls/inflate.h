// A small decoder of raw DEFLATE data (RFC 1951: stored, fixed and dynamic
// Huffman blocks), for the artwork of the editor's larger sizes, which the
// resources hold compressed. Portable C++; no allocation.
#pragma once

#include <cstddef>
#include <cstdint>

// Decodes in[0 .. inSize) into out[0 .. outSize). True only when the data is
// well formed, ends with its final block and gives exactly outSize bytes;
// damaged data never reads or writes outside the two buffers.
bool inflateRaw(const uint8_t* in, size_t inSize, uint8_t* out, size_t outSize);

// The container of a packed skin resource: "qvZ1", the unpacked size as a
// little-endian 32-bit number, then the raw DEFLATE data.
constexpr size_t kPackedHeaderSize = 8;
// The unpacked size of a packed resource, or 0 when it is not one.
size_t packedSize(const uint8_t* data, size_t size);
// Unpacks a packed resource into out (packedSize bytes).
bool unpack(const uint8_t* data, size_t size, uint8_t* out, size_t outSize);

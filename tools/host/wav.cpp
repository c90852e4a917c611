// WAV reading and writing for gatehost (see wav.h).
#include "wav.h"

#include <cstdio>
#include <cstring>

#if defined(_WIN32)
#include <windows.h>
#endif

namespace {

// Stored in the 16-bit format field that opens the fmt chunk. readWav compares against all three
// tags, while writeWavFloat only emits the float one.
constexpr uint16_t kFormatPcm = 1;
constexpr uint16_t kFormatFloat = 3;
constexpr uint16_t kFormatExtensible = 0xFFFE;

// Builds the value from single bytes, so neither the host's byte order nor the alignment of p
// matters. The caller must have checked that enough bytes remain.
uint16_t le16(const uint8_t* p) { return (uint16_t)(p[0] | (p[1] << 8)); }
uint32_t le32(const uint8_t* p) {
    // Each byte is widened to unsigned before shifting, because p[3] << 24 as a plain int could
    // run into the sign bit.
    return (uint32_t)p[0] | ((uint32_t)p[1] << 8) | ((uint32_t)p[2] << 16) | ((uint32_t)p[3] << 24);
}

void put16(std::vector<uint8_t>& b, uint16_t v) {
    b.push_back((uint8_t)v);
    b.push_back((uint8_t)(v >> 8));
}
void put32(std::vector<uint8_t>& b, uint32_t v) {
    for (int i = 0; i < 4; ++i) b.push_back((uint8_t)(v >> (8 * i)));
}
// Copies exactly four characters without the terminator, so tag must hold at least four; "fmt "
// needs its trailing space.
void putTag(std::vector<uint8_t>& b, const char* tag) { b.insert(b.end(), tag, tag + 4); }

bool readWholeFile(const std::string& path, std::vector<uint8_t>& bytes, std::string& error) {
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) {
        error = path + ": cannot open the file";
        return false;
    }
    uint8_t chunk[65536];
    size_t n;
    while ((n = std::fread(chunk, 1, sizeof(chunk), f)) > 0) bytes.insert(bytes.end(), chunk, chunk + n);
    // fread returns 0 both at end of file and on an error, so the stream's error flag decides, and
    // it has to be read before fclose.
    const bool failed = std::ferror(f) != 0;
    std::fclose(f);
    if (failed) {
        error = path + ": read error";
        return false;
    }
    return true;
}

bool replaceFile(const std::string& from, const std::string& to) {
#if defined(_WIN32)
    // The flag lets the move overwrite an existing target, which rename in the other branch does
    // by itself on POSIX systems.
    return MoveFileExA(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING) != 0;
#else
    return std::rename(from.c_str(), to.c_str()) == 0;
#endif
}

}  // namespace

bool readWav(const std::string& path, WavAudio& audio, std::string& error) {
    std::vector<uint8_t> bytes;
    if (!readWholeFile(path, bytes, error)) return false;
    const size_t size = bytes.size();
    if (size < 12 || std::memcmp(bytes.data(), "RIFF", 4) != 0 || std::memcmp(bytes.data() + 8, "WAVE", 4) != 0) {
        error = path + ": not a RIFF/WAVE file";
        return false;
    }

    bool haveFormat = false;
    uint16_t format = 0, channels = 0, bits = 0, blockAlign = 0;
    uint32_t rate = 0;
    const uint8_t* data = nullptr;
    size_t dataBytes = 0;

    size_t pos = 12;
    // Walks the chunks from just after the 12-byte RIFF header until the data chunk is found. The
    // RIFF size field is not consulted; bounds come from the bytes actually read. Fewer than 8
    // trailing bytes cannot hold a chunk header and end the walk.
    while (pos + 8 <= size) {
        const uint8_t* chunk = bytes.data() + pos;
        const uint32_t chunkSize = le32(chunk + 4);
        const size_t body = pos + 8;
        const size_t available = size - body;
        if (std::memcmp(chunk, "fmt ", 4) == 0) {
            // Both tests are needed: chunkSize is what the file claims, available is what may be
            // read from the buffer.
            if (chunkSize < 16 || available < 16) {
                error = path + ": truncated or malformed format chunk";
                return false;
            }
            const uint8_t* f = chunk + 8;
            format = le16(f);
            channels = le16(f + 2);
            rate = le32(f + 4);
            blockAlign = le16(f + 12);
            bits = le16(f + 14);
            // The extensible tag does not name the encoding itself, so the subformat's value
            // replaces it and the later checks see plain PCM or float.
            if (format == kFormatExtensible) {
                if (chunkSize < 40 || available < 40) {
                    error = path + ": truncated extensible format chunk";
                    return false;
                }
                format = le16(f + 24);  // first two bytes of the subformat GUID
            }
            haveFormat = true;
        } else if (std::memcmp(chunk, "data", 4) == 0) {
            if (!haveFormat) {
                error = path + ": data chunk before the format chunk";
                return false;
            }
            if (chunkSize > available) {
                error = path + ": truncated: the data chunk announces " + std::to_string(chunkSize) +
                        " bytes, the file holds " + std::to_string(available);
                return false;
            }
            // Points into bytes, so that vector must stay unchanged until the samples are decoded.
            // An empty data chunk still gives a non-null pointer and reads as zero frames.
            data = chunk + 8;
            dataBytes = chunkSize;
            break;
        }
        // Chunks are padded to an even size.
        const uint64_t next = (uint64_t)body + chunkSize + (chunkSize & 1u);
        if (next > size) {
            error = path + ": truncated chunk";
            return false;
        }
        pos = (size_t)next;
    }
    if (!haveFormat) {
        error = path + ": no format chunk";
        return false;
    }
    if (!data) {
        error = path + ": no data chunk (truncated file?)";
        return false;
    }
    const bool pcm = format == kFormatPcm && (bits == 16 || bits == 24 || bits == 32);
    const bool flt = format == kFormatFloat && bits == 32;
    if (!pcm && !flt) {
        error = path + ": unsupported sample format (format " + std::to_string(format) + ", " +
                std::to_string(bits) + " bits); 16-, 24- or 32-bit PCM or 32-bit float expected";
        return false;
    }
    if (channels != 1 && channels != 2) {
        error = path + ": " + std::to_string(channels) + " channels; mono or stereo expected";
        return false;
    }
    if (rate < 1000 || rate > 768000) {
        error = path + ": unsupported sample rate " + std::to_string(rate);
        return false;
    }
    const uint32_t bytesPerSample = bits / 8;
    // Passing this also proves blockAlign is not zero, since both factors are at least 1 by now;
    // the remainder and division below depend on that.
    if (blockAlign != bytesPerSample * channels) {
        error = path + ": inconsistent block alignment " + std::to_string(blockAlign);
        return false;
    }
    if (dataBytes % blockAlign != 0) {
        error = path + ": truncated: the data ends inside a sample frame";
        return false;
    }

    const size_t frames = dataBytes / blockAlign;
    // The caller's audio is first touched here, after every check, so a failed read leaves it as
    // it was.
    audio.sampleRate = (int32_t)rate;
    audio.channels = channels;
    audio.bitsPerSample = bits;
    audio.isFloat = flt;
    // Clears both channels so that a reused WavAudio does not keep an old second channel after a
    // mono file.
    for (int c = 0; c < 2; ++c) audio.samples[c].clear();
    for (int c = 0; c < channels; ++c) audio.samples[c].resize(frames);
    for (size_t i = 0; i < frames; ++i) {
        for (int c = 0; c < channels; ++c) {
            const uint8_t* p = data + i * blockAlign + c * bytesPerSample;
            float v;
            if (flt) {
                const uint32_t u = le32(p);
                std::memcpy(&v, &u, 4);
            } else if (bits == 16) {
                v = (float)(int16_t)le16(p) * (1.0f / 32768.0f);
            } else if (bits == 32) {
                // A float holds 24 significant bits, so low bits are rounded away and 2147483647
                // becomes exactly 1.0.
                v = (float)(int32_t)le32(p) * (1.0f / 2147483648.0f);
            } else {
                // Places the three bytes at the top of the word, then shifts right to spread the
                // sign: FF FF FF becomes 0xFFFFFF00, which is -256, and then -1.
                int32_t s = (int32_t)((uint32_t)p[0] << 8 | (uint32_t)p[1] << 16 | (uint32_t)p[2] << 24) >> 8;
                v = (float)s * (1.0f / 8388608.0f);
            }
            audio.samples[c][i] = v;
        }
    }
    return true;
}

bool writeWavFloat(const std::string& path, int32_t sampleRate, int32_t channels, const float* const* data,
                   int64_t frames, std::string& error) {
    const uint64_t dataBytes = (uint64_t)frames * (uint64_t)channels * 4u;
    // The limit sits below 2^32 so that the RIFF size, which adds 50 bytes to dataBytes, still
    // fits in its 32-bit field.
    if (channels < 1 || channels > 2 || dataBytes > 0xFFFFFF00u) {
        error = path + ": cannot write " + std::to_string(frames) + " frames into one WAV file";
        return false;
    }
    std::vector<uint8_t> header;
    putTag(header, "RIFF");
    // Counts everything after this field: "WAVE" (4), the fmt chunk (8 + 18), the fact chunk (8 +
    // 4), the data chunk's header (8) and the samples.
    put32(header, (uint32_t)(4 + 26 + 12 + 8 + dataBytes));
    putTag(header, "WAVE");
    putTag(header, "fmt ");
    put32(header, 18);
    put16(header, kFormatFloat);
    put16(header, (uint16_t)channels);
    put32(header, (uint32_t)sampleRate);
    put32(header, (uint32_t)(sampleRate * channels * 4));
    put16(header, (uint16_t)(channels * 4));
    put16(header, 32);
    put16(header, 0);  // no extension
    putTag(header, "fact");
    put32(header, 4);
    // Counts sample frames, so stereo does not double it.
    put32(header, (uint32_t)frames);
    putTag(header, "data");
    put32(header, (uint32_t)dataBytes);

    const std::string temp = path + ".part";
    FILE* f = std::fopen(temp.c_str(), "wb");
    if (!f) {
        error = path + ": cannot create " + temp;
        return false;
    }
    bool ok = std::fwrite(header.data(), 1, header.size(), f) == header.size();
    std::vector<uint8_t> block;
    block.reserve(65536);
    for (int64_t i = 0; ok && i < frames; ++i) {
        for (int32_t c = 0; c < channels; ++c) {
            uint32_t u;
            // Copies the bit pattern, so values beyond -1..1 are written unclipped.
            std::memcpy(&u, &data[c][i], 4);
            put32(block, u);
        }
        // Flushes in blocks of 65000 bytes, which is 8125 stereo or 16250 mono frames, and once
        // more at the last frame for the remainder. With zero frames the loop never runs and the
        // file is just the header.
        if (block.size() >= 65000 || i + 1 == frames) {
            ok = std::fwrite(block.data(), 1, block.size(), f) == block.size();
            block.clear();
        }
    }
    // fclose comes first in the expression so it runs even after a failed write. Its result counts
    // because buffered bytes may only reach the disk here, and the file must be closed before
    // Windows will rename it.
    ok = (std::fclose(f) == 0) && ok;
    if (!ok || !replaceFile(temp, path)) {
        // On failure only the temporary file is removed; path itself has not been opened or
        // written.
        std::remove(temp.c_str());
        error = path + ": write failed";
        return false;
    }
    return true;
}

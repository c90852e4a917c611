// WAV files for gatehost's renderer and editor: reads 16-, 24- and 32-bit PCM
// and 32-bit float, mono or stereo, at any rate (plain and
// WAVE_FORMAT_EXTENSIBLE headers); writes 32-bit float. Errors come back as
// text naming the file.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct WavAudio {
    int32_t sampleRate = 0;
    int32_t channels = 0;      // 1 or 2
    int32_t bitsPerSample = 0;  // of the file read: 16, 24 or 32
    bool isFloat = false;
    // One vector per channel, samples as floats (PCM scaled to -1..1).
    std::vector<float> samples[2];
    int64_t frames() const { return channels > 0 ? (int64_t)samples[0].size() : 0; }
};

// Returns false with a message ("IN.wav: truncated data chunk ...") on any
// file that is unreadable, cut short or in a format we do not read.
bool readWav(const std::string& path, WavAudio& audio, std::string& error);

// Writes 32-bit float samples through a temporary file in the same folder and
// renames it into place only when everything is written, so a failed or
// interrupted write never leaves a file that looks finished.
bool writeWavFloat(const std::string& path, int32_t sampleRate, int32_t channels, const float* const* data,
                   int64_t frames, std::string& error);

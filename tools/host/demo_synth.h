// The demo clip the main job renders: synthesised from a fixed seed so that
// every run gets the same material. Ten seconds of stereo: a noise floor and
// mains hum throughout, a drum pattern (kick, snare, hats) from 0.5 s to 6.5 s
// and a spoken-like part (voiced syllables with formants and gaps between
// them) from 5 s to 9.5 s.
#pragma once

#include <cstdint>
#include <vector>

struct DemoOptions {
    int32_t sampleRate = 44100;
    double seconds = 10.0;
    uint32_t seed = 20261223;
    double humHz = 50.0;
};

// Fills left and right with the clip (resized to the clip's length).
void synthesiseDemo(const DemoOptions& options, std::vector<float>& left, std::vector<float>& right);

// gatehost demo: writes the synthesised demo clip (demo_synth.h) as a 32-bit
// float stereo WAV file, the same samples for the same seed on every run.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "demo_synth.h"
#include "host_commands.h"
#include "wav.h"

// Turns the arguments into DemoOptions and one output path, checks them, and only then synthesises
// both channels in memory and writes them in a single call. It returns 0 on success, 1 if writing
// fails and 2 for bad arguments.
int runDemo(int argc, char** argv) {
    DemoOptions options;
    std::string path;
    for (int i = 2; i < argc; ++i) {
        const bool hasValue = i + 1 < argc;
        if (std::strcmp(argv[i], "--rate") == 0 && hasValue) {
            options.sampleRate = std::atoi(argv[++i]);
        } else if (std::strcmp(argv[i], "--seconds") == 0 && hasValue) {
            options.seconds = std::atof(argv[++i]);
        } else if (std::strcmp(argv[i], "--seed") == 0 && hasValue) {
            options.seed = (uint32_t)std::strtoul(argv[++i], nullptr, 10);
        } else if (std::strcmp(argv[i], "--hum") == 0 && hasValue) {
            options.humHz = std::atof(argv[++i]);
        } else if (argv[i][0] != '-' && path.empty()) {
            path = argv[i];
        } else {
            // An unknown option, one lacking its value or a second path ends here. Clearing the
            // path makes the check below fail, so one place prints the usage.
            path.clear();
            break;
        }
    }
    // Written as a negated comparison so that a NaN, which atof can return for "nan", is refused
    // along with zero and negative lengths.
    if (path.empty() || options.sampleRate < 8000 || options.sampleRate > 384000 || !(options.seconds > 0.0) ||
        options.seconds > 600.0) {
        std::fprintf(stderr,
                     "usage: gatehost demo OUT.wav [--rate 8000..384000] [--seconds S<=600] [--seed N]"
                     " [--hum 50|60]\n");
        return 2;
    }
    std::vector<float> left, right;
    synthesiseDemo(options, left, right);
    const float* data[2] = {left.data(), right.data()};
    std::string error;
    if (!writeWavFloat(path, options.sampleRate, 2, data, (int64_t)left.size(), error)) {
        std::fprintf(stderr, "gatehost demo: %s\n", error.c_str());
        return 1;
    }
    std::printf("demo         %s: %d Hz stereo, %.2f s, seed %u\n", path.c_str(), options.sampleRate,
                left.size() / (double)options.sampleRate, options.seed);
    return 0;
}

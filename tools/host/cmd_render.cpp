// gatehost render: an offline host. Reads a WAV file, sets the plug-in up the
// way a host does (rate, block size, parameters, resume), feeds it the file in
// host-sized blocks and writes what comes out as a 32-bit float WAV file,
// then prints what the gate did.
//
// What the gate did is measured from outside, as any host could: the output's
// peak envelope over 1 ms windows divided by the input's, the output window
// taken later by the latency the plug-in reported. A window whose ratio is
// within 1 dB of the open level (or above it, as with punch) counts as open,
// within 1 dB of the closed level (or below -80 dB when that is silence) as
// closed, anything between as moving; windows of silent input count as none.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "host_commands.h"
#include "plugin/parameters.h"
#include "plugin_loader.h"
#include "wav.h"

namespace {

// Upper limit for --block. The usage text spells the number out as well, so the two have to change
// together.
constexpr int32_t kMaxBlock = 65536;

// The value stays text because its type and range aren't known at parse time: applySetting reads
// it as a float from 0 to 1 or as a whole number, once the plug-in is loaded and the name has been
// resolved.
struct ParamSetting {
    std::string name;
    std::string value;
    bool normalised;
};

// The initialisers are the defaults for options not given. plugin has none here; runRender fills
// it before parsing, so --plugin simply overwrites it.
struct RenderOptions {
    std::string input, output, plugin;
    int32_t block = 512;
    bool varyBlocks = false;
    bool useProcess = false;
    int64_t leadIn = 0;  // frames of silence processed before the file, their output dropped
    std::vector<ParamSetting> settings;
};

void renderUsage() {
    std::fprintf(stderr,
                 "usage: gatehost render IN.wav OUT.wav [options]\n"
                 "  --plugin PATH        the plug-in library (default: next to gatehost)\n"
                 "  --block N            block size announced and used, 1..65536 (default 512)\n"
                 "  --vary-blocks        blocks of varying size from 1 to N (fixed seed), as some hosts do\n"
                 "  --process            use process (adds into zeroed outputs) instead of processReplacing\n"
                 "  --lead-in N          process N frames of silence first and drop their output, as hosts\n"
                 "                       that run a pre-roll before an export do (0..100000000, default 0)\n"
                 "  --set Name=value     set a parameter by its control value (e.g. Threshold=-300 for -30 dB)\n"
                 "  --setn Name=value    set a parameter by its normalised value 0..1\n"
                 "Reads 16-, 24- or 32-bit PCM or 32-bit float WAV, mono or stereo; writes 32-bit float.\n");
}

// Succeeds when the whole text is one number: empty text fails on end == text, and trailing
// characters as in "12x" fail on *end. A number too large for long comes back from strtol clamped
// to the limit, so callers have to check the range themselves.
bool parseInt(const char* text, long& out) {
    char* end = nullptr;
    out = std::strtol(text, &end, 10);
    return end != text && *end == 0;
}

bool parseFloat(const char* text, double& out) {
    char* end = nullptr;
    out = std::strtod(text, &end);
    return end != text && *end == 0;
}

// Fills o from the arguments after the subcommand name and returns false once a message or the
// usage text has been printed. Parameter names and values aren't checked here, since that needs
// the loaded plug-in.
bool parseOptions(int argc, char** argv, RenderOptions& o) {
    std::vector<std::string> positional;
    for (int i = 2; i < argc; ++i) {
        const std::string a = argv[i];
        // Takes the argument after the option and moves i past it, so the loop doesn't see it
        // again. The argument is taken as it stands, even if it starts with dashes.
        auto value = [&](const char* what) -> const char* {
            if (i + 1 >= argc) {
                std::fprintf(stderr, "gatehost render: %s needs %s\n", a.c_str(), what);
                return nullptr;
            }
            return argv[++i];
        };
        if (a == "--help" || a == "-h") {
            renderUsage();
            return false;
        } else if (a == "--plugin") {
            const char* v = value("a path");
            if (!v) return false;
            o.plugin = v;
        } else if (a == "--block") {
            const char* v = value("a number");
            long n;
            // The order of the tests matters: n is uninitialised until parseInt has run, and
            // parseInt must not get a null pointer.
            if (!v || !parseInt(v, n) || n < 1 || n > kMaxBlock) {
                std::fprintf(stderr, "gatehost render: --block takes a number from 1 to %d\n", kMaxBlock);
                return false;
            }
            o.block = (int32_t)n;
        } else if (a == "--vary-blocks") {
            o.varyBlocks = true;
        } else if (a == "--process") {
            o.useProcess = true;
        } else if (a == "--lead-in") {
            const char* v = value("a number of frames");
            long long n = 0;
            char* end = nullptr;
            if (v) n = std::strtoll(v, &end, 10);
            // end == v catches text without digits and *end != 0 catches trailing characters. An
            // overflowing number is clamped by strtoll and then fails the upper limit.
            if (!v || end == v || *end != 0 || n < 0 || n > 100000000) {
                std::fprintf(stderr, "gatehost render: --lead-in takes a number of frames from 0 to 100000000\n");
                return false;
            }
            o.leadIn = (int64_t)n;
        } else if (a == "--set" || a == "--setn") {
            const char* v = value("Name=value");
            if (!v) return false;
            const char* eq = std::strchr(v, '=');
            // Splits at the first '=', so "Threshold=-300" gives the name "Threshold" and the
            // value "-300". An empty name is refused here; an empty value passes and is refused
            // later by applySetting, where neither number parser accepts it.
            if (!eq || eq == v) {
                std::fprintf(stderr, "gatehost render: %s takes Name=value, not '%s'\n", a.c_str(), v);
                return false;
            }
            o.settings.push_back({std::string(v, eq - v), std::string(eq + 1), a == "--setn"});
        } else if (a.size() > 1 && a[0] == '-' && a[1] == '-') {
            std::fprintf(stderr, "gatehost render: unknown option %s\n", a.c_str());
            renderUsage();
            return false;
        } else {
            positional.push_back(a);
        }
    }
    if (positional.size() != 2) {
        renderUsage();
        return false;
    }
    o.input = positional[0];
    o.output = positional[1];
    return true;
}

// Folds the ASCII letters A to Z by hand, so the result doesn't depend on the locale; other bytes
// must match exactly.
bool sameNameIgnoringCase(const std::string& a, const char* b) {
    if (a.size() != std::strlen(b)) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        char x = a[i], y = b[i];
        if (x >= 'A' && x <= 'Z') x = (char)(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z') y = (char)(y - 'A' + 'a');
        if (x != y) return false;
    }
    return true;
}

// Finds the parameter the way a host does, by the name the plug-in reports.
int32_t findParameter(AEffect* e, const std::string& name) {
    for (int32_t i = 0; i < e->numParams; ++i) {
        // Zeroed for each parameter, so a plug-in that writes no name leaves an empty string and
        // not the previous name. If two parameters share a name, the lower index wins.
        char text[64] = {0};
        dispatch(e, effGetParamName, i, 0, text);
        if (sameNameIgnoringCase(name, text)) return i;
    }
    return -1;
}

// Checks one setting and passes it to the plug-in as a normalised value. Settings are applied in
// command-line order, so a later one for the same parameter replaces an earlier one.
bool applySetting(AEffect* e, const ParamSetting& s) {
    const int32_t index = findParameter(e, s.name);
    // The index comes from the plug-in's own count, so it is also checked against kNumParams
    // before it is used to index kParamTable.
    if (index < 0 || index >= kNumParams) {
        std::fprintf(stderr, "gatehost render: no parameter named '%s'; the parameters are:", s.name.c_str());
        for (int32_t i = 0; i < e->numParams; ++i) {
            char text[64] = {0};
            dispatch(e, effGetParamName, i, 0, text);
            std::fprintf(stderr, " %s", text);
        }
        std::fprintf(stderr, "\n");
        return false;
    }
    const ParamInfo& p = kParamTable[index];
    float normalised;
    if (s.normalised) {
        double v;
        // strtod accepts "nan", and comparisons with NaN are false. Writing the test as "not
        // inside 0 to 1" therefore rejects it, where v < 0 || v > 1 would let it through.
        if (!parseFloat(s.value.c_str(), v) || !(v >= 0.0 && v <= 1.0)) {
            std::fprintf(stderr, "gatehost render: %s: normalised value '%s' is not a number from 0 to 1\n",
                         s.name.c_str(), s.value.c_str());
            return false;
        }
        normalised = (float)v;
    } else {
        long n;
        if (!parseInt(s.value.c_str(), n) || n < p.minValue || n > p.maxValue) {
            std::fprintf(stderr, "gatehost render: %s: control value '%s' is not a whole number from %d to %d\n",
                         s.name.c_str(), s.value.c_str(), p.minValue, p.maxValue);
            return false;
        }
        normalised = controlToNormalised(index, (int32_t)n);
    }
    e->setParameter(e, index, normalised);
    return true;
}

// Zero has no logarithm and maps to minus infinity. printLevel tests for it beforehand, so silence
// prints as "-inf" without a unit.
double toDb(double v) { return v > 0.0 ? 20.0 * std::log10(v) : -INFINITY; }

void printLevel(const char* label, double peak, double rms) {
    char p[32], r[32];
    if (peak > 0.0)
        std::snprintf(p, sizeof(p), "%.1f dBFS", toDb(peak));
    else
        std::snprintf(p, sizeof(p), "-inf");
    if (rms > 0.0)
        std::snprintf(r, sizeof(r), "%.1f dBFS", toDb(rms));
    else
        std::snprintf(r, sizeof(r), "-inf");
    std::printf("%-12s peak %s, RMS %s\n", label, p, r);
}

struct Levels {
    double peak = 0.0;
    double rms = 0.0;
};

// Pools all channels into one peak and one RMS: a constant 1.0 on the left with a silent right
// gives sqrt(0.5), about -3.0 dBFS. channels must point to count vectors of at least frames
// samples; with no samples both levels are 0.
Levels measure(const std::vector<float>* channels, int32_t count, size_t frames) {
    Levels l;
    double sum = 0.0;
    for (int32_t c = 0; c < count; ++c)
        for (size_t i = 0; i < frames; ++i) {
            const double v = channels[c][i];
            sum += v * v;
            if (std::fabs(v) > l.peak) l.peak = std::fabs(v);
        }
    const double n = (double)frames * count;
    l.rms = n > 0 ? std::sqrt(sum / n) : 0.0;
    return l;
}

// Asks the plug-in for its current value, so parameters left at their defaults are reported as
// well as those set on the command line.
int32_t controlOf(AEffect* e, int32_t index) {
    return clampControl(index, normalisedToControl(index, e->getParameter(e, index)));
}

// Sorts each input window into open, closed, moving or silent and prints the times. It reads
// parameters through e, so it has to run before effClose.
void printGateTimes(AEffect* e, const std::vector<float>* in, const std::vector<float>* out, int32_t channels,
                    size_t frames, double fs, int32_t latency) {
    if (controlOf(e, kListen) != 0) {
        std::printf("%-12s not measured: Listen is on, the output is the filtered sidechain\n", "gain");
        return;
    }
    const int32_t depth = controlOf(e, kDepth);
    // Control values are tenths of a dB, hence the division by 200: -300 gives 10^-1.5, about
    // 0.032 or -30 dB. The value -401 stands for full silence and becomes gain 0.
    const double depthLevel = depth == -401 ? 0.0 : std::pow(10.0, depth / 200.0);
    const double outputLevel = std::pow(10.0, controlOf(e, kOutput) / 200.0);
    const bool duck = controlOf(e, kDuck) != 0;
    // Ducking swaps the roles: with Duck on, Depth at -300 and Output at 0, open means about 0.032
    // and closed means 1.0.
    const double openLevel = duck ? depthLevel : outputLevel;
    const double closedLevel = duck ? outputLevel : depthLevel;
    const double oneDb = std::pow(10.0, 1.0 / 20.0);
    const double high = std::fmax(openLevel, closedLevel);
    const double low = std::fmin(openLevel, closedLevel);
    // One dB is a factor of about 1.122, so a high level of 1.0 is reached from a ratio of about
    // 0.891 upwards. If the two levels lie less than 2 dB apart, the high and low ranges overlap
    // and no window counts as moving.
    auto nearHigh = [&](double ratio) { return ratio >= high / oneDb; };
    auto nearLow = [&](double ratio) { return ratio <= (low > 0.0 ? low * oneDb : 1.0e-4); };
    // The tests follow whichever level is higher, so they also hold when ducking, or a Depth above
    // Output, makes the open level the lower one.
    auto isOpen = [&](double ratio) { return openLevel >= closedLevel ? nearHigh(ratio) : nearLow(ratio); };
    auto isClosed = [&](double ratio) { return openLevel >= closedLevel ? nearLow(ratio) : nearHigh(ratio); };

    // Rounded to whole frames: 44100 Hz gives 44 frames, 48000 Hz gives 48. Rates below 500 Hz
    // would round to 0 and the loop would not advance, so the minimum is 1.
    const size_t window = (size_t)std::lround(fs * 0.001) > 0 ? (size_t)std::lround(fs * 0.001) : 1;
    size_t open = 0, closed = 0, moving = 0, silent = 0;
    for (size_t start = 0; start + window <= frames; start += window) {
        double inPeak = 0.0, outPeak = 0.0;
        for (size_t i = start; i < start + window; ++i)
            for (int32_t c = 0; c < channels; ++c) inPeak = std::fmax(inPeak, std::fabs(in[c][i]));
        // With a latency of 96 at 48000 Hz, input frames 0 to 47 are compared with output frames
        // 96 to 143.
        const size_t from = start + (size_t)latency;
        if (from + window > frames) break;  // the rest of the output is the latency's tail
        for (size_t i = from; i < from + window; ++i)
            for (int32_t c = 0; c < channels; ++c) outPeak = std::fmax(outPeak, std::fabs(out[c][i]));
        // Below -100 dBFS the ratio would say little, and at zero it would divide by zero. Such
        // windows still count towards the total, so the printed percentages can add up to less
        // than 100.
        if (inPeak < 1.0e-5) {
            ++silent;
            continue;
        }
        const double ratio = outPeak / inPeak;
        if (isOpen(ratio))
            ++open;
        else if (isClosed(ratio))
            ++closed;
        else
            ++moving;
    }
    const double total = (double)(open + closed + moving + silent);
    auto part = [&](size_t n) { return total > 0 ? 100.0 * n / total : 0.0; };
    // The real window length after rounding, about 0.998 ms at 44100 Hz, so that the times add up
    // correctly.
    const double w = (double)window / fs;
    std::printf("%-12s open %.2f s (%.1f %%), closed %.2f s (%.1f %%), moving %.2f s (%.1f %%)", "gain", open * w,
                part(open), closed * w, part(closed), moving * w, part(moving));
    if (silent) std::printf(", silent input %.2f s", silent * w);
    std::printf("\n%-12s (output/input peak envelopes in %.1f ms windows, aligned by the latency)\n", "",
                1000.0 * w);
}

}  // namespace

// Returns 0 on success, 2 for unusable arguments or settings (also after --help) and 1 when a file
// or the plug-in fails. The WAV is read before the plug-in is loaded because its sample rate is
// needed for the setup.
int runRender(int argc, char** argv) {
    RenderOptions o;
    o.plugin = defaultPluginPath(argv[0]);
    if (!parseOptions(argc, argv, o)) return 2;

    WavAudio audio;
    std::string error;
    if (!readWav(o.input, audio, error)) {
        std::fprintf(stderr, "gatehost render: %s\n", error.c_str());
        return 1;
    }
    const size_t frames = (size_t)audio.frames();

    // The effect's code lives in this library, so it has to stay loaded until effClose has been
    // sent.
    PluginLibrary library;
    if (!library.load(o.plugin)) {
        std::fprintf(stderr, "gatehost render: %s\n", library.error().c_str());
        return 1;
    }
    AEffect* e = library.create();
    if (!e) {
        std::fprintf(stderr, "gatehost render: %s: the entry point returned no effect\n", o.plugin.c_str());
        return 1;
    }
    if (e->numInputs < 1 || e->numOutputs < 2 || !(e->flags & effFlagsCanReplacing)) {
        std::fprintf(stderr, "gatehost render: %s: not a stereo effect with replacing processing\n",
                     o.plugin.c_str());
        dispatch(e, effClose);
        return 1;
    }

    HostState& host = hostState();
    // The host's own record gets the same rate and block size that the dispatcher calls announce
    // below, so both sources agree.
    host.sampleRate = (float)audio.sampleRate;
    host.blockSize = o.block;
    dispatch(e, effOpen);
    dispatch(e, effSetSampleRate, 0, 0, nullptr, (float)audio.sampleRate);
    dispatch(e, effSetBlockSize, 0, o.block);
    // Settings go in before resume, so processing starts with them in place. A bad one closes the
    // effect before returning.
    for (const ParamSetting& s : o.settings) {
        if (!applySetting(e, s)) {
            dispatch(e, effClose);
            return 2;
        }
    }
    dispatch(e, effMainsChanged, 0, 1);
    // Read after the settings and the resume, since a plug-in may update its delay in either step.
    const int32_t latency = e->initialDelay;

    std::vector<float> out[2];
    // The zeros matter with --process, which adds to what is there. The file loop visits each
    // frame once, so this one clearing is enough.
    out[0].assign(frames, 0.0f);
    out[1].assign(frames, 0.0f);
    // A mono file feeds both inputs; its output is the left channel.
    const std::vector<float>& inL = audio.samples[0];
    const std::vector<float>& inR = audio.channels == 2 ? audio.samples[1] : audio.samples[0];

    uint32_t lcg = 12345u;
    int64_t calls = 0;
    // Gives the next block size. With --vary-blocks and N = 512, the remainder 0 to 511 plus 1
    // gives 1 to 512; the shift drops the generator's low bits, which repeat quickly. Lead-in and
    // file draw from the same sequence, so a different lead-in can also change how the file is
    // split.
    auto nextBlock = [&]() {
        int32_t n = o.block;
        if (o.varyBlocks) {
            lcg = lcg * 1664525u + 1013904223u;
            n = 1 + (int32_t)((lcg >> 8) % (uint32_t)o.block);
        }
        return n;
    };
    if (o.leadIn > 0) {
        std::vector<float> silence[2], dropped[2];
        for (int c = 0; c < 2; ++c) {
            silence[c].assign((size_t)o.block, 0.0f);
            dropped[c].assign((size_t)o.block, 0.0f);
        }
        for (int64_t done = 0; done < o.leadIn;) {
            int32_t n = nextBlock();
            // Trims the last block so that exactly leadIn frames are fed: 1000 frames in blocks of
            // 512 become 512 and 488.
            if (n > o.leadIn - done) n = (int32_t)(o.leadIn - done);
            float* ins[2] = {silence[0].data(), silence[1].data()};
            float* outs[2] = {dropped[0].data(), dropped[1].data()};
            if (o.useProcess) {
                // These buffers are reused for each block, and process adds to them, so without
                // clearing the old output would pile up.
                std::fill(dropped[0].begin(), dropped[0].end(), 0.0f);
                std::fill(dropped[1].begin(), dropped[1].end(), 0.0f);
                e->process(e, ins, outs, n);
            } else {
                e->processReplacing(e, ins, outs, n);
            }
            done += n;
            ++calls;
        }
    }
    for (size_t pos = 0; pos < frames;) {
        int32_t n = nextBlock();
        if ((size_t)n > frames - pos) n = (int32_t)(frames - pos);
        // The interface takes non-const pointers, hence the casts. The input is measured again
        // after the run, so this relies on the plug-in leaving its input buffers unchanged.
        float* ins[2] = {const_cast<float*>(inL.data() + pos), const_cast<float*>(inR.data() + pos)};
        float* outs[2] = {out[0].data() + pos, out[1].data() + pos};
        if (o.useProcess)
            e->process(e, ins, outs, n);
        else
            e->processReplacing(e, ins, outs, n);
        pos += (size_t)n;
        ++calls;
    }

    std::string settingsText;
    for (const ParamSetting& s : o.settings) {
        // Each name was already found by applySetting. The text shown is the plug-in's current
        // one, so a parameter set twice is listed twice with its final value.
        const int32_t index = findParameter(e, s.name);
        char name[64] = {0}, display[64] = {0}, label[64] = {0};
        dispatch(e, effGetParamName, index, 0, name);
        dispatch(e, effGetParamDisplay, index, 0, display);
        dispatch(e, effGetParamLabel, index, 0, label);
        if (!settingsText.empty()) settingsText += ", ";
        settingsText += std::string(name) + " " + display + (label[0] ? std::string(" ") + label : "");
    }

    // Counts both output channels, even for a mono file whose right channel isn't written. The
    // report is still printed; the check after closing then stops the WAV from being written.
    size_t nonFinite = 0;
    for (int c = 0; c < 2; ++c)
        for (float v : out[c])
            if (!std::isfinite(v)) ++nonFinite;

    const double fs = audio.sampleRate;
    std::printf("%-12s %s -> %s\n", "render", o.input.c_str(), o.output.c_str());
    std::printf("%-12s %d Hz, %s, %d-bit %s, %zu frames (%.3f s)\n", "file", audio.sampleRate,
                audio.channels == 2 ? "stereo" : "mono", audio.bitsPerSample, audio.isFloat ? "float" : "PCM",
                frames, frames / fs);
    std::printf("%-12s %s, %s in %lld blocks of %s%d\n", "plug-in", o.plugin.c_str(),
                o.useProcess ? "process" : "processReplacing", (long long)calls, o.varyBlocks ? "1 to " : "",
                o.block);
    if (o.leadIn > 0)
        std::printf("%-12s %lld frames of silence (%.3f s) before the file, their output dropped\n", "lead-in",
                    (long long)o.leadIn, o.leadIn / fs);
    if (!settingsText.empty()) std::printf("%-12s %s\n", "settings", settingsText.c_str());
    std::printf("%-12s %d samples (%.2f ms)\n", "latency", latency, 1000.0 * latency / fs);
    const int32_t channels = audio.channels;
    // measure and printGateTimes expect the channels side by side in an array, so the input is
    // copied here. For mono, channels is 1 and they look at the left channel alone.
    const std::vector<float> inputs[2] = {inL, inR};
    const Levels li = measure(inputs, channels, frames);
    const Levels lo = measure(out, channels, frames);
    printLevel("input", li.peak, li.rms);
    printLevel("output", lo.peak, lo.rms);
    printGateTimes(e, inputs, out, channels, frames, fs, latency);

    // Suspend comes before close, mirroring the setup. After effClose e is no longer valid, and
    // what follows uses just the collected output.
    dispatch(e, effMainsChanged, 0, 0);
    dispatch(e, effClose);

    if (nonFinite) {
        std::fprintf(stderr, "gatehost render: %zu output samples are not finite; %s not written\n", nonFinite,
                     o.output.c_str());
        return 1;
    }
    const float* data[2] = {out[0].data(), out[1].data()};
    if (!writeWavFloat(o.output, audio.sampleRate, channels, data, (int64_t)frames, error)) {
        std::fprintf(stderr, "gatehost render: %s\n", error.c_str());
        return 1;
    }
    std::printf("%-12s %s (32-bit float, %s)\n", "written", o.output.c_str(), channels == 2 ? "stereo" : "mono");
    return 0;
}

// Demo clip synthesis (see demo_synth.h). The drums and the voice are scaled
// together to peak at -3 dBFS; the noise floor (about -44 dBFS RMS) and the
// hum (about -34 dBFS peak) come on top, so a threshold near -24 dB lies
// between the quietest part that matters and the floor.
#include "demo_synth.h"

#include <cmath>

namespace {

constexpr double kTwoPi = 6.283185307179586;

// A small deterministic generator (xorshift32), the same on every platform.
struct Random {
    uint32_t state;
    explicit Random(uint32_t seed) : state(seed ? seed : 1u) {}
    uint32_t next() {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        return state;
    }
    double uniform() { return (next() >> 8) * (1.0 / 16777216.0); }  // 0..1
    double bipolar() { return uniform() * 2.0 - 1.0; }
};

void addKick(std::vector<double>& l, std::vector<double>& r, int64_t start, double fs, Random& rng) {
    double phase = 0.0;
    const int64_t length = (int64_t)(0.45 * fs);
    for (int64_t i = 0; i < length && start + i < (int64_t)l.size(); ++i) {
        const double t = i / fs;
        const double f = 48.0 + 120.0 * std::exp(-t / 0.035);
        phase += kTwoPi * f / fs;
        double v = std::sin(phase) * std::exp(-t / 0.15);
        if (t < 0.004) v += 0.3 * rng.bipolar() * (1.0 - t / 0.004);  // beater click
        v *= 0.78;
        l[start + i] += v;
        r[start + i] += v;
    }
}

void addSnare(std::vector<double>& l, std::vector<double>& r, int64_t start, double fs, Random& rng) {
    const int64_t length = (int64_t)(0.3 * fs);
    double last = 0.0;
    for (int64_t i = 0; i < length && start + i < (int64_t)l.size(); ++i) {
        const double t = i / fs;
        const double noise = rng.bipolar();
        const double bright = noise - last;  // first difference: a gentle highpass
        last = noise;
        const double v =
            0.28 * bright * std::exp(-t / 0.09) + 0.25 * std::sin(kTwoPi * 185.0 * t) * std::exp(-t / 0.05);
        l[start + i] += 0.95 * v;
        r[start + i] += 0.8 * v;
    }
}

void addHat(std::vector<double>& l, std::vector<double>& r, int64_t start, double fs, Random& rng, double level) {
    const int64_t length = (int64_t)(0.06 * fs);
    double last = 0.0;
    for (int64_t i = 0; i < length && start + i < (int64_t)l.size(); ++i) {
        const double t = i / fs;
        const double noise = rng.bipolar();
        const double v = level * (noise - last) * std::exp(-t / 0.018);
        last = noise;
        l[start + i] += 0.7 * v;
        r[start + i] += v;
    }
}

struct Vowel {
    double f1, f2, f3;
};
const Vowel kVowels[] = {{730, 1090, 2440}, {270, 2290, 3010}, {530, 1840, 2480}, {570, 840, 2410}, {300, 870, 2240}};

double formantGain(const Vowel& v, double f) {
    auto peak = [f](double centre, double width, double gain) {
        const double x = (f - centre) / width;
        return gain / (1.0 + x * x);
    };
    return peak(v.f1, 90.0, 1.0) + peak(v.f2, 120.0, 0.5) + peak(v.f3, 170.0, 0.25);
}

// Voiced syllables: a harmonic source shaped by a vowel's formants, pitch
// falling slowly across each phrase, with gaps between syllables.
void addVoice(std::vector<double>& l, std::vector<double>& r, double from, double to, double fs, Random& rng) {
    double t = from;
    double phase = 0.0;
    while (t < to) {
        const double length = 0.12 + 0.2 * rng.uniform();
        const double gap = 0.06 + 0.19 * rng.uniform();
        const Vowel vowel = kVowels[rng.next() % 5];
        const double pitch0 = 115.0 + 45.0 * rng.uniform();
        const double level = 0.55 + 0.25 * rng.uniform();
        const int64_t start = (int64_t)(t * fs);
        const int64_t count = (int64_t)(length * fs);
        double gains[40];
        for (int64_t i = 0; i < count && start + i < (int64_t)l.size(); ++i) {
            const double s = i / fs;
            const double pitch = pitch0 * (1.0 - 0.18 * s / length);
            phase += kTwoPi * pitch / fs;
            if (phase > kTwoPi * 1000.0) phase -= kTwoPi * 1000.0;
            if (i % 64 == 0) {
                for (int k = 1; k <= 40; ++k)
                    gains[k - 1] = k * pitch < 3800.0 ? formantGain(vowel, k * pitch) / k : 0.0;
            }
            double v = 0.0;
            for (int k = 1; k <= 40; ++k)
                if (gains[k - 1] != 0.0) v += gains[k - 1] * std::sin(k * phase);
            // Envelope: 25 ms rise, a raised-cosine fall over the last 40 %.
            double env = s < 0.025 ? s / 0.025 : 1.0;
            const double fall = (s / length - 0.6) / 0.4;
            if (fall > 0.0) env *= 0.5 + 0.5 * std::cos(3.141592653589793 * (fall > 1.0 ? 1.0 : fall));
            v *= level * env;
            l[start + i] += 1.0 * v;
            r[start + i] += 0.85 * v;
        }
        t += length + gap;
    }
}

}  // namespace

void synthesiseDemo(const DemoOptions& options, std::vector<float>& left, std::vector<float>& right) {
    const double fs = options.sampleRate;
    const int64_t frames = (int64_t)(options.seconds * fs);
    std::vector<double> l((size_t)frames, 0.0), r((size_t)frames, 0.0);
    Random rng(options.seed);

    // Drum pattern: 112 BPM, sixteen sixteenths per bar.
    const double sixteenth = 60.0 / 112.0 / 4.0;
    const bool kick[16] = {1, 0, 0, 0, 0, 0, 0, 1, 1, 0, 0, 0, 0, 0, 0, 0};
    const bool snare[16] = {0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 1};
    int step = 0;
    for (double t = 0.5; t < 6.5; t += sixteenth, ++step) {
        const int64_t at = (int64_t)(t * fs);
        const int s = step % 16;
        if (kick[s]) addKick(l, r, at, fs, rng);
        if (snare[s]) addSnare(l, r, at, fs, rng);
        if (s % 2 == 0) addHat(l, r, at, fs, rng, s % 4 == 2 ? 0.12 : 0.07);
    }
    addVoice(l, r, 5.0, 9.5, fs, rng);

    // The music peaks at -3 dBFS; the noise floor and hum come on top.
    double peak = 0.0;
    for (int64_t i = 0; i < frames; ++i) peak = std::fmax(peak, std::fmax(std::fabs(l[i]), std::fabs(r[i])));
    const double scale = peak > 0.0 ? 0.7079 / peak : 1.0;
    for (int64_t i = 0; i < frames; ++i) {
        l[i] *= scale;
        r[i] *= scale;
    }

    // Noise floor and mains hum (fundamental and two odd harmonics).
    for (int64_t i = 0; i < frames; ++i) {
        const double t = i / fs;
        const double hum = 0.014 * std::sin(kTwoPi * options.humHz * t) +
                           0.007 * std::sin(kTwoPi * 3.0 * options.humHz * t + 0.7) +
                           0.003 * std::sin(kTwoPi * 5.0 * options.humHz * t + 1.9);
        l[i] += hum + 0.006 * (rng.bipolar() + rng.bipolar() + rng.bipolar());
        r[i] += hum + 0.006 * (rng.bipolar() + rng.bipolar() + rng.bipolar());
    }

    left.resize((size_t)frames);
    right.resize((size_t)frames);
    for (int64_t i = 0; i < frames; ++i) {
        left[i] = (float)l[i];
        right[i] = (float)r[i];
    }
}

// gatehost render, run as a program on files: the formats it reads, what it
// writes, and what it does with files it cannot use.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// GATE_BINARY_DIR is a string literal supplied by the build. Both the gatehost program and the
// plugin it loads are expected in its bin directory, so they have to be built before these tests
// run.
const std::string kBin = std::string(GATE_BINARY_DIR) + "/bin";

// The first call creates the directory and later calls return the same one, so all tests in the
// process share it and file names must differ between tests. mkdtemp overwrites the XXXXXX in
// place, which is why the pattern is a writable array.
std::string tempDir() {
    static std::string dir;
    if (dir.empty()) {
        char pattern[] = "/tmp/gate_render_XXXXXX";
        dir = mkdtemp(pattern);
    }
    return dir;
}

bool exists(const std::string& path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0;
}

// WAV fields are little-endian, so the low byte goes first whatever the byte order of the machine.
void put16(std::string& b, uint16_t v) {
    b += (char)(v & 0xFF);
    b += (char)(v >> 8);
}
void put32(std::string& b, uint32_t v) {
    for (int i = 0; i < 4; ++i) b += (char)((v >> (8 * i)) & 0xFF);
}

// A WAV file of a 1 kHz tone with a quiet gap in the middle.
std::string makeWav(int format, int bits, int channels, int rate, int frames, int cutBytes = 0) {
    std::string data;
    for (int i = 0; i < frames; ++i) {
        // The gap is quiet but not digital silence: at 16 bits its peak is 0.0001 * 32767 = 3.3,
        // stored as 3. An output of exactly zero there therefore has to come from the gate.
        const bool gap = i > frames / 3 && i < 2 * frames / 3;
        const double v = (gap ? 0.0001 : 0.5) * std::sin(6.283185307179586 * 1000.0 * i / rate);
        for (int c = 0; c < channels; ++c) {
            if (format == 3) {
                float f = (float)v;
                uint32_t u;
                std::memcpy(&u, &f, 4);
                put32(data, u);
            } else if (bits == 16) {
                put16(data, (uint16_t)(int16_t)std::lround(v * 32767.0));
            } else if (bits == 24) {
                const int32_t s = (int32_t)std::lround(v * 8388607.0);
                data += (char)(s & 0xFF);
                data += (char)((s >> 8) & 0xFF);
                data += (char)((s >> 16) & 0xFF);
            } else if (bits == 32) {
                put32(data, (uint32_t)(int32_t)std::lround(v * 2147483647.0));
            } else {
                // 8-bit WAV samples are unsigned around 128: a peak of 0.5 becomes 128 + 64 = 192.
                data += (char)(uint8_t)(128 + std::lround(v * 127.0));
            }
        }
    }
    const int bytesPerSample = bits / 8;
    std::string w = "RIFF";
    // The RIFF size leaves out its own 8-byte header: 4 bytes for WAVE, 24 for the format chunk
    // and 8 for the data chunk's header make 36.
    put32(w, (uint32_t)(36 + data.size()));
    w += "WAVEfmt ";
    put32(w, 16);
    put16(w, (uint16_t)format);
    put16(w, (uint16_t)channels);
    put32(w, (uint32_t)rate);
    put32(w, (uint32_t)(rate * channels * bytesPerSample));
    put16(w, (uint16_t)(channels * bytesPerSample));
    put16(w, (uint16_t)bits);
    w += "data";
    put32(w, (uint32_t)data.size());
    w += data;
    // Cutting comes last, so the header still declares the full data size and the file really is
    // shorter than it claims.
    if (cutBytes > 0) w.resize(w.size() - (size_t)cutBytes);
    return w;
}

std::string writeFile(const std::string& name, const std::string& bytes) {
    const std::string path = tempDir() + "/" + name;
    FILE* f = std::fopen(path.c_str(), "wb");
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
    return path;
}

struct Result {
    int exitCode;
    std::string output;
};

// Runs the program through the shell and waits for it. The paths are quoted, but options is not,
// so that the shell splits it into separate arguments. Standard output and error land in one log,
// overwritten by each run.
Result render(const std::string& in, const std::string& out, const std::string& options = "") {
    const std::string log = tempDir() + "/log.txt";
    const std::string cmd = kBin + "/gatehost render '" + in + "' '" + out + "' --plugin " + kBin +
                            "/CorvaneqvGate.so " + options + " > '" + log + "' 2>&1";
    const int status = std::system(cmd.c_str());
    Result r;
    // A shell that did not exit normally gives -1, which no test can mistake for success.
    r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    FILE* f = std::fopen(log.c_str(), "rb");
    char buffer[4096];
    size_t n;
    while (f && (n = std::fread(buffer, 1, sizeof(buffer), f)) > 0) r.output.append(buffer, n);
    if (f) std::fclose(f);
    return r;
}

// The samples of a 32-bit float WAV file as written by render.
std::vector<float> readFloatWav(const std::string& path, int& channels) {
    FILE* f = std::fopen(path.c_str(), "rb");
    std::string b;
    char buffer[65536];
    size_t n;
    while (f && (n = std::fread(buffer, 1, sizeof(buffer), f)) > 0) b.append(buffer, n);
    if (f) std::fclose(f);
    std::vector<float> v;
    // Finds the chunks by their first matching bytes instead of walking them. Each has a 4-byte id
    // and a 4-byte size, so the format code is at +8, the channel count at +10 and the samples at
    // data +8. A file that is unreadable, lacks a chunk or is not float gives an empty vector.
    const size_t fmt = b.find("fmt ");
    const size_t data = b.find("data");
    if (fmt == std::string::npos || data == std::string::npos) return v;
    uint16_t format, ch;
    std::memcpy(&format, &b[fmt + 8], 2);
    std::memcpy(&ch, &b[fmt + 10], 2);
    channels = ch;
    if (format != 3) return v;
    uint32_t size;
    std::memcpy(&size, &b[data + 4], 4);
    v.resize(size / 4);
    std::memcpy(v.data(), &b[data + 8], size);
    return v;
}

}  // namespace

TEST(GateRender, ReadsEachFormatAndWritesFloat) {
    struct Case {
        int format, bits, channels, rate;
    };
    const Case cases[] = {{1, 16, 2, 44100}, {1, 24, 2, 48000}, {1, 32, 2, 44100}, {3, 32, 2, 96000},
                          {1, 16, 1, 22050}, {3, 32, 1, 8000}};
    for (const Case& c : cases) {
        const std::string name = std::to_string(c.bits) + "_" + std::to_string(c.channels) + "_" +
                                 std::to_string(c.rate);
        const std::string in = writeFile(name + ".wav", makeWav(c.format, c.bits, c.channels, c.rate, c.rate / 2));
        const std::string out = tempDir() + "/out_" + name + ".wav";
        // --set takes control values, here tenths of a dB: -300 is -30.0 dB, about 0.032, which
        // lies between the tone's 0.5 and the gap's 0.0001.
        const Result r = render(in, out, "--set Threshold=-300 --set Release=5 --set Lookahead=10");
        ASSERT_EQ(0, r.exitCode) << r.output;
        int channels = 0;
        const std::vector<float> samples = readFloatWav(out, channels);
        EXPECT_EQ(c.channels, channels) << name;
        EXPECT_EQ((size_t)(c.rate / 2 * c.channels), samples.size()) << name;
        EXPECT_NE(std::string::npos, r.output.find("latency")) << r.output;
        EXPECT_NE(std::string::npos, r.output.find("gain         open")) << r.output;
        // The .part name must be gone once a render has succeeded.
        EXPECT_FALSE(exists(out + ".part"));
        // The tone passes, the quiet gap is gated away.
        float loud = 0.0f, gap = 0.0f;
        const int frames = c.rate / 2;
        for (int i = 0; i < frames; ++i) {
            const float v = std::fabs(samples[(size_t)i * c.channels]);
            // The input gap starts at a third of the file. Loudness is taken from the first
            // quarter, clear of that edge, and the gap only from the middle on, which leaves the
            // gate a sixth of the file, about 83 ms, to close.
            if (i < frames / 4) loud = std::fmax(loud, v);
            if (i > frames / 2 && i < 2 * frames / 3) gap = std::fmax(gap, v);
        }
        EXPECT_NEAR(0.5f, loud, 0.01f) << name;
        EXPECT_EQ(0.0f, gap) << name;
    }
}

// File a is the reference; the others change the block sizes, the processing call or the way
// Lowcut is given. The comparison is exact, so any state that depended on block boundaries would
// show.
TEST(GateRender, BlockSizesAndProcessGiveTheSameFile) {
    const std::string in = writeFile("same.wav", makeWav(3, 32, 2, 44100, 30000));
    const std::string options = "--set Lowcut=60 --set PunchMode=2 --set PunchLevel=60 --set Lookahead=30 ";
    int ch = 0;
    ASSERT_EQ(0, render(in, tempDir() + "/a.wav", options + "--block 512").exitCode);
    ASSERT_EQ(0, render(in, tempDir() + "/b.wav", options + "--block 333 --vary-blocks").exitCode);
    ASSERT_EQ(0, render(in, tempDir() + "/c.wav", options + "--block 64 --process").exitCode);
    // substr(15) drops the leading "--set Lowcut=60", 15 characters, so Lowcut must stay first in
    // options and keep that length.
    ASSERT_EQ(0, render(in, tempDir() + "/d.wav", "--setn Lowcut=0.19933555 " + options.substr(15)).exitCode);
    const std::vector<float> a = readFloatWav(tempDir() + "/a.wav", ch);
    // Failed reads also come back empty, and two empty vectors would compare equal below.
    ASSERT_FALSE(a.empty());
    EXPECT_EQ(a, readFloatWav(tempDir() + "/b.wav", ch));
    EXPECT_EQ(a, readFloatWav(tempDir() + "/c.wav", ch));
    EXPECT_EQ(a, readFloatWav(tempDir() + "/d.wav", ch));  // 60/301 as a normalised value
}

TEST(GateRender, UnusableInputFailsNamingTheFileAndWritesNothing) {
    struct Case {
        const char* name;
        std::string bytes;
        const char* says;
    };
    // 1000 stereo 16-bit frames are 4000 data bytes. The cases cut 100 bytes or a single one,
    // which splits the last sample; the first 30 bytes end 10 bytes into the 16-byte format body.
    const std::string good = makeWav(1, 16, 2, 44100, 1000);
    const Case cases[] = {
        {"truncated.wav", makeWav(1, 16, 2, 44100, 1000, 100), "truncated"},
        {"odd.wav", makeWav(1, 16, 2, 44100, 1000, 1), "truncated"},
        {"header.wav", good.substr(0, 30), "format chunk"},
        {"eightbit.wav", makeWav(1, 8, 2, 44100, 1000), "unsupported sample format"},
        {"surround.wav", makeWav(1, 16, 6, 44100, 1000), "channels"},
        {"text.wav", "this is not audio", "not a RIFF/WAVE file"},
        {"empty.wav", "", "not a RIFF/WAVE file"},
    };
    for (const Case& c : cases) {
        const std::string in = writeFile(c.name, c.bytes);
        const std::string out = tempDir() + "/never_" + c.name;
        const Result r = render(in, out);
        EXPECT_NE(0, r.exitCode) << c.name;
        EXPECT_NE(std::string::npos, r.output.find(in)) << r.output;
        EXPECT_NE(std::string::npos, r.output.find(c.says)) << r.output;
        EXPECT_FALSE(exists(out)) << c.name;
        // Neither the final name nor the .part name may be left behind by a refused input.
        EXPECT_FALSE(exists(out + ".part")) << c.name;
    }
    const Result missing = render(tempDir() + "/missing.wav", tempDir() + "/never.wav");
    EXPECT_NE(0, missing.exitCode);
    EXPECT_NE(std::string::npos, missing.output.find("missing.wav: cannot open")) << missing.output;

    // Bad settings are refused before anything is written.
    const std::string in = writeFile("good.wav", good);
    // The input is good here, so only the option can cause the failure: a refused control value,
    // an unknown name, a normalised value above 1 and text that is not a number.
    for (const char* bad : {"--set Threshold=5", "--set Nothing=1", "--setn Depth=1.5", "--set Attack=fast"}) {
        const Result r = render(in, tempDir() + "/never_set.wav", bad);
        EXPECT_NE(0, r.exitCode) << bad;
        EXPECT_FALSE(exists(tempDir() + "/never_set.wav")) << bad;
    }
}

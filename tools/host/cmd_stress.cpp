// gatehost stress: a seeded, bounded host-abuse test. It drives the plug-in
// the way careless hosts do (every opcode with random arguments, garbage
// parameter values, oversized blocks, process before resume, rate changes
// while running, the editor cycled while audio runs, close with the editor
// open, two instances at once) and checks that every output sample is
// finite, every answer stays inside the interface, and windows and memory
// return to where they started.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "host_commands.h"
#include "plugin_loader.h"
#include "stress.h"

namespace {

constexpr int32_t kMaxFrames = 65536;

struct Failures {
    int count = 0;
    void operator()(const char* what, long long detail = 0) {
        if (count < 20) std::fprintf(stderr, "stress: FAIL %s (%lld)\n", what, detail);
        ++count;
    }
};

struct AudioBuffers {
    std::vector<float> inL, inR, outL, outR;
    AudioBuffers() : inL(kMaxFrames), inR(kMaxFrames), outL(kMaxFrames), outR(kMaxFrames) {}
};

void fillSignal(AudioBuffers& b, int32_t frames, StressRng& rng) {
    const int kind = (int)rng.below(4);
    const float level = kind == 0 ? 0.0f : (kind == 1 ? 0.001f : (kind == 2 ? 0.5f : 2.0f));
    for (int32_t i = 0; i < frames; ++i) {
        b.inL[i] = level * (rng.unit() * 2.0f - 1.0f);
        b.inR[i] = level * (rng.unit() * 2.0f - 1.0f);
    }
}

bool processBlock(AEffect* e, AudioBuffers& b, int32_t frames, StressRng& rng, bool checkFinite) {
    fillSignal(b, frames, rng);
    float* in[2] = {b.inL.data(), b.inR.data()};
    float* out[2] = {b.outL.data(), b.outR.data()};
    const int mode = (int)rng.below(3);
    if (mode == 0) {
        for (int32_t i = 0; i < frames; ++i) b.outL[i] = b.outR[i] = 0.0f;
        e->process(e, in, out, frames);
    } else if (mode == 1) {
        e->processReplacing(e, in, out, frames);
    } else {
        e->processReplacing(e, in, in, frames);  // in place, as some hosts do
        out[0] = in[0];
        out[1] = in[1];
    }
    if (!checkFinite) return true;
    for (int32_t i = 0; i < frames; ++i)
        if (!std::isfinite(out[0][i]) || !std::isfinite(out[1][i])) return false;
    return true;
}

int32_t randomFrames(StressRng& rng) {
    switch (rng.below(5)) {
    case 0: return 0;
    case 1: return 1 + (int32_t)rng.below(64);
    case 2: return 1 + (int32_t)rng.below(4096);
    case 3: return kMaxFrames;
    default: return 1 + (int32_t)rng.below(kMaxFrames);
    }
}

float nastyValue(StressRng& rng) {
    const float values[] = {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                            -std::numeric_limits<float>::infinity(), -1.0f, -1e30f, 1e30f, 2.0f, 1.0f, 0.0f,
                            std::numeric_limits<float>::denorm_min(), 0.5f};
    return rng.below(3) == 0 ? rng.unit() : values[rng.below(sizeof(values) / sizeof(values[0]))];
}

int32_t nastyIndex(StressRng& rng) {
    const int32_t values[] = {-1, 14, 15, 1000, INT32_MIN, INT32_MAX};
    return rng.below(2) ? (int32_t)rng.below(14) : values[rng.below(6)];
}

float nastyRate(StressRng& rng) {
    const float rates[] = {44100.0f, 48000.0f, 96000.0f, 192000.0f, 22050.0f, 8000.0f, 32000.0f, 11025.0f,
                           0.0f, -48000.0f, std::numeric_limits<float>::quiet_NaN(), 1.0f, 1e9f};
    return rates[rng.below(sizeof(rates) / sizeof(rates[0]))];
}

// One random dispatcher request with arguments a host could pass.
void randomDispatch(AEffect* e, StressRng& rng, void* hostWindow, Failures& fail) {
    int32_t opcode = (int32_t)rng.below(80);
    if (opcode == effClose) opcode = effIdle;  // closing is done on purpose elsewhere
    alignas(16) char buffer[1024];
    std::memset(buffer, 0, sizeof(buffer));
    void* ptr = rng.below(4) == 0 ? nullptr : buffer;
    const int32_t index = rng.below(2) ? (int32_t)rng.below(16) : (int32_t)rng.next();
    intptr_t value = rng.below(2) ? (intptr_t)rng.below(4) : (intptr_t)(int32_t)rng.next();
    float opt = nastyValue(rng);
    switch (opcode) {
    case effEditOpen:
        ptr = hostWindow;
        if (!hostWindow) return;
        break;
    case effCanDo:
        ptr = (void*)"receiveVstMidiEvent";
        break;
    case effString2Parameter:
        std::strcpy(buffer, "0.5");
        break;
    case effSetSampleRate:
        opt = nastyRate(rng);
        break;
    case effMainsChanged:
        value = rng.below(2);
        break;
    default:
        break;
    }
    const intptr_t result = dispatch(e, opcode, index, value, ptr, opt);
    if (opcode == effEditClose) pumpStressMessages();
    // Texts written into the buffer must end inside it.
    if (ptr == buffer && std::memchr(buffer, 0, sizeof(buffer)) == nullptr) fail("unterminated text", opcode);
    if (opcode == effEditGetRect && ptr == buffer && result) {
        ERect* r = *reinterpret_cast<ERect**>(buffer);
        if (!r || r->right - r->left != 506 || r->bottom - r->top != 316) fail("bad editor rectangle");
    }
    if (opcode == effGetProgram && (result < 0 || result >= e->numPrograms)) fail("program out of range", result);
}

bool checkParameters(AEffect* e, Failures& fail) {
    for (int32_t i = -2; i < 16; ++i) {
        const float v = e->getParameter(e, i);
        const bool valid = i >= 0 && i < 14;
        if (!std::isfinite(v) || v < 0.0f || v > 1.0f || (!valid && v != 0.0f)) {
            fail("getParameter out of range", i);
            return false;
        }
    }
    return true;
}

// One round: a fresh instance taken through everything, then closed.
void runRound(PluginLibrary& lib, StressRng& rng, int editorCycles, void* hostWindow, AudioBuffers& buffers,
              Failures& fail) {
    AEffect* e = lib.create();
    if (!e) {
        fail("entry point returned no effect");
        return;
    }
    // Process before any resume, with a block larger than any announced size.
    for (int i = 0; i < 3; ++i)
        if (!processBlock(e, buffers, randomFrames(rng), rng, true)) fail("non-finite output before resume");

    dispatch(e, effOpen);
    dispatch(e, effSetSampleRate, 0, 0, nullptr, 44100.0f);
    dispatch(e, effSetBlockSize, 0, 512);
    dispatch(e, effMainsChanged, 0, 0);  // suspend without resume
    dispatch(e, effMainsChanged, 0, 1);

    for (int step = 0; step < 400; ++step) {
        switch (rng.below(6)) {
        case 0:
            randomDispatch(e, rng, hostWindow, fail);
            break;
        case 1:
            e->setParameter(e, nastyIndex(rng), nastyValue(rng));
            break;
        case 2:
            dispatch(e, effSetSampleRate, 0, 0, nullptr, nastyRate(rng));  // while resumed
            break;
        default:
            if (!processBlock(e, buffers, randomFrames(rng), rng, true)) fail("non-finite output", step);
            break;
        }
    }
    checkParameters(e, fail);

    // Every parameter at random valid values, audio through every mode.
    for (int step = 0; step < 40; ++step) {
        for (int32_t p = 0; p < 14; ++p) e->setParameter(e, p, rng.unit());
        if (!processBlock(e, buffers, 1 + (int32_t)rng.below(2048), rng, true))
            fail("non-finite output with valid parameters", step);
    }

    if (editorCycles > 0 && !abuseEditor(e, hostWindow, editorCycles, rng)) fail("editor cycling");

    // A second instance alongside the first.
    if (AEffect* other = lib.create()) {
        dispatch(other, effMainsChanged, 0, 1);
        for (int i = 0; i < 4; ++i) {
            if (!processBlock(other, buffers, 256, rng, true)) fail("second instance output");
            if (!processBlock(e, buffers, 256, rng, true)) fail("first instance output");
        }
        if (hostWindow && (other->flags & effFlagsHasEditor)) dispatch(other, effEditOpen, 0, 0, hostWindow);
        dispatch(other, effClose);  // with its editor still open
        pumpStressMessages();
    } else {
        fail("second instance");
    }
    // Close the first one with its editor open, too.
    if (hostWindow && (e->flags & effFlagsHasEditor)) {
        dispatch(e, effEditOpen, 0, 0, hostWindow);
        dispatch(e, effEditIdle);
        pumpStressMessages();
    }
    dispatch(e, effClose);
    pumpStressMessages();
}

}  // namespace

int runStress(int argc, char** argv) {
    std::string path = defaultPluginPath(argv[0]);
    unsigned long long seed = 1;
    int rounds = 4;
    int editorCycles = 100;
    for (int i = 2; i < argc; ++i) {
        if (!std::strcmp(argv[i], "--plugin") && i + 1 < argc) path = argv[++i];
        else if (!std::strcmp(argv[i], "--seed") && i + 1 < argc) seed = std::strtoull(argv[++i], nullptr, 10);
        else if (!std::strcmp(argv[i], "--rounds") && i + 1 < argc) rounds = std::atoi(argv[++i]);
        else if (!std::strcmp(argv[i], "--editor-cycles") && i + 1 < argc) editorCycles = std::atoi(argv[++i]);
        else {
            std::fprintf(stderr, "usage: gatehost stress [--seed N] [--rounds N] [--editor-cycles N] [--plugin PATH]\n");
            return 2;
        }
    }
    // The full-length run (GATE_STRESS_FULL=1) does ten times the rounds.
    if (const char* full = std::getenv("GATE_STRESS_FULL"))
        if (*full && *full != '0') rounds *= 10;
    PluginLibrary lib;
    if (!lib.load(path)) {
        std::fprintf(stderr, "gatehost: %s\n", lib.error().c_str());
        return 1;
    }
    AudioBuffers buffers;
    Failures fail;
    void* hostWindow = createStressHostWindow();
    StressRng rng(seed);

    // A warm-up round lets the runtime and the system settle (class
    // registration, font caches, heap arenas); the baseline follows it.
    runRound(lib, rng, 2, hostWindow, buffers, fail);
    const long windowsBefore = countProcessWindows();
    const long long memoryBefore = processMemoryBytes();

    for (int r = 0; r < rounds; ++r) runRound(lib, rng, r == 0 ? editorCycles : 5, hostWindow, buffers, fail);

    const long windowsAfter = countProcessWindows();
    const long long memoryAfter = processMemoryBytes();
    if (windowsAfter != windowsBefore) fail("window count changed", windowsAfter - windowsBefore);
    // Allow for heap fragmentation, not for a leak that grows with the rounds.
    const long long growth = memoryAfter - memoryBefore;
    if (growth > 2ll * 1024 * 1024) fail("memory grew", growth);
    destroyStressHostWindow(hostWindow);

    std::printf("stress: seed %llu, %d rounds, %d editor cycles: windows %ld -> %ld, memory %+lld KiB, %d failures\n",
                seed, rounds, editorCycles, windowsBefore, windowsAfter, growth / 1024, fail.count);
    return fail.count == 0 ? 0 : 1;
}

// The real plug-in DLL, loaded and driven the way a Windows host does it.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstring>
#include <vector>

#include "plugin/vst2.h"

namespace {

// The version the fake host reports. The tests share it, so one that changes it has to put it
// back.
intptr_t gVersion = 2400;
int gAutomations = 0;

intptr_t VSTCALL host(AEffect*, int32_t opcode, int32_t, intptr_t, void*, float) {
    if (opcode == audioMasterVersion) return gVersion;
    if (opcode == audioMasterAutomate) ++gAutomations;
    return 0;
}

typedef AEffect*(VSTCALL* Entry)(audioMasterCallback);

// Holds one load of the DLL for the length of a test. Effects made through it run code in that
// module, so effClose has to come before this object leaves scope.
struct Dll {
    HMODULE module = LoadLibraryA("CorvaneqvGate.dll");
    ~Dll() {
        if (module) FreeLibrary(module);
    }
    // Gives null both for a failed load and for a missing export, so a null check on the result
    // covers the two cases.
    Entry entry(const char* name) { return module ? (Entry)(void*)GetProcAddress(module, name) : nullptr; }
};

}  // namespace

TEST(Entry, BothExportNamesReachOneFunction) {
    Dll dll;
    ASSERT_NE(nullptr, dll.module) << "error " << GetLastError();
    Entry a = dll.entry("VSTPluginMain");
    Entry b = dll.entry("main");
    ASSERT_NE(nullptr, a);
    EXPECT_EQ(a, b);
    EXPECT_EQ(nullptr, dll.entry("_main"));
}

// The fields are read straight after the entry returns, before any dispatcher call, so the entry
// itself must have filled them in.
TEST(Entry, RecordIsCompleteBeforeTheHostCallsAnything) {
    Dll dll;
    Entry entry = dll.entry("main");
    ASSERT_NE(nullptr, entry);
    gVersion = 2400;
    AEffect* e = entry(host);
    ASSERT_NE(nullptr, e);
    EXPECT_EQ(kEffectMagic, e->magic);
    EXPECT_EQ(1, e->numPrograms);
    EXPECT_EQ(14, e->numParams);
    EXPECT_EQ(2, e->numInputs);
    EXPECT_EQ(2, e->numOutputs);
    EXPECT_EQ(fourCharCode('Z', 'r', '5', 'm'), e->uniqueID);
    EXPECT_TRUE(e->flags & effFlagsCanReplacing);
    EXPECT_TRUE(e->flags & effFlagsCanMono);
    EXPECT_EQ(0, e->resvd1);
    EXPECT_EQ(0, e->resvd2);
    EXPECT_EQ(nullptr, e->user);
    EXPECT_NE(nullptr, e->object);
    EXPECT_NE(nullptr, (void*)e->dispatcher);
    EXPECT_NE(nullptr, (void*)e->processReplacing);
    EXPECT_NE(nullptr, (void*)e->process);

    char name[64] = {0};
    e->dispatcher(e, effGetProgramName, 0, 0, name, 0.0f);
    EXPECT_STREQ("[1] Full Reset", name);
    // The buffer still holds the longer program name. Without a terminator from the plug-in it
    // would read "LookaheadReset".
    e->dispatcher(e, effGetParamName, 13, 0, name, 0.0f);
    EXPECT_STREQ("Lookahead", name);

    // Parameters and latency through the host's function pointers.
    e->setParameter(e, 13, 0.25f);
    EXPECT_EQ(0.25f, e->getParameter(e, 13));
    e->dispatcher(e, effSetSampleRate, 0, 0, nullptr, 48000.0f);
    e->dispatcher(e, effMainsChanged, 0, 1, nullptr, 0.0f);
    // The delay is one sample less than the lookahead: 0.010 * 48000 = 480, reported as 479.
    EXPECT_EQ(479, e->initialDelay);  // 10 ms at 48 kHz

    float inL[64] = {0}, inR[64] = {0}, outL[64], outR[64];
    float* in[2] = {inL, inR};
    float* out[2] = {outL, outR};
    // The output arrays start uninitialised, so the zeros checked next must have been written by
    // this call.
    e->processReplacing(e, in, out, 64);
    for (float v : outL) EXPECT_EQ(0.0f, v);

    if (e->flags & effFlagsHasEditor) {
        ERect* rect = nullptr;
        EXPECT_EQ(1, e->dispatcher(e, effEditGetRect, 0, 0, &rect, 0.0f));
        ASSERT_NE(nullptr, rect);
        EXPECT_EQ(506, rect->right - rect->left);
        EXPECT_EQ(316, rect->bottom - rect->top);
    }
    e->dispatcher(e, effMainsChanged, 0, 0, nullptr, 0.0f);
    e->dispatcher(e, effClose, 0, 0, nullptr, 0.0f);
}

namespace {

// A host that records what it reads of the latency when told of a change,
// and counts any call the plug-in makes while a process call runs.
std::vector<int32_t> gToldDelays;
bool gInsideProcess = false;
int gCallsInsideProcess = 0;

intptr_t VSTCALL latencyHost(AEffect* e, int32_t opcode, int32_t, intptr_t, void*, float) {
    if (opcode == audioMasterVersion) return 2400;
    // Version queries have already returned above and are not counted.
    if (gInsideProcess) ++gCallsInsideProcess;
    // Reading the field inside the callback shows that the new delay was in place before the host
    // was told.
    if (opcode == 13) gToldDelays.push_back(e->initialDelay);  // audioMasterIOChanged
    return 0;
}

// The lag at which one block of the output repeats the input (the gate fully
// open: attack 0, a signal far above the threshold), or -1.
int32_t playAndFindDelay(AEffect* e, std::vector<float>& played, uint32_t& seed) {
    float inL[512], inR[512], outL[512], outR[512];
    for (int i = 0; i < 512; ++i) {
        // Unsigned wrap-around makes this a repeatable sequence. The top 23 bits scaled by 2^-24
        // give 0 to just under 0.5, so samples run from 0.1 to just under 0.6.
        seed = seed * 1664525u + 1013904223u;
        inL[i] = inR[i] = 0.1f + (float)(seed >> 9) * (1.0f / 16777216.0f);
    }
    const size_t start = played.size();
    // The block joins the history before it is processed, so that lag 0 can match as well.
    played.insert(played.end(), inL, inL + 512);
    float* in[2] = {inL, inR};
    float* out[2] = {outL, outR};
    gInsideProcess = true;
    e->processReplacing(e, in, out, 512);
    gInsideProcess = false;
    // Tries the smallest lag first. Keeping lag <= start keeps the index from going below 0: with
    // start 2048 and lag 959 the comparison begins at played[1089]. The match is exact, so the
    // open gate must pass samples unchanged.
    for (size_t lag = 0; lag <= start && lag < 8192; ++lag) {
        bool match = true;
        for (size_t i = 0; i < 512 && match; ++i) match = outL[i] == played[start + i - lag];
        if (match) return (int32_t)lag;
    }
    return -1;
}

}  // namespace

TEST(Entry, LatencyIsTheAudioDelayAtOnceAndTheHostIsTold) {
    Dll dll;
    Entry entry = dll.entry("VSTPluginMain");
    ASSERT_NE(nullptr, entry);
    gToldDelays.clear();
    gCallsInsideProcess = 0;
    AEffect* e = entry(latencyHost);
    ASSERT_NE(nullptr, e);
    std::vector<float> played;
    uint32_t seed = 3;
    e->setParameter(e, 3, 0.0f);    // Attack 0: open from the first sample
    e->setParameter(e, 13, 0.5f);   // Lookahead 20 ms
    // The Audacity order: rate 44100, resume, rate 48000.
    e->dispatcher(e, effSetSampleRate, 0, 0, nullptr, 44100.0f);
    // 20 ms at 44100 Hz is 882 samples, less one; at 48000 Hz it is 960, less one.
    EXPECT_EQ(881, e->initialDelay);
    e->dispatcher(e, effMainsChanged, 0, 1, nullptr, 0.0f);
    e->dispatcher(e, effSetSampleRate, 0, 0, nullptr, 48000.0f);
    EXPECT_EQ(959, e->initialDelay);
    EXPECT_EQ((std::vector<int32_t>{881, 959}), gToldDelays);
    // Four blocks put 2048 samples into the history, more than the 959 the next search has to
    // reach back.
    for (int i = 0; i < 4; ++i) playAndFindDelay(e, played, seed);
    EXPECT_EQ(959, playAndFindDelay(e, played, seed));

    // Lookahead moved while playing, between process calls: the field and
    // the audio at once; the host is told at its next main-thread request.
    e->setParameter(e, 13, 0.25f);  // 10 ms
    EXPECT_EQ(479, e->initialDelay);
    EXPECT_EQ(479, playAndFindDelay(e, played, seed));
    e->setParameter(e, 13, 0.0f);
    EXPECT_EQ(0, e->initialDelay);
    EXPECT_EQ(0, playAndFindDelay(e, played, seed));
    // Moving the parameter has updated the field but has not called the host yet.
    EXPECT_EQ((std::vector<int32_t>{881, 959}), gToldDelays);
    e->dispatcher(e, effEditIdle, 0, 0, nullptr, 0.0f);
    // Two moves lead to one report with the latest value, 0; the 479 in between is never reported.
    EXPECT_EQ((std::vector<int32_t>{881, 959, 0}), gToldDelays);
    EXPECT_EQ(0, gCallsInsideProcess);

    e->dispatcher(e, effMainsChanged, 0, 0, nullptr, 0.0f);
    e->dispatcher(e, effClose, 0, 0, nullptr, 0.0f);
}

TEST(Entry, NoVst2HostGetsNothing) {
    Dll dll;
    Entry entry = dll.entry("VSTPluginMain");
    ASSERT_NE(nullptr, entry);
    gVersion = 0;
    // EXPECT rather than ASSERT, so that a failure still reaches the line that restores the
    // version.
    EXPECT_EQ(nullptr, entry(host));
    gVersion = 2400;
}

TEST(Entry, TwoInstancesAreIndependent) {
    Dll dll;
    Entry entry = dll.entry("VSTPluginMain");
    ASSERT_NE(nullptr, entry);
    AEffect* a = entry(host);
    AEffect* b = entry(host);
    ASSERT_NE(nullptr, a);
    ASSERT_NE(nullptr, b);
    EXPECT_NE(a, b);
    a->setParameter(a, 2, 0.5f);
    EXPECT_EQ(0.5f, a->getParameter(a, 2));
    // The second instance still has its initial value, so parameter storage is not shared between
    // them.
    EXPECT_EQ(0.0f, b->getParameter(b, 2));
    a->dispatcher(a, effClose, 0, 0, nullptr, 0.0f);
    b->dispatcher(b, effClose, 0, 0, nullptr, 0.0f);
}

// The real plug-in DLL, loaded and driven the way a Windows host does it.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstring>

#include "plugin/vst2.h"

namespace {

// The stub host's answer to audioMasterVersion. It is global, so a test that changes it must put
// 2400 back for the tests after it.
intptr_t gVersion = 2400;
int gAutomations = 0;

// Every call but the version query gets 0, so the plug-in meets a host that supports nothing more.
intptr_t VSTCALL host(AEffect*, int32_t opcode, int32_t, intptr_t, void*, float) {
    if (opcode == audioMasterVersion) return gVersion;
    if (opcode == audioMasterAutomate) ++gAutomations;
    return 0;
}

typedef AEffect*(VSTCALL* Entry)(audioMasterCallback);

// The DLL stays loaded for as long as this object lives. An effect's function pointers lead into
// it, so effClose has to come before the end of the scope.
struct Dll {
    HMODULE module = LoadLibraryA("CorvaneqvGate.dll");
    ~Dll() {
        if (module) FreeLibrary(module);
    }
    // A failed load gives a null entry here, which the tests catch with ASSERT_NE before they call
    // it.
    Entry entry(const char* name) { return module ? (Entry)(void*)GetProcAddress(module, name) : nullptr; }
};

}  // namespace

TEST(Entry, BothExportNamesReachOneFunction) {
    Dll dll;
    ASSERT_NE(nullptr, dll.module) << "error " << GetLastError();
    Entry a = dll.entry("VSTPluginMain");
    Entry b = dll.entry("main");
    ASSERT_NE(nullptr, a);
    // Only `a` needs its own null check: equality then covers `b`.
    EXPECT_EQ(a, b);
    EXPECT_EQ(nullptr, dll.entry("_main"));
}

TEST(Entry, RecordIsCompleteBeforeTheHostCallsAnything) {
    Dll dll;
    Entry entry = dll.entry("main");
    ASSERT_NE(nullptr, entry);
    gVersion = 2400;
    // No opcode has been dispatched yet, so the fields checked next must have been filled by the
    // entry call itself.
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
    e->dispatcher(e, effGetParamName, 13, 0, name, 0.0f);
    EXPECT_STREQ("Lookahead", name);

    // Parameters and latency through the host's function pointers.
    e->setParameter(e, 13, 0.25f);
    EXPECT_EQ(0.25f, e->getParameter(e, 13));
    // The rate travels in the float argument and is set before processing is switched on;
    // initialDelay is read after both.
    e->dispatcher(e, effSetSampleRate, 0, 0, nullptr, 48000.0f);
    e->dispatcher(e, effMainsChanged, 0, 1, nullptr, 0.0f);
    // 10 ms is 480 samples at this rate, and the delay reported is one less.
    EXPECT_EQ(479, e->initialDelay);  // 10 ms at 48 kHz

    float inL[64] = {0}, inR[64] = {0}, outL[64], outR[64];
    float* in[2] = {inL, inR};
    float* out[2] = {outL, outR};
    e->processReplacing(e, in, out, 64);
    // outL starts uninitialised, so zeros here were written by the call.
    for (float v : outL) EXPECT_EQ(0.0f, v);

    if (e->flags & effFlagsHasEditor) {
        ERect* rect = nullptr;
        // The address of the pointer is passed, and the plug-in points it at a rectangle.
        EXPECT_EQ(1, e->dispatcher(e, effEditGetRect, 0, 0, &rect, 0.0f));
        ASSERT_NE(nullptr, rect);
        EXPECT_EQ(506, rect->right - rect->left);
        EXPECT_EQ(316, rect->bottom - rect->top);
    }
    e->dispatcher(e, effMainsChanged, 0, 0, nullptr, 0.0f);
    e->dispatcher(e, effClose, 0, 0, nullptr, 0.0f);
}

TEST(Entry, NoVst2HostGetsNothing) {
    Dll dll;
    Entry entry = dll.entry("VSTPluginMain");
    ASSERT_NE(nullptr, entry);
    gVersion = 0;
    // The version is asked for during the entry call, and an answer of 0 must yield no effect at
    // all.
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
    // Had the two shared their values, b would read 0.5 here.
    EXPECT_EQ(0.0f, b->getParameter(b, 2));
    a->dispatcher(a, effClose, 0, 0, nullptr, 0.0f);
    b->dispatcher(b, effClose, 0, 0, nullptr, 0.0f);
}

// The real DLL renders the full-feature signal with the same bits as the
// native build: both are held to one golden hash (tests/data).
#include <gtest/gtest.h>
#include <windows.h>

#include <cinttypes>
#include <cstdio>

#include "tests/data/bitexact_golden.h"
#include "tests/native/support/bitexact_signal.h"

namespace {

intptr_t VSTCALL host(AEffect*, int32_t opcode, int32_t, intptr_t, void*, float) {
    return opcode == audioMasterVersion ? 2400 : 0;
}

typedef AEffect*(VSTCALL* Entry)(audioMasterCallback);

}  // namespace

TEST(Bitexact, DllRenderMatchesTheGoldenHash) {
    HMODULE module = LoadLibraryA("CorvaneqvGate.dll");
    ASSERT_NE(nullptr, module) << "error " << GetLastError();
    Entry entry = (Entry)(void*)GetProcAddress(module, "VSTPluginMain");
    ASSERT_NE(nullptr, entry);
    AEffect* e = entry(host);
    ASSERT_NE(nullptr, e);
    std::vector<float> l, r;
    bitexact::render(e, l, r);
    e->dispatcher(e, effClose, 0, 0, nullptr, 0.0f);
    FreeLibrary(module);

    const uint64_t h = bitexact::hash(l, r);
    char text[32];
    std::snprintf(text, sizeof(text), "0x%016" PRIx64, h);
    EXPECT_EQ(kBitexactGoldenHash, h) << "render hash " << text << (sizeof(void*) == 4 ? " (win32)" : " (win64)");
}

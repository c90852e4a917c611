// Windows side of the host-abuse test: a host frame window, editor cycles
// with audio running on another thread, window and memory counts.
#include <windows.h>
#include <psapi.h>

#include <atomic>
#include <cmath>
#include <thread>
#include <vector>

#include "plugin_loader.h"
#include "stress.h"

namespace {

// Supplies the Windows half of the stress run: a parent frame for the editor, a message pump,
// editor cycles against live audio, and window and memory counts. The calling thread opens, idles,
// closes and pumps, because a thread receives messages only for its own windows. The audio thread
// meanwhile processes blocks on the same effect, sharing two atomic flags with it.
LRESULT CALLBACK hostFrameProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    return DefWindowProcA(hwnd, msg, wp, lp);
}

BOOL CALLBACK countChild(HWND, LPARAM lp) {
    ++*reinterpret_cast<long*>(lp);
    return TRUE;
}

// EnumWindows reports other processes' windows too, hence the process id test. EnumChildWindows
// already descends into nested children, so countChild need not recurse.
BOOL CALLBACK countTopLevel(HWND hwnd, LPARAM lp) {
    DWORD pid = 0;
    GetWindowThreadProcessId(hwnd, &pid);
    if (pid == GetCurrentProcessId()) {
        ++*reinterpret_cast<long*>(lp);
        EnumChildWindows(hwnd, countChild, lp);
    }
    return TRUE;
}

}  // namespace

void* createStressHostWindow() {
    // A class name can be registered only once per process, so later calls reuse the first
    // registration.
    static bool registered = false;
    HINSTANCE instance = GetModuleHandleA(nullptr);
    if (!registered) {
        WNDCLASSA wc = {};
        wc.lpfnWndProc = hostFrameProc;
        wc.hInstance = instance;
        wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
        wc.lpszClassName = "gatehostStressFrame";
        registered = RegisterClassA(&wc) != 0;
    }
    return CreateWindowExA(0, "gatehostStressFrame", "stress", WS_OVERLAPPEDWINDOW, 0, 0, 560, 380, nullptr,
                           nullptr, instance, nullptr);
}

void destroyStressHostWindow(void* window) {
    if (window) DestroyWindow((HWND)window);
    pumpStressMessages();
}

void pumpStressMessages() {
    MSG msg;
    // Takes what is queued for any window of this thread and returns once the queue is empty,
    // without waiting.
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
    }
}

bool abuseEditor(AEffect* e, void* hostWindow, int cycles, StressRng& rng) {
    if (!(e->flags & effFlagsHasEditor)) return true;
    std::atomic<bool> running{true};
    std::atomic<bool> finite{true};
    std::thread audio([&] {
        std::vector<float> inL(512), inR(512), outL(512), outR(512);
        float* in[2] = {inL.data(), inR.data()};
        float* out[2] = {outL.data(), outR.data()};
        uint32_t noise = 12345;
        while (running.load()) {
            for (int i = 0; i < 512; ++i) {
                noise = noise * 1664525u + 1013904223u;
                // The cast comes before the shift, so the sign survives and 24 bits remain:
                // 0x40000000 becomes 4194304, which scales to 0.5, and 0x80000000 becomes -1.0.
                inL[i] = inR[i] = ((int32_t)noise >> 8) * (1.0f / 8388608.0f);
            }
            e->processReplacing(e, in, out, 512);
            for (int i = 0; i < 512; ++i)
                if (!std::isfinite(outL[i]) || !std::isfinite(outR[i])) finite = false;
            Sleep(1);
        }
    });
    for (int c = 0; c < cycles; ++c) {
        ERect* rect = nullptr;
        dispatch(e, effEditGetRect, 0, 0, &rect);
        dispatch(e, effEditOpen, 0, 0, hostWindow);
        const int idles = 1 + (int)rng.below(4);
        for (int i = 0; i < idles; ++i) {
            e->setParameter(e, (int32_t)rng.below(14), rng.unit());
            dispatch(e, effEditIdle);
            pumpStressMessages();
        }
        dispatch(e, effEditClose);
        pumpStressMessages();
    }
    // The audio thread uses these locals by reference and the effect itself, so it must be joined
    // before returning, after which the caller may close the effect.
    running = false;
    audio.join();
    if (!finite) std::fprintf(stderr, "stress: non-finite output while the editor cycled\n");
    return finite.load();
}

long countProcessWindows() {
    long n = 0;
    EnumWindows(countTopLevel, (LPARAM)&n);
    return n;
}

long long processMemoryBytes() {
    PROCESS_MEMORY_COUNTERS pmc = {};
    pmc.cb = sizeof(pmc);
    if (!GetProcessMemoryInfo(GetCurrentProcess(), &pmc, sizeof(pmc))) return 0;
    // This is committed memory, not the resident part, so trimming of the working set does not
    // disturb the before and after comparison.
    return (long long)pmc.PagefileUsage;
}

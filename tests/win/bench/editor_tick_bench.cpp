// What one tick of the editor's 50 ms meter timer costs with audio running.
//
// Loads bin/CorvaneqvGate.dll as a host does, opens the editor in a host
// frame, and runs processReplacing on a second thread over bursts of noise
// (loud, quiet, clipping and silent) so that the meters, readouts, clip and
// gate lights change from tick to tick. The editor's own timer is stopped;
// the benchmark sends WM_TIMER with id 1 to the editor's main window itself,
// each time after the audio thread has finished at least one new block, and
// times it three ways, interleaved round by round:
//   tick         the timer message alone (what the handler does at once);
//   tick+paint   the timer message and the repaint it causes, done at once
//                with RedrawWindow(RDW_UPDATENOW | RDW_ALLCHILDREN);
//   floor        the same timer message sent to a bare window of our own
//                whose handler only reads the meter block (five values, the
//                reset flag and both clip counters).
// Wall time per tick comes from QueryPerformanceCounter (mean, median, 99th
// percentile); CPU time from GetThreadTimes of the user-interface thread,
// summed over all ticks of a kind (its clock is coarse, so only the mean is
// meaningful). Afterwards the parts of a tick are timed one by one on the
// editor's windows (a meter's level change with its repaint, a bare repaint,
// the skin blends, readout texts, light bitmaps), to show where the time goes.
//
// Usage: editor_tick_bench [ticks per kind, default 4000] [silence] [size=N]
// ("silence": the audio thread feeds zeros, as a stopped host does, so the
// meters rest at the bottom and the lights stay as they are; "size=N": the
// editor at N %, by setting the user's editor size for the run. The host
// frame takes the size effEditGetRect gives.)
#include <windows.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "controls/kit_messages.h"
#include "controls/skin.h"
#include "editor/gate_editor.h"
#include "plugin/gate_effect.h"
#include "plugin/vst2.h"

namespace {

typedef AEffect*(VSTCALL* EntryProc)(audioMasterCallback);

intptr_t VSTCALL hostCallback(AEffect*, int32_t opcode, int32_t, intptr_t, void*, float) {
    return opcode == audioMasterVersion ? 2400 : 0;
}

LRESULT CALLBACK frameProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    return DefWindowProcA(window, message, wParam, lParam);
}

// The floor: a timer tick that only reads what processing left behind.
GateEffect* floorGate = nullptr;
volatile float floorSink = 0.0f;

LRESULT CALLBACK floorProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_TIMER && wParam == 1 && floorGate) {
        MeterBlock& m = floorGate->engine().shared.meters;
        float sum = m.scPeakL.load(std::memory_order_relaxed) + m.scPeakR.load(std::memory_order_relaxed) +
                    m.outPeakL.load(std::memory_order_relaxed) + m.outPeakR.load(std::memory_order_relaxed) +
                    m.minGain.load(std::memory_order_relaxed);
        m.meterReset.store(1, std::memory_order_relaxed);
        for (int channel = 0; channel < 2; ++channel) {
            const int32_t count = floorGate->engine().shared.clipCount[channel].load(std::memory_order_relaxed);
            floorGate->editorMemory.clipShown[channel] = count;
            sum += (float)count;
        }
        floorSink = sum;
        return 0;
    }
    return DefWindowProcA(window, message, wParam, lParam);
}

// --- The audio thread --------------------------------------------------------------

constexpr int kBlock = 512;
constexpr float kSampleRate = 48000.0f;

struct Audio {
    AEffect* effect = nullptr;
    std::atomic<int> stop{0};
    std::atomic<long> blocks{0};
    bool silent = false;
    float nonFinite = 0;
};

DWORD WINAPI audioThread(void* arg) {
    Audio& audio = *static_cast<Audio*>(arg);
    std::vector<float> inL(kBlock), inR(kBlock), outL(kBlock), outR(kBlock);
    float* inputs[2] = {inL.data(), inR.data()};
    float* outputs[2] = {outL.data(), outR.data()};
    uint32_t noise = 12345;
    long sample = 0;
    while (!audio.stop.load(std::memory_order_relaxed)) {
        for (int i = 0; i < kBlock; ++i, ++sample) {
            // 250 ms cycles: a burst of 100 ms at a level that changes every
            // cycle (some above full scale), then silence.
            const long cycle = sample / 12000;
            const long phase = sample % 12000;
            static const float levels[] = {0.9f, 0.05f, 1.4f, 0.3f, 0.002f, 0.7f};
            const float level = phase < 4800 && !audio.silent ? levels[cycle % 6] : 0.0f;
            noise = noise * 1664525u + 1013904223u;
            const float white = (float)(int32_t)noise * (1.0f / 2147483648.0f);
            inL[i] = level * white;
            inR[i] = level * 0.7f * white;
        }
        audio.effect->processReplacing(audio.effect, inputs, outputs, kBlock);
        for (int i = 0; i < kBlock; ++i)
            if (!std::isfinite(outL[i]) || !std::isfinite(outR[i])) audio.nonFinite += 1;
        audio.blocks.fetch_add(1, std::memory_order_release);
    }
    return 0;
}

// --- Timing ---------------------------------------------------------------------------

uint64_t threadCpu100ns() {
    FILETIME created, exited, kernel, user;
    GetThreadTimes(GetCurrentThread(), &created, &exited, &kernel, &user);
    auto value = [](const FILETIME& t) { return ((uint64_t)t.dwHighDateTime << 32) | t.dwLowDateTime; };
    return value(kernel) + value(user);
}

struct Series {
    const char* name;
    std::vector<double> wallUs;
    uint64_t cpu100ns = 0;

    double mean() const {
        double sum = 0;
        for (double v : wallUs) sum += v;
        return wallUs.empty() ? 0 : sum / (double)wallUs.size();
    }
    double percentile(double p) const {
        if (wallUs.empty()) return 0;
        std::vector<double> sorted = wallUs;
        std::sort(sorted.begin(), sorted.end());
        return sorted[std::min(sorted.size() - 1, (size_t)(p * (double)(sorted.size() - 1) + 0.5))];
    }
    double cpuUs() const { return wallUs.empty() ? 0 : (double)cpu100ns / 10.0 / (double)wallUs.size(); }
};

void pump() {
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
    }
}

void paintNow(HWND window) { RedrawWindow(window, nullptr, nullptr, RDW_UPDATENOW | RDW_ALLCHILDREN); }

// Waits (untimed) until the audio thread has finished a block since `seen`.
void waitForAudio(Audio& audio, long& seen) {
    for (int spin = 0; audio.blocks.load(std::memory_order_acquire) == seen && spin < 100000; ++spin) SwitchToThread();
    seen = audio.blocks.load(std::memory_order_acquire);
}

// A child window that paints nothing: what a repaint costs before any drawing.
LRESULT CALLBACK emptyPaintProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_PAINT) {
        PAINTSTRUCT ps;
        BeginPaint(window, &ps);
        EndPaint(window, &ps);
        return 0;
    }
    if (message == WM_ERASEBKGND) return 1;
    return DefWindowProcA(window, message, wParam, lParam);
}

// Mean wall time in microseconds of `count` calls of one step of a tick.
template <class Step>
double timeStep(int count, Step step) {
    LARGE_INTEGER frequency, t0, t1;
    QueryPerformanceFrequency(&frequency);
    QueryPerformanceCounter(&t0);
    for (int i = 0; i < count; ++i) step(i);
    QueryPerformanceCounter(&t1);
    return (double)(t1.QuadPart - t0.QuadPart) * 1e6 / (double)frequency.QuadPart / count;
}

// What the parts of a tick cost on their own, on the editor's own windows
// a meter's level change with its
// immediate repaint, a readout's text measurement and change, a light's
// bitmap change.
void printBreakdown(HWND editor) {
    const int n = 1000;
    HWND meter = GetDlgItem(editor, kIdMeterSidechainL);
    HWND readout = GetDlgItem(editor, kIdReadoutSidechain);
    HWND open = GetDlgItem(editor, kIdGateOpenLight);
    HWND closed = GetDlgItem(editor, kIdGateClosedLight);
    HFONT font = (HFONT)SendMessageA(readout, WM_GETFONT, 0, 0);
    if (!font) font = (HFONT)GetStockObject(DEFAULT_GUI_FONT);
    const double setLevels =
        timeStep(n, [&](int i) { SendMessageA(meter, MTRM_SETLEVELS, (WPARAM)(i & 1 ? -100 : -300), 0); });
    const double getMax = timeStep(n, [&](int) {
        int32_t a = 0, b = 0;
        SendMessageA(GetDlgItem(editor, kIdMeterSidechainL), MTRM_GETMAX, (WPARAM)&a, (LPARAM)&b);
    });
    const double measure = timeStep(n, [&](int i) {
        HDC dc = GetDC(editor);
        HGDIOBJ old = SelectObject(dc, font);
        SIZE a, b;
        GetTextExtentPoint32A(dc, i & 1 ? "-12.3" : "-Inf", i & 1 ? 5 : 4, &a);
        GetTextExtentPoint32A(dc, "-4.5", 4, &b);
        SelectObject(dc, old);
        ReleaseDC(editor, dc);
    });
    const double setText = timeStep(n, [&](int i) { SetWindowTextA(readout, i & 1 ? "-12.3   -4.5" : "-Inf    -Inf"); });
    const double getText = timeStep(n, [&](int) {
        char text[64];
        GetWindowTextA(readout, text, sizeof text);
    });
    HBITMAP a = (HBITMAP)SendMessageA(open, STM_GETIMAGE, IMAGE_BITMAP, 0);
    HBITMAP b = (HBITMAP)SendMessageA(closed, STM_GETIMAGE, IMAGE_BITMAP, 0);
    const double setImage = timeStep(n, [&](int i) { SendMessageA(open, STM_SETIMAGE, IMAGE_BITMAP, (LPARAM)(i & 1 ? a : b)); });
    SendMessageA(open, STM_SETIMAGE, IMAGE_BITMAP, (LPARAM)a);
    const double getImage = timeStep(n, [&](int) { SendMessageA(open, STM_GETIMAGE, IMAGE_BITMAP, 0); });
    HWND meters[4] = {GetDlgItem(editor, kIdMeterSidechainL), GetDlgItem(editor, kIdMeterSidechainR),
                      GetDlgItem(editor, kIdMeterOutputL), GetDlgItem(editor, kIdMeterOutputR)};
    const double repaintOne = timeStep(n, [&](int) {
        InvalidateRect(meter, nullptr, FALSE);
        UpdateWindow(meter);
    });
    const double repaintFourAtOnce = timeStep(n, [&](int) {
        for (HWND m : meters) InvalidateRect(m, nullptr, FALSE);
        RedrawWindow(editor, nullptr, nullptr, RDW_UPDATENOW | RDW_ALLCHILDREN);
    });
    // The meter's own drawing into a memory context, the kit's blend helper
    // linked into this program: the unlit image over the whole meter, then
    // lit rows over half of it, then the copy to the window.
    std::vector<SkinImage> image(12 * 152, 0x40102030u);
    HDC windowDc = GetDC(meter);
    HDC memory = CreateCompatibleDC(windowDc);
    HBITMAP bitmap = CreateCompatibleBitmap(windowDc, 12, 152);
    HGDIOBJ previous = SelectObject(memory, bitmap);
    const double blendWhole = timeStep(n, [&](int) { blendSkinImage(memory, 0, 0, 12, 152, image.data(), 255, 0, 0); });
    const double blendRows =
        timeStep(n, [&](int) { blendSkinImagePart(memory, 0, 76, 12, 74, 0, 76, image.data(), 255, 0, 12); });
    const double copyOut = timeStep(n, [&](int) { BitBlt(windowDc, 0, 0, 12, 152, memory, 0, 0, SRCCOPY); });
    SelectObject(memory, previous);
    DeleteObject(bitmap);
    DeleteDC(memory);
    ReleaseDC(meter, windowDc);
    WNDCLASSA wc = {};
    wc.lpfnWndProc = emptyPaintProc;
    wc.hInstance = GetModuleHandleA(nullptr);
    wc.lpszClassName = "benchEmptyPaint";
    RegisterClassA(&wc);
    HWND empty = CreateWindowExA(0, "benchEmptyPaint", "", WS_CHILD | WS_VISIBLE, 490, 2, 12, 152, editor, nullptr,
                                 GetModuleHandleA(nullptr), nullptr);
    const double emptyRepaint = timeStep(n, [&](int) {
        InvalidateRect(empty, nullptr, FALSE);
        UpdateWindow(empty);
    });
    DestroyWindow(empty);
    printf("repaint (wall us): one meter %.1f, four meters in one update %.1f, an empty window %.1f;\n"
           "  drawing: blend whole %.1f, blend rows %.1f, copy to the window %.1f\n",
           repaintOne, repaintFourAtOnce, emptyRepaint, blendWhole, blendRows, copyOut);
    printf("parts (wall us per call): meter level+repaint %.1f, meter max %.1f, text measure (DC, 2 extents) %.1f,\n"
           "  readout text set %.1f, get %.1f, light bitmap set %.1f, get %.1f\n",
           setLevels, getMax, measure, setText, getText, setImage, getImage);
}

}  // namespace

// The user's editor size (HKEY_CURRENT_USER\Software\Corvane\qv Gate,
// EditorSize) for the run, and what it was afterwards.
struct EditorSizeForRun {
    bool set = false, had = false;
    DWORD saved = 0;
    explicit EditorSizeForRun(DWORD percent) {
        HKEY key = nullptr;
        if (RegCreateKeyExA(HKEY_CURRENT_USER, "Software\\Corvane\\qv Gate", 0, nullptr, 0,
                            KEY_QUERY_VALUE | KEY_SET_VALUE, nullptr, &key, nullptr) != ERROR_SUCCESS)
            return;
        DWORD type = 0, bytes = sizeof(saved);
        had = RegQueryValueExA(key, "EditorSize", nullptr, &type, (BYTE*)&saved, &bytes) == ERROR_SUCCESS;
        set = RegSetValueExA(key, "EditorSize", 0, REG_DWORD, (const BYTE*)&percent, sizeof(percent)) == ERROR_SUCCESS;
        RegCloseKey(key);
    }
    ~EditorSizeForRun() {
        HKEY key = nullptr;
        if (!set || RegOpenKeyExA(HKEY_CURRENT_USER, "Software\\Corvane\\qv Gate", 0, KEY_SET_VALUE, &key) != ERROR_SUCCESS)
            return;
        if (had)
            RegSetValueExA(key, "EditorSize", 0, REG_DWORD, (const BYTE*)&saved, sizeof(saved));
        else
            RegDeleteValueA(key, "EditorSize");
        RegCloseKey(key);
    }
};

int main(int argc, char** argv) {
    const int ticksPerKind = argc > 1 ? std::max(100, atoi(argv[1])) : 4000;
    int size = 0;
    for (int i = 1; i < argc; ++i)
        if (strncmp(argv[i], "size=", 5) == 0) size = atoi(argv[i] + 5);
    EditorSizeForRun sizeForRun(size > 0 ? (DWORD)size : 0);
    HMODULE module = LoadLibraryA("CorvaneqvGate.dll");
    EntryProc entry =
        module ? reinterpret_cast<EntryProc>(reinterpret_cast<void*>(GetProcAddress(module, "VSTPluginMain"))) : nullptr;
    AEffect* effect = entry ? entry(hostCallback) : nullptr;
    if (!effect) {
        fprintf(stderr, "editor_tick_bench: cannot load CorvaneqvGate.dll\n");
        return 1;
    }
    GateEffect* gate = static_cast<GateEffect*>(static_cast<AudioEffect*>(effect->object));

    WNDCLASSA wc = {};
    wc.lpfnWndProc = frameProc;
    wc.hInstance = GetModuleHandleA(nullptr);
    wc.hCursor = LoadCursorA(nullptr, IDC_ARROW);
    wc.lpszClassName = "benchHostFrame";
    RegisterClassA(&wc);
    wc.lpfnWndProc = floorProc;
    wc.lpszClassName = "benchFloor";
    RegisterClassA(&wc);
    ERect* rect = nullptr;
    effect->dispatcher(effect, effEditGetRect, 0, 0, &rect, 0.0f);
    const int width = rect ? rect->right - rect->left : 506, height = rect ? rect->bottom - rect->top : 316;
    printf("editor %d x %d\n", width, height);
    HWND topLevel = CreateWindowExA(0, "benchHostFrame", "host", WS_POPUP | WS_VISIBLE, 100, 100, width + 14,
                                    height + 14, nullptr, nullptr, GetModuleHandleA(nullptr), nullptr);
    HWND frame = CreateWindowExA(0, "benchHostFrame", "", WS_CHILD | WS_VISIBLE, 0, 0, width, height, topLevel,
                                 nullptr, GetModuleHandleA(nullptr), nullptr);
    HWND floorWindow = CreateWindowExA(0, "benchFloor", "", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr,
                                       GetModuleHandleA(nullptr), nullptr);
    floorGate = gate;

    effect->dispatcher(effect, effOpen, 0, 0, nullptr, 0.0f);
    effect->dispatcher(effect, effSetSampleRate, 0, 0, nullptr, kSampleRate);
    effect->dispatcher(effect, effSetBlockSize, 0, kBlock, nullptr, 0.0f);
    effect->dispatcher(effect, effMainsChanged, 0, 1, nullptr, 0.0f);
    if (effect->dispatcher(effect, effEditOpen, 0, 0, frame, 0.0f) != 1) {
        fprintf(stderr, "editor_tick_bench: the editor did not open\n");
        return 1;
    }
    HWND editor = FindWindowExA(frame, nullptr, kEditorWindowClass, nullptr);
    if (!editor) {
        fprintf(stderr, "editor_tick_bench: no editor window (frame %p, error %lu)\n", (void*)frame,
                (unsigned long)GetLastError());
        return 1;
    }
    KillTimer(editor, kMeterTimerId);  // only our ticks from here on
    pump();
    paintNow(editor);

    Audio audio;
    audio.effect = effect;
    audio.silent = false;
    for (int i = 2; i < argc; ++i)
        if (strcmp(argv[i], "silence") == 0) audio.silent = true;
    HANDLE thread = CreateThread(nullptr, 0, audioThread, &audio, 0, nullptr);
    long seen = 0;

    // Warm up: the first tick's own initialisation, caches, glyphs.
    for (int i = 0; i < 100; ++i) {
        waitForAudio(audio, seen);
        SendMessageA(editor, WM_TIMER, 1, 0);
        paintNow(editor);
        SendMessageA(floorWindow, WM_TIMER, 1, 0);
    }

    Series tick{"tick", {}, 0}, tickPaint{"tick+paint", {}, 0}, floorTick{"floor", {}, 0};
    LARGE_INTEGER frequency;
    QueryPerformanceFrequency(&frequency);
    const double usPerCount = 1e6 / (double)frequency.QuadPart;
    const int rounds = 20;
    const int perRound = (ticksPerKind + rounds - 1) / rounds;
    for (int round = 0; round < rounds; ++round) {
        for (int kind = 0; kind < 3; ++kind) {
            Series& series = kind == 0 ? tick : kind == 1 ? tickPaint : floorTick;
            for (int i = 0; i < perRound; ++i) {
                waitForAudio(audio, seen);
                LARGE_INTEGER t0, t1;
                const uint64_t c0 = threadCpu100ns();
                QueryPerformanceCounter(&t0);
                if (kind == 2) {
                    SendMessageA(floorWindow, WM_TIMER, 1, 0);
                } else {
                    SendMessageA(editor, WM_TIMER, 1, 0);
                    if (kind == 1) paintNow(editor);
                }
                QueryPerformanceCounter(&t1);
                const uint64_t c1 = threadCpu100ns();
                series.wallUs.push_back((double)(t1.QuadPart - t0.QuadPart) * usPerCount);
                series.cpu100ns += c1 - c0;
                // Untimed: what the tick left to paint, and any messages.
                if (kind == 0) paintNow(editor);
                pump();
            }
        }
    }

    audio.stop = 1;
    WaitForSingleObject(thread, INFINITE);
    CloseHandle(thread);
    const long blocks = audio.blocks.load();

    // The floor read directly, without a message: the cost of the reads alone.
    LARGE_INTEGER r0, r1;
    const int reads = 1000000;
    QueryPerformanceCounter(&r0);
    for (int i = 0; i < reads; ++i) floorProc(floorWindow, WM_TIMER, 1, 0);
    QueryPerformanceCounter(&r1);
    const double directNs = (double)(r1.QuadPart - r0.QuadPart) * usPerCount * 1000.0 / reads;

    printBreakdown(editor);
    effect->dispatcher(effect, effEditClose, 0, 0, nullptr, 0.0f);
    effect->dispatcher(effect, effMainsChanged, 0, 0, nullptr, 0.0f);
    effect->dispatcher(effect, effClose, 0, 0, nullptr, 0.0f);
    DestroyWindow(floorWindow);
    DestroyWindow(frame);
    DestroyWindow(topLevel);

    printf("editor timer tick, %d ticks per kind, %ld audio blocks of %d frames of %s meanwhile (%s)\n",
           (int)tick.wallUs.size(), blocks, kBlock, audio.silent ? "silence" : "noise bursts",
           sizeof(void*) == 8 ? "64-bit" : "32-bit");
    printf("%-11s %10s %10s %10s %10s\n", "kind", "cpu us", "wall us", "median us", "p99 us");
    for (const Series* s : {&tick, &tickPaint, &floorTick})
        printf("%-11s %10.1f %10.1f %10.1f %10.1f\n", s->name, s->cpuUs(), s->mean(), s->percentile(0.5),
               s->percentile(0.99));
    printf("floor read without a message: %.1f ns\n", directNs);
    const double floorWall = std::max(floorTick.mean(), 0.001);
    printf("ratio to floor (wall, mean): tick %.0fx, tick+paint %.0fx\n", tick.mean() / floorWall,
           tickPaint.mean() / floorWall);
    printf("target below 1000 us per tick: tick %s, tick+paint %s\n", tick.cpuUs() < 1000 ? "met" : "missed",
           tickPaint.cpuUs() < 1000 ? "met" : "missed");
    if (audio.nonFinite) printf("warning: %.0f non-finite output samples\n", audio.nonFinite);
    return 0;
}

// gatehost editor: opens the plug-in's editor in a host frame window the way
// hosts do (effEditGetRect, effEditOpen, effEditIdle every 20 ms), gives the
// frame the size the editor asks for (audioMasterSizeWindow), can play audio
// through processReplacing on a thread of its own in real time so the meters
// and lights move, and can write a PNG of the editor window. As a host that
// is aware of the display's scale (--dpi-aware) it shows the editor in
// device pixels; --still makes a picture that is the same on every run.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "host_commands.h"

#if !defined(_WIN32)

// Keeps the command present in builds for other systems. It returns 2, the code that wrong usage
// gives in the Windows build.
int runEditor(int, char**) {
    std::fprintf(stderr, "gatehost: the editor needs the Windows build (run gatehost.exe under Wine)\n");
    return 2;
}

#else

#include <windows.h>

#include <atomic>
#include <cmath>
#include <string>
#include <vector>

#include "plugin/parameters.h"
#include "plugin_loader.h"
#include "tools/common/png.h"
#include "wav.h"

namespace {

void editorUsage() {
    std::fprintf(stderr,
                 "usage: gatehost editor [options]\n"
                 "  --plugin PATH        plug-in DLL (default: CorvaneqvGate.dll beside gatehost)\n"
                 "  --wav FILE           play a WAV file (PCM 16/24/32-bit or float, looped)\n"
                 "  --signal NAME        play a generated signal: bursts, tone, noise, silence\n"
                 "  --param INDEX=VALUE  set a parameter (normalised 0..1) before opening; repeatable\n"
                 "  --rate HZ            sample rate (default 44100)\n"
                 "  --block FRAMES       block size (default 512)\n"
                 "  --stop MS            stop calling process after this much audio, as a host does when\n"
                 "                       its transport stops (the editor stays open)\n"
                 "  --screenshot FILE    write a PNG of the editor window ...\n"
                 "  --after MS           ... this long after opening (default 1500), then quit\n"
                 "  --duration MS        quit after this long (default: when the window closes)\n"
                 "  --callbacks          print every call the plug-in makes to the host, such as the\n"
                 "                       beginEdit / automate / endEdit of each gesture and the\n"
                 "                       ioChanged that tells of a new latency (Lookahead, rate)\n"
                 "  --set Name=value     set a parameter by its control value before opening; repeatable\n"
                 "  --dpi-aware          run as a host that is aware of the display's scale\n"
                 "  --fixed-frame        answer no to the editor's sizeWindow requests\n"
                 "  --editor-size N      open with the user's editor size set to N %% (0: follow the\n"
                 "                       display); the previous choice is put back on exit\n"
                 "  --still              no audio thread and no editor timer: the audio of each 50 ms\n"
                 "                       tick is processed, then the editor's tick is sent, up to --after,\n"
                 "                       so that --screenshot gives the same picture on every run\n");
}

// ---- Audio sources -----------------------------------------------------------

struct Stereo {
    // Both sides must have the same length: the players take the length from left and use it to
    // index right as well.
    std::vector<float> left, right;
};

// The file's first channel on both sides when it is mono.
bool loadWav(const char* path, Stereo& out, float& rate) {
    WavAudio file;
    std::string error;
    if (!readWav(path, file, error)) {
        std::fprintf(stderr, "gatehost: %s\n", error.c_str());
        return false;
    }
    out.left = file.samples[0];
    // Any channel count other than 2 puts the first channel on both sides.
    out.right = file.channels == 2 ? file.samples[1] : file.samples[0];
    rate = (float)file.sampleRate;
    // A file without frames is refused here without a message of its own; runEditor prints one for
    // every false result.
    return file.frames() > 0;
}

// Drum-like hits with a quiet floor between them, so that a gate opens and
// closes; every fourth hit is driven past full scale to light the clip lights.
void makeSignal(const char* name, float rate, Stereo& out) {
    // 4.8 seconds hold 8 hits of 0.6 s, two full rounds of the four-hit pattern, and 2112 whole
    // cycles of the 440 Hz tone, so the loop joins up. At 44100 Hz that is 211680 frames.
    const size_t frames = (size_t)(rate * 4.8f);
    out.left.assign(frames, 0.0f);
    out.right.assign(frames, 0.0f);
    // The fixed seed gives the same noise on every run, which --still relies on for equal
    // pictures.
    uint32_t seed = 12345;
    auto noise = [&seed]() {
        seed = seed * 1664525u + 1013904223u;
        return (float)((int32_t)seed / 2147483648.0);
    };
    const bool bursts = !std::strcmp(name, "bursts");
    const bool tone = !std::strcmp(name, "tone");
    const bool white = !std::strcmp(name, "noise");
    for (size_t i = 0; i < frames; ++i) {
        const float t = (float)i / rate;
        float l = 0.0f, r = 0.0f;
        if (bursts) {
            // At t = 2.0 s, hit is 3 and local is 0.2 s, so this is a loud hit: the peak of 1.25
            // times an envelope of exp(-1.8), about 0.165, gives a level near 0.21.
            const int hit = (int)(t / 0.6f);
            const float local = t - hit * 0.6f;
            const float peak = hit % 4 == 3 ? 1.25f : 0.7f;
            const float envelope = std::exp(-local * 9.0f);
            const float body = std::sin(2.0f * 3.14159265f * 110.0f * local) * 0.6f + noise() * 0.4f;
            const float floor = noise() * 0.003f;  // about -50 dB
            l = peak * envelope * body + floor;
            // Takes a fresh noise value, so the right side resembles the left without being equal
            // to it.
            r = peak * envelope * (0.8f * body + 0.2f * noise()) + floor;
        } else if (tone) {
            l = r = 0.5f * std::sin(2.0f * 3.14159265f * 440.0f * t);
        } else if (white) {
            l = 0.3f * noise();
            r = 0.3f * noise();
        }
        // "silence" matches none of the three names above and so writes zeros.
        out.left[i] = l;
        out.right[i] = r;
    }
}

// ---- Audio thread ------------------------------------------------------------

struct AudioRun {
    // Filled in by runEditor before the thread starts. After that, stop is the one member written
    // while the thread runs, which is why it alone is atomic.
    AEffect* effect = nullptr;
    Stereo source;
    int32_t block = 512;
    float rate = 44100.0f;
    double stopAfter = -1.0;  // seconds of audio after which processing stops (as a transport stop)
    std::atomic<bool> stop{false};
};

DWORD WINAPI audioThread(void* parameter) {
    AudioRun& run = *static_cast<AudioRun*>(parameter);
    std::vector<float> inL(run.block), inR(run.block), outL(run.block), outR(run.block);
    float* inputs[2] = {inL.data(), inR.data()};
    float* outputs[2] = {outL.data(), outR.data()};
    LARGE_INTEGER frequency, start, now;
    QueryPerformanceFrequency(&frequency);
    QueryPerformanceCounter(&start);
    size_t at = 0;
    uint64_t done = 0;
    const size_t length = run.source.left.size();
    while (!run.stop.load()) {
        // Checked between blocks, so the audio ends on a block boundary: 100 ms at 44100 Hz with
        // blocks of 512 gives 9 blocks, or 4608 frames. A negative value means no limit, and 0
        // processes nothing.
        if (run.stopAfter >= 0.0 && (double)done / run.rate >= run.stopAfter) break;  // the host stops calling
        for (int32_t i = 0; i < run.block; ++i) {
            inL[i] = length ? run.source.left[at] : 0.0f;
            inR[i] = length ? run.source.right[at] : 0.0f;
            // The source loops at any point within a block, so its length need not be a multiple
            // of the block size. An empty source plays silence.
            if (length && ++at == length) at = 0;
        }
        run.effect->processReplacing(run.effect, inputs, outputs, run.block);
        done += (uint64_t)run.block;
        // Real time: wait until the block just made would have been played.
        const double due = (double)done / run.rate;
        // The due time counts from the start of the run and not from the last block, so timing
        // errors do not add up, and a late block is followed by others without a wait until the
        // time is made up. With 512 frames at 44100 Hz the first block is due after 11.6 ms.
        for (;;) {
            QueryPerformanceCounter(&now);
            const double elapsed = (double)(now.QuadPart - start.QuadPart) / (double)frequency.QuadPart;
            // Looking at stop here too keeps shutdown quick with large blocks; one of 65536 frames
            // lasts about 1.5 s at 44100 Hz.
            if (elapsed >= due || run.stop.load()) break;
            // Sleeps while more than 2 ms remain, then only yields, since a sleep of 1 ms can last
            // longer than asked.
            Sleep(due - elapsed > 0.002 ? 1 : 0);
        }
    }
    return 0;
}

bool captureWindow(HWND window, const char* path) {
    RECT client;
    GetClientRect(window, &client);
    // A client rectangle starts at 0,0, so right and bottom are its width and height.
    const int width = client.right, height = client.bottom;
    if (width <= 0 || height <= 0) return false;
    HDC source = GetDC(window);
    if (!source) return false;
    BITMAPINFO info = {};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = -height;  // top-down
    info.bmiHeader.biPlanes = 1;
    // Rows of 32-bit pixels need no padding, so the bits are the plain width * height words that
    // writePng takes.
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    HDC memory = CreateCompatibleDC(source);
    HBITMAP bitmap = CreateDIBSection(source, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    bool ok = false;
    if (memory && bitmap && bits) {
        HGDIOBJ previous = SelectObject(memory, bitmap);
        BitBlt(memory, 0, 0, width, height, source, 0, 0, SRCCOPY);
        // GDI may hold drawing calls back in a batch; the bits must not be read before it has
        // carried them out.
        GdiFlush();
        // A bitmap must be out of the device context before it can be deleted.
        SelectObject(memory, previous);
        ok = writePng(path, static_cast<const uint32_t*>(bits), width, height);
    }
    if (bitmap) DeleteObject(bitmap);
    if (memory) DeleteDC(memory);
    ReleaseDC(window, source);
    return ok;
}

// ---- Host frame --------------------------------------------------------------

constexpr UINT_PTR kIdleTimer = 1;
// Has a purpose only with --screenshot: runEditor starts this timer if a file name was given, so
// the handler can use that name unchecked.
constexpr UINT_PTR kShotTimer = 2;
constexpr UINT_PTR kQuitTimer = 3;

// State shared by runEditor, the window procedure and the sizeWindow callback, the last two of
// which have no argument to carry it. They use it on the thread that runs the message loop.
struct Frame {
    AEffect* effect = nullptr;
    HWND window = nullptr;
    DWORD style = 0;
    bool editorOpen = false;
    const char* screenshot = nullptr;
    int result = 0;
};

Frame frame;

// audioMasterSizeWindow: the frame's client area becomes the editor's size.
bool resizeFrame(int32_t width, int32_t height) {
    // Printed before the checks, so that a request that is turned down shows as well.
    std::printf("sizeWindow %d x %d\n", (int)width, (int)height);
    std::fflush(stdout);
    if (!frame.window || width <= 0 || height <= 0) return false;
    // AdjustWindowRect moves left and top below zero to make room for border and caption, so the
    // outer size is the difference of the edges. The style has to be the one the window was
    // created with.
    RECT outer = {0, 0, width, height};
    AdjustWindowRect(&outer, frame.style, FALSE);
    return SetWindowPos(frame.window, nullptr, 0, 0, outer.right - outer.left, outer.bottom - outer.top,
                        SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE) != FALSE;
}

// The process becomes aware of the display's scale: per monitor (version 2)
// where the system has it, else system-wide.
void becomeDpiAware() {
    typedef BOOL(WINAPI * ContextProc)(HANDLE);
    typedef BOOL(WINAPI * AwareProc)();
    HMODULE user = GetModuleHandleA("user32.dll");
    // Looked up at run time, because a program linked to this function would not start on a
    // Windows that lacks it.
    ContextProc context =
        reinterpret_cast<ContextProc>(reinterpret_cast<void*>(GetProcAddress(user, "SetProcessDpiAwarenessContext")));
    // Falls through to the system-wide call both when the function is missing and when it refuses.
    if (context && context(reinterpret_cast<HANDLE>(static_cast<INT_PTR>(-4)))) return;
    AwareProc aware = reinterpret_cast<AwareProc>(reinterpret_cast<void*>(GetProcAddress(user, "SetProcessDPIAware")));
    if (aware) aware();
}

// The user's editor size (the plug-in's per-user registry value), set for a
// run and put back afterwards.
constexpr const char* kSizeKey = "Software\\Corvane\\qv Gate";
constexpr const char* kSizeValue = "EditorSize";

// Puts the value back in its destructor, so the early returns of runEditor restore it too. The
// destructor does nothing unless apply managed to write.
struct SizeChoice {
    bool had = false;
    DWORD value = 0;
    bool set = false;
    void apply(DWORD percent) {
        HKEY key = nullptr;
        if (RegCreateKeyExA(HKEY_CURRENT_USER, kSizeKey, 0, nullptr, 0, KEY_QUERY_VALUE | KEY_SET_VALUE, nullptr,
                            &key, nullptr) != ERROR_SUCCESS)
            return;
        DWORD type = 0, bytes = sizeof(value);
        // The old value must be read before the new one is written. Where there was none, had
        // stays false and the destructor deletes the value instead of writing one.
        had = RegQueryValueExA(key, kSizeValue, nullptr, &type, reinterpret_cast<BYTE*>(&value), &bytes) ==
                  ERROR_SUCCESS &&
              type == REG_DWORD;
        set = RegSetValueExA(key, kSizeValue, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&percent),
                             sizeof(percent)) == ERROR_SUCCESS;
        RegCloseKey(key);
    }
    ~SizeChoice() {
        if (!set) return;
        HKEY key = nullptr;
        if (RegOpenKeyExA(HKEY_CURRENT_USER, kSizeKey, 0, KEY_SET_VALUE, &key) != ERROR_SUCCESS) return;
        if (had)
            RegSetValueExA(key, kSizeValue, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof(value));
        else
            RegDeleteValueA(key, kSizeValue);
        RegCloseKey(key);
    }
};

// Compares without regard to case and returns the first match, or -1 if there is none.
int32_t findParameter(AEffect* effect, const char* name) {
    for (int32_t i = 0; i < effect->numParams; ++i) {
        // Zeroed for each parameter, so a plug-in that writes no name leaves an empty string and
        // not the name before it.
        char text[64] = {0};
        dispatch(effect, effGetParamName, i, 0, text);
        if (!_stricmp(text, name)) return i;
    }
    return -1;
}

void pumpMessages() {
    MSG msg;
    // Takes what is waiting and returns, unlike the GetMessageA loop in runEditor, which blocks
    // until the next message.
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
    }
}

// --still: ticks of 50 ms of audio, each processed at once and followed by
// the editor's meter tick, so that the picture depends on nothing but the
// options.
void runStillTicks(AEffect* effect, HWND editor, const Stereo& source, int32_t block, float rate, int ticks) {
    // With the timer running, extra ticks would arrive by the clock and the picture would depend
    // on the speed of the machine. The ticks sent by hand below take its place and use the same
    // timer id.
    KillTimer(editor, 1);  // the editor's meter timer
    std::vector<float> inL(block), inR(block), outL(block), outR(block);
    float* inputs[2] = {inL.data(), inR.data()};
    float* outputs[2] = {outL.data(), outR.data()};
    const size_t length = source.left.size();
    size_t at = 0;
    double due = 0.0;
    int64_t done = 0;
    for (int tick = 0; tick < ticks; ++tick) {
        due += rate * 0.05;
        // Blocks seldom fit a tick exactly, so the rest carries over. At 44100 Hz a tick adds 2205
        // frames; with blocks of 512 the first four ticks process 4, 4, 4 and 5 blocks, 8704 of
        // the 8820 frames due.
        while ((double)done + block <= due) {
            for (int32_t i = 0; i < block; ++i) {
                inL[i] = length ? source.left[at] : 0.0f;
                inR[i] = length ? source.right[at] : 0.0f;
                if (length && ++at == length) at = 0;
            }
            effect->processReplacing(effect, inputs, outputs, block);
            done += block;
        }
        // SendMessageA returns after the editor has handled the tick, so its drawing state matches
        // the audio processed so far.
        SendMessageA(editor, WM_TIMER, 1, 0);
        dispatch(effect, effEditIdle);
        // Lets the paint messages caused by the tick through before the next one.
        pumpMessages();
    }
}

// --callbacks: one line per host call. Parameter changes show the
// parameter's name and display text, read back from the plug-in as hosts do.
void printHostCall(AEffect* effect, const HostCall& call) {
    const char* name = hostOpcodeName(call.opcode);
    char opcode[16];
    // An opcode without a known name is shown by its number.
    if (!name) {
        std::snprintf(opcode, sizeof(opcode), "opcode %d", (int)call.opcode);
        name = opcode;
    }
    const bool parameter = call.opcode == audioMasterAutomate || call.opcode == audioMasterBeginEdit ||
                           call.opcode == audioMasterEndEdit;
    if (call.opcode == audioMasterIOChanged && effect) {
        // What a host re-reads when told: the latency the plug-in reports now.
        const int32_t latency = effect->initialDelay;
        // For example, 441 samples at 44100 Hz are printed as 10.00 ms.
        std::printf("host  %-10s latency %d samples (%.2f ms)\n", name, (int)latency,
                    1000.0 * latency / hostState().sampleRate);
    } else if (!parameter || !effect || call.index < 0 || call.index >= effect->numParams) {
        // Also covers parameter calls whose index is out of range or that come before the effect
        // is known, since no name could be asked for then.
        std::printf("host  %-10s index %d value %ld\n", name, (int)call.index, (long)call.value);
    } else {
        char param[64] = {}, display[64] = {}, label[64] = {};
        dispatch(effect, effGetParamName, call.index, 0, param);
        // A gesture's begin and end carry no value, so the display text and unit are asked for
        // with automate alone.
        if (call.opcode == audioMasterAutomate) {
            dispatch(effect, effGetParamDisplay, call.index, 0, display);
            dispatch(effect, effGetParamLabel, call.index, 0, label);
            std::printf("host  %-10s %2d %-10s %.6f  %s %s\n", name, (int)call.index, param, call.opt, display,
                        label);
        } else {
            std::printf("host  %-10s %2d %s\n", name, (int)call.index, param);
        }
    }
    // Shows each line at once when the output goes to a pipe or file, in step with what happens in
    // the editor.
    std::fflush(stdout);
}

// Called from WM_DESTROY, when the child windows still exist, so the plug-in can take down its own
// window in effEditClose.
void closeEditor(HWND window) {
    if (frame.editorOpen) {
        // Cleared before the call, so that an idle tick handled during effEditClose is not passed
        // to a closing editor.
        frame.editorOpen = false;
        dispatch(frame.effect, effEditClose);
    }
    KillTimer(window, kIdleTimer);
}

LRESULT CALLBACK frameProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_TIMER:
        if (wParam == kIdleTimer && frame.editorOpen) {
            dispatch(frame.effect, effEditIdle);
        } else if (wParam == kShotTimer) {
            // Timers repeat until they are killed, and one picture is wanted.
            KillTimer(window, kShotTimer);
            // The editor is expected to be the frame's first child window. If there is none, the
            // run ends with result 1.
            HWND editor = GetWindow(window, GW_CHILD);
            if (!editor || !captureWindow(editor, frame.screenshot)) {
                std::fprintf(stderr, "gatehost: could not write %s\n", frame.screenshot);
                frame.result = 1;
            } else {
                std::printf("wrote %s\n", frame.screenshot);
            }
            DestroyWindow(window);
        } else if (wParam == kQuitTimer) {
            DestroyWindow(window);
        }
        return 0;
    case WM_CLOSE:
        DestroyWindow(window);
        return 0;
    case WM_DESTROY:
        closeEditor(window);
        // Ends the message loop in runEditor, which then stops the audio thread and closes the
        // plug-in.
        PostQuitMessage(0);
        return 0;
    default:
        return DefWindowProcA(window, message, wParam, lParam);
    }
}

}  // namespace

// Returns 0 on success, 1 when a file, the plug-in, the window or the picture fails, and 2 for
// wrong usage.
int runEditor(int argc, char** argv) {
    std::string pluginPath = defaultPluginPath(argv[0]);
    const char* wav = nullptr;
    const char* signal = nullptr;
    int after = 1500, duration = -1;
    bool dpiAware = false, fixedFrame = false, still = false;
    int editorSize = -1;
    std::vector<std::pair<std::string, int>> controls;
    float rate = 44100.0f;
    int block = 512;
    double stopAfter = -1.0;
    std::vector<std::pair<int, float>> params;
    for (int i = 2; i < argc; ++i) {
        const char* a = argv[i];
        // An option whose value is missing matches no branch below and ends in the usage text, so
        // argv[++i] stays within the arguments.
        const bool more = i + 1 < argc;
        if (!std::strcmp(a, "--help")) {
            editorUsage();
            return 0;
        } else if (!std::strcmp(a, "--plugin") && more) {
            pluginPath = argv[++i];
        } else if (!std::strcmp(a, "--wav") && more) {
            wav = argv[++i];
        } else if (!std::strcmp(a, "--signal") && more) {
            signal = argv[++i];
        } else if (!std::strcmp(a, "--screenshot") && more) {
            frame.screenshot = argv[++i];
        } else if (!std::strcmp(a, "--after") && more) {
            after = std::atoi(argv[++i]);
        } else if (!std::strcmp(a, "--duration") && more) {
            duration = std::atoi(argv[++i]);
        } else if (!std::strcmp(a, "--rate") && more) {
            rate = (float)std::atof(argv[++i]);
        } else if (!std::strcmp(a, "--block") && more) {
            block = std::atoi(argv[++i]);
        } else if (!std::strcmp(a, "--stop") && more) {
            stopAfter = std::atof(argv[++i]) / 1000.0;
        } else if (!std::strcmp(a, "--dpi-aware")) {
            dpiAware = true;
        } else if (!std::strcmp(a, "--fixed-frame")) {
            fixedFrame = true;
        } else if (!std::strcmp(a, "--still")) {
            still = true;
        } else if (!std::strcmp(a, "--editor-size") && more) {
            editorSize = std::atoi(argv[++i]);
        } else if (!std::strcmp(a, "--set") && more) {
            const char* setting = argv[++i];
            const char* equals = std::strchr(setting, '=');
            if (!equals || equals == setting) {
                editorUsage();
                return 2;
            }
            controls.push_back({std::string(setting, equals - setting), std::atoi(equals + 1)});
        } else if (!std::strcmp(a, "--callbacks")) {
            // Set before the plug-in is loaded, so calls it makes while being created are printed
            // too; printHostCall allows for a null effect.
            hostState().observer = printHostCall;
        } else if (!std::strcmp(a, "--param") && more) {
            const char* setting = argv[++i];
            const char* equals = std::strchr(setting, '=');
            if (!equals) {
                editorUsage();
                return 2;
            }
            params.push_back({std::atoi(setting), (float)std::atof(equals + 1)});
        } else {
            editorUsage();
            return 2;
        }
    }
    // Written as a negated comparison so that a rate that is not a number is refused as well.
    if (block < 1 || block > 65536 || !(rate > 1000.0f)) {
        editorUsage();
        return 2;
    }

    AudioRun audio;
    if (wav) {
        float fileRate = rate;
        if (!loadWav(wav, audio.source, fileRate)) {
            std::fprintf(stderr, "gatehost: cannot read %s\n", wav);
            return 1;
        }
        // The file is not resampled: its own rate replaces --rate, and the plug-in is run at that
        // rate.
        rate = fileRate;
    } else if (signal) {
        // Checked here because makeSignal would turn an unknown name into silence without a word.
        if (std::strcmp(signal, "bursts") && std::strcmp(signal, "tone") && std::strcmp(signal, "noise") &&
            std::strcmp(signal, "silence")) {
            editorUsage();
            return 2;
        }
        makeSignal(signal, rate, audio.source);
    }

    // Awareness has to be set before the process makes its first window.
    if (dpiAware) becomeDpiAware();
    // Declared before library, so it is destroyed after it: the old size goes back once the
    // library object is gone.
    SizeChoice sizeChoice;
    if (editorSize >= 0) sizeChoice.apply((DWORD)editorSize);
    if (!fixedFrame) hostState().sizeWindow = resizeFrame;

    PluginLibrary library;
    if (!library.load(pluginPath)) {
        std::fprintf(stderr, "gatehost: %s\n", library.error().c_str());
        return 1;
    }
    AEffect* effect = library.create();
    if (!effect) {
        std::fprintf(stderr, "gatehost: the plug-in declined to start\n");
        return 1;
    }
    frame.effect = effect;
    // Set before effOpen, so a plug-in that asks its host during opening gets the values of this
    // run.
    hostState().sampleRate = rate;
    hostState().blockSize = block;
    dispatch(effect, effOpen);
    dispatch(effect, effSetSampleRate, 0, 0, nullptr, rate);
    dispatch(effect, effSetBlockSize, 0, block);
    for (const auto& p : params) effect->setParameter(effect, p.first, p.second);
    // Applied after the --param values, so --set wins when both name the same parameter, whatever
    // their order on the command line.
    for (const auto& c : controls) {
        const int32_t index = findParameter(effect, c.first.c_str());
        if (index < 0 || index >= kNumParams) {
            std::fprintf(stderr, "gatehost: no parameter named '%s'\n", c.first.c_str());
            dispatch(effect, effClose);
            return 2;
        }
        effect->setParameter(effect, index, controlToNormalised(index, c.second));
    }
    // Processing is switched on once rate, block size and parameters are in place.
    dispatch(effect, effMainsChanged, 0, 1);

    int result = 0;
    if (!(effect->flags & effFlagsHasEditor)) {
        std::fprintf(stderr, "gatehost: the plug-in has no editor\n");
        result = 1;
    } else {
        ERect* rect = nullptr;
        dispatch(effect, effEditGetRect, 0, 0, &rect);
        const int width = rect ? rect->right - rect->left : 0;
        const int height = rect ? rect->bottom - rect->top : 0;
        std::printf("editor %d x %d\n", width, height);

        WNDCLASSA wc = {};
        wc.lpfnWndProc = frameProc;
        wc.hInstance = GetModuleHandleA(nullptr);
        wc.hCursor = LoadCursorA(nullptr, IDC_ARROW);
        wc.hbrBackground = GetSysColorBrush(COLOR_BTNFACE);
        wc.lpszClassName = "gatehostFrame";
        RegisterClassA(&wc);
        const DWORD style = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX;
        frame.style = style;
        // A plug-in that reports no size before opening gets a frame with a client area of 506 x
        // 316.
        RECT outer = {0, 0, width > 0 ? width : 506, height > 0 ? height : 316};
        AdjustWindowRect(&outer, style, FALSE);
        HWND window = CreateWindowExA(0, "gatehostFrame", "gatehost editor", style, 40, 40, outer.right - outer.left,
                                      outer.bottom - outer.top, nullptr, nullptr, wc.hInstance, nullptr);
        if (!window) {
            std::fprintf(stderr, "gatehost: cannot create the frame window\n");
            result = 1;
        } else {
            // Must be set before effEditOpen: the editor may ask for a size while it opens, and
            // resizeFrame refuses without a window.
            frame.window = window;
            ShowWindow(window, SW_SHOW);
            // A result of 0 means that no editor opened; the frame then sends neither effEditIdle
            // nor effEditClose.
            frame.editorOpen = dispatch(effect, effEditOpen, 0, 0, window) != 0;
            // Asked again because the size may change on opening, for instance once the display's
            // scale is known.
            dispatch(effect, effEditGetRect, 0, 0, &rect);
            if (rect) std::printf("open %d x %d\n", rect->right - rect->left, rect->bottom - rect->top);
            UpdateWindow(window);
            if (still) {
                Stereo source;
                if (wav || signal) source = audio.source;
                // The default of 1500 ms makes 30 ticks of 50 ms; a remainder below 50 ms is
                // dropped.
                runStillTicks(effect, GetWindow(window, GW_CHILD), source, block, rate, after > 0 ? after / 50 : 0);
                // The time has already been played in ticks, so the picture is due as soon as the
                // message loop runs.
                after = 1;
            }
            SetTimer(window, kIdleTimer, 20, nullptr);
            if (frame.screenshot) SetTimer(window, kShotTimer, (UINT)(after > 0 ? after : 1), nullptr);
            if (duration >= 0) SetTimer(window, kQuitTimer, (UINT)(duration > 0 ? duration : 1), nullptr);

            HANDLE thread = nullptr;
            if ((wav || signal) && !still) {
                audio.effect = effect;
                audio.block = block;
                audio.rate = rate;
                audio.stopAfter = stopAfter;
                thread = CreateThread(nullptr, 0, audioThread, &audio, 0, nullptr);
            }
            MSG msg;
            // Ends on WM_QUIT, which gives 0, and also on an error, which gives -1.
            while (GetMessageA(&msg, nullptr, 0, 0) > 0) {
                TranslateMessage(&msg);
                DispatchMessageA(&msg);
            }
            if (thread) {
                // The thread must have ended before the plug-in is switched off and closed below,
                // or processReplacing could run during those calls. It also reads audio, which
                // lives on this stack.
                audio.stop.store(true);
                WaitForSingleObject(thread, INFINITE);
                CloseHandle(thread);
            }
            result = frame.result;
        }
    }
    dispatch(effect, effMainsChanged, 0, 0);
    dispatch(effect, effClose);
    return result;
}

#endif

// Shared by the editor tests: the real plug-in DLL (or, for counting GDI
// objects, the effect built into the test program) driven as a host drives
// it, with the editor opened in a parent window of ours, the host's
// automation reports recorded, and helpers that act on the editor's child
// windows by id the way the controls themselves would.
#pragma once

#include <gtest/gtest.h>
#include <windows.h>

#include <cmath>
#include <string>
#include <vector>

#include "controls/kit_messages.h"
#include "controls/module.h"
#include "editor/gate_editor.h"
#include "plugin/gate_effect.h"
#include "plugin/parameters.h"

namespace editortest {

struct Automation {
    int32_t index;
    float value;
};

inline std::vector<Automation>& automations() {
    static std::vector<Automation> list;
    return list;
}

// How the host answers the editor's wish for another size: canDo
// "sizeWindow" (canSize) and audioMasterSizeWindow (accept), each request
// recorded. By default the host cannot resize, as many cannot.
struct HostSizing {
    bool canSize = false;
    bool accept = true;
    std::vector<std::pair<int, int>> requests;
    // The size effEditGetRect gives while the host handles each request.
    std::vector<std::pair<int, int>> rectsInside;
};

inline HostSizing& hostSizing() {
    static HostSizing sizing;
    return sizing;
}

inline intptr_t VSTCALL hostCallback(AEffect* effect, int32_t opcode, int32_t index, intptr_t value, void* ptr,
                                     float opt) {
    if (opcode == audioMasterVersion) return 2400;
    if (opcode == audioMasterAutomate) automations().push_back({index, opt});
    if (opcode == audioMasterCanDo)
        return ptr && std::string(static_cast<const char*>(ptr)) == "sizeWindow" && hostSizing().canSize ? 1 : 0;
    if (opcode == audioMasterSizeWindow) {
        hostSizing().requests.push_back({index, (int)value});
        ERect* rect = nullptr;
        if (effect) effect->dispatcher(effect, effEditGetRect, 0, 0, &rect, 0.0f);
        hostSizing().rectsInside.push_back(rect ? std::make_pair((int)rect->right, (int)rect->bottom)
                                                : std::make_pair(0, 0));
        return hostSizing().canSize && hostSizing().accept ? 1 : 0;
    }
    return 0;
}

typedef AEffect*(VSTCALL* EntryProc)(audioMasterCallback);

// The DLL stays loaded for the whole test program: help windows and the
// like may keep code of it running.
inline EntryProc pluginEntry() {
    static HMODULE module = LoadLibraryA("CorvaneqvGate.dll");
    return module ? reinterpret_cast<EntryProc>(reinterpret_cast<void*>(GetProcAddress(module, "VSTPluginMain")))
                  : nullptr;
}

inline LRESULT CALLBACK hostFrameProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    return DefWindowProcA(window, message, wParam, lParam);
}

// One visible top-level window for the whole program (destroying a visible
// top-level window costs seconds under Wine), and per instance a child of it
// as the parent the editor opens in, as hosts give one.
inline HWND createHostFrame() {
    static HWND topLevel = nullptr;
    if (!topLevel) {
        WNDCLASSA wc = {};
        wc.lpfnWndProc = hostFrameProc;
        wc.hInstance = GetModuleHandleA(nullptr);
        wc.hCursor = LoadCursorA(nullptr, IDC_ARROW);
        wc.lpszClassName = "editorTestFrame";
        RegisterClassA(&wc);
        topLevel = CreateWindowExA(0, "editorTestFrame", "host", WS_POPUP | WS_VISIBLE, 100, 100, 520, 330, nullptr,
                                   nullptr, GetModuleHandleA(nullptr), nullptr);
    }
    return CreateWindowExA(0, "editorTestFrame", "", WS_CHILD | WS_VISIBLE, 0, 0, 506, 316, topLevel, nullptr,
                           GetModuleHandleA(nullptr), nullptr);
}

// Every message waiting for this thread, handled.
inline void pump() {
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
    }
}

inline std::string windowText(HWND window) {
    char text[256] = {};
    if (window) GetWindowTextA(window, text, sizeof(text));
    return text;
}

// One plug-in instance: the effect, a host frame and the editor opened in it.
class Instance {
public:
    // fromDll: through CorvaneqvGate.dll's entry point; otherwise the effect
    // linked into the test program (whose GDI counters the test can read).
    explicit Instance(bool fromDll = true) {
        if (fromDll) {
            EntryProc entry = pluginEntry();
            effect = entry ? entry(hostCallback) : nullptr;
        } else {
            // What the DLL's library entry does for its own copy.
            moduleInstance = GetModuleHandleA(nullptr);
            setGateEditorFactory(createGateEditor);
            GateEffect* local = new GateEffect(hostCallback);
            effect = local->getAeffect();
        }
        frame = createHostFrame();
    }
    ~Instance() {
        closeEditor();
        if (effect) effect->dispatcher(effect, effClose, 0, 0, nullptr, 0.0f);
        if (frame) DestroyWindow(frame);
    }
    Instance(const Instance&) = delete;
    Instance& operator=(const Instance&) = delete;

    intptr_t dispatch(int32_t opcode, int32_t index = 0, intptr_t value = 0, void* ptr = nullptr, float opt = 0.0f) {
        return effect->dispatcher(effect, opcode, index, value, ptr, opt);
    }

    // Opens the editor; with manualTicks the editor's own 50 ms timer is
    // stopped so that a test decides when a tick happens (tick()).
    bool openEditor(bool manualTicks = true) {
        if (dispatch(effEditOpen, 0, 0, frame) != 1) return false;
        main = FindWindowExA(frame, nullptr, kEditorWindowClass, nullptr);
        if (main && manualTicks) KillTimer(main, kMeterTimerId);
        return main != nullptr;
    }
    void closeEditor() {
        if (main) dispatch(effEditClose);
        main = nullptr;
    }
    void idle() { dispatch(effEditIdle); }
    void tick(int count = 1) {
        for (int i = 0; i < count; ++i) SendMessageA(main, WM_TIMER, kMeterTimerId, 0);
    }

    // The effect object behind the AEffect (same classes in DLL and test).
    GateEffect* gate() const { return static_cast<GateEffect*>(static_cast<AudioEffect*>(effect->object)); }
    int32_t value(int32_t index) const { return gate()->getControl(index); }
    HWND control(int id) const { return GetDlgItem(main, id); }
    std::string text(int id) const { return windowText(control(id)); }

    // A left click on a kit push button, as the mouse gives it.
    void click(int id) {
        HWND button = control(id);
        SendMessageA(button, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(3, 3));
        SendMessageA(button, WM_LBUTTONUP, 0, MAKELPARAM(3, 3));
    }
    // A press that opens a popup (the setup arrow and Presets): the menu's
    // modal loop runs inside this call.
    void press(int id) { SendMessageA(control(id), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(3, 3)); }
    // A notification as the control sends it.
    void command(int id, int code) {
        SendMessageA(main, WM_COMMAND, MAKEWPARAM(id, code), reinterpret_cast<LPARAM>(control(id)));
    }
    void sliderMoved(int sliderId, int32_t position) {
        SendMessageA(main, SLDN_POSCHANGED, (WPARAM)position, reinterpret_cast<LPARAM>(control(sliderId)));
    }
    void fieldStep(int fieldId, int16_t step) {
        SendMessageA(main, EDFN_STEP, MAKEWPARAM(fieldId, (WORD)step), reinterpret_cast<LPARAM>(control(fieldId)));
    }
    // Typing into a field's inline box and pressing Enter; the commit and
    // the step of 0 that follow are posted, so they are pumped here.
    bool type(int fieldId, const char* text) {
        HWND field = control(fieldId);
        SendMessageA(field, WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(5, 5));
        // A user types for a while: what the field posted when the box took
        // its focus is handled before the Enter.
        pump();
        HWND box = GetDlgItem(field, 4321);
        if (!box) return false;
        SetWindowTextA(box, text);
        SendMessageA(box, WM_KEYDOWN, VK_RETURN, 0);
        pump();
        return true;
    }
    void setAll(const int32_t (&values)[kNumParams]) {
        for (int32_t i = 0; i < kNumParams; ++i) gate()->setControl(i, values[i]);
    }

    AEffect* effect = nullptr;
    HWND frame = nullptr;
    HWND main = nullptr;
};

// Every message sent to a window of this thread while the log exists, as it
// reaches the window procedure (a WH_CALLWNDPROC hook sees each one before
// the procedure does). What a pointer parameter points to is copied at that
// moment: the text of WM_SETTEXT, the insets of BTNM_SETINSETS and the
// creation record of WM_CREATE.
struct LoggedMessage {
    HWND window = nullptr;
    UINT message = 0;
    WPARAM wParam = 0;
    LPARAM lParam = 0;
    std::string text;             // WM_SETTEXT
    RECT rect = {0, 0, 0, 0};     // BTNM_SETINSETS
    DWORD style = 0;              // WM_CREATE
    void* createParam = nullptr;  // WM_CREATE
};

class MessageLog {
public:
    MessageLog() {
        current() = this;
        hook = SetWindowsHookExA(WH_CALLWNDPROC, &MessageLog::record, nullptr, GetCurrentThreadId());
    }
    ~MessageLog() { stop(); }
    MessageLog(const MessageLog&) = delete;
    MessageLog& operator=(const MessageLog&) = delete;

    bool active() const { return hook != nullptr; }
    void stop() {
        if (hook) UnhookWindowsHookEx(hook);
        hook = nullptr;
        if (current() == this) current() = nullptr;
    }
    void clear() { list.clear(); }

    // The messages that reached one window, in order; with `message` only
    // those of that number.
    std::vector<LoggedMessage> to(HWND window, UINT message = 0) const {
        std::vector<LoggedMessage> found;
        for (const LoggedMessage& m : list)
            if (m.window == window && (message == 0 || m.message == message)) found.push_back(m);
        return found;
    }

    std::vector<LoggedMessage> list;

private:
    static MessageLog*& current() {
        static MessageLog* log = nullptr;
        return log;
    }
    static LRESULT CALLBACK record(int code, WPARAM wParam, LPARAM lParam) {
        MessageLog* log = current();
        if (code == HC_ACTION && log) {
            const CWPSTRUCT* sent = reinterpret_cast<const CWPSTRUCT*>(lParam);
            LoggedMessage m;
            m.window = sent->hwnd;
            m.message = sent->message;
            m.wParam = sent->wParam;
            m.lParam = sent->lParam;
            if (sent->message == WM_SETTEXT && sent->lParam) {
                // The editor sets every text with the ANSI calls, and an ANSI
                // hook sees them as sent.
                m.text = reinterpret_cast<const char*>(sent->lParam);
            } else if (sent->message == BTNM_SETINSETS && sent->wParam) {
                m.rect = *reinterpret_cast<const RECT*>(sent->wParam);
            } else if (sent->message == WM_CREATE && sent->lParam) {
                const CREATESTRUCTA* create = reinterpret_cast<const CREATESTRUCTA*>(sent->lParam);
                m.style = (DWORD)create->style;
                m.createParam = create->lpCreateParams;
            }
            log->list.push_back(m);
        }
        return CallNextHookEx(nullptr, code, wParam, lParam);
    }
    HHOOK hook = nullptr;
};

// The plug-in DLL's module, where the editor's resources live.
inline HMODULE pluginModule() { return GetModuleHandleA("CorvaneqvGate.dll"); }

// All pixels of a bitmap, top row first, 0xRRGGBB; empty when unreadable.
inline std::vector<uint32_t> bitmapPixels(HBITMAP bitmap) {
    BITMAP info = {};
    if (!bitmap || !GetObjectA(bitmap, sizeof(info), &info)) return {};
    BITMAPINFO header = {};
    header.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    header.bmiHeader.biWidth = info.bmWidth;
    header.bmiHeader.biHeight = -info.bmHeight;
    header.bmiHeader.biPlanes = 1;
    header.bmiHeader.biBitCount = 32;
    std::vector<uint32_t> pixels((size_t)info.bmWidth * info.bmHeight);
    HDC dc = GetDC(nullptr);
    const int rows = GetDIBits(dc, bitmap, 0, info.bmHeight, pixels.data(), &header, DIB_RGB_COLORS);
    ReleaseDC(nullptr, dc);
    if (rows != info.bmHeight) return {};
    for (uint32_t& p : pixels) p &= 0xFFFFFF;
    return pixels;
}

// The colour of a bitmap's centre pixel, 0xRRGGBB (0xFFFFFFFF when unreadable).
inline uint32_t centreColour(HBITMAP bitmap) {
    BITMAP info = {};
    const std::vector<uint32_t> pixels = bitmapPixels(bitmap);
    if (pixels.empty() || !GetObjectA(bitmap, sizeof(info), &info)) return 0xFFFFFFFFu;
    return pixels[(size_t)(info.bmHeight / 2) * info.bmWidth + info.bmWidth / 2];
}

// The control value the host was told, from its normalised form.
inline int32_t reportedControl(const Automation& a) { return normalisedToControl(a.index, a.value); }

constexpr int32_t kResetValues[kNumParams] = {0, 301, -600, 10, 10, 200, -401, 0, 0, 0, 1000, 0, 0, 0};

}  // namespace editortest

// A host that ends the editor from inside one of the editor's own callbacks:
// on audioMasterBeginEdit, audioMasterAutomate or audioMasterEndEdit it sends
// effEditClose, destroys its frame window (and with it our editor window and
// its controls) or even closes the whole effect, while the control or the
// editor that made the call is still handling its message. Every gesture is
// cut off that way at each of the three calls. Nothing may crash, the
// brackets stay whole (an end for every begin), the effect keeps the last
// value reported and a reopened editor shows it and works; after effClose
// the plug-in no longer calls the host.
//
// A fault of this kind crashes the process or quietly works on freed memory,
// so each gesture runs in a child process of this program, with Wine's heap
// checking itself, and a crash or hang fails that gesture here.
#include "editor_fixture.h"
#include "host_calls.h"

#include <cstdio>
#include <cstdlib>
#include <string>

#include "preset_test_support.h"
#include "presetui_driver.h"

using editortest::createHostFrame;
using editortest::EntryProc;
using editortest::pluginEntry;
using editortest::pump;

namespace {

constexpr const char* kGestureVariable = "GATE_REENTRY_GESTURE";

using hostcalls::bracketFault;
using hostcalls::Call;

enum Action { kCloseEditor, kDestroyFrame, kCloseEffect };
const char* const kActionNames[] = {"effEditClose", "frame destroyed", "effClose"};

// The host: records the three edit calls and, at the first one of
// `trigger`, does `action` before it answers.
struct CuttingHost {
    AEffect* effect = nullptr;
    HWND frame = nullptr;
    int32_t trigger = -1;
    Action action = kCloseEditor;
    bool fired = false;
    bool effectClosed = false;
    int callsAfterClose = 0;
    std::vector<Call> calls;
};

CuttingHost& host() {
    static CuttingHost h;
    return h;
}

intptr_t VSTCALL cuttingHost(AEffect* effect, int32_t opcode, int32_t index, intptr_t, void*, float opt) {
    if (opcode == audioMasterVersion) return 2400;
    if (opcode != audioMasterAutomate && opcode != audioMasterBeginEdit && opcode != audioMasterEndEdit) return 0;
    CuttingHost& h = host();
    if (h.effectClosed) ++h.callsAfterClose;
    h.calls.push_back({opcode, index, opt});
    if (!h.fired && opcode == h.trigger && effect && effect == h.effect) {
        h.fired = true;
        switch (h.action) {
        case kCloseEditor:
            effect->dispatcher(effect, effEditClose, 0, 0, nullptr, 0.0f);
            break;
        case kDestroyFrame:
            DestroyWindow(h.frame);
            break;
        case kCloseEffect:
            // What a host does when the user removes the plug-in: the editor
            // first, then the effect; the AEffect is gone for the host after it.
            effect->dispatcher(effect, effEditClose, 0, 0, nullptr, 0.0f);
            effect->dispatcher(effect, effClose, 0, 0, nullptr, 0.0f);
            h.effectClosed = true;
            break;
        }
    }
    return opcode == audioMasterAutomate ? 0 : 1;
}

// The handles a gesture works on are taken once, before it starts: messages
// of the real input still go to them after they are destroyed.
struct Target {
    HWND main;
    HWND frame;
    HWND control(int id) const { return GetDlgItem(main, id); }
};

void send(HWND window, UINT message, WPARAM wParam, LPARAM lParam) { SendMessageA(window, message, wParam, lParam); }

// A run of keys or wheel steps ends at the editor's tick once the focus has
// moved on.
void endRunByTick(const Target& t) {
    SetFocus(t.frame);
    send(t.main, WM_TIMER, kMeterTimerId, 0);
}

void sliderDrag(const Target& t) {
    HWND slider = t.control(kIdThresholdSlider);
    send(slider, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(9, 80));
    send(slider, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(9, 75));
    send(slider, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(9, 72));
    send(slider, WM_LBUTTONUP, 0, MAKELPARAM(9, 72));
}

void sliderKey(const Target& t) {
    HWND slider = t.control(kIdThresholdSlider);
    SetFocus(slider);
    send(slider, WM_KEYDOWN, VK_UP, 0);
    send(slider, WM_KEYDOWN, VK_UP, 0);
    endRunByTick(t);
}

void sliderWheel(const Target& t) {
    HWND slider = t.control(kIdThresholdSlider);
    SetFocus(slider);
    send(slider, WM_MOUSEWHEEL, MAKEWPARAM(0, 120), 0);
    endRunByTick(t);
}

void fieldDrag(const Target& t) {
    HWND field = t.control(kIdHoldEdit);
    send(field, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));
    pump();
    send(field, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(5, 2));
    pump();
    send(field, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(5, 0));
    pump();
    send(field, WM_LBUTTONUP, 0, MAKELPARAM(5, 0));
    pump();
}

void fieldTyped(const Target& t) {
    HWND field = t.control(kIdHoldEdit);
    send(field, WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(5, 5));
    pump();
    HWND box = GetDlgItem(field, 4321);
    ASSERT_NE(nullptr, box);
    SetWindowTextA(box, "123");
    send(box, WM_KEYDOWN, VK_RETURN, 0);
    pump();
}

void buttonClick(const Target& t) {
    HWND button = t.control(kIdDuckButton);
    send(button, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(3, 3));
    send(button, WM_LBUTTONUP, 0, MAKELPARAM(3, 3));
}

void resetClick(const Target& t) {
    HWND button = t.control(kIdResetButton);
    send(button, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(3, 3));
    send(button, WM_LBUTTONUP, 0, MAKELPARAM(3, 3));
}

void presetChosen(const Target& t) {
    presetui::Script script;
    script.keys({VK_DOWN, VK_DOWN, VK_DOWN, VK_RETURN});  // Add, Manager, then the preset
    script.start();
    send(t.control(kIdPresetsButton), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(3, 3));
    script.stop();
    EXPECT_TRUE(script.finished());
    pump();
}

struct Gesture {
    const char* name;
    void (*run)(const Target&);
    bool needsLibrary;
};

const Gesture kGestures[] = {
    {"slider drag", sliderDrag, false},   {"slider keys", sliderKey, false}, {"slider wheel", sliderWheel, false},
    {"field drag", fieldDrag, false},     {"field typed", fieldTyped, false}, {"button click", buttonClick, false},
    {"Reset", resetClick, false},         {"preset chosen", presetChosen, true},
};
constexpr int kGestureCount = sizeof(kGestures) / sizeof(kGestures[0]);

// Values away from the defaults, so that Reset and every edit change something.
constexpr int32_t kStart[kNumParams] = {5, 150, -400, 10, 20, 300, -300, 0, 1, 40, 1500, -50, 0, 200};

bool openEditor(AEffect* effect, HWND frame, HWND* main) {
    if (effect->dispatcher(effect, effEditOpen, 0, 0, frame, 0.0f) != 1) return false;
    *main = FindWindowExA(frame, nullptr, kEditorWindowClass, nullptr);
    if (*main) KillTimer(*main, kMeterTimerId);  // the test decides when a tick happens
    return *main != nullptr;
}

// One gesture, cut off by `action` at the first call `trigger`.
void runCase(const Gesture& gesture, Action action, int32_t trigger) {
    CuttingHost& h = host();
    h = CuttingHost();
    EntryProc entry = pluginEntry();
    ASSERT_NE(nullptr, entry);
    AEffect* effect = entry(cuttingHost);
    ASSERT_NE(nullptr, effect);
    GateEffect* gate = static_cast<GateEffect*>(static_cast<AudioEffect*>(effect->object));
    for (int32_t i = 0; i < kNumParams; ++i) gate->setControl(i, kStart[i]);
    HWND frame = createHostFrame();
    HWND main = nullptr;
    ASSERT_TRUE(openEditor(effect, frame, &main));
    h.effect = effect;
    h.frame = frame;
    h.trigger = trigger;
    h.action = action;

    gesture.run(Target{main, frame});
    pump();
    EXPECT_TRUE(h.fired) << "the gesture never made the call";
    EXPECT_FALSE(IsWindow(main)) << "the editor window outlived the host's end of it";

    if (action == kCloseEffect) {
        EXPECT_EQ(0, h.callsAfterClose) << "host called for an effect it has closed";
        if (IsWindow(frame)) DestroyWindow(frame);
        return;
    }
    EXPECT_EQ("", bracketFault(h.calls));
    // The last value reported for each parameter is the effect's.
    int32_t reported[kNumParams];
    bool any[kNumParams] = {};
    for (const Call& c : h.calls)
        if (c.opcode == audioMasterAutomate) {
            reported[c.index] = normalisedToControl(c.index, c.value);
            any[c.index] = true;
        }
    for (int32_t i = 0; i < kNumParams; ++i) {
        if (any[i]) {
            EXPECT_EQ(reported[i], gate->getControl(i)) << "parameter " << i;
        }
    }

    // The host closes what it still has open, then the user opens the editor
    // again: it shows the values and takes a click.
    h.fired = true;
    effect->dispatcher(effect, effEditClose, 0, 0, nullptr, 0.0f);
    if (!IsWindow(frame)) frame = createHostFrame();
    ASSERT_TRUE(openEditor(effect, frame, &main));
    for (const ParameterControls& row : kParameterControls) {
        if (row.slider) {
            EXPECT_EQ(gate->getControl(row.parameter),
                      (int32_t)SendMessageA(GetDlgItem(main, row.slider), SLDM_GETPOS, 0, 0))
                << "slider of parameter " << row.parameter;
        }
    }
    h.calls.clear();
    const int32_t duck = gate->getControl(kDuck);
    buttonClick(Target{main, frame});
    EXPECT_EQ(duck == 0 ? 1 : 0, gate->getControl(kDuck));
    ASSERT_EQ(3u, h.calls.size());
    EXPECT_EQ(audioMasterBeginEdit, h.calls[0].opcode);
    EXPECT_EQ(audioMasterEndEdit, h.calls[2].opcode);
    effect->dispatcher(effect, effEditClose, 0, 0, nullptr, 0.0f);
    effect->dispatcher(effect, effClose, 0, 0, nullptr, 0.0f);
    DestroyWindow(frame);
}

// Scratch library with one preset for the presets menu.
struct Library {
    Library() {
        EXPECT_TRUE(key.setString(nullptr, "PluginPath", folder.path()));
        const std::string file = folder.file(kLibraryFileName);
        auto put = [&file](const char* section, const char* name, const char* value) {
            WritePrivateProfileStringA(section, name, value, file.c_str());
        };
        put("Plug-in", "PluginName", kPresetDisplayName);
        put("Plug-in", "CLSID", kPresetIdentity);
        put("Preset1", "Version", "3");
        put("Preset1", "Name", "Full");
        put("Preset1", "Bank", "");
        put("Preset1", "Data", "10,200,-700,20,30,400,-500,1,2,50,2000,-100,1,99999");
        WritePrivateProfileStringA(nullptr, nullptr, nullptr, file.c_str());
    }
    PresetTempFolder folder;
    PresetRegistryKey key{kPresetIdentity};
};

// Runs this program again for one gesture; its exit code and output.
int runChild(int gesture, std::string* output) {
    char program[MAX_PATH] = {};
    GetModuleFileNameA(nullptr, program, sizeof(program));
    char temp[MAX_PATH] = {}, log[MAX_PATH] = {};
    GetTempPathA(sizeof(temp), temp);
    GetTempFileNameA(temp, "rnt", 0, log);
    SECURITY_ATTRIBUTES inherit = {sizeof(inherit), nullptr, TRUE};
    HANDLE out = CreateFileA(log, GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit, CREATE_ALWAYS,
                             FILE_ATTRIBUTE_NORMAL, nullptr);
    if (out == INVALID_HANDLE_VALUE) return -1;
    SetEnvironmentVariableA(kGestureVariable, std::to_string(gesture).c_str());
    // Wine's heap then checks itself on every call: memory used after it was
    // freed shows as a failure instead of passing unseen.
    char debug[256] = {};
    const bool hadDebug = GetEnvironmentVariableA("WINEDEBUG", debug, sizeof(debug)) > 0;
    SetEnvironmentVariableA("WINEDEBUG", "warn+heap");
    std::string command = std::string("\"") + program + "\" --gtest_filter=EditorReentryChild.OneGesture";
    STARTUPINFOA startup = {};
    startup.cb = sizeof(startup);
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdOutput = out;
    startup.hStdError = out;
    startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
    PROCESS_INFORMATION child = {};
    const BOOL started =
        CreateProcessA(nullptr, &command[0], nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup, &child);
    SetEnvironmentVariableA(kGestureVariable, nullptr);
    SetEnvironmentVariableA("WINEDEBUG", hadDebug ? debug : nullptr);
    CloseHandle(out);
    DWORD code = static_cast<DWORD>(-1);
    if (started) {
        // Messages keep coming while we wait (a child's broadcast must not hang on us).
        const DWORD until = GetTickCount() + 60000;
        while (MsgWaitForMultipleObjects(1, &child.hProcess, FALSE, 500, QS_ALLINPUT) != WAIT_OBJECT_0) {
            pump();
            if (static_cast<LONG>(GetTickCount() - until) > 0) {
                TerminateProcess(child.hProcess, 99);  // a hang fails the gesture too
                WaitForSingleObject(child.hProcess, 10000);
                break;
            }
        }
        GetExitCodeProcess(child.hProcess, &code);
        CloseHandle(child.hProcess);
        CloseHandle(child.hThread);
    }
    if (FILE* f = fopen(log, "rb")) {
        char buffer[4096];
        size_t n;
        while ((n = fread(buffer, 1, sizeof(buffer), f)) > 0) output->append(buffer, n);
        fclose(f);
    }
    DeleteFileA(log);
    return started ? static_cast<int>(code) : -1;
}

}  // namespace

// The child's part: every cut of one gesture (the parent names it).
TEST(EditorReentryChild, OneGesture) {
    const char* which = getenv(kGestureVariable);
    if (!which) GTEST_SKIP() << "run by EditorReentry.HostEndsTheEditorInsideACallback";
    const int index = atoi(which);
    ASSERT_TRUE(index >= 0 && index < kGestureCount);
    const Gesture& gesture = kGestures[index];
    SetCursorPos(640, 512);  // well inside the desktop: drags never warp the pointer
    Library* library = gesture.needsLibrary ? new Library : nullptr;
    const int32_t triggers[] = {audioMasterBeginEdit, audioMasterAutomate, audioMasterEndEdit};
    for (int action = kCloseEditor; action <= kCloseEffect; ++action)
        for (int32_t trigger : triggers) {
            const std::string name = std::string(gesture.name) + ", " + kActionNames[action] + " at opcode " +
                                     std::to_string(trigger);
            std::printf("case: %s\n", name.c_str());
            std::fflush(stdout);
            SCOPED_TRACE(name);
            runCase(gesture, static_cast<Action>(action), trigger);
        }
    delete library;
}

TEST(EditorReentry, HostEndsTheEditorInsideACallback) {
    for (int g = 0; g < kGestureCount; ++g) {
        std::string output;
        const int code = runChild(g, &output);
        // The last "case:" line names the cut a crash happened in.
        EXPECT_EQ(0, code) << kGestures[g].name << ": child exit code " << code << "\n" << output;
        EXPECT_NE(std::string::npos, output.find("[  PASSED  ] 1 test")) << kGestures[g].name << "\n" << output;
    }
}

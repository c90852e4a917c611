// Gestures as the host sees them, through the real plug-in: every
// audioMasterAutomate of the editor lies between an audioMasterBeginEdit and
// an audioMasterEndEdit of its own parameter, a drag or a run of keys or
// wheel steps is one bracket, one-shot edits and the commands that set many
// parameters bracket each change on its own, silent re-applies send nothing,
// and the automate reports are the ones the host got before brackets existed.
#include "editor_fixture.h"
#include "host_calls.h"

#include <cstring>
#include <string>

#include "presetui_driver.h"

using editortest::createHostFrame;
using editortest::EntryProc;
using editortest::kResetValues;
using editortest::pluginEntry;
using editortest::pump;

namespace {

using hostcalls::bracketFault;
using hostcalls::Call;

// The host: records automate, beginEdit and endEdit in the order they
// arrive, answers the two edit calls with `editAnswer`, and with `reenter`
// calls back into the plug-in from inside each of them as some hosts do.
struct Recorder {
    std::vector<Call> calls;
    intptr_t editAnswer = 1;
    bool reenter = false;
    bool pumpInside = false;  // also handle this thread's waiting messages ...
    bool pumpOnlyInEnd = false;  // ... only inside endEdit
};

Recorder& recorder() {
    static Recorder r;
    return r;
}

intptr_t VSTCALL recordingHost(AEffect* effect, int32_t opcode, int32_t index, intptr_t, void*, float opt) {
    if (opcode == audioMasterVersion) return 2400;
    if (opcode != audioMasterAutomate && opcode != audioMasterBeginEdit && opcode != audioMasterEndEdit) return 0;
    Recorder& r = recorder();
    r.calls.push_back({opcode, index, opt});
    if (r.reenter && effect) {
        // Read the parameter back, write it again (old hosts echo every
        // automate) and let the editor idle, all before answering.
        const float now = effect->getParameter(effect, index);
        effect->setParameter(effect, index, opcode == audioMasterAutomate ? opt : now);
        char text[64] = {};
        effect->dispatcher(effect, effGetParamDisplay, index, 0, text, 0.0f);
        effect->dispatcher(effect, effEditIdle, 0, 0, nullptr, 0.0f);
    }
    if (r.pumpInside && (!r.pumpOnlyInEnd || opcode == audioMasterEndEdit)) pump();
    return opcode == audioMasterAutomate ? 0 : r.editAnswer;
}

// "b2 a2 a2 e2": begin, automate and end with the parameter index.
std::string describe(const std::vector<Call>& calls) {
    std::string out;
    for (const Call& c : calls) {
        if (!out.empty()) out += ' ';
        out += c.opcode == audioMasterBeginEdit ? 'b' : c.opcode == audioMasterEndEdit ? 'e' : 'a';
        out += std::to_string(c.index);
    }
    return out;
}

// The automate reports alone, as control values: what hosts saw before.
std::vector<std::pair<int32_t, int32_t>> reports(const std::vector<Call>& calls) {
    std::vector<std::pair<int32_t, int32_t>> out;
    for (const Call& c : calls)
        if (c.opcode == audioMasterAutomate) out.push_back({c.index, normalisedToControl(c.index, c.value)});
    return out;
}

// Longer than any idle time that ends a run (the keyboard delay at its
// longest, 1 s, and a margin).
constexpr DWORD kPastRunIdle = 1250;

// One plug-in instance with the recording host and the editor open in a frame.
class Rig {
public:
    Rig() {
        EntryProc entry = pluginEntry();
        effect = entry ? entry(recordingHost) : nullptr;
        frame = createHostFrame();
    }
    ~Rig() {
        close();
        if (effect) effect->dispatcher(effect, effClose, 0, 0, nullptr, 0.0f);
        if (IsWindow(frame)) DestroyWindow(frame);
    }
    Rig(const Rig&) = delete;
    Rig& operator=(const Rig&) = delete;

    bool open() {
        if (effect->dispatcher(effect, effEditOpen, 0, 0, frame, 0.0f) != 1) return false;
        main = FindWindowExA(frame, nullptr, kEditorWindowClass, nullptr);
        if (!main) return false;
        KillTimer(main, kMeterTimerId);  // the test decides when a tick happens
        tick();                          // the first-tick initialisation is behind us
        return true;
    }
    void close() {
        if (main) effect->dispatcher(effect, effEditClose, 0, 0, nullptr, 0.0f);
        main = nullptr;
    }
    void tick() { SendMessageA(main, WM_TIMER, kMeterTimerId, 0); }
    GateEffect* gate() const { return static_cast<GateEffect*>(static_cast<AudioEffect*>(effect->object)); }
    HWND control(int id) const { return GetDlgItem(main, id); }
    int32_t value(int32_t index) const { return gate()->getControl(index); }

    void click(int id) {
        SendMessageA(control(id), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(3, 3));
        SendMessageA(control(id), WM_LBUTTONUP, 0, MAKELPARAM(3, 3));
    }
    void send(int id, UINT message, WPARAM wParam, LPARAM lParam) { SendMessageA(control(id), message, wParam, lParam); }
    void key(int id, WPARAM vk) { send(id, WM_KEYDOWN, vk, 0); }
    void wheel(int id, int delta) { send(id, WM_MOUSEWHEEL, MAKEWPARAM(0, (WORD)(short)delta), 0); }

    AEffect* effect = nullptr;
    HWND frame = nullptr;
    HWND main = nullptr;
};

class EditorGestures : public ::testing::Test {
protected:
    void SetUp() override {
        recorder() = Recorder();
        ASSERT_NE(nullptr, plugin.effect);
        ASSERT_TRUE(plugin.open());
        SetCursorPos(640, 512);  // well inside the desktop: drags never warp the pointer
        calls().clear();
    }
    void TearDown() override { recorder() = Recorder(); }
    static std::vector<Call>& calls() { return recorder().calls; }
    // A slider drag on Threshold: the press at y 80, a move to each y, the release.
    void dragThreshold(std::initializer_list<int> ys) {
        plugin.send(kIdThresholdSlider, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(9, 80));
        for (int y : ys) plugin.send(kIdThresholdSlider, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(9, y));
        plugin.send(kIdThresholdSlider, WM_LBUTTONUP, 0, MAKELPARAM(9, ys.size() ? *(ys.end() - 1) : 80));
    }
    Rig plugin;
};

}  // namespace

TEST_F(EditorGestures, SliderDragIsOneBracketFromPressToRelease) {
    dragThreshold({75, 72});
    EXPECT_EQ("b2 a2 a2 e2", describe(calls()));
    // The reports the drag gave before brackets existed (EditorBinding.SliderDragReachesTheHost).
    const std::vector<std::pair<int32_t, int32_t>> expected = {{kThreshold, -595}, {kThreshold, -592}};
    EXPECT_EQ(expected, reports(calls()));

    // Holding the slider without moving it is a touch too.
    calls().clear();
    dragThreshold({});
    EXPECT_EQ("b2 e2", describe(calls()));
}

TEST_F(EditorGestures, DragEndsWhereverItIsCutOff) {
    struct Case {
        const char* name;
        void (*cut)(Rig&);
    };
    const Case cases[] = {
        {"capture taken by another window",
         [](Rig& r) {
             SetCapture(r.frame);
             ReleaseCapture();
         }},
        {"editor closed", [](Rig& r) { r.close(); }},
        // Some hosts destroy their frame first and send effEditClose later:
        // the end must not wait for that.
        {"host frame destroyed before the editor is closed", [](Rig& r) { DestroyWindow(r.frame); }},
    };
    for (const Case& c : cases) {
        Rig rig;
        recorder().calls.clear();
        ASSERT_TRUE(rig.open()) << c.name;
        recorder().calls.clear();
        rig.send(kIdThresholdSlider, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(9, 80));
        rig.send(kIdThresholdSlider, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(9, 75));
        c.cut(rig);
        pump();
        EXPECT_EQ("b2 a2 e2", describe(recorder().calls)) << c.name;
        // Nothing more arrives once the drag is over.
        if (IsWindow(rig.main)) rig.send(kIdThresholdSlider, WM_LBUTTONUP, 0, MAKELPARAM(9, 75));
        pump();
        EXPECT_EQ("b2 a2 e2", describe(recorder().calls)) << c.name;
    }

    // A run of keys that the window's end cuts off.
    {
        Rig rig;
        ASSERT_TRUE(rig.open());
        recorder().calls.clear();
        rig.key(kIdThresholdSlider, VK_UP);
        DestroyWindow(rig.frame);
        EXPECT_EQ("b2 a2 e2", describe(recorder().calls));
    }

    // The same for a drag in an edit field, whose notices are posted.
    for (int closeIt = 0; closeIt < 2; ++closeIt) {
        Rig rig;
        ASSERT_TRUE(rig.open());
        recorder().calls.clear();
        rig.send(kIdAttackEdit, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));
        rig.send(kIdAttackEdit, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(7, 5));
        pump();
        if (closeIt) {
            rig.close();
        } else {
            SetCapture(rig.frame);
            ReleaseCapture();
        }
        pump();
        EXPECT_EQ("b3 a3 e3", describe(recorder().calls)) << closeIt;
    }
}

TEST_F(EditorGestures, FieldDragIsOneBracketAndTheFocusReapplyStaysInside) {
    plugin.send(kIdAttackEdit, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));
    plugin.send(kIdAttackEdit, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(7, 5));  // +4 accelerated
    plugin.send(kIdAttackEdit, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(8, 5));  // +1
    plugin.send(kIdAttackEdit, WM_LBUTTONUP, 0, MAKELPARAM(8, 5));
    pump();
    EXPECT_EQ("b3 a3 a3 e3", describe(calls()));
    const std::vector<std::pair<int32_t, int32_t>> expected = {{kAttack, 14}, {kAttack, 15}};
    EXPECT_EQ(expected, reports(calls()));

    // The focus leaving mid-drag: its step of 0 lands inside the drag's bracket.
    calls().clear();
    plugin.send(kIdAttackEdit, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));
    plugin.send(kIdAttackEdit, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(6, 5));
    SetFocus(plugin.control(kIdResetButton));
    pump();
    EXPECT_EQ("b3 a3 a3 e3", describe(calls()));

    // A step of 0 on its own (the field losing the focus) is a bracket of its own.
    calls().clear();
    SetFocus(plugin.control(kIdHoldEdit));
    SetFocus(plugin.control(kIdResetButton));
    pump();
    EXPECT_EQ("b4 a4 e4", describe(calls()));
}

TEST_F(EditorGestures, KeyAndWheelRunsEndAfterAPauseOrWhenTheFocusMoves) {
    // Keys on a slider: one bracket for the run, still open right after it.
    SetFocus(plugin.control(kIdThresholdSlider));
    plugin.key(kIdThresholdSlider, VK_UP);
    plugin.key(kIdThresholdSlider, VK_UP);
    plugin.key(kIdThresholdSlider, VK_DOWN);
    plugin.tick();
    EXPECT_EQ("b2 a2 a2 a2", describe(calls()));
    const std::vector<std::pair<int32_t, int32_t>> keys = {{kThreshold, -599}, {kThreshold, -598}, {kThreshold, -599}};
    EXPECT_EQ(keys, reports(calls()));
    Sleep(kPastRunIdle);
    plugin.tick();
    EXPECT_EQ("b2 a2 a2 a2 e2", describe(calls()));

    // The wheel on a slider: one report per message, one bracket; the focus
    // moving on ends it at the next tick without waiting.
    calls().clear();
    for (int i = 0; i < 3; ++i) plugin.wheel(kIdReleaseSlider, 120);
    plugin.tick();
    EXPECT_EQ("b5 a5 a5 a5", describe(calls()));
    SetFocus(plugin.control(kIdHoldSlider));
    plugin.tick();
    EXPECT_EQ("b5 a5 a5 a5 e5", describe(calls()));

    // Keys and the wheel on an edit field: the steps are posted; the step of
    // 0 that the field sends when the focus moves on closes the run.
    calls().clear();
    SetFocus(plugin.control(kIdAttackEdit));
    pump();
    calls().clear();
    plugin.key(kIdAttackEdit, VK_UP);
    plugin.key(kIdAttackEdit, VK_UP);
    plugin.wheel(kIdAttackEdit, 120);
    pump();
    plugin.tick();
    EXPECT_EQ("b3 a3 a3 a3", describe(calls()));
    SetFocus(plugin.control(kIdResetButton));
    pump();
    EXPECT_EQ("b3 a3 a3 a3 a3 e3", describe(calls()));
    EXPECT_EQ("", bracketFault(calls()));

    // A pause ends a field's run too, and the next step starts a new one.
    calls().clear();
    SetFocus(plugin.control(kIdHoldEdit));
    pump();
    calls().clear();
    plugin.key(kIdHoldEdit, VK_UP);
    pump();
    Sleep(kPastRunIdle);
    plugin.tick();
    plugin.key(kIdHoldEdit, VK_UP);
    pump();
    EXPECT_EQ("b4 a4 e4 b4 a4", describe(calls()));
    plugin.close();
    EXPECT_EQ("b4 a4 e4 b4 a4 e4", describe(calls()));
}

TEST_F(EditorGestures, OneShotEditsAreBracketedEachOnTheirOwn) {
    // A parameter button.
    plugin.click(kIdDuckButton);
    EXPECT_EQ("b7 a7 e7", describe(calls()));

    // A slider double-click: the default in a bracket of its own.
    calls().clear();
    plugin.gate()->setControl(kRelease, 900);
    plugin.send(kIdReleaseSlider, WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(20, 8));
    EXPECT_EQ("b5 a5 e5", describe(calls()));
    EXPECT_EQ(200, plugin.value(kRelease));

    // A typed value and the step of 0 after it, which brings Lowcut within
    // Highcut + 1: the two reports of EditorBinding.LowcutNeverPassesHighcut,
    // each in its own bracket.
    plugin.gate()->setControl(kHighcut, 100);
    plugin.gate()->setControl(kLowcut, 0);
    HWND field = plugin.control(kIdLowcutEdit);
    plugin.send(kIdLowcutEdit, WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(5, 5));
    pump();
    HWND box = GetDlgItem(field, 4321);
    ASSERT_NE(nullptr, box);
    calls().clear();
    SetWindowTextA(box, "20000");
    SendMessageA(box, WM_KEYDOWN, VK_RETURN, 0);
    pump();
    EXPECT_EQ("b0 a0 e0 b0 a0 e0", describe(calls()));
    const std::vector<std::pair<int32_t, int32_t>> typed = {{kLowcut, 301}, {kLowcut, 101}};
    EXPECT_EQ(typed, reports(calls()));
}

TEST_F(EditorGestures, ResetBracketsEveryParameterInOrder) {
    const int32_t odd[kNumParams] = {5, 100, -100, 50, 20, 900, -50, 1, 2, 30, 500, -20, 1, 40};
    for (int32_t i = 0; i < kNumParams; ++i) plugin.gate()->setControl(i, odd[i]);
    plugin.click(kIdResetButton);
    std::string expected;
    std::vector<std::pair<int32_t, int32_t>> values;
    for (int32_t i = 0; i < kNumParams; ++i) {
        expected += (i ? " b" : "b") + std::to_string(i) + " a" + std::to_string(i) + " e" + std::to_string(i);
        values.push_back({i, kResetValues[i]});
    }
    EXPECT_EQ(expected, describe(calls()));
    EXPECT_EQ(values, reports(calls()));  // EditorCommands.ResetLeavesBypassAndSetupsAlone
}

TEST_F(EditorGestures, SilentReappliesSendNothing) {
    plugin.key(kIdThresholdSlider, VK_UP);
    plugin.click(kIdDuckButton);
    plugin.close();  // ends the run
    ASSERT_TRUE(plugin.open());
    calls().clear();
    plugin.click(kIdUndoButton);
    plugin.click(kIdUndoButton);
    plugin.click(kIdSetupButton);
    plugin.click(kIdSetupButton);
    // "Copy from B" from the setup menu.
    presetui::Script script;
    script.keys({VK_DOWN, VK_DOWN, VK_DOWN, VK_DOWN, VK_RETURN});
    script.start();
    SendMessageA(plugin.control(kIdSetupArrow), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(3, 3));
    script.stop();
    EXPECT_TRUE(script.finished());
    pump();
    plugin.tick();
    EXPECT_EQ("", describe(calls()));
}

TEST_F(EditorGestures, HostThatCallsBackStaysWellFormedAndSeesTheSameReports) {
    // The same user actions against a plain host that answers 0, a host that
    // answers 1 and calls back into the plug-in from inside every begin, end
    // and automate, and hosts that handle messages inside their callbacks.
    auto act = [](Rig& rig) {
        rig.send(kIdThresholdSlider, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(9, 80));
        rig.send(kIdThresholdSlider, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(9, 75));
        rig.send(kIdThresholdSlider, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(9, 70));
        rig.send(kIdThresholdSlider, WM_LBUTTONUP, 0, MAKELPARAM(9, 70));
        rig.click(kIdPunchModeButton);
        rig.click(kIdResetButton);
        SetFocus(rig.control(kIdOutputSlider));
        rig.key(kIdOutputSlider, VK_DOWN);
        rig.wheel(kIdOutputSlider, -120);
        rig.click(kIdUndoButton);
        SetFocus(rig.control(kIdReleaseEdit));
        rig.key(kIdReleaseEdit, VK_UP);
        rig.key(kIdReleaseEdit, VK_PRIOR);
        pump();
        SetFocus(rig.control(kIdOutputSlider));  // the Release field re-applies its value ...
        rig.key(kIdReleaseEdit, VK_UP);            // ... and one more step waits behind that
        pump();
        rig.close();
        pump();
    };
    auto settings = [](Rig& rig) {
        std::vector<int32_t> values;
        for (int32_t i = 0; i < kNumParams; ++i) values.push_back(rig.value(i));
        return values;
    };
    std::vector<Call> plain, reentrant;
    std::vector<int32_t> plainSettings;
    {
        Rig rig;
        ASSERT_TRUE(rig.open());
        recorder() = Recorder();
        recorder().editAnswer = 0;
        act(rig);
        plain = recorder().calls;
        plainSettings = settings(rig);
    }
    {
        Rig rig;
        ASSERT_TRUE(rig.open());
        recorder() = Recorder();
        recorder().reenter = true;
        act(rig);
        reentrant = recorder().calls;
        recorder().reenter = false;
    }
    // A host that handles messages inside its callbacks: the edit field's
    // posted steps then arrive while a bracket is being opened, and no step
    // may be lost for it.
    std::vector<Call> pumping[2];
    for (int onlyInEnd = 0; onlyInEnd < 2; ++onlyInEnd) {
        Rig rig;
        ASSERT_TRUE(rig.open());
        recorder() = Recorder();
        recorder().pumpInside = true;
        recorder().pumpOnlyInEnd = onlyInEnd != 0;
        act(rig);
        pumping[onlyInEnd] = recorder().calls;
        recorder() = Recorder();
        EXPECT_EQ(plainSettings, settings(rig)) << onlyInEnd;
    }
    EXPECT_EQ("", bracketFault(plain));
    EXPECT_EQ("", bracketFault(reentrant));
    for (const std::vector<Call>& run : pumping) {
        EXPECT_EQ("", bracketFault(run));
        EXPECT_EQ(reports(plain).size(), reports(run).size());
    }
    EXPECT_EQ(describe(plain), describe(reentrant));
    EXPECT_EQ(reports(plain), reports(reentrant));
    // drag 2, button 1, Reset 14, slider key and wheel 2, field keys 2, focus re-apply 1, one more step
    EXPECT_EQ(2u + 1u + kNumParams + 2u + 2u + 1u + 1u, reports(plain).size());
}

// Presets chosen from the menu, over a library file in a scratch folder.
class EditorPresetGestures : public EditorGestures {
protected:
    void SetUp() override {
        recorder() = Recorder();
        ASSERT_TRUE(key.setString(nullptr, "PluginPath", folder.path()));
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
        ASSERT_NE(nullptr, plugin.effect);
        ASSERT_TRUE(plugin.open());
        calls().clear();
    }
    PresetTempFolder folder;
    PresetRegistryKey key{kPresetIdentity};
};

TEST_F(EditorPresetGestures, PresetFromTheMenuBracketsEveryParameterInOrder) {
    presetui::Script script;
    script.keys({VK_DOWN, VK_DOWN, VK_DOWN, VK_RETURN});  // Add, Manager, then the preset
    script.start();
    SendMessageA(plugin.control(kIdPresetsButton), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(3, 3));
    script.stop();
    EXPECT_TRUE(script.finished());
    pump();
    // The values of EditorPresets.ChosenPresetIsClampedAndApplied.
    const int32_t applied[kNumParams] = {10, 200, -600, 20, 30, 400, -401, 1, 2, 50, 2000, -100, 1, 400};
    std::string expected;
    std::vector<std::pair<int32_t, int32_t>> values;
    for (int32_t i = 0; i < kNumParams; ++i) {
        expected += (i ? " b" : "b") + std::to_string(i) + " a" + std::to_string(i) + " e" + std::to_string(i);
        values.push_back({i, applied[i]});
    }
    EXPECT_EQ(expected, describe(calls()));
    EXPECT_EQ(values, reports(calls()));
}

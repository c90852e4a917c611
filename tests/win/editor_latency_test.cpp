// Latency changes made in the editor, through the real plug-in: the latency
// the host reads follows every step of a Lookahead drag at once, and the
// host hears audioMasterIOChanged once, after the gesture's endEdit, however
// often it idles and the meter timer ticks during the drag; silent changes
// (undo) and the host's own are reported at the next tick or idle.
#include "editor_fixture.h"
#include "host_calls.h"

#include <string>
#include <vector>

#include "dsp/gate_engine.h"

using editortest::createHostFrame;
using editortest::EntryProc;
using editortest::pluginEntry;
using editortest::pump;
using hostcalls::bracketFault;
using hostcalls::Call;

namespace {

struct Recorder {
    std::vector<Call> calls;  // edits and IOChanged, in order
    std::vector<int32_t> delays;  // initialDelay as read inside each IOChanged
    intptr_t ioAnswer = 0;
};

Recorder& recorder() {
    static Recorder r;
    return r;
}

intptr_t VSTCALL recordingHost(AEffect* effect, int32_t opcode, int32_t index, intptr_t, void*, float opt) {
    if (opcode == audioMasterVersion) return 2400;
    Recorder& r = recorder();
    if (opcode == audioMasterIOChanged) {
        r.calls.push_back({opcode, index, opt});
        r.delays.push_back(effect ? effect->initialDelay : -1);
        return r.ioAnswer;
    }
    if (opcode == audioMasterAutomate || opcode == audioMasterBeginEdit || opcode == audioMasterEndEdit) {
        r.calls.push_back({opcode, index, opt});
        return opcode == audioMasterAutomate ? 0 : 1;
    }
    return 0;
}

// "b13 a13 e13 io": begin, automate, end with their index; io for IOChanged.
std::string describe(const std::vector<Call>& calls) {
    std::string out;
    for (const Call& c : calls) {
        if (!out.empty()) out += ' ';
        if (c.opcode == audioMasterIOChanged) {
            out += "io";
            continue;
        }
        out += c.opcode == audioMasterBeginEdit ? 'b' : c.opcode == audioMasterEndEdit ? 'e' : 'a';
        out += std::to_string(c.index);
    }
    return out;
}

constexpr float kRate = 48000.0f;

class EditorLatency : public ::testing::TestWithParam<intptr_t> {
public:
    void SetUp() override {
        recorder() = Recorder();
        recorder().ioAnswer = GetParam();
        EntryProc entry = pluginEntry();
        ASSERT_NE(nullptr, entry);
        effect = entry(recordingHost);
        ASSERT_NE(nullptr, effect);
        frame = createHostFrame();
        dispatch(effSetSampleRate, 0, 0, nullptr, kRate);
        dispatch(effMainsChanged, 0, 1);
        ASSERT_EQ(1, dispatch(effEditOpen, 0, 0, frame));
        main = FindWindowExA(frame, nullptr, kEditorWindowClass, nullptr);
        ASSERT_NE(nullptr, main);
        KillTimer(main, kMeterTimerId);  // the test decides when a tick happens
        tick();                          // the first-tick initialisation is behind us
        SetCursorPos(640, 512);          // drags never warp the pointer
        recorder().calls.clear();
    }
    void TearDown() override {
        if (main) dispatch(effEditClose);
        if (effect) dispatch(effClose);
        if (frame) DestroyWindow(frame);
        recorder() = Recorder();
    }
    intptr_t dispatch(int32_t op, int32_t index = 0, intptr_t value = 0, void* ptr = nullptr, float opt = 0.0f) {
        return effect->dispatcher(effect, op, index, value, ptr, opt);
    }
    GateEffect* gate() const { return static_cast<GateEffect*>(static_cast<AudioEffect*>(effect->object)); }
    HWND control(int id) const { return GetDlgItem(main, id); }
    void send(int id, UINT message, WPARAM wParam, LPARAM lParam) { SendMessageA(control(id), message, wParam, lParam); }
    void tick() { SendMessageA(main, WM_TIMER, kMeterTimerId, 0); }
    // What a host does between the mouse messages of a drag.
    void idleAndTick() {
        dispatch(effEditIdle);
        tick();
        pump();
    }
    int32_t lookahead() const { return gate()->getControl(kLookahead); }
    // The field as the host reads it equals the delay of the current setting.
    void expectCurrent(const char* where) {
        EXPECT_EQ(lookaheadSamplesFor(lookahead(), kRate), effect->initialDelay) << where;
    }
    static std::vector<Call>& calls() { return recorder().calls; }
    static std::vector<int32_t>& delays() { return recorder().delays; }

    AEffect* effect = nullptr;
    HWND frame = nullptr;
    HWND main = nullptr;
};

}  // namespace

TEST_P(EditorLatency, DragReportsOnceAfterItsEnd) {
    send(kIdLookaheadSlider, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(40, 10));
    idleAndTick();
    int32_t last = lookahead();
    for (int x : {44, 50, 58, 70, 66}) {
        send(kIdLookaheadSlider, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(x, 10));
        EXPECT_NE(last, lookahead()) << x;
        last = lookahead();
        expectCurrent("during the drag");
        idleAndTick();
        idleAndTick();
    }
    EXPECT_GT(last, 0);
    EXPECT_EQ("b13 a13 a13 a13 a13 a13", describe(calls()));  // nothing about the latency yet
    send(kIdLookaheadSlider, WM_LBUTTONUP, 0, MAKELPARAM(66, 10));
    EXPECT_EQ("b13 a13 a13 a13 a13 a13 e13 io", describe(calls()));
    EXPECT_EQ(std::vector<int32_t>{lookaheadSamplesFor(last, kRate)}, delays());
    EXPECT_EQ("", bracketFault(calls()));
    // Told once: the idles and ticks after it add nothing, whatever the host answered.
    for (int i = 0; i < 3; ++i) idleAndTick();
    EXPECT_EQ(1u, delays().size());
    expectCurrent("after the drag");

    // Holding the slider without moving it changes no latency: nothing to tell.
    calls().clear();
    send(kIdLookaheadSlider, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(66, 10));
    idleAndTick();
    send(kIdLookaheadSlider, WM_LBUTTONUP, 0, MAKELPARAM(66, 10));
    idleAndTick();
    EXPECT_EQ("b13 e13", describe(calls()));
}

TEST_P(EditorLatency, KeyRunReportsOnceWhenTheRunEnds) {
    SetFocus(control(kIdLookaheadSlider));
    for (int i = 0; i < 3; ++i) {
        send(kIdLookaheadSlider, WM_KEYDOWN, VK_RIGHT, 0);
        expectCurrent("during the run");
        idleAndTick();
    }
    EXPECT_EQ("b13 a13 a13 a13", describe(calls()));
    Sleep(1250);  // longer than any pause that ends a run
    idleAndTick();
    EXPECT_EQ("b13 a13 a13 a13 e13 io", describe(calls()));
    EXPECT_EQ(std::vector<int32_t>{lookaheadSamplesFor(3, kRate)}, delays());
}

TEST_P(EditorLatency, OneShotEditsAndSilentChangesAreReportedEachOnce) {
    struct Case {
        const char* name;
        void (*act)(EditorLatency&);
        const char* calls;  // right after the act
        int32_t lookahead;
    };
    const Case cases[] = {
        {"typed value",
         [](EditorLatency& t) {
             SendMessageA(t.control(kIdLookaheadEdit), WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(5, 5));
             pump();
             HWND box = GetDlgItem(t.control(kIdLookaheadEdit), 4321);
             ASSERT_NE(nullptr, box);
             SetWindowTextA(box, "10");
             SendMessageA(box, WM_KEYDOWN, VK_RETURN, 0);
             pump();
         },
         // The commit, then the posted step of 0 as the box closes: a gesture
         // of its own, with nothing new to tell.
         "b13 a13 e13 io b13 a13 e13", 100},
        // A drag records the undo step that the next case undoes.
        {"drag",
         [](EditorLatency& t) {
             t.send(kIdLookaheadSlider, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(60, 10));
             t.send(kIdLookaheadSlider, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(80, 10));
             t.send(kIdLookaheadSlider, WM_LBUTTONUP, 0, MAKELPARAM(80, 10));
         },
         "b13 a13 e13 io", -1},
        // Undo tells the host no automation; the latency still reaches it,
        // at the next tick.
        {"undo", [](EditorLatency& t) { SendMessageA(t.main, WM_COMMAND, MAKEWPARAM(kIdUndoButton, BN_CLICKED), 0); },
         "", 100},
        {"double-click on the slider (its default)",
         [](EditorLatency& t) { t.send(kIdLookaheadSlider, WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(60, 10)); },
         "b13 a13 e13 io", 0},
        // The host's own change (automation while the editor is open): the
        // field at once, the report at the next idle.
        {"host automation", [](EditorLatency& t) { t.effect->setParameter(t.effect, kLookahead, 0.5f); }, "", 200},
        {"another parameter", [](EditorLatency& t) { t.gate()->setControl(kThreshold, -300); t.gate()->reportControl(kThreshold); },
         "a2", 200},
    };
    int32_t told = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        calls().clear();
        delays().clear();
        c.act(*this);
        if (c.lookahead >= 0) {
            EXPECT_EQ(c.lookahead, lookahead());
        }
        expectCurrent(c.name);
        const int32_t now = lookaheadSamplesFor(lookahead(), kRate);
        const std::string expected = c.calls;
        if (expected.find("io") != std::string::npos) {
            EXPECT_EQ(expected, describe(calls()));
        } else {
            // Reported by the next tick (or idle), once.
            EXPECT_EQ(expected, describe(calls()));
            tick();
            dispatch(effEditIdle);
            EXPECT_EQ(expected + (now != told ? (expected.empty() ? "io" : " io") : ""), describe(calls()));
        }
        EXPECT_EQ(now != told ? std::vector<int32_t>{now} : std::vector<int32_t>{}, delays());
        told = now;
        const size_t reports = delays().size();
        for (int i = 0; i < 2; ++i) idleAndTick();
        EXPECT_EQ(reports, delays().size());  // once
    }
}

INSTANTIATE_TEST_SUITE_P(HostAnswers, EditorLatency, ::testing::Values(0, 1));

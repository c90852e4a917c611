// The editor's rules without a window: undo and its tags, setups A and B,
// Reset, preset texts, the low-cut/high-cut limit, and the gesture brackets
// as a host records them (begin, the reports with the value in place, end,
// latency changes), as tables of cases over a real effect.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "plugin/editor_session.h"
#include "plugin/entry.h"
#include "plugin/gate_effect.h"

namespace {

// Every host call of interest, in order: "B2" begin, "A2=-300" a report with
// the control value the effect holds while the host hears of it, "E2" end,
// "L" a latency change.
struct HostRecord {
    std::vector<std::string> calls;
    std::function<void(int32_t opcode, int32_t index)> inside;  // runs inside each recorded call
};

// The host callback is a plain function with nothing that ties it to a test, so it finds the
// running test's record here. The Rig built last owns the pointer, and while it is null the
// callback records nothing.
HostRecord* gRecord = nullptr;

// The version is answered before the record or the effect is looked at. While a Rig's effect is
// being constructed, gRecord is not yet set to its record, so a call made then adds nothing to
// that record.
intptr_t VSTCALL recordingHost(AEffect* e, int32_t opcode, int32_t index, intptr_t, void*, float) {
    if (opcode == audioMasterVersion) return 2400;
    if (!gRecord || !e) return 0;
    // A void pointer has to be turned back into the type it was stored as, the AudioEffect base,
    // before the cast down to GateEffect; a direct cast would skip any pointer adjustment between
    // the two.
    GateEffect& fx = *static_cast<GateEffect*>(static_cast<AudioEffect*>(e->object));
    switch (opcode) {
    case audioMasterBeginEdit:
        gRecord->calls.push_back("B" + std::to_string(index));
        break;
    case audioMasterEndEdit:
        gRecord->calls.push_back("E" + std::to_string(index));
        break;
    case audioMasterAutomate:
        // The value is read back from the effect, not taken from the callback's own float
        // argument. A report sent before its value was stored would therefore show the old number
        // and fail the comparison.
        gRecord->calls.push_back("A" + std::to_string(index) + "=" + std::to_string(fx.getControl(index)));
        break;
    case audioMasterIOChanged:
        gRecord->calls.push_back("L");
        break;
    // Other opcodes return here, so they are neither listed nor passed to the inside hook.
    default:
        return 0;
    }
    // The hook runs after the call has been added, so calls it provokes appear behind the one they
    // are nested in.
    if (gRecord->inside) gRecord->inside(opcode, index);
    return 0;
}

std::string joined(const std::vector<std::string>& calls) {
    std::string text;
    for (const std::string& c : calls) text += (text.empty() ? "" : " ") + c;
    return text;
}

// Member order matters: the effect is built before the session that refers to it, and is destroyed
// after it. The record comes first, so it outlives both.
struct Rig {
    HostRecord record;
    GateEffect fx{recordingHost};
    EditorSession session{fx};

    Rig() {
        gRecord = &record;
        fx.reportLatencyChange();  // the host knows the latency as it starts
        // The session treats gestures differently without a window: a run closes at its first
        // change, and Lookahead's latency is not told. Tests start with the window open and close
        // it on purpose where they need the other behaviour.
        session.setWindowOpen(true);
        // Whatever the setup itself reported is dropped, so a test sees its own calls and nothing
        // else.
        record.calls.clear();
    }
    // The body of a destructor runs before the members are destroyed, so host calls made while the
    // session and the effect go away find no record.
    ~Rig() { gRecord = nullptr; }
    // Reading empties the list, so a second check covers what happened since the first. Tests also
    // call it just to discard the calls of their preparation.
    std::string calls() {
        std::string text = joined(record.calls);
        record.calls.clear();
        return text;
    }
    std::vector<int32_t> current() const {
        std::vector<int32_t> v(kNumParams);
        for (int32_t i = 0; i < kNumParams; ++i) v[i] = fx.getControl(i);
        return v;
    }
};

std::vector<int32_t> defaults() {
    std::vector<int32_t> v(kNumParams);
    for (int32_t i = 0; i < kNumParams; ++i) v[i] = kParamTable[i].defaultValue;
    return v;
}

// ---- Undo and setups, as scripts ---------------------------------------------

// One step of a script. Edits go straight into the effect (silently), with
// the undo step an editor's control makes first.
enum Op { kEdit, kCommandStep, kUndo, kStart, kSwitch, kSelect, kCopyTo, kCopyFrom };
// One shape serves all operations; those that need no argument ignore the fields. The plain
// defaults let op() build a step from the operation alone.
struct Step {
    Op op;
    int32_t a = 0;  // kEdit: the control's tag; kSelect: the setup
    int32_t index = 0, value = 0;  // kEdit
};

// Plays a script in order against one Rig, without checking anything between the steps; the tables
// state the result after the last one.
void run(Rig& rig, const std::vector<Step>& script) {
    for (const Step& s : script) {
        switch (s.op) {
        case kEdit:
            // The step is marked before the value is stored, because the snapshot has to hold the
            // values from before the edit. In the other order Undo would bring back the edited
            // value.
            rig.session.markUndo(s.a);
            rig.fx.setControl(s.index, s.value);
            break;
        case kCommandStep: rig.session.markUndo(kUndoTagCommand); break;
        case kUndo: rig.session.undo(); break;
        case kStart: rig.session.start(); break;
        case kSwitch: rig.session.switchSetup(); break;
        case kSelect: rig.session.selectSetup(s.a); break;
        case kCopyTo: rig.session.copyToOtherSetup(); break;
        case kCopyFrom: rig.session.copyFromOtherSetup(); break;
        }
    }
}

Step edit(int32_t tag, int32_t index, int32_t value) { return Step{kEdit, tag, index, value}; }
Step op(Op o, int32_t a = 0) { return Step{o, a}; }

// What matters to the undo rules is that the tags differ and are not negative: a changed tag
// starts a new step, a repeated one continues the last.
constexpr int32_t kTagThreshold = 10005, kTagRelease = 10010, kTagOutput = 10019;

// Undo exchanges the current values with the snapshot, which is why a second Undo redoes. The
// table checks both sides of that exchange, and the tag that decides whether the next edit saves
// again.
TEST(EditorSession, UndoStepsAndTags) {
    struct Case {
        const char* what;
        std::vector<Step> script;
        int32_t threshold, release;          // current values afterwards
        int32_t undoThreshold, undoRelease;  // the snapshot afterwards
        int32_t tag;
    };
    // Take Threshold, then Release, then Undo. The first edit saves -600/200, the second has
    // another tag and saves -300/200, and Undo swaps that with the current -300/900. In the case
    // after Undo, the tag is still Threshold's, so the edit to -250 saves nothing and the snapshot
    // stays at -300 until the next Undo. The tag -1 saves nothing but is still remembered.
    const Case cases[] = {
        {"Undo right after the start changes nothing", {op(kStart), op(kUndo)}, -600, 200, -600, 200,
         kUndoTagCommand},
        {"a drag of one control is one step", {op(kStart), edit(kTagThreshold, kThreshold, -500),
          edit(kTagThreshold, kThreshold, -400), edit(kTagThreshold, kThreshold, -300), op(kUndo)},
         -600, 200, -300, 200, kTagThreshold},
        {"Threshold, then Release, then Undo: only Release returns",
         {op(kStart), edit(kTagThreshold, kThreshold, -300), edit(kTagRelease, kRelease, 900), op(kUndo)}, -300,
         200, -300, 900, kTagRelease},
        {"Undo twice redoes", {op(kStart), edit(kTagThreshold, kThreshold, -300), edit(kTagRelease, kRelease, 900),
          op(kUndo), op(kUndo)}, -300, 900, -300, 200, kTagRelease},
        {"a command always saves, and the next edit saves again",
         {op(kStart), edit(kTagOutput, kOutput, -10), edit(kTagThreshold, kThreshold, -300), op(kCommandStep),
          edit(kTagThreshold, kThreshold, -200), op(kCommandStep), edit(kTagThreshold, kThreshold, -100), op(kUndo)},
         -200, 200, -100, 200, kTagThreshold},
        {"an edit of the same control after Undo saves no step",
         {op(kStart), edit(kTagThreshold, kThreshold, -300), op(kUndo), edit(kTagThreshold, kThreshold, -250),
          op(kUndo)}, -300, 200, -250, 200, kTagThreshold},
        {"a negative tag other than the command's saves nothing",
         {op(kStart), edit(-1, kThreshold, -300), op(kUndo)}, -600, 200, -300, 200, -1},
    };
    for (const Case& c : cases) {
        Rig rig;
        run(rig, c.script);
        EXPECT_EQ(c.threshold, rig.fx.getControl(kThreshold)) << c.what;
        EXPECT_EQ(c.release, rig.fx.getControl(kRelease)) << c.what;
        EXPECT_EQ(c.undoThreshold, rig.fx.editorMemory.undoControls[kThreshold]) << c.what;
        EXPECT_EQ(c.undoRelease, rig.fx.editorMemory.undoControls[kRelease]) << c.what;
        EXPECT_EQ(c.tag, rig.fx.editorMemory.undoTag) << c.what;
        EXPECT_EQ("", rig.calls()) << c.what << ": undo stores silently";
    }
}

// The session keeps the current setup in the effect and the other one in editorMemory.otherSetup,
// and switching exchanges them. The button and Copy to the other setup leave the undo step alone;
// the menu's choice and Copy from the other setup record one first.
TEST(EditorSession, SetupsAAndB) {
    struct Case {
        const char* what;
        std::vector<Step> script;
        int32_t active;
        const char* name;
        int32_t threshold, otherThreshold;  // current setup's and the other's
        int32_t undoThreshold, tag;
    };
    // In the Undo after a menu switch, selecting B saves -200 and then exchanges the setups,
    // leaving -600 current and -200 in the other. Undo swaps -600 with the saved -200, so both
    // setups end at -200 while B stays active.
    const Case cases[] = {
        {"after the start B equals A", {op(kStart), op(kSwitch)}, 1, "Setup B", -600, -600, -600, kUndoTagCommand},
        {"the button switches back and forth without an undo step",
         {op(kStart), op(kSwitch), edit(kTagThreshold, kThreshold, -100), op(kSwitch)}, 0, "Setup A", -600, -100,
         -600, kTagThreshold},
        {"Copy to B makes B equal A",
         {op(kStart), op(kSwitch), edit(kTagThreshold, kThreshold, -100), op(kSwitch), op(kCopyTo), op(kSwitch)}, 1,
         "Setup B", -600, -600, -600, kTagThreshold},
        {"the menu's current setup records a step and changes nothing",
         {op(kStart), edit(kTagThreshold, kThreshold, -200), op(kSelect, 0)}, 0, "Setup A", -200, -600, -200,
         kUndoTagCommand},
        {"the menu's other setup records a step and switches",
         {op(kStart), edit(kTagThreshold, kThreshold, -200), op(kSelect, 1)}, 1, "Setup B", -600, -200, -200,
         kUndoTagCommand},
        {"Undo after a menu switch brings the values back, not the setup",
         {op(kStart), edit(kTagThreshold, kThreshold, -200), op(kSelect, 1), op(kUndo)}, 1, "Setup B", -200, -200,
         -600, kUndoTagCommand},
        {"Copy from the other setup records a step and keeps the current setup",
         {op(kStart), op(kSwitch), edit(kTagThreshold, kThreshold, -50), op(kSwitch), op(kCopyFrom)}, 0, "Setup A",
         -50, -50, -600, kUndoTagCommand},
    };
    for (const Case& c : cases) {
        Rig rig;
        run(rig, c.script);
        EXPECT_EQ(c.active, rig.session.activeSetup()) << c.what;
        EXPECT_STREQ(c.name, rig.session.activeSetupName()) << c.what;
        EXPECT_EQ(c.threshold, rig.fx.getControl(kThreshold)) << c.what;
        EXPECT_EQ(c.otherThreshold, rig.fx.editorMemory.otherSetup[kThreshold]) << c.what;
        EXPECT_EQ(c.undoThreshold, rig.fx.editorMemory.undoControls[kThreshold]) << c.what;
        EXPECT_EQ(c.tag, rig.fx.editorMemory.undoTag) << c.what;
        EXPECT_EQ("", rig.calls()) << c.what << ": setups store silently";
    }
}

// ---- Values that are reported -------------------------------------------------

// begin, report, end of every parameter in order, with the values given.
std::string oneGestureEach(const std::vector<int32_t>& values) {
    // The list given must have kNumParams entries, as it is indexed without a check. With the
    // defaults the text begins "B0 A0=0 E0 B1 A1=301 E1": one bracket is closed before the next
    // begins.
    std::vector<std::string> calls;
    for (int32_t i = 0; i < kNumParams; ++i) {
        calls.push_back("B" + std::to_string(i));
        calls.push_back("A" + std::to_string(i) + "=" + std::to_string(values[i]));
        calls.push_back("E" + std::to_string(i));
    }
    return joined(calls);
}

// Reset is one command to the user but a separate gesture for each parameter to the host. What it
// must leave alone is checked too: bypass, the active setup and the other setup's values.
TEST(EditorSession, ResetReportsEveryDefaultInOrderAndLeavesTheRest) {
    Rig rig;
    rig.session.start();
    // Each number differs from its parameter's default, so a parameter that Reset skipped would
    // show up.
    std::vector<int32_t> edited = {5, 200, -100, 50, 20, 900, -100, 1, 2, 50, 2000, -30, 1, 100};
    for (int32_t i = 0; i < kNumParams; ++i) rig.fx.setControl(i, edited[i]);
    rig.fx.setBypass(true);
    rig.session.switchSetup();  // B current, A (the edits) the other
    // Setup B still held the values from the start, so the edits are stored again for Reset to
    // have something to undo in the current setup.
    for (int32_t i = 0; i < kNumParams; ++i) rig.fx.setControl(i, edited[i]);
    // The edited Lookahead of 100 was stored silently. The host has to know that latency first, or
    // going back to 0 would be no change to it and the final "L" would not come.
    rig.fx.reportLatencyChange();
    rig.calls();

    rig.session.reset(0, nullptr);
    // The numbers are written out as well as read from the table, so a changed default is noticed
    // here.
    const std::vector<int32_t> expected = {0, 301, -600, 10, 10, 200, -401, 0, 0, 0, 1000, 0, 0, 0};
    EXPECT_EQ(expected, defaults()) << "the Reset values are the table's defaults";
    EXPECT_EQ(expected, rig.current());
    const std::string calls = rig.calls();
    // A Lookahead back to 0 changes the latency: the host hears of it after its gesture.
    EXPECT_EQ(oneGestureEach(expected) + " L", calls);
    EXPECT_TRUE(rig.fx.bypassed());
    EXPECT_EQ(1, rig.session.activeSetup());
    EXPECT_EQ(edited[kThreshold], rig.fx.editorMemory.otherSetup[kThreshold]);
    EXPECT_EQ(kUndoTagCommand, rig.fx.editorMemory.undoTag);
    // One snapshot holds all the edited values, so a single Undo takes back the whole Reset.
    for (int32_t i = 0; i < kNumParams; ++i) EXPECT_EQ(edited[i], rig.fx.editorMemory.undoControls[i]) << i;
}

// A text is applied if it yields at least one number. Then all parameters are set and reported,
// and one undo step is recorded; a refused text must leave values, tag and host untouched.
TEST(EditorSession, PresetTexts) {
    const std::vector<int32_t> d = defaults();
    struct Case {
        const char* text;
        bool applied;
        std::vector<int32_t> values;  // afterwards; empty: as before
    };
    // Reading stops at the first thing that is not a number: "12,x,5" gives 12 for the first
    // parameter and defaults for the rest, and the 5 is not used. In the clamped row -700 becomes
    // -600, 5 becomes 0 and 999 becomes 400.
    const Case cases[] = {
        {"10,250,-300,20,30,400,-200,1,2,60,3000,-20,1,40", true,
         {10, 250, -300, 20, 30, 400, -200, 1, 2, 60, 3000, -20, 1, 40}},
        // Each value is clamped into its parameter's range.
        {"0,301,-700,10,10,200,-401,0,0,0,1000,5,0,999", true, {0, 301, -600, 10, 10, 200, -401, 0, 0, 0, 1000, 0, 0,
                                                                  400}},
        // Missing numbers at the end take their defaults, whatever was set before.
        {"7,200,-100", true, {7, 200, -100, d[3], d[4], d[5], d[6], d[7], d[8], d[9], d[10], d[11], d[12], d[13]}},
        {"12,x,5", true, {12, d[1], d[2], d[3], d[4], d[5], d[6], d[7], d[8], d[9], d[10], d[11], d[12], d[13]}},
        // No number at all: no preset; nothing changes and no step is recorded.
        {"", false, {}},
        {"garbage", false, {}},
        {nullptr, false, {}},
    };
    for (const Case& c : cases) {
        // A null character pointer must not be streamed into a failure message, so a readable word
        // stands in for it.
        const char* shown = c.text ? c.text : "(null)";
        Rig rig;
        rig.session.start();
        // None of these equals its default, which lets the test tell a missing number set to its
        // default from a value merely left as it was.
        const std::vector<int32_t> before = {1, 100, -50, 5, 5, 50, -50, 1, 1, 10, 500, -5, 1, 10};
        for (int32_t i = 0; i < kNumParams; ++i) rig.fx.setControl(i, before[i]);
        // This leaves a tag other than the command's, so a refused text that recorded a step would
        // be seen by the changed tag.
        rig.session.markUndo(kTagThreshold);
        rig.calls();

        EXPECT_EQ(c.applied, rig.session.applyPresetText(c.text, 0, nullptr)) << shown;
        const std::vector<int32_t> after = c.applied ? c.values : before;
        EXPECT_EQ(after, rig.current()) << shown;
        EXPECT_EQ(c.applied ? kUndoTagCommand : kTagThreshold, rig.fx.editorMemory.undoTag) << shown;
        std::string calls = rig.calls();
        if (!c.applied) {
            EXPECT_EQ("", calls) << shown;
            continue;
        }
        for (int32_t i = 0; i < kNumParams; ++i) EXPECT_EQ(before[i], rig.fx.editorMemory.undoControls[i]) << shown;
        // Whether a latency report follows depends on the Lookahead the text sets, and it is not
        // the subject here, so it is cut off. The size test comes first because the unsigned
        // subtraction would wrap on a shorter text.
        if (calls.size() > 2 && calls.compare(calls.size() - 2, 2, " L") == 0) calls.resize(calls.size() - 2);
        EXPECT_EQ(oneGestureEach(after), calls) << shown;
    }
}

TEST(EditorSession, CurrentValuesAsPresetText) {
    struct Case {
        std::vector<int32_t> values;
        const char* text;
    };
    // The second row is made of values at the ends of their ranges, which must come back
    // unclamped. Its first two, 301 and 1, also show that a preset text is not held to the limit
    // between Lowcut and Highcut.
    const Case cases[] = {
        {defaults(), "0,301,-600,10,10,200,-401,0,0,0,1000,0,0,0"},
        {{301, 1, 0, 9999, 2500, 4000, 0, 1, 2, 200, 16000, -300, 1, 400},
         "301,1,0,9999,2500,4000,0,1,2,200,16000,-300,1,400"},
    };
    for (const Case& c : cases) {
        Rig rig;
        for (int32_t i = 0; i < kNumParams; ++i) rig.fx.setControl(i, c.values[i]);
        char text[1024];
        rig.session.currentPresetText(text, sizeof(text));
        EXPECT_STREQ(c.text, text);
        // And back: the text gives the same values.
        Rig other;
        // The second Rig starts from the defaults, so the second row's values can only have come
        // from the text. The test stops if the text is refused, since the comparison would then
        // mean nothing.
        ASSERT_TRUE(other.session.applyPresetText(text, 0, nullptr));
        EXPECT_EQ(c.values, other.current()) << c.text;
    }
}

// withinCrossing answers with the value an edit may use: Lowcut at most Highcut + 1, Highcut at
// least Lowcut - 1. With Highcut at 100, a wish for 150 gives 101. It does not clamp to the
// parameter's own range, so -700 for Threshold passes through.
TEST(EditorSession, LowcutNeverPassesHighcut) {
    struct Case {
        int32_t lowcut, highcut;  // as they are
        int32_t index, value, expected;
    };
    const Case cases[] = {
        {0, 301, kLowcut, 301, 301},    // Highcut off: the whole range
        {0, 100, kLowcut, 150, 101},    // at most Highcut + 1
        {0, 100, kLowcut, 102, 101},
        {0, 100, kLowcut, 101, 101},
        {0, 100, kLowcut, 40, 40},
        {120, 301, kHighcut, 50, 119},  // at least Lowcut - 1
        {120, 301, kHighcut, 118, 119},
        {120, 301, kHighcut, 119, 119},
        {120, 301, kHighcut, 200, 200},
        {0, 1, kHighcut, -5, -1},       // Lowcut off: -1 (the clamp then gives 1)
        {120, 100, kThreshold, -700, -700},  // other parameters pass
        {120, 100, -1, 7, 7},
    };
    for (const Case& c : cases) {
        Rig rig;
        rig.fx.setControl(kLowcut, c.lowcut);
        rig.fx.setControl(kHighcut, c.highcut);
        EXPECT_EQ(c.expected, rig.session.withinCrossing(c.index, c.value))
            << c.lowcut << "/" << c.highcut << " index " << c.index << " value " << c.value;
    }
}

TEST(EditorSession, EditFieldSteps) {
    struct Case {
        int32_t index, before, step, after;
        // These defaults are the off positions of both filters, so the crossing limit plays no
        // part unless a row sets them.
        int32_t lowcut = 0, highcut = 301;
    };
    // The sum 9999 + INT32_MAX does not fit in 32 bits, yet the expected result is the upper limit
    // and not a wrapped negative number. For Highcut, 301 - 300 is 1, which the limit raises to
    // 119 because Lowcut is at 120.
    const Case cases[] = {
        {kThreshold, -600, 5, -595},
        {kThreshold, -600, -5, -600},            // clamped
        {kThreshold, -1, INT32_MAX, 0},          // no wrap past the int range
        {kAttack, 9999, INT32_MAX, 9999},
        {kAttack, 0, INT32_MIN, 0},
        {kLowcut, 0, 200, 101, 0, 100},          // the crossing limit
        {kHighcut, 301, -300, 119, 120, 301},
        {kHighcut, 100, 0, 100, 0, 100},
    };
    for (const Case& c : cases) {
        Rig rig;
        rig.fx.setControl(kLowcut, c.lowcut);
        rig.fx.setControl(kHighcut, c.highcut);
        rig.fx.setControl(c.index, c.before);
        rig.session.applyStep(c.index, c.step, 0, 0, nullptr);
        EXPECT_EQ(c.after, rig.fx.getControl(c.index)) << c.index << ": " << c.before << " + " << c.step;
        const std::string i = std::to_string(c.index);
        // A step the clamp swallows is still reported: -600 with a step of -5 gives "B2 A2=-600",
        // with the bracket left open as a run.
        EXPECT_EQ("B" + i + " A" + i + "=" + std::to_string(c.after) + (c.step ? "" : " E" + i), rig.calls())
            << "a step other than 0 opens a run; a step of 0 alone is a change of its own";
    }
}

// ---- Gestures -----------------------------------------------------------------

// Two windows that may have the focus, and two controls of Threshold.
int gFocusA, gFocusB;
// The focus is compared by identity alone, so the addresses of two separate variables serve as
// windows.
const void* const kFocusA = &gFocusA;
const void* const kFocusB = &gFocusB;
// Both stand for controls of the same parameter, which lets the tests show that a held bracket
// belongs to the control that pressed it and not to the parameter.
constexpr int kField = 10004, kSlider = 10005;
// A run ends once this much time has passed since its last step, counted in the unit of the steps'
// now.
constexpr uint32_t kIdle = 400;

enum GestureOp { kDoOnce, kDoRunStep, kDoZeroStep, kDoHold, kDoRelease, kDoOnceOwn, kDoIdleCheck, kDoEndAll, kDoCloseWindow };
struct GestureStep {
    GestureOp op;
    uint32_t now = 0;
    const void* focus = kFocusA;
    int owner = kField;
    int32_t value = 0;
    int32_t index = kThreshold;
};

void play(Rig& rig, const GestureStep& s) {
    EditorSession& g = rig.session;
    switch (s.op) {
    // apply reports within whatever bracket is already open, so inside a drag it adds no begin or
    // end. applyOnce, used for kDoOnceOwn below, closes an open run first and then makes a bracket
    // of its own.
    case kDoOnce: g.apply(s.index, s.value, EditorSession::kGestureOnce, s.owner, s.now, s.focus); break;
    case kDoRunStep: g.apply(s.index, s.value, EditorSession::kGestureRun, s.owner, s.now, s.focus); break;
    case kDoZeroStep: g.applyStep(s.index, 0, s.owner, s.now, s.focus); break;
    case kDoHold: g.hold(s.index, s.owner, s.now, s.focus); break;
    case kDoRelease: g.release(s.index, s.owner); break;
    case kDoOnceOwn: g.applyOnce(s.index, s.value, s.owner, s.now, s.focus); break;
    case kDoIdleCheck: g.endIdleRuns(s.now, s.focus, kIdle); break;
    case kDoEndAll: g.endAll(); break;
    // This alone does not end an open bracket: a held drag stays open until its next change, which
    // then closes it.
    case kDoCloseWindow: g.setWindowOpen(false); break;
    }
}

// The index stays at Threshold; tests of another parameter change it on the returned step.
GestureStep at(GestureOp o, uint32_t now, int32_t value = 0, const void* focus = kFocusA, int owner = kField) {
    GestureStep s;
    s.op = o;
    s.now = now;
    s.value = value;
    s.focus = focus;
    s.owner = owner;
    return s;
}

// A bracket is in one of three states: none, a run that ends by idle time or a moved focus, or
// held from press to release. The table checks the host's calls together with the state left
// behind, as an unfinished bracket and a finished one may differ in the last call alone.
TEST(EditorSession, GestureBrackets) {
    struct Case {
        const char* what;
        std::vector<GestureStep> script;
        const char* calls;
        int open;  // the Threshold bracket afterwards
    };
    // The idle limit is exact: a check at 699 after the step at 300 is 399 later and keeps the
    // run, while 500 after 100 is 400 and ends it. Across the clock's wrap, 0x40 is 320 after
    // 0xFFFFFF00 and keeps the run; 0x190 is 656 after it and ends it.
    const Case cases[] = {
        {"a change of its own", {at(kDoOnce, 0, -100)}, "B2 A2=-100 E2", EditorSession::kGestureNone},
        {"a run stays open while its steps come in time",
         {at(kDoRunStep, 0, -500), at(kDoRunStep, 300, -490), at(kDoIdleCheck, 699), at(kDoRunStep, 699, -480),
          at(kDoIdleCheck, 1098)},
         "B2 A2=-500 A2=-490 A2=-480", EditorSession::kGestureRun},
        {"a run ends when no step came for the idle time",
         {at(kDoRunStep, 0, -500), at(kDoRunStep, 100, -490), at(kDoIdleCheck, 500)}, "B2 A2=-500 A2=-490 E2",
         EditorSession::kGestureNone},
        {"a run ends when the focus moves on", {at(kDoRunStep, 0, -500), at(kDoIdleCheck, 10, 0, kFocusB)},
         "B2 A2=-500 E2", EditorSession::kGestureNone},
        {"a run's step takes the focus it is made with",
         {at(kDoRunStep, 0, -500), at(kDoRunStep, 10, -490, kFocusB), at(kDoIdleCheck, 20, 0, kFocusB)},
         "B2 A2=-500 A2=-490", EditorSession::kGestureRun},
        {"the clock may wrap inside a run",
         {at(kDoRunStep, 0xFFFFFF00u, -500), at(kDoIdleCheck, 0x40), at(kDoIdleCheck, 0x190)}, "B2 A2=-500 E2",
         EditorSession::kGestureNone},
        {"a change of its own ends a run first", {at(kDoRunStep, 0, -500), at(kDoOnceOwn, 10, -200)},
         "B2 A2=-500 E2 B2 A2=-200 E2", EditorSession::kGestureNone},
        {"a step of 0 finishes a run", {at(kDoRunStep, 0, -500), at(kDoZeroStep, 10)}, "B2 A2=-500 A2=-500 E2",
         EditorSession::kGestureNone},
        {"a step of 0 on its own is a change of its own", {at(kDoZeroStep, 0)}, "B2 A2=-600 E2",
         EditorSession::kGestureNone},
        {"a drag is held from the press to the release",
         {at(kDoHold, 0, 0, kFocusA, kSlider), at(kDoRunStep, 1, -500, kFocusA, kSlider),
          at(kDoIdleCheck, 5000, 0, kFocusB), at(kDoRunStep, 5001, -400, kFocusA, kSlider),
          at(kDoRelease, 5002, 0, kFocusA, kSlider)},
         "B2 A2=-500 A2=-400 E2", EditorSession::kGestureNone},
        {"only the control that holds the drag ends it",
         {at(kDoHold, 0, 0, kFocusA, kSlider), at(kDoRelease, 1, 0, kFocusA, kField)}, "B2",
         EditorSession::kGestureHeld},
        {"a press takes over a run without a new begin",
         {at(kDoRunStep, 0, -500), at(kDoHold, 5, 0, kFocusA, kSlider), at(kDoIdleCheck, 5000),
          at(kDoRelease, 5001, 0, kFocusA, kSlider)},
         "B2 A2=-500 E2", EditorSession::kGestureNone},
        {"inside a drag a change of its own only reports",
         {at(kDoHold, 0, 0, kFocusA, kSlider), at(kDoOnce, 1, -300)}, "B2 A2=-300", EditorSession::kGestureHeld},
        {"a value beyond the range is stored clamped before it is reported", {at(kDoOnce, 0, -9000)},
         "B2 A2=-600 E2", EditorSession::kGestureNone},
        {"the window's end closes every bracket", {at(kDoHold, 0, 0, kFocusA, kSlider), at(kDoEndAll, 0)}, "B2 E2",
         EditorSession::kGestureNone},
        {"without a window a run closes at once", {at(kDoCloseWindow, 0), at(kDoRunStep, 0, -500)}, "B2 A2=-500 E2",
         EditorSession::kGestureNone},
        {"without a window a drag closes at its first change",
         {at(kDoHold, 0, 0, kFocusA, kSlider), at(kDoCloseWindow, 0), at(kDoRunStep, 1, -500, kFocusA, kSlider)},
         "B2 A2=-500 E2", EditorSession::kGestureNone},
    };
    for (const Case& c : cases) {
        Rig rig;
        for (const GestureStep& s : c.script) play(rig, s);
        EXPECT_EQ(c.calls, rig.calls()) << c.what;
        EXPECT_EQ(c.open, rig.session.gestureKind(kThreshold)) << c.what;
        // A held drag must not count as a run, although its steps are applied with the run kind.
        EXPECT_EQ(c.open == EditorSession::kGestureRun, rig.session.anyRun()) << c.what;
    }
}

TEST(EditorSession, BracketsOfParametersAreApart) {
    Rig rig;
    rig.session.apply(kThreshold, -500, EditorSession::kGestureRun, kField, 0, kFocusA);
    rig.session.hold(kRelease, 10011, 0, kFocusA);
    rig.session.apply(kRelease, 300, EditorSession::kGestureRun, 10011, 0, kFocusA);
    rig.session.endIdleRuns(1000, kFocusA, kIdle);  // the run ends, the drag stays
    // A complete gesture of a third parameter fits between, without closing Release's drag, whose
    // end comes from endAll below.
    rig.session.apply(kDepth, -100, EditorSession::kGestureOnce, 10012, 1000, kFocusA);
    EXPECT_EQ("B2 A2=-500 B5 A5=300 E2 B6 A6=-100 E6", rig.calls());
    rig.session.endAll();
    EXPECT_EQ("E5", rig.calls());
    // Bad indices are no parameter.
    rig.session.apply(-1, 5, EditorSession::kGestureOnce, 0, 0, kFocusA);
    // kNumParams is one past the last index, as -1 is one before the first. Neither may open a
    // bracket or reach the host.
    rig.session.apply(kNumParams, 5, EditorSession::kGestureOnce, 0, 0, kFocusA);
    rig.session.hold(kNumParams, 0, 0, kFocusA);
    rig.session.release(-1, 0);
    rig.session.applyStep(kNumParams, 5, 0, 0, kFocusA);
    EXPECT_EQ("", rig.calls());
}

// The latency follows the end of the gesture, so a drag through several values tells the host
// once. When the window goes, or is already closed, the session leaves the report to a later call.
TEST(EditorSession, LookaheadLatencyIsToldWhenItsGestureEnds) {
    struct Case {
        const char* what;
        std::vector<GestureStep> script;
        const char* calls;
    };
    // The step is taken by value, so at() can build it for Threshold and this turns the copy into
    // one for Lookahead and its own control.
    auto la = [](GestureStep s) {
        s.index = kLookahead;
        s.owner = 10022;
        return s;
    };
    const Case cases[] = {
        {"a change of its own", {la(at(kDoOnce, 0, 100))}, "B13 A13=100 E13 L"},
        {"a drag: once, at the release",
         {la(at(kDoHold, 0)), la(at(kDoRunStep, 1, 100)), la(at(kDoRunStep, 2, 200)), la(at(kDoRelease, 3))},
         "B13 A13=100 A13=200 E13 L"},
        {"a run: once, when it ends", {la(at(kDoRunStep, 0, 100)), la(at(kDoRunStep, 1, 120)), la(at(kDoIdleCheck, 900))},
         "B13 A13=100 A13=120 E13 L"},
        {"the window's end: not from here", {la(at(kDoHold, 0)), la(at(kDoRunStep, 1, 100)), la(at(kDoEndAll, 2))},
         "B13 A13=100 E13"},
        {"no window: not from here", {la(at(kDoCloseWindow, 0)), la(at(kDoOnce, 0, 100))}, "B13 A13=100 E13"},
    };
    for (const Case& c : cases) {
        Rig rig;
        for (const GestureStep& s : c.script) play(rig, s);
        EXPECT_EQ(c.calls, rig.calls()) << c.what;
        // The holds are all released: the change reaches the host at the next report.
        rig.fx.reportLatencyChange();
        // Whether this report produced a call depends on the case, as some have told the host
        // already, so it is discarded.
        rig.calls();
        rig.fx.setControl(kLookahead, 0);
        rig.fx.reportLatencyChange();
        // All cases end with a Lookahead above 0 that the host now knows, so going back to 0 must
        // give exactly one report. A hold left over from the gesture would suppress it.
        EXPECT_EQ("L", rig.calls()) << c.what;
    }
}

// A host that calls back into the plug-in from inside its callbacks.
TEST(EditorSession, HostCallingBackInsideItsCallbacks) {
    struct Case {
        const char* what;
        int32_t opcode;                             // inside which call, the first time
        std::function<void(EditorSession&)> act;    // what the host does there
        const char* calls;
    };
    // When the begin's callback closes the bracket, the change finds it gone and opens another,
    // hence "B2 E2 B2". When a press arrives inside the report, the bracket has become a drag, so
    // the single change no longer ends it and no "E2" follows.
    const Case cases[] = {
        // The report never falls outside a bracket: a second begin.
        {"closes the bracket inside the begin", audioMasterBeginEdit, [](EditorSession& s) { s.endAll(); },
         "B2 E2 B2 A2=-100 E2"},
        // The editor's window goes from inside the begin: the change still
        // gets its bracket, closed at once.
        {"closes the window inside the begin", audioMasterBeginEdit,
         [](EditorSession& s) {
             // The bracket whose begin is still being delivered is ended first, so the host gets
             // its end before the session is told that the window is closed.
             s.endAll();
             s.setWindowOpen(false);
         },
         "B2 E2 B2 A2=-100 E2"},
        // A drag pressed while the change is reported takes the bracket over.
        {"a press arrives inside the report", audioMasterAutomate,
         [](EditorSession& s) { s.hold(kThreshold, kSlider, 0, kFocusA); }, "B2 A2=-100"},
        // A later step stored inside the report: the end follows it.
        {"a step arrives inside the report", audioMasterAutomate,
         [](EditorSession& s) { s.apply(kThreshold, -50, EditorSession::kGestureRun, kSlider, 0, kFocusA); },
         "B2 A2=-100 A2=-50 E2"},
    };
    for (const Case& c : cases) {
        Rig rig;
        bool done = false;
        rig.record.inside = [&](int32_t opcode, int32_t) {
            if (done || opcode != c.opcode) return;
            // The flag is set before acting because the action itself leads to more host calls.
            // Otherwise the second begin would be closed again in the same way, without end.
            done = true;
            c.act(rig.session);
        };
        rig.session.apply(kThreshold, -100, EditorSession::kGestureOnce, kField, 0, kFocusA);
        // The hook refers to the local flag, which is destroyed before the Rig, so it is taken out
        // while both still exist.
        rig.record.inside = nullptr;
        EXPECT_EQ(c.calls, rig.calls()) << c.what;
    }
}

}  // namespace

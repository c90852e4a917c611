// Controls to parameters: the value texts both ways, slider drags, field
// steps and typed values reaching the host, the undo-step rule, the limits
// between the two filters, double-click defaults and the parameter buttons.
#include "editor_fixture.h"

#include <functional>

using namespace editortest;

namespace {

// Each test gets its own plugin instance with the editor open. The report list is emptied last in
// SetUp, so what opening and the first tick may have reported is not counted by the tests.
class EditorBinding : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_NE(nullptr, plugin.effect);
        ASSERT_TRUE(plugin.openEditor());
        plugin.tick();  // the first-tick initialisation is behind us
        automations().clear();
    }
    // Keeps the order of arrival, which lets tests check the first and last report of one
    // parameter while ignoring the others.
    std::vector<Automation> reportsFor(int32_t index) const {
        std::vector<Automation> found;
        for (const Automation& a : automations())
            if (a.index == index) found.push_back(a);
        return found;
    }
    Instance plugin;
};

}  // namespace

TEST(EditorText, FormatTenths) {
    struct Case {
        int32_t value, floor;
        const char* text;
    };
    // Values are in tenths. A value equal to the floor reads "-Inf.", while one step above it is
    // an ordinary number: with floor -401, -400 gives "-40.0". -5 checks that the sign survives
    // when the whole part is 0, and INT32_MIN + 1 is the lowest value whose negation still fits in
    // 32 bits.
    const Case cases[] = {
        {-600, -9999, "-60.0"}, {5, -9999, "0.5"},         {-5, -9999, "-0.5"},   {0, -9999, "0.0"},
        {-401, -401, "-Inf."},  {-400, -401, "-40.0"},     {-9999, -9999, "-Inf."}, {9999, -9999, "999.9"},
        {INT32_MIN + 1, INT32_MIN, "-214748364.7"},
    };
    for (const Case& c : cases) {
        char text[32];
        formatTenths(c.value, c.floor, text, sizeof(text));
        EXPECT_STREQ(c.text, text) << c.value;
    }
}

TEST(EditorText, ParseFixed) {
    struct Case {
        const char* text;
        int decimals;
        int32_t value;
    };
    // The result is scaled by ten for each decimal asked for. Surplus digits are cut, not rounded,
    // and missing ones count as 0: "12.34" with one decimal is 123, "1.5" with two is 150. Reading
    // ends at the first character that doesn't fit, so "1.x5" keeps only the 1, and a leading plus
    // yields 0.
    const Case cases[] = {
        {"12.34", 1, 123},   {"-12.34", 1, -123}, {"  7", 1, 70},     {"7.", 1, 70},      {"7.x9", 1, 70},
        {".5", 1, 5},        {"-", 1, 0},         {"OFF", 1, 0},      {"12.34", 0, 12},   {"1.5", 2, 150},
        {"1.x5", 2, 100},    {"3ms", 0, 3},       {"+3", 0, 0},       {"", 1, 0},
        // Long digit strings saturate instead of wrapping round.
        {"99999999999999999999", 0, INT32_MAX},  {"-99999999999999999999", 1, -INT32_MAX},
        {"214748364.7", 1, INT32_MAX},           {"214748365", 1, INT32_MAX},
    };
    for (const Case& c : cases) EXPECT_EQ(c.value, parseFixed(c.text, c.decimals)) << '"' << c.text << '"';
}

TEST(EditorText, TypedTextToControlValue) {
    struct Case {
        int id;
        const char* text;
        int32_t clamped;
    };
    // Filter texts are frequencies that map to slider positions, and the two filters are one
    // position apart: "1000" is 171 for Lowcut but 170 for Highcut. "OFF" gives each filter its
    // lowest position, which for Highcut is 1, not the 301 that a typed 20232 reaches.
    const Case cases[] = {
        {kIdLowcutEdit, "0", 0},           {kIdLowcutEdit, "OFF", 0},       {kIdLowcutEdit, "20", 1},
        {kIdLowcutEdit, "1000", 171},      {kIdLowcutEdit, "-5", 0},        {kIdHighcutEdit, "OFF", 1},
        {kIdHighcutEdit, "20232", 301},    {kIdHighcutEdit, "20231", 300},  {kIdHighcutEdit, "1000", 170},
        {kIdThresholdEdit, "12.34", 0},    {kIdThresholdEdit, "-12.34", -123},
        {kIdDepthEdit, "-Inf.", -401},     {kIdDepthEdit, "-INF.", -401},   {kIdDepthEdit, "-inf.", -401},
        {kIdDepthEdit, "-20", -200},       {kIdAttackEdit, "0.75", 7},      {kIdHoldEdit, "250.9", 250},
        {kIdPunchTuneEdit, "99999999999", 16000},                          {kIdOutputEdit, "-3.5", -35},
        {kIdLookaheadEdit, "10", 100},      {kIdLookaheadEdit, "0.35", 3},
        // Release and PunchTune in whole units, PunchLevel in tenths.
        {kIdReleaseEdit, "250", 250},      {kIdReleaseEdit, "250.9", 250},  {kIdReleaseEdit, "3", 5},
        {kIdPunchTuneEdit, "440.5", 440},  {kIdPunchLevelEdit, "1.5", 15},  {kIdPunchLevelEdit, "12", 120},
        {kIdPunchLevelEdit, "-3", 0},
    };
    for (const Case& c : cases) {
        const int32_t index = parameterOfControlId(c.id);
        // The conversion alone may leave the parameter's range, so the limits are applied here:
        // "12.34" for Threshold becomes 123 and then 0, and "3" for Release is raised to 5.
        EXPECT_EQ(c.clamped, clampControl(index, editTextToControl(c.id, c.text))) << c.id << " \"" << c.text << '"';
    }
}

// Threshold starts at -600 and rises by one tenth per pixel, so the moves to 75 and 72 give -595
// and -592. Pressing and releasing the button add no report of their own.
TEST_F(EditorBinding, SliderDragReachesTheHost) {
    HWND slider = plugin.control(kIdThresholdSlider);
    SetCursorPos(640, 512);
    SendMessageA(slider, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(9, 80));
    SendMessageA(slider, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(9, 75));  // 5 pixels up
    SendMessageA(slider, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(9, 72));  // 3 more
    SendMessageA(slider, WM_LBUTTONUP, 0, MAKELPARAM(9, 72));
    pump();
    std::vector<Automation> reports = reportsFor(kThreshold);
    ASSERT_EQ(2u, reports.size());
    EXPECT_EQ(-595, reportedControl(reports[0]));
    EXPECT_EQ(-592, reportedControl(reports[1]));
    // The host receives a normalized value: -592 lies 8 steps above the minimum in a range of 600.
    EXPECT_FLOAT_EQ(8.0f / 600.0f, reports[1].value);
    EXPECT_EQ(-592, plugin.value(kThreshold));
    EXPECT_EQ("-59.2", plugin.text(kIdThresholdEdit));
    // The drag must not have reported any other parameter.
    EXPECT_EQ(automations().size(), reports.size());
}

TEST_F(EditorBinding, FieldStepReachesTheHost) {
    HWND field = plugin.control(kIdAttackEdit);
    SendMessageA(field, WM_KEYDOWN, VK_UP, 0);  // posts a step of +1
    // The step is a posted message, so nothing reaches the host until the queue is pumped. Attack
    // starts at 10, which makes one step 11, shown as "1.1".
    pump();
    ASSERT_EQ(1u, automations().size());
    EXPECT_EQ(kAttack, automations()[0].index);
    EXPECT_EQ(11, reportedControl(automations()[0]));
    EXPECT_EQ("1.1", plugin.text(kIdAttackEdit));
    EXPECT_EQ(11, (int)SendMessageA(plugin.control(kIdAttackSlider), SLDM_GETPOS, 0, 0));
}

// undoControls holds all control values from before the current run of edits, and undoTag the id
// of the control that began it. A new snapshot is taken only when an edit comes from a different
// control.
TEST_F(EditorBinding, OneUndoStepPerRunOfEditsOfOneControl) {
    GateEffect* g = plugin.gate();
    plugin.sliderMoved(kIdThresholdSlider, -500);
    EXPECT_EQ(-600, g->editorMemory.undoControls[kThreshold]);
    EXPECT_EQ(kIdThresholdSlider, g->editorMemory.undoTag);
    plugin.sliderMoved(kIdThresholdSlider, -400);
    plugin.sliderMoved(kIdThresholdSlider, -300);
    EXPECT_EQ(-600, g->editorMemory.undoControls[kThreshold]);  // still the state before the drag

    // Another control starts a new step that holds the Threshold edit.
    plugin.fieldStep(kIdReleaseEdit, 5);
    // The snapshot covers every parameter, not just the one being edited: it has Threshold after
    // its drag, -300, and Release before its first step, 200.
    EXPECT_EQ(-300, g->editorMemory.undoControls[kThreshold]);
    EXPECT_EQ(200, g->editorMemory.undoControls[kRelease]);
    plugin.fieldStep(kIdReleaseEdit, 5);
    // Release went from 200 to 205 to 210, but the second step belongs to the same run and leaves
    // the snapshot alone.
    EXPECT_EQ(200, g->editorMemory.undoControls[kRelease]);
    EXPECT_EQ(210, plugin.value(kRelease));
    // A step of 0 (sent when a field loses the focus) records nothing.
    plugin.fieldStep(kIdThresholdEdit, 0);
    EXPECT_EQ(kIdReleaseEdit, g->editorMemory.undoTag);
    // The slider and the field of one parameter are different controls.
    plugin.sliderMoved(kIdReleaseSlider, 300);
    // The slider opens a new run, so the snapshot moves up to the 210 that the field steps left
    // behind.
    EXPECT_EQ(210, g->editorMemory.undoControls[kRelease]);
}

// Lowcut may go at most one position above Highcut, and Highcut at most one below Lowcut. At that
// point both stand for the same frequency, since their positions are offset by one.
TEST_F(EditorBinding, LowcutNeverPassesHighcut) {
    GateEffect* g = plugin.gate();
    g->setControl(kHighcut, 100);
    g->setControl(kLowcut, 50);
    plugin.sliderMoved(kIdLowcutSlider, 301);
    // With Highcut at 100 the request for 301 stops at 101.
    EXPECT_EQ(101, plugin.value(kLowcut));
    plugin.sliderMoved(kIdHighcutSlider, 1);
    EXPECT_EQ(100, plugin.value(kHighcut));  // at least Lowcut - 1
    // 101 + 40 would be 141; the field obeys the same limit as the slider.
    plugin.fieldStep(kIdLowcutEdit, 40);
    EXPECT_EQ(101, plugin.value(kLowcut));
    plugin.fieldStep(kIdHighcutEdit, -17504);  // Home
    EXPECT_EQ(100, plugin.value(kHighcut));
    // With Lowcut at 0 the limit no longer holds Highcut back, so the next Home step takes it down
    // to its own minimum of 1.
    plugin.fieldStep(kIdLowcutEdit, -17504);
    EXPECT_EQ(0, plugin.value(kLowcut));
    plugin.fieldStep(kIdHighcutEdit, -17504);
    EXPECT_EQ(1, plugin.value(kHighcut));
    EXPECT_EQ(0, (int)SendMessageA(plugin.control(kIdLowcutSlider), SLDM_GETPOS, 0, 0));

    // A typed value is first applied as typed, then brought within the limit
    // by the step of 0 that follows the commit: two reports to the host.
    g->setControl(kHighcut, 100);
    g->setControl(kLowcut, 0);
    // Cleared after the direct changes, so that the count below covers the typed value alone.
    automations().clear();
    ASSERT_TRUE(plugin.type(kIdLowcutEdit, "20000"));
    std::vector<Automation> reports = reportsFor(kLowcut);
    ASSERT_EQ(2u, reports.size());
    EXPECT_EQ(301, reportedControl(reports[0]));
    EXPECT_EQ(101, reportedControl(reports[1]));
    EXPECT_EQ(101, plugin.value(kLowcut));
    // The field shows the frequency of the limited position, not the 20000 that was typed.
    EXPECT_EQ(std::to_string(lowcutFrequency(101)), plugin.text(kIdLowcutEdit));
}

TEST_F(EditorBinding, TypedTexts) {
    struct Case {
        int id;
        const char* typed;
        int32_t value;
        const char* shown;
    };
    // The field is rewritten from the stored value after a commit and doesn't echo the typing:
    // "1000" becomes position 171, whose frequency reads "1002", and "abc" in Hold reads "0".
    const Case cases[] = {
        {kIdThresholdEdit, "12.34", 0, "0.0"},      {kIdThresholdEdit, "-12.34", -123, "-12.3"},
        {kIdLowcutEdit, "OFF", 0, "OFF"},           {kIdLowcutEdit, "1000", 171, "1002"},
        {kIdLowcutEdit, "0", 0, "OFF"},             {kIdHighcutEdit, "20232", 301, "OFF"},
        {kIdDepthEdit, "-inf.", -401, "-Inf."},     {kIdDepthEdit, "-12", -120, "-12.0"},
        {kIdDepthEdit, "-INF.", -401, "-Inf."},     {kIdHoldEdit, "abc", 0, "0"},
        {kIdPunchTuneEdit, "5", 20, "20"},         {kIdPunchTuneEdit, "440.5", 440, "440"},
        {kIdReleaseEdit, "250", 250, "250"},      {kIdReleaseEdit, "99.9", 99, "99"},
        {kIdPunchLevelEdit, "1.5", 15, "1.5"},    {kIdPunchLevelEdit, "7", 70, "7.0"},
        {kIdLookaheadEdit, "2.5", 25, "2.5"},     {kIdAttackEdit, "0.5", 5, "0.5"},
        {kIdHighcutEdit, "1000", 170, "1002"},
    };
    GateEffect* g = plugin.gate();
    g->setControl(kPunchMode, 2);  // both Punch fields take typing
    // The change of Punch mode was made on the host's side; the idle call lets the editor take it
    // over before typing starts.
    plugin.idle();
    const int32_t tagBefore = g->editorMemory.undoTag;
    for (const Case& c : cases) {
        ASSERT_TRUE(plugin.type(c.id, c.typed)) << c.typed;
        EXPECT_EQ(c.value, plugin.value(parameterOfControlId(c.id))) << c.typed;
        EXPECT_EQ(c.shown, plugin.text(c.id)) << c.typed;
    }
    EXPECT_EQ(tagBefore, g->editorMemory.undoTag);  // typed values record no undo step ...

    plugin.gate()->setControl(kOutput, -10);
    ASSERT_TRUE(plugin.type(kIdOutputEdit, "-6"));  // ... except Output
    EXPECT_EQ(-60, plugin.value(kOutput));
    // The snapshot holds the value from just before the commit. Its tag is the general command
    // tag, not the id of the Output field.
    EXPECT_EQ(-10, g->editorMemory.undoControls[kOutput]);
    EXPECT_EQ(kUndoTagCommand, g->editorMemory.undoTag);
}

TEST_F(EditorBinding, DoubleClickGivesTheDefault) {
    const int sliders[] = {kIdLowcutSlider, kIdHighcutSlider, kIdThresholdSlider, kIdAttackSlider, kIdHoldSlider,
                           kIdReleaseSlider, kIdDepthSlider, kIdOutputSlider, kIdLookaheadSlider};
    GateEffect* g = plugin.gate();
    for (int id : sliders) {
        const int32_t index = parameterOfControlId(id);
        // A known starting value, so the snapshot check below can tell that the undo step was
        // recorded before the default was applied.
        g->setControl(index, kParamTable[index].minValue + 3);
        // Sends the notification straight to the main window, so the test covers the editor's
        // response and not the slider's own detection of a double click.
        SendMessageA(plugin.main, SLDN_DBLCLK, (WPARAM)id, (LPARAM)plugin.control(id));
        EXPECT_EQ(kResetValues[index], plugin.value(index)) << id;
        EXPECT_EQ(kParamTable[index].minValue + 3, g->editorMemory.undoControls[index]) << id;
        EXPECT_EQ(kResetValues[index], (int)SendMessageA(plugin.control(id), SLDM_GETPOS, 0, 0)) << id;
    }
}

TEST_F(EditorBinding, ParameterButtons) {
    GateEffect* g = plugin.gate();
    const char* modes[] = {"Wide", "Tuned", "Off", "Wide"};
    for (int i = 0; i < 4; ++i) {
        plugin.click(kIdPunchModeButton);
        // The button cycles 0, 1, 2 and back to 0. Four clicks from Off give 1, 2, 0, 1, so the
        // wrap is covered as well. Level can be edited in both active modes, Tune only in mode 2.
        const int32_t mode = (i + 1) % 3;
        EXPECT_EQ(mode, plugin.value(kPunchMode));
        EXPECT_EQ(modes[i], plugin.text(kIdPunchModeButton));
        EXPECT_EQ(mode != 0, IsWindowEnabled(plugin.control(kIdPunchLevelEdit)) != FALSE) << mode;
        EXPECT_EQ(mode == 2, IsWindowEnabled(plugin.control(kIdPunchTuneEdit)) != FALSE) << mode;
    }
    plugin.click(kIdDuckButton);
    EXPECT_EQ(1, plugin.value(kDuck));
    EXPECT_EQ("Duck", plugin.text(kIdDuckButton));
    // The snapshot was taken before the press, when Duck was still 0.
    EXPECT_EQ(0, g->editorMemory.undoControls[kDuck]);
    plugin.click(kIdListenButton);
    EXPECT_EQ(1, plugin.value(kListen));
    EXPECT_EQ("Sidech.", plugin.text(kIdListenButton));
    EXPECT_EQ(1, g->editorMemory.undoControls[kDuck]);  // every press is a step of its own
    plugin.click(kIdListenButton);
    EXPECT_EQ("Audio", plugin.text(kIdListenButton));
    // Only a click counts: a press alone changes nothing.
    plugin.command(kIdDuckButton, BTNN_PRESSED);
    EXPECT_EQ(1, plugin.value(kDuck));
    std::vector<Automation> reports = reportsFor(kListen);
    ASSERT_EQ(2u, reports.size());
    EXPECT_EQ(0.0f, reports[1].value);
}

TEST_F(EditorBinding, ClickOnThePanelAbandonsTypedText) {
    HWND field = plugin.control(kIdThresholdEdit);
    SendMessageA(field, WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(5, 5));
    pump();
    // The double click opens an edit box as a child of the field, found by its fixed id. It exists
    // only while a value is being typed.
    HWND box = GetDlgItem(field, 4321);
    ASSERT_NE(nullptr, box);
    SetWindowTextA(box, "-20");
    // A click on the bare panel destroys the box without committing its text, so field and
    // parameter keep -60.0.
    SendMessageA(plugin.main, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(300, 290));
    pump();
    EXPECT_FALSE(IsWindow(box));
    EXPECT_EQ(-600, plugin.value(kThreshold));
    EXPECT_EQ("-60.0", plugin.text(kIdThresholdEdit));
    // "-20" would have been -200 in tenths; no report may carry it, not even one that was later
    // taken back.
    for (const Automation& a : automations()) EXPECT_NE(-200, reportedControl(a));
}

TEST_F(EditorBinding, ShownTexts) {
    // The value shown in a parameter's field or on its button, and the
    // position of its slider (if any), after a host-side change.
    struct Case {
        int32_t index, value;
        const char* shown;
    };
    // Lowcut n and Highcut n - 1 show the same frequency, as 151 and 150 do with "632", and their
    // OFF positions lie at opposite ends. Lowcut is still at 301 when Highcut is set to 150, so
    // these rows also show that the limit between the filters doesn't act on host-side changes.
    const Case cases[] = {
        {kLowcut, 0, "OFF"},          {kLowcut, 1, "20"},           {kLowcut, 151, "632"},
        {kLowcut, 301, "20000"},      {kHighcut, 301, "OFF"},       {kHighcut, 150, "632"},
        {kHighcut, 1, "20"},          {kHighcut, 300, "20000"},     {kHighcut, 230, "3991"},
        {kThreshold, -600, "-60.0"},  {kThreshold, -5, "-0.5"},     {kThreshold, 0, "0.0"},
        {kAttack, 0, "0.0"},          {kAttack, 5, "0.5"},          {kAttack, 9999, "999.9"},
        {kHold, 0, "0"},              {kHold, 2500, "2500"},        {kRelease, 5, "5"},
        {kRelease, 4000, "4000"},     {kDepth, -401, "-Inf."},      {kDepth, -400, "-40.0"},
        {kDepth, 0, "0.0"},           {kDuck, 0, "Normal"},         {kDuck, 1, "Duck"},
        {kPunchMode, 0, "Off"},       {kPunchMode, 1, "Wide"},      {kPunchMode, 2, "Tuned"},
        {kPunchLevel, 0, "0.0"},      {kPunchLevel, 15, "1.5"},     {kPunchLevel, 200, "20.0"},
        {kPunchTune, 20, "20"},       {kPunchTune, 16000, "16000"}, {kOutput, -300, "-30.0"},
        {kOutput, -35, "-3.5"},       {kOutput, 0, "0.0"},          {kListen, 0, "Audio"},
        {kListen, 1, "Sidech."},      {kLookahead, 0, "0.0"},       {kLookahead, 5, "0.5"},
        {kLookahead, 400, "40.0"},
    };
    // The parameters with a slider, whose id is one above the field's.
    const int32_t withSlider[] = {kLowcut, kHighcut, kThreshold, kAttack, kHold, kRelease, kDepth, kOutput, kLookahead};
    for (const Case& c : cases) {
        plugin.gate()->setControl(c.index, c.value);
        // setControl alone doesn't bring the window up to date here; the idle call does, so it
        // must come before the texts and positions are read.
        plugin.idle();
        const int id = controlIdOfParameter(c.index);
        EXPECT_EQ(c.shown, plugin.text(id)) << "parameter " << c.index << " at " << c.value;
        for (int32_t index : withSlider) {
            // Duck, Listen and the three Punch parameters match no entry and have only their text
            // checked.
            if (index != c.index) continue;
            EXPECT_EQ(c.value, (int)SendMessageA(plugin.control(id + 1), SLDM_GETPOS, 0, 0))
                << "parameter " << c.index << " at " << c.value;
        }
    }
}

TEST_F(EditorBinding, GraphMessages) {
    GateEffect* g = plugin.gate();
    HWND graph = plugin.control(kIdGraph);
    // The graph messages one refresh sends, in the order sent, as
    // "message value/repaint flag", and whether the graph painted after them.
    auto graphMessages = [graph](MessageLog& log, bool* painted) {
        std::string out;
        *painted = false;
        for (const LoggedMessage& m : log.to(graph)) {
            const char* name = nullptr;
            switch (m.message) {
            case GRFM_SETATTACK: name = "attack"; break;
            case GRFM_SETHOLD: name = "hold"; break;
            case GRFM_SETRELEASE: name = "release"; break;
            case GRFM_SETDUCK: name = "duck"; break;
            case GRFM_SETLOOKAHEAD: name = "lookahead"; break;
            case WM_PAINT: *painted = !out.empty(); break;
            default: break;
            }
            if (!name) continue;
            if (!out.empty()) out += ", ";
            out += std::string(name) + " " + std::to_string((int)m.wParam) + "/" + std::to_string((int)m.lParam);
        }
        return out;
    };

    g->setControl(kAttack, 123);
    g->setControl(kHold, 456);
    g->setControl(kRelease, 789);
    g->setControl(kLookahead, 45);
    g->setControl(kDuck, 1);
    bool painted = false;
    {
        // All five changes wait for one idle call and arrive as one batch. The log is stopped
        // before it is read, and the block ends its life before the edits below start their own.
        MessageLog log;
        plugin.idle();
        log.stop();
        EXPECT_EQ("attack 123/1, hold 456/1, release 789/1, lookahead 45/1, duck 1/1", graphMessages(log, &painted));
        EXPECT_TRUE(painted);
    }

    // A change of one control sends only its own message.
    struct Edit {
        const char* what;
        std::function<void()> act;
        const char* sent;
    };
    // The edits build on each other and on the values set above: Attack 123 + 7 is 130, Hold goes
    // to 300 and then down to 200, and Duck returns from 1 to 0. Threshold isn't part of the
    // graph, so its row expects no message.
    const Edit edits[] = {
        {"Hold slider", [&] { plugin.sliderMoved(kIdHoldSlider, 300); }, "hold 300/1"},
        {"Release slider", [&] { plugin.sliderMoved(kIdReleaseSlider, 1500); }, "release 1500/1"},
        {"Attack field", [&] { plugin.fieldStep(kIdAttackEdit, 7); }, "attack 130/1"},
        {"Hold field", [&] { plugin.fieldStep(kIdHoldEdit, -100); }, "hold 200/1"},
        {"Lookahead slider", [&] { plugin.sliderMoved(kIdLookaheadSlider, 400); }, "lookahead 400/1"},
        {"Duck button", [&] { plugin.click(kIdDuckButton); }, "duck 0/1"},
        {"Threshold slider", [&] { plugin.sliderMoved(kIdThresholdSlider, -300); }, ""},
    };
    for (const Edit& e : edits) {
        MessageLog log;
        e.act();
        log.stop();
        EXPECT_EQ(e.sent, graphMessages(log, &painted)) << e.what;
        // An empty expected text also demands that no graph message was followed by a paint.
        EXPECT_EQ(e.sent[0] != 0, painted) << e.what;
    }
}

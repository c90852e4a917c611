// What the editor's window holds once it is open: the 42 child windows in
// creation order with class, id, place, style, creation parameter and the
// set-up messages each one receives, and the ranges the sliders are given.
// The messages are taken as they reach the controls, so the expectations
// below speak of resource ids, fonts and numbers, not of the editor's code.
#include "editor_fixture.h"

#include <sstream>

#include "controls/skin.h"

using namespace editortest;

namespace {

// One child window: its set-up is written as "kind value; kind value",
// kinds in a fixed order, a value changed later written "first>then"
// (images: normal/pressed, meter: unlit/lit, insets: left,top,right,bottom/flag).
struct Row {
    // Compared through isClass, without regard to case, so the spelling here need not match the
    // one the window reports.
    const char* cls;
    int id;
    // Position and size in client coordinates of the editor window. The test maps the screen
    // rectangle back to these before it compares.
    int x, y, w, h;
    // Only the bits beyond WS_CHILD, WS_VISIBLE and WS_TABSTOP belong here; ControlTable adds
    // those three itself, the last by class.
    DWORD bits;  // the kit's style bits (the STATIC styles of a light)
    // Must equal the output of describeSetup character for character, so a new set-up message
    // means editing this text at the place its kind has in kKinds, not at the place where it was
    // sent.
    const char* setup;
};

constexpr DWORD kLight = SS_BITMAP | SS_NOTIFY;

// The order of the rows is part of the expectation: ControlTable steps through the rows and the
// child windows side by side, so a row put in the wrong place shifts every comparison after it. In
// the row of 10102, "images 124/120>122/123" means that the button first got the pair 124 and 120
// and later, still during set-up, the pair 122 and 123.
const Row kTable[] = {
    {"qv:PushButton", 10100, 16, 16, 76, 21, 0, "text Bypass; images 124/120; lit 0"},
    {"qv:PushButton", 10101, 95, 16, 76, 21, 0, "text Undo; images 124/120"},
    {"qv:PushButton", 10102, 174, 16, 61, 21, 0, "text Setup A; images 124/120>122/123; insets 0,0,1,0/0"},
    {"qv:PushButton", 10103, 235, 16, 15, 21, 1, "images 124/120>125/121; insets -2,0,0,0/0"},
    {"qv:PushButton", 10104, 253, 16, 76, 21, 0, "text Reset; images 124/120"},
    {"qv:PushButton", 10105, 332, 16, 76, 21, 1, "text Presets; images 124/120"},
    {"qv:PushButton", 10106, 411, 16, 76, 21, 0, "text Help; images 124/120"},
    {"qv:Meter", 10050, 21, 102, 12, 152, 0x9, "meter 129/128; scale -600..0; fall 20"},
    {"qv:Meter", 10051, 51, 102, 12, 152, 0x9, "meter 129/128; scale -600..0; fall 20"},
    {"qv:StaticText", 10052, 16, 85, 52, 11, 0x101, "text -Inf    -Inf; font Arial 12"},
    {"qv:Edit", 10004, 20, 58, 40, 21, 0x87, "font gui; face 118"},
    {"qv:Slider", 10005, 33, 99, 18, 160, 1, "thumb 139>140; thumb length 13; track 0"},
    {"qv:Edit", 10012, 80, 58, 40, 21, 0x87, "font gui; face 118"},
    {"qv:Slider", 10013, 83, 85, 23, 172, 1, "thumb 139; ticks 30"},
    {"qv:Edit", 10000, 189, 48, 40, 21, 0x87, "font gui; face 118"},
    {"qv:Slider", 10001, 251, 52, 132, 20, 0, "thumb 119; ticks 25"},
    {"qv:Edit", 10002, 189, 71, 40, 21, 0x87, "font gui; face 118"},
    {"qv:Slider", 10003, 251, 75, 132, 20, 0, "thumb 119; ticks 25"},
    {"qv:PushButton", 10014, 297, 98, 40, 21, 0, "text Duck; images 124/120>130/130"},
    {"qv:PushButton", 10015, 341, 98, 40, 21, 0, "text Off; images 124/120>130/130"},
    {"qv:Edit", 10016, 325, 126, 40, 21, 0x87, "font gui; face 118"},
    {"qv:Edit", 10017, 325, 149, 40, 21, 0x86, "font gui; face 118"},
    {"qv:Edit", 10006, 189, 177, 40, 21, 0x86, "font gui; face 118"},
    {"qv:Slider", 10007, 251, 181, 132, 20, 0, "thumb 119; ticks 500; accel 1"},
    {"qv:Edit", 10008, 189, 200, 40, 21, 0x86, "font gui; face 118"},
    {"qv:Slider", 10009, 251, 204, 132, 20, 0, "thumb 119; ticks 250; accel 1"},
    {"qv:Edit", 10010, 189, 223, 40, 21, 0x86, "font gui; face 118"},
    {"qv:Slider", 10011, 251, 227, 132, 20, 0, "thumb 119; ticks 500; accel 1"},
    {"qv:Edit", 10021, 189, 246, 40, 21, 0x87, "font gui; face 118"},
    {"qv:Slider", 10022, 251, 250, 132, 20, 0, "thumb 119"},
    {"STATIC", 1022, 126, 98, 12, 9, kLight, ""},
    {"STATIC", 1023, 126, 129, 12, 9, kLight, ""},
    {"STATIC", 1024, 126, 161, 12, 9, kLight, ""},
    {"ru:ZevuGraph", 10023, 144, 100, 144, 68, 0, ""},
    {"qv:Edit", 10018, 392, 58, 40, 21, 0x87, "font gui; face 118"},
    {"qv:Slider", 10019, 401, 85, 23, 172, 1, "thumb 139"},
    {"qv:PushButton", 10020, 437, 58, 50, 21, 0, "images 124/120>135/137"},
    {"STATIC", 1020, 440, 93, 12, 9, kLight, ""},
    {"STATIC", 1021, 470, 93, 12, 9, kLight, ""},
    {"qv:Meter", 10054, 440, 102, 12, 152, 0x9, "meter 129/128; scale -600..0; fall 20"},
    {"qv:Meter", 10055, 470, 102, 12, 152, 0x9, "meter 129/128; scale -600..0; fall 20"},
    {"qv:StaticText", 10056, 435, 81, 52, 11, 0x101, "text -Inf    -Inf; font Arial 12"},
};
static_assert(sizeof(kTable) / sizeof(kTable[0]) == 42, "one row per child window");

// The table states the ids as numbers; the names the tests below use must
// be the same ones.
static_assert(kIdLowcutEdit == 10000, "kIdLowcutEdit");
static_assert(kIdLowcutSlider == 10001, "kIdLowcutSlider");
static_assert(kIdHighcutEdit == 10002, "kIdHighcutEdit");
static_assert(kIdHighcutSlider == 10003, "kIdHighcutSlider");
static_assert(kIdThresholdEdit == 10004, "kIdThresholdEdit");
static_assert(kIdThresholdSlider == 10005, "kIdThresholdSlider");
static_assert(kIdAttackEdit == 10006, "kIdAttackEdit");
static_assert(kIdAttackSlider == 10007, "kIdAttackSlider");
static_assert(kIdHoldEdit == 10008, "kIdHoldEdit");
static_assert(kIdHoldSlider == 10009, "kIdHoldSlider");
static_assert(kIdReleaseEdit == 10010, "kIdReleaseEdit");
static_assert(kIdReleaseSlider == 10011, "kIdReleaseSlider");
static_assert(kIdDepthEdit == 10012, "kIdDepthEdit");
static_assert(kIdDepthSlider == 10013, "kIdDepthSlider");
static_assert(kIdDuckButton == 10014, "kIdDuckButton");
static_assert(kIdPunchModeButton == 10015, "kIdPunchModeButton");
static_assert(kIdPunchLevelEdit == 10016, "kIdPunchLevelEdit");
static_assert(kIdPunchTuneEdit == 10017, "kIdPunchTuneEdit");
static_assert(kIdOutputEdit == 10018, "kIdOutputEdit");
static_assert(kIdOutputSlider == 10019, "kIdOutputSlider");
static_assert(kIdListenButton == 10020, "kIdListenButton");
static_assert(kIdLookaheadEdit == 10021, "kIdLookaheadEdit");
static_assert(kIdLookaheadSlider == 10022, "kIdLookaheadSlider");
static_assert(kIdGraph == 10023, "kIdGraph");
static_assert(kIdMeterSidechainL == 10050, "kIdMeterSidechainL");
static_assert(kIdMeterSidechainR == 10051, "kIdMeterSidechainR");
static_assert(kIdReadoutSidechain == 10052, "kIdReadoutSidechain");
static_assert(kIdMeterOutputL == 10054, "kIdMeterOutputL");
static_assert(kIdMeterOutputR == 10055, "kIdMeterOutputR");
static_assert(kIdReadoutOutput == 10056, "kIdReadoutOutput");
static_assert(kIdBypassButton == 10100, "kIdBypassButton");
static_assert(kIdUndoButton == 10101, "kIdUndoButton");
static_assert(kIdSetupButton == 10102, "kIdSetupButton");
static_assert(kIdSetupArrow == 10103, "kIdSetupArrow");
static_assert(kIdResetButton == 10104, "kIdResetButton");
static_assert(kIdPresetsButton == 10105, "kIdPresetsButton");
static_assert(kIdHelpButton == 10106, "kIdHelpButton");
static_assert(kIdClipLightL == 1020, "kIdClipLightL");
static_assert(kIdClipLightR == 1021, "kIdClipLightR");
static_assert(kIdGateOpenLight == 1022, "kIdGateOpenLight");
static_assert(kIdGateMovingLight == 1023, "kIdGateMovingLight");
static_assert(kIdGateClosedLight == 1024, "kIdGateClosedLight");

// Window class names ignore case on Windows, and GetClassNameA returns the name as it was
// registered, so an exact comparison could fail on a control that is right.
bool isClass(const Row& row, const char* cls) { return lstrcmpiA(row.cls, cls) == 0; }

// The skin image resource behind an image pointer, or 0.
int imageId(uintptr_t pointer) {
    // The ids that can be recognised. An image used in kTable has to be in this list too,
    // otherwise it is reported as -1. The lookup goes from id to pointer and relies on
    // loadSkinImage returning the same pointer for an id as the editor sent to the control.
    static const int kIds[] = {118, 119, 120, 121, 122, 123, 124, 125, 128, 129, 130, 135, 137, 139, 140};
    // No image is told apart from an unknown one: a null pointer gives 0, a pointer that matches
    // none of the ids gives -1.
    if (!pointer) return 0;
    for (int id : kIds)
        if (reinterpret_cast<uintptr_t>(loadSkinImage(pluginModule(), id)) == pointer) return id;
    // No row contains -1, so an image outside the list shows up as a failed comparison and does
    // not pass unnoticed.
    return -1;
}

// Two image pointers travel in one message, the first in wParam and the second in lParam; they
// come out as "124/120".
std::string imagePair(WPARAM a, LPARAM b) {
    return std::to_string(imageId(a)) + "/" + std::to_string(imageId((uintptr_t)b));
}

std::string fontName(HFONT font) {
    // Stock objects are shared, so comparing the handle is enough here. Other fonts are told apart
    // by their face, height and weight.
    if (font == (HFONT)GetStockObject(DEFAULT_GUI_FONT)) return "gui";
    LOGFONTA logical = {};
    // A null font and a handle that GetObjectA cannot describe both give "none", which matches no
    // row.
    if (!font || !GetObjectA(font, sizeof(logical), &logical)) return "none";
    std::string name = std::string(logical.lfFaceName) + " " + std::to_string(logical.lfHeight);
    // The weight is written only when it is not normal, so "Arial 12" in the table also states
    // that the font is not bold.
    if (logical.lfWeight != FW_NORMAL) name += " weight " + std::to_string(logical.lfWeight);
    return name;
}

// The messages of set-up, in the order their kinds are written.
struct Kind {
    UINT message;
    const char* name;
};
// This order decides the order of the parts in a set-up text. Messages that are not listed are
// ignored, while a listed one that reaches a control unexpectedly adds a part and fails its row;
// that is why kinds that appear in no row are worth keeping.
const Kind kKinds[] = {
    {WM_SETTEXT, "text"},
    {WM_SETFONT, "font"},
    {BTNM_SETIMAGES, "images"},
    {BTNM_SETINSETS, "insets"},
    {BTNM_SETLIT, "lit"},
    {BTNM_SETGLYPH, "glyph"},
    {BTNM_SETGLYPHKEY, "glyph key"},
    {BTNM_SETDBLCLK, "double-click"},
    {BTNM_SETLITTINT, "lit tint"},
    {EDFM_SETIMAGE, "face"},
    {EDFM_SETACCEL, "field accel"},
    {EDFM_SETOPTIONS, "field options"},
    {SLDM_SETTHUMBIMAGE, "thumb"},
    {SLDM_SETTHUMBLENGTH, "thumb length"},
    {SLDM_SETTRACK, "track"},
    {SLDM_SETTICKSTEP, "ticks"},
    {SLDM_SETTICKOFFSET, "tick offset"},
    {SLDM_SETPAGESTEP, "page"},
    {SLDM_SETACCEL, "accel"},
    {SLDM_SETBITMAP, "bitmap"},
    {MTRM_SETIMAGES, "meter"},
    {MTRM_SETRANGE, "scale"},
    {MTRM_SETFALL, "fall"},
    {IMGM_SETBITMAP, "image"},
};

// Turns one logged message into the text after its kind's name. A kind whose value is not simply
// the number in wParam needs a case of its own.
std::string valueOf(const LoggedMessage& m) {
    switch (m.message) {
    case WM_SETTEXT: return m.text;
    case WM_SETFONT: return fontName(reinterpret_cast<HFONT>(m.wParam));
    case BTNM_SETIMAGES:
    case MTRM_SETIMAGES: return imagePair(m.wParam, m.lParam);
    case EDFM_SETIMAGE:
    case SLDM_SETTHUMBIMAGE: return std::to_string(imageId(m.wParam));
    // The four insets come from the rectangle kept in the log entry and the flag from lParam, for
    // example "-2,0,0,0/0".
    case BTNM_SETINSETS: {
        std::ostringstream out;
        out << m.rect.left << "," << m.rect.top << "," << m.rect.right << "," << m.rect.bottom << "/" << m.lParam;
        return out.str();
    }
    // The casts to int bring back the sign that the unsigned wParam hides, so the lower end reads
    // -600 and not a huge positive number.
    case MTRM_SETRANGE: return std::to_string((int)m.wParam) + ".." + std::to_string((int)m.lParam);
    // Only wParam is shown here; a change in lParam of such a message goes unseen.
    default: return std::to_string((int)m.wParam);
    }
}

// The set-up of one window from the messages that reached it.
std::string describeSetup(const std::vector<LoggedMessage>& messages) {
    std::string out;
    // The outer loop runs over the kinds and the inner one over the messages, which makes the text
    // independent of the order in which different kinds arrived. Within one kind the order of
    // arrival is kept.
    for (const Kind& kind : kKinds) {
        std::vector<std::string> values;
        for (const LoggedMessage& m : messages) {
            if (m.message != kind.message) continue;
            const std::string v = valueOf(m);
            // As a result, a control that is given an empty caption and one that is given none
            // look the same in the table.
            if (kind.message == WM_SETTEXT && v.empty()) continue;  // no text is the empty text
            // Only repeats that follow each other are merged. Sending 139, 139, 140 gives
            // "139>140", but 139, 140, 139 stays "139>140>139", so a value that is set back
            // remains visible.
            if (values.empty() || values.back() != v) values.push_back(v);
        }
        if (values.empty()) continue;
        if (!out.empty()) out += "; ";
        out += kind.name;
        out += " ";
        for (size_t i = 0; i < values.size(); ++i) out += (i ? ">" : "") + values[i];
    }
    return out;
}

// Opens the editor under a running message log and keeps two views of it: the whole log for
// SliderRanges, and the part before the first slider range for ControlTable. Each test starts with
// the editor open and the log stopped.
class EditorLayout : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_NE(nullptr, plugin.effect);
        // Checked before opening, because a log that does not record would otherwise surface later
        // as missing WM_CREATE messages.
        ASSERT_TRUE(log.active());
        ASSERT_TRUE(plugin.openEditor());
        // Stopped at once so that messages the tests send themselves do not mix with those of
        // opening.
        log.stop();
        // Set-up is what the controls receive while they are created, before
        // the editor first gives the sliders their ranges and fills in values.
        for (const LoggedMessage& m : log.list) {
            // The cut is made once for the whole log, not per control: after the first range
            // message nothing more counts as set-up, whichever window it goes to.
            if (m.message == SLDM_SETRANGE) break;
            creation.push_back(m);
        }
    }
    // Returns copies in order of arrival; an empty result means the window received no logged
    // message before the cut.
    std::vector<LoggedMessage> creationMessagesTo(HWND window) const {
        std::vector<LoggedMessage> found;
        for (const LoggedMessage& m : creation)
            if (m.window == window) found.push_back(m);
        return found;
    }
    // Has to stay declared before the plug-in: members are constructed in this order and destroyed
    // in reverse, so the log exists for as long as the instance does.
    MessageLog log;
    Instance plugin;
    std::vector<LoggedMessage> creation;
};

}  // namespace

TEST_F(EditorLayout, ControlTable) {
    // Taken from the first row that gets a skin. Later rows must have received the same handle,
    // and the checks after the loop show which bitmap it is.
    HBITMAP skin = nullptr;
    HWND child = GetWindow(plugin.main, GW_CHILD);
    for (const Row& row : kTable) {
        SCOPED_TRACE(::testing::Message() << "row of id " << row.id);
        // Ends the test here, since the checks below need a window to ask.
        ASSERT_NE(nullptr, child) << "fewer child windows than rows";
        EXPECT_EQ(row.id, GetDlgCtrlID(child));  // creation order is the z-order

        char cls[64] = {};
        GetClassNameA(child, cls, sizeof(cls));
        EXPECT_TRUE(isClass(row, cls)) << cls;

        RECT r;
        GetWindowRect(child, &r);
        // Converts both corners from screen to client coordinates in one call. For id 10100 the
        // result is left 16 and right 92, which gives the width of 76.
        MapWindowPoints(nullptr, plugin.main, reinterpret_cast<POINT*>(&r), 2);
        EXPECT_EQ(row.x, r.left);
        EXPECT_EQ(row.y, r.top);
        EXPECT_EQ(row.w, r.right - r.left);
        EXPECT_EQ(row.h, r.bottom - r.top);

        const bool tabStop = isClass(row, "qv:PushButton") || isClass(row, "qv:Slider") || isClass(row, "qv:Edit");
        // For id 10004 this is 0x40000000 + 0x10000000 + 0x10000 + 0x87 = 0x50010087.
        const DWORD style = WS_CHILD | WS_VISIBLE | (tabStop ? WS_TABSTOP : 0) | row.bits;
        const std::vector<LoggedMessage> creates = creationMessagesTo(child);
        // Points into creates, which therefore has to live as long as this pointer is used.
        const LoggedMessage* create = nullptr;
        for (const LoggedMessage& m : creates)
            if (m.message == WM_CREATE) create = &m;
        ASSERT_NE(nullptr, create) << "no WM_CREATE seen";
        EXPECT_EQ(style, create->style) << std::hex << create->style;
        // The style as it stays (the Punch fields may be disabled by now).
        EXPECT_EQ(style, (DWORD)GetWindowLongA(child, GWL_STYLE) & ~(DWORD)WS_DISABLED);

        // Every "qv:" control but the meters, and the graph, paint over the
        // skin and get it at creation; meters and lights get nothing.
        const bool getsSkin = !isClass(row, "qv:Meter") && !isClass(row, "STATIC");
        if (getsSkin) {
            if (!skin) skin = static_cast<HBITMAP>(create->createParam);
            EXPECT_EQ(skin, create->createParam);
        } else {
            EXPECT_EQ(nullptr, create->createParam);
        }

        EXPECT_EQ(row.setup, describeSetup(creates));
        child = GetWindow(child, GW_HWNDNEXT);
    }
    // The loop stops after the last row, so an extra window at the end would only be noticed here.
    EXPECT_EQ(nullptr, child) << "more child windows than rows";

    // The skin the controls get is the background bitmap.
    BITMAP info = {};
    // Must succeed before the sizes are compared, as a failed call leaves them at zero.
    ASSERT_NE(0, GetObjectA(skin, sizeof(info), &info));
    EXPECT_EQ(506, info.bmWidth);
    EXPECT_EQ(314, info.bmHeight);

    // The arrow stays without a caption; the readouts show the two empty
    // maxima from the refresh at open.
    EXPECT_EQ("", plugin.text(kIdSetupArrow));
    // Only the two ends are checked, not the width of the gap. For the text "-Inf    -Inf" of 12
    // characters, the last " -Inf" has to start at 12 - 5 = 7.
    for (int id : {kIdReadoutSidechain, kIdReadoutOutput}) {
        const std::string readout = plugin.text(id);
        EXPECT_EQ(0u, readout.find("-Inf ")) << readout;
        EXPECT_EQ(readout.size() - 5, readout.rfind(" -Inf")) << readout;
    }
}

TEST_F(EditorLayout, SetupButtonAndBypassFollowTheEffectAtOpen) {
    // The fixture has already opened the editor, so it is closed first; the state is then changed
    // with no window present, and only the next opening can bring it to the buttons.
    plugin.closeEditor();
    plugin.gate()->editorMemory.activeSetup = 1;
    plugin.gate()->setBypass(true);
    // Has to be created after the close and before the opening, so that it holds the messages of
    // the second opening alone.
    MessageLog again;
    ASSERT_TRUE(plugin.openEditor());
    again.stop();
    // The control is looked up after the opening because the windows of the first one are gone.
    std::vector<LoggedMessage> setup = again.to(plugin.control(kIdSetupButton), WM_SETTEXT);
    ASSERT_FALSE(setup.empty());
    // The first caption counts, not the last: the button has to say "Setup B" from the start
    // instead of being corrected later.
    EXPECT_EQ("Setup B", setup.front().text);
    std::vector<LoggedMessage> lit = again.to(plugin.control(kIdBypassButton), BTNM_SETLIT);
    ASSERT_FALSE(lit.empty());
    // Here the last message counts, because an earlier one may still have set the button unlit.
    // The line below asks the control itself as well.
    EXPECT_EQ(1u, lit.back().wParam);
    EXPECT_EQ(1, SendMessageA(plugin.control(kIdBypassButton), BTNM_GETLIT, 0, 0));
}

TEST_F(EditorLayout, SliderRanges) {
    struct Range {
        int id;
        int minimum, maximum;
    };
    // In the order they are sent.
    const Range ranges[] = {
        {kIdLowcutSlider, 0, 301},   {kIdHighcutSlider, 1, 301},  {kIdThresholdSlider, -600, 0},
        {kIdAttackSlider, 0, 9999},  {kIdHoldSlider, 0, 2500},    {kIdReleaseSlider, 5, 4000},
        {kIdDepthSlider, -401, 0},   {kIdOutputSlider, -300, 0},  {kIdLookaheadSlider, 0, 400},
    };
    // Collected from the whole log and not per slider, so a range sent to a control that is not
    // listed above also makes the comparison fail.
    std::vector<int> order;
    for (const LoggedMessage& m : log.list)
        if (m.message == SLDM_SETRANGE) order.push_back(GetDlgCtrlID(m.window));
    std::vector<int> expectedOrder;
    for (const Range& range : ranges) {
        expectedOrder.push_back(range.id);
        std::vector<LoggedMessage> sent = log.to(plugin.control(range.id), SLDM_SETRANGE);
        // Exactly one range per slider; this also guards the access to the first element below.
        ASSERT_EQ(1u, sent.size()) << range.id;
        EXPECT_EQ(range.minimum, (int)sent[0].wParam) << range.id;
        EXPECT_EQ(range.maximum, (int)sent[0].lParam) << range.id;
    }
    EXPECT_EQ(expectedOrder, order);

    // The range holds: a position beyond it from the keyboard stops at its end.
    HWND release = plugin.control(kIdReleaseSlider);
    // The keys go straight to the control, so no focus is needed. End has to stop at 4000 and Home
    // at 5, not at 0, which shows that both limits come from the range that was sent.
    SendMessageA(release, WM_KEYDOWN, VK_END, 0);
    EXPECT_EQ(4000, (int)SendMessageA(release, SLDM_GETPOS, 0, 0));
    SendMessageA(release, WM_KEYDOWN, VK_HOME, 0);
    EXPECT_EQ(5, (int)SendMessageA(release, SLDM_GETPOS, 0, 0));
    // The same number read through the plug-in: the key has changed the parameter and not just the
    // position of the thumb.
    EXPECT_EQ(5, plugin.value(kRelease));
}

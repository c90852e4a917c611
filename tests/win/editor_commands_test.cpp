// The command row through the real plug-in: Bypass, Undo and redo, the two
// setups with their menu, Reset, the presets menu applying preset data, the
// preset-data answer, and Help with and without a help file. Menus and
// message boxes are driven while their modal loops run.
#include "editor_fixture.h"

#include <cstdlib>
#include <cstring>

#include "presetui_driver.h"

using namespace editortest;
using presetui::Script;

namespace {

// Everything of the effect the commands may touch.
struct Snapshot {
    int32_t controls[kNumParams];
    int32_t undo[kNumParams];
    int32_t other[kNumParams];
    int32_t undoTag, activeSetup, bypass;
    explicit Snapshot(GateEffect* g) {
        for (int i = 0; i < kNumParams; ++i) {
            controls[i] = g->getControl(i);
            undo[i] = g->editorMemory.undoControls[i];
            other[i] = g->editorMemory.otherSetup[i];
        }
        undoTag = g->editorMemory.undoTag;
        activeSetup = g->editorMemory.activeSetup;
        bypass = g->engine().shared.bypass.load();
    }
};

bool sameValues(const int32_t* a, const int32_t* b) { return std::memcmp(a, b, sizeof(int32_t) * kNumParams) == 0; }

std::string presetData(Instance& plugin) {
    char* text = nullptr;
    EXPECT_EQ(0, SendMessageA(plugin.main, kMsgGetPresetData, reinterpret_cast<WPARAM>(&text), 0));
    std::string result = text ? text : "<null>";
    std::free(text);  // the library would release it; both sides use the C runtime's heap
    return result;
}

class EditorCommands : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_NE(nullptr, plugin.effect);
        ASSERT_TRUE(plugin.openEditor());
        plugin.tick();
        automations().clear();
    }
    // Opens the setup menu, reads it, and answers with keys.
    std::string setupMenu(std::vector<UINT> keys) {
        std::string shown;
        Script script;
        script.onMenu([&shown](HMENU menu) { shown = presetui::describeMenu(presetui::readMenu(menu)); });
        script.keys(keys);
        script.start();
        plugin.press(kIdSetupArrow);
        script.stop();
        EXPECT_TRUE(script.finished());
        return shown;
    }
    Instance plugin;
};

}  // namespace

TEST_F(EditorCommands, BypassTouchesNothingElse) {
    GateEffect* g = plugin.gate();
    g->setControl(kThreshold, -250);
    plugin.sliderMoved(kIdReleaseSlider, 300);
    automations().clear();
    const Snapshot before(g);
    plugin.click(kIdBypassButton);
    EXPECT_EQ(1, g->engine().shared.bypass.load());
    EXPECT_EQ(1, SendMessageA(plugin.control(kIdBypassButton), BTNM_GETLIT, 0, 0));
    const Snapshot after(g);
    EXPECT_TRUE(sameValues(before.controls, after.controls));
    EXPECT_TRUE(sameValues(before.undo, after.undo));
    EXPECT_TRUE(sameValues(before.other, after.other));
    EXPECT_EQ(before.undoTag, after.undoTag);
    EXPECT_EQ(before.activeSetup, after.activeSetup);
    EXPECT_TRUE(automations().empty());
    plugin.click(kIdBypassButton);
    EXPECT_EQ(0, g->engine().shared.bypass.load());
    EXPECT_EQ(0, SendMessageA(plugin.control(kIdBypassButton), BTNM_GETLIT, 0, 0));

    // The button shows the state after reopening.
    plugin.click(kIdBypassButton);
    plugin.closeEditor();
    ASSERT_TRUE(plugin.openEditor());
    EXPECT_EQ(1, SendMessageA(plugin.control(kIdBypassButton), BTNM_GETLIT, 0, 0));
}

TEST_F(EditorCommands, UndoAlsoRedoes) {
    // Right after opening, Undo changes nothing.
    const Snapshot opened(plugin.gate());
    plugin.click(kIdUndoButton);
    EXPECT_TRUE(sameValues(opened.controls, Snapshot(plugin.gate()).controls));

    plugin.sliderMoved(kIdThresholdSlider, -400);
    plugin.sliderMoved(kIdThresholdSlider, -300);
    plugin.fieldStep(kIdReleaseEdit, 50);
    EXPECT_EQ(250, plugin.value(kRelease));
    automations().clear();

    plugin.click(kIdUndoButton);  // only the Release edit returns
    EXPECT_EQ(-300, plugin.value(kThreshold));
    EXPECT_EQ(200, plugin.value(kRelease));
    EXPECT_EQ("200", plugin.text(kIdReleaseEdit));
    EXPECT_EQ(200, (int)SendMessageA(plugin.control(kIdReleaseSlider), SLDM_GETPOS, 0, 0));
    EXPECT_FLOAT_EQ((200.0f - 5.0f) / 3995.0f, plugin.effect->getParameter(plugin.effect, kRelease));

    plugin.click(kIdUndoButton);  // and comes back
    EXPECT_EQ(-300, plugin.value(kThreshold));
    EXPECT_EQ(250, plugin.value(kRelease));
    EXPECT_EQ("250", plugin.text(kIdReleaseEdit));
    EXPECT_TRUE(automations().empty());  // undo is silent towards the host
    EXPECT_EQ(kIdReleaseEdit, plugin.gate()->editorMemory.undoTag);
}

TEST_F(EditorCommands, SetupButtonSwitchesWithoutAnUndoStep) {
    GateEffect* g = plugin.gate();
    const Snapshot start(g);
    EXPECT_TRUE(sameValues(start.controls, start.other));  // B starts equal to A

    plugin.click(kIdSetupButton);
    EXPECT_EQ(1, g->editorMemory.activeSetup);
    EXPECT_EQ("Setup B", plugin.text(kIdSetupButton));
    plugin.sliderMoved(kIdThresholdSlider, -100);  // an edit in B
    const int32_t tag = g->editorMemory.undoTag;
    automations().clear();
    plugin.click(kIdSetupButton);  // back to A
    EXPECT_EQ(0, g->editorMemory.activeSetup);
    EXPECT_EQ("Setup A", plugin.text(kIdSetupButton));
    EXPECT_EQ(-600, plugin.value(kThreshold));
    EXPECT_EQ("-60.0", plugin.text(kIdThresholdEdit));
    EXPECT_EQ(-100, g->editorMemory.otherSetup[kThreshold]);
    EXPECT_EQ(tag, g->editorMemory.undoTag);
    EXPECT_TRUE(automations().empty());
}

TEST_F(EditorCommands, SetupMenu) {
    GateEffect* g = plugin.gate();
    EXPECT_EQ("*Setup A|Setup B|-|Copy to B|Copy from B", setupMenu({VK_ESCAPE}));
    EXPECT_EQ(0, g->editorMemory.activeSetup);
    // The arrow is back in its released look.
    EXPECT_EQ(nullptr, GetCapture());

    // "Setup A" while A is current: an undo step, no change.
    plugin.sliderMoved(kIdThresholdSlider, -200);
    EXPECT_EQ(-600, g->editorMemory.undoControls[kThreshold]);
    setupMenu({VK_DOWN, VK_RETURN});
    EXPECT_EQ(kUndoTagCommand, g->editorMemory.undoTag);
    EXPECT_EQ(-200, g->editorMemory.undoControls[kThreshold]);
    EXPECT_EQ(-200, plugin.value(kThreshold));
    EXPECT_EQ(0, g->editorMemory.activeSetup);

    // "Setup B": switches, with an undo step; B still holds the first-tick copy.
    EXPECT_EQ("*Setup A|Setup B|-|Copy to B|Copy from B", setupMenu({VK_DOWN, VK_DOWN, VK_RETURN}));
    EXPECT_EQ(1, g->editorMemory.activeSetup);
    EXPECT_EQ("Setup B", plugin.text(kIdSetupButton));
    EXPECT_EQ(-600, plugin.value(kThreshold));
    EXPECT_EQ(-200, g->editorMemory.otherSetup[kThreshold]);
    EXPECT_EQ(-200, g->editorMemory.undoControls[kThreshold]);

    // "Copy from A" (setup B current): A's values, an undo step, B stays.
    automations().clear();
    EXPECT_EQ("Setup A|*Setup B|-|Copy to A|Copy from A", setupMenu({VK_DOWN, VK_DOWN, VK_DOWN, VK_DOWN, VK_RETURN}));
    EXPECT_EQ(1, g->editorMemory.activeSetup);
    EXPECT_EQ("Setup B", plugin.text(kIdSetupButton));
    EXPECT_EQ(-200, plugin.value(kThreshold));
    EXPECT_EQ(-600, g->editorMemory.undoControls[kThreshold]);
    EXPECT_TRUE(automations().empty());

    // "Copy to A": A gets B's values, and nothing else changes.
    plugin.sliderMoved(kIdThresholdSlider, -50);
    const Snapshot before(g);
    setupMenu({VK_DOWN, VK_DOWN, VK_DOWN, VK_RETURN});
    const Snapshot after(g);
    EXPECT_EQ(-50, g->editorMemory.otherSetup[kThreshold]);
    EXPECT_TRUE(sameValues(before.controls, after.controls));
    EXPECT_TRUE(sameValues(before.undo, after.undo));
    EXPECT_EQ(before.undoTag, after.undoTag);
    EXPECT_EQ(1, after.activeSetup);
    plugin.click(kIdSetupButton);
    EXPECT_EQ(-50, plugin.value(kThreshold));
    EXPECT_EQ("Setup A", plugin.text(kIdSetupButton));
}

TEST_F(EditorCommands, MenusOpenUnderTheirButtons) {
    // The arrow's menu hangs under the setup button beside it, the presets
    // menu under the Presets button: top left at (left + 1, bottom - 1) of
    // the button's window rectangle.
    struct Case {
        int pressed, under;
    };
    for (const Case& c : {Case{kIdSetupArrow, kIdSetupButton}, Case{kIdPresetsButton, kIdPresetsButton}}) {
        POINT corner = {-1, -1};
        Script script;
        script.then([&corner]() {
            std::vector<HWND> menus = presetui::menuWindows();
            if (menus.empty()) return false;
            RECT place;
            GetWindowRect(menus.front(), &place);
            corner = {place.left, place.top};
            return true;
        });
        script.keys({VK_ESCAPE});
        script.start();
        plugin.press(c.pressed);
        script.stop();
        EXPECT_TRUE(script.finished());
        RECT button;
        GetWindowRect(plugin.control(c.under), &button);
        EXPECT_EQ(button.left + 1, corner.x) << c.pressed;
        EXPECT_EQ(button.bottom - 1, corner.y) << c.pressed;
    }
}

TEST_F(EditorCommands, ResetLeavesBypassAndSetupsAlone) {
    GateEffect* g = plugin.gate();
    const int32_t odd[kNumParams] = {5, 100, -100, 50, 20, 900, -50, 1, 2, 30, 500, -20, 1, 40};
    plugin.setAll(odd);
    plugin.click(kIdBypassButton);
    plugin.click(kIdSetupButton);  // B current; A holds the first-tick values
    plugin.setAll(odd);
    const Snapshot before(g);
    automations().clear();
    plugin.click(kIdResetButton);
    for (int i = 0; i < kNumParams; ++i) EXPECT_EQ(kResetValues[i], plugin.value(i)) << i;
    EXPECT_EQ(1, g->engine().shared.bypass.load());
    EXPECT_EQ(1, g->editorMemory.activeSetup);
    EXPECT_TRUE(sameValues(before.other, g->editorMemory.otherSetup));
    EXPECT_TRUE(sameValues(odd, g->editorMemory.undoControls));
    EXPECT_EQ(kUndoTagCommand, g->editorMemory.undoTag);
    // Every parameter is reported, in parameter order.
    ASSERT_EQ((size_t)kNumParams, automations().size());
    for (int i = 0; i < kNumParams; ++i) {
        EXPECT_EQ(i, automations()[i].index);
        EXPECT_EQ(kResetValues[i], reportedControl(automations()[i])) << i;
    }
    EXPECT_EQ("0,301,-600,10,10,200,-401,0,0,0,1000,0,0,0", presetData(plugin));
    EXPECT_EQ("OFF", plugin.text(kIdLowcutEdit));
    EXPECT_EQ("1000", plugin.text(kIdPunchTuneEdit));
    EXPECT_EQ("Normal", plugin.text(kIdDuckButton));
}

TEST_F(EditorCommands, PresetDataHoldsTheCurrentValues) {
    const int32_t odd[kNumParams] = {5, 100, -100, 50, 20, 900, -50, 1, 2, 30, 500, -20, 1, 40};
    plugin.setAll(odd);
    EXPECT_EQ("5,100,-100,50,20,900,-50,1,2,30,500,-20,1,40", presetData(plugin));
}

TEST(EditorPresetText, ReadsUpToFourteenNumbers) {
    struct Case {
        const char* text;
        int count;
        int32_t first, last;
    };
    const Case cases[] = {
        {"0,301,-600,10,10,200,-401,0,0,0,1000,0,0,0", 14, 0, 0},
        {"1,2,3,4,5,6,7,8,9,10,11,12,13,14,15", 14, 1, 14},
        {"7, 8 ,9", 2, 7, 8},  // "%d,%d": no blank before a comma
        {" -3,+4", 2, -3, 4},
        {"12", 1, 12, 12},
        {"", 0, 0, 0},
        {"x,1", 0, 0, 0},
        {"99999999999,-99999999999", 2, INT32_MAX, -INT32_MAX},
    };
    for (const Case& c : cases) {
        int32_t values[14] = {};
        EXPECT_EQ(c.count, readPresetValues(c.text, values)) << c.text;
        if (c.count > 0) {
            EXPECT_EQ(c.first, values[0]) << c.text;
            EXPECT_EQ(c.last, values[c.count - 1]) << c.text;
        }
    }
}

// Presets chosen from the menu over a library file in a scratch folder.
class EditorPresets : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(key.setString(nullptr, "PluginPath", folder.path()));
        const std::string file = folder.file(kLibraryFileName);
        auto put = [&file](const char* section, const char* name, const char* value) {
            WritePrivateProfileStringA(section, name, value, file.c_str());
        };
        put("Plug-in", "PluginName", kPresetDisplayName);
        put("Plug-in", "CLSID", kPresetIdentity);
        const char* presets[][2] = {
            {"Empty", "no numbers"},
            {"Full", "10,200,-700,20,30,400,-500,1,2,50,2000,-100,1,99999"},
            {"Short", "3,250,-300"},
        };
        for (int i = 0; i < 3; ++i) {
            char section[16];
            snprintf(section, sizeof(section), "Preset%d", i + 1);
            put(section, "Version", "3");
            put(section, "Name", presets[i][0]);
            put(section, "Bank", "");
            put(section, "Data", presets[i][1]);
        }
        WritePrivateProfileStringA(nullptr, nullptr, nullptr, file.c_str());
        ASSERT_TRUE(plugin.openEditor());
        plugin.tick();
    }
    // Chooses the item `downs` keys down in the presets menu; returns the menu.
    std::string choose(int downs) {
        std::string shown;
        std::vector<UINT> keys(downs, VK_DOWN);
        keys.push_back(VK_RETURN);
        Script script;
        script.onMenu([&shown](HMENU menu) { shown = presetui::describeMenu(presetui::readMenu(menu)); });
        script.keys(keys);
        script.start();
        automations().clear();
        plugin.press(kIdPresetsButton);
        script.stop();
        EXPECT_TRUE(script.finished());
        return shown;
    }
    PresetTempFolder folder;
    PresetRegistryKey key{kPresetIdentity};
    Instance plugin;
};

TEST_F(EditorPresets, ChosenPresetIsClampedAndApplied) {
    EXPECT_EQ("Add Preset...|Preset Manager...|-|Empty|Full|Short", choose(4));
    const int32_t expected[kNumParams] = {10, 200, -600, 20, 30, 400, -401, 1, 2, 50, 2000, -100, 1, 400};
    for (int i = 0; i < kNumParams; ++i) EXPECT_EQ(expected[i], plugin.value(i)) << i;
    ASSERT_EQ((size_t)kNumParams, automations().size());  // applied like user edits
    EXPECT_EQ(kUndoTagCommand, plugin.gate()->editorMemory.undoTag);
    EXPECT_EQ(kResetValues[kThreshold], plugin.gate()->editorMemory.undoControls[kThreshold]);
    EXPECT_EQ("-60.0", plugin.text(kIdThresholdEdit));
    EXPECT_EQ("Tuned", plugin.text(kIdPunchModeButton));
    // The chosen preset is now current: the menu offers its update.
    EXPECT_EQ("Add Preset...|Update Preset: Full...|Preset Manager...|-|Empty|*Full|Short", choose(0));
    // Every window starts without a current preset.
    plugin.closeEditor();
    ASSERT_TRUE(plugin.openEditor());
    EXPECT_EQ("Add Preset...|Preset Manager...|-|Empty|Full|Short", choose(0));
}

TEST_F(EditorPresets, ShortDataGivesDefaultsForTheMissingValues) {
    const int32_t odd[kNumParams] = {5, 100, -100, 50, 20, 900, -50, 1, 2, 30, 500, -20, 1, 40};
    plugin.setAll(odd);
    choose(5);
    const int32_t expected[kNumParams] = {3, 250, -300, 10, 10, 200, -401, 0, 0, 0, 1000, 0, 0, 0};
    for (int i = 0; i < kNumParams; ++i) EXPECT_EQ(expected[i], plugin.value(i)) << i;
    EXPECT_TRUE(sameValues(odd, plugin.gate()->editorMemory.undoControls));
}

TEST_F(EditorPresets, DataWithoutNumbersChangesNothing) {
    const int32_t odd[kNumParams] = {5, 100, -100, 50, 20, 900, -50, 1, 2, 30, 500, -20, 1, 40};
    plugin.setAll(odd);
    const Snapshot before(plugin.gate());
    choose(3);
    EXPECT_TRUE(sameValues(odd, Snapshot(plugin.gate()).controls));
    EXPECT_TRUE(sameValues(before.undo, plugin.gate()->editorMemory.undoControls));
    EXPECT_TRUE(automations().empty());
}

// ---- Help -----------------------------------------------------------------------

namespace {

typedef HWND(WINAPI* HtmlHelpProc)(HWND, LPCSTR, UINT, DWORD_PTR);

void closeAllHelp() {
    HMODULE module = LoadLibraryA("hhctrl.ocx");
    if (!module) return;
    auto help = reinterpret_cast<HtmlHelpProc>(reinterpret_cast<void*>(GetProcAddress(module, "HtmlHelpA")));
    if (help) help(nullptr, nullptr, 0x12 /* HH_CLOSE_ALL */, 0);
    pump();
}

std::string binFolderFile(const char* name) {
    char path[MAX_PATH];
    GetModuleFileNameA(nullptr, path, sizeof(path));
    char* slash = std::strrchr(path, '\\');
    if (slash) slash[1] = 0;
    return std::string(path) + name;
}

BOOL CALLBACK collectText(HWND child, LPARAM data) {
    char cls[32] = {};
    GetClassNameA(child, cls, sizeof(cls));
    if (lstrcmpiA(cls, "Static") == 0) *reinterpret_cast<std::string*>(data) += windowText(child);
    return TRUE;
}

class EditorHelp : public ::testing::Test {
protected:
    // Presses Help; returns the text of the error box it shows, or "" when
    // none appeared within the wait.
    std::string pressHelp(Instance& plugin) {
        std::string message;
        Script script(50);
        script.onDialog("Error", [&message](HWND dialog) {
            EnumChildWindows(dialog, collectText, reinterpret_cast<LPARAM>(&message));
            presetui::press(dialog, IDOK);
        });
        script.start();
        plugin.click(kIdHelpButton);
        // A box would have appeared inside the click; without one, the
        // script's single step is still waiting and is dropped here.
        script.stop();
        return message;
    }
    PresetTempFolder folder;
    PresetRegistryKey key{kPresetIdentity};
};

}  // namespace

TEST_F(EditorHelp, MissingHelpFileIsNamedInAMessage) {
    ASSERT_TRUE(key.setString(nullptr, "PluginPath", folder.path()));
    Instance plugin;
    ASSERT_TRUE(plugin.openEditor());
    EXPECT_EQ("Unable to open the Corvane:qv Gate help file:\n" + folder.file("CorvaneqvGate.chm"), pressHelp(plugin));
}

TEST_F(EditorHelp, HelpFileInThePluginFolderOpens) {
    const std::string built = binFolderFile("CorvaneqvGate.chm");
    if (GetFileAttributesA(built.c_str()) == INVALID_FILE_ATTRIBUTES) GTEST_SKIP() << "no help file built";
    ASSERT_TRUE(CopyFileA(built.c_str(), folder.file("CorvaneqvGate.chm").c_str(), FALSE));
    ASSERT_TRUE(key.setString(nullptr, "PluginPath", folder.path() + "\\"));
    Instance plugin;
    ASSERT_TRUE(plugin.openEditor());
    EXPECT_EQ("", pressHelp(plugin));
    EXPECT_FALSE(presetui::threadWindows("HH Parent").empty());  // the help viewer's window
    closeAllHelp();
}

TEST_F(EditorHelp, LookupOrder) {
    moduleInstance = GetModuleHandleA(nullptr);
    char path[MAX_PATH + 32];
    // Neither value: beside the module (here the test program).
    findHelpFile(path, sizeof(path));
    EXPECT_EQ(binFolderFile("CorvaneqvGate.chm"), path);
    // The registered module path: its folder.
    ASSERT_TRUE(key.setString("InProcserver32", nullptr, "C:\\Plugins\\Gate.DLL"));
    findHelpFile(path, sizeof(path));
    EXPECT_STREQ("C:\\Plugins\\CorvaneqvGate.chm", path);
    ASSERT_TRUE(key.setString("InProcserver32", nullptr, "gate"));
    findHelpFile(path, sizeof(path));
    EXPECT_STREQ("gate", path);
    // "PluginPath" comes first, with or without a trailing backslash.
    ASSERT_TRUE(key.setString(nullptr, "PluginPath", "D:\\Audio"));
    findHelpFile(path, sizeof(path));
    EXPECT_STREQ("D:\\Audio\\CorvaneqvGate.chm", path);
    ASSERT_TRUE(key.setString(nullptr, "PluginPath", "D:\\Audio\\"));
    findHelpFile(path, sizeof(path));
    EXPECT_STREQ("D:\\Audio\\CorvaneqvGate.chm", path);
}

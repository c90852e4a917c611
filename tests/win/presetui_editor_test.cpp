// The presets menu and its dialogs as the editor runs them, with the effect
// built into the test program so that the presets subsystem's message boxes
// are recorded and answered: the Preset Manager's choice reaching the
// editor, and the host closing the editor while a preset dialog is open.
#include "editor_fixture.h"

#include "presetui_driver.h"

using namespace editortest;
using presetui::Script;

namespace {

constexpr const char* kKickData = "0,301,-350,5,40,150,-401,0,1,120,80,0,0,20";
constexpr const char* kVocalData = "40,250,-450,10,100,400,-200,0,0,0,1000,0,0,0";
constexpr int32_t kVocalValues[kNumParams] = {40, 250, -450, 10, 100, 400, -200, 0, 0, 0, 1000, 0, 0, 0};
// The editor's settings when a test stores them in a preset.
constexpr int32_t kOwnValues[kNumParams] = {5, 100, -100, 50, 20, 900, -50, 1, 2, 30, 500, -20, 1, 40};
constexpr const char* kOwnData = "5,100,-100,50,20,900,-50,1,2,30,500,-20,1,40";

class PresetEditorTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(key.setString(nullptr, "PluginPath", folder.path()));
        writeLibrary();
        ASSERT_NE(nullptr, plugin.effect);
        ASSERT_TRUE(plugin.openEditor());
        plugin.tick();
        plugin.setAll(kOwnValues);
        boxes.defaultAnswer = IDNO;
    }
    // Kick in Drums, Vocal at the top level.
    void writeLibrary() {
        DeleteFileA(file.c_str());
        put("Plug-in", "PluginName", kPresetDisplayName);
        put("Plug-in", "CLSID", kPresetIdentity);
        put("Preset1", "Version", "3");
        put("Preset1", "Name", "Kick");
        put("Preset1", "Bank", "Drums");
        put("Preset1", "Data", kKickData);
        put("Preset2", "Version", "3");
        put("Preset2", "Name", "Vocal");
        put("Preset2", "Bank", "");
        put("Preset2", "Data", kVocalData);
        WritePrivateProfileStringA(nullptr, nullptr, nullptr, file.c_str());
    }
    void put(const char* section, const char* name, const char* value) {
        WritePrivateProfileStringA(section, name, value, file.c_str());
    }
    std::string stored(const char* section, const char* name) const {
        return profileValue(file, section, name);
    }
    // Steps that open "Preset Manager..." (second item) from the presets popup.
    static void openManager(Script& script) { script.keys({VK_DOWN, VK_DOWN, VK_RETURN}); }
    static std::string managerTitle() { return std::string(kPresetDisplayName) + " Preset Manager"; }
    static HWND treeOf(HWND manager) { return GetDlgItem(manager, IDC_PM_TREE); }
    // Presses Presets; the script runs inside. Checks it ran to its end.
    void run(Script& script) {
        script.start();
        plugin.press(kIdPresetsButton);
        script.stop();
        EXPECT_TRUE(script.finished()) << script.remaining() << " steps left";
    }
    // The top-level window the host frame lives in (the dialogs' owner).
    HWND hostWindow() const { return GetAncestor(plugin.frame, GA_ROOT); }

    PresetTempFolder folder;
    PresetRegistryKey key{kPresetIdentity};
    PresetMessageRecorder boxes;
    std::string file = folder.file(kLibraryFileName);
    Instance plugin{false};
};

}  // namespace

TEST_F(PresetEditorTest, DoubleClickInTheManagerAppliesThatPresetInTheEditor) {
    Script script;
    openManager(script);
    script.onDialog(managerTitle(), [](HWND manager) {
        HWND tree = treeOf(manager);
        presetui::doubleClickNode(tree, presetui::findNode(tree, "Vocal"));
    });
    automations().clear();
    run(script);
    for (int i = 0; i < kNumParams; ++i) EXPECT_EQ(kVocalValues[i], plugin.value(i)) << i;
    EXPECT_EQ((size_t)kNumParams, automations().size());  // applied like user edits
    EXPECT_EQ(kUndoTagCommand, plugin.gate()->editorMemory.undoTag);
    EXPECT_EQ(kOwnValues[kThreshold], plugin.gate()->editorMemory.undoControls[kThreshold]);
    EXPECT_EQ("-45.0", plugin.text(kIdThresholdEdit));
    EXPECT_TRUE(boxes.messages.empty());

    // Vocal is now current: the popup checks it and offers its update.
    std::string shown;
    Script again;
    again.onMenu([&](HMENU menu) { shown = presetui::describeMenu(presetui::readMenu(menu)); })
        .keys({VK_ESCAPE});
    run(again);
    EXPECT_EQ("Add Preset...|Update Preset: Vocal...|Preset Manager...|-|Drums{Kick}|*Vocal", shown);
}

TEST_F(PresetEditorTest, HostClosingTheEditorEndsThePresetDialogsAndKeepsConfirmedChanges) {
    struct Case {
        const char* what;
        std::function<void(Script&)> open;  // steps up to the moment the host closes the editor
        const char* kick;                   // Kick's name, bank and data in the file afterwards
        const char* kickData;
    };
    auto inManager = [](std::function<void(HWND manager, HWND tree)> act) {
        return [act](Script& script) {
            openManager(script);
            script.onDialog(managerTitle(), [act](HWND manager) { act(manager, treeOf(manager)); });
        };
    };
    const Case cases[] = {
        {"the manager, after a confirmed update",
         [&](Script& script) {
             boxes.answers = {IDYES};
             inManager([](HWND manager, HWND tree) {
                 TreeView_SelectItem(tree, presetui::findNode(tree, "Kick"));
                 presetui::press(manager, IDC_PM_UPDATE);
             })(script);
             script.then([this]() { return boxes.messages.size() == 1; });
         },
         "Kick", kOwnData},
        {"a rename confirmed, then the add dialog open over the manager",
         [&](Script& script) {
             inManager([](HWND manager, HWND tree) {
                 TreeView_SelectItem(tree, presetui::findNode(tree, "Kick"));
                 presetui::press(manager, IDC_PM_RENAME);
             })(script);
             script
                 .onDialog("Rename ru:Zevu preset",
                           [](HWND dialog) {
                               SetDlgItemTextA(dialog, IDC_NAME_FIELD, "Kick 2");
                               presetui::press(dialog, IDOK);
                           })
                 .then([]() { return !presetui::findDialog("Rename ru:Zevu preset"); })
                 .onDialog(managerTitle(), [](HWND manager) { presetui::press(manager, IDC_PM_ADD); })
                 .onDialog("Add ru:Zevu preset", [](HWND dialog) {
                     SetDlgItemTextA(dialog, IDC_NAME_FIELD, "Half typed");
                 });
         },
         "Kick 2", kKickData},
        {"the manager without changes",
         [&](Script& script) { inManager([](HWND, HWND) {})(script); }, "Kick", kKickData},
        {"the add dialog opened from the editor",
         [&](Script& script) {
             script.keys({VK_DOWN, VK_RETURN}).onDialog("Add ru:Zevu preset", [](HWND dialog) {
                 SetDlgItemTextA(dialog, IDC_NAME_FIELD, "Half typed");
             });
         },
         "Kick", kKickData},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (!plugin.main) {
            writeLibrary();
            ASSERT_TRUE(plugin.openEditor());
        }
        boxes.messages.clear();
        Script script;
        c.open(script);
        bool closedInside = false;
        script
            .then([&]() {
                plugin.closeEditor();  // as a host does from a timer of its own
                closedInside = true;
                return true;
            })
            // A dialog left open fails here (and is ended) instead of hanging;
            // when every modal loop has ended at once, this step never runs.
            .then([]() { return presetui::threadWindows("#32770").empty(); });
        script.start();
        plugin.press(kIdPresetsButton);
        script.stop();
        EXPECT_LE(script.remaining(), 1u);
        ASSERT_TRUE(closedInside);
        // Every dialog has gone, and the host's window takes input again.
        EXPECT_TRUE(presetui::threadWindows("#32770").empty());
        EXPECT_TRUE(IsWindowEnabled(hostWindow()));
        EXPECT_EQ(0, GateEditor::openCount());
        pump();
        EXPECT_EQ(c.kick, stored("Preset1", "Name"));
        EXPECT_EQ(c.kickData, stored("Preset1", "Data"));
        EXPECT_EQ("Vocal", stored("Preset2", "Name"));
        EXPECT_EQ("<missing>", stored("Preset3", "Name"));  // nothing half typed was added

        // The editor opens again on the library file as it was left.
        ASSERT_TRUE(plugin.openEditor());
        std::string shown;
        Script menu;
        menu.onMenu([&](HMENU popup) { shown = presetui::describeMenu(presetui::readMenu(popup)); })
            .keys({VK_ESCAPE});
        run(menu);
        EXPECT_EQ(std::string("Add Preset...|Preset Manager...|-|Drums{") + c.kick + "}|Vocal", shown);
        plugin.closeEditor();
    }
}

// A name and a bank typed with quotes or blanks around them in the add dialog
// come back exactly as typed: in the file, read as earlier builds read it,
// and in the presets menu of the next editor window, from which the preset
// is chosen and applied.
TEST_F(PresetEditorTest, NamesTypedWithQuotesOrBlanksComeBackAsTyped) {
    Script add;
    add.keys({VK_DOWN, VK_RETURN}).onDialog("Add ru:Zevu preset", [](HWND dialog) {
        SetDlgItemTextA(dialog, IDC_NAME_FIELD, "\"Lead\"");
        SetDlgItemTextA(dialog, IDC_BANK_FIELD, " Keys ");
        presetui::press(dialog, IDOK);
    });
    run(add);
    EXPECT_TRUE(boxes.messages.empty());
    // Sorted: the bank " Keys " comes before Drums.
    EXPECT_EQ("\"Lead\"", stored("Preset1", "Name"));
    EXPECT_EQ(" Keys ", stored("Preset1", "Bank"));
    EXPECT_EQ(kOwnData, stored("Preset1", "Data"));
    plugin.closeEditor();

    ASSERT_TRUE(plugin.openEditor());
    plugin.tick();
    plugin.setAll(kVocalValues);
    std::string shown;
    Script menu;
    menu.onMenu([&](HMENU popup) { shown = presetui::describeMenu(presetui::readMenu(popup)); })
        .keys({VK_DOWN, VK_DOWN, VK_DOWN, VK_RIGHT, VK_RETURN});
    run(menu);
    EXPECT_EQ("Add Preset...|Preset Manager...|-| Keys {\"Lead\"}|Drums{Kick}|Vocal", shown);
    for (int i = 0; i < kNumParams; ++i) EXPECT_EQ(kOwnValues[i], plugin.value(i)) << i;
    EXPECT_TRUE(boxes.messages.empty());
}

TEST_F(PresetEditorTest, ChoosingAPresetWhoseIdIsACommandsNumberAppliesThatPreset) {
    // 6999 presets in the bank Bulk, then Target and Adder at the top level:
    // read in file order they take the ids 3501 to 10499, then 10500 and
    // 10501, the numbers of "Preset Manager..." and "Add Preset...".
    plugin.closeEditor();
    constexpr const char* kAdderData = "10,200,-200,2,30,250,-300,0,1,50,300,0,0,5";
    constexpr int32_t kAdderValues[kNumParams] = {10, 200, -200, 2, 30, 250, -300, 0, 1, 50, 300, 0, 0, 5};
    std::string text = std::string("[Plug-in]\r\nPluginName=") + kPresetDisplayName + "\r\nCLSID=" +
                       kPresetIdentity + "\r\nDefaultPreset=1\r\n";
    auto section = [&](int number, const std::string& name, const char* bank, const char* data) {
        text += "[Preset" + std::to_string(number) + "]\r\nVersion=3\r\nName=" + name + "\r\nBank=" +
                bank + "\r\nData=" + data + "\r\n";
    };
    for (int i = 1; i <= 6999; ++i) section(i, "b" + std::to_string(10000 + i), "Bulk", kKickData);
    section(7000, "Target", "", kVocalData);
    section(7001, "Adder", "", kAdderData);
    ASSERT_TRUE(writeFileBytes(file, text));
    WritePrivateProfileStringA(nullptr, nullptr, nullptr, file.c_str());
    ASSERT_TRUE(plugin.openEditor());
    plugin.tick();

    struct Case {
        const char* what;
        std::vector<UINT> keys;
        const int32_t* values;
    };
    const Case cases[] = {
        // Add Preset..., Preset Manager..., Bulk, Adder.
        {"Adder, id 10501", {VK_DOWN, VK_DOWN, VK_DOWN, VK_DOWN, VK_RETURN}, kAdderValues},
        // Adder is current now: Add Preset..., Update Preset: Adder...,
        // Preset Manager..., Bulk, Adder, Target.
        {"Target, id 10500", {VK_DOWN, VK_DOWN, VK_DOWN, VK_DOWN, VK_DOWN, VK_DOWN, VK_RETURN}, kVocalValues},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        plugin.setAll(kOwnValues);
        std::string opened;
        Script script;
        script.keys(c.keys).then([&]() {
            // Runs only if something modal opened instead of the preset applying.
            std::vector<HWND> dialogs = presetui::threadWindows("#32770");
            if (dialogs.empty()) return false;
            opened = presetui::windowText(dialogs.front());
            presetui::press(dialogs.front(), IDCANCEL);
            return true;
        });
        script.start();
        plugin.press(kIdPresetsButton);
        script.stop();
        EXPECT_EQ("", opened);
        for (int i = 0; i < kNumParams; ++i) EXPECT_EQ(c.values[i], plugin.value(i)) << i;
    }
    EXPECT_TRUE(boxes.messages.empty());
}

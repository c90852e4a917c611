// Import and export in the Preset Manager through the real common file
// dialogs: the dialog is found by its title, its file-name field filled and
// its OK button pressed while the manager's modal loop runs.
#include "presetui_driver.h"

#include <commdlg.h>

using namespace presetui;

namespace {

// Runs Import and Export of the Preset Manager with scripted steps that execute while runManager
// is blocked in the manager's modal loop. A test queues steps in turn: one presses Import or
// Export in the manager, chooseFile answers the common dialog that opens, and inManager carries on
// once the manager is the single dialog left. What the steps see is copied to locals and checked
// after runManager returns, so those locals must outlive the loop. SetUp fills the library in
// memory only, so a library file found later must have been written by the manager.
class PresetFilesTest : public PresetUiTest {
protected:
    void SetUp() override {
        PresetUiTest::SetUp();
        add("Kick", "Drums", "0,301,-350,5,40,150,-401,0,1,120,80,0,0,20");
        add("Snare", "Drums", "20,301,-300,1,25,120,-401,0,2,100,200,0,0,10");
        add("Big Room", "", "40,250,-450,10,100,400,-200,0,0,0,1000,0,0,0");
        add("Pad", "Synth", "1,2,3,4,5,6,7,8,9,10,11,12,13,14");
        // The order after the sort is Kick, Snare, Pad, Big Room: banks first, then the top level.
        // The exported section numbers rest on it, so Big Room ends up as Preset4.
        library->model().sortPresets();
    }

    // A preset file with the given identity (none: no "Plug-in" section) and
    // presets as {name, bank, data}.
    std::string presetFile(const char* name, const char* identity,
                           std::vector<std::vector<const char*>> presets) {
        // A profile write merges into a file that is already there, so a test that needs two
        // different files must pass two names.
        const std::string path = folder.file(name);
        if (identity) WritePrivateProfileStringA("Plug-in", "CLSID", identity, path.c_str());
        int n = 0;
        for (const auto& p : presets) {
            // Sections count from Preset1 in the order of the list, because n is raised before it
            // is used.
            const std::string section = "Preset" + std::to_string(++n);
            WritePrivateProfileStringA(section.c_str(), "Version", "3", path.c_str());
            WritePrivateProfileStringA(section.c_str(), "Name", p[0], path.c_str());
            WritePrivateProfileStringA(section.c_str(), "Bank", p[1], path.c_str());
            WritePrivateProfileStringA(section.c_str(), "Data", p[2], path.c_str());
        }
        // With neither identity nor presets no profile call has run, so nothing has created the
        // file yet; an empty one is written so that the path exists.
        if (presets.empty() && !identity) writeFileBytes(path, "");
        return path;
    }

    // Waits for the file dialog with this title; notes the proposed name and
    // the folder it opened in, then chooses `path` (empty: cancels).
    Script& chooseFile(Script& script, const std::string& title, const std::string& path,
                       std::string* proposal = nullptr, std::string* startFolder = nullptr) {
        // The step runs long after this function has returned, so title and path are captured by
        // copy. The two pointers are copied as pointers and still lead to the caller's variables.
        return script.onDialog(title, [=](HWND dialog) {
            // Read first, because choosing a path further down overwrites the proposed name in
            // this same field.
            if (proposal) *proposal = windowText(fileNameField(dialog));
            if (startFolder) {
                char folderPath[MAX_PATH] = {};
                SendMessageA(dialog, CDM_GETFOLDERPATH, sizeof folderPath, (LPARAM)folderPath);
                *startFolder = folderPath;
            }
            if (path.empty()) {
                press(dialog, IDCANCEL);
                return;
            }
            // The full path is typed, so the folder the dialog happens to show has no influence on
            // the choice.
            SetWindowTextA(fileNameField(dialog), path.c_str());
            press(dialog, IDOK);
        });
    }
    // After the file dialog has gone, runs `next` in the manager.
    Script& inManager(Script& script, std::function<void()> next) {
        // Returns false, and so is tried again, while a second window of class #32770 exists. That
        // class covers the file dialog as well as message boxes, so next runs only when the
        // manager is alone again.
        return script.then([=]() {
            if (threadWindows("#32770").size() != 1 || !manager()) return false;
            next();
            return true;
        });
    }

    HWND managerDialog() const { return manager(); }
};

}  // namespace

// A file with a foreign identity and one with no identity are refused with different texts. Either
// way the tree, the count of 4 and the modified flag must stay as they were.
TEST_F(PresetFilesTest, ImportOfAForeignOrEmptyFileIsRefusedWithItsMessage) {
    struct Case {
        const char* what;
        const char* identity;
        const char* message;
    };
    const Case cases[] = {
        {"another plug-in's file", "SOFTWARE\\Classes\\CLSID\\{00000000-1111-2222-3333-444444444444}",
         "The preset file you are trying to import does not contain data for this plug-in."},
        {"a file without identity", nullptr,
         "The file you selected does not contain Halvorix Corvane:qv plug-in preset data."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        boxes.messages.clear();
        // Each case has its own file name. Under a shared name the second file would still hold
        // the CLSID written for the first and would no longer count as one without identity.
        const std::string file =
            presetFile(c.identity ? "foreign.ini" : "plain.ini", c.identity,
                       {{"Alien", "X", "1,1,1,1,1,1,1,1,1,1,1,1,1,1"}});
        std::string tree0, tree1;
        Script script;
        script.onDialog(managerTitle(), [&](HWND dialog) {
            tree0 = describeTree(tree());
            press(dialog, IDC_PM_IMPORT);
        });
        chooseFile(script, "Import Preset(s)", file);
        inManager(script, [&]() {
            tree1 = describeTree(tree());
            EXPECT_EQ(0, library->model().modified());
            press(manager(), IDCANCEL);  // not modified: no question
        });
        runManager(script);
        // Asserted, not just expected, because the lines below index the first message.
        ASSERT_EQ(1u, boxes.messages.size());
        EXPECT_EQ(c.message, boxes.messages[0].text);
        EXPECT_EQ((UINT)(MB_OK | MB_ICONERROR), boxes.messages[0].type);
        EXPECT_NE(editor.window(), boxes.messages[0].owner);
        EXPECT_EQ(tree0, tree1);
        EXPECT_EQ(4, library->model().presets().count());
    }
}

// The same file is imported twice. The first time only kick is a duplicate and is declined, while
// Hat is added silently: 4 + 1 = 5. The second time both exist; kick is accepted and Hat declined:
// 5 + 1 = 6. That makes three questions in all. The identity in the file is in lower case and must
// still be accepted.
TEST_F(PresetFilesTest, ImportAsksForEveryDuplicateAndAddsTheRest) {
    // kick/drums differs from Kick/Drums only in letter case; Hat is new.
    const std::string file = presetFile(
        "more.ini", "software\\classes\\clsid\\{5b2e7c14-0a93-4f6d-9e21-c8d4f07a3b65}",
        {{"kick", "drums", "0,301,-350,5,40,150,-401,0,1,120,80,0,0,20"},
         {"Hat", "Drums", "3,301,-350,5,40,150,-401,0,1,120,80,0,0,20"}});
    std::string startFolder, afterFirst, afterSecond;
    // Starts at a value no count can have, so a step that never ran fails the check for 1.
    int opensAfterFirst = -1;
    Script script;
    script.onDialog(managerTitle(), [&](HWND dialog) {
        boxes.answers = {IDNO};  // kick: not again
        press(dialog, IDC_PM_IMPORT);
    });
    chooseFile(script, "Import Preset(s)", file, nullptr, &startFolder);
    inManager(script, [&]() {
        afterFirst = describeTree(tree());
        opensAfterFirst = library->openDialogCount();
        boxes.answers = {IDYES, IDNO};  // second import: kick yes, Hat no
        press(manager(), IDC_PM_IMPORT);
    });
    chooseFile(script, "Import Preset(s)", file);
    inManager(script, [&]() {
        afterSecond = describeTree(tree());
        press(manager(), IDOK);
    });
    runManager(script);

    EXPECT_EQ(folder.path(), startFolder);
    EXPECT_EQ(2, library->openDialogCount());
    EXPECT_EQ(1, opensAfterFirst);
    std::vector<std::string> texts;
    for (const RecordedMessage& m : boxes.messages) {
        texts.push_back(m.text);
        EXPECT_EQ((UINT)(MB_YESNO | MB_ICONQUESTION), m.type);
    }
    // The question quotes the name as the imported file spells it, kick, and not the stored Kick.
    const std::string kickQuestion =
        "The preset \"kick\" you are importing already exists in the ru:Zevu preset list.\nDo you "
        "want to add it anyway?";
    const std::string hatQuestion =
        "The preset \"Hat\" you are importing already exists in the ru:Zevu preset list.\nDo you "
        "want to add it anyway?";
    EXPECT_EQ((std::vector<std::string>{kickQuestion, kickQuestion, hatQuestion}), texts);
    EXPECT_EQ("Available ru:Zevu presets[Drums[Hat,Kick,Snare],Synth[Pad],Big Room]", afterFirst);
    // The accepted kick stands beside Kick in one bank, although its own bank is spelled drums.
    // The node reads Drums because Hat, the first preset of the bank, spells it so.
    EXPECT_EQ("Available ru:Zevu presets[Drums[Hat,kick,Kick,Snare],Synth[Pad],Big Room]",
              afterSecond);
    // Saved with the imports.
    EXPECT_EQ(6, library->model().presets().count());
    // Hat sorts before both kicks and Snare, so it takes the first section of the saved file.
    EXPECT_EQ("Hat", stored("Preset1", "Name"));
}

TEST_F(PresetFilesTest, AnImportIsAChangeThatEscapeAsksToSave) {
    const std::string file =
        presetFile("hat.ini", kPresetIdentity, {{"Hat", "Drums", "3,301,-350,5,40,150,-401,0,1,120,80,0,0,20"}});
    boxes.answers = {IDNO};  // the save question
    std::string imported;
    Script script;
    script.onDialog(managerTitle(), [&](HWND dialog) { press(dialog, IDC_PM_IMPORT); });
    chooseFile(script, "Import Preset(s)", file);
    inManager(script, [&]() {
        imported = describeTree(tree());
        // Posted, so this step ends before the manager handles the key and opens its question.
        PostMessageA(tree(), WM_KEYDOWN, VK_ESCAPE, 0);
    });
    runManager(script);
    EXPECT_EQ("Available ru:Zevu presets[Drums[Hat,Kick,Snare],Synth[Pad],Big Room]", imported);
    ASSERT_EQ(1u, boxes.messages.size());
    EXPECT_EQ("Save changes before exiting the Preset Manager?", boxes.messages[0].text);
    // No: the import is undone and nothing is written.
    EXPECT_EQ(4, library->model().presets().count());
    EXPECT_FALSE(fileExists(libraryFile));
}

// The selected node decides what is exported: the root at opening, then the bank Drums, then the
// preset Big Room. A fourth dialog is opened for Big Room and cancelled.
TEST_F(PresetFilesTest, ExportProposesANameAndWritesRootBankOrPreset) {
    // A file that already holds more presets than a bank export writes.
    const std::string bankFile = presetFile(
        "bank.ini", kPresetIdentity,
        {{"a", "", "1"}, {"b", "", "2"}, {"c", "", "3"}});
    const std::string allFile = folder.file("all.ini");
    const std::string oneFile = folder.file("one.ini");
    struct Seen {
        std::string proposal;
        std::string folder;
    } root, bank, preset;
    Script script;
    script.onDialog(managerTitle(), [&](HWND dialog) { press(dialog, IDC_PM_EXPORT); });
    chooseFile(script, "Export all presets", allFile, &root.proposal, &root.folder);
    inManager(script, [&]() {
        TreeView_SelectItem(tree(), findNode(tree(), "Drums"));
        press(manager(), IDC_PM_EXPORT);
    });
    // The file exists: the dialog asks to replace it, which is Wine's own box.
    chooseFile(script, "Export preset bank", bankFile, &bank.proposal);
    // Looks for a dialog other than the manager that has a Yes button, and tries again until it
    // appears. Dialogs without that button are passed over.
    script.then([&]() {
        for (HWND d : threadWindows("#32770")) {
            if (d == manager() || !GetDlgItem(d, IDYES)) continue;
            press(d, IDYES);
            return true;
        }
        return false;
    });
    inManager(script, [&]() {
        TreeView_SelectItem(tree(), findNode(tree(), "Big Room"));
        press(manager(), IDC_PM_EXPORT);
    });
    chooseFile(script, "Export preset", oneFile, &preset.proposal);
    inManager(script, [&]() {
        // Cancelling the dialog writes nothing and counts nothing.
        press(manager(), IDC_PM_EXPORT);
    });
    chooseFile(script, "Export preset", "");
    inManager(script, [&]() { press(manager(), IDCANCEL); });
    runManager(script);

    // A colon cannot stand in a Windows file name, so ru:Zevu is proposed as ru_Zevu. The blank in
    // Big Room becomes an underscore in the same way.
    EXPECT_EQ("ru_Zevu.ini", root.proposal);
    EXPECT_EQ(folder.path(), root.folder);
    EXPECT_EQ("Drums.ini", bank.proposal);
    EXPECT_EQ("Big_Room.ini", preset.proposal);
    // Four save dialogs were opened, but the cancelled one is not counted.
    EXPECT_EQ(3, library->saveDialogCount());
    EXPECT_TRUE(boxes.messages.empty());

    // Root: the whole library with DefaultPreset.
    EXPECT_EQ("1", profileValue(allFile, "Plug-in", "DefaultPreset"));
    EXPECT_EQ(kPresetIdentity, profileValue(allFile, "Plug-in", "CLSID"));
    EXPECT_EQ("Kick", profileValue(allFile, "Preset1", "Name"));
    EXPECT_EQ("Big Room", profileValue(allFile, "Preset4", "Name"));
    // Bank: its presets over the old sections, the third old one kept.
    EXPECT_EQ("<missing>", profileValue(bankFile, "Plug-in", "DefaultPreset"));
    EXPECT_EQ("ru:Zevu", profileValue(bankFile, "Plug-in", "PluginName"));
    EXPECT_EQ("Kick", profileValue(bankFile, "Preset1", "Name"));
    EXPECT_EQ("Snare", profileValue(bankFile, "Preset2", "Name"));
    EXPECT_EQ("c", profileValue(bankFile, "Preset3", "Name"));
    // Preset: that one as Preset1.
    EXPECT_EQ("Big Room", profileValue(oneFile, "Preset1", "Name"));
    // The Bank key is there with an empty value; an absent key would read as "<missing>".
    EXPECT_EQ("", profileValue(oneFile, "Preset1", "Bank"));
    EXPECT_EQ("<missing>", profileValue(oneFile, "Preset2", "Name"));
    EXPECT_EQ("<missing>", profileValue(oneFile, "Plug-in", "DefaultPreset"));
    // The library file itself was never written.
    EXPECT_FALSE(fileExists(libraryFile));
}

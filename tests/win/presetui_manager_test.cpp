// The Preset Manager on the real tree view, driven while its modal loop runs:
// tree contents, enable rules, the ways out with and without changes, update,
// delete, double click, the right-click menu with its moves, and the rename,
// add and new-bank dialogs it opens.
#include "presetui_driver.h"

using namespace presetui;

namespace {

constexpr const char* kKickData = "0,301,-350,5,40,150,-401,0,1,120,80,0,0,20";

class PresetManagerTest : public PresetUiTest {
protected:
    // Drums: Kick, Snare; Synth: Pad; top level: Vocal. Written to the file.
    void seed() {
        library->presets().clear();
        add("Vocal", "", "40,250,-450,10,100,400,-200,0,0,0,1000,0,0,0");
        add("Snare", "Drums", "20,301,-300,1,25,120,-401,0,2,100,200,0,0,10");
        add("Kick", "Drums", kKickData, 7);
        add("Pad", "Synth", "1,2,3,4,5,6,7,8,9,10,11,12,13,14");
        library->sortPresets();
        library->saveLibrary(library->identity(), library->libraryPath());
        original = readFileBytes(libraryFile);
        boxes.messages.clear();
    }
    HTREEITEM node(const char* text) const { return findNode(tree(), text); }
    void select(const char* text) const { TreeView_SelectItem(tree(), node(text)); }
    bool enabled(int id) const { return IsWindowEnabled(GetDlgItem(manager(), id)) != FALSE; }
    // Update, Delete, Rename, Export as "UDRE" with "-" for a disabled one.
    std::string buttons() const {
        std::string s;
        s += enabled(IDC_PM_UPDATE) ? 'U' : '-';
        s += enabled(IDC_PM_DELETE) ? 'D' : '-';
        s += enabled(IDC_PM_RENAME) ? 'R' : '-';
        s += enabled(IDC_PM_EXPORT) ? 'E' : '-';
        return s;
    }
    std::string describe() const { return describeTree(tree()); }
    // Waits until the tree no longer shows the node.
    Script::Step gone(const char* text) const {
        return [this, text]() { return tree() && !node(text); };
    }
    Script::Step boxCount(size_t n) const {
        return [this, n]() { return boxes.messages.size() >= n; };
    }

    std::string original;
};

}  // namespace

TEST_F(PresetManagerTest, OpensWithSortedTreeIconsAndTheCurrentPresetSelected) {
    seed();
    library->setCurrentPresetId(byName("Snare")->id);
    std::string tree0, selected, title;
    int images = 0;
    bool rootExpanded = false, bankExpanded = true, hasIcon = false, treeFocused = false;
    Script script;
    script.onDialog(managerTitle(), [&](HWND dialog) {
        tree0 = describe();
        selected = selectedText(tree());
        title = windowText(dialog);
        images = ImageList_GetImageCount(TreeView_GetImageList(tree(), TVSIL_NORMAL));
        HTREEITEM root = TreeView_GetRoot(tree());
        rootExpanded = TreeView_GetItemState(tree(), root, TVIS_EXPANDED) & TVIS_EXPANDED;
        bankExpanded = TreeView_GetItemState(tree(), node("Synth"), TVIS_EXPANDED) & TVIS_EXPANDED;
        hasIcon = SendMessageA(dialog, WM_GETICON, ICON_SMALL, 0) != 0;
        treeFocused = GetFocus() == tree();
        EXPECT_EQ(kRootItemTag, nodeData(tree(), root));
        EXPECT_EQ(kBankItemTag, nodeData(tree(), node("Drums")));
        EXPECT_EQ((LPARAM)byName("Vocal")->id, nodeData(tree(), node("Vocal")));
        press(dialog, IDCANCEL);
    });
    EXPECT_EQ(0, runManager(script));
    EXPECT_EQ("Available ru:Zevu presets[Drums[Kick,Snare],Synth[Pad],Vocal]", tree0);
    EXPECT_EQ("Snare", selected);
    EXPECT_EQ(4, images);
    EXPECT_TRUE(rootExpanded);
    EXPECT_FALSE(bankExpanded);
    EXPECT_TRUE(hasIcon);
    EXPECT_TRUE(treeFocused);
    EXPECT_TRUE(boxes.messages.empty());
    EXPECT_EQ(nullptr, library->managerWindow());
    EXPECT_EQ(nullptr, library->treeWindow());
    EXPECT_EQ(original, readFileBytes(libraryFile));
}

TEST_F(PresetManagerTest, EnableRulesFollowTheSelectionAndTheListSize) {
    seed();
    std::vector<std::pair<std::string, std::string>> seen;
    Script script;
    script.onDialog(managerTitle(), [&](HWND dialog) {
        for (const char* what : {"Available ru:Zevu presets", "Drums", "Kick", "Vocal"}) {
            select(what);
            seen.push_back({what, buttons()});
        }
        EXPECT_TRUE(enabled(IDC_PM_ADD) && enabled(IDC_PM_IMPORT) && enabled(IDOK) &&
                    enabled(IDC_PM_CANCEL));
        press(dialog, IDC_PM_CANCEL);
    });
    runManager(script);
    EXPECT_EQ((std::vector<std::pair<std::string, std::string>>{
                  {"Available ru:Zevu presets", "-D-E"},
                  {"Drums", "-DRE"},
                  {"Kick", "UDRE"},
                  {"Vocal", "UDRE"}}),
              seen);

    library->presets().clear();
    std::string empty;
    Script again;
    again.onDialog(managerTitle(), [&](HWND dialog) {
        empty = buttons();
        press(dialog, IDC_PM_CANCEL);
    });
    runManager(again);
    EXPECT_EQ("----", empty);
}

TEST_F(PresetManagerTest, WaysOutWriteOrRestoreAsTheModifiedFlagAndAnswerSay) {
    struct Case {
        const char* what;
        int leaveWith;                 // command that leaves (or tries to)
        std::vector<int> closeAnswers; // answers to the save question
        bool asked;
        bool written;                  // file holds the change
        bool restored;                 // live list has Vocal again
    };
    const Case cases[] = {
        {"Save writes and keeps the edits", IDOK, {}, false, true, false},
        {"Cancel restores without asking", IDC_PM_CANCEL, {}, false, false, true},
        {"Close answered Yes saves", IDCANCEL, {IDYES}, true, true, false},
        {"Close answered No restores", IDCANCEL, {IDNO}, true, false, true},
        {"Close answered Cancel stays; Cancel then restores", IDCANCEL, {IDCANCEL}, true, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        seed();
        boxes.answers = {IDYES};  // the delete question
        for (int a : c.closeAnswers) boxes.answers.push_back(a);
        bool stayed = false;
        Script script;
        script.onDialog(managerTitle(), [&](HWND dialog) {
                  select("Vocal");
                  press(dialog, IDC_PM_DELETE);
              })
            .then(gone("Vocal"))
            .then([&]() {
                EXPECT_EQ(1, library->modified());
                press(manager(), c.leaveWith);
                return true;
            });
        if (c.closeAnswers == std::vector<int>{IDCANCEL}) {
            script.then(boxCount(2)).onDialog(managerTitle(), [&](HWND dialog) {
                stayed = true;
                press(dialog, IDC_PM_CANCEL);
            });
        }
        EXPECT_EQ(0, runManager(script));
        if (c.closeAnswers == std::vector<int>{IDCANCEL}) {
            EXPECT_TRUE(stayed);
        }

        ASSERT_EQ(c.asked ? 2u : 1u, boxes.messages.size());
        EXPECT_EQ("Do you want to delete the ru:Zevu preset \"Vocal\"?", boxes.messages[0].text);
        if (c.asked) {
            EXPECT_EQ("Save changes before exiting the Preset Manager?", boxes.messages[1].text);
            EXPECT_EQ((UINT)(MB_YESNOCANCEL | MB_ICONQUESTION), boxes.messages[1].type);
            EXPECT_NE(nullptr, boxes.messages[1].owner);
            EXPECT_NE(editor.window(), boxes.messages[1].owner);
        }
        if (c.written) {
            EXPECT_EQ("<missing>", stored("Preset4", "Name"));
            EXPECT_EQ("Pad", stored("Preset3", "Name"));
        } else {
            EXPECT_EQ(original, readFileBytes(libraryFile));
        }
        EXPECT_EQ(c.restored, byName("Vocal") != nullptr);
        EXPECT_EQ(c.restored ? 4 : 3, library->presets().count());
    }
}

TEST_F(PresetManagerTest, CloseWithoutChangesNeitherAsksNorWritesNorRestores) {
    seed();
    editor.data = "9,9,9,9,9,9,9,9,9,9,9,9,9,9";
    // Update Kick (not a change of structure), then leave with Escape.
    boxes.answers = {IDYES};
    Script script;
    script.onDialog(managerTitle(), [&](HWND dialog) {
              select("Kick");
              press(dialog, IDC_PM_UPDATE);
          })
        .then(boxCount(1))
        .then([&]() {
            EXPECT_EQ(0, library->modified());
            EXPECT_EQ("Available ru:Zevu presets[Drums[Kick,Snare],Synth[Pad],Vocal]", describe());
            PostMessageA(tree(), WM_KEYDOWN, VK_ESCAPE, 0);
            return true;
        });
    EXPECT_EQ(0, runManager(script));
    ASSERT_EQ(1u, boxes.messages.size());
    EXPECT_EQ(
        "Would you like to update the stored parameters for\nthe \"Kick\" preset with the current "
        "settings?",
        boxes.messages[0].text);
    EXPECT_EQ((UINT)(MB_YESNO | MB_ICONQUESTION), boxes.messages[0].type);
    // The update stays live, keeps its version, and is not written.
    EXPECT_STREQ("9,9,9,9,9,9,9,9,9,9,9,9,9,9", byName("Kick")->data);
    EXPECT_EQ(7, byName("Kick")->version);
    EXPECT_EQ(original, readFileBytes(libraryFile));

    // The same update left through Cancel goes back to the stored values.
    boxes.answers = {IDYES};
    editor.data = "8,8,8,8,8,8,8,8,8,8,8,8,8,8";
    Script again;
    again.onDialog(managerTitle(), [&](HWND dialog) {
             select("Kick");
             press(dialog, IDC_PM_UPDATE);
         })
        .then(boxCount(2))
        .then([&]() {
            press(manager(), IDC_PM_CANCEL);
            return true;
        });
    runManager(again);
    EXPECT_STREQ("9,9,9,9,9,9,9,9,9,9,9,9,9,9", byName("Kick")->data);
}

TEST_F(PresetManagerTest, DeleteByKindAsksTheRightQuestionAndShapesTheTree) {
    seed();
    std::vector<std::string> trees;
    std::string afterBank, afterAll;
    Script script;
    script
        .onDialog(managerTitle(), [&](HWND dialog) {
            // The Delete key with the root selected asks to delete everything.
            boxes.answers = {IDNO};
            select("Available ru:Zevu presets");
            PostMessageA(tree(), WM_KEYDOWN, VK_DELETE, 0);
        })
        .then(boxCount(1))
        .then([&]() {
            trees.push_back(describe());
            // Kick has a next sibling: only its node goes.
            boxes.answers = {IDYES};
            select("Kick");
            press(manager(), IDC_PM_DELETE);
            return true;
        })
        .then(gone("Kick"))
        .then([&]() {
            trees.push_back(describe());
            // Pad is the last of Synth: the bank node goes with it.
            boxes.answers = {IDYES};
            select("Pad");
            press(manager(), IDC_PM_DELETE);
            return true;
        })
        .then(gone("Synth"))
        .then([&]() {
            trees.push_back(describe());
            boxes.answers = {IDYES};
            select("Drums");
            press(manager(), IDC_PM_DELETE);
            return true;
        })
        .then(gone("Drums"))
        .then([&]() {
            trees.push_back(describe());
            afterBank = selectedText(tree());
            boxes.answers = {IDYES};
            press(manager(), IDC_PM_DELETE);  // the root is selected now
            return true;
        })
        .then(gone("Vocal"))
        .then([&]() {
            trees.push_back(describe());
            afterAll = buttons();
            press(manager(), IDC_PM_CANCEL);
            return true;
        });
    runManager(script);

    EXPECT_EQ((std::vector<std::string>{
                  "Available ru:Zevu presets[Drums[Kick,Snare],Synth[Pad],Vocal]",
                  "Available ru:Zevu presets[Drums[Snare],Synth[Pad],Vocal]",
                  "Available ru:Zevu presets[Drums[Snare],Vocal]",
                  "Available ru:Zevu presets[Vocal]",
                  "Available ru:Zevu presets"}),
              trees);
    EXPECT_EQ("Available ru:Zevu presets", afterBank);
    EXPECT_EQ("----", afterAll);
    std::vector<std::string> texts;
    for (const RecordedMessage& m : boxes.messages) {
        texts.push_back(m.text);
        EXPECT_EQ((UINT)(MB_YESNO | MB_ICONQUESTION), m.type);
    }
    EXPECT_EQ((std::vector<std::string>{
                  "Are you sure you want to delete ALL the ru:Zevu banks and presets?",
                  "Do you want to delete the ru:Zevu preset \"Kick\"?",
                  "Do you want to delete the ru:Zevu preset \"Pad\"?",
                  "Do you want to delete the ru:Zevu preset bank \"Drums\"?\nAll presets contained "
                  "in this bank will be lost.",
                  "Are you sure you want to delete ALL the ru:Zevu banks and presets?"}),
              texts);
    // Cancel put everything back.
    EXPECT_EQ(4, library->presets().count());
}

TEST_F(PresetManagerTest, DoubleClickOnAPresetLeavesWithItsId) {
    seed();
    Script script;
    script.onDialog(managerTitle(), [&](HWND) {
        // On a bank it only opens the node.
        doubleClickNode(tree(), node("Drums"));
        EXPECT_NE(nullptr, manager());
        doubleClickNode(tree(), node("Snare"));
    });
    const int chosen = runManager(script);
    EXPECT_EQ(byName("Snare")->id, chosen);
    EXPECT_TRUE(boxes.messages.empty());
    // What the editor does with the result.
    EXPECT_STREQ("20,301,-300,1,25,120,-401,0,2,100,200,0,0,10", library->handlePresetCommand(chosen));
    EXPECT_EQ(chosen, library->currentPresetId());
}

TEST_F(PresetManagerTest, DoubleClickOnAPresetAddedHereAnsweredNoNamesNoRecord) {
    seed();
    boxes.answers = {IDNO};  // the save question
    std::string selectedAfterAdd;
    Script script;
    script.onDialog(managerTitle(), [&](HWND dialog) { press(dialog, IDC_PM_ADD); })
        .onDialog("Add ru:Zevu preset", [&](HWND dialog) {
            EXPECT_EQ(manager(), GetWindow(dialog, GW_OWNER));
            SetDlgItemTextA(dialog, IDC_NAME_FIELD, "Hat");
            SetDlgItemTextA(dialog, IDC_BANK_FIELD, "Drums");
            press(dialog, IDOK);
        })
        .then([&]() { return tree() && node("Hat") && !findDialog("Add ru:Zevu preset"); })
        .then([&]() {
            selectedAfterAdd = selectedText(tree());
            doubleClickNode(tree(), node("Hat"));
            return true;
        });
    const int chosen = runManager(script);
    EXPECT_EQ("Hat", selectedAfterAdd);
    EXPECT_EQ(kPresetIdBase + 5, chosen);
    ASSERT_EQ(1u, boxes.messages.size());
    EXPECT_EQ("Save changes before exiting the Preset Manager?", boxes.messages[0].text);
    EXPECT_EQ(nullptr, byName("Hat"));
    EXPECT_EQ(nullptr, library->handlePresetCommand(chosen));
    EXPECT_EQ(original, readFileBytes(libraryFile));
}

TEST_F(PresetManagerTest, RightClickSelectsTheNodeAndOffersMovesByWhereThePresetIs) {
    seed();
    add("hat", "drums");  // drums sorts before Drums/Kick: it spells the bank
    library->sortPresets();
    struct Probe {
        const char* node;
        std::string selected;
        std::string menu;
    };
    std::vector<Probe> probes = {{"Pad", "", ""}, {"Vocal", "", ""},
                                 {"Available ru:Zevu presets", "", ""}, {"drums", "", ""}};
    Script script;
    script.onDialog(managerTitle(), [&](HWND) { select("Kick"); });
    for (Probe& p : probes) {
        script.then([&]() {
                  rightClickNode(tree(), node(p.node));
                  return true;
              })
            .onMenu([&](HMENU menu) {
                p.selected = selectedText(tree());
                p.menu = describeMenu(readMenu(menu));
            })
            .keys({VK_ESCAPE})
            .then([]() { return menuWindows().empty(); });
    }
    script.then([&]() {
        press(manager(), IDC_PM_CANCEL);
        return true;
    });
    runManager(script);

    const char* kFixed = "Add...|Update...|Rename...|Delete";
    EXPECT_EQ("Pad", probes[0].selected);
    EXPECT_EQ(std::string(kFixed) + "|-|Move Preset{to Root|to New Bank...|-|drums}", probes[0].menu);
    EXPECT_EQ(std::string(kFixed) + "|-|Move Preset{to New Bank...|-|drums|Synth}", probes[1].menu);
    EXPECT_EQ("Add...|~Update...|~Rename...|Delete", probes[2].menu);
    EXPECT_EQ("Add...|~Update...|Rename...|Delete", probes[3].menu);
    EXPECT_EQ("drums", probes[3].selected);
}

TEST_F(PresetManagerTest, MovesToRootToANewBankAndToAnotherBank) {
    seed();
    add("hat", "drums");
    library->sortPresets();
    // Menu of a banked preset: Add, Update, Rename, Delete, -, Move Preset;
    // its submenu: to Root, to New Bank..., -, the other banks.
    const std::vector<UINT> openMove = {VK_DOWN, VK_DOWN, VK_DOWN, VK_DOWN, VK_DOWN, VK_RIGHT};
    std::vector<std::string> trees;
    std::vector<std::string> selected;
    std::string newBankTitle;
    auto moveKeys = [&](std::vector<UINT> inSubmenu) {
        std::vector<UINT> all = openMove;
        all.insert(all.end(), inSubmenu.begin(), inSubmenu.end());
        return all;
    };
    auto record = [&]() {
        trees.push_back(describe());
        selected.push_back(selectedText(tree()));
    };
    Script script;
    script
        // Pad (Synth) to the bank drums/Drums: takes the spelling of its first preset.
        .onDialog(managerTitle(), [&](HWND) { rightClickNode(tree(), node("Pad")); })
        .keys(moveKeys({VK_DOWN, VK_DOWN, VK_RETURN}))
        .then([&]() { return menuWindows().empty() && !node("Synth"); })
        .then([&]() {
            record();
            rightClickNode(tree(), node("Kick"));
            return true;
        })
        // Kick to the top level.
        .keys(moveKeys({VK_RETURN}))
        .then([&]() { return menuWindows().empty() && TreeView_GetParent(tree(), node("Kick")) == TreeView_GetRoot(tree()); })
        .then([&]() {
            record();
            rightClickNode(tree(), node("Vocal"));
            return true;
        })
        // Vocal (top level: no "to Root") to a new bank.
        .keys(moveKeys({VK_RETURN}))
        .then([]() { return !threadWindows("#32770").empty() && menuWindows().empty(); })
        .then([&]() {
            for (HWND d : threadWindows("#32770"))
                if (d != manager()) {
                    newBankTitle = windowText(d);
                    SetDlgItemTextA(d, IDC_BANK_FIELD, "Voices");
                    press(d, IDOK);
                }
            return true;
        })
        .then([&]() { return node("Voices") != nullptr; })
        .then([&]() {
            record();
            EXPECT_EQ(tree(), GetFocus());
            press(manager(), IDOK);
            return true;
        });
    runManager(script);

    EXPECT_EQ((std::vector<std::string>{
                  "Available ru:Zevu presets[drums[hat,Kick,Pad,Snare],Vocal]",
                  "Available ru:Zevu presets[drums[hat,Pad,Snare],Kick,Vocal]",
                  "Available ru:Zevu presets[drums[hat,Pad,Snare],Voices[Vocal],Kick]"}),
              trees);
    EXPECT_EQ((std::vector<std::string>{"Pad", "Kick", "Vocal"}), selected);
    EXPECT_EQ("Move preset \"Vocal\" to new bank", newBankTitle);
    EXPECT_STREQ("drums", byName("Pad")->bank);
    EXPECT_STREQ("", byName("Kick")->bank);
    EXPECT_STREQ("Voices", byName("Vocal")->bank);
    // Saved: banked presets first, Kick after every bank.
    EXPECT_EQ((std::vector<std::string>{"drums/hat", "drums/Pad", "Drums/Snare", "Voices/Vocal",
                                        "Kick"}),
              order());
    EXPECT_EQ("Kick", stored("Preset5", "Name"));
    EXPECT_EQ("", stored("Preset5", "Bank"));
}

TEST_F(PresetManagerTest, RenamingABankIntoAnotherMergesThemAndRenamingAPresetSelectsIt) {
    seed();
    add("Conga", "perc");
    library->sortPresets();
    std::string bankTitle, bankField, presetTitle, presetField, merged, mergedSelection, renamed,
        renamedSelection;
    Script script;
    script
        .onDialog(managerTitle(), [&](HWND dialog) {
            select("Drums");
            press(dialog, IDC_PM_RENAME);
        })
        .onDialog("Rename ru:Zevu bank", [&](HWND dialog) {
            bankTitle = windowText(dialog);
            bankField = itemText(dialog, IDC_NAME_FIELD);
            SetDlgItemTextA(dialog, IDC_NAME_FIELD, "Perc");
            press(dialog, IDOK);
        })
        .then([&]() { return !findDialog("Rename ru:Zevu bank") && !node("Drums"); })
        .then([&]() {
            merged = describe();
            mergedSelection = selectedText(tree());
            select("Pad");
            press(manager(), IDC_PM_RENAME);
            return true;
        })
        .onDialog("Rename ru:Zevu preset", [&](HWND dialog) {
            presetField = itemText(dialog, IDC_NAME_FIELD);
            SetDlgItemTextA(dialog, IDC_NAME_FIELD, "Big Pad");
            press(dialog, IDOK);
        })
        .then([&]() { return node("Big Pad") != nullptr; })
        .then([&]() {
            renamed = describe();
            renamedSelection = selectedText(tree());
            press(manager(), IDOK);
            return true;
        });
    runManager(script);
    EXPECT_EQ("Drums", bankField);
    // One bank, its node spelled as its first preset in sorted order (Conga, perc).
    EXPECT_EQ("Available ru:Zevu presets[perc[Conga,Kick,Snare],Synth[Pad],Vocal]", merged);
    EXPECT_EQ("Available ru:Zevu presets", mergedSelection);
    EXPECT_EQ("Pad", presetField);
    EXPECT_EQ("Available ru:Zevu presets[perc[Conga,Kick,Snare],Synth[Big Pad],Vocal]", renamed);
    EXPECT_EQ("Big Pad", renamedSelection);
    EXPECT_STREQ("Perc", byName("Kick")->bank);
    EXPECT_STREQ("perc", byName("Conga")->bank);
    EXPECT_EQ("Perc", stored("Preset2", "Bank"));
    EXPECT_EQ("Big Pad", stored("Preset4", "Name"));
}

TEST_F(PresetManagerTest, EmptyNamesAreRefusedByEachNameDialogWhichStaysOpen) {
    struct Case {
        const char* dialogTitle;
        const char* message;
        std::function<void()> open;  // runs while the manager is open
        int field;
    };
    const Case cases[] = {
        {"Add ru:Zevu preset", "Unable to add preset because no name was specified.",
         [this]() { press(manager(), IDC_PM_ADD); }, IDC_NAME_FIELD},
        {"Rename ru:Zevu preset", "Unable to rename preset because you did not specify any name.",
         [this]() {
             select("Kick");
             press(manager(), IDC_PM_RENAME);
         },
         IDC_NAME_FIELD},
        {"Rename ru:Zevu bank", "Unable to rename preset because you did not specify any name.",
         [this]() {
             select("Synth");
             press(manager(), IDC_PM_RENAME);
         },
         IDC_NAME_FIELD},
        // Right-click menu: Move Preset, then "to New Bank...".
        {"Move preset \"Kick\" to new bank",
         "Unable to move preset to new bank because no bank name was specified.",
         [this]() { rightClickNode(tree(), node("Kick")); }, IDC_BANK_FIELD},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.dialogTitle);
        seed();
        HWND nameDialog = nullptr;
        bool stillOpen = false;
        Script script;
        script.onDialog(managerTitle(), [&](HWND) { c.open(); });
        if (c.field == IDC_BANK_FIELD)
            script.keys({VK_DOWN, VK_DOWN, VK_DOWN, VK_DOWN, VK_DOWN, VK_RIGHT, VK_DOWN, VK_RETURN});
        script
            .onDialog(c.dialogTitle, [&](HWND dialog) {
                nameDialog = dialog;
                SetDlgItemTextA(dialog, c.field, "");
                press(dialog, IDOK);
            })
            .then(boxCount(1))
            .onDialog(c.dialogTitle, [&](HWND dialog) {
                stillOpen = dialog == nameDialog;
                press(dialog, IDCANCEL);
            })
            .then([&]() { return !findDialog(c.dialogTitle); })
            .then([&]() {
                EXPECT_EQ(0, library->modified());
                press(manager(), IDCANCEL);
                return true;
            });
        runManager(script);
        ASSERT_EQ(1u, boxes.messages.size());
        EXPECT_EQ(c.message, boxes.messages[0].text);
        EXPECT_EQ(nameDialog, boxes.messages[0].owner);
        EXPECT_EQ((UINT)(MB_OK | MB_ICONERROR), boxes.messages[0].type);
        EXPECT_EQ("ru:Zevu Preset Manager", boxes.messages[0].caption);
        EXPECT_TRUE(stillOpen);
        EXPECT_EQ(original, readFileBytes(libraryFile));
        EXPECT_STREQ("Drums", byName("Kick")->bank);
    }
}

TEST_F(PresetManagerTest, WithoutABackupTheWarningShowsAndCancelKeepsTheEdits) {
    seed();
    // The first copy of the backup cannot be made.
    static int refusals;
    refusals = 1;
    setPresetAllocationHook([] { return refusals-- <= 0; });
    boxes.answers = {IDOK, IDYES};
    Script script;
    script.onDialog(managerTitle(), [&](HWND dialog) {
              select("Vocal");
              press(dialog, IDC_PM_DELETE);
          })
        .then(gone("Vocal"))
        .then([&]() {
            press(manager(), IDC_PM_CANCEL);
            return true;
        });
    runManager(script);
    setPresetAllocationHook(nullptr);
    ASSERT_EQ(2u, boxes.messages.size());
    EXPECT_EQ("Failed to create backup preset list, changes can not be cancelled!",
              boxes.messages[0].text);
    EXPECT_EQ((UINT)(MB_OK | MB_ICONERROR), boxes.messages[0].type);
    EXPECT_EQ(3, library->presets().count());
    EXPECT_EQ(nullptr, byName("Vocal"));
}

TEST_F(PresetManagerTest, SecondOpenWhileOpenReturnsAtOnce) {
    seed();
    int inner = -1;
    Script script;
    script.onDialog(managerTitle(), [&](HWND dialog) {
        inner = library->showPresetManager();
        press(dialog, IDCANCEL);
    });
    runManager(script);
    EXPECT_EQ(0, inner);
    EXPECT_TRUE(threadWindows("#32770").empty());
}

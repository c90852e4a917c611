// The Preset Manager on the real tree view, driven while its modal loop runs:
// tree contents, enable rules, the ways out with and without changes, update,
// delete, double click, the right-click menu with its moves, and the rename,
// add and new-bank dialogs it opens.
#include "presetui_driver.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

using namespace presetui;

namespace {

// Drives the Preset Manager by queueing steps in a Script and then blocking in runManager, whose
// modal loop lets the steps run one after another. seed puts a known library in memory and on disk
// and keeps the file's bytes, so a test can prove that nothing was written. Message boxes are
// answered from a queue in the order they come, so the answers must be set before the action that
// raises a box. Steps copy what they see into locals, which are checked once the loop has ended
// and must live until then.
constexpr const char* kKickData = "0,301,-350,5,40,150,-401,0,1,120,80,0,0,20";

// The helpers that look at nodes and buttons work on the open manager, so they belong in steps.
// After the loop only the library, the file and the recorded messages are left to check.
class PresetManagerTest : public PresetUiTest {
protected:
    // Drums: Kick, Snare; Synth: Pad; top level: Vocal. Written to the file.
    void seed() {
        // Tests call seed once per case in a loop. Without clearing, the presets left by the case
        // before would stay in the list and names would appear twice.
        library->model().presets().clear();
        add("Vocal", "", "40,250,-450,10,100,400,-200,0,0,0,1000,0,0,0");
        add("Snare", "Drums", "20,301,-300,1,25,120,-401,0,2,100,200,0,0,10");
        // The 7 is the preset's version. The update test checks that it survives both in memory
        // and in the file.
        add("Kick", "Drums", kKickData, 7);
        add("Pad", "Synth", "1,2,3,4,5,6,7,8,9,10,11,12,13,14");
        // Sorted before saving, so the file sections are Kick 1, Snare 2, Pad 3 and Vocal 4.
        // Checks on PresetN further down depend on these numbers.
        library->model().sortPresets();
        library->saveLibraryFile();
        // Taken right after the save; comparing against it later shows any write, even one that
        // would store the same presets in another form.
        original = readFileBytes(libraryFile);
        // Message counts in the tests start from here, so boxes from an earlier case must not be
        // counted again.
        boxes.messages.clear();
    }
    // Gives null when no node has this text, which the waiting steps use to see that a node has
    // gone or has come.
    HTREEITEM node(const char* text) const { return findNode(tree(), text); }
    void select(const char* text) const { TreeView_SelectItem(tree(), node(text)); }
    bool enabled(int id) const { return IsWindowEnabled(GetDlgItem(manager(), id)) != FALSE; }
    // Update, Delete, Rename, Export as "UDRE" with "-" for a disabled one.
    std::string buttons() const {
        // With the root selected and presets in the list the result is "-D-E": Delete and Export
        // work, Update and Rename do not.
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
        // The test for tree() comes first so that a closed manager does not pass for a tree
        // without the node. Only the pointer to the text is captured, so callers must pass a
        // string that outlives the script.
        return [this, text]() { return tree() && !node(text); };
    }
    Script::Step boxCount(size_t n) const {
        // Counts the boxes since the last clearing, not new ones. After a delete question the save
        // question is therefore number 2, and a step that waits for it needs boxCount(2).
        return [this, n]() { return boxes.messages.size() >= n; };
    }

    std::string original;
};

}  // namespace

TEST_F(PresetManagerTest, OpensWithSortedTreeIconsAndTheCurrentPresetSelected) {
    seed();
    // The manager opens on the current preset. Snare lies inside Drums, so that selection has to
    // reach into a bank, while Synth has no reason to be open.
    library->model().setCurrentPresetId(byName("Snare")->id);
    std::string tree0, selected, title;
    int images = 0;
    // Each flag starts as the opposite of what is expected, so a step that never ran cannot make
    // the checks pass. That is why bankExpanded alone starts as true.
    bool rootExpanded = false, bankExpanded = true, hasIcon = false, treeFocused = false;
    Script script;
    script.onDialog(managerTitle(), [&](HWND dialog) {
        tree0 = describe();
        selected = selectedText(tree());
        title = windowText(dialog);
        // Four images are expected: the plug-in, a preset, and the closed and the open folder.
        images = ImageList_GetImageCount(TreeView_GetImageList(tree(), TVSIL_NORMAL));
        HTREEITEM root = TreeView_GetRoot(tree());
        rootExpanded = TreeView_GetItemState(tree(), root, TVIS_EXPANDED) & TVIS_EXPANDED;
        bankExpanded = TreeView_GetItemState(tree(), node("Synth"), TVIS_EXPANDED) & TVIS_EXPANDED;
        hasIcon = SendMessageA(dialog, WM_GETICON, ICON_SMALL, 0) != 0;
        treeFocused = GetFocus() == tree();
        // The item data tells the kinds of node apart: the root and the banks carry fixed tags,
        // and a preset carries its id.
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
    // Once the manager has closed, the library must have dropped both window handles, or later
    // calls would take it for still open.
    EXPECT_EQ(nullptr, library->managerWindow());
    EXPECT_EQ(nullptr, library->treeWindow());
    EXPECT_EQ(original, readFileBytes(libraryFile));
}

TEST_F(PresetManagerTest, EnableRulesFollowTheSelectionAndTheListSize) {
    seed();
    std::vector<std::pair<std::string, std::string>> seen;
    Script script;
    script.onDialog(managerTitle(), [&](HWND dialog) {
        // One node of each kind, with presets both inside a bank and at the top level, since the
        // rule must not depend on where the preset is.
        for (const char* what : {"Available ru:Zevu presets", "Drums", "Kick", "Vocal"}) {
            select(what);
            seen.push_back({what, buttons()});
        }
        EXPECT_TRUE(enabled(IDC_PM_ADD) && enabled(IDC_PM_IMPORT) && enabled(IDOK) &&
                    enabled(IDC_PM_CANCEL));
        press(dialog, IDC_PM_CANCEL);
    });
    runManager(script);
    // Update needs a preset, and Rename needs anything but the root. Delete and Export work on
    // every node here because the list is not empty.
    EXPECT_EQ((std::vector<std::pair<std::string, std::string>>{
                  {"Available ru:Zevu presets", "-D-E"},
                  {"Drums", "-DRE"},
                  {"Kick", "UDRE"},
                  {"Vocal", "UDRE"}}),
              seen);

    // The second run tests the size of the list. The root is selected again, but with no presets
    // its Delete and Export must be off too, so "-D-E" becomes "----".
    library->model().presets().clear();
    std::string empty;
    Script again;
    again.onDialog(managerTitle(), [&](HWND dialog) {
        empty = buttons();
        press(dialog, IDC_PM_CANCEL);
    });
    runManager(again);
    EXPECT_EQ("----", empty);
}

// Every way out of the manager after a delete, for each kind of delete (one
// preset, a bank, everything with the root selected): a delete marks the
// library as changed, so every way out but Save and Cancel asks, and only a
// Yes or Save writes the file; the others put the library back.
TEST_F(PresetManagerTest, WaysOutWriteOrRestoreAsTheModifiedFlagAndAnswerSay) {
    // Three kinds of delete are combined with nine ways to leave. The two double-click ways are
    // skipped when everything is deleted, which makes 3 x 9 - 2 = 25 runs, each on a freshly
    // seeded library.
    enum class Kind { Preset, Bank, All };
    enum class Leave { Save, CancelButton, CloseBox, Escape, DoubleClick };
    struct DeleteKind {
        const char* what;
        Kind kind;
        const char* select;           // the node the delete is made on
        const char* question;
        const char* goneNode;         // gone from the tree once deleted
        std::vector<std::string> left;  // the library after the delete
    };
    const DeleteKind kinds[] = {
        {"preset", Kind::Preset, "Vocal", "Do you want to delete the ru:Zevu preset \"Vocal\"?", "Vocal",
         {"Drums/Kick", "Drums/Snare", "Synth/Pad"}},
        {"bank", Kind::Bank, "Drums",
         "Do you want to delete the ru:Zevu preset bank \"Drums\"?\nAll presets contained in this bank "
         "will be lost.",
         "Drums", {"Synth/Pad", "Vocal"}},
        {"all", Kind::All, "Available ru:Zevu presets",
         "Are you sure you want to delete ALL the ru:Zevu banks and presets?", "Vocal", {}},
    };
    // In the table below written and restored are opposites. Either the file takes over the edit
    // or the live list goes back, so file and list agree after the manager has closed. A new row
    // should keep to that.
    struct Way {
        const char* what;
        Leave leave;
        std::vector<int> closeAnswers;  // answers to the save question
        bool asked;
        bool written;                   // the file holds the delete
        bool restored;                  // the live list is as before the delete
    };
    const Way ways[] = {
        {"Save writes and keeps the edits", Leave::Save, {}, false, true, false},
        {"Cancel restores without asking", Leave::CancelButton, {}, false, false, true},
        {"close box answered Yes saves", Leave::CloseBox, {IDYES}, true, true, false},
        {"close box answered No restores", Leave::CloseBox, {IDNO}, true, false, true},
        {"close box answered Cancel stays; Cancel then restores", Leave::CloseBox, {IDCANCEL}, true, false,
         true},
        {"Escape answered Yes saves", Leave::Escape, {IDYES}, true, true, false},
        {"Escape answered No restores", Leave::Escape, {IDNO}, true, false, true},
        {"double click answered Yes saves and chooses", Leave::DoubleClick, {IDYES}, true, true, false},
        {"double click answered No restores and chooses", Leave::DoubleClick, {IDNO}, true, false, true},
    };
    // The sorted order of the seeded library, written as bank/name with the bare name for a preset
    // at the top level.
    const std::vector<std::string> before = {"Drums/Kick", "Drums/Snare", "Synth/Pad", "Vocal"};
    for (const DeleteKind& k : kinds) {
        for (const Way& w : ways) {
            // With everything deleted there is no preset left to double-click.
            if (k.kind == Kind::All && w.leave == Leave::DoubleClick) continue;
            SCOPED_TRACE(std::string(k.what) + ": " + w.what);
            seed();
            // Only the number is kept, not the pointer to the record, since deleting and restoring
            // change the list in between. The double-click runs compare the manager's result with
            // it.
            const int32_t padId = byName("Pad")->id;
            // The delete question takes the first answer, and those for the save question follow.
            // The order of the queue must match the order of the boxes.
            boxes.answers = {IDYES};  // the delete question
            for (int a : w.closeAnswers) boxes.answers.push_back(a);
            bool stayed = false;
            Script script;
            script.onDialog(managerTitle(), [&](HWND dialog) {
                      select(k.select);
                      press(dialog, IDC_PM_DELETE);
                  })
                .then(gone(k.goneNode))
                .then([&]() {
                    // The delete has set the modified flag before any way out is tried. This flag
                    // is what makes the close box, Escape and the double click ask.
                    EXPECT_EQ(1, library->model().modified());
                    switch (w.leave) {
                    case Leave::Save:
                        press(manager(), IDOK);
                        break;
                    case Leave::CancelButton:
                        press(manager(), IDC_PM_CANCEL);
                        break;
                    case Leave::CloseBox:
                        // Posted so that the step returns first; the manager then handles the
                        // message in its own loop, where the save question opens.
                        PostMessageA(manager(), WM_CLOSE, 0, 0);
                        break;
                    case Leave::Escape:
                        PostMessageA(tree(), WM_KEYDOWN, VK_ESCAPE, 0);
                        break;
                    case Leave::DoubleClick:
                        // Pad is there after both kinds of delete that reach this branch: deleting
                        // Vocal leaves it alone, and deleting Drums removes only Kick and Snare.
                        select("Pad");
                        doubleClickNode(tree(), node("Pad"));
                        break;
                    }
                    return true;
                });
            // Answering Cancel keeps the manager open, so this run needs one more step to end it.
            // It waits for box 2, the save question, and then uses the Cancel button, which asks
            // nothing. The total therefore stays at two messages.
            if (w.closeAnswers == std::vector<int>{IDCANCEL}) {
                script.then(boxCount(2)).onDialog(managerTitle(), [&](HWND dialog) {
                    stayed = true;
                    press(dialog, IDC_PM_CANCEL);
                });
            }
            const int result = runManager(script);
            // Only a double click returns an id; every other way out gives 0. The id comes back
            // even after the answer No, because Pad is also in the restored list.
            EXPECT_EQ(w.leave == Leave::DoubleClick ? padId : 0, result);
            if (w.closeAnswers == std::vector<int>{IDCANCEL}) {
                EXPECT_TRUE(stayed);
            }

            EXPECT_EQ(w.asked ? 2u : 1u, boxes.messages.size());
            // Goes on to the next combination when the count is wrong, so that the message indexes
            // below stay in range while the other runs still take place.
            if (boxes.messages.size() != (w.asked ? 2u : 1u)) continue;
            EXPECT_EQ(k.question, boxes.messages[0].text);
            if (w.asked) {
                EXPECT_EQ("Save changes before exiting the Preset Manager?", boxes.messages[1].text);
                EXPECT_EQ((UINT)(MB_YESNOCANCEL | MB_ICONQUESTION), boxes.messages[1].type);
                EXPECT_NE(nullptr, boxes.messages[1].owner);
                EXPECT_NE(editor.window(), boxes.messages[1].owner);
            }
            if (w.written) {
                // The file is read into a second, separate library, so the check sees what is on
                // disk and not what the live list still holds. It is sorted because the expected
                // list is in sorted order.
                PresetLibrary file(moduleInstance, nullptr, kPresetDisplayName);
                file.model().readFile(file.files(), libraryFile.c_str());
                file.model().sortPresets();
                EXPECT_EQ(k.left, livePresetOrder(file.model()));
            } else {
                EXPECT_EQ(original, readFileBytes(libraryFile));
            }
            // Checked for every run, saved or not: after the answer No to deleting Drums, for
            // example, all four presets must be back in memory, not just untouched in the file.
            EXPECT_EQ(w.restored ? before : k.left, livePresetOrder(library->model()));
        }
    }
}

TEST_F(PresetManagerTest, AConfirmedUpdateIsAChangeThatEveryWayOutSavesOrPutsBack) {
    struct Case {
        // Kick's id is not known when the table is built, so result only says whether it is
        // expected, and the real id is looked up after the run.
        const char* what;
        bool doubleClick;          // leave by a double click on Kick, else by Escape
        int leaveCommand;          // 0: Escape (or the double click)
        std::vector<int> answers;  // after the update question's Yes
        bool asked;                // the save question came
        bool written;              // the file holds the update
        bool keptLive;             // the live list holds the update
        int result;                // 1: Kick's id
    };
    // Two commands that sound alike differ here. IDCANCEL is what the close box sends and asks
    // when there are changes, while IDC_PM_CANCEL is the Cancel button and puts the list back
    // without a question. Swapping them in a row changes the expected number of boxes from two to
    // one or back.
    const Case cases[] = {
        {"Escape, Yes: written", false, 0, {IDYES}, true, true, true, 0},
        {"Escape, No: put back", false, 0, {IDNO}, true, false, false, 0},
        {"close box, Yes: written", false, IDCANCEL, {IDYES}, true, true, true, 0},
        {"double click, Yes: written and chosen", true, 0, {IDYES}, true, true, true, 1},
        {"Save: written without a question", false, IDOK, {}, false, true, true, 0},
        {"Cancel: put back without a question", false, IDC_PM_CANCEL, {}, false, false, false, 0},
    };
    const char* kUpdated = "9,9,9,9,9,9,9,9,9,9,9,9,9,9";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        seed();
        // This is what the editor hands over as its current settings, and so what a confirmed
        // update must store in Kick. It differs from Kick's seeded data in every value.
        editor.data = kUpdated;
        // The Yes confirms the update. A row without further answers expects no second box.
        boxes.answers = {IDYES};
        for (int a : c.answers) boxes.answers.push_back(a);
        Script script;
        script.onDialog(managerTitle(), [&](HWND dialog) {
                  select("Kick");
                  press(dialog, IDC_PM_UPDATE);
              })
            .then(boxCount(1))
            .then([&]() {
                // The tree stays as it was and the version is kept.
                EXPECT_EQ("Available ru:Zevu presets[Drums[Kick,Snare],Synth[Pad],Vocal]", describe());
                // An update replaces the data only; it must not set a new version.
                EXPECT_EQ(7, byName("Kick")->version);
                EXPECT_TRUE(library->model().modified());
                if (c.doubleClick)
                    doubleClickNode(tree(), node("Kick"));
                else if (c.leaveCommand)
                    press(manager(), c.leaveCommand);
                else
                    PostMessageA(tree(), WM_KEYDOWN, VK_ESCAPE, 0);
                return true;
            });
        const int result = runManager(script);
        // The id is read from the live list after the manager has closed. By then a No has put the
        // seeded list back, and Kick is in it either way.
        EXPECT_EQ(c.result ? byName("Kick")->id : 0, result);
        ASSERT_EQ(c.asked ? 2u : 1u, boxes.messages.size());
        EXPECT_EQ(
            "Would you like to update the stored parameters for\nthe \"Kick\" preset with the current "
            "settings?",
            boxes.messages[0].text);
        EXPECT_EQ((UINT)(MB_YESNO | MB_ICONQUESTION), boxes.messages[0].type);
        if (c.asked) {
            EXPECT_EQ("Save changes before exiting the Preset Manager?", boxes.messages[1].text);
        }
        // Compares the text of the live record, so a restore that brought Kick back with the
        // updated data would be noticed.
        EXPECT_STREQ(c.keptLive ? kUpdated : kKickData, byName("Kick")->data);
        EXPECT_EQ(7, byName("Kick")->version);
        if (c.written) {
            // Kick sorts first, so its update must be found in section Preset1.
            EXPECT_EQ("Kick", stored("Preset1", "Name"));
            EXPECT_EQ(kUpdated, stored("Preset1", "Data"));
            EXPECT_EQ("7", stored("Preset1", "Version"));
        } else {
            EXPECT_EQ(original, readFileBytes(libraryFile));
        }
    }
}

TEST_F(PresetManagerTest, DeleteByKindAsksTheRightQuestionAndShapesTheTree) {
    // One run of the manager empties the library in stages: No to deleting everything leaves 4
    // presets, Kick goes and leaves 3, Pad 2, the bank Drums 1, and the root none. The tree is
    // recorded after each of the five answers.
    seed();
    std::vector<std::string> trees;
    std::string afterBank, afterAll;
    Script script;
    script
        .onDialog(managerTitle(), [&](HWND dialog) {
            // The Delete key with the root selected asks to delete everything.
            boxes.answers = {IDNO};
            select("Available ru:Zevu presets");
            // The key goes to the tree, which has the focus, and not to the Delete button, so this
            // covers the keyboard route to the same question.
            PostMessageA(tree(), WM_KEYDOWN, VK_DELETE, 0);
        })
        .then(boxCount(1))
        .then([&]() {
            // Recorded after the No, so the first entry must still be the full tree.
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
            // Once a bank has gone, the selection falls back to the root. The next press of Delete
            // relies on this: it selects nothing itself and so asks about everything.
            afterBank = selectedText(tree());
            boxes.answers = {IDYES};
            press(manager(), IDC_PM_DELETE);  // the root is selected now
            return true;
        })
        .then(gone("Vocal"))
        .then([&]() {
            trees.push_back(describe());
            // The root is still selected, but the list is empty now, so no button of the four may
            // stay enabled.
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
    // All five questions are of the same kind, and the recorded order proves that each press was
    // matched to the node selected at that time.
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
    EXPECT_EQ(4, library->model().presets().count());
}

TEST_F(PresetManagerTest, DoubleClickOnAPresetLeavesWithItsId) {
    seed();
    Script script;
    script.onDialog(managerTitle(), [&](HWND) {
        // On a bank it only opens the node.
        doubleClickNode(tree(), node("Drums"));
        // The manager must still be open here, since the double click on the bank only expands it.
        // Expanding it also precedes the double click on Snare inside.
        EXPECT_NE(nullptr, manager());
        doubleClickNode(tree(), node("Snare"));
    });
    const int chosen = runManager(script);
    EXPECT_EQ(byName("Snare")->id, chosen);
    EXPECT_TRUE(boxes.messages.empty());
    // What the editor does with the result.
    EXPECT_STREQ("20,301,-300,1,25,120,-401,0,2,100,200,0,0,10", library->choosePreset(chosen));
    EXPECT_EQ(chosen, library->model().currentPresetId());
}

TEST_F(PresetManagerTest, DoubleClickWithUnsavedChangesAsksFirst) {
    struct Case {
        const char* what;
        int answer;     // to the save question
        bool chosen;    // left with Kick's id
        bool written;   // the file lost Vocal
        bool restored;  // Vocal is live again
    };
    // Yes and No both end the manager with Kick's id; they differ only in whether Vocal stays
    // deleted. Cancel cancels the choice as well, so that run ends with 0.
    const Case cases[] = {
        {"Yes saves and hands Kick to the editor", IDYES, true, true, false},
        {"No puts the presets back and still hands Kick over", IDNO, true, false, true},
        {"Cancel stays open; Cancel then puts back", IDCANCEL, false, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        seed();
        boxes.answers = {IDYES, c.answer};  // the delete question, the save question
        bool stayed = false;
        Script script;
        // Vocal is deleted but Kick is double-clicked, so the preset chosen exists whether the
        // deletion is kept or undone.
        script.onDialog(managerTitle(), [&](HWND dialog) {
                  select("Vocal");
                  press(dialog, IDC_PM_DELETE);
              })
            .then(gone("Vocal"))
            .then([&]() {
                doubleClickNode(tree(), node("Kick"));
                return true;
            });
        if (c.answer == IDCANCEL) {
            script.then(boxCount(2)).onDialog(managerTitle(), [&](HWND dialog) {
                // The same window must still be there with its tree, which shows that it stayed
                // open and was not closed and opened again.
                stayed = manager() == dialog && tree() != nullptr;
                press(dialog, IDC_PM_CANCEL);
            });
        }
        const int result = runManager(script);
        ASSERT_EQ(2u, boxes.messages.size());
        EXPECT_EQ("Save changes before exiting the Preset Manager?", boxes.messages[1].text);
        EXPECT_EQ((UINT)(MB_YESNOCANCEL | MB_ICONQUESTION), boxes.messages[1].type);
        EXPECT_EQ(c.answer == IDCANCEL, stayed);
        if (c.written) {
            // The file is written with three presets. Pad is now the last one, and the section
            // Preset4 that held Vocal must not be left behind, or Vocal would return at the next
            // reading.
            EXPECT_EQ("Pad", stored("Preset3", "Name"));
            EXPECT_EQ("<missing>", stored("Preset4", "Name"));
        } else {
            EXPECT_EQ(original, readFileBytes(libraryFile));
        }
        EXPECT_EQ(c.restored, byName("Vocal") != nullptr);
        if (c.chosen) {
            // After the answer No the list has been put back from the backup, and Kick must still
            // have the id that the double click returned.
            EXPECT_EQ(byName("Kick")->id, result);
            // What the editor then applies.
            EXPECT_STREQ(kKickData, library->choosePreset(result));
            EXPECT_EQ(byName("Kick")->id, library->model().currentPresetId());
        } else {
            EXPECT_EQ(0, result);
        }
    }
}

TEST_F(PresetManagerTest, RenamesAndMovesAreChangesThatEscapeAsksToSave) {
    // Kick's right-click menu: Add, Update, Rename, Delete, -, Move Preset
    // {to Root, to New Bank..., -, Synth}.
    const std::vector<UINT> openMove = {VK_DOWN, VK_DOWN, VK_DOWN, VK_DOWN, VK_DOWN, VK_RIGHT};
    // Appends the keys for the submenu. There Return alone takes "to Root", one Down "to New
    // Bank...", and two Downs pass the separator and reach Synth.
    auto move = [openMove](std::vector<UINT> inSubmenu) {
        std::vector<UINT> all = openMove;
        all.insert(all.end(), inSubmenu.begin(), inSubmenu.end());
        return all;
    };
    // Builds the steps of a rename for use in the table. Everything is captured by copy, since the
    // returned function and the steps it queues run after this call has ended. The title is given
    // because banks and presets have different rename dialogs.
    auto renameTo = [this](const char* nodeText, const char* title, const char* name) {
        return [=](Script& script) {
            script.then([=]() {
                      select(nodeText);
                      press(manager(), IDC_PM_RENAME);
                      return true;
                  })
                .onDialog(title, [=](HWND dialog) {
                    SetDlgItemTextA(dialog, IDC_NAME_FIELD, name);
                    press(dialog, IDOK);
                });
        };
    };
    // Builds the steps of a move of Kick. A null newBank means that no dialog is expected after
    // the menu; otherwise the script waits for the new-bank dialog and fills it in.
    auto moveBy = [this](std::vector<UINT> keys, const char* newBank) {
        return [=](Script& script) {
            script.then([=]() {
                      rightClickNode(tree(), node("Kick"));
                      return true;
                  })
                .keys(keys);
            if (newBank)
                script.onDialog("Move preset \"Kick\" to new bank", [=](HWND dialog) {
                    SetDlgItemTextA(dialog, IDC_BANK_FIELD, newBank);
                    press(dialog, IDOK);
                });
        };
    };
    struct Case {
        const char* what;
        std::function<void(Script&)> act;
        const char* tree;  // the tree after the change
    };
    const Case cases[] = {
        {"rename a preset", renameTo("Kick", "Rename ru:Zevu preset", "Kick 2"),
         "Available ru:Zevu presets[Drums[Kick 2,Snare],Synth[Pad],Vocal]"},
        {"rename a bank", renameTo("Synth", "Rename ru:Zevu bank", "Keys"),
         "Available ru:Zevu presets[Drums[Kick,Snare],Keys[Pad],Vocal]"},
        {"move to the root", moveBy(move({VK_RETURN}), nullptr),
         "Available ru:Zevu presets[Drums[Snare],Synth[Pad],Kick,Vocal]"},
        {"move to a new bank", moveBy(move({VK_DOWN, VK_RETURN}), "Perc"),
         "Available ru:Zevu presets[Drums[Snare],Perc[Kick],Synth[Pad],Vocal]"},
        {"move to another bank", moveBy(move({VK_DOWN, VK_DOWN, VK_RETURN}), nullptr),
         "Available ru:Zevu presets[Drums[Snare],Synth[Kick,Pad],Vocal]"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        seed();
        boxes.answers = {IDNO};  // the save question
        std::string changed;
        Script script;
        // Does nothing but wait until the manager is open, because the steps queued by act use its
        // tree at once.
        script.onDialog(managerTitle(), [](HWND) {});
        c.act(script);
        script
            .then([&]() {
                // Escape may only be sent when no name dialog or menu is left, as it would close
                // that one instead of the manager. The next line also waits for the expected tree,
                // so the key never comes before the change has been made.
                if (threadWindows("#32770").size() != 1 || !menuWindows().empty()) return false;
                if (describe() != c.tree) return false;
                changed = describe();
                PostMessageA(tree(), WM_KEYDOWN, VK_ESCAPE, 0);
                return true;
            });
        runManager(script);
        EXPECT_EQ(c.tree, changed);
        ASSERT_EQ(1u, boxes.messages.size());
        EXPECT_EQ("Save changes before exiting the Preset Manager?", boxes.messages[0].text);
        // No: everything as it was.
        EXPECT_EQ(original, readFileBytes(libraryFile));
        // Both presets are checked in every case, because the moves change Kick's bank and the
        // bank rename changes Pad's.
        ASSERT_NE(nullptr, byName("Kick"));
        EXPECT_STREQ("Drums", byName("Kick")->bank);
        ASSERT_NE(nullptr, byName("Pad"));
        EXPECT_STREQ("Synth", byName("Pad")->bank);
    }
}

// Hat exists only while the manager is open. The double click returns its id, but the No puts back
// a list without it, so the id must name no preset and choosePreset must return null, not another
// preset's data.
TEST_F(PresetManagerTest, DoubleClickOnAPresetAddedHereAnsweredNoNamesNoRecord) {
    seed();
    boxes.answers = {IDNO};  // the save question
    std::string selectedAfterAdd;
    Script script;
    script.onDialog(managerTitle(), [&](HWND dialog) { press(dialog, IDC_PM_ADD); })
        .onDialog("Add ru:Zevu preset", [&](HWND dialog) {
            // The add dialog belongs to the manager and not to the editor, so it stays above the
            // window it was opened from.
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
    // The four seeded presets have the ids base + 1 to base + 4, so the added one gets base + 5.
    EXPECT_EQ(kPresetIdBase + 5, chosen);
    ASSERT_EQ(1u, boxes.messages.size());
    EXPECT_EQ("Save changes before exiting the Preset Manager?", boxes.messages[0].text);
    EXPECT_EQ(nullptr, byName("Hat"));
    EXPECT_EQ(nullptr, library->choosePreset(chosen));
    EXPECT_EQ(original, readFileBytes(libraryFile));
}

TEST_F(PresetManagerTest, RightClickSelectsTheNodeAndOffersMovesByWhereThePresetIs) {
    seed();
    add("hat", "drums");  // drums sorts before Drums/Kick: it spells the bank
    library->model().sortPresets();
    struct Probe {
        const char* node;
        std::string selected;
        std::string menu;
    };
    // The steps below keep references to these elements, so the vector must be complete here and
    // must not grow before runManager returns.
    std::vector<Probe> probes = {{"Pad", "", ""}, {"Vocal", "", ""},
                                 {"Available ru:Zevu presets", "", ""}, {"drums", "", ""}};
    Script script;
    // Kick is selected first, and no probe clicks on it. A right click that opened the menu
    // without moving the selection would therefore be noticed.
    script.onDialog(managerTitle(), [&](HWND) { select("Kick"); });
    for (Probe& p : probes) {
        // Each round closes its menu with Escape and waits until the menu window has gone;
        // otherwise the next right click would fall into a menu that is still open.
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
    // A preset is not offered its own place: Pad, in Synth, gets the root, a new bank and drums.
    EXPECT_EQ(std::string(kFixed) + "|-|Move Preset{to Root|to New Bank...|-|drums}", probes[0].menu);
    // Vocal is at the top level already, so "to Root" is left out and both banks are listed.
    EXPECT_EQ(std::string(kFixed) + "|-|Move Preset{to New Bank...|-|drums|Synth}", probes[1].menu);
    // Neither the root nor a bank has a Move Preset item, and "~" marks an item that is grayed. A
    // bank can be renamed, the root cannot.
    EXPECT_EQ("Add...|~Update...|~Rename...|Delete", probes[2].menu);
    EXPECT_EQ("Add...|~Update...|Rename...|Delete", probes[3].menu);
    EXPECT_EQ("drums", probes[3].selected);
}

TEST_F(PresetManagerTest, MovesToRootToANewBankAndToAnotherBank) {
    seed();
    add("hat", "drums");
    library->model().sortPresets();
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
    // Tree and selection are noted at the same moment, so entry n of both lists belongs to move n.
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
            // Synth held only Pad, so its node disappeared with the move; the step before waited
            // for that. Kick is therefore clicked in the rebuilt tree.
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
            // The new-bank dialog is found as the one that is not the manager, without using its
            // title, so that the title can be recorded and checked as a result.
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
            // After the dialog has closed, the keyboard must be back in the tree, where Delete and
            // Escape are handled.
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
    // Pad took over the spelling drums from hat, the first preset of the bank. Snare was not moved
    // and keeps its own Drums, as the order below shows.
    EXPECT_STREQ("drums", byName("Pad")->bank);
    EXPECT_STREQ("", byName("Kick")->bank);
    EXPECT_STREQ("Voices", byName("Vocal")->bank);
    // Saved: banked presets first, Kick after every bank.
    EXPECT_EQ((std::vector<std::string>{"drums/hat", "drums/Pad", "Drums/Snare", "Voices/Vocal",
                                        "Kick"}),
              order());
    // Four banked presets come first, so Kick, now at the top level, is written as the fifth.
    EXPECT_EQ("Kick", stored("Preset5", "Name"));
    EXPECT_EQ("", stored("Preset5", "Bank"));
}

TEST_F(PresetManagerTest, MovingIntoABankNeverRunsAFixedCommandWhateverTheBanksFirstId) {
    // 1499 presets in Alpha take the ids 3501 to 4999, so the first (and
    // only) presets of Bass and Cello have the ids 5000 and 5001: the numbers
    // of "to Root" and "to New Bank...".
    library->model().presets().clear();
    // Fills the ids up to 3500 + 1499 = 4999. One preset more or fewer would shift the ids of the
    // next two and the test would no longer meet the commands' numbers.
    for (int i = 1; i <= 1499; ++i) {
        char name[16];
        snprintf(name, sizeof name, "a%04d", i);
        add(name, "Alpha");
    }
    // Asserted because the whole test rests on this equality: add returns the new id, and it must
    // be the number of the fixed command.
    ASSERT_EQ(kCmdMoveToRoot, add("Bass 1", "Bass"));
    ASSERT_EQ(kCmdMoveToNewBank, add("Cello 1", "Cello"));
    library->model().sortPresets();
    struct Case {
        const char* preset;  // right-clicked
        const char* target;  // the bank item chosen: the last one of the submenu
        const char* submenu;
    };
    // Each of the two presets is moved to the bank of the other. Choosing Bass therefore involves
    // the id that equals "to Root", and choosing Cello the one that equals "to New Bank...".
    const Case cases[] = {
        {"Cello 1", "Bass", "to Root|to New Bank...|-|Alpha|Bass"},
        {"Bass 1", "Cello", "to Root|to New Bank...|-|Alpha|Cello"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.preset);
        std::string submenu, bankAfter, otherDialog;
        Script script;
        // Position 5 in the menu read next is Move Preset: positions count from 0 and include the
        // separator, which stands at 4. The arrow keys skip it, so five Downs reach the same item.
        script.onDialog(managerTitle(), [&](HWND) { rightClickNode(tree(), node(c.preset)); })
            .onMenu([&](HMENU menu) { submenu = describeMenu(readMenu(GetSubMenu(menu, 5))); })
            // Move Preset, then the fourth item of its submenu.
            .keys({VK_DOWN, VK_DOWN, VK_DOWN, VK_DOWN, VK_DOWN, VK_RIGHT, VK_DOWN, VK_DOWN, VK_DOWN,
                   VK_RETURN})
            .then([&]() {
                if (!menuWindows().empty()) return false;
                // A dialog here means that "to New Bank..." ran in place of the move. Its title is
                // kept for the check at the end, and it is cancelled so that the manager can go on
                // and close.
                for (HWND d : threadWindows("#32770"))
                    if (d != manager()) {
                        otherDialog = windowText(d);
                        press(d, IDCANCEL);
                        return true;
                    }
                // Moved, or (wrongly) sent to the top level.
                return strcmp(byName(c.preset)->bank, c.target) == 0 || !byName(c.preset)->bank[0];
            })
            .then([&]() {
                // Waits until a wrongly opened dialog has gone, so that Cancel is pressed with the
                // manager alone.
                if (!threadWindows("#32770").empty() && threadWindows("#32770").size() > 1) return false;
                // Copied before Cancel is pressed, since Cancel undoes the move. The next case
                // counts on that: it needs both presets back in their own banks.
                bankAfter = byName(c.preset)->bank;
                press(manager(), IDC_PM_CANCEL);
                return true;
            });
        runManager(script);
        EXPECT_EQ(c.submenu, submenu);
        EXPECT_EQ(c.target, bankAfter);
        EXPECT_EQ("", otherDialog);
        EXPECT_TRUE(boxes.messages.empty());
    }
}

TEST_F(PresetManagerTest, AmpersandsShowAsStoredInTheTreeMenusAndDialogs) {
    library->model().presets().clear();
    // In Win32 menus and labels a single ampersand marks the access key and is not drawn. The
    // names put one in a preset with a bank, in the bank itself and in a preset at the top level,
    // so every place that shows a name is covered.
    add("R&B", "Guitar & Bass");
    add("Slap", "Guitar & Bass");
    add("Rock & Roll", "");
    library->model().sortPresets();
    std::string described, moveMenu, renameField, newBankTitle;
    Script script;
    script.onDialog(managerTitle(), [&](HWND) {
              described = describe();
              rightClickNode(tree(), findNode(tree(), "Rock & Roll"));
          })
        .onMenu([&](HMENU menu) { moveMenu = describeMenu(readMenu(menu)); })
        .keys({VK_ESCAPE})
        .then([]() { return menuWindows().empty(); })
        .then([&]() {
            TreeView_SelectItem(tree(), findNode(tree(), "R&B"));
            press(manager(), IDC_PM_RENAME);
            return true;
        })
        .onDialog("Rename ru:Zevu preset", [&](HWND dialog) {
            // The edit field must hold the bare name. If it held a doubled ampersand meant for
            // display, confirming the dialog would rename the preset.
            renameField = itemText(dialog, IDC_NAME_FIELD);
            press(dialog, IDCANCEL);
        })
        .then([&]() { return !findDialog("Rename ru:Zevu preset"); })
        .then([&]() {
            rightClickNode(tree(), findNode(tree(), "R&B"));
            return true;
        })
        .keys({VK_DOWN, VK_DOWN, VK_DOWN, VK_DOWN, VK_DOWN, VK_RIGHT, VK_DOWN, VK_RETURN})
        .then([&]() {
            for (HWND d : threadWindows("#32770"))
                if (d != manager()) {
                    // The title of the new-bank dialog quotes the preset's name, so it is a
                    // further place where the ampersand could be lost or doubled.
                    newBankTitle = windowText(d);
                    press(d, IDCANCEL);
                    return true;
                }
            return false;
        })
        .then([&]() {
            if (threadWindows("#32770").size() != 1) return false;
            press(manager(), IDC_PM_CANCEL);
            return true;
        });
    runManager(script);
    EXPECT_EQ("Available ru:Zevu presets[Guitar & Bass[R&B,Slap],Rock & Roll]", described);
    // Rock & Roll has no bank, so its submenu begins with "to New Bank...". The only bank is
    // listed with a single ampersand.
    EXPECT_EQ("Add...|Update...|Rename...|Delete|-|Move Preset{to New Bank...|-|Guitar & Bass}", moveMenu);
    EXPECT_EQ("R&B", renameField);
    EXPECT_EQ("Move preset \"R&B\" to new bank", newBankTitle);
}

TEST_F(PresetManagerTest, RenamingABankIntoAnotherMergesThemAndRenamingAPresetSelectsIt) {
    seed();
    // A third bank, spelled in lower case. Renaming Drums to Perc must join this one, although the
    // two spellings differ in case.
    add("Conga", "perc");
    library->model().sortPresets();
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
            // A renamed bank leaves the root selected, whereas a renamed preset is selected
            // itself. Both are noted, since the two kinds of rename end differently.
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
    // The merge does not unify the spellings. Kick takes the typed Perc and Conga keeps perc, and
    // the node shows perc only because Conga sorts first.
    EXPECT_STREQ("Perc", byName("Kick")->bank);
    EXPECT_STREQ("perc", byName("Conga")->bank);
    // The saved order is Conga, Kick, Snare, Big Pad, Vocal, so Kick is section 2 and Big Pad
    // section 4.
    EXPECT_EQ("Perc", stored("Preset2", "Bank"));
    EXPECT_EQ("Big Pad", stored("Preset4", "Name"));
}

TEST_F(PresetManagerTest, EmptyAndUnstorableNamesAreRefusedByEachNameDialogWhichStaysOpen) {
    // The openers are functions because the table is built before the manager exists; each is
    // called in a step, when there is a tree to select in.
    auto openAdd = [this]() { press(manager(), IDC_PM_ADD); };
    auto openRenamePreset = [this]() {
        select("Kick");
        press(manager(), IDC_PM_RENAME);
    };
    auto openRenameBank = [this]() {
        select("Synth");
        press(manager(), IDC_PM_RENAME);
    };
    // Right-click menu: Move Preset, then "to New Bank...".
    auto openNewBank = [this]() { rightClickNode(tree(), node("Kick")); };
    // The middle part shared by the messages on names that cannot be stored. A row puts the quoted
    // text before it and "name." or "bank name." after it.
    const std::string unstorable = " cannot be kept in the preset file.\nPlease choose another ";
    struct Case {
        const char* dialogTitle;
        std::function<void()> open;  // runs while the manager is open
        int field;
        const char* text;            // typed into the field
        const char* name;            // typed into the name field as well (add dialog's bank)
        std::string message;
    };
    // Each name dialog is tried with an empty text and with the reader's word for a missing key.
    // One row wraps that word in quotes and blanks, which must not get it past the check, and the
    // message must quote the text exactly as typed.
    const Case cases[] = {
        {"Add ru:Zevu preset", openAdd, IDC_NAME_FIELD, "", nullptr,
         "Unable to add preset because no name was specified."},
        {"Rename ru:Zevu preset", openRenamePreset, IDC_NAME_FIELD, "", nullptr,
         "Unable to rename preset because you did not specify any name."},
        {"Rename ru:Zevu bank", openRenameBank, IDC_NAME_FIELD, "", nullptr,
         "Unable to rename preset because you did not specify any name."},
        {"Move preset \"Kick\" to new bank", openNewBank, IDC_BANK_FIELD, "", nullptr,
         "Unable to move preset to new bank because no bank name was specified."},
        // What the reader takes for a missing key cannot be stored.
        {"Add ru:Zevu preset", openAdd, IDC_NAME_FIELD, "KEY_NOT_FOUND", nullptr,
         "Unable to add preset because the name \"KEY_NOT_FOUND\"" + unstorable + "name."},
        {"Add ru:Zevu preset", openAdd, IDC_BANK_FIELD, "KEY_NOT_FOUND", "Hat",
         "Unable to add preset because the bank name \"KEY_NOT_FOUND\"" + unstorable + "bank name."},
        {"Rename ru:Zevu preset", openRenamePreset, IDC_NAME_FIELD, " \"KEY_NOT_FOUND\" ", nullptr,
         "Unable to rename preset because the name \" \"KEY_NOT_FOUND\" \"" + unstorable + "name."},
        {"Rename ru:Zevu bank", openRenameBank, IDC_NAME_FIELD, "KEY_NOT_FOUND", nullptr,
         "Unable to rename preset because the name \"KEY_NOT_FOUND\"" + unstorable + "name."},
        {"Move preset \"Kick\" to new bank", openNewBank, IDC_BANK_FIELD, "KEY_NOT_FOUND", nullptr,
         "Unable to move preset to new bank because the bank name \"KEY_NOT_FOUND\"" + unstorable +
             "bank name."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        seed();
        HWND nameDialog = nullptr;
        bool stillOpen = false;
        Script script;
        script.onDialog(managerTitle(), [&](HWND) { c.open(); });
        // Tells the new-bank dialog from the add dialog, which also has a bank field: only the add
        // row that tests the bank gives a name too. Six Downs and a Right in all lead to "to New
        // Bank...".
        if (c.field == IDC_BANK_FIELD && !c.name)
            script.keys({VK_DOWN, VK_DOWN, VK_DOWN, VK_DOWN, VK_DOWN, VK_RIGHT, VK_DOWN, VK_RETURN});
        script
            .onDialog(c.dialogTitle, [&](HWND dialog) {
                nameDialog = dialog;
                if (c.name) SetDlgItemTextA(dialog, IDC_NAME_FIELD, c.name);
                SetDlgItemTextA(dialog, c.field, c.text);
                press(dialog, IDOK);
            })
            .then(boxCount(1))
            .onDialog(c.dialogTitle, [&](HWND dialog) {
                // The same window with the same text must still be there after the message, so the
                // user can correct the entry and does not have to start again.
                stillOpen = dialog == nameDialog && itemText(dialog, c.field) == c.text;
                press(dialog, IDCANCEL);
            })
            .then([&]() { return !findDialog(c.dialogTitle); })
            .then([&]() {
                // A refused name is no change, so IDCANCEL closes the manager without the save
                // question. Had it asked, the count of one message below would fail.
                EXPECT_EQ(0, library->model().modified());
                press(manager(), IDCANCEL);
                return true;
            });
        runManager(script);
        ASSERT_EQ(1u, boxes.messages.size());
        EXPECT_EQ(c.message, boxes.messages[0].text);
        // The box belongs to the name dialog and not to the manager, so it blocks the dialog whose
        // entry has to be changed.
        EXPECT_EQ(nameDialog, boxes.messages[0].owner);
        EXPECT_EQ((UINT)(MB_OK | MB_ICONERROR), boxes.messages[0].type);
        EXPECT_EQ("ru:Zevu Preset Manager", boxes.messages[0].caption);
        EXPECT_TRUE(stillOpen);
        EXPECT_EQ(original, readFileBytes(libraryFile));
        EXPECT_STREQ("Drums", byName("Kick")->bank);
        EXPECT_EQ(4, library->model().presets().count());
        EXPECT_EQ(0, editor.requests);
    }
}

TEST_F(PresetManagerTest, TreeItemsShowTheIconOfTheirKind) {
    seed();
    // Pixels of a small icon drawn over white, from the image list or from
    // the icon resource itself.
    const int cx = GetSystemMetrics(SM_CXSMICON);
    const int cy = GetSystemMetrics(SM_CYSMICON);
    // Draws into a memory bitmap and returns its pixels row by row, so that any two drawings can
    // be compared position by position. All are cx by cy in size.
    auto render = [&](std::function<void(HDC)> draw) {
        HDC screen = GetDC(nullptr);
        HDC dc = CreateCompatibleDC(screen);
        // Made compatible with the screen and not with the memory DC: a new memory DC holds a
        // single monochrome pixel, and a bitmap made to match it would lose the colors.
        HBITMAP bitmap = CreateCompatibleBitmap(screen, cx, cy);
        HGDIOBJ old = SelectObject(dc, bitmap);
        RECT all = {0, 0, cx, cy};
        // A fixed background makes transparent parts come out the same each time; without it they
        // would show whatever the new bitmap contains.
        FillRect(dc, &all, (HBRUSH)GetStockObject(WHITE_BRUSH));
        draw(dc);
        std::vector<COLORREF> pixels;
        for (int y = 0; y < cy; ++y)
            for (int x = 0; x < cx; ++x) pixels.push_back(GetPixel(dc, x, y));
        // The old bitmap is selected back first, because a bitmap cannot be deleted while it is
        // selected into a DC.
        SelectObject(dc, old);
        DeleteObject(bitmap);
        DeleteDC(dc);
        ReleaseDC(nullptr, screen);
        return pixels;
    };
    auto iconPixels = [&](int id) {
        HICON icon = (HICON)LoadImageA(moduleInstance, MAKEINTRESOURCEA(id), IMAGE_ICON, cx, cy, 0);
        EXPECT_NE(nullptr, icon) << id;
        auto pixels = render([&](HDC dc) { DrawIconEx(dc, 0, 0, icon, cx, cy, 0, nullptr, DI_NORMAL); });
        // Loaded without the shared flag, so the icon belongs to this function and must be
        // destroyed here.
        DestroyIcon(icon);
        return pixels;
    };
    struct Case {
        const char* node;
        int icon;          // resource of the image it shows
        int selectedIcon;  // and of the one it shows while selected
    };
    // Only a bank changes its picture when selected, from the closed to the open folder. The other
    // nodes name the same icon twice.
    const Case cases[] = {
        {"Available ru:Zevu presets", IDI_PLUGIN, IDI_PLUGIN},
        {"Drums", IDI_FOLDER_CLOSED, IDI_FOLDER_OPEN},
        {"Kick", IDI_PRESET, IDI_PRESET},
        {"Vocal", IDI_PRESET, IDI_PRESET},
    };
    // The image list blends a little differently from DrawIconEx: an image
    // shows the icon it is closest to.
    const int kIcons[] = {IDI_PLUGIN, IDI_PRESET, IDI_FOLDER_CLOSED, IDI_FOLDER_OPEN};
    std::vector<std::vector<COLORREF>> icons;
    for (int id : kIcons) icons.push_back(iconPixels(id));
    // Adds up the differences of the red, green and blue bytes over all pixels. One white pixel
    // against a black one counts 3 x 255 = 765, and equal pictures give 0.
    auto distance = [](const std::vector<COLORREF>& a, const std::vector<COLORREF>& b) {
        long sum = 0;
        for (size_t i = 0; i < a.size() && i < b.size(); ++i)
            for (int shift = 0; shift < 24; shift += 8)
                sum += std::abs((int)((a[i] >> shift) & 0xff) - (int)((b[i] >> shift) & 0xff));
        return sum;
    };
    // Takes the icon with the smallest distance; on a tie the one earlier in kIcons wins.
    auto closestIcon = [&](const std::vector<COLORREF>& pixels) {
        size_t best = 0;
        for (size_t i = 1; i < icons.size(); ++i)
            if (distance(pixels, icons[i]) < distance(pixels, icons[best])) best = i;
        return kIcons[best];
    };
    // Checks the method itself first. If two icons looked alike, the later one would be reported
    // as the earlier, and the results for the tree would mean nothing.
    for (size_t i = 0; i < icons.size(); ++i) EXPECT_EQ(kIcons[i], closestIcon(icons[i]));
    Script script;
    script.onDialog(managerTitle(), [&](HWND dialog) {
        HIMAGELIST images = TreeView_GetImageList(tree(), TVSIL_NORMAL);
        ASSERT_NE(nullptr, images);
        for (const Case& c : cases) {
            SCOPED_TRACE(c.node);
            TVITEMA tvi = {};
            // The tree fills in only the fields named in the mask, here the two image indexes.
            tvi.mask = TVIF_IMAGE | TVIF_SELECTEDIMAGE;
            tvi.hItem = node(c.node);
            ASSERT_TRUE(TreeView_GetItem(tree(), &tvi));
            // Draws an image of the list in the same way and on the same white ground as the
            // icons, so that the distances can be compared.
            auto shown = [&](int index) {
                return render([&](HDC dc) { ImageList_Draw(images, index, dc, 0, 0, ILD_NORMAL); });
            };
            EXPECT_EQ(c.icon, closestIcon(shown(tvi.iImage)));
            EXPECT_EQ(c.selectedIcon, closestIcon(shown(tvi.iSelectedImage)));
        }
        press(dialog, IDC_PM_CANCEL);
    });
    runManager(script);
}

TEST_F(PresetManagerTest, RightClickOnAnEmptyLibraryGraysAllButAdd) {
    // The list is emptied and seed is not called, so the root is the only node. Delete must be
    // gray too, unlike on the root of a filled library, and there is no Move Preset.
    library->model().presets().clear();
    std::string menu, selected;
    Script script;
    script.onDialog(managerTitle(), [&](HWND) { rightClickNode(tree(), TreeView_GetRoot(tree())); })
        .onMenu([&](HMENU shown) {
            menu = describeMenu(readMenu(shown));
            selected = selectedText(tree());
        })
        .keys({VK_ESCAPE})
        .then([]() { return menuWindows().empty(); })
        .then([&]() {
            press(manager(), IDCANCEL);
            return true;
        });
    runManager(script);
    EXPECT_EQ("Add...|~Update...|~Rename...|~Delete", menu);
    EXPECT_EQ("Available ru:Zevu presets", selected);
    EXPECT_TRUE(boxes.messages.empty());
}

TEST_F(PresetManagerTest, WithoutABackupTheWarningShowsAndCancelKeepsTheEdits) {
    seed();
    // The first copy of the backup cannot be made.
    static int refusals;
    // Set anew at the start of the test. The variable is static so that the hook can use it
    // without capturing anything.
    refusals = 1;
    // The test compares before it counts down: the first call sees 1 and refuses, the second sees
    // 0 and allows, and so do later ones. It is installed after seed, so the one refusal is not
    // spent on filling the library.
    setPresetAllocationHook([] { return refusals-- <= 0; });
    // The warning comes first, when the manager makes its backup, and the delete question second.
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
    // The hook is global to the test program, so it is taken out before the checks; a failed
    // assertion would otherwise leave it in place for later tests.
    setPresetAllocationHook(nullptr);
    ASSERT_EQ(2u, boxes.messages.size());
    EXPECT_EQ("Failed to create backup preset list, changes can not be cancelled!",
              boxes.messages[0].text);
    EXPECT_EQ((UINT)(MB_OK | MB_ICONERROR), boxes.messages[0].type);
    // 4 - 1 = 3: without a backup there is nothing Cancel could put back, so the deletion stays in
    // the live list.
    EXPECT_EQ(3, library->model().presets().count());
    EXPECT_EQ(nullptr, byName("Vocal"));
}

TEST_F(PresetManagerTest, DestroyedWithItsOwnerTheManagerKeepsTheChangesMadeInIt) {
    for (bool change : {true, false}) {
        SCOPED_TRACE(change ? "after a delete" : "without changes");
        seed();
        // A separate owner, because destroying the fixture's window would leave the second round
        // and the other users of editor without one.
        PresetFakeEditor owner;  // destroyed below, instead of the fixture's
        library->setEditorWindow(owner.window());
        boxes.answers = {IDYES};  // the delete question
        Script script;
        script.onDialog(managerTitle(), [&](HWND dialog) {
            if (!change) return;
            select("Vocal");
            press(dialog, IDC_PM_DELETE);
        });
        if (change) script.then(gone("Vocal"));
        // Destroying a window also destroys the windows it owns, so the manager goes without any
        // of its buttons, its close box or Escape being used.
        script.then([&]() {
            // The owner goes first, as when the host destroys its window.
            DestroyWindow(owner.window());
            return true;
        });
        script.start();
        const int result = library->showPresetManager();
        script.stop();
        EXPECT_EQ(0, result);
        EXPECT_EQ(nullptr, library->managerWindow());
        EXPECT_TRUE(threadWindows("#32770").empty());
        // The one message is the delete question. With the owner gone there is no one to answer a
        // save question, so the change is written without it.
        EXPECT_EQ(change ? 1u : 0u, boxes.messages.size());  // nobody was asked to save
        if (change) {
            // Pad is the last of the three presets left, and no fourth section remains for Vocal.
            EXPECT_EQ("Pad", stored("Preset3", "Name"));
            EXPECT_EQ("<missing>", stored("Preset4", "Name"));
        } else {
            EXPECT_EQ(original, readFileBytes(libraryFile));
        }
        // Set back before owner leaves its scope at the end of the round, so that the library does
        // not keep the window of an editor that no longer exists.
        library->setEditorWindow(editor.window());
    }
}

TEST_F(PresetManagerTest, SecondOpenWhileOpenReturnsAtOnce) {
    seed();
    int inner = -1;
    Script script;
    script.onDialog(managerTitle(), [&](HWND dialog) {
        // Called from a step, so the first manager's loop is still running below it. The call must
        // return 0 at once; a second loop would hold up this step, and the line that closes the
        // first manager would not be reached.
        inner = library->showPresetManager();
        press(dialog, IDCANCEL);
    });
    runManager(script);
    EXPECT_EQ(0, inner);
    EXPECT_TRUE(threadWindows("#32770").empty());
}

// The editor's presets popup as the library fills it, the commands that come
// back from it, and the add dialog started from the editor.
#include "presetui_driver.h"

#include <cstdio>
#include <functional>
#include <set>

using namespace presetui;

namespace {

// The popup as the editor starts it, before the library adds its items.
struct EditorPopup {
    // The initializer creates the menu before the constructor body runs, so both AppendMenuA calls
    // already have a handle to work on.
    HMENU menu = CreatePopupMenu();
    EditorPopup() {
        AppendMenuA(menu, MF_STRING, kCmdAddPreset, "Add Preset...");
        AppendMenuA(menu, MF_STRING, kCmdPresetManager, "Preset Manager...");
    }
    // DestroyMenu also destroys the submenus attached to a menu, so the bank submenus go with the
    // popup. A test has to read its items while the popup is still in scope.
    ~EditorPopup() { DestroyMenu(menu); }
};

class PresetsMenuTest : public PresetUiTest {
protected:
    // Builds a fresh popup on each call and returns it as one line of text: items are joined by
    // "|", "-" is a separator, braces hold a bank's submenu and "*" marks the checked preset. The
    // build is checked with EXPECT_TRUE because gtest's ASSERT macros return without a value and
    // so cannot be used in a function that returns a string.
    std::string builtMenu() {
        EditorPopup popup;
        EXPECT_TRUE(library->buildPresetsMenu(popup.menu));
        return describeMenu(readMenu(popup.menu));
    }
};

}  // namespace

TEST_F(PresetsMenuTest, LayoutFollowsTheSortedListWithOneSubmenuPerExactBankName) {
    struct Case {
        const char* what;
        std::vector<std::pair<const char*, const char*>> presets;  // name, bank
        const char* current;  // name of the current preset, or null
        int32_t currentId;    // used when `current` is null
        const char* expected;
    };
    const Case cases[] = {
        {"empty library: the editor's items only, no separator", {}, nullptr, -1,
         "Add Preset...|Preset Manager..."},
        {"banks, then top-level presets; the current one checked inside its bank",
         {{"Vocal", ""}, {"Snare", "Drums"}, {"Kick", "Drums"}},
         "Kick", 0,
         "Add Preset...|Update Preset: Kick...|Preset Manager...|-|Drums{*Kick|Snare}|Vocal"},
        {"drums and Drums sort together but get a submenu each, where each first occurs",
         {{"Kick", "Drums"}, {"hat", "drums"}, {"Snare", "Drums"}, {"Tom", "drums"}},
         nullptr, -1,
         "Add Preset...|Preset Manager...|-|drums{hat|Tom}|Drums{Kick|Snare}"},
        {"a current top-level preset is checked in the popup itself",
         {{"b", ""}, {"A", ""}, {"Z", "x"}},
         "b", 0, "Add Preset...|Update Preset: b...|Preset Manager...|-|x{Z}|A|*b"},
        {"a bank spelled like one of the editor's items still gets a submenu of its own",
         {{"One", "Add Preset..."}, {"Two", "Add Preset..."}}, nullptr, -1,
         "Add Preset...|Preset Manager...|-|Add Preset...{One|Two}"},
        {"a current id that names no record: no update item, no check",
         {{"Kick", "Drums"}, {"Vocal", ""}}, nullptr, 9999,
         "Add Preset...|Preset Manager...|-|Drums{Kick}|Vocal"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The cases share one library, so each has to start from an empty list.
        library->model().presets().clear();
        for (const auto& p : c.presets) add(p.first, p.second);
        // The cases add their presets out of order. In the drums/Drums case the banks tie and the
        // names decide, giving hat, Kick, Snare, Tom: hat opens "drums", Kick opens "Drums", Snare
        // joins it, and Tom goes back to the submenu hat opened.
        library->model().sortPresets();
        // byName is dereferenced unchecked, so a case's current name must be among its own
        // presets. With a null name, -1 stands for no current preset and 9999 for an id without a
        // record.
        library->model().setCurrentPresetId(c.current ? byName(c.current)->id : c.currentId);
        EXPECT_EQ(c.expected, builtMenu());
    }
}

// Windows menus take a single "&" as the mark of a shortcut letter and show "&&" as one ampersand,
// so text put into a menu unchanged would lose characters. The names cover one ampersand inside a
// word, one between spaces, and a name and bank made of nothing else; the update item has to show
// them correctly too.
TEST_F(PresetsMenuTest, AmpersandsInNamesAndBanksShowAsStored) {
    add("R&B", "Guitar & Bass");
    add("Slap", "Guitar & Bass");
    add("Rock & Roll", "");
    add("&&", "&");
    library->model().sortPresets();
    library->model().setCurrentPresetId(byName("R&B")->id);
    EXPECT_EQ(
        "Add Preset...|Update Preset: R&B...|Preset Manager...|-|&{&&}|Guitar & Bass{*R&B|Slap}|"
        "Rock & Roll",
        builtMenu());
}

TEST_F(PresetsMenuTest, CheckMarkIsARadioMarkOnTheCurrentPresetOnly) {
    add("Kick", "Drums");
    add("Snare", "Drums");
    library->model().sortPresets();
    library->model().setCurrentPresetId(byName("Snare")->id);
    EditorPopup popup;
    library->buildPresetsMenu(popup.menu);
    std::vector<MenuEntry> items = readMenu(popup.menu);
    // Add, update, manager, separator and the Drums submenu make five, which puts the submenu at
    // index 4. The two ASSERTs stop the test before the lines below could index past the end.
    ASSERT_EQ(5u, items.size());
    ASSERT_EQ(2u, items[4].submenu.size());
    EXPECT_EQ(kCmdUpdatePreset, (int)items[1].id);
    // Item numbers differ from preset ids, so presetOfMenuItem translates the number back before
    // the comparison.
    EXPECT_EQ(byName("Kick")->id, library->presetOfMenuItem((int)items[4].submenu[0].id));
    EXPECT_FALSE(items[4].submenu[0].checked);
    EXPECT_TRUE(items[4].submenu[1].checked);
    EXPECT_TRUE(items[4].submenu[1].radio);
}

TEST_F(PresetsMenuTest, UpdateItemAndQuestionHoldTheWholeLongestName) {
    const std::string name(127, 'n');
    library->model().setCurrentPresetId(add(name.c_str(), ""));
    EditorPopup popup;
    library->buildPresetsMenu(popup.menu);
    // The expected text is 15 + 127 + 3 = 145 characters. GetMenuStringA cuts silently at the
    // buffer size, so the buffer must stay larger than that for a cut made by the library to show.
    char text[512] = {};
    GetMenuStringA(popup.menu, 1, text, sizeof text, MF_BYPOSITION);
    EXPECT_EQ("Update Preset: " + name + "...", std::string(text));

    library->handlePresetCommand(kCmdUpdatePreset);
    ASSERT_EQ(1u, boxes.messages.size());
    // The closing quote must follow the last letter directly, so a shortened name in the question
    // would not be found.
    EXPECT_NE(std::string::npos, boxes.messages[0].text.find("\"" + name + "\""));
}

TEST_F(PresetsMenuTest, ChoosingAPresetMakesItCurrentAndHandsOutItsData) {
    const int32_t kick = add("Kick", "Drums", "0,301,-350,5,40,150,-401,0,1,120,80,0,0,20", 7);
    add("Vocal", "");
    library->model().sortPresets();
    EditorPopup popup;
    library->buildPresetsMenu(popup.menu);
    const std::vector<MenuEntry> items = readMenu(popup.menu);
    // With no current preset there is no update item: Add, manager, separator, Drums, Vocal. The
    // submenu is therefore at index 3 here, not 4.
    ASSERT_EQ(5u, items.size());
    ASSERT_EQ(1u, items[3].submenu.size());
    const int kickItem = (int)items[3].submenu[0].id;
    // A value that no preset here has, so the 7 expected below must have been written by the call.
    int32_t version = -5;
    const char* data = library->handlePresetCommand(kickItem, &version);
    ASSERT_NE(nullptr, data);
    EXPECT_STREQ("0,301,-350,5,40,150,-401,0,1,120,80,0,0,20", data);
    EXPECT_EQ(7, version);
    EXPECT_EQ(kick, library->model().currentPresetId());

    // Choosing it again hands out the same values and keeps it current.
    EXPECT_STREQ("0,301,-350,5,40,150,-401,0,1,120,80,0,0,20", library->handlePresetCommand(kickItem));
    EXPECT_EQ(kick, library->model().currentPresetId());

    // Nothing chosen, the editor's own items, a preset's own id and a number
    // past the menu's items change nothing.
    for (int command : {0, -1, kCmdAddPreset, kCmdPresetManager, 9999, kPresetIdBase, (int)kick,
                        kMenuItemIdFirst + 2, kMenuItemIdFirst - 1}) {
        // Two presets occupy kMenuItemIdFirst and the number after it, so the last two commands in
        // the list lie just outside that range, one on each side.
        SCOPED_TRACE(command);
        EXPECT_EQ(nullptr, library->handlePresetCommand(command));
        EXPECT_EQ(kick, library->model().currentPresetId());
    }
    EXPECT_TRUE(boxes.messages.empty());
    // Choosing a preset changes the current one in memory without writing the library file.
    EXPECT_FALSE(fileExists(libraryFile));
}

TEST_F(PresetsMenuTest, NoPresetItemSharesANumberWithACommandAtAnyLibrarySize) {
    // Preset ids run from 3501 over every fixed command number: 5000 and 5001
    // ("to Root", "to New Bank...") at the 1500th preset, the editor's 10500
    // to 10505 at the 7000th; adds and imports in a session climb further.
    // Every tenth preset at the top level, the others in banks of 50.
    const int kCount = 7010;
    for (int i = 0; i < kCount; ++i) {
        char name[32], bank[32], data[64];
        snprintf(name, sizeof name, "P%05d", i + 1);
        // Of every 50 consecutive indexes, 5 go to the top level and 45 into one bank. The 7010
        // presets thus give 701 top-level items and 141 banks, the last bank holding 9.
        if (i % 10 == 0)
            bank[0] = '\0';
        else
            snprintf(bank, sizeof bank, "Bank %03d", i / 50);
        // The first field is different for every preset, so the data handed out later identifies
        // the preset it came from.
        snprintf(data, sizeof data, "%d,0,0,0,0,0,0,0,0,0,0,0,0,0", i + 1);
        add(name, bank, data);
    }
    // These three make sure that preset ids really do coincide with command numbers. P01500, for
    // example, has id 3501 + 1499 = 5000. Without such overlaps the rest of the test would prove
    // nothing.
    ASSERT_EQ(kCmdMoveToRoot, byName("P01500")->id);
    ASSERT_EQ(kCmdPresetManager, byName("P07000")->id);
    ASSERT_EQ(kCmdAddPreset, byName("P07001")->id);
    library->model().sortPresets();
    library->model().setCurrentPresetId(byName("P07001")->id);

    EditorPopup popup;
    ASSERT_TRUE(library->buildPresetsMenu(popup.menu));
    const std::vector<MenuEntry> items = readMenu(popup.menu);
    std::set<UINT> fixed = {1, 2, (UINT)kCmdMoveToRoot, (UINT)kCmdMoveToNewBank};
    for (UINT id = 1500; id <= 1514; ++id) fixed.insert(id);
    for (UINT id = 10500; id <= 10505; ++id) fixed.insert(id);
    std::set<UINT> numbers;
    int shown = 0;
    int wrong = 0;
    // A std::function, because the lambda calls itself for submenus and an auto variable cannot be
    // used in its own initializer. The start index matters at the top level, where the editor's
    // items are skipped; submenus are walked from 0.
    std::function<void(const std::vector<MenuEntry>&, size_t)> walk =
        [&](const std::vector<MenuEntry>& entries, size_t first) {
            for (size_t i = first; i < entries.size(); ++i) {
                const MenuEntry& e = entries[i];
                // A bank's entry is neither counted nor chosen; its presets are.
                if (!e.submenu.empty()) {
                    walk(e.submenu, 0);
                    continue;
                }
                if (e.text == "-") continue;
                ++shown;
                // Each preset item: a number of its own, no command's, that
                // hands out exactly this preset.
                const PresetRecord* record = byName(e.text.c_str());
                // This also makes the preset current, which the last condition below relies on.
                // The entries were read before the walk, so changing the current preset does not
                // disturb them.
                const char* data = library->handlePresetCommand((int)e.id);
                // The order of the conditions matters: both pointers are tested for null before
                // strcmp uses them, and insert().second is false when an earlier item already had
                // the number.
                if (fixed.count(e.id) || !numbers.insert(e.id).second || !record || !data ||
                    strcmp(data, record->data) != 0 || library->model().currentPresetId() != record->id) {
                    // Reports at most five items by name, so that a general failure does not flood
                    // the log; the full number is checked after the walk.
                    if (++wrong <= 5) ADD_FAILURE() << e.text << " has the number " << e.id;
                }
            }
        };
    // Past the editor's own items and the update item, above the separator.
    size_t separator = 0;
    while (separator < items.size() && items[separator].text != "-") ++separator;
    // If there were no separator, the walk would start past the end and show nothing, and the
    // count below would fail.
    walk(items, separator + 1);
    EXPECT_EQ(kCount, shown);
    EXPECT_EQ(0, wrong);
    // An item that carried the update command's number would have raised a question here.
    EXPECT_TRUE(boxes.messages.empty());
}

TEST_F(PresetsMenuTest, AMenuThatCannotHoldEveryPresetLeadsToThePresetManager) {
    add("Kick", "Drums", "1,0,0,0,0,0,0,0,0,0,0,0,0,0");
    add("Snare", "Drums", "2,0,0,0,0,0,0,0,0,0,0,0,0,0");
    add("Pad", "Synth", "3,0,0,0,0,0,0,0,0,0,0,0,0,0");
    const int32_t vocal = add("Vocal", "", "4,0,0,0,0,0,0,0,0,0,0,0,0,0");
    add("Bass", "", "5,0,0,0,0,0,0,0,0,0,0,0,0,0");
    library->model().sortPresets();
    library->model().setCurrentPresetId(vocal);
    // Sorted, the list is Kick, Snare, Pad, Bass, Vocal. A capacity of 3 keeps the first three and
    // leaves two for the closing line; 4 lets Bass in and leaves one, which changes the wording to
    // the singular.
    library->setMenuCapacity(3);
    EditorPopup popup;
    library->buildPresetsMenu(popup.menu);
    const std::vector<MenuEntry> items = readMenu(popup.menu);
    // The first three in sorted order; the current preset is past them, so
    // no item carries the check, and its update is still offered.
    EXPECT_EQ(
        "Add Preset...|Update Preset: Vocal...|Preset Manager...|-|Drums{Kick|Snare}|Synth{Pad}|-|"
        "2 more presets in the Preset Manager...",
        describeMenu(items));
    ASSERT_EQ(8u, items.size());
    // The closing line carries the same command number as the editor's own manager item, so
    // choosing either one sends the same command.
    EXPECT_EQ((UINT)kCmdPresetManager, items[7].id);
    const struct {
        UINT id;
        const char* data;
    } shown[] = {{items[4].submenu[0].id, "1,0,0,0,0,0,0,0,0,0,0,0,0,0"},
                 {items[4].submenu[1].id, "2,0,0,0,0,0,0,0,0,0,0,0,0,0"},
                 {items[5].submenu[0].id, "3,0,0,0,0,0,0,0,0,0,0,0,0,0"}};
    for (const auto& item : shown) {
        SCOPED_TRACE(item.data);
        EXPECT_STREQ(item.data, library->handlePresetCommand((int)item.id));
    }
    // Past the three numbers nothing is handed out.
    EXPECT_EQ(nullptr, library->handlePresetCommand(kMenuItemIdFirst + 3));

    // Choosing the items above moved the current preset to Pad, so Vocal has to be set again for
    // the update item expected next.
    library->model().setCurrentPresetId(vocal);
    library->setMenuCapacity(4);
    // A second popup, since the first already holds the items from the smaller capacity.
    EditorPopup wider;
    library->buildPresetsMenu(wider.menu);
    EXPECT_EQ(
        "Add Preset...|Update Preset: Vocal...|Preset Manager...|-|Drums{Kick|Snare}|Synth{Pad}|Bass|-|"
        "One more preset in the Preset Manager...",
        describeMenu(readMenu(wider.menu)));
}

TEST_F(PresetsMenuTest, UpdateAnsweredYesStoresTheEditorsSettingsWithVersion3AndSaves) {
    // Added ahead of the banked preset on purpose, so the order in the file shows whether the list
    // was sorted before the save.
    add("Vocal", "", "40,250,-450,10,100,400,-200,0,0,0,1000,0,0,0", 1);
    const int32_t kick = add("Kick", "Drums", "0,301,-350,5,40,150,-401,0,1,120,80,0,0,20", 7);
    library->model().setCurrentPresetId(kick);
    editor.data = "5,6,7,8,9,10,11,0,1,2,3,4,1,9";
    boxes.answers = {IDYES};

    // An update hands out no data, so the result is null even though the answer is yes.
    EXPECT_EQ(nullptr, library->handlePresetCommand(kCmdUpdatePreset));

    ASSERT_EQ(1u, boxes.messages.size());
    const RecordedMessage& question = boxes.messages[0];
    EXPECT_EQ(
        "Would you like to update the stored parameters for\nthe \"Kick\" preset with the current "
        "settings?",
        question.text);
    EXPECT_EQ(editor.window(), question.owner);
    EXPECT_EQ("ru:Zevu Preset Manager", question.caption);
    EXPECT_EQ((UINT)(MB_YESNO | MB_ICONQUESTION), question.type);
    // The editor is asked for its settings exactly once.
    EXPECT_EQ(1, editor.requests);
    EXPECT_STREQ("5,6,7,8,9,10,11,0,1,2,3,4,1,9", byName("Kick")->data);
    EXPECT_EQ(3, byName("Kick")->version);
    // Sorted before the save: the banked preset first.
    EXPECT_EQ("Kick", stored("Preset1", "Name"));
    EXPECT_EQ("3", stored("Preset1", "Version"));
    EXPECT_EQ("5,6,7,8,9,10,11,0,1,2,3,4,1,9", stored("Preset1", "Data"));
    EXPECT_EQ("Vocal", stored("Preset2", "Name"));
    // The other preset keeps its version; the 3 goes to the updated one.
    EXPECT_EQ("1", stored("Preset2", "Version"));
}

TEST_F(PresetsMenuTest, UpdateAnsweredNoOrWithoutCurrentPresetChangesNothing) {
    const int32_t kick = add("Kick", "Drums", "1,1,1,1,1,1,1,1,1,1,1,1,1,1", 7);
    library->model().setCurrentPresetId(kick);
    boxes.answers = {IDNO};
    library->handlePresetCommand(kCmdUpdatePreset);
    // One question so far. The same count is expected after the two commands below, which have no
    // current preset to ask about.
    EXPECT_EQ(1u, boxes.messages.size());

    library->model().setCurrentPresetId(-1);
    library->handlePresetCommand(kCmdUpdatePreset);
    library->model().setCurrentPresetId(9999);
    library->handlePresetCommand(kCmdUpdatePreset);

    EXPECT_EQ(1u, boxes.messages.size());  // no question without a current preset
    // The settings are not requested unless the question is answered yes.
    EXPECT_EQ(0, editor.requests);
    EXPECT_STREQ("1,1,1,1,1,1,1,1,1,1,1,1,1,1", byName("Kick")->data);
    EXPECT_EQ(7, byName("Kick")->version);
    EXPECT_FALSE(fileExists(libraryFile));
}

TEST_F(PresetsMenuTest, AddDialogListsEveryBankOnceAndAddsTheCurrentSettings) {
    add("Kick", "Drums");
    add("Ride", "Drum Kit");
    add("Crash", "Drum");
    add("hat", "drums");
    add("Vocal", "");
    // The banks drums and Drums tie, so hat sorts ahead of Kick, and "drums" becomes the spelling
    // the dialog's list shows for both.
    library->model().sortPresets();
    editor.data = "0,301,-600,10,10,200,-401,0,0,0,1000,0,0,0";

    std::vector<std::string> banks;
    std::string title;
    HWND focused = nullptr;
    HWND nameField = nullptr;
    // The script has to be started before the call that opens the dialog, because that call
    // returns after the dialog has closed. The handler works on the open dialog and stores what it
    // sees in the locals above, which are checked afterwards.
    Script script;
    script.onDialog("Add ru:Zevu preset", [&](HWND dialog) {
        HWND combo = GetDlgItem(dialog, IDC_BANK_FIELD);
        const int count = (int)SendMessageA(combo, CB_GETCOUNT, 0, 0);
        for (int i = 0; i < count; ++i) {
            // CB_GETLBTEXT takes no length, so the buffer must be large enough for the longest
            // bank in the list.
            char text[256] = {};
            SendMessageA(combo, CB_GETLBTEXT, i, (LPARAM)text);
            banks.push_back(text);
        }
        // Read before the fields are filled in, to catch the focus the dialog starts with.
        // GetFocus reports windows of the calling thread's own queue, so the handler has to run on
        // the dialog's thread.
        focused = GetFocus();
        nameField = GetDlgItem(dialog, IDC_NAME_FIELD);
        // A bank typed in other letter case than an existing one.
        SetDlgItemTextA(dialog, IDC_NAME_FIELD, "Lead");
        SetDlgItemTextA(dialog, IDC_BANK_FIELD, "DRUMS");
        press(dialog, IDOK);
    });
    script.start();
    EXPECT_TRUE(library->addPresetFromEditor());
    script.stop();
    EXPECT_TRUE(script.finished());

        // drums and Drums once, spelled as the first of them in sorted order.
    EXPECT_EQ((std::vector<std::string>{"Drum", "Drum Kit", "drums"}), banks);
    EXPECT_EQ(nameField, focused);
    PresetRecord* lead = byName("Lead");
    ASSERT_NE(nullptr, lead);
    EXPECT_STREQ("DRUMS", lead->bank);
    EXPECT_EQ(3, lead->version);
    EXPECT_STREQ("0,301,-600,10,10,200,-401,0,0,0,1000,0,0,0", lead->data);
    // Ids start at kPresetIdBase + 1 and this is the sixth preset added. Its place in the sorted
    // file, the fifth, has no bearing on its id.
    EXPECT_EQ(kPresetIdBase + 6, lead->id);
    EXPECT_EQ(lead->id, library->model().currentPresetId());
    EXPECT_EQ(1, editor.requests);
    // Saved in sorted order, with the bank letter for letter as typed.
    EXPECT_EQ((std::vector<std::string>{"Drum/Crash", "Drum Kit/Ride", "drums/hat", "Drums/Kick",
                                        "DRUMS/Lead", "Vocal"}),
              order());
    EXPECT_EQ("Lead", stored("Preset5", "Name"));
    EXPECT_EQ("DRUMS", stored("Preset5", "Bank"));
    // The presets menu checks it, offers its update and gives DRUMS a submenu of its own.
    EXPECT_EQ(
        "Add Preset...|Update Preset: Lead...|Preset Manager...|-|Drum{Crash}|Drum Kit{Ride}|"
        "drums{hat}|Drums{Kick}|DRUMS{*Lead}|Vocal",
        builtMenu());
}

TEST_F(PresetsMenuTest, AddWithEmptyBankGoesToTopLevelAndPickedBankIsUsed) {
    add("Kick", "Drums");
    library->model().sortPresets();
    Script script;
    // The bank field is left alone, which puts the preset at the top level.
    script.onDialog("Add ru:Zevu preset", [](HWND dialog) {
        SetDlgItemTextA(dialog, IDC_NAME_FIELD, "Top");
        press(dialog, IDOK);
    });
    script.start();
    library->addPresetFromEditor();
    // The second step is queued while the script is still running, after the first dialog has
    // closed, so one start serves both dialogs.
    script.onDialog("Add ru:Zevu preset", [](HWND dialog) {
        SetDlgItemTextA(dialog, IDC_NAME_FIELD, "Snare");
        // CB_SETCURSEL sends the dialog no selection notification, so the picked bank has to be
        // found when OK is pressed. Index 0 is Drums because it is the one bank in the library.
        SendDlgItemMessageA(dialog, IDC_BANK_FIELD, CB_SETCURSEL, 0, 0);  // picks Drums
        press(dialog, IDOK);
    });
    library->addPresetFromEditor();
    script.stop();
    EXPECT_TRUE(script.finished());
    EXPECT_EQ((std::vector<std::string>{"Drums/Kick", "Drums/Snare", "Top"}), order());
    EXPECT_EQ(byName("Snare")->id, library->model().currentPresetId());
}

TEST_F(PresetsMenuTest, EmptyNameIsRefusedAndCancelStillRewritesTheSortedFile) {
    add("b", "");
    add("Z", "x");
    // Unsorted in memory: the save after the dialog sorts first.
    bool openAfterMessage = false;
    // Kept to compare window handles: the dialog found after the message must be this same window,
    // not a newly opened one.
    HWND addDialog = nullptr;
    Script script;
    // OK is pressed with a bank but no name. The next step waits for the error message, so the
    // last handler cannot act on the dialog before the refusal has happened.
    script.onDialog("Add ru:Zevu preset", [&](HWND dialog) {
          addDialog = dialog;
          SetDlgItemTextA(dialog, IDC_BANK_FIELD, "x");
          press(dialog, IDOK);
      })
        .then([&]() { return !boxes.messages.empty(); })
        .onDialog("Add ru:Zevu preset", [&](HWND dialog) {
            // The bank typed before the refusal must still be in its field.
            openAfterMessage = dialog == addDialog && itemText(dialog, IDC_BANK_FIELD) == "x";
            press(dialog, IDCANCEL);
        });
    script.start();
    library->addPresetFromEditor();
    script.stop();
    EXPECT_TRUE(script.finished());

    ASSERT_EQ(1u, boxes.messages.size());
    EXPECT_EQ("Unable to add preset because no name was specified.", boxes.messages[0].text);
    EXPECT_EQ(addDialog, boxes.messages[0].owner);
    EXPECT_EQ((UINT)(MB_OK | MB_ICONERROR), boxes.messages[0].type);
    EXPECT_EQ("ru:Zevu Preset Manager", boxes.messages[0].caption);
    EXPECT_TRUE(openAfterMessage);
    // The name is checked before the editor is asked for its settings.
    EXPECT_EQ(0, editor.requests);
    EXPECT_EQ(-1, library->model().currentPresetId());
    EXPECT_EQ((std::vector<std::string>{"x/Z", "b"}), order());
    EXPECT_EQ("Z", stored("Preset1", "Name"));
    EXPECT_EQ("b", stored("Preset2", "Name"));
    // There are two presets, so a third section would mean that the cancelled one was stored.
    // "<missing>" is what stored returns for an absent entry.
    EXPECT_EQ("<missing>", stored("Preset3", "Name"));
}

TEST_F(PresetsMenuTest, DialogIsCentredOverItsOwnerEvenPastTheScreenEdge) {
    // An owner narrower than the dialog at the left edge of the screen.
    HWND owner = CreateWindowExA(0, "STATIC", "owner", WS_POPUP | WS_VISIBLE, -40, 100, 150, 101,
                                 nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(nullptr, owner);
    RECT box = {};
    Script script;
    script.onDialog("Add ru:Zevu preset", [&](HWND dialog) {
        // Measured while the dialog is open, since its window is gone once runAddDialog returns.
        GetWindowRect(dialog, &box);
        press(dialog, IDCANCEL);
    });
    script.start();
    library->runAddDialog(owner);
    script.stop();
    EXPECT_TRUE(script.finished());
    // Destroyed after the dialog has closed, because destroying an owner also destroys the windows
    // it owns.
    DestroyWindow(owner);

    const int width = box.right - box.left;
    const int height = box.bottom - box.top;
    // The case needs a dialog wider than its owner, so that centring moves it further left than
    // the owner's own edge.
    ASSERT_GT(width, 150);
    // For a dialog 200 wide this gives -40 + (150 - 200) / 2 = -65. Integer division drops the
    // half towards zero, so a width of 201 gives -65 as well.
    EXPECT_EQ(-40 + (150 - width) / 2, box.left);
    EXPECT_EQ(100 + (101 - height) / 2, box.top);
    // The dialog stays partly off the screen; it is not pushed back to the edge.
    EXPECT_LT(box.left, 0);
}

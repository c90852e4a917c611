// The in-memory library: sort order, ids, queries, and the Preset Manager's
// backup; ids across loads on real files.
#include <gtest/gtest.h>

#include <windows.h>

#include <commctrl.h>

#include <cstring>
#include <string>
#include <vector>

#include "controls/module.h"
#include "preset_test_support.h"
#include "presets/preset_library.h"

namespace {

const char* const kTestIdentity =
    "SOFTWARE\\Classes\\CLSID\\{5B2E7C14-0A93-4F6D-9E21-C8D4F07AF003}";

struct PresetRow {
    const char* name;
    const char* bank;
};

void fill(PresetLibrary& library, std::initializer_list<PresetRow> rows) {
    for (const PresetRow& s : rows) {
        PresetRecord* record = makePresetRecord(s.name, s.bank, "1");
        record->id = library.highestPresetId() + 1;
        ASSERT_TRUE(library.liveList->append(record));
    }
}

TEST(PresetLibraryTest, ConstructorStartsEmpty) {
    PresetLibrary library(GetModuleHandleA(nullptr), nullptr, kPresetDisplayName);
    ASSERT_NE(nullptr, library.liveList);
    ASSERT_NE(nullptr, library.savedList);
    EXPECT_EQ(0, library.liveList->count);
    EXPECT_STREQ("ru:Zevu", library.displayName);
    EXPECT_STREQ("ru:Zevu Preset Manager", library.caption);
    EXPECT_STREQ("", library.libraryPath);
    EXPECT_STREQ("", library.identity);
    EXPECT_EQ(-1, library.currentPresetId());
    EXPECT_EQ(0, library.modified);
    EXPECT_EQ(kPresetIdBase, library.highestPresetId());
    library.setCurrentPresetId(3502);
    EXPECT_EQ(3502, library.currentPresetId());
}

TEST(PresetLibraryTest, SortOrder) {
    struct Case {
        const char* what;
        std::initializer_list<PresetRow> input;
        std::vector<std::string> sorted;
    };
    const Case cases[] = {
        {"banked first, then by name, case folded",
         {{"b", ""}, {"A", ""}, {"c", ""}, {"Z", "x"}},
         {"x/Z", "A", "b", "c"}},
        {"drums and Drums sort together, stable within equals",
         {{"Snare", "drums"}, {"Kick", "Drums"}, {"Hat", "Perc"}, {"kick", "drums"}, {"Clap", "Drums"}},
         {"Drums/Clap", "Drums/Kick", "drums/kick", "drums/Snare", "Perc/Hat"}},
        {"underscore below lower-case letters", {{"p", "a"}, {"q", "_x"}, {"r", "B"}},
         {"_x/q", "a/p", "B/r"}},
        {"empty names after the others", {{"", "Bank"}, {"m", "Bank"}, {"", ""}, {"n", ""}},
         {"Bank/m", "Bank/", "n", ""}},
        {"bytes above 127 compare unsigned", {{"\xE9t\xE9", ""}, {"zebra", ""}},
         {"zebra", "\xE9t\xE9"}},
    };
    for (const Case& c : cases) {
        PresetLibrary library(nullptr, nullptr, kPresetDisplayName);
        fill(library, c.input);
        library.sortPresets();
        EXPECT_EQ(c.sorted, livePresetOrder(library)) << c.what;
    }
}

TEST(PresetLibraryTest, IdsAndQueries) {
    PresetLibrary library(nullptr, nullptr, kPresetDisplayName);
    for (int i = 0; i < 10; ++i) fill(library, {{"p", ""}});
    EXPECT_EQ(3501, library.liveList->items[0]->id);
    EXPECT_EQ(3510, library.highestPresetId());
    // Deleting the highest id lets the next new record take it again.
    library.liveList->erase(library.liveList->indexOfId(3510));
    fill(library, {{"new", ""}});
    EXPECT_EQ(3510, library.liveList->items[9]->id);
    // Deleting another keeps the highest.
    library.liveList->erase(library.liveList->indexOfId(3504));
    fill(library, {{"newer", ""}});
    EXPECT_EQ(3511, library.liveList->items[9]->id);

    EXPECT_STREQ("newer", library.presetName(3511));
    EXPECT_EQ(library.liveList->items[9], library.findPreset(3511));
    for (int32_t missing : {3504, 3500, -1, 0, 99999}) {
        EXPECT_EQ(nullptr, library.findPreset(missing)) << missing;
        EXPECT_EQ(nullptr, library.presetName(missing)) << missing;
    }

    // Ids below the base never lower the next id.
    PresetLibrary low(nullptr, nullptr, kPresetDisplayName);
    fill(low, {{"a", ""}});
    low.liveList->items[0]->id = 100;
    EXPECT_EQ(kPresetIdBase, low.highestPresetId());
}

TEST(PresetLibraryTest, DuplicateRuleFoldsCase) {
    PresetLibrary library(nullptr, nullptr, kPresetDisplayName);
    PresetRecord* stored = makePresetRecord("Kick", "Drums", "0,301,-350");
    library.liveList->append(stored);
    struct Case {
        const char* name;
        const char* bank;
        const char* data;
        bool duplicate;
    };
    const Case cases[] = {
        {"Kick", "Drums", "0,301,-350", true},  {"KICK", "drums", "0,301,-350", true},
        {"Kick", "Drums", "0,301,-351", false}, {"Kick", "", "0,301,-350", false},
        {"Kick2", "Drums", "0,301,-350", false},
    };
    for (const Case& c : cases) {
        PresetRecord* record = makePresetRecord(c.name, c.bank, c.data);
        EXPECT_EQ(c.duplicate, library.isDuplicate(*record)) << c.name << c.bank << c.data;
        destroyPresetRecord(record);
    }
}

TEST(PresetLibraryTest, BackupIsDeepAndRestores) {
    PresetLibrary library(nullptr, nullptr, kPresetDisplayName);
    fill(library, {{"a", "x"}, {"b", ""}});
    library.liveList->items[1]->version = 9;
    PresetRecord* originalA = library.liveList->items[0];
    const char* originalData = originalA->data;

    ASSERT_EQ(1, library.makeBackup());
    ASSERT_EQ(2, library.liveList->count);
    PresetRecord* copyA = library.liveList->items[0];
    EXPECT_NE(originalA, copyA);
    EXPECT_NE(originalData, copyA->data);
    EXPECT_STREQ("1", copyA->data);
    EXPECT_STREQ("a", copyA->name);
    EXPECT_STREQ("x", copyA->bank);
    EXPECT_EQ(originalA->id, copyA->id);
    EXPECT_EQ(9, library.liveList->items[1]->version);
    EXPECT_EQ(originalA, library.savedList->items[0]);

    // The manager edits the copies; a restore brings the originals back.
    strcpy(copyA->name, "edited");
    library.liveList->erase(1);
    fill(library, {{"added", ""}});
    library.restoreBackup();
    EXPECT_EQ((std::vector<std::string>{"x/a", "b"}), livePresetOrder(library));
    EXPECT_EQ(originalA, library.liveList->items[0]);
    EXPECT_EQ(originalData, library.liveList->items[0]->data);

    // A second backup replaces the edited copies kept in the saved list.
    ASSERT_EQ(1, library.makeBackup());
    EXPECT_EQ((std::vector<std::string>{"x/a", "b"}), livePresetOrder(library));
    EXPECT_EQ(2, library.savedList->count);

    // Without a saved list there is no backup, and the live list is kept.
    delete library.savedList;
    library.savedList = nullptr;
    EXPECT_EQ(0, library.makeBackup());
    EXPECT_EQ(2, library.liveList->count);
    library.restoreBackup();
    EXPECT_EQ(2, library.liveList->count);
}

// Ids are assigned afresh in file order at every load.
TEST(PresetLibraryTest, ReloadRenumbersInFileOrder) {
    moduleInstance = GetModuleHandleA(nullptr);
    PresetTempFolder folder;
    PresetRegistryKey key(kTestIdentity);
    ASSERT_TRUE(key.setString(nullptr, "PluginPath", folder.path() + "\\"));
    PresetFakeEditor editor;
    {
        PresetLibrary library(moduleInstance, editor.window(), kPresetDisplayName);
        library.loadLibrary(kTestIdentity, kLibraryFileName);
        EXPECT_EQ(folder.file(kLibraryFileName), library.libraryPath);
        fill(library, {{"Alto", ""}, {"Cello", ""}});
        ASSERT_EQ(1, library.saveLibrary(library.identity, library.libraryPath));
    }
    {
        PresetLibrary library(moduleInstance, editor.window(), kPresetDisplayName);
        library.loadLibrary(kTestIdentity, kLibraryFileName);
        EXPECT_STREQ("Alto", library.presetName(3501));
        EXPECT_STREQ("Cello", library.presetName(3502));
        // Bass added with data from the editor window's answer.
        PresetRecord* bass = createPresetRecord();
        strcpy(bass->name, "Bass");
        editor.data = "10,290,-420,2,50,180,-300,0,0,0,1000,0,0,0";
        SendMessageA(editor.window(), kMsgGetPresetData, (WPARAM)&bass->data, 0);
        bass->version = 3;
        bass->id = library.highestPresetId() + 1;
        library.liveList->append(bass);
        EXPECT_EQ(3503, bass->id);
        library.sortPresets();
        ASSERT_EQ(1, library.saveLibrary(library.identity, library.libraryPath));
    }
    PresetLibrary library(moduleInstance, editor.window(), kPresetDisplayName);
    library.loadLibrary(kTestIdentity, kLibraryFileName);
    EXPECT_STREQ("Alto", library.presetName(3501));
    EXPECT_STREQ("Bass", library.presetName(3502));
    EXPECT_STREQ("Cello", library.presetName(3503));
    EXPECT_STREQ("10,290,-420,2,50,180,-300,0,0,0,1000,0,0,0", library.findPreset(3502)->data);
    EXPECT_EQ(1, editor.requests);
}

HTREEITEM insertNode(HWND tree, HTREEITEM parent, const char* text, LPARAM data) {
    TVINSERTSTRUCTA insert = {};
    insert.hParent = parent;
    insert.hInsertAfter = TVI_LAST;
    insert.item.mask = TVIF_TEXT | TVIF_PARAM;
    insert.item.pszText = (LPSTR)text;
    insert.item.lParam = data;
    return (HTREEITEM)SendMessageA(tree, TVM_INSERTITEMA, 0, (LPARAM)&insert);
}

// What the Preset Manager's tree has selected, read from its item data.
TEST(PresetLibraryTest, TreeSelectionReadsItemData) {
    INITCOMMONCONTROLSEX init = {sizeof init, ICC_TREEVIEW_CLASSES};
    InitCommonControlsEx(&init);
    PresetFakeEditor owner;
    HWND tree = CreateWindowExA(0, WC_TREEVIEWA, "", WS_CHILD, 0, 0, 200, 200, owner.window(),
                                nullptr, GetModuleHandleA(nullptr), nullptr);
    ASSERT_NE(nullptr, tree);
    PresetLibrary library(nullptr, owner.window(), kPresetDisplayName);
    fill(library, {{"Kick", "drums"}, {"Snare", "Drums"}, {"Vocal", ""}});
    HTREEITEM root = insertNode(tree, TVI_ROOT, "Available ru:Zevu presets", kRootItemTag);
    HTREEITEM bank = insertNode(tree, root, "drums", kBankItemTag);
    insertNode(tree, bank, "Kick", 3501);
    insertNode(tree, bank, "Snare", 3502);
    HTREEITEM vocal = insertNode(tree, root, "Vocal", 3503);
    HTREEITEM emptyBank = insertNode(tree, root, "gone", kBankItemTag);

    EXPECT_EQ(PresetSelectionKind::None, library.treeSelection().kind);  // no tree window yet
    library.treeWindow = tree;
    struct Case {
        HTREEITEM item;
        PresetSelectionKind kind;
        int32_t id;
        const char* bank;
    };
    const Case cases[] = {
        {root, PresetSelectionKind::Root, -1, ""},
        {bank, PresetSelectionKind::Bank, -1, "drums"},
        {vocal, PresetSelectionKind::Preset, 3503, ""},
        {emptyBank, PresetSelectionKind::None, -1, ""},
    };
    for (const Case& c : cases) {
        SendMessageA(tree, TVM_SELECTITEM, TVGN_CARET, (LPARAM)c.item);
        const PresetSelection selection = library.treeSelection();
        EXPECT_EQ(c.kind, selection.kind);
        EXPECT_EQ(c.id, selection.presetId);
        EXPECT_STREQ(c.bank, selection.bank);
    }

    // The export writes the selected bank, both spellings.
    PresetTempFolder folder;
    const std::string path = folder.file("bank.ini");
    SendMessageA(tree, TVM_SELECTITEM, TVGN_CARET, (LPARAM)bank);
    EXPECT_EQ(1, library.exportSelection(kPresetIdentity, path.c_str()));
    EXPECT_EQ("Kick", profileValue(path, "Preset1", "Name"));
    EXPECT_EQ("Snare", profileValue(path, "Preset2", "Name"));
    EXPECT_EQ("<missing>", profileValue(path, "Preset3", "Name"));
    DestroyWindow(tree);
}

}  // namespace

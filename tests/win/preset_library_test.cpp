// The in-memory library: sort order, ids, queries, and the Preset Manager's
// backup; ids across loads on real files.
#include <gtest/gtest.h>

#include <windows.h>

#include <commctrl.h>

#include <algorithm>
#include <cstring>
#include <memory>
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

// Appends the rows in order, so an empty library gives them the ids 3501, 3502 and so on. A failed
// ASSERT_TRUE returns from this helper only; the calling test carries on.
void fill(PresetLibrary& library, std::initializer_list<PresetRow> rows) {
    for (const PresetRow& s : rows) ASSERT_TRUE(library.model().appendWithNewId(makePresetRecord(s.name, s.bank, "1")));
}

TEST(PresetLibraryTest, ConstructorStartsEmpty) {
    PresetLibrary library(GetModuleHandleA(nullptr), nullptr, kPresetDisplayName);
    EXPECT_EQ(0, library.model().presets().count());
    EXPECT_STREQ("ru:Zevu", library.model().displayName());
    EXPECT_STREQ("ru:Zevu Preset Manager", library.caption());
    EXPECT_STREQ("", library.model().libraryPath());
    EXPECT_STREQ("", library.model().identity());
    EXPECT_EQ(-1, library.model().currentPresetId());
    EXPECT_FALSE(library.model().modified());
    EXPECT_EQ(nullptr, library.managerWindow());
    EXPECT_EQ(nullptr, library.treeWindow());
    // With no presets the highest id is the base itself, so the usual "highest + 1" also works for
    // the first preset.
    EXPECT_EQ(kPresetIdBase, library.model().highestPresetId());
    // The id is taken although the list is empty, so the setter does not demand a matching preset.
    library.model().setCurrentPresetId(3502);
    EXPECT_EQ(3502, library.model().currentPresetId());
}

// Ids are assigned afresh in file order at every load.
TEST(PresetLibraryTest, ReloadRenumbersInFileOrder) {
    moduleInstance = GetModuleHandleA(nullptr);
    PresetTempFolder folder;
    PresetRegistryKey key(kTestIdentity);
    // The path ends in a backslash here but not in the two-editor test; the library must find the
    // same file either way.
    ASSERT_TRUE(key.setString(nullptr, "PluginPath", folder.path() + "\\"));
    PresetFakeEditor editor;
    {
        // The inner scope destroys this library before the next one loads, so the names checked
        // below can only come from the file.
        PresetLibrary library(moduleInstance, editor.window(), kPresetDisplayName);
        library.findAndLoadLibrary(kTestIdentity, kLibraryFileName);
        EXPECT_EQ(folder.file(kLibraryFileName), library.model().libraryPath());
        fill(library, {{"Alto", ""}, {"Cello", ""}});
        ASSERT_TRUE(library.saveLibraryFile());
    }
    {
        PresetLibrary library(moduleInstance, editor.window(), kPresetDisplayName);
        library.findAndLoadLibrary(kTestIdentity, kLibraryFileName);
        EXPECT_STREQ("Alto", library.model().presetName(3501));
        EXPECT_STREQ("Cello", library.model().presetName(3502));
        // Bass added with data from the editor window's answer.
        PresetRecord* bass = createPresetRecord();
        strcpy(bass->name, "Bass");
        editor.data = "10,290,-420,2,50,180,-300,0,0,0,1000,0,0,0";
        // SendMessageA returns only after the window has handled the message, so the data is in
        // the record before it is appended.
        SendMessageA(editor.window(), kMsgGetPresetData, (WPARAM)&bass->data, 0);
        bass->version = 3;
        bass->id = library.model().highestPresetId() + 1;
        library.model().presets().append(bass);
        EXPECT_EQ(3503, bass->id);
        // Bass holds id 3503 but moves between Alto and Cello. The next load counts in file order,
        // so Bass becomes 3502 and Cello 3503.
        library.model().sortPresets();
        ASSERT_TRUE(library.saveLibraryFile());
    }
    PresetLibrary library(moduleInstance, editor.window(), kPresetDisplayName);
    library.findAndLoadLibrary(kTestIdentity, kLibraryFileName);
    EXPECT_STREQ("Alto", library.model().presetName(3501));
    EXPECT_STREQ("Bass", library.model().presetName(3502));
    EXPECT_STREQ("Cello", library.model().presetName(3503));
    EXPECT_STREQ("10,290,-420,2,50,180,-300,0,0,0,1000,0,0,0", library.model().findPreset(3502)->data);
    // The one request is the explicit message above; loading and saving must not ask the editor
    // for data.
    EXPECT_EQ(1, editor.requests);
}

// Two editors open on one library file: what one stores, the other's next
// save keeps, and what one deletes stays deleted.
TEST(PresetLibraryTest, TwoEditorsOnOneFileKeepEachOthersPresets) {
    moduleInstance = GetModuleHandleA(nullptr);
    PresetTempFolder folder;
    PresetRegistryKey key(kTestIdentity);
    ASSERT_TRUE(key.setString(nullptr, "PluginPath", folder.path()));
    PresetFakeEditor editor;
    PresetMessageRecorder recorder;
    // In calls such as open()->model() the temporary library lives until the end of the full
    // expression, long enough for livePresetOrder to read it.
    auto open = [&]() {
        auto library = std::make_unique<PresetLibrary>(moduleInstance, editor.window(), kPresetDisplayName);
        library->findAndLoadLibrary(kTestIdentity, kLibraryFileName);
        return library;
    };
    auto save = [](PresetLibrary& library) {
        library.model().sortPresets();
        return library.saveLibraryFile();
    };
    {
        auto first = open();
        fill(*first, {{"Shared", ""}, {"Doomed", ""}});
        ASSERT_EQ(1, save(*first));
    }
    // Both load before either saves, so each starts with just Doomed and Shared and can learn of
    // the other's preset only through the file.
    auto one = open();
    auto two = open();
    fill(*one, {{"From one", "A"}});
    ASSERT_EQ(1, save(*one));
    fill(*two, {{"From two", "B"}});
    ASSERT_EQ(1, save(*two));
    // The second editor picked up the first one's preset before it wrote.
    EXPECT_EQ((std::vector<std::string>{"A/From one", "B/From two", "Doomed", "Shared"}),
              livePresetOrder(two->model()));
    EXPECT_EQ((std::vector<std::string>{"A/From one", "B/From two", "Doomed", "Shared"}),
              livePresetOrder(open()->model()));

    // A deletion in one editor is not undone by the other's save; an update
    // in one is not lost by the other either.
    ASSERT_STREQ("Doomed", one->model().presets().at(1)->name);
    // This list is A/From one, Doomed, Shared, so index 1 is Doomed. The save must drop it from
    // the file yet keep From two, which this library has not seen so far.
    one->model().presets().erase(1);
    ASSERT_EQ(1, save(*one));
    // The second library still lists Doomed at index 2, which puts Shared at index 3.
    PresetRecord* shared = two->model().presets().at(3);
    ASSERT_NE(nullptr, shared);
    ASSERT_STREQ("Shared", shared->name);
    shared->version = 4;
    ASSERT_EQ(1, save(*two));
    EXPECT_EQ((std::vector<std::string>{"A/From one", "B/From two", "Shared"}), livePresetOrder(open()->model()));
    EXPECT_EQ("4", profileValue(folder.file(kLibraryFileName), "Preset3", "Version"));
    // The first library may still hold Shared as it was before the version change; its save must
    // not write that old state over the 4.
    ASSERT_EQ(1, save(*one));
    EXPECT_EQ((std::vector<std::string>{"A/From one", "B/From two", "Shared"}), livePresetOrder(open()->model()));
    EXPECT_EQ("4", profileValue(folder.file(kLibraryFileName), "Preset3", "Version"));
    // Ids of picked-up presets are new ones.
    std::vector<int32_t> ids;
    for (int32_t i = 0; i < one->model().presets().count(); ++i) ids.push_back(one->model().presets().at(i)->id);
    // Sorting brings equal ids next to each other, so adjacent_find reaches the end only if no id
    // occurs twice.
    std::sort(ids.begin(), ids.end());
    EXPECT_TRUE(std::adjacent_find(ids.begin(), ids.end()) == ids.end());
    EXPECT_TRUE(recorder.messages.empty());
}

// The data value tells the library what a node is: the root tag, the bank tag or a preset id.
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
    // The tree view class must be registered before CreateWindowExA can use it.
    INITCOMMONCONTROLSEX init = {sizeof init, ICC_TREEVIEW_CLASSES};
    InitCommonControlsEx(&init);
    PresetFakeEditor owner;
    HWND tree = CreateWindowExA(0, WC_TREEVIEWA, "", WS_CHILD, 0, 0, 200, 200, owner.window(),
                                nullptr, GetModuleHandleA(nullptr), nullptr);
    ASSERT_NE(nullptr, tree);
    PresetLibrary library(nullptr, owner.window(), kPresetDisplayName);
    // The rows get ids 3501 to 3503, which the nodes below repeat. Two spellings of one bank share
    // a single node.
    fill(library, {{"Kick", "drums"}, {"Snare", "Drums"}, {"Vocal", ""}});
    HTREEITEM root = insertNode(tree, TVI_ROOT, "Available ru:Zevu presets", kRootItemTag);
    HTREEITEM bank = insertNode(tree, root, "drums", kBankItemTag);
    insertNode(tree, bank, "Kick", 3501);
    insertNode(tree, bank, "Snare", 3502);
    HTREEITEM vocal = insertNode(tree, root, "Vocal", 3503);
    // No preset in the library has this bank, so selecting the node must count as no selection.
    HTREEITEM emptyBank = insertNode(tree, root, "gone", kBankItemTag);

    EXPECT_EQ(PresetSelectionKind::None, library.treeSelection().kind);  // no tree window yet
    library.setTreeWindow(tree);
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
    // The loop left the empty bank selected, so the bank has to be selected again before the
    // export.
    SendMessageA(tree, TVM_SELECTITEM, TVGN_CARET, (LPARAM)bank);
    EXPECT_TRUE(library.exportAndReport(kPresetIdentity, path.c_str()));
    EXPECT_EQ("Kick", profileValue(path, "Preset1", "Name"));
    EXPECT_EQ("Snare", profileValue(path, "Preset2", "Name"));
    // Vocal lies outside the bank, so the export stops after two sections.
    EXPECT_EQ("<missing>", profileValue(path, "Preset3", "Name"));
    DestroyWindow(tree);
}

}  // namespace

// The preset model's own rules, without any file: sort order, ids, the
// duplicate rule, the Preset Manager's backup and restore, the names the
// format cannot hold, and proposed export file names.
#include <gtest/gtest.h>

#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>

#include "presets/preset_model.h"

namespace {

// Builds presets in memory and checks how PresetModel orders, numbers, compares, backs up and
// restores them, and which texts it accepts. The helpers below make records, append them and
// flatten a list to "bank/name" strings, so that an expected order can be written as plain text.
// Ids come from a counter inside each model, so the literal ids in the tests depend on how many
// presets were appended before. Records appended to a model are left to it; those only passed in
// for a check are destroyed by the test.
struct PresetRow {
    const char* name;
    const char* bank;
};

// Returns a record that belongs to the caller until it is appended. A null data leaves the record
// without a text, which is not the same as an empty one: isStorable refuses the first and accepts
// the second.
PresetRecord* makeRecord(const char* name, const char* bank, const char* data, int32_t version = 3) {
    PresetRecord* record = createPresetRecord();
    // At most size - 1 bytes are copied, so the last byte stays as createPresetRecord left it; a
    // name that fills the field relies on that byte being zero.
    strncpy(record->name, name, sizeof record->name - 1);
    strncpy(record->bank, bank, sizeof record->bank - 1);
    if (data) {
        // The length passed excludes the terminator, yet the copy below writes strlen + 1 bytes,
        // so allocatePresetText has to reserve the extra byte itself.
        record->data = allocatePresetText(strlen(data));
        memcpy(record->data, data, strlen(data) + 1);
    }
    record->version = version;
    return record;
}

// Appends each row with a new id; returns the last id.
int32_t fill(PresetModel& model, std::initializer_list<PresetRow> rows) {
    // Stays -1 when there are no rows.
    int32_t id = -1;
    for (const PresetRow& row : rows) {
        PresetRecord* record = makeRecord(row.name, row.bank, "1");
        EXPECT_TRUE(model.appendWithNewId(record));
        id = record->id;
    }
    return id;
}

std::vector<std::string> order(const PresetList& list) {
    std::vector<std::string> names;
    for (int32_t i = 0; i < list.count(); ++i) {
        const PresetRecord* r = list.at(i);
        // Presets without a bank get no slash, so "Bank/" means an empty name inside a bank and ""
        // an empty name outside one.
        names.push_back(r->bank[0] ? std::string(r->bank) + "/" + r->name : std::string(r->name));
    }
    return names;
}

TEST(PresetModelTest, StartsEmpty) {
    PresetModel model(kPresetDisplayName);
    EXPECT_TRUE(model.presets().empty());
    EXPECT_STREQ("ru:Zevu", model.displayName());
    EXPECT_STREQ("", model.libraryPath());
    EXPECT_STREQ("", model.identity());
    EXPECT_EQ(-1, model.currentPresetId());
    EXPECT_FALSE(model.modified());
    // With no presets the base itself is reported, not 0 or -1.
    EXPECT_EQ(kPresetIdBase, model.highestPresetId());
}

// Banked presets come first, ordered by bank and then by name. Folding must go to lower case: '_'
// (0x5F) lies below 'b' (0x62) but above 'B' (0x42), so folding upwards would put "_x" after "B".
// Bytes must compare unsigned, as 0xE9 in a signed char is -23 and would sort before "zebra".
TEST(PresetModelTest, SortOrder) {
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
        PresetModel model(kPresetDisplayName);
        fill(model, c.input);
        model.sortPresets();
        EXPECT_EQ(c.sorted, order(model.presets())) << c.what;
    }
}

TEST(PresetModelTest, IdsAreNeverHandedOutTwice) {
    PresetModel model(kPresetDisplayName);
    for (int i = 0; i < 10; ++i) fill(model, {{"p", ""}});
    EXPECT_EQ(3501, model.presets().at(0)->id);
    EXPECT_EQ(3510, model.highestPresetId());
    // Deleting the highest id does not give it to the next preset.
    model.presets().erase(model.presets().indexOfId(3510));
    // The reported highest id follows the live list and drops to 3509, but the next id handed out
    // is 3511. The counter is therefore kept apart from the list, and highestPresetId() + 1 does
    // not predict the next id.
    EXPECT_EQ(3509, model.highestPresetId());
    EXPECT_EQ(3511, fill(model, {{"new", ""}}));
    model.presets().erase(model.presets().indexOfId(3504));
    EXPECT_EQ(3512, fill(model, {{"newer", ""}}));

    EXPECT_STREQ("newer", model.presetName(3512));
    // Ten presets less two erased plus two added leaves ten, so the newest sits at index 9.
    EXPECT_EQ(model.presets().at(9), model.findPreset(3512));
    for (int32_t missing : {3504, 3510, 3500, -1, 0, 99999}) {
        EXPECT_EQ(nullptr, model.findPreset(missing)) << missing;
        EXPECT_EQ(nullptr, model.presetName(missing)) << missing;
    }
    // Ids below the base never lower the next id.
    PresetModel low(kPresetDisplayName);
    fill(low, {{"a", ""}});
    low.presets().at(0)->id = 100;
    EXPECT_EQ(kPresetIdBase, low.highestPresetId());
}

// In the Preset Manager: delete the highest-id preset, add one, cancel. The
// restored original keeps its id, and no other preset may carry it.
TEST(PresetModelTest, IdsStayUniqueAcrossARestore) {
    PresetModel model(kPresetDisplayName);
    fill(model, {{"a", ""}, {"b", ""}, {"highest", ""}});
    ASSERT_TRUE(model.makeBackup());
    model.presets().erase(model.presets().indexOfId(3503));
    // The originals hold 3501 to 3503, so this one gets 3504 although 3503 has just left the live
    // list. Reusing 3503 would clash with the original that the restore brings back.
    const int32_t added = fill(model, {{"added", ""}});
    EXPECT_NE(3503, added);
    model.restoreBackup();
    EXPECT_STREQ("highest", model.presetName(3503));
    // The next session's backup holds the originals only; ids go on upward.
    ASSERT_TRUE(model.makeBackup());
    const int32_t again = fill(model, {{"again", ""}});
    EXPECT_GT(again, added);
    std::vector<int32_t> ids;
    const PresetList& live = model.presets();
    for (const PresetList* list : {&live, &model.savedPresets()})
        for (int32_t i = 0; i < list->count(); ++i) ids.push_back(list->at(i)->id);
    for (size_t i = 0; i < ids.size(); ++i)
        for (size_t j = i + 1; j < ids.size(); ++j)
            if (ids[i] == ids[j]) {
                // Only a record and its own copy share an id.
                EXPECT_STREQ(model.presetName(ids[i]), model.presetName(ids[j]));
            }
}

// Name and bank are compared with case folded, the data exactly, and all three must match:
// "0,301,-351" differs from the stored text in one digit and is no duplicate.
TEST(PresetModelTest, DuplicateRuleFoldsCase) {
    PresetModel model(kPresetDisplayName);
    model.presets().append(makeRecord("Kick", "Drums", "0,301,-350"));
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
        PresetRecord* record = makeRecord(c.name, c.bank, c.data);
        EXPECT_EQ(c.duplicate, model.isDuplicate(*record)) << c.name << c.bank << c.data;
        // isDuplicate only looks at the record, so it still belongs to the test.
        destroyPresetRecord(record);
    }
}

// Number of allocations still granted; negative means no limit.
int allowedAllocations = -1;
// With 2 the calls answer true, true, false. The refused call leaves the counter at -1, so later
// calls succeed again: a single failure has to be noticed even when the allocations after it work.
bool countedAllocation() { return allowedAllocations < 0 || allowedAllocations-- > 0; }

TEST(PresetModelTest, BackupIsDeepAndRestores) {
    PresetModel model(kPresetDisplayName);
    fill(model, {{"a", "x"}, {"b", ""}});
    // Differs from makeRecord's default of 3, so a copy that failed to carry the version over
    // would show.
    model.presets().at(1)->version = 9;
    PresetRecord* originalA = model.presets().at(0);
    const char* originalData = originalA->data;

    // The original records move to the saved list and the copies become the live ones. A pointer
    // taken from presets() before the backup therefore refers to a saved record afterwards, not to
    // the one being edited.
    ASSERT_TRUE(model.makeBackup());
    ASSERT_EQ(2, model.presets().count());
    PresetRecord* copyA = model.presets().at(0);
    EXPECT_NE(originalA, copyA);
    EXPECT_NE(originalData, copyA->data);
    EXPECT_STREQ("1", copyA->data);
    EXPECT_STREQ("a", copyA->name);
    EXPECT_STREQ("x", copyA->bank);
    EXPECT_EQ(originalA->id, copyA->id);
    EXPECT_EQ(9, model.presets().at(1)->version);
    EXPECT_EQ(originalA, model.savedPresets().at(0));

    // The manager edits the copies; a restore brings the originals back.
    strcpy(copyA->name, "edited");
    model.presets().erase(1);
    fill(model, {{"added", ""}});
    model.restoreBackup();
    EXPECT_EQ((std::vector<std::string>{"x/a", "b"}), order(model.presets()));
    // The same pointers come back, not equal copies, so the originals survive the whole session
    // untouched.
    EXPECT_EQ(originalA, model.presets().at(0));
    EXPECT_EQ(originalData, model.presets().at(0)->data);

    // A second backup replaces the edited copies kept in the saved list.
    ASSERT_TRUE(model.makeBackup());
    EXPECT_EQ((std::vector<std::string>{"x/a", "b"}), order(model.presets()));
    EXPECT_EQ(2, model.savedPresets().count());

    // When a copy cannot be made there is no backup, and the live list
    // stays as it was: a partial backup would lose presets on a restore.
    model.restoreBackup();
    PresetRecord* live = model.presets().at(1);
    // Each value makes a different allocation fail, from the first to the fourth, so the backup is
    // broken off at several stages of copying the two presets.
    for (int allowed : {0, 1, 2, 3}) {
        allowedAllocations = allowed;
        setPresetAllocationHook(countedAllocation);
        EXPECT_FALSE(model.makeBackup()) << allowed;
        setPresetAllocationHook(nullptr);
        ASSERT_EQ(2, model.presets().count());
        // Pointer equality shows that the live record was neither replaced by a copy nor moved to
        // the saved list.
        EXPECT_EQ(live, model.presets().at(1));
        EXPECT_EQ(0, model.savedPresets().count());
    }
    allowedAllocations = -1;
}

// The check drops outer blanks, then one pair of matching quotes, and compares what is left
// exactly. Nothing is trimmed again inside the quotes, so a quoted text with inner blanks passes,
// as does one in doubled quotes, where a pair remains.
TEST(PresetModelTest, NamesTheFormatCannotHold) {
    struct Case {
        const char* text;
        PresetTextProblem problem;
    };
    const Case cases[] = {
        {"Kick", PresetTextProblem::None},
        {"", PresetTextProblem::Empty},
        {"KEY_NOT_FOUND", PresetTextProblem::Reserved},
        {"key_not_found", PresetTextProblem::None},  // reads back: the check is exact
        // Blanks and one pair of like quotes around it are dropped on reading.
        {"KEY_NOT_FOUND ", PresetTextProblem::Reserved},
        {" \"KEY_NOT_FOUND\" ", PresetTextProblem::Reserved},
        {"\t'KEY_NOT_FOUND'", PresetTextProblem::Reserved},
        {"\"KEY_NOT_FOUND'", PresetTextProblem::None},
        {"\" KEY_NOT_FOUND \"", PresetTextProblem::None},
        {"\"\"KEY_NOT_FOUND\"\"", PresetTextProblem::None},
        {"KEY_NOT_FOUND_", PresetTextProblem::None},
        {"two\r\nlines", PresetTextProblem::LineBreak},
        {"a\nb", PresetTextProblem::LineBreak},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.problem, checkPresetText(c.text)) << c.text;
        // An explanation must exist for each problem and be empty for None.
        EXPECT_EQ(c.problem == PresetTextProblem::None, std::string(presetTextProblemText(c.problem)).empty())
            << c.text;
    }
    EXPECT_EQ(PresetTextProblem::Empty, checkPresetText(nullptr));

    PresetRecord* reserved = makeRecord("KEY_NOT_FOUND", "", "1");
    PresetRecord* reservedBank = makeRecord("a", "KEY_NOT_FOUND", "1");
    PresetRecord* noData = makeRecord("a", "", nullptr);
    PresetRecord* quotedData = makeRecord("a", "", "\"KEY_NOT_FOUND\"");
    // Empty texts are storable although checkPresetText reports Empty for them, so isStorable
    // cannot simply demand None for each field.
    PresetRecord* fine = makeRecord("", "", "");
    EXPECT_FALSE(PresetModel::isStorable(*reserved));
    EXPECT_FALSE(PresetModel::isStorable(*reservedBank));
    EXPECT_FALSE(PresetModel::isStorable(*noData));
    EXPECT_FALSE(PresetModel::isStorable(*quotedData));
    EXPECT_TRUE(PresetModel::isStorable(*fine));
    for (PresetRecord* r : {reserved, reservedBank, noData, quotedData, fine}) destroyPresetRecord(r);
}

// Values the profile reader would change (blanks at an end, one pair of like
// quotes around them) are written inside one more pair of double quotes;
// every other value is written as it is, so files stay as earlier builds
// wrote them.
TEST(PresetModelTest, ValuesTheReaderWouldChangeAreQuoted) {
    const struct {
        const char* text;
        const char* written;
    } cases[] = {
        {"Lead", "Lead"},
        {"\"Lead\"", "\"\"Lead\"\""},
        {"'Solo'", "\"'Solo'\""},
        {" Pad ", "\" Pad \""},
        {"Pad ", "\"Pad \""},
        {"\tPad", "\"\tPad\""},
        {"\x0bPad\x0c", "\"\x0bPad\x0c\""},
        {"Pad\x1a", "\"Pad\x1a\""},
        {"\"\"", "\"\"\"\""},
        {"''", "\"''\""},
        {"\"", "\""},            // one quote alone is read as it is
        {"'", "'"},
        {"\"Lead", "\"Lead"},    // no pair
        {"\"Lead'", "\"Lead'"},  // quotes that differ are no pair
        {"Big \"Room\" Hall", "Big \"Room\" Hall"},
        {"", ""},
        {"0,301,-600", "0,301,-600"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.written, presetTextForFile(c.text)) << c.text;
        EXPECT_EQ(strcmp(c.written, c.text) != 0, presetTextNeedsQuotes(c.text)) << c.text;
    }
    EXPECT_EQ("", presetTextForFile(nullptr));
}

// Presets gone from the library file are another editor's deletions only
// when another editor saved it since (a new stamp) and the file still holds
// every section that save counted; else the file was damaged from outside.
TEST(PresetModelTest, PresetsGoneFromTheFileAreDamageUnlessAnotherEditorSavedIt) {
    const struct {
        const char* what;
        int lost;
        bool sameStamp;
        int count;
        int sections;
        bool damaged;
    } cases[] = {
        {"nothing lost", 0, true, 3, 1, false},
        {"lost, nobody saved since", 2, true, 3, 1, true},
        {"lost, nobody saved since, sections all there", 1, true, 3, 3, true},
        {"lost, older file without stamp or count, nobody saved", 2, true, -1, 1, true},
        {"another editor deleted them", 1, false, 2, 2, false},
        {"another editor saved, then the file was cut", 1, false, 3, 1, true},
        {"a new stamp without a count", 1, false, -1, 1, false},
        {"another editor saved more than it counted", 1, false, 2, 3, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.damaged, presetFileDamaged(c.lost, c.sameStamp, c.count, c.sections)) << c.what;
}

// Works in place and swaps each unwanted character for one underscore, so the length never changes
// and the buffer need not grow. Runs are not merged or trimmed: two leading spaces become two
// underscores. Dots stay, which keeps the extension.
TEST(PresetModelTest, SanitisesProposedFileNames) {
    const struct {
        const char* in;
        const char* out;
    } cases[] = {
        {"ru:Zevu.ini", "ru_Zevu.ini"},
        {"Big Room.ini", "Big_Room.ini"},
        {"a*b?c<d>e:f\\g\"h/i|j\tk\rl\nm.ini", "a_b_c_d_e_f_g_h_i_j_k_l_m.ini"},
        {"Drums.ini", "Drums.ini"},
        {"", ""},
        {"  .ini", "__.ini"},
    };
    for (const auto& c : cases) {
        char text[64];
        strcpy(text, c.in);
        PresetModel::sanitiseFileName(text);
        EXPECT_STREQ(c.out, text) << c.in;
    }
}

}  // namespace

// Preset files on real files through the real profile functions: the worked
// library example key by key and byte for byte, reading rules, identity
// checks, import with the duplicate question, exports, file names and the
// failure of a save.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "controls/module.h"
#include "preset_test_support.h"
#include "presets/preset_library.h"

namespace {

// Registry key of this program's own identity, so that tests of several
// programs running at once never share registry values.
const char* const kTestIdentity =
    "SOFTWARE\\Classes\\CLSID\\{5B2E7C14-0A93-4F6D-9E21-C8D4F07AF001}";

// The tests treat these data strings as plain text: fourteen comma-separated numbers that are
// written, read back and compared without being parsed here. ImportAsksAboutDuplicates holds
// copies of this one whose last number is 21 instead of 20, so a change here needs the same change
// there, or its two near-duplicates stop differing by one digit.
const char* const kKickData = "0,301,-350,5,40,150,-401,0,1,120,80,0,0,20";
const char* const kSnareData = "20,301,-300,1,25,120,-401,0,2,100,200,0,0,10";
const char* const kVocalData = "40,250,-450,10,100,400,-200,0,0,0,1000,0,0,0";

class PresetFileTest : public ::testing::Test {
protected:
    // The handle must be set before makeLibrary runs, because that method passes moduleInstance on
    // to the library. GetModuleHandleA with null gives the running program itself. A derived SetUp
    // has to call this one first.
    void SetUp() override { moduleInstance = GetModuleHandleA(nullptr); }

    // Gives an empty library that has read no file yet. Tests save with one library and read with
    // a second one, so that what the second holds can only have come from the disk and not from
    // the memory of the first.
    PresetLibrary makeLibrary() { return PresetLibrary(moduleInstance, editor.window(), kPresetDisplayName); }

    // Appends at the end without sorting and without checking the texts, so a test can put in
    // records that a save must refuse, such as a null data pointer or a name with a line break.
    // The assertion ends only this helper when it fails, not the test that called it.
    static void add(PresetLibrary& library, const char* name, const char* bank, const char* data,
                    int32_t version = 3) {
        PresetRecord* record = makePresetRecord(name, bank, data, version);
        // The highest id is read before the record joins the list. In an empty library the first
        // preset gets 3501, so the third one added gets 3503, a number that
        // ExportsRootBankAndPreset uses directly to select "Lead".
        record->id = library.model().highestPresetId() + 1;
        ASSERT_TRUE(library.model().presets().append(record));
    }

    // An import needs the identity set beforehand: ImportChecksIdentity shows that without it
    // importAndReport returns false and shows no message. A plain readFile works without it.
    static void setIdentity(PresetLibrary& library, const char* identity) {
        library.model().setIdentity(identity);
    }

    PresetTempFolder folder;
    PresetFakeEditor editor;
};

// The steps of a whole-library save, written straight into the file: every
// preset section goes, then "Plug-in" and the presets are written.
void referenceSave(const std::string& path, const PresetLibrary& library) {
    const char* file = path.c_str();
    // Both buffers are large enough for any 32-bit number: "Preset" with the longest decimal and
    // its terminator takes 18 characters, and a version by itself at most 12.
    char section[32];
    char value[100];
    char names[4096] = {};
    // The call fills the buffer with names that each end in a zero byte, followed by one more zero
    // byte. The loop steps over a name and its terminator and stops at the empty name. For a file
    // that does not exist the list is empty and nothing is deleted. The names are collected before
    // the first deletion, so the walk does not depend on the changing file.
    GetPrivateProfileSectionNamesA(names, sizeof names, file);
    for (const char* name = names; *name; name += strlen(name) + 1)
        if (_strnicmp(name, "Preset", 6) == 0) WritePrivateProfileStringA(name, nullptr, nullptr, file);
    // These three are the only "Plug-in" keys that saveAndReport may write, since the result is
    // compared byte for byte. The profile functions replace a key where it stands and add a new
    // one at the end of its section, so the order of these calls also decides the bytes.
    // PresetCount and SaveStamp, which LibraryFileTest looks for, come from saveLibraryFile.
    WritePrivateProfileStringA("Plug-in", "PluginName", "ru:Zevu", file);
    WritePrivateProfileStringA("Plug-in", "CLSID", kPresetIdentity, file);
    WritePrivateProfileStringA("Plug-in", "DefaultPreset", "1", file);
    // Records are written in list order and numbered from 1, so index 0 becomes "Preset1". An
    // empty bank is written as an empty value, whereas a null pointer would delete the key. The
    // texts go out without added quotes, so this helper fits only names without enclosing quotes
    // or blanks; QuotedAndBlankNamesReadBackAsTyped covers those without it.
    for (int32_t i = 0; i < library.model().presets().count(); ++i) {
        const PresetRecord* r = library.model().presets().at(i);
        snprintf(section, sizeof section, "Preset%d", i + 1);
        snprintf(value, sizeof value, "%d", r->version);
        WritePrivateProfileStringA(section, "Version", value, file);
        WritePrivateProfileStringA(section, "Name", r->name, file);
        WritePrivateProfileStringA(section, "Bank", r->bank, file);
        WritePrivateProfileStringA(section, "Data", r->data, file);
    }
}

// The parts of this file each have a use: "Other" and "Extra" must survive a save, the two keys
// "PluginName" and the preset sections must be replaced, and the jump from Preset2 to Preset4
// catches a clean-up that stops at the first number not found.
const char* const kOlderFile =
    "[Other]\r\nKeep=this\r\n"
    "[Plug-in]\r\nPluginName=old\r\nExtra=yes\r\n"
    "[Preset1]\r\nVersion=2\r\nName=Old one\r\nBank=Old\r\nData=1,2,3\r\n"
    "[Preset2]\r\nVersion=2\r\nName=Old two\r\nBank=\r\nData=4,5,6\r\n"
    "[Preset4]\r\nVersion=2\r\nName=Beyond the gap\r\nBank=\r\nData=7,8,9\r\n";

// The presets are added in the reverse of the order expected in the file, so the key table also
// proves the sort. The save is then checked in three ways: by key through the profile functions,
// by bytes against referenceSave, and by reading it into a second library.
TEST_F(PresetFileTest, WorkedExampleIsWrittenKeyByKeyAndReadsBack) {
    PresetLibrary library = makeLibrary();
    add(library, "Vocal", "", kVocalData);
    add(library, "Snare", "Drums", kSnareData);
    add(library, "Kick", "Drums", kKickData);
    // Sections are numbered in list order, so the sort must come before the save. It moves Kick
    // and Snare, which have a bank, ahead of Vocal, which has none; without it Vocal would be
    // first in the list and the table below would not match.
    library.model().sortPresets();

    const std::string path = folder.file("roRazuROZ.ini");
    ASSERT_TRUE(writeFileBytes(path, kOlderFile));
    PresetMessageRecorder recorder;
    EXPECT_TRUE(library.saveAndReport(kPresetIdentity, path.c_str()));
    EXPECT_TRUE(recorder.messages.empty());

    struct Key {
        const char* section;
        const char* key;
        const char* value;
    };
    // An empty value and an absent key are different results here: Preset3 has the bank "", while
    // a key that is not in the file reads as "<missing>". The last entry depends on that
    // difference to show that the whole Preset4 section is gone.
    const Key expected[] = {
        {"Plug-in", "PluginName", "ru:Zevu"},
        {"Plug-in", "CLSID", kPresetIdentity},
        {"Plug-in", "DefaultPreset", "1"},
        {"Preset1", "Version", "3"},   {"Preset1", "Name", "Kick"},
        {"Preset1", "Bank", "Drums"},  {"Preset1", "Data", kKickData},
        {"Preset2", "Version", "3"},   {"Preset2", "Name", "Snare"},
        {"Preset2", "Bank", "Drums"},  {"Preset2", "Data", kSnareData},
        {"Preset3", "Version", "3"},   {"Preset3", "Name", "Vocal"},
        {"Preset3", "Bank", ""},       {"Preset3", "Data", kVocalData},
        // Untouched by a save: other sections and keys. Every old preset
        // section went, also the one beyond a gap in the old numbering.
        {"Other", "Keep", "this"},
        {"Plug-in", "Extra", "yes"},
        {"Preset4", "Name", "<missing>"},
    };
    for (const Key& k : expected)
        EXPECT_EQ(k.value, profileValue(path, k.section, k.key)) << k.section << "." << k.key;

    // Writing into a copy and replacing the file gives exactly the bytes that
    // writing the same keys in place gives.
    const std::string reference = folder.file("reference.ini");
    // The reference must begin with the same bytes as the saved file. The profile functions keep
    // foreign sections and keys where they are, so a different start would give a different layout
    // even if each written key were right.
    ASSERT_TRUE(writeFileBytes(reference, kOlderFile));
    referenceSave(reference, library);
    EXPECT_EQ(readFileBytes(reference), readFileBytes(path));

    // Read back: a fresh library sees the same three presets, ids in file order.
    PresetLibrary again = makeLibrary();
    // readFile does no identity check and does not sort; it appends presets by section number.
    // Because the file was saved sorted, index 0 is Kick and index 2 is Vocal.
    again.model().readFile(again.files(), path.c_str());
    ASSERT_EQ(3, again.model().presets().count());
    const PresetRecord* kick = again.model().presets().at(0);
    EXPECT_STREQ("Kick", kick->name);
    EXPECT_STREQ("Drums", kick->bank);
    EXPECT_STREQ(kKickData, kick->data);
    EXPECT_EQ(3, kick->version);
    // Ids are not stored in the file but given anew while reading. The first preset read into an
    // empty model gets 3501, the second 3502 and the third 3503.
    EXPECT_EQ(3501, kick->id);
    EXPECT_STREQ("", again.model().presets().at(2)->bank);
    EXPECT_EQ(3503, again.model().presets().at(2)->id);

    // No temporary file is left beside the library.
    int files = 0;
    WIN32_FIND_DATAA found;
    // The wildcard also finds the folder's own directory entries, which the attribute test in the
    // loop skips. Testing after the body is fine because two files are known to be there, so the
    // first search has a result.
    HANDLE search = FindFirstFileA(folder.file("*").c_str(), &found);
    do {
        if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) ++files;
    } while (FindNextFileA(search, &found));
    FindClose(search);
    // The two files are the library and the reference. A temporary copy forgotten by the save
    // would make it three.
    EXPECT_EQ(2, files);
}

// There is no older content to keep here, so the library has to produce the whole layout itself.
// The second name holds an equals sign, a semicolon and brackets, which have a meaning elsewhere
// in such files but must pass as plain text inside a value.
TEST_F(PresetFileTest, SaveIntoNewFileMatchesInPlaceWriting) {
    PresetLibrary library = makeLibrary();
    add(library, "Kick", "Drums", kKickData);
    add(library, "Name = with; odd [chars]", "", kVocalData, 7);
    const std::string path = folder.file("new.ini");
    const std::string reference = folder.file("reference.ini");
    EXPECT_TRUE(library.saveAndReport(kPresetIdentity, path.c_str()));
    referenceSave(reference, library);
    EXPECT_EQ(readFileBytes(reference), readFileBytes(path));
    // Guards the comparison above: if neither save had written anything, two empty results would
    // be equal and the test would pass for nothing.
    EXPECT_FALSE(readFileBytes(path).empty());
}

// Files with incomplete sections, gaps, odd values or values past the read
// limits: every complete preset section is read, in the order of its number.
TEST_F(PresetFileTest, ReadingTakesEveryCompleteSection) {
    // Longer than a name may be: of these 200 characters 127 are kept, which with the terminator
    // makes 128. The case below expects exactly the shortened text, so an overlong value is cut
    // and does not make its section unreadable.
    const std::string longName(200, 'n');
    struct Case {
        const char* what;
        std::string content;
        std::vector<std::string> presets;  // "version|bank/name|data"
    };
    // Some rules the entries fix: numbers are compared as numbers, so Preset10 comes after
    // Preset4, and "Preset01" is not a preset section at all. The version is read as the leading
    // number of its text, so "12x" gives 12 while "abc" and an empty value give 0. A key that is
    // absent drops its section, but a key with an empty value does not.
    const Case cases[] = {
        {"Preset2 lacks Bank",
         "[Preset1]\r\nVersion=3\r\nName=a\r\nBank=b\r\nData=1\r\n"
         "[Preset2]\r\nVersion=3\r\nName=c\r\nData=2\r\n"
         "[Preset3]\r\nVersion=3\r\nName=d\r\nBank=\r\nData=3\r\n",
         {"3|b/a|1", "3|d|3"}},
        {"gap after Preset2, numbers out of order in the file",
         "[Preset4]\r\nVersion=3\r\nName=d\r\nBank=\r\nData=4\r\n"
         "[Preset1]\r\nVersion=3\r\nName=a\r\nBank=\r\nData=1\r\n"
         "[Preset2]\r\nVersion=3\r\nName=b\r\nBank=\r\nData=2\r\n"
         "[Preset10]\r\nVersion=3\r\nName=j\r\nBank=\r\nData=10\r\n"
         "[Preset01]\r\nVersion=3\r\nName=not a preset\r\nBank=\r\nData=0\r\n",
         {"3|a|1", "3|b|2", "3|d|4", "3|j|10"}},
        {"version not a number, negative, leading digits",
         "[Preset1]\r\nVersion=abc\r\nName=a\r\nBank=\r\nData=1\r\n"
         "[Preset2]\r\nVersion=-4\r\nName=b\r\nBank=\r\nData=2\r\n"
         "[Preset3]\r\nVersion=12x\r\nName=c\r\nBank=\r\nData=3\r\n",
         {"0|a|1", "-4|b|2", "12|c|3"}},
        {"a value KEY_NOT_FOUND counts as missing",
         "[Preset1]\r\nVersion=3\r\nName=a\r\nBank=\r\nData=1\r\n"
         "[Preset2]\r\nVersion=3\r\nName=KEY_NOT_FOUND\r\nBank=\r\nData=2\r\n"
         "[Preset3]\r\nVersion=3\r\nName=c\r\nBank=\r\nData=3\r\n",
         {"3|a|1", "3|c|3"}},
        {"an empty value is a value",
         "[Preset1]\r\nVersion=\r\nName=\r\nBank=\r\nData=\r\n", {"0||"}},
        {"section names and keys without regard to case",
         "[preset1]\r\nversion=3\r\nNAME=a\r\nbank=B\r\ndata=1\r\n", {"3|B/a|1"}},
        {"name cut to 127 characters",
         "[Preset1]\r\nVersion=3\r\nName=" + longName + "\r\nBank=\r\nData=1\r\n",
         {"3|" + std::string(127, 'n') + "|1"}},
        {"empty file", "", {}},
    };
    // The cases share one file name and each writes it anew. A new library for each case is needed
    // because readFile appends to what the model already holds.
    for (const Case& c : cases) {
        const std::string path = folder.file("read.ini");
        ASSERT_TRUE(writeFileBytes(path, c.content));
        PresetLibrary library = makeLibrary();
        // The returned number counts the presets that were appended, not the sections found. In
        // the first case three sections give 2, since the one without a bank is left out.
        EXPECT_EQ((int)c.presets.size(), library.model().readFile(library.files(), path.c_str()).read) << c.what;
        std::vector<std::string> got;
        for (int32_t i = 0; i < library.model().presets().count(); ++i) {
            const PresetRecord* r = library.model().presets().at(i);
            // The bank and its slash appear only when there is a bank, so a preset without one
            // reads "3|d|3" and one in bank b reads "3|b/a|1".
            got.push_back(std::to_string(r->version) + "|" +
                          (r->bank[0] ? std::string(r->bank) + "/" : std::string()) + r->name +
                          "|" + r->data);
        }
        EXPECT_EQ(c.presets, got) << c.what;
    }
    PresetLibrary library = makeLibrary();
    // A file that does not exist is read like an empty one: no presets and no failure to handle.
    // The first start of an editor without a library file depends on this.
    EXPECT_EQ(0, library.model().readFile(library.files(), folder.file("missing.ini").c_str()).read);
    EXPECT_EQ(0, library.model().presets().count());
}

// The version is kept as a number, so "abc" is read as 0 and goes back to the file as "0", not as
// its old text. A higher number such as 17 is written as it is and not replaced by the 3 that the
// other tests use.
TEST_F(PresetFileTest, VersionIsCarriedUnchanged) {
    const std::string path = folder.file("version.ini");
    ASSERT_TRUE(writeFileBytes(path, "[Preset1]\r\nVersion=abc\r\nName=a\r\nBank=\r\nData=1\r\n"
                                     "[Preset2]\r\nVersion=17\r\nName=b\r\nBank=\r\nData=2\r\n"));
    PresetLibrary library = makeLibrary();
    library.model().readFile(library.files(), path.c_str());
    ASSERT_TRUE(library.saveAndReport(kPresetIdentity, path.c_str()));
    EXPECT_EQ("0", profileValue(path, "Preset1", "Version"));
    EXPECT_EQ("17", profileValue(path, "Preset2", "Version"));
}

// A save into a file replaces its preset sections, those beyond a gap in the
// numbering too: the file then reads back as exactly the presets saved.
TEST_F(PresetFileTest, SaveReplacesEveryPresetSectionGapsIncluded) {
    // Two presets replace three sections numbered 1, 2 and 4. Since reading goes on past a gap, a
    // Preset4 left behind would come back as a third preset in the list at the end.
    const std::string path = folder.file("gap.ini");
    ASSERT_TRUE(writeFileBytes(path, kOlderFile));
    PresetLibrary library = makeLibrary();
    add(library, "a", "", "1");
    add(library, "b", "", "2");
    EXPECT_TRUE(library.saveAndReport(kPresetIdentity, path.c_str()));
    EXPECT_EQ("<missing>", profileValue(path, "Preset4", "Name"));
    PresetLibrary again = makeLibrary();
    again.model().readFile(again.files(), path.c_str());
    EXPECT_EQ((std::vector<std::string>{"a", "b"}), livePresetOrder(again.model()));
}

// An empty list is a valid thing to save: all preset sections go and the "Plug-in" section is
// still written, with the identity replacing the old "x". The call counts as a success, so
// deleting the last preset does not look like a failed save.
TEST_F(PresetFileTest, SavingZeroPresetsLeavesPluginSectionOnly) {
    const std::string path = folder.file("empty.ini");
    ASSERT_TRUE(writeFileBytes(path, "[Plug-in]\r\nCLSID=x\r\n"
                                     "[Preset1]\r\nVersion=3\r\nName=a\r\nBank=\r\nData=1\r\n"
                                     "[Preset2]\r\nVersion=3\r\nName=b\r\nBank=\r\nData=2\r\n"));
    PresetLibrary library = makeLibrary();
    EXPECT_TRUE(library.saveAndReport(kPresetIdentity, path.c_str()));
    EXPECT_EQ("<missing>", profileValue(path, "Preset1", "Version"));
    EXPECT_EQ("<missing>", profileValue(path, "Preset2", "Name"));
    EXPECT_EQ("ru:Zevu", profileValue(path, "Plug-in", "PluginName"));
    EXPECT_EQ(kPresetIdentity, profileValue(path, "Plug-in", "CLSID"));
    EXPECT_EQ("1", profileValue(path, "Plug-in", "DefaultPreset"));
    char sections[1024] = {};
    GetPrivateProfileSectionNamesA(sections, sizeof sections, path.c_str());
    EXPECT_STREQ("Plug-in", sections);
    // The section names form a list closed by an empty name. "Plug-in" has seven characters and
    // its terminator is at index 7, so a zero byte at index 8 proves that no second section
    // follows. The string comparison above cannot see that far.
    EXPECT_EQ('\0', sections[strlen(sections) + 1]);
}

// A record the format cannot hold is left out and named to the user; the
// ones after it are written without a gap and read back.
TEST_F(PresetFileTest, UnstorableRecordIsToldAndDropsOnlyItself) {
    PresetLibrary library = makeLibrary();
    // Of the seven records only "a" and "d" can be stored. The five between them fail for
    // different reasons: no data, a line break in the name, a line break in the data, and the
    // reserved text as a name and as a bank. A line break must be refused because the text after
    // it would become a line of its own in the file.
    add(library, "a", "", "1");
    add(library, "no data", "", nullptr);
    add(library, "line\r\n[Preset1]", "", "2");
    add(library, "broken data", "", "3\r\nName=evil");
    add(library, "KEY_NOT_FOUND", "", "5");
    add(library, "reserved bank", "KEY_NOT_FOUND", "6");
    add(library, "d", "", "4");
    const std::string path = folder.file("drop.ini");
    PresetMessageRecorder recorder;
    // False here does not mean that nothing was written. It says that at least one record was left
    // out, while the others are in the file, as the read at the end shows.
    EXPECT_FALSE(library.saveAndReport(kPresetIdentity, path.c_str()));
    EXPECT_EQ(7, library.model().presets().count());  // all stay in memory
    ASSERT_EQ(1u, recorder.messages.size());
    const std::string& text = recorder.messages[0].text;
    for (const char* name : {"\"no data\"", "\"broken data\"", "\"KEY_NOT_FOUND\"", "\"reserved bank\"",
                             "\"line\r\n[Preset1]\""})
        EXPECT_NE(std::string::npos, text.find(name)) << name << " in " << text;
    EXPECT_NE(std::string::npos, text.find("\"" + path + "\"")) << text;
    EXPECT_EQ((UINT)(MB_OK | MB_ICONERROR), recorder.messages[0].type);
    PresetLibrary again = makeLibrary();
    again.model().readFile(again.files(), path.c_str());
    // "d" was the seventh record but is read directly after "a": the refused records do not use up
    // section numbers.
    EXPECT_EQ((std::vector<std::string>{"a", "d"}), livePresetOrder(again.model()));
}

// The rule for a name the file cannot hold is what the profile functions
// really give back: each spelling is written to a real file and read back,
// and it is refused exactly when it reads back as the missing-key text.
TEST_F(PresetFileTest, RefusedNamesAreTheOnesThatReadBackAsMissing) {
    const char* const spellings[] = {
        "KEY_NOT_FOUND", "KEY_NOT_FOUND ", " \"KEY_NOT_FOUND\" ", "'KEY_NOT_FOUND'", "\tKEY_NOT_FOUND\t",
        "\x0bKEY_NOT_FOUND\x0c", "KEY_NOT_FOUND\x1a", "\"KEY_NOT_FOUND", "\"KEY_NOT_FOUND'",
        "\" KEY_NOT_FOUND \"", "\"'KEY_NOT_FOUND'\"", "\"\"KEY_NOT_FOUND\"\"", "key_not_found",
        "KEY_NOT_FOUND_", "KEY NOT FOUND", "Kick",
    };
    // The same key is written again for each spelling, so a round sees only its own text. The file
    // serves just to ask the profile functions what they return.
    const std::string path = folder.file("spellings.ini");
    int refused = 0;
    for (const char* text : spellings) {
        // The spellings contain tabs and other control characters, and PrintToString shows these
        // as escapes, so a failure tells which entry it was.
        SCOPED_TRACE(::testing::PrintToString(std::string(text)));
        ASSERT_TRUE(WritePrivateProfileStringA("Preset1", "Name", text, path.c_str()));
        // Reading drops blanks around a value and then one pair of matching quotes. So
        // 'KEY_NOT_FOUND' in single quotes reads back as the reserved text and must be refused,
        // while two pairs of double quotes lose only the outer one and read back with a pair still
        // on, which makes the name storable.
        const bool readsBackMissing = profileValue(path, "Preset1", "Name") == kKeyNotFound;
        EXPECT_EQ(readsBackMissing, presetTextReadsBackMissing(text));
        // The check used before a save must agree with the plain predicate above. A spelling that
        // reads back unchanged in meaning must not be called Reserved either, so a rule that
        // refuses too much fails as well.
        EXPECT_EQ(readsBackMissing, checkPresetText(text) == PresetTextProblem::Reserved);
        if (readsBackMissing) ++refused;
    }
    // 7 of the 16 spellings are refused. If all were refused or all accepted, the comparisons
    // above could pass with a rule that always gives the same answer. An entry added to the table
    // may need this number changed.
    EXPECT_EQ(7, refused);  // the table holds both kinds

    // A save leaves such a preset out and names it; the others read back.
    PresetLibrary library = makeLibrary();
    // The second record fails through its name and the third through its bank, and both are
    // reported by the preset's name. That is why the message is searched for "b" and not for the
    // bank text.
    add(library, "a", "", "1");
    add(library, " \"KEY_NOT_FOUND\" ", "", "2");
    add(library, "b", "'KEY_NOT_FOUND'", "3");
    add(library, "c", "", "4");
    const std::string saved = folder.file("quoted.ini");
    PresetMessageRecorder recorder;
    EXPECT_FALSE(library.saveAndReport(kPresetIdentity, saved.c_str()));
    ASSERT_EQ(1u, recorder.messages.size());
    // The message puts its own quotes around the name as typed, so the quotes and blanks that
    // belong to the name appear inside them.
    EXPECT_NE(std::string::npos, recorder.messages[0].text.find("\" \"KEY_NOT_FOUND\" \""))
        << recorder.messages[0].text;
    EXPECT_NE(std::string::npos, recorder.messages[0].text.find("\"b\"")) << recorder.messages[0].text;
    PresetLibrary again = makeLibrary();
    again.model().readFile(again.files(), saved.c_str());
    EXPECT_EQ((std::vector<std::string>{"a", "c"}), livePresetOrder(again.model()));
}

// Exporting a preset named "KEY_NOT_FOUND" alone writes nothing and says
// why, instead of reporting a read-only file.
TEST_F(PresetFileTest, ExportOfAnUnstorablePresetIsRefusedWithItsName) {
    PresetLibrary library = makeLibrary();
    add(library, "KEY_NOT_FOUND", "Bank", "1");
    add(library, "Fine", "Bank", "2");
    PresetSelection preset;
    preset.kind = PresetSelectionKind::Preset;
    // The list has not been sorted, so index 0 is the record added first, the one that cannot be
    // stored.
    preset.presetId = library.model().presets().at(0)->id;
    const std::string path = folder.file("KEY_NOT_FOUND.ini");
    PresetMessageRecorder recorder;
    EXPECT_FALSE(library.exportAndReport(kPresetIdentity, path.c_str(), preset));
    // The check of the texts has to come before anything is written: a refused single preset must
    // not leave behind a file that holds only a "Plug-in" section.
    EXPECT_FALSE(fileExists(path));
    ASSERT_EQ(1u, recorder.messages.size());
    EXPECT_NE(std::string::npos, recorder.messages[0].text.find("could not be exported")) << recorder.messages[0].text;
    EXPECT_NE(std::string::npos, recorder.messages[0].text.find("\"KEY_NOT_FOUND\"")) << recorder.messages[0].text;
    EXPECT_EQ(std::string::npos, recorder.messages[0].text.find("read-only")) << recorder.messages[0].text;

    // The bank export writes the one that can be stored and names the other.
    PresetSelection bank;
    bank.kind = PresetSelectionKind::Bank;
    strcpy(bank.bank, "Bank");
    // As with a library save, the result is false because one preset was left out, although the
    // other was written. "Fine" becomes Preset1 since the refused record takes no number.
    EXPECT_FALSE(library.exportAndReport(kPresetIdentity, path.c_str(), bank));
    EXPECT_EQ("Fine", profileValue(path, "Preset1", "Name"));
    EXPECT_EQ("<missing>", profileValue(path, "Preset2", "Name"));
    // The recorder keeps the messages of both exports, so index 1 is the one that belongs to the
    // bank export.
    ASSERT_EQ(2u, recorder.messages.size());
    EXPECT_NE(std::string::npos, recorder.messages[1].text.find("\"KEY_NOT_FOUND\""));
}

// The records cover the edges of each field: versions 0 and -1, characters with a meaning in
// profile files, a name and a bank of 127 characters each, and data that is empty but not null.
// Both lists are sorted before they are compared by index.
TEST_F(PresetFileTest, RoundTripSaveThenLoadKeepsEveryField) {
    PresetLibrary library = makeLibrary();
    add(library, "Kick", "Drums", kKickData, 3);
    add(library, "snare", "drums", kSnareData, 0);
    add(library, "Voice=over; #1", "Spoken [word]", kVocalData, 12345);
    add(library, std::string(127, 'x').c_str(), std::string(127, 'y').c_str(), kKickData, -1);
    add(library, "Top", "", "", 3);  // empty data is stored and read as empty
    library.model().sortPresets();
    const std::string path = folder.file("roundtrip.ini");
    ASSERT_TRUE(library.saveAndReport(kPresetIdentity, path.c_str()));

    PresetLibrary again = makeLibrary();
    again.model().readFile(again.files(), path.c_str());
    again.model().sortPresets();
    ASSERT_EQ(library.model().presets().count(), again.model().presets().count());
    for (int32_t i = 0; i < library.model().presets().count(); ++i) {
        const PresetRecord* a = library.model().presets().at(i);
        const PresetRecord* b = again.model().presets().at(i);
        EXPECT_EQ(a->version, b->version) << i;
        EXPECT_STREQ(a->name, b->name) << i;
        EXPECT_STREQ(a->bank, b->bank) << i;
        EXPECT_STREQ(a->data, b->data) << i;
        // Reading gives ids in file order, and the file was written from a sorted list. Index and
        // id therefore run together, 3501 for index 0 and 3505 for index 4. The sort after reading
        // must not move anything, or this would fail.
        EXPECT_EQ(3501 + i, b->id);
    }
    // Saved again unchanged, the file stays byte for byte the same.
    const std::string before = readFileBytes(path);
    // The second save starts from what was read and not from the first library, so a field that
    // changed slightly on the way in or out would show up as a difference in the bytes.
    again.saveAndReport(kPresetIdentity, path.c_str());
    EXPECT_EQ(before, readFileBytes(path));
}

// Names and banks with enclosing quotes or blanks read back exactly as typed
// through the real profile functions: from the library file (at once and
// after further saves), from exports into imports, and in the presets menu.
// Plain reads of the file, as earlier builds make them, give the same texts.
TEST_F(PresetFileTest, QuotedAndBlankNamesReadBackAsTyped) {
    const std::string longQuoted = "\"" + std::string(125, 'q') + "\"";  // fills the field
    const std::vector<std::pair<std::string, std::string>> presets = {
        {"\"Lead\"", ""},        {" Pad ", ""},      {"'Solo'", ""},  {"\"\"", ""},
        {"\tTab", ""},            {longQuoted, ""},   {"Big \"Room\"", ""},
        {"Kick", "\"Drums\""},   {"Snare", " Keys "}, {"Hat", "'Perc'"},
    };
    PresetLibrary library = makeLibrary();
    // Kick, Snare and Hat carry the difficult text in the bank instead of the name, so both fields
    // are checked for quotes and for blanks at the ends.
    for (const auto& p : presets) add(library, p.first.c_str(), p.second.c_str(), kKickData);
    library.model().sortPresets();
    const std::vector<std::string> expected = livePresetOrder(library.model());
    const std::string path = folder.file("quoted.ini");
    PresetMessageRecorder recorder;
    ASSERT_TRUE(library.saveAndReport(kPresetIdentity, path.c_str()));
    EXPECT_TRUE(recorder.messages.empty());

    for (int32_t i = 0; i < library.model().presets().count(); ++i) {
        const std::string section = "Preset" + std::to_string(i + 1);
        // This read goes through the plain profile functions, which remove one pair of enclosing
        // quotes. It matches only if the save has added a pair around such texts. The name of 127
        // characters then takes 129 in the file and must still come back whole.
        EXPECT_EQ(library.model().presets().at(i)->name, profileValue(path, section.c_str(), "Name"));
        EXPECT_EQ(library.model().presets().at(i)->bank, profileValue(path, section.c_str(), "Bank"));
    }
    // Names that need nothing are written as they are.
    EXPECT_NE(std::string::npos, readFileBytes(path).find("Name=Kick\r\n"));
    // The name is the word Lead with its quotes, six characters. The save puts one more pair
    // around it, and reading takes that pair off again, which gives back the name as typed.
    EXPECT_NE(std::string::npos, readFileBytes(path).find("Name=\"\"Lead\"\"\r\n"));

    PresetLibrary again = makeLibrary();
    again.model().readFile(again.files(), path.c_str());
    again.model().sortPresets();
    EXPECT_EQ(expected, livePresetOrder(again.model()));
    // Saved again, nothing changes: the file stays byte for byte the same.
    const std::string before = readFileBytes(path);
    ASSERT_TRUE(again.saveAndReport(kPresetIdentity, path.c_str()));
    EXPECT_EQ(before, readFileBytes(path));

    // Exported (a bank, one preset, everything) and imported again.
    setIdentity(again, kPresetIdentity);
    // The three selections export one bank, one preset and everything. The bank is compared with
    // its blanks, so " Keys " selects only Snare.
    PresetSelection bank;
    bank.kind = PresetSelectionKind::Bank;
    strcpy(bank.bank, " Keys ");
    PresetSelection one;
    one.kind = PresetSelectionKind::Preset;
    // The id is looked up by name because ids depend on the order in the saved file. If the name
    // were not found, presetId would still be -1 and the assertion below would stop the test.
    for (int32_t i = 0; i < again.model().presets().count(); ++i)
        if (strcmp(again.model().presets().at(i)->name, "\"Lead\"") == 0)
            one.presetId = again.model().presets().at(i)->id;
    ASSERT_NE(-1, one.presetId);
    PresetSelection all;
    all.kind = PresetSelectionKind::Root;
    for (const PresetSelection* selection : {&bank, &one, &all}) {
        const std::string exported = folder.file("exported.ini");
        // A bank or single preset export writes over the first sections of an existing file and
        // leaves later ones, as ExportsRootBankAndPreset shows. Without the deletion an import
        // could bring in presets from an earlier round.
        DeleteFileA(exported.c_str());
        ASSERT_TRUE(again.exportAndReport(kPresetIdentity, exported.c_str(), *selection));
        PresetLibrary importer = makeLibrary();
        // Each import goes into a new library, so no preset already there can raise the duplicate
        // question, and the list afterwards is exactly the content of the exported file.
        setIdentity(importer, kPresetIdentity);
        ASSERT_TRUE(importer.importAndReport(exported.c_str()));
        importer.model().sortPresets();
        std::vector<std::string> wanted;
        // Works out the expected list from the exporting library with the same three selection
        // rules. It follows that library's sorted order, which the importing library must reach
        // again by its own sort.
        for (int32_t i = 0; i < again.model().presets().count(); ++i) {
            const PresetRecord* r = again.model().presets().at(i);
            if ((selection->kind == PresetSelectionKind::Bank && strcmp(r->bank, " Keys ") == 0) ||
                (selection->kind == PresetSelectionKind::Preset && r->id == one.presetId) ||
                selection->kind == PresetSelectionKind::Root)
                wanted.push_back(r->bank[0] ? std::string(r->bank) + "/" + r->name : r->name);
        }
        EXPECT_EQ(wanted, livePresetOrder(importer.model())) << (int)selection->kind;
    }

    // The presets menu shows them as typed.
    HMENU popup = CreatePopupMenu();
    AppendMenuA(popup, MF_STRING, 1, "Add");
    AppendMenuA(popup, MF_STRING, 2, "Manager");
    ASSERT_TRUE(again.buildPresetsMenu(popup));
    std::vector<std::string> shown;
    // The first three positions are skipped: the two items added above and the one that follows
    // them. An item with a submenu is a bank and its entries are joined as "bank/name", the form
    // livePresetOrder uses, so the whole menu can be compared with one list.
    for (int i = 3; i < GetMenuItemCount(popup); ++i) {
        char text[300] = {};
        GetMenuStringA(popup, (UINT)i, text, sizeof text, MF_BYPOSITION);
        HMENU sub = GetSubMenu(popup, i);
        if (!sub) {
            shown.push_back(text);
            continue;
        }
        for (int j = 0; j < GetMenuItemCount(sub); ++j) {
            char item[300] = {};
            GetMenuStringA(sub, (UINT)j, item, sizeof item, MF_BYPOSITION);
            shown.push_back(std::string(text) + "/" + item);
        }
    }
    // Destroying the popup also destroys the submenus attached to it, so they need no call of
    // their own.
    DestroyMenu(popup);
    EXPECT_EQ(expected, shown);
}

TEST_F(PresetFileTest, ImportChecksIdentity) {
    const std::string foreign = folder.file("foreign.ini");
    const std::string noIdentity = folder.file("none.ini");
    const std::string lowerCase = folder.file("lower.ini");
    const std::string preset = "[Preset1]\r\nVersion=3\r\nName=a\r\nBank=\r\nData=1\r\n";
    std::string lower = kPresetIdentity;
    // The cast to unsigned char is needed because tolower is defined only for such values and EOF,
    // while a plain char may be negative.
    for (char& c : lower) c = (char)tolower((unsigned char)c);
    ASSERT_TRUE(writeFileBytes(foreign, "[Plug-in]\r\nCLSID=SOFTWARE\\Classes\\CLSID\\{0}\r\n" + preset));
    ASSERT_TRUE(writeFileBytes(noIdentity, "[Plug-in]\r\nCLSID=\r\n" + preset));
    ASSERT_TRUE(writeFileBytes(lowerCase, "[Plug-in]\r\nCLSID=" + lower + "\r\n" + preset));

    struct Case {
        std::string path;
        bool identitySet;
        bool imported;
        const char* message;  // null: none
        int presets;
    };
    // Two cases fail without a message: an empty path, and a library whose own identity is not
    // set. A file that does not exist and one with an empty identity get the same text, since
    // neither gives an identity to compare; a different identity gets another text. The last case
    // shows that letter case does not matter in the comparison.
    const Case cases[] = {
        {"", true, false, nullptr, 0},
        {lowerCase, false, false, nullptr, 0},
        {folder.file("missing.ini"), true, false,
         "The file you selected does not contain Halvorix Corvane:qv plug-in preset data.", 0},
        {noIdentity, true, false,
         "The file you selected does not contain Halvorix Corvane:qv plug-in preset data.", 0},
        {foreign, true, false,
         "The preset file you are trying to import does not contain data for this plug-in.", 0},
        {lowerCase, true, true, nullptr, 1},
    };
    PresetFakeEditor manager;  // any window stands for the Preset Manager
    for (const Case& c : cases) {
        PresetLibrary library = makeLibrary();
        if (c.identitySet) setIdentity(library, kPresetIdentity);
        // With a manager window set, the messages must belong to it.
        // FailedSaveIsReportedAndChangesNothing sets none and expects the editor's window as the
        // owner.
        library.setManagerWindow(manager.window());
        PresetMessageRecorder recorder;
        EXPECT_EQ(c.imported, library.importAndReport(c.path.c_str())) << c.path;
        EXPECT_EQ(c.presets, library.model().presets().count()) << c.path;
        if (!c.message) {
            EXPECT_TRUE(recorder.messages.empty()) << c.path;
            continue;
        }
        ASSERT_EQ(1u, recorder.messages.size()) << c.path;
        EXPECT_EQ(c.message, recorder.messages[0].text);
        EXPECT_EQ("ru:Zevu Preset Manager", recorder.messages[0].caption);
        EXPECT_EQ((UINT)(MB_OK | MB_ICONERROR), recorder.messages[0].type);
        EXPECT_EQ(manager.window(), recorder.messages[0].owner);
    }
}

TEST_F(PresetFileTest, ImportAsksAboutDuplicates) {
    const std::string path = folder.file("import.ini");
    const std::string identity = std::string("[Plug-in]\r\nCLSID=") + kPresetIdentity + "\r\n";
    // Preset1 equals Kick but for letter case; Preset2 differs in one digit;
    // Preset3 repeats Preset2 (an earlier record of the same import counts).
    ASSERT_TRUE(writeFileBytes(
        path, identity +
                  "[Preset1]\r\nVersion=1\r\nName=KICK\r\nBank=drums\r\nData=" + kKickData + "\r\n"
                  "[Preset2]\r\nVersion=1\r\nName=Kick\r\nBank=Drums\r\nData=0,301,-350,5,40,150,-401,0,1,120,80,0,0,21\r\n"
                  "[Preset3]\r\nVersion=1\r\nName=kick\r\nBank=DRUMS\r\nData=0,301,-350,5,40,150,-401,0,1,120,80,0,0,21\r\n"));
    PresetFakeEditor manager;
    // Both answers lead to two questions but to different lists, so each runs on a library of its
    // own that starts with the one Kick.
    for (int answer : {IDYES, IDNO}) {
        PresetLibrary library = makeLibrary();
        setIdentity(library, kPresetIdentity);
        library.setManagerWindow(manager.window());
        add(library, "Kick", "Drums", kKickData);
        PresetMessageRecorder recorder;
        // The recorder gives this answer to each question, so the import runs to its end without a
        // user.
        recorder.defaultAnswer = answer;
        EXPECT_TRUE(library.importAndReport(path.c_str()));
        // Preset1 matches the Kick already there, so it is asked about. Preset2 ends in 21 instead
        // of 20 and goes in without a question. Preset3 then matches Preset2. The version plays no
        // part: the file says 1 and the record in memory 3, yet they count as duplicates.
        ASSERT_EQ(2u, recorder.messages.size());
        EXPECT_EQ("The preset \"KICK\" you are importing already exists in the ru:Zevu preset list.\n"
                  "Do you want to add it anyway?",
                  recorder.messages[0].text);
        EXPECT_EQ("The preset \"kick\" you are importing already exists in the ru:Zevu preset list.\n"
                  "Do you want to add it anyway?",
                  recorder.messages[1].text);
        EXPECT_EQ((UINT)(MB_YESNO | MB_ICONQUESTION), recorder.messages[0].type);
        EXPECT_EQ(manager.window(), recorder.messages[0].owner);
        EXPECT_EQ("ru:Zevu Preset Manager", recorder.messages[0].caption);
        if (answer == IDYES) {
            EXPECT_EQ((std::vector<std::string>{"Drums/Kick", "drums/KICK", "Drums/Kick", "DRUMS/kick"}),
                      livePresetOrder(library.model()));
            // The Kick that was there has 3501, and the three imported presets follow in file
            // order, which makes the last one 3504.
            EXPECT_EQ(3504, library.model().presets().at(3)->id);
        } else {
            EXPECT_EQ((std::vector<std::string>{"Drums/Kick", "Drums/Kick"}), livePresetOrder(library.model()));
            // With the answer no, only Preset2 joins the list. Its data shows that the second
            // "Drums/Kick" is the imported one and not a copy of the first.
            EXPECT_STREQ("0,301,-350,5,40,150,-401,0,1,120,80,0,0,21", library.model().presets().at(1)->data);
        }
    }

    // A long name is quoted whole in the question.
    const std::string longName(127, 'L');
    ASSERT_TRUE(writeFileBytes(path, identity + "[Preset1]\r\nVersion=1\r\nName=" + longName +
                                         "\r\nBank=\r\nData=1\r\n"));
    PresetLibrary library = makeLibrary();
    setIdentity(library, kPresetIdentity);
    add(library, longName.c_str(), "", "1");
    PresetMessageRecorder recorder;
    recorder.defaultAnswer = IDNO;
    library.importAndReport(path.c_str());
    ASSERT_EQ(1u, recorder.messages.size());
    EXPECT_NE(std::string::npos, recorder.messages[0].text.find("\"" + longName + "\""));
}

// The model's records say what a read and an import did: presets appended
// (a refused duplicate is not), sections that could not be read, and why a
// file was refused.
TEST_F(PresetFileTest, ReadAndImportRecordsCountWhatWasRead) {
    // Importing through the model asks this interface instead of showing a message box, so the
    // counts can be tested without any window. The answer is fixed for a whole import.
    struct Answer : PresetImportQuestion {
        bool yes = false;
        bool addDuplicate(const PresetRecord&) override { return yes; }
    };
    const std::string path = folder.file("counted.ini");
    const std::string sections =
        std::string("[Preset1]\r\nVersion=1\r\nName=kick\r\nBank=drums\r\nData=") + kKickData +
        "\r\n[Preset2]\r\nVersion=1\r\nName=Snare\r\nBank=Drums\r\nData=" + kSnareData +
        "\r\n[Preset3]\r\nVersion=1\r\nName=Cut\r\nBank=Drums\r\n";  // no Data: unreadable
    struct Case {
        const char* what;
        const char* clsid;  // null: no "Plug-in" section
        bool yes;
        PresetImportResult::Outcome outcome;
        int read, unreadable;
    };
    // The counts follow from the three sections. "kick" matches the preset already in the model,
    // "Snare" is new and "Cut" has no data. Refusing the duplicate gives 1 read, adding it gives
    // 2, and 1 is unreadable in both. In the last two cases the identity is refused before any
    // preset section is counted, so both numbers are 0.
    const Case cases[] = {
        {"duplicate refused", kPresetIdentity, false, PresetImportResult::Outcome::Imported, 1, 1},
        {"duplicate added", kPresetIdentity, true, PresetImportResult::Outcome::Imported, 2, 1},
        {"another plug-in", "{other}", true, PresetImportResult::Outcome::Foreign, 0, 0},
        {"no identity", nullptr, true, PresetImportResult::Outcome::NoPresetData, 0, 0},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(writeFileBytes(
            path, (c.clsid ? std::string("[Plug-in]\r\nCLSID=") + c.clsid + "\r\n" : std::string()) +
                      sections));
        PresetModel model(kPresetDisplayName);
        model.setIdentity(kPresetIdentity);
        PresetRecord* kick = makePresetRecord("Kick", "Drums", kKickData, 3);
        ASSERT_TRUE(model.appendWithNewId(kick));
        Answer answer;
        answer.yes = c.yes;
        Win32ProfileFile files;
        const PresetImportResult result = model.importFile(files, path.c_str(), answer);
        EXPECT_EQ(c.outcome, result.outcome) << c.what;
        EXPECT_EQ(c.read, result.presets.read) << c.what;
        EXPECT_EQ(c.unreadable, result.presets.unreadable) << c.what;
        // The 1 is the Kick put into the model before the import. The sum shows that the reported
        // number is the number really appended, also when the file is refused.
        EXPECT_EQ(1 + c.read, model.presets().count()) << c.what;
    }
    // A plain read asks nothing and appends every readable preset.
    PresetModel model(kPresetDisplayName);
    Win32ProfileFile files;
    // The file is the one from the last case, which has no "Plug-in" section and which importFile
    // just refused. readFile takes it all the same because it does not look at the identity. The
    // model is empty here, so "kick" has nothing to match.
    const PresetReadResult read = model.readFile(files, path.c_str());
    EXPECT_EQ(2, read.read);
    EXPECT_EQ(1, read.unreadable);
    EXPECT_EQ(2, model.presets().count());
}

TEST_F(PresetFileTest, ExportsRootBankAndPreset) {
    // Five old presets are more than any of the exports writes, so the ones left over show which
    // sections an export removes and which it leaves.
    const std::string fivePresets = [] {
        std::string text = "[Plug-in]\r\nPluginName=x\r\n";
        for (int n = 1; n <= 5; ++n)
            text += "[Preset" + std::to_string(n) + "]\r\nVersion=3\r\nName=Old" + std::to_string(n) +
                    "\r\nBank=Old\r\nData=" + std::to_string(n) + "\r\n";
        return text;
    }();
    PresetLibrary library = makeLibrary();
    // Ids run from 3501 for Kick to 3504 for Vocal. "Drums" and "drums" count as one bank, which
    // the bank case tests with the spelling "DRUMS".
    add(library, "Kick", "Drums", kKickData);
    add(library, "Tom", "drums", kSnareData);
    add(library, "Lead", "Vocals", kVocalData);
    add(library, "Vocal", "", kVocalData);
    setIdentity(library, kPresetIdentity);

    struct Case {
        const char* what;
        PresetSelectionKind kind;
        const char* bank;
        int32_t presetId;
        std::vector<std::string> names;  // Preset1..7 read back, stopping at the first missing
        const char* defaultPreset;
    };
    const Case cases[] = {
        // The whole library removes the old consecutive sections first.
        {"root", PresetSelectionKind::Root, "", -1, {"Kick", "Tom", "Lead", "Vocal"}, "1"},
        {"bank, case folded", PresetSelectionKind::Bank, "DRUMS", -1,
         {"Kick", "Tom", "Old3", "Old4", "Old5"}, "<missing>"},
        {"preset", PresetSelectionKind::Preset, "", 3503,
         {"Lead", "Old2", "Old3", "Old4", "Old5"}, "<missing>"},
    };
    for (const Case& c : cases) {
        const std::string path = folder.file("export.ini");
        ASSERT_TRUE(writeFileBytes(path, fivePresets));
        PresetSelection selection;
        selection.kind = c.kind;
        strcpy(selection.bank, c.bank);
        selection.presetId = c.presetId;
        PresetMessageRecorder recorder;
        EXPECT_TRUE(library.exportAndReport(kPresetIdentity, path.c_str(), selection)) << c.what;
        EXPECT_TRUE(recorder.messages.empty());
        std::vector<std::string> names;
        // Seven numbers are tried although no case expects more than five, so an additional
        // section written after the old ones would be seen too.
        for (int n = 1; n <= 7; ++n) {
            const std::string name = profileValue(path, ("Preset" + std::to_string(n)).c_str(), "Name");
            if (name == "<missing>") break;
            names.push_back(name);
        }
        EXPECT_EQ(c.names, names) << c.what;
        EXPECT_EQ("ru:Zevu", profileValue(path, "Plug-in", "PluginName")) << c.what;
        // Each kind of export writes the identity, and the import below would refuse the file
        // without it. DefaultPreset belongs only to the export of the whole library.
        EXPECT_EQ(kPresetIdentity, profileValue(path, "Plug-in", "CLSID")) << c.what;
        EXPECT_EQ(c.defaultPreset, profileValue(path, "Plug-in", "DefaultPreset")) << c.what;

        // Imported back, the later sections of the old file come along.
        PresetLibrary importer = makeLibrary();
        setIdentity(importer, kPresetIdentity);
        EXPECT_TRUE(importer.importAndReport(path.c_str()));
        EXPECT_EQ((int32_t)c.names.size(), importer.model().presets().count()) << c.what;
    }

    // Nothing selected: nothing written.
    const std::string untouched = folder.file("untouched.ini");
    // A selection as constructed selects nothing. That counts as a success with nothing to do, so
    // the result is true and no file appears, not even one with an empty "Plug-in" section.
    EXPECT_TRUE(library.exportAndReport(kPresetIdentity, untouched.c_str(), PresetSelection()));
    EXPECT_FALSE(fileExists(untouched));
    // Without a tree window the selection is none.
    EXPECT_TRUE(library.exportAndReport(kPresetIdentity, untouched.c_str()));
    EXPECT_FALSE(fileExists(untouched));
}

// A save that cannot write says so, naming the file; nothing is half-written
// and the presets stay in memory.
TEST_F(PresetFileTest, FailedSaveIsReportedAndChangesNothing) {
    const std::string readOnly = folder.file("readonly.ini");
    ASSERT_TRUE(writeFileBytes(readOnly, kOlderFile));
    ASSERT_TRUE(SetFileAttributesA(readOnly.c_str(), FILE_ATTRIBUTE_READONLY));
    // The 150 characters make the path long, so that a message text held in too small a space
    // would show as a cut path. Neither folder is created, and the save must not create them.
    const std::string longFolder = folder.path() + "\\" + std::string(150, 'f');
    const std::string missingFolder = longFolder + "\\nowhere\\roRazuROZ.ini";

    // The two paths fail in different ways: one file exists but may not be written, the other
    // cannot be created because its folder does not exist. What the user is told must have the
    // same form in both.
    for (const std::string& path : {readOnly, missingFolder}) {
        PresetLibrary library = makeLibrary();
        add(library, "Kick", "Drums", kKickData);
        PresetMessageRecorder recorder;
        EXPECT_FALSE(library.saveAndReport(kPresetIdentity, path.c_str()));
        ASSERT_EQ(1u, recorder.messages.size()) << path;
        const RecordedMessage& m = recorder.messages[0];
        EXPECT_NE(std::string::npos, m.text.find("\"" + path + "\"")) << m.text;
        EXPECT_EQ("ru:Zevu Preset Manager", m.caption);
        EXPECT_EQ((UINT)(MB_OK | MB_ICONERROR), m.type);
        // No manager window has been set on this library, so the message belongs to the editor
        // window given to its constructor.
        EXPECT_EQ(editor.window(), m.owner);
        EXPECT_EQ(1, library.model().presets().count());

        // Exports fail the same way.
        PresetSelection all;
        all.kind = PresetSelectionKind::Root;
        EXPECT_FALSE(library.exportAndReport(kPresetIdentity, path.c_str(), all));
        ASSERT_EQ(2u, recorder.messages.size());
        EXPECT_NE(std::string::npos, recorder.messages[1].text.find(path));
    }
    // The attribute has to be cleared again because Windows does not delete a read-only file, and
    // the temporary folder could otherwise not be emptied.
    SetFileAttributesA(readOnly.c_str(), FILE_ATTRIBUTE_NORMAL);
    EXPECT_EQ(kOlderFile, readFileBytes(readOnly));
    EXPECT_FALSE(fileExists(missingFolder));

    // No path at all (the folder lookup failed): said too.
    PresetLibrary library = makeLibrary();
    PresetMessageRecorder recorder;
    // With an empty path there is no file name to put into the message, so it must speak of the
    // plug-in folder instead.
    EXPECT_FALSE(library.saveAndReport(kPresetIdentity, ""));
    ASSERT_EQ(1u, recorder.messages.size());
    EXPECT_NE(std::string::npos, recorder.messages[0].text.find("plug-in folder"));
}

// Loading the library file: the identity check at editor open.
TEST_F(PresetFileTest, LoadChecksIdentityOfLibraryFile) {
    PresetRegistryKey key(kTestIdentity);
    // A deep folder, so that the message must hold a long path whole.
    std::string deep = folder.path();
    // CreateDirectoryA makes one level at a time, so each level is created before the next is
    // added to the path. The three levels add 3 x 41 = 123 characters to the folder's own path.
    for (int i = 0; i < 3; ++i) {
        deep += "\\" + std::string(40, char('a' + i));
        CreateDirectoryA(deep.c_str(), nullptr);
    }
    // The library finds its folder through this registry value and adds the file name to it. The
    // value must be there before findAndLoadLibrary is called.
    ASSERT_TRUE(key.setString(nullptr, "PluginPath", deep));
    const std::string path = deep + "\\roRazuROZ.ini";
    const std::string preset = "[Preset1]\r\nVersion=3\r\nName=b\r\nBank=\r\nData=1\r\n"
                               "[Preset2]\r\nVersion=3\r\nName=a\r\nBank=\r\nData=2\r\n";
    std::string lower = kTestIdentity;
    for (char& c : lower) c = (char)tolower((unsigned char)c);

    struct Case {
        const char* what;
        std::string content;
        bool message;
        std::vector<std::string> presets;
    };
    // The library is opened with kTestIdentity, so kPresetIdentity serves as the foreign one here.
    // Only a different identity brings a message; an absent or empty one leaves the list empty
    // without a word. The file holds b before a, but the expected list is a, b: loading sorts,
    // unlike readFile.
    const Case cases[] = {
        {"matching identity in lower case", "[Plug-in]\r\nCLSID=" + lower + "\r\n" + preset, false,
         {"a", "b"}},
        {"foreign identity", std::string("[Plug-in]\r\nCLSID=") + kPresetIdentity + "\r\n" + preset,
         true, {}},
        {"no identity", preset, false, {}},
        {"empty identity", "[Plug-in]\r\nCLSID=\r\n" + preset, false, {}},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(writeFileBytes(path, c.content));
        PresetLibrary library = makeLibrary();
        PresetMessageRecorder recorder;
        library.findAndLoadLibrary(kTestIdentity, "roRazuROZ.ini");
        // The path is kept even when the content is refused, because a later save still has to
        // know which file it is about to replace.
        EXPECT_EQ(path, library.model().libraryPath()) << c.what;
        EXPECT_EQ(c.presets, livePresetOrder(library.model())) << c.what;
        EXPECT_EQ(c.message ? 1u : 0u, recorder.messages.size()) << c.what;
        if (c.message && !recorder.messages.empty()) {
            EXPECT_EQ("No presets could be loaded because the preset file\n\"" + path +
                          "\"\ndoes not contain preset data compatible with this plug-in.",
                      recorder.messages[0].text);
            // The message during loading has no owner window, unlike those of a save or an import.
            EXPECT_EQ((HWND) nullptr, recorder.messages[0].owner);
            EXPECT_EQ((UINT)(MB_OK | MB_ICONERROR), recorder.messages[0].type);
            EXPECT_EQ("ru:Zevu Preset Manager", recorder.messages[0].caption);
        }
    }
    // No file at all: empty, silent, and the first save creates it.
    DeleteFileA(path.c_str());
    PresetLibrary library = makeLibrary();
    PresetMessageRecorder recorder;
    library.findAndLoadLibrary(kTestIdentity, "roRazuROZ.ini");
    EXPECT_EQ(0, library.model().presets().count());
    EXPECT_TRUE(recorder.messages.empty());
    add(library, "New", "", "1");
    EXPECT_TRUE(library.saveLibraryFile());
    // saveLibraryFile takes no arguments: path and identity are the ones that findAndLoadLibrary
    // was given or found, even though there was no file to load.
    EXPECT_EQ(kTestIdentity, profileValue(path, "Plug-in", "CLSID"));
}

// --- The library file: what a load and a save must never lose ------------------------------

class LibraryFileTest : public PresetFileTest {
protected:
    // The base class runs first because open needs moduleInstance. The registry value then points
    // the library at this test's folder. If it cannot be set, the failed assertion keeps
    // GoogleTest from running the test body.
    void SetUp() override {
        PresetFileTest::SetUp();
        ASSERT_TRUE(key.setString(nullptr, "PluginPath", folder.path()));
        path = folder.file(kLibraryFileName);
        backup = folder.file("roRazuROZ backup.ini");
    }
    // A library as the editor opens it, reading through `files` when given.
    std::unique_ptr<PresetLibrary> open(ProfileFile* files = nullptr) {
        // `files` must be in place before the load, or the load would already use the real file
        // functions. Tests that pass one declare it before the library, so it is destroyed after
        // it. The load uses the registry key of kTestIdentity and therefore stays apart from other
        // programs' values.
        auto library = std::make_unique<PresetLibrary>(moduleInstance, editor.window(), kPresetDisplayName);
        if (files) library->useFiles(*files);
        library->findAndLoadLibrary(kTestIdentity, kLibraryFileName);
        EXPECT_EQ(path, library->model().libraryPath());
        return library;
    }
    static int save(PresetLibrary& library) {
        // Sections are numbered in list order, so a preset just appended is sorted into its place
        // before the save. The result is 1 when everything was saved and 0 when the save was
        // refused or failed.
        library.model().sortPresets();
        return library.saveLibraryFile();
    }
    std::string header(const std::string& identity) const {
        // Has no PresetCount and no SaveStamp, so a file that starts with this looks like one from
        // an earlier build. saveLibraryFile adds both keys.
        return "[Plug-in]\r\nPluginName=ru:Zevu\r\nCLSID=" + identity + "\r\nDefaultPreset=1\r\n";
    }

    PresetRegistryKey key{kTestIdentity};
    std::string path;
    std::string backup;
};

// Presets 1, 3 and 6 are complete. Preset2 has no bank and Preset4 has the reserved name, which
// makes the two unreadable ones the messages speak of. The unused number 5 is only a gap and does
// not count as a loss.
const char* const kBrokenPresets =
    "[Preset1]\r\nVersion=3\r\nName=One\r\nBank=\r\nData=1\r\n"
    "[Preset2]\r\nVersion=3\r\nName=No bank\r\nData=2\r\n"
    "[Preset3]\r\nVersion=3\r\nName=Three\r\nBank=B\r\nData=3\r\n"
    "[Preset4]\r\nVersion=3\r\nName=KEY_NOT_FOUND\r\nBank=\r\nData=4\r\n"
    "[Preset6]\r\nVersion=3\r\nName=Six\r\nBank=\r\nData=6\r\n";

// A malformed section (a missing key, or "KEY_NOT_FOUND" as an older build
// wrote it) no longer hides the presets after it, and no save deletes what
// was not read: the file as it was is copied beside it, the user is told once.
TEST_F(LibraryFileTest, UnreadableSectionsAreCopiedAsideAndToldOnce) {
    const std::string original = header(kTestIdentity) + kBrokenPresets;
    ASSERT_TRUE(writeFileBytes(path, original));
    PresetMessageRecorder recorder;
    auto library = open();
    EXPECT_EQ((std::vector<std::string>{"B/Three", "One", "Six"}), livePresetOrder(library->model()));
    ASSERT_EQ(1u, recorder.messages.size());
    EXPECT_EQ("2 presets in the preset file\n\"" + path + "\"\ncould not be read and are left out.\n"
              "The file as it was is kept in\n\"" + backup + "\"",
              recorder.messages[0].text);
    EXPECT_EQ((UINT)(MB_OK | MB_ICONWARNING), recorder.messages[0].type);
    EXPECT_EQ("ru:Zevu Preset Manager", recorder.messages[0].caption);
    // The copy is made while loading, before any save could change the file, and it must equal the
    // file byte for byte.
    EXPECT_EQ(original, readFileBytes(backup));

    library->model().appendWithNewId(makePresetRecord("New", "", "7"));
    EXPECT_EQ(1, save(*library));
    EXPECT_EQ(1u, recorder.messages.size());
    // The old library is dropped first because an assignment alone would open the new one while
    // the old one still exists.
    library.reset();
    library = open();
    EXPECT_EQ((std::vector<std::string>{"B/Three", "New", "One", "Six"}), livePresetOrder(library->model()));
    EXPECT_EQ(1u, recorder.messages.size());
    // Four presets were saved, and they now have the numbers 1 to 4. That the backup is still
    // equal to the first content shows that the save did not copy over it.
    EXPECT_EQ("<missing>", profileValue(path, "Preset5", "Name"));
    EXPECT_EQ(original, readFileBytes(backup));
}

// Where no copy can be made (a writable file in a folder that is not), the
// sections that could not be read stay in the file as they are, and the
// presets are numbered around them.
TEST_F(LibraryFileTest, UnreadableSectionsStayInTheFileWhenNoCopyCanBeMade) {
    ASSERT_TRUE(writeFileBytes(path, header(kTestIdentity) + kBrokenPresets));
    PresetFaultyFiles files;
    // Without a copy there is no backup, and without a temporary file the save has to write into
    // the library file itself. Together the two switches imitate a folder in which no new file can
    // be created.
    files.noCopy = true;
    files.noTemporaryFile = true;
    PresetMessageRecorder recorder;
    auto library = open(&files);
    ASSERT_EQ(1u, recorder.messages.size());
    EXPECT_EQ("2 presets in the preset file\n\"" + path + "\"\ncould not be read. They are left in "
              "the file unchanged.",
              recorder.messages[0].text);
    library->model().appendWithNewId(makePresetRecord("New", "", "7"));
    EXPECT_EQ(1, save(*library));
    // The second save checks that the sections left alone survive repeated writing and that the
    // message does not come again. Preset2 and Preset4 keep their numbers, so the four saved
    // presets must use others.
    EXPECT_EQ(1, save(*library));
    EXPECT_EQ(1u, recorder.messages.size());  // told once
    EXPECT_EQ("No bank", profileValue(path, "Preset2", "Name"));
    EXPECT_EQ("<missing>", profileValue(path, "Preset2", "Bank"));
    EXPECT_EQ("KEY_NOT_FOUND", profileValue(path, "Preset4", "Name"));
    EXPECT_FALSE(fileExists(backup));
    library = open(&files);
    EXPECT_EQ((std::vector<std::string>{"B/Three", "New", "One", "Six"}), livePresetOrder(library->model()));
}

// A library file that fails the identity check is never written over: the
// first save renames it out of the way and says where it went.
TEST_F(LibraryFileTest, ForeignFileIsMovedAsideBeforeASave) {
    struct Case {
        const char* what;
        std::string content;
        size_t loadMessages;
    };
    // All three files are kept from being overwritten, but only a different identity is reported
    // while loading. In the other two the user first hears of it when the save moves the file.
    const Case cases[] = {
        {"another plug-in's identity", header("SOFTWARE\\Classes\\CLSID\\{0}") + kBrokenPresets, 1},
        {"no identity", std::string("[Plug-in]\r\nPluginName=x\r\n") + kBrokenPresets, 0},
        {"empty identity", header("") + kBrokenPresets, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The backup of the round before must go first, because its name has to be free for the
        // rename that this round expects.
        DeleteFileA(backup.c_str());
        ASSERT_TRUE(writeFileBytes(path, c.content));
        PresetMessageRecorder recorder;
        auto library = open();
        EXPECT_EQ(0, library->model().presets().count());
        EXPECT_EQ(c.loadMessages, recorder.messages.size());
        library->model().appendWithNewId(makePresetRecord("Mine", "", "7"));
        EXPECT_EQ(1, save(*library));
        // Exactly one message is added by the save, whether or not the load had one. This stops
        // the test on failure, since the next check reads the last message.
        ASSERT_EQ(c.loadMessages + 1, recorder.messages.size());
        EXPECT_EQ("The preset file\n\"" + path + "\"\ndoes not hold presets of this plug-in, so it "
                  "was not written over.\nIt was renamed to\n\"" + backup +
                      "\"\nand the presets are saved in a new file in its place.",
                  recorder.messages.back().text);
        EXPECT_EQ(c.content, readFileBytes(backup));
        EXPECT_EQ(kTestIdentity, profileValue(path, "Plug-in", "CLSID"));
        EXPECT_EQ("Mine", profileValue(path, "Preset1", "Name"));
        // The old file had a Preset3 and the new one holds a single preset, so this shows that the
        // save began with a new file and did not merge into the old one.
        EXPECT_EQ("<missing>", profileValue(path, "Preset3", "Name"));
    }

    // When it cannot be renamed, the save is refused, naming the file.
    DeleteFileA(backup.c_str());
    const std::string foreign = header("SOFTWARE\\Classes\\CLSID\\{0}") + kBrokenPresets;
    ASSERT_TRUE(writeFileBytes(path, foreign));
    PresetFaultyFiles files;
    files.noRename = true;
    PresetMessageRecorder recorder;
    auto library = open(&files);
    library->model().appendWithNewId(makePresetRecord("Mine", "", "7"));
    // The save gives up before it writes: the file keeps its bytes and the new preset stays in
    // memory. Of the two messages the first comes from loading and the second from this refusal.
    EXPECT_EQ(0, save(*library));
    ASSERT_EQ(2u, recorder.messages.size());
    EXPECT_NE(std::string::npos, recorder.messages[1].text.find("\"" + path + "\"\nbecause it does not hold presets of this plug-in"))
        << recorder.messages[1].text;
    EXPECT_EQ((UINT)(MB_OK | MB_ICONERROR), recorder.messages[1].type);
    EXPECT_EQ(foreign, readFileBytes(path));
    EXPECT_EQ(1, library->model().presets().count());

    // A file with nothing of a preset library in it is simply written.
    ASSERT_TRUE(writeFileBytes(path, "[Other]\r\nKeep=1\r\n"));
    library = open();
    library->model().appendWithNewId(makePresetRecord("Mine", "", "7"));
    EXPECT_EQ(1, save(*library));
    EXPECT_EQ("1", profileValue(path, "Other", "Keep"));
    EXPECT_EQ("Mine", profileValue(path, "Preset1", "Name"));
    EXPECT_FALSE(fileExists(backup));
}

// Two libraries joined into one file (a second "Plug-in" and its own
// Preset1, Preset2 after the first library): the sections hidden behind the
// first ones of the same name are kept in the backup copy, the user is told
// once with both paths, and only then does a save remove them. Where no
// copy can be made, the save is refused and the file left as it is.
TEST_F(LibraryFileTest, SecondLibraryJoinedIntoTheFileIsKeptAndTold) {
    // Only this part is visible to the profile functions, which take the first section of a name.
    // "Extra" is written with quotes here but read back without them, as its check below expects.
    const std::string first = "[Plug-in]\r\nPluginName=ru:Zevu\r\nCLSID=" + std::string(kTestIdentity) +
                              "\r\nDefaultPreset=1\r\nExtra=\"kept\"\r\n"
                              "[Preset1]\r\nVersion=3\r\nName=A1\r\nBank=\r\nData=1\r\n"
                              "[Preset2]\r\nVersion=3\r\nName=A2\r\nBank=\r\nData=2\r\n"
                              "[Preset3]\r\nVersion=3\r\nName=A3\r\nBank=\r\nData=3\r\n";
    const std::string second = header(kTestIdentity) +
                               "[Preset1]\r\nVersion=3\r\nName=B1\r\nBank=\r\nData=4\r\n"
                               "[Preset2]\r\nVersion=3\r\nName=B2\r\nBank=\r\nData=5\r\n";
    // The second part hides one "Plug-in" section and two presets behind the same names in the
    // first. That gives the 2 in the message, while the three presets of the first part load as
    // usual.
    const std::string joined = first + second;
    const std::string toldText =
        "2 presets in the preset file\n\"" + path + "\"\ncould not be read: the file holds sections "
        "whose names appear earlier in it, as when two preset files are joined into one. They are left "
        "out.\nThe file as it was is kept in\n\"" + backup + "\"\nTo get the presets of the second part "
        "back, delete everything above its \"Plug-in\" section from a copy of that file and import the "
        "copy in the Preset Manager.";
    // The list of section names contains a repeated heading each time it occurs, so counting shows
    // whether the second "Plug-in" is still in the file. Reading a key could not show that, since
    // it finds the first one only.
    auto pluginSections = [&] {
        char names[4096] = {};
        const DWORD got = GetPrivateProfileSectionNamesA(names, sizeof names, path.c_str());
        int n = 0;
        for (const char* p = names; p < names + got && *p; p += strlen(p) + 1) n += _stricmp(p, "Plug-in") == 0;
        return n;
    };
    {
        SCOPED_TRACE("joined before the editor opened");
        ASSERT_TRUE(writeFileBytes(path, joined));
        PresetMessageRecorder recorder;
        auto library = open();
        EXPECT_EQ((std::vector<std::string>{"A1", "A2", "A3"}), livePresetOrder(library->model()));
        ASSERT_EQ(1u, recorder.messages.size());
        EXPECT_EQ(toldText, recorder.messages[0].text);
        EXPECT_EQ((UINT)(MB_OK | MB_ICONWARNING), recorder.messages[0].type);
        EXPECT_EQ(joined, readFileBytes(backup));
        library->model().appendWithNewId(makePresetRecord("New", "", "6"));
        // The copy made while loading is enough for the save, which may now remove the hidden
        // sections. It neither asks for a second copy nor tells the user again, as the check for
        // "backup 2" confirms.
        EXPECT_EQ(1, save(*library));
        EXPECT_EQ(1u, recorder.messages.size());
        // The file is one library again, "Plug-in" keys of the first kept.
        EXPECT_EQ(1, pluginSections());
        EXPECT_EQ("kept", profileValue(path, "Plug-in", "Extra"));
        library = open();
        EXPECT_EQ((std::vector<std::string>{"A1", "A2", "A3", "New"}), livePresetOrder(library->model()));
        EXPECT_EQ(1u, recorder.messages.size());
        EXPECT_FALSE(fileExists(folder.file("roRazuROZ backup 2.ini")));
        EXPECT_EQ(joined, readFileBytes(backup));
    }
    {
        SCOPED_TRACE("joined while the editor was open");
        DeleteFileA(backup.c_str());
        ASSERT_TRUE(writeFileBytes(path, first));
        PresetMessageRecorder recorder;
        auto library = open();
        EXPECT_TRUE(recorder.messages.empty());
        // The file is replaced after the library has read it, so the load had nothing to report.
        // The save must therefore look at the file again, make the copy and tell the user before
        // it writes.
        ASSERT_TRUE(writeFileBytes(path, joined));
        library->model().appendWithNewId(makePresetRecord("New", "", "6"));
        EXPECT_EQ(1, save(*library));
        ASSERT_EQ(1u, recorder.messages.size());
        EXPECT_EQ(toldText, recorder.messages[0].text);
        EXPECT_EQ(joined, readFileBytes(backup));
        EXPECT_EQ(1, pluginSections());
        EXPECT_EQ((std::vector<std::string>{"A1", "A2", "A3", "New"}), livePresetOrder(open()->model()));
    }
    {
        SCOPED_TRACE("no copy can be made");
        DeleteFileA(backup.c_str());
        ASSERT_TRUE(writeFileBytes(path, joined));
        PresetFaultyFiles files;
        // Only the copy fails here. Unlike the single unreadable sections in the test above,
        // hidden ones share their names with sections the save rewrites, so numbering around them
        // cannot keep them and the save has to be refused.
        files.noCopy = true;
        PresetMessageRecorder recorder;
        auto library = open(&files);
        ASSERT_EQ(1u, recorder.messages.size());
        EXPECT_EQ("2 presets in the preset file\n\"" + path + "\"\ncould not be read: the file holds "
                  "sections whose names appear earlier in it, as when two preset files are joined into "
                  "one. They are left in the file unchanged.",
                  recorder.messages[0].text);
        library->model().appendWithNewId(makePresetRecord("New", "", "6"));
        EXPECT_EQ(0, save(*library));
        ASSERT_EQ(2u, recorder.messages.size());
        EXPECT_EQ("The presets could not be saved to the file\n\"" + path + "\"\nbecause it holds sections "
                  "whose names appear earlier in it, which a save would lose, and no copy of it could be "
                  "made beside it. The presets are kept until the plug-in window is closed.",
                  recorder.messages[1].text);
        EXPECT_EQ((UINT)(MB_OK | MB_ICONERROR), recorder.messages[1].type);
        EXPECT_EQ(joined, readFileBytes(path));
        // The three presets read from the first part and the new one all stay in memory after the
        // refused save.
        EXPECT_EQ(4, library->model().presets().count());
        EXPECT_FALSE(fileExists(backup));
    }
}

// A library file emptied or cut short by another program while the editor
// is open: the next save keeps every preset the editor holds. An emptied
// file deletes nothing and says nothing; a file that lost presets though no
// other editor saved it is kept as found in the backup copy, and the user is
// told. Files written by earlier builds (no save stamp, no preset count)
// are judged the same way. Presets another editor deleted stay deleted.
TEST_F(LibraryFileTest, FileEmptiedOrCutShortFromOutsideLosesNothing) {
    const std::string three = "[Preset1]\r\nVersion=3\r\nName=One\r\nBank=\r\nData=1\r\n"
                              "[Preset2]\r\nVersion=3\r\nName=Two\r\nBank=\r\nData=2\r\n"
                              "[Preset3]\r\nVersion=3\r\nName=Three\r\nBank=\r\nData=3\r\n";
    const std::string olderBuild = header(kTestIdentity) + three;
    // The first three leave a file that no editor wrote. In OtherEditorDeletes a second library
    // saved it, so its loss of a preset is intended. The last one combines both: a proper save,
    // then a cut.
    enum class Damage { Emptied, CutAfterFirst, CutInsideSecond, OtherEditorDeletes, OtherEditorThenCut };
    struct Case {
        const char* what;
        bool savedByThisBuild;  // the file carries a save stamp and a preset count
        Damage damage;
        std::vector<std::string> after;  // what the file holds after the next save
        int vanished;                     // 0: no message
    };
    // In the first five cases nothing the editor holds may be lost. In the sixth "Two" stays
    // deleted, since another editor removed it. In the last it comes back: the file was cut after
    // that editor saved it, so the editor's own list is taken in full and both "Three" and "Two"
    // count as gone from the file.
    const Case cases[] = {
        {"emptied to 0 bytes", true, Damage::Emptied, {"New", "One", "Three", "Two"}, 0},
        {"emptied, older file", false, Damage::Emptied, {"New", "One", "Three", "Two"}, 0},
        {"cut after its first preset", true, Damage::CutAfterFirst, {"New", "One", "Three", "Two"}, 2},
        {"cut after its first preset, older file", false, Damage::CutAfterFirst,
         {"New", "One", "Three", "Two"}, 2},
        {"cut inside its second preset", true, Damage::CutInsideSecond, {"New", "One", "Three", "Two"}, 2},
        {"another editor deleted one", true, Damage::OtherEditorDeletes, {"New", "One", "Three"}, 0},
        {"another editor saved, then the file was cut", true, Damage::OtherEditorThenCut,
         {"New", "One", "Three", "Two"}, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        DeleteFileA(backup.c_str());
        ASSERT_TRUE(writeFileBytes(path, olderBuild));
        // Opening and saving once turns the older file into one with a stamp and a count. The
        // presets are then stored in sorted order, One, Three, Two, while the older file has One,
        // Two, Three. Either way a cut before Preset2 leaves only One.
        if (c.savedByThisBuild) {
            auto writer = open();
            ASSERT_EQ(1, save(*writer));
            ASSERT_EQ("3", profileValue(path, "Plug-in", "PresetCount"));
            ASSERT_NE("<missing>", profileValue(path, "Plug-in", "SaveStamp"));
        }
        PresetMessageRecorder recorder;
        // The library is opened before the file is damaged, so it holds all three presets in
        // memory. These are what the next save has to bring back.
        auto library = open();
        ASSERT_EQ((std::vector<std::string>{"One", "Three", "Two"}), livePresetOrder(library->model()));
        const std::string full = readFileBytes(path);
        std::string found;  // the file as the damage leaves it
        switch (c.damage) {
        case Damage::Emptied:
            found = "";
            break;
        case Damage::CutAfterFirst:
            found = full.substr(0, full.find("[Preset2]"));
            break;
        case Damage::CutInsideSecond:
            // The inner search finds the start of Preset2 and the outer one its bank from there;
            // searching from the beginning would stop at Preset1. The section keeps its version
            // and name but has no bank or data, so it cannot be read.
            found = full.substr(0, full.find("Bank=", full.find("[Preset2]")));
            break;
        case Damage::OtherEditorDeletes:
        case Damage::OtherEditorThenCut: {
            auto other = open();
            ASSERT_STREQ("Two", other->model().presets().at(2)->name);
            other->model().presets().erase(2);
            ASSERT_EQ(1, save(*other));
            found = readFileBytes(path);
            // The cut leaves the top of the file, with the "Plug-in" section as the other editor
            // saved it for two presets, but only one preset section. A stamp from another editor
            // alone must therefore not make the file count as whole.
            if (c.damage == Damage::OtherEditorThenCut) found = found.substr(0, found.find("[Preset2]"));
            break;
        }
        }
        ASSERT_TRUE(writeFileBytes(path, found));
        library->model().appendWithNewId(makePresetRecord("New", "", "4"));
        EXPECT_EQ(1, save(*library));
        EXPECT_EQ(c.after, livePresetOrder(open()->model()));
        if (c.vanished == 0) {
            // An emptied file contains nothing worth copying, and a deletion by another editor is
            // no damage. Neither may bring a message or a backup.
            EXPECT_TRUE(recorder.messages.empty());
            EXPECT_FALSE(fileExists(backup));
            continue;
        }
        // A section cut in two is also one that cannot be read, told as such;
        // the one copy keeps both.
        ASSERT_EQ(c.damage == Damage::CutInsideSecond ? 2u : 1u, recorder.messages.size());
        // The message about vanished presets comes last. When the cut went through a section, the
        // one about unreadable presets precedes it, and both name the same backup file.
        const RecordedMessage& told = recorder.messages.back();
        if (c.damage == Damage::CutInsideSecond) {
            EXPECT_NE(std::string::npos, recorder.messages[0].text.find("kept in\n\"" + backup + "\""))
                << recorder.messages[0].text;
        }
        EXPECT_EQ(std::to_string(c.vanished) + " presets were missing from the preset file\n\"" + path +
                      "\"\nalthough no other plug-in window saved it since: another program must have "
                      "cut the file short or changed it. Your presets are kept and saved to it again "
                      "in full.\nThe file as it was found is kept in\n\"" + backup + "\"",
                  told.text);
        EXPECT_EQ((UINT)(MB_OK | MB_ICONWARNING), told.type);
        // The backup holds the damaged file as the save met it, not the full one from before. The
        // complete list is in the library file again after the save.
        EXPECT_EQ(found, readFileBytes(backup));
        // Told once: the next save finds the file whole.
        const size_t told_count = recorder.messages.size();
        EXPECT_EQ(1, save(*library));
        EXPECT_EQ(told_count, recorder.messages.size());
    }
}

// A writable library file in a folder where no temporary copy can be made
// (an installer's folder the user cannot write to) is written in place.
TEST_F(LibraryFileTest, WritableFileInAFolderWithoutACopySavesInPlace) {
    ASSERT_TRUE(writeFileBytes(path, header(kTestIdentity) +
                                         "[Preset1]\r\nVersion=3\r\nName=Old\r\nBank=\r\nData=1\r\n"));
    PresetFaultyFiles files;
    // Only the temporary copy is refused, so the save has to fall back to writing the library file
    // directly. That is an ordinary success and must not bring a message.
    files.noTemporaryFile = true;
    PresetMessageRecorder recorder;
    auto library = open(&files);
    library->model().appendWithNewId(makePresetRecord("New", "", "2"));
    EXPECT_EQ(1, save(*library));
    EXPECT_TRUE(recorder.messages.empty());
    library = open(&files);
    EXPECT_EQ((std::vector<std::string>{"New", "Old"}), livePresetOrder(library->model()));

    // A write that fails there is still reported.
    ASSERT_TRUE(SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_READONLY));
    // Now writing in place fails as well, because the file is read-only. With no way left the save
    // returns 0 and reports the file by its path.
    EXPECT_EQ(0, save(*library));
    // The attribute is cleared before the assertion that follows, which could end the test; a file
    // left read-only would hinder the removal of the temporary folder.
    SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_NORMAL);
    ASSERT_EQ(1u, recorder.messages.size());
    EXPECT_NE(std::string::npos, recorder.messages[0].text.find("could not be saved to the file\n\"" + path));
}

}  // namespace

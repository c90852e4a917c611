// Large libraries on real files: the whole-file steps of the platform's
// profile files (one reading of the file's bytes, many sections written at
// once) give exactly what the key-at-a-time profile functions give, on files
// the plug-in wrote and on files edited by hand, and a library of thousands
// of presets loads and saves in one pass over the file.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstring>
#include <string>
#include <vector>

#include "preset_test_support.h"
#include "presets/preset_library.h"

namespace {

const char* const kIdentity = "SOFTWARE\\Classes\\CLSID\\{5B2E7C14-0A93-4F6D-9E21-C8D4F07ABB17}";

std::string header(const char* identity = kIdentity) {
    return std::string("[Plug-in]\r\nPluginName=ru:Zevu\r\nCLSID=") + identity + "\r\nDefaultPreset=1\r\n";
}

std::string section(int number, const std::string& name, const std::string& bank, const std::string& data,
                    const char* version = "3") {
    return "[Preset" + std::to_string(number) + "]\r\nVersion=" + version + "\r\nName=" + name + "\r\nBank=" +
           bank + "\r\nData=" + data + "\r\n";
}

// `count` ordinary presets as the plug-in writes them, numbered from `first`.
std::string plainSections(int first, int count) {
    std::string text;
    for (int i = 0; i < count; ++i)
        text += section(first + i, "Preset " + std::to_string(first + i), i % 3 ? "Bank " + std::to_string(i / 7) : "",
                        std::to_string(i) + ",301,-350,5,40,150,-401,0,1,120,80,0,0,20");
    return text;
}

struct Loaded {
    PresetLoadResult::Outcome outcome;
    int unreadable = 0;
    std::vector<std::string> presets;  // "version|bank|name|data" in list order
    PresetSaveResult::Status saved;
    std::string bytes;                 // the library file after the save
    long loadCalls = 0, saveCalls = 0; // profile calls made
};

std::vector<std::string> describe(const PresetModel& model) {
    std::vector<std::string> out;
    for (int32_t i = 0; i < model.presets().count(); ++i) {
        const PresetRecord* r = model.presets().at(i);
        out.push_back(std::to_string(r->version) + "|" + r->bank + "|" + r->name + "|" + (r->data ? r->data : ""));
    }
    return out;
}

// What the names and banks of the presets added before the save look like:
// ones the profile functions write as given, and ones they do not (quotes,
// blanks, bytes beyond ASCII, structure characters).
const char* const kAddedNames[][2] = {
    {"Plain", "Drums"},    {"\"Lead\"", ""},      {" Pad ", "Synth"},     {"'Solo'", "Keys"},
    {"Gr\xFC\xDF" "e", "B\xE4nke"}, {"a=b", "x=y"}, {"[x]", "[bank]"},  {";c", ";d"},
    {"tab\tinside", ""},   {"ends with quote\"", ""}, {"\xA0nbsp", ""}, {"#hash", "#"},
};

using Names = std::vector<std::pair<std::string, std::string>>;  // name, bank

// Loads the file, deletes every preset when asked, adds `added` presets, saves.
Loaded loadAddSave(const std::string& start, bool bulk, int added, const Names& names, bool clear) {
    PresetTempFolder folder;
    const std::string file = folder.file(kLibraryFileName);
    EXPECT_TRUE(writeFileBytes(file, start));
    Win32ProfileFile files;
    files.setBulkSteps(bulk);
    PresetModel model(kPresetDisplayName);
    Loaded out;
    const PresetLoadResult load = model.loadLibrary(files, kIdentity, file.c_str());
    out.outcome = load.outcome;
    out.unreadable = load.unreadable;
    out.presets = describe(model);
    out.loadCalls = files.profileCalls();
    if (clear) model.presets().clear();
    for (int i = 0; i < added; ++i) {
        std::string name, bank;
        if (names.empty()) {
            const auto& kind = kAddedNames[i % (sizeof kAddedNames / sizeof kAddedNames[0])];
            name = std::string(kind[0]) + " " + std::to_string(i);
            bank = kind[1];
        } else {
            name = names[(size_t)i % names.size()].first + std::to_string(i);
            bank = names[(size_t)i % names.size()].second;
        }
        PresetRecord* record = makePresetRecord(name.c_str(), bank.c_str(), ("9,8,7," + std::to_string(i)).c_str(), 3);
        if (!model.appendWithNewId(record)) destroyPresetRecord(record);
    }
    model.sortPresets();
    out.saved = model.saveLibrary(files, kIdentity, file.c_str()).status;
    out.saveCalls = files.profileCalls() - out.loadCalls;
    out.bytes = readFileBytes(file);
    // Every save writes a stamp of its own; the rest must match byte for byte.
    const size_t stamp = out.bytes.find("\r\nSaveStamp=");
    if (stamp != std::string::npos) {
        const size_t from = stamp + 12, end = out.bytes.find("\r\n", from);
        out.bytes.replace(from, (end == std::string::npos ? out.bytes.size() : end) - from, "(stamp)");
    }
    return out;
}

}  // namespace

TEST(PresetLargeLibrary, WholeFileStepsReadAndWriteExactlyWhatTheProfileFunctionsDo) {
    const std::string plain = header() + plainSections(1, 30);
    struct Case {
        const char* what;
        std::string text;
        int added;
        bool bulk = true;  // the whole-file steps apply
        Names names = {};  // of the added presets (numbered); empty: kAddedNames
        bool clear = false;  // every loaded preset deleted before the save
    };
    const Case cases[] = {
        {"as the plug-in writes it", plain, 40},
        {"as the plug-in writes it, nothing added", plain, 0},
        {"empty library file", header(), 40},
        {"no file", "", 40},
        {"hand-edited: blanks around keys and values, blank lines, comments",
         "; my presets\r\n\r\n[Plug-in]\r\n  PluginName = ru:Zevu \r\nCLSID =" + std::string(kIdentity) +
             "\r\n\r\n[Preset1]\r\n Version = 3\r\nName =  Kick  \r\n\tBank=\tDrums\t\r\n;Data=1\r\nData=1,2,3\r\n"
             "\r\n" + plainSections(2, 12),
         20},
        {"other sections before, between and after the presets",
         "[Other]\r\nKeep=me\r\n" + header() + plainSections(1, 10) + "[Settings]\r\nSize=3\r\n" +
             plainSections(11, 10) + "[Tail]\r\nx=1\r\n",
         20},
        {"sections in other letter case, out of order, with a gap",
         header() + "[PRESET2]\r\nVersion=3\r\nName=Two\r\nBank=\r\nData=2\r\n[preset1]\r\nversion=3\r\nNAME=One\r\n"
                    "bank=b\r\ndata=1\r\n" + plainSections(4, 12),
         20},
        {"an unreadable section among readable ones",
         header() + plainSections(1, 5) + "[Preset6]\r\nVersion=3\r\nName=No data\r\nBank=\r\n" +
             plainSections(7, 10),
         20},
        {"values the reader changes: quotes, a key twice, a key without a value (asked key by key)",
         header() + section(1, "\"Quoted\"", "'bank'", "1") + section(2, "Twice", "A", "2") + "Name=Second\r\n" +
             "[Preset3]\r\nVersion=3\r\nName\r\nName=After\r\nBank=\r\nData=3\r\n" + plainSections(4, 10),
         20},
        {"bytes beyond ASCII, a line without a final line end",
         header() + section(1, "Gr\xFC\xDF" "e", "B\xE4nke", "1") + section(2, "\xA0lead", "", "2") +
             plainSections(3, 10) + "[Preset13]\r\nVersion=3\r\nName=Last\r\nBank=\r\nData=13",
         20},
        {"carriage returns alone and other control characters (read one key at a time)",
         header() + section(1, "a\rb", "", "1") + section(2, "v\x0Btab", "", "2") + plainSections(3, 10), 20,
         false},
        {"every preset deleted", plain, 0, true, {}, true},
        {"every preset deleted but a few added", plain, 3, true, {}, true},
        {"a name with blanks around it among plain ones, last of all",
         plain, 12, true, {{"Plain ", "Drums"}, {"zz", ""}, {" after", ""}, {"zzz ", ""}}},
        {"another plug-in's file", header("SOFTWARE\\Classes\\CLSID\\{00000000-0000-0000-0000-000000000000}") +
                                       plainSections(1, 12),
         20},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Loaded slow = loadAddSave(c.text, false, c.added, c.names, c.clear);
        const Loaded fast = loadAddSave(c.text, true, c.added, c.names, c.clear);
        EXPECT_EQ(slow.outcome, fast.outcome);
        EXPECT_EQ(slow.unreadable, fast.unreadable);
        EXPECT_EQ(slow.presets, fast.presets);
        EXPECT_EQ(slow.saved, fast.saved);
        EXPECT_EQ(slow.bytes, fast.bytes);
        // Whole-file steps where the file allows them: a load in a few calls
        // (the section names, once for the identity and once for the
        // presets, and the values the reader changes), and a save in far
        // fewer than four writes a preset; the file with lone carriage
        // returns is read key by key.
        if (c.bulk) {
            EXPECT_TRUE(fast.loadCalls <= 4 || fast.loadCalls * 5 <= slow.loadCalls) << fast.loadCalls;
            EXPECT_LT(fast.saveCalls * 2, slow.saveCalls);
        } else {
            EXPECT_EQ(slow.loadCalls, fast.loadCalls);
        }
        if (slow.bytes != fast.bytes) {
            // The first difference, to see which step wrote otherwise.
            size_t at = 0;
            while (at < slow.bytes.size() && at < fast.bytes.size() && slow.bytes[at] == fast.bytes[at]) ++at;
            ADD_FAILURE() << "first difference at byte " << at << ": key at a time \""
                          << slow.bytes.substr(at > 40 ? at - 40 : 0, 80) << "\", whole file \""
                          << fast.bytes.substr(at > 40 ? at - 40 : 0, 80) << "\"";
        }
    }
}

TEST(PresetLargeLibrary, ThousandsOfPresetsLoadAndSaveWithAHandfulOfProfileCalls) {
    PresetTempFolder folder;
    const std::string file = folder.file(kLibraryFileName);
    const int kCount = 5000;
    ASSERT_TRUE(writeFileBytes(file, header() + plainSections(1, kCount)));
    Win32ProfileFile files;
    PresetModel model(kPresetDisplayName);
    ASSERT_EQ(PresetLoadResult::Outcome::Loaded, model.loadLibrary(files, kIdentity, file.c_str()).outcome);
    ASSERT_EQ(kCount, model.presets().count());
    // Each profile call parses the whole file again: loading key by key
    // would make 2 + 4 per preset of them, each reading all 5000 presets.
    EXPECT_LT(files.profileCalls(), 10);
    const std::string before = readFileBytes(file);

    // A save over it: the scan and merge, the old sections out, the new ones in.
    const long afterLoad = files.profileCalls();
    PresetRecord* record = makePresetRecord("Added", "", "1,2,3", 3);
    ASSERT_TRUE(model.appendWithNewId(record));
    model.sortPresets();
    EXPECT_EQ(PresetSaveResult::Status::Saved, model.saveLibrary(files, kIdentity, file.c_str()).status);
    EXPECT_LT(files.profileCalls() - afterLoad, 40);

    // It reads back as saved.
    PresetModel again(kPresetDisplayName);
    ASSERT_EQ(PresetLoadResult::Outcome::Loaded, again.loadLibrary(files, kIdentity, file.c_str()).outcome);
    EXPECT_EQ(describe(model), describe(again));
    EXPECT_EQ(kCount + 1, model.presets().count());
}

// The merge before a save counts equal presets: copies another editor
// removed go here too, copies it added come in, and copies this editor
// holds beyond the file's stay.
TEST(PresetLargeLibrary, MergeBeforeASaveCountsEqualCopies) {
    PresetTempFolder folder;
    const std::string file = folder.file(kLibraryFileName);
    struct Case {
        const char* what;
        int start;    // copies of Dup in the file both editors loaded
        int other;    // copies the other editor left in the file
        int mine;     // copies this editor holds when it saves
        int expected; // copies in the file after this editor's save
    };
    const Case cases[] = {
        {"the other removed two of three", 3, 1, 3, 1},
        {"the other removed all", 3, 0, 3, 0},
        {"the other added two", 1, 3, 1, 3},
        {"this one added one, the other removed one", 2, 1, 3, 2},
        {"this one removed one, the other added one", 2, 3, 1, 2},
        {"both removed some: never fewer than the file keeps", 3, 1, 2, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string text = header();
        int number = 1;
        for (int i = 0; i < c.start; ++i) text += section(number++, "Dup", "B", "1,2,3");
        text += section(number++, "Other", "", "4,5,6");
        ASSERT_TRUE(writeFileBytes(file, text));
        Win32ProfileFile files;
        PresetModel mine(kPresetDisplayName), other(kPresetDisplayName);
        ASSERT_EQ(PresetLoadResult::Outcome::Loaded, mine.loadLibrary(files, kIdentity, file.c_str()).outcome);
        ASSERT_EQ(PresetLoadResult::Outcome::Loaded, other.loadLibrary(files, kIdentity, file.c_str()).outcome);
        auto setCopies = [](PresetModel& model, int copies) {
            int have = 0;
            for (int32_t i = model.presets().count() - 1; i >= 0; --i)
                if (strcmp(model.presets().at(i)->name, "Dup") == 0 && ++have > copies) model.presets().erase(i);
            for (; have < copies; ++have) model.appendWithNewId(makePresetRecord("Dup", "B", "1,2,3", 3));
            model.sortPresets();
        };
        setCopies(other, c.other);
        ASSERT_EQ(PresetSaveResult::Status::Saved, other.saveLibrary(files, kIdentity, file.c_str()).status);
        setCopies(mine, c.mine);
        ASSERT_EQ(PresetSaveResult::Status::Saved, mine.saveLibrary(files, kIdentity, file.c_str()).status);
        PresetModel after(kPresetDisplayName);
        after.loadLibrary(files, kIdentity, file.c_str());
        int copies = 0;
        for (int32_t i = 0; i < after.presets().count(); ++i)
            if (strcmp(after.presets().at(i)->name, "Dup") == 0) ++copies;
        EXPECT_EQ(c.expected, copies);
        EXPECT_EQ(describe(mine), describe(after));
    }
}

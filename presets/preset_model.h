// The preset model, free of any platform header: one preset (PresetRecord),
// an owning list of presets (PresetList), and the model the editor keeps
// while its window is open (PresetModel): the live and saved lists, ids, the
// sort order, the duplicate rule, the Preset Manager's backup, and the rules
// by which preset files are read and written. Files are reached only through
// a ProfileFile (presets/profile_file.h).
//
// Preset files are INI files read and written one key at a time:
//   [Plug-in]  PluginName, CLSID, DefaultPreset
//   [Preset1], [Preset2], ...  Version, Name, Bank, Data
//
// Ownership: the lists own their records and every record owns its data text.
// Data texts are plain heap blocks from allocatePresetText, released with
// releasePresetText.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "plugin/identity.h"  // kPresetDisplayName, kPresetIdentity, kLibraryFileName
#include "presets/profile_file.h"

// Ids handed out to presets start above this value (the first is 3501).
constexpr int32_t kPresetIdBase = 3500;

// Text limits of the record fields and of the reads.
constexpr size_t kPresetTextSize = 128;     // name and bank fields (127 + terminator)
constexpr size_t kPresetDataReadSize = 4096;
constexpr size_t kPresetVersionReadSize = 16;
constexpr size_t kIdentityReadSize = 100;
constexpr size_t kLibraryPathSize = 260;    // 259 characters + terminator

// Earlier builds passed this text as the default of every read of a preset
// key, so a value that reads back as it counts as a missing key and the
// format cannot hold it (presetTextReadsBackMissing). Fixed, like the
// section and key names of the format: files written by every build rely on
// them.
constexpr const char* kKeyNotFound = "KEY_NOT_FOUND";

// Data texts: a block of length + 1 bytes (null when out of memory), and its
// release (null is fine).
char* allocatePresetText(size_t length);
void releasePresetText(char* text);
// Every record and data text of the model is allocated after asking this
// hook, which a test installs to make an allocation fail (answer false).
// Null (the default) allows all. Returns the previous hook.
using PresetAllocationHook = bool (*)();
PresetAllocationHook setPresetAllocationHook(PresetAllocationHook hook);

// One preset.
struct PresetRecord {
    int32_t version = 0;           // "Version" of the file; 3 for presets made here
    char name[kPresetTextSize] = {};
    char bank[kPresetTextSize] = {};  // empty: at the top level, in no bank
    char* data = nullptr;          // owned "Data" text: fourteen comma-separated values
    int32_t id = 0;                // unique within the library while the window is open
};

// A new, cleared record (null when out of memory), and its release together
// with its data text (null is fine).
PresetRecord* createPresetRecord();
void destroyPresetRecord(PresetRecord* record);
// Deep copy, data text included; null when out of memory.
PresetRecord* copyPresetRecord(const PresetRecord& record);

// Why a name or bank text cannot be used, or None.
enum class PresetTextProblem {
    None,
    Empty,      // nothing typed
    Reserved,   // reads back as "KEY_NOT_FOUND", which the reader takes for a missing key
    LineBreak,  // a carriage return or line feed would split the file's line
};
PresetTextProblem checkPresetText(const char* text);
// True when the profile functions would read the text, written as it is,
// back as "KEY_NOT_FOUND": the sentinel itself, with blanks around it, or in
// one pair of like quotes (' or "). The name dialogs refuse such names.
bool presetTextReadsBackMissing(const char* text);
// True when the profile functions would not read the text back as it is
// written: blanks at either end, or one pair of like quotes (' or ") around
// it. Such values are written inside one more pair of double quotes, which
// the reader strips again (earlier builds read them back the same way).
bool presetTextNeedsQuotes(const char* text);
// The value written to a file for a name, bank or data text.
std::string presetTextForFile(const char* text);
// Names the problem for a message, e.g. "the name \"KEY_NOT_FOUND\" is reserved".
const char* presetTextProblemText(PresetTextProblem problem);

// Whether a library file that lost `lost` of the presets this editor last
// saw in it was damaged from outside rather than saved by another editor:
// it was, when its save stamp is still the one this editor last read or
// wrote (no editor saved it since; two missing stamps count as the same),
// or when it holds fewer preset sections than its "PresetCount" says (-1:
// no count) the last save left in it.
bool presetFileDamaged(int lost, bool sameSaveStamp, int presetCount, int sections);

// An ordered, growable array of owned records.
class PresetList {
public:
    PresetList() = default;
    ~PresetList();
    PresetList(const PresetList&) = delete;
    PresetList& operator=(const PresetList&) = delete;

    int32_t count() const { return count_; }
    bool empty() const { return count_ == 0; }
    PresetRecord* at(int32_t index) const {
        return index >= 0 && index < count_ ? items_[index] : nullptr;
    }
    // Takes ownership; false (the record stays the caller's) when the array
    // cannot grow.
    bool append(PresetRecord* record);
    // Takes the record out of the list and hands it to the caller.
    PresetRecord* detach(int32_t index);
    // Takes the record out of the list and releases it.
    void erase(int32_t index);
    // Index of the record with that id, or -1.
    int32_t indexOfId(int32_t id) const;
    // Releases every record.
    void clear();
    // Largest id in the list, or `floor` when none is larger.
    int32_t highestId(int32_t floor) const;
    // Stable sort in the library's order (see PresetModel::sortPresets).
    void sort();
    void swap(PresetList& other);

private:
    int32_t count_ = 0;
    int32_t capacity_ = 0;
    PresetRecord** items_ = nullptr;
};

// > 0 when a belongs after b in the library's order.
int comparePresets(const PresetRecord& a, const PresetRecord& b);

// The item selected in the Preset Manager's tree.
enum class PresetSelectionKind { None, Root, Bank, Preset };
struct PresetSelection {
    PresetSelectionKind kind = PresetSelectionKind::None;
    int32_t presetId = -1;                 // kind Preset
    char bank[kPresetTextSize] = {};       // kind Bank: bank of its first preset
};

// Asked for every duplicate an import finds: true adds it anyway.
class PresetImportQuestion {
public:
    virtual ~PresetImportQuestion() = default;
    virtual bool addDuplicate(const PresetRecord& record) = 0;
};

// What loading the library file found.
struct PresetLoadResult {
    enum class Outcome {
        NoPath,        // no path: the folder lookup failed
        Empty,         // no file, or a file with nothing of a preset library
        Loaded,        // the identity matched: presets read
        Foreign,       // "CLSID" names another plug-in: nothing read
        Unidentified,  // no "CLSID" but preset sections: nothing read
    };
    Outcome outcome = Outcome::NoPath;
    // Preset sections that could not be read (a key missing or holding
    // "KEY_NOT_FOUND"), and where they are kept: a copy of the file beside
    // it, or (when no copy could be made) the file itself, untouched.
    int unreadable = 0;
    std::string unreadableCopy;
    // Sections the reader cannot reach because an earlier one has the same
    // name (two libraries joined into one file): preset sections and
    // "Plug-in" sections. Kept in the same copy.
    int repeatedPresets = 0;
    int repeatedPlugin = 0;
};

// What a save or an export did.
struct PresetSaveResult {
    enum class Status {
        Saved,         // every preset asked for is in the file
        NothingToDo,   // an export with nothing selected
        NoPath,        // no file to write (the folder lookup failed)
        WriteFailed,   // the file (or its folder) could not be written
        ForeignFile,   // the file holds another plug-in's data and could not be moved aside
        Unstorable,    // written, but `unstorable` names presets the format cannot hold
        RepeatedSections,  // the file holds sections a save would lose, and no copy could be made
    };
    Status status = Status::Saved;
    // A foreign file that was renamed out of the way before the save.
    std::string movedAside;
    // Unreadable preset sections found before the save, and the copy that
    // keeps them (empty: they were left in the file untouched).
    int unreadable = 0;
    std::string unreadableCopy;
    // Sections hidden behind earlier ones of the same name, found before the
    // save and kept in unreadableCopy; the save removed them from the file.
    int repeatedPresets = 0;
    int repeatedPlugin = 0;
    // Names of presets left out because the format cannot hold them.
    std::vector<std::string> unstorable;
    // Presets another editor had stored in the file since this one read it,
    // now in the live list too.
    int pickedUp = 0;
    // Presets that had gone from the library file though no other editor
    // saved it since this one read or wrote it (the file emptied of them or
    // cut short from outside): kept here and saved again, and the copy that
    // keeps the file as it was found (empty: no copy could be made).
    int vanished = 0;
    std::string vanishedCopy;

    bool ok() const { return status == Status::Saved || status == Status::NothingToDo; }
};

// What reading a file's preset sections did.
struct PresetReadResult {
    int read = 0;        // presets appended to the live list
    int unreadable = 0;  // preset sections that could not be read
};

// What an import did.
struct PresetImportResult {
    enum class Outcome {
        Imported,
        Refused,       // no path or no identity: refused without a word
        NoPresetData,  // no "CLSID" in the file
        Foreign,       // "CLSID" of another plug-in
    };
    Outcome outcome = Outcome::Refused;
    PresetReadResult presets;  // Imported: what was read
};

class PresetModel {
public:
    explicit PresetModel(const char* displayName);
    ~PresetModel() = default;
    PresetModel(const PresetModel&) = delete;
    PresetModel& operator=(const PresetModel&) = delete;

    // --- Names and the current preset --------------------------------------

    const char* displayName() const { return displayName_; }
    const char* identity() const { return identity_; }
    void setIdentity(const char* identity);
    const char* libraryPath() const { return libraryPath_; }
    int32_t currentPresetId() const { return currentPreset_; }
    void setCurrentPresetId(int32_t id) { currentPreset_ = id; }
    // Set by the structural changes made in the Preset Manager and the name
    // dialogs; cleared when the manager opens.
    bool modified() const { return modified_; }
    void setModified(bool modified = true) { modified_ = modified; }

    // --- Records -------------------------------------------------------------

    // The presets the menu, the manager and the files see.
    PresetList& presets() { return *live_; }
    const PresetList& presets() const { return *live_; }
    PresetRecord* findPreset(int32_t id) const;
    const char* presetName(int32_t id) const;
    // Largest id in the live list, or kPresetIdBase when none is larger.
    int32_t highestPresetId() const;
    // A new id, above every id of the live and the saved list and above
    // every id handed out before: an id never names two presets while the
    // library exists, across a Preset Manager's restore too.
    int32_t newPresetId();
    // Gives the record a new id and appends it; false (the record stays the
    // caller's) when the list cannot grow.
    bool appendWithNewId(PresetRecord* record);
    // Same name, bank and data (without regard to case) as a live record.
    bool isDuplicate(const PresetRecord& record) const;
    // Stable: banked presets first (by bank, then name), then top-level ones
    // by name; case folded; empty texts last.
    void sortPresets() { live_->sort(); }

    // --- Backup for the Preset Manager -----------------------------------------

    // The live list becomes deep copies; the saved list keeps the originals.
    // False (the live list unchanged) when a copy could not be made.
    bool makeBackup();
    // Exchanges the lists back: the originals are live again.
    void restoreBackup();
    const PresetList& savedPresets() const { return *saved_; }

    // --- Files -------------------------------------------------------------------

    // Stores the identity and the library file's path, checks the file's
    // identity and, when it matches, reads and sorts its presets. Unreadable
    // preset sections are copied away first (see PresetLoadResult).
    PresetLoadResult loadLibrary(ProfileFile& files, const char* identity, const char* path);
    // Appends the presets of every complete preset section of the file, in
    // the order of their numbers. With a question (import mode) a duplicate
    // is appended only when it says so.
    PresetReadResult readFile(ProfileFile& files, const char* path,
                              PresetImportQuestion* question = nullptr);
    // Identity check, then readFile in import mode.
    PresetImportResult importFile(ProfileFile& files, const char* path,
                                  PresetImportQuestion& question);
    // Writes the whole live list. Into the library file: never over a file
    // of another plug-in (it is renamed out of the way first), never losing
    // a section it could not read, and picking up what another editor
    // stored since. Into any other file: its preset sections are replaced.
    PresetSaveResult saveLibrary(ProfileFile& files, const char* identity, const char* path);
    // Writes what the Preset Manager's tree has selected: the whole library
    // (as saveLibrary into another file), one bank or one preset.
    PresetSaveResult exportSelection(ProfileFile& files, const char* identity, const char* path,
                                     const PresetSelection& selection);
    // Writes one record as section "Preset<number>"; false when a write failed.
    static bool writePresetSection(ProfileFile& files, int number, const PresetRecord& record,
                                   const char* path);
    // The section writePresetSection writes, as names and values.
    static ProfileFile::Section presetSectionOf(int number, const PresetRecord& record);
    // Replaces every character unusable in a file name by '_', in place.
    static void sanitiseFileName(char* text);
    // The record can be written and read back as it is.
    static bool isStorable(const PresetRecord& record);

private:
    // One preset as a file holds it.
    struct StoredPreset {
        int32_t version = 0;
        std::string name, bank, data;
        static StoredPreset of(const PresetRecord& record);
        bool operator==(const StoredPreset& other) const {
            return version == other.version && name == other.name && bank == other.bank &&
                   data == other.data;
        }
        bool operator<(const StoredPreset& other) const {
            if (version != other.version) return version < other.version;
            if (name != other.name) return name < other.name;
            if (bank != other.bank) return bank < other.bank;
            return data < other.data;
        }
    };
    struct FileScan;
    // Copies of each preset in a list: equal presets are told apart by count.
    using PresetCounts = std::map<StoredPreset, int>;
    static PresetCounts countCopies(const std::vector<StoredPreset>& list);
    static int countIn(const PresetCounts& counts, const StoredPreset& p);

    FileScan scanFile(ProfileFile& files, const char* path) const;
    // Takes in what another editor stored; with `deletions`, also drops what
    // it deleted.
    void mergeFromFile(const FileScan& scan, PresetSaveResult& result, bool deletions);
    // Presets this model last saw in the file that are gone from it.
    int presetsLostFromFile(const FileScan& scan) const;
    // Copies the file to a free name beside it ("... backup.ini").
    bool copyAside(ProfileFile& files, const char* path, std::string& copy);
    void rememberStored(const PresetList& list);
    bool keepUnreadable(ProfileFile& files, const char* path, const FileScan& scan,
                        std::string& copy);
    // With a save stamp (the library file), "PresetCount" and "SaveStamp"
    // are written into "Plug-in" as well.
    bool writeLibrary(ProfileFile& files, const char* identity, const char* path,
                      const std::vector<int>& keep, std::vector<std::string>& unstorable,
                      const char* saveStamp = nullptr) const;
    static bool mergePluginSections(ProfileFile& files, const char* path, int sections);
    bool writeSelection(ProfileFile& files, const char* identity, const char* path,
                        const PresetSelection& selection, std::vector<std::string>& unstorable) const;
    bool writeSafely(ProfileFile& files, const char* path,
                     bool (*write)(const void* context, const char* target),
                     const void* context) const;
    PresetSaveResult saveLibraryFile(ProfileFile& files, const char* identity);

    PresetList lists_[2];
    PresetList* live_ = &lists_[0];
    PresetList* saved_ = &lists_[1];
    char displayName_[kPresetTextSize] = {};
    char identity_[kPresetTextSize] = {};
    char libraryPath_[kLibraryPathSize] = {};
    int32_t currentPreset_ = -1;
    bool modified_ = false;
    int32_t lastIssuedId_ = kPresetIdBase;
    // The presets of the library file as this model last read or wrote it,
    // to tell what another editor changed there since.
    std::vector<StoredPreset> stored_;
    // "SaveStamp" of the library file as this model last read or wrote it
    // ("" for a file without one).
    std::string lastSaveStamp_;
    // Unreadable preset sections already copied away (their numbers), so
    // that a save may remove them from the file.
    std::vector<int> unreadableCopied_;
    // Unreadable preset sections left in the file and already told.
    std::vector<int> unreadableTold_;
    // Repeated sections of the library file already copied away, so that a
    // save may remove them.
    bool repeatsCopied_ = false;
};

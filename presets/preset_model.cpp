// The preset model: records, the owning list, ids, ordering, the Preset
// Manager's backup, and the reading and writing rules of preset files.
#include "presets/preset_model.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <new>
#include <set>

#include "presets/preset_text.h"

namespace {
// A null hook permits allocation. The hook gates text buffers and records alone; the pointer array
// inside PresetList grows through realloc without asking it.
PresetAllocationHook allocationHook = nullptr;
bool allocationAllowed() { return !allocationHook || allocationHook(); }
}  // namespace

// Returns the hook it replaces, so a caller can install its own for a while and then put the old
// one back.
PresetAllocationHook setPresetAllocationHook(PresetAllocationHook hook) {
    PresetAllocationHook previous = allocationHook;
    allocationHook = hook;
    return previous;
}

// `length` leaves out the terminator, for which one byte is added here. The bytes come back unset,
// and null means the hook refused or malloc failed. The buffer must go back through
// releasePresetText, because it comes from malloc and not from new.
char* allocatePresetText(size_t length) {
    return allocationAllowed() ? (char*)malloc(length + 1) : nullptr;
}

void releasePresetText(char* text) { free(text); }

// Uses the nothrow form of new, so a shortage shows up as null and each caller has to test for it.
PresetRecord* createPresetRecord() {
    return allocationAllowed() ? new (std::nothrow) PresetRecord() : nullptr;
}

// A record owns its data text, so both go together. Null is accepted, and PresetList::erase and
// makeBackup rely on that when they pass on a failed detach or copy.
void destroyPresetRecord(PresetRecord* record) {
    if (!record) return;
    releasePresetText(record->data);
    delete record;
}

namespace {

// `text` must not be null, since strlen reads it at once. The caller owns the copy and gets null
// when allocation fails.
char* copyText(const char* text) {
    const size_t length = strlen(text);
    char* copy = allocatePresetText(length);
    if (copy) memcpy(copy, text, length + 1);
    return copy;
}

}  // namespace

// Makes a deep copy: the data text gets its own buffer, so either record can be destroyed without
// harming the other. The id is carried over unchanged, which lets a preset be found under the same
// id in the live list and in the backup.
PresetRecord* copyPresetRecord(const PresetRecord& record) {
    PresetRecord* copy = createPresetRecord();
    if (!copy) return nullptr;
    copy->version = record.version;
    memcpy(copy->name, record.name, sizeof copy->name);
    memcpy(copy->bank, record.bank, sizeof copy->bank);
    copy->id = record.id;
    if (record.data) {
        copy->data = copyText(record.data);
        if (!copy->data) {
            // The copy holds no data text at this point, so a plain delete releases everything it
            // owns.
            delete copy;
            return nullptr;
        }
    }
    return copy;
}

namespace {

// What the profile functions drop around a value when they read it.
bool profileBlank(char c) { return c == ' ' || c == '\t' || c == '\v' || c == '\f' || c == '\x1a'; }

}  // namespace

bool presetTextReadsBackMissing(const char* text) {
    if (!text) return false;
    // The profile functions drop the blanks around a value (space, tab,
    // vertical tab, form feed, and the end-of-file mark 0x1A), then one pair
    // of like quotes around what is left, so those spellings read back as
    // the bare sentinel.
    const char* begin = text;
    const char* end = text + strlen(text);
    while (begin < end && profileBlank(*begin)) ++begin;
    while (end > begin && profileBlank(end[-1])) --end;
    if (end - begin >= 2 && (*begin == '"' || *begin == '\'') && end[-1] == *begin) {
        ++begin;
        --end;
    }
    const size_t length = strlen(kKeyNotFound);
    return (size_t)(end - begin) == length && strncmp(begin, kKeyNotFound, length) == 0;
}

bool presetTextNeedsQuotes(const char* text) {
    if (!text || !text[0]) return false;
    const size_t length = strlen(text);
    if (profileBlank(text[0]) || profileBlank(text[length - 1])) return true;
    return length >= 2 && (text[0] == '"' || text[0] == '\'') && text[length - 1] == text[0];
}

std::string presetTextForFile(const char* text) {
    if (!text) return std::string();
    if (!presetTextNeedsQuotes(text)) return text;
    return std::string("\"") + text + "\"";
}

// Reports the first problem found, in the order empty, reserved, line break. Null counts as empty,
// so the later tests can read the text freely.
PresetTextProblem checkPresetText(const char* text) {
    if (!text || !text[0]) return PresetTextProblem::Empty;
    if (presetTextReadsBackMissing(text)) return PresetTextProblem::Reserved;
    if (strpbrk(text, "\r\n")) return PresetTextProblem::LineBreak;
    return PresetTextProblem::None;
}

// The results are string literals, so callers neither free nor change them. None yields an empty
// text rather than null.
const char* presetTextProblemText(PresetTextProblem problem) {
    switch (problem) {
    case PresetTextProblem::Empty:
        return "no name was specified";
    case PresetTextProblem::Reserved:
        return "the name \"KEY_NOT_FOUND\" cannot be stored in a preset file";
    case PresetTextProblem::LineBreak:
        return "a name cannot hold a line break";
    case PresetTextProblem::None:
        break;
    }
    return "";
}

// --- PresetList ---------------------------------------------------------------

PresetList::~PresetList() {
    // The records must go before the array, because clear() finds them through items_.
    clear();
    free(items_);
}

bool PresetList::append(PresetRecord* record) {
    if (!record) return false;
    if (count_ == capacity_) {
        // Growing by half keeps appends of a large library linear; one slot
        // more is still tried when memory is short.
        const int64_t limit = (int64_t)std::min<size_t>(INT32_MAX, SIZE_MAX / sizeof(PresetRecord*));
        if (capacity_ >= limit) return false;
        int64_t wanted = capacity_ < 8 ? 8 : (int64_t)capacity_ + capacity_ / 2;
        if (wanted > limit) wanted = limit;
        PresetRecord** grown = (PresetRecord**)realloc(items_, sizeof(PresetRecord*) * (size_t)wanted);
        if (!grown) {
            wanted = (int64_t)capacity_ + 1;
            grown = (PresetRecord**)realloc(items_, sizeof(PresetRecord*) * (size_t)wanted);
        }
        if (!grown) return false;
        items_ = grown;
        capacity_ = (int32_t)wanted;
    }
    items_[count_++] = record;
    return true;
}

// Takes the record out without destroying it, so ownership moves to the caller. An index out of
// range gives null and changes nothing.
PresetRecord* PresetList::detach(int32_t index) {
    if (index < 0 || index >= count_) return nullptr;
    PresetRecord* record = items_[index];
    // The ranges overlap, hence memmove. With 4 records and index 1, the 2 pointers behind it move
    // down one slot; for the last index the size is 0.
    memmove(items_ + index, items_ + index + 1, sizeof(PresetRecord*) * (size_t)(count_ - index - 1));
    --count_;
    return record;
}

// An index out of range is harmless: detach returns null, and destroyPresetRecord ignores it.
void PresetList::erase(int32_t index) { destroyPresetRecord(detach(index)); }

int32_t PresetList::indexOfId(int32_t id) const {
    for (int32_t i = 0; i < count_; ++i)
        if (items_[i]->id == id) return i;
    return -1;
}

// The pointer array and its capacity stay, so a list that is refilled, as in makeBackup, reuses
// the slots it already has.
void PresetList::clear() {
    for (int32_t i = 0; i < count_; ++i) destroyPresetRecord(items_[i]);
    count_ = 0;
}

// Returns `floor` itself for an empty list or when no id lies above it, so the result is never
// below `floor`.
int32_t PresetList::highestId(int32_t floor) const {
    int32_t highest = floor;
    for (int32_t i = 0; i < count_; ++i)
        if (items_[i]->id > highest) highest = items_[i]->id;
    return highest;
}

void PresetList::sort() {
    // Stable: records that compare equal keep their order. A merge sort, so
    // that a large library out of order sorts in n log n.
    if (count_ < 2) return;
    std::stable_sort(items_, items_ + count_, [](const PresetRecord* a, const PresetRecord* b) {
        return comparePresets(*a, *b) < 0;
    });
}

// Exchanges the arrays along with their counts, so ownership of the records changes hands and no
// record is copied or moved in memory.
void PresetList::swap(PresetList& other) {
    std::swap(count_, other.count_);
    std::swap(capacity_, other.capacity_);
    std::swap(items_, other.items_);
}

namespace {

// Case-folded comparison in which an empty text comes after every other.
int compareSortTexts(const char* a, const char* b) {
    // Each side scores 1 when empty: an empty `a` against "Bass" gives 1 - 0 = 1 and sorts later,
    // and two empty texts give 0.
    if (!a[0] || !b[0]) return (a[0] ? 0 : 1) - (b[0] ? 0 : 1);
    return comparePresetTextFolded(a, b);
}

}  // namespace

// Presets with a bank come before those without, then bank and name decide. For example Bass/Zap
// precedes Lead/Air, and both precede an Init without a bank. Version, data and id play no part,
// so records that differ only there compare equal.
int comparePresets(const PresetRecord& a, const PresetRecord& b) {
    const bool aBanked = a.bank[0] != '\0';
    const bool bBanked = b.bank[0] != '\0';
    if (aBanked != bBanked) return aBanked ? -1 : 1;
    if (aBanked) {
        const int byBank = compareSortTexts(a.bank, b.bank);
        if (byBank != 0) return byBank;
    }
    return compareSortTexts(a.name, b.name);
}

// --- PresetModel: records ---------------------------------------------------------

PresetModel::PresetModel(const char* name) {
    copyPresetText(displayName_, sizeof displayName_, name ? name : "");
}

// Null is stored as an empty identity, and importFile refuses to run while the identity is empty.
void PresetModel::setIdentity(const char* identity) {
    copyPresetText(identity_, sizeof identity_, identity ? identity : "");
}

PresetRecord* PresetModel::findPreset(int32_t id) const { return live_->at(live_->indexOfId(id)); }

// The pointer leads into the record's own buffer, so it must not be used after that record is
// erased or cleared. An unknown id gives null.
const char* PresetModel::presetName(int32_t id) const {
    const PresetRecord* record = findPreset(id);
    return record ? record->name : nullptr;
}

// Looks at the live list alone and answers kPresetIdBase when that is empty. It is not a basis for
// new ids; newPresetId takes more into account.
int32_t PresetModel::highestPresetId() const { return live_->highestId(kPresetIdBase); }

// Takes the highest of the last issued id, the live ids and the backup's ids, then adds one: 12, 9
// and 14 give 15. lastIssuedId_ keeps an erased preset's id from being given out again, and the
// backup counts because restoreBackup can make its records live.
int32_t PresetModel::newPresetId() {
    int32_t highest = std::max(lastIssuedId_, live_->highestId(kPresetIdBase));
    highest = std::max(highest, saved_->highestId(kPresetIdBase));
    // Returning here keeps the addition below from overflowing a signed integer.
    if (highest == INT32_MAX) return INT32_MAX;  // 2 billion presets: never in practice
    lastIssuedId_ = highest + 1;
    return lastIssuedId_;
}

// False leaves the record with the caller, who must destroy it. The id is used up even then, so
// ids may have gaps.
bool PresetModel::appendWithNewId(PresetRecord* record) {
    if (!record) return false;
    record->id = newPresetId();
    return live_->append(record);
}

// Name, bank and data are compared without regard to case, while version and id are ignored. Null
// data equals empty data. The record must not be in the live list yet, or it would match itself;
// readFile therefore asks before appending.
bool PresetModel::isDuplicate(const PresetRecord& record) const {
    const char* data = record.data ? record.data : "";
    for (int32_t i = 0; i < live_->count(); ++i) {
        const PresetRecord* other = live_->at(i);
        if (presetTextEqualFolded(other->name, record.name) &&
            presetTextEqualFolded(other->bank, record.bank) &&
            presetTextEqualFolded(other->data ? other->data : "", data))
            return true;
    }
    return false;
}

// Fills saved_ with copies of the live records and then swaps the lists, so editing goes on in the
// copies while the originals become the backup. Record pointers fetched earlier lead into the
// backup afterwards; ids remain usable in both. The previous backup is destroyed first, and a
// failure leaves the live list as it was.
bool PresetModel::makeBackup() {
    saved_->clear();
    for (int32_t i = 0; i < live_->count(); ++i) {
        PresetRecord* copy = copyPresetRecord(*live_->at(i));
        if (!copy || !saved_->append(copy)) {
            // A partial copy would lose presets on the exchange: no backup.
            destroyPresetRecord(copy);
            saved_->clear();
            return false;
        }
    }
    std::swap(live_, saved_);
    return true;
}

// Requires a makeBackup that returned true, since a failed one leaves saved_ empty and the swap
// would make that the live list. The edited records move to saved_, so a second call would bring
// them back.
void PresetModel::restoreBackup() { std::swap(live_, saved_); }

// --- Files: what a file holds ------------------------------------------------------

namespace {

constexpr const char* kPluginSection = "Plug-in";
// Written into "Plug-in" by every save of the library file, and ignored by
// earlier builds: a text new with every save, and the number of preset
// sections the save left in the file. Together they tell presets another
// editor deleted from presets lost to damage from outside.
constexpr const char* kSaveStampKey = "SaveStamp";
constexpr const char* kPresetCountKey = "PresetCount";
constexpr size_t kSaveStampReadSize = 64;

void presetSectionName(char* section, size_t size, int number) {
    snprintf(section, size, "Preset%d", number);
}

// The number n of a section named "Preset<n>" (without regard to case, n
// written as "%d" writes it, above 0), or 0 for any other section.
int presetSectionNumber(const std::string& name) {
    // The bounds are "Preset" plus one digit, 7 characters, and "Preset" plus ten digits, 16, as
    // many digits as INT_MAX has.
    if (name.size() < 7 || name.size() > 16) return 0;
    if (!presetTextEqualFolded(name.substr(0, 6).c_str(), "preset")) return 0;
    const char* digits = name.c_str() + 6;
    // A leading zero is refused because the number could not be turned back into the same name:
    // "Preset01" would become "Preset1", a different section.
    if (digits[0] < '1' || digits[0] > '9') return 0;
    long value = 0;
    for (const char* p = digits; *p; ++p) {
        if (*p < '0' || *p > '9') return 0;
        value = value * 10 + (*p - '0');
        if (value > INT_MAX) return 0;
    }
    return (int)value;
}

// A preset key; false when it is missing or holds the "missing" text.
bool readPresetKey(ProfileFile& files, const char* path, const char* section, const char* key,
                   char* buffer, size_t size) {
    // A stored value equal to the sentinel cannot be told from a missing key, which is why
    // isStorable keeps such texts out of files. An empty value passes this comparison.
    return files.readString(path, section, key, buffer, size) && strcmp(buffer, kKeyNotFound) != 0;
}

// "Version" as a leading decimal integer; text without a number reads as 0.
int32_t parseVersion(const char* text) {
    // strtol sets errno on a range error but does not clear it on success, so an old ERANGE would
    // otherwise be taken for a new one.
    errno = 0;
    const long value = strtol(text, nullptr, 10);
    // Out-of-range numbers are clamped to the nearest limit: "99999999999" becomes INT32_MAX. Text
    // after the digits is ignored, so "3.2" reads as 3.
    if (errno == ERANGE || value > INT32_MAX) return value < 0 ? INT32_MIN : INT32_MAX;
    if (value < INT32_MIN) return INT32_MIN;
    return (int32_t)value;
}

bool contains(const std::vector<int>& numbers, int number) {
    return std::find(numbers.begin(), numbers.end(), number) != numbers.end();
}

// A free name beside `path` for a copy: "roRazuROZ backup.ini", then
// "roRazuROZ backup 2.ini" and so on.
std::string freeCopyName(ProfileFile& files, const char* path) {
    std::string base = path;
    std::string extension;
    const size_t dot = base.find_last_of('.');
    const size_t slash = base.find_last_of("\\/");
    // A dot counts as the start of an extension only after the last slash. In "my.presets\lib" the
    // dot belongs to the folder, so the name becomes "my.presets\lib backup".
    if (dot != std::string::npos && (slash == std::string::npos || dot > slash)) {
        extension = base.substr(dot);
        base.resize(dot);
    }
    for (int n = 1; n < 1000; ++n) {
        std::string name = base + " backup";
        if (n > 1) name += " " + std::to_string(n);
        name += extension;
        if (!files.fileExists(name.c_str())) return name;
    }
    // An empty string means that all 999 names are taken; callers test for it before copying or
    // renaming.
    return std::string();
}

bool writeKey(ProfileFile& files, const char* path, const char* section, const char* key,
              const char* value) {
    return files.writeString(path, section, key, value);
}

// Writes a value so that it reads back exactly as it is (presetTextForFile).
bool writeExactKey(ProfileFile& files, const char* path, const char* section, const char* key,
                   const char* value) {
    return files.writeString(path, section, key, presetTextForFile(value).c_str());
}

// Stops at the first key that fails. DefaultPreset goes in when the whole library is written and
// is left out of bank and single preset exports.
bool writePluginSection(ProfileFile& files, const char* path, const char* displayName,
                        const char* identity, bool withDefault) {
    return writeKey(files, path, kPluginSection, "PluginName", displayName) &&
           writeKey(files, path, kPluginSection, "CLSID", identity) &&
           (!withDefault || writeKey(files, path, kPluginSection, "DefaultPreset", "1"));
}

// A text that no other save, in this process or another, gives: the time
// in the clock's finest unit, a count of stamps made in this process, and
// where this process keeps its counter.
std::string newSaveStamp() {
    static std::atomic<unsigned> made{0};
    const unsigned long long now =
        (unsigned long long)std::chrono::system_clock::now().time_since_epoch().count();
    const unsigned long long steady =
        (unsigned long long)std::chrono::steady_clock::now().time_since_epoch().count();
    char text[kSaveStampReadSize];
    snprintf(text, sizeof text, "%llx-%llx-%x-%llx", now, steady & 0xFFFFFFFFull,
             made.fetch_add(1, std::memory_order_relaxed) + 1,
             (unsigned long long)(uintptr_t)&made & 0xFFFFFFull);
    return text;
}


}  // namespace

// Leaves out the id, which files do not hold, so a preset in memory can be compared with one read
// from a file. Null data becomes an empty text for the same reason.
PresetModel::StoredPreset PresetModel::StoredPreset::of(const PresetRecord& record) {
    return {record.version, record.name, record.bank, record.data ? record.data : ""};
}

// Everything of a file that the reading and writing rules look at.
struct PresetModel::FileScan {
    bool exists = false;
    std::string identity;             // "CLSID" of "Plug-in", "" when missing
    std::vector<int> sections;        // numbers of every preset section, ascending
    std::vector<StoredPreset> presets;  // the complete ones, in that order
    std::vector<int> unreadable;      // numbers of the incomplete ones
    // Sections the profile functions never reach because an earlier section
    // has the same name (two files joined into one): repeated preset
    // sections, and repeated "Plug-in" sections.
    int repeatedPresets = 0;
    int repeatedPlugin = 0;
    int repeated() const { return repeatedPresets + repeatedPlugin; }
    std::string saveStamp;            // "SaveStamp" of "Plug-in", "" when missing
    int presetCount = -1;             // "PresetCount" of "Plug-in", -1 when missing
};

PresetModel::FileScan PresetModel::scanFile(ProfileFile& files, const char* path) const {
    FileScan scan;
    if (!path || !path[0] || !files.fileExists(path)) return scan;
    scan.exists = true;
    // The whole file at once where the platform can: a large library is
    // then read in one go instead of one file access per key.
    ProfileBulkRead bulk(files, path);
    char identity[kIdentityReadSize];
    files.readString(path, kPluginSection, "CLSID", identity, sizeof identity);
    scan.identity = identity;
    char stamp[kSaveStampReadSize];
    files.readString(path, kPluginSection, kSaveStampKey, stamp, sizeof stamp);
    scan.saveStamp = stamp;
    char count[16];
    if (files.readString(path, kPluginSection, kPresetCountKey, count, sizeof count) &&
        count[0] >= '0' && count[0] <= '9')
        scan.presetCount = (int)std::min(parseVersion(count), (int32_t)INT_MAX);
    int pluginSections = 0;
    for (const std::string& name : files.sectionNames(path)) {
        const int number = presetSectionNumber(name);
        if (number > 0)
            scan.sections.push_back(number);
        else if (presetTextEqualFolded(name.c_str(), kPluginSection))
            ++pluginSections;
    }
    scan.repeatedPlugin = pluginSections > 1 ? pluginSections - 1 : 0;
    // A number listed twice is a section hidden behind the first of its name.
    std::sort(scan.sections.begin(), scan.sections.end());
    const size_t listed = scan.sections.size();
    scan.sections.erase(std::unique(scan.sections.begin(), scan.sections.end()), scan.sections.end());
    scan.repeatedPresets = (int)(listed - scan.sections.size());

    char section[32];
    char versionText[kPresetVersionReadSize];
    // Names and banks are read with room for two more characters and then
    // cut: a value written in quotes (presetTextForFile) that fills the
    // field would otherwise lose its last character to the closing quote.
    char name[kPresetTextSize + 2];
    char bank[kPresetTextSize + 2];
    std::vector<char> data(kPresetDataReadSize);
    for (int number : scan.sections) {
        presetSectionName(section, sizeof section, number);
        if (readPresetKey(files, path, section, "Version", versionText, sizeof versionText) &&
            readPresetKey(files, path, section, "Name", name, sizeof name) &&
            readPresetKey(files, path, section, "Bank", bank, sizeof bank) &&
            readPresetKey(files, path, section, "Data", data.data(), data.size())) {
            name[kPresetTextSize - 1] = '\0';
            bank[kPresetTextSize - 1] = '\0';
            scan.presets.push_back({parseVersion(versionText), name, bank, data.data()});
        } else {
            scan.unreadable.push_back(number);
        }
    }
    return scan;
}

// --- Files: reading -------------------------------------------------------------------

PresetReadResult PresetModel::readFile(ProfileFile& files, const char* path,
                                       PresetImportQuestion* question) {
    const FileScan scan = scanFile(files, path);
    PresetReadResult result;
    result.unreadable = (int)scan.unreadable.size();
    for (const StoredPreset& stored : scan.presets) {
        // Out of memory drops only this record; reading goes on.
        PresetRecord* record = createPresetRecord();
        if (!record) continue;
        record->data = copyText(stored.data.c_str());
        if (!record->data) {
            destroyPresetRecord(record);
            continue;
        }
        record->version = stored.version;
        copyPresetText(record->name, sizeof record->name, stored.name.c_str());
        copyPresetText(record->bank, sizeof record->bank, stored.bank.c_str());
        if (question && isDuplicate(*record) && !question->addDuplicate(*record)) {
            destroyPresetRecord(record);
            continue;
        }
        if (appendWithNewId(record))
            ++result.read;
        else
            destroyPresetRecord(record);
    }
    return result;
}

PresetLoadResult PresetModel::loadLibrary(ProfileFile& files, const char* identity,
                                          const char* path) {
    setIdentity(identity);
    copyPresetText(libraryPath_, sizeof libraryPath_, path ? path : "");
    stored_.clear();
    lastSaveStamp_.clear();
    unreadableCopied_.clear();
    unreadableTold_.clear();
    repeatsCopied_ = false;
    PresetLoadResult result;
    if (!libraryPath_[0]) return result;
    result.outcome = PresetLoadResult::Outcome::Empty;
    const FileScan scan = scanFile(files, libraryPath_);
    if (!scan.exists) return result;
    if (scan.identity.empty()) {
        if (!scan.sections.empty()) result.outcome = PresetLoadResult::Outcome::Unidentified;
        return result;
    }
    if (!presetTextEqualFolded(scan.identity.c_str(), identity_)) {
        result.outcome = PresetLoadResult::Outcome::Foreign;
        return result;
    }
    result.outcome = PresetLoadResult::Outcome::Loaded;
    result.unreadable = readFile(files, libraryPath_).unreadable;
    sortPresets();
    rememberStored(*live_);
    lastSaveStamp_ = scan.saveStamp;
    result.repeatedPresets = scan.repeatedPresets;
    result.repeatedPlugin = scan.repeatedPlugin;
    if (result.unreadable > 0 || scan.repeated() > 0) {
        if (copyAside(files, libraryPath_, result.unreadableCopy)) {
            unreadableCopied_ = scan.unreadable;
            repeatsCopied_ = scan.repeated() > 0;
        } else {
            unreadableTold_ = scan.unreadable;
        }
    }
    return result;
}

PresetImportResult PresetModel::importFile(ProfileFile& files, const char* path,
                                           PresetImportQuestion& question) {
    PresetImportResult result;
    if (!path || !path[0] || !identity_[0]) return result;
    char identity[kIdentityReadSize];
    files.readString(path, kPluginSection, "CLSID", identity, sizeof identity);
    if (!identity[0]) {
        result.outcome = PresetImportResult::Outcome::NoPresetData;
    } else if (!presetTextEqualFolded(identity, identity_)) {
        result.outcome = PresetImportResult::Outcome::Foreign;
    } else {
        result.outcome = PresetImportResult::Outcome::Imported;
        result.presets = readFile(files, path, &question);
    }
    return result;
}

// --- Files: keeping what another editor or an older build left ---------------------------

void PresetModel::rememberStored(const PresetList& list) {
    // Presets that cannot be stored never reach the file. If they were listed here, the next merge
    // would find them missing from the file, take them for removed by another editor, and erase
    // them from the live list.
    stored_.clear();
    for (int32_t i = 0; i < list.count(); ++i)
        if (isStorable(*list.at(i))) stored_.push_back(StoredPreset::of(*list.at(i)));
}

bool PresetModel::keepUnreadable(ProfileFile& files, const char* path, const FileScan& scan,
                                 std::string& copy) {
    copy.clear();
    if (scan.unreadable.empty()) return true;
    return copyAside(files, path, copy);
}

bool PresetModel::copyAside(ProfileFile& files, const char* path, std::string& copy) {
    copy.clear();
    const std::string name = freeCopyName(files, path);
    if (name.empty() || !files.copyFile(path, name.c_str())) return false;
    copy = name;
    return true;
}

PresetModel::PresetCounts PresetModel::countCopies(const std::vector<StoredPreset>& list) {
    PresetCounts counts;
    for (const StoredPreset& p : list) ++counts[p];
    return counts;
}

int PresetModel::countIn(const PresetCounts& counts, const StoredPreset& p) {
    auto found = counts.find(p);
    return found == counts.end() ? 0 : found->second;
}

int PresetModel::presetsLostFromFile(const FileScan& scan) const {
    const PresetCounts fileCount = countCopies(scan.presets);
    int lost = 0;
    for (const auto& entry : countCopies(stored_)) {
        const int now = countIn(fileCount, entry.first);
        if (entry.second > now) lost += entry.second - now;
    }
    return lost;
}

void PresetModel::mergeFromFile(const FileScan& scan, PresetSaveResult& result, bool deletions) {
    // Copies of each preset: as this model last read or wrote the file, as
    // the file holds it now, and in the live list.
    const PresetCounts storedCount = countCopies(stored_), fileCount = countCopies(scan.presets);
    PresetCounts liveCount;
    for (int32_t i = 0; i < live_->count(); ++i) ++liveCount[StoredPreset::of(*live_->at(i))];
    // Presets another editor removed (or changed) since this one last read or
    // wrote the file go here too, as long as they are unchanged here; ones it
    // stored are taken in. Counting copies keeps equal presets apart.
    // Of each preset fewer copies in the file than stored: as many of its
    // last copies in the live list go as the file lost, leaving at least as
    // many as the file holds. A damaged file deletes nothing.
    PresetCounts toErase;
    for (const auto& entry : storedCount) {
        if (!deletions) break;
        const int inFile = countIn(fileCount, entry.first);
        const int surplus = entry.second - inFile;
        const int spare = countIn(liveCount, entry.first) - inFile;
        const int erase = surplus < spare ? surplus : spare;
        if (erase > 0) toErase[entry.first] = erase;
    }
    for (int32_t i = live_->count() - 1; i >= 0 && !toErase.empty(); --i) {
        const StoredPreset p = StoredPreset::of(*live_->at(i));
        auto found = toErase.find(p);
        if (found == toErase.end()) continue;
        live_->erase(i);
        --liveCount[p];
        if (--found->second == 0) toErase.erase(found);
    }
    std::set<StoredPreset> seen;
    for (const StoredPreset& p : scan.presets) {
        if (!seen.insert(p).second) continue;
        const int inFile = countIn(fileCount, p);
        int missing = inFile - countIn(storedCount, p);
        while (missing-- > 0 && countIn(liveCount, p) < inFile) {
            PresetRecord* record = createPresetRecord();
            if (!record) break;
            record->data = copyText(p.data.c_str());
            record->version = p.version;
            copyPresetText(record->name, sizeof record->name, p.name.c_str());
            copyPresetText(record->bank, sizeof record->bank, p.bank.c_str());
            if (!record->data || !appendWithNewId(record)) {
                destroyPresetRecord(record);
                break;
            }
            ++liveCount[p];
            ++result.pickedUp;
        }
    }
    if (result.pickedUp > 0) sortPresets();
}

// --- Files: writing -------------------------------------------------------------------

bool presetFileDamaged(int lost, bool sameSaveStamp, int presetCount, int sections) {
    if (lost <= 0) return false;
    if (sameSaveStamp) return true;  // nobody saved it since: the loss came from outside
    return presetCount >= 0 && sections < presetCount;  // cut short after another editor's save
}

bool PresetModel::isStorable(const PresetRecord& record) {
    // Empty texts are allowed, because only line breaks and the reserved text are ruled out; null
    // data is not. A reserved value would make the next scan list the whole section as incomplete.
    return record.data && checkPresetText(record.data) != PresetTextProblem::LineBreak &&
           !presetTextReadsBackMissing(record.data) &&
           checkPresetText(record.name) != PresetTextProblem::LineBreak &&
           checkPresetText(record.name) != PresetTextProblem::Reserved &&
           checkPresetText(record.bank) != PresetTextProblem::LineBreak &&
           checkPresetText(record.bank) != PresetTextProblem::Reserved;
}

ProfileFile::Section PresetModel::presetSectionOf(int number, const PresetRecord& record) {
    // Name, bank and data are written so that they read back exactly as they
    // are (presetTextForFile); the version is a plain number.
    char section[32];
    presetSectionName(section, sizeof section, number);
    char version[16];
    snprintf(version, sizeof version, "%d", (int)record.version);
    ProfileFile::Section out;
    out.name = section;
    out.keys = {{"Version", version},
                {"Name", presetTextForFile(record.name)},
                {"Bank", presetTextForFile(record.bank)},
                {"Data", presetTextForFile(record.data ? record.data : "")}};
    return out;
}

bool PresetModel::writePresetSection(ProfileFile& files, int number, const PresetRecord& record,
                                     const char* path) {
    const ProfileFile::Section section = presetSectionOf(number, record);
    for (const auto& key : section.keys)
        if (!writeKey(files, path, section.name.c_str(), key.first.c_str(), key.second.c_str())) return false;
    return true;
}

bool PresetModel::writeLibrary(ProfileFile& files, const char* identity, const char* path,
                               const std::vector<int>& keep, std::vector<std::string>& unstorable,
                               const char* saveStamp) const {
    // Every preset section goes first, gaps in the numbering included, so the
    // file reads back as exactly the presets written; only sections kept
    // because they could not be read stay, and the numbering steps around them.
    char section[32];
    int pluginSections = 0;
    std::vector<std::string> removed;
    for (const std::string& name : files.sectionNames(path)) {
        if (presetTextEqualFolded(name.c_str(), kPluginSection)) ++pluginSections;
        const int number = presetSectionNumber(name);
        if (number <= 0 || contains(keep, number)) continue;
        presetSectionName(section, sizeof section, number);
        removed.push_back(section);
    }
    if (!files.deleteSections(path, removed)) return false;
    if (pluginSections > 1 && !mergePluginSections(files, path, pluginSections)) return false;
    if (!writePluginSection(files, path, displayName_, identity, true)) return false;
    if (saveStamp) {
        int presetCount = (int)keep.size();
        for (int32_t i = 0; i < live_->count(); ++i)
            if (isStorable(*live_->at(i))) ++presetCount;
        if (!writeKey(files, path, kPluginSection, kPresetCountKey, std::to_string(presetCount).c_str()) ||
            !writeKey(files, path, kPluginSection, kSaveStampKey, saveStamp))
            return false;
    }
    // All sections in one go (the same keys, in the same order, as
    // writePresetSection writes them one by one).
    std::vector<ProfileFile::Section> sections;
    sections.reserve((size_t)live_->count());
    int number = 1;
    for (int32_t i = 0; i < live_->count(); ++i) {
        const PresetRecord& record = *live_->at(i);
        if (!isStorable(record)) {
            unstorable.push_back(record.name);
            continue;
        }
        while (contains(keep, number)) ++number;
        sections.push_back(presetSectionOf(number++, record));
    }
    return files.writeSections(path, sections);
}

bool PresetModel::mergePluginSections(ProfileFile& files, const char* path, int sections) {
    // Only the first "Plug-in" can be read: its keys are taken, every
    // "Plug-in" goes, and the keys are written back into a single one.
    std::vector<std::pair<std::string, std::string>> keys;
    std::vector<char> value(kPresetDataReadSize);
    for (const std::string& key : files.keyNames(path, kPluginSection)) {
        if (!files.readString(path, kPluginSection, key.c_str(), value.data(), value.size())) continue;
        keys.emplace_back(key, value.data());
    }
    for (int i = 0; i < sections; ++i)
        if (!files.deleteSection(path, kPluginSection)) return false;
    for (const auto& key : keys)
        if (!writeExactKey(files, path, kPluginSection, key.first.c_str(), key.second.c_str()))
            return false;
    return true;
}

// The whole library goes through writeLibrary with nothing to keep, so every preset section in the
// target is replaced. Bank and single preset exports number their presets from 1.
bool PresetModel::writeSelection(ProfileFile& files, const char* identity, const char* path,
                                 const PresetSelection& selection,
                                 std::vector<std::string>& unstorable) const {
    switch (selection.kind) {
    case PresetSelectionKind::Root:
        return writeLibrary(files, identity, path, std::vector<int>(), unstorable);
    case PresetSelectionKind::Bank: {
        if (!writePluginSection(files, path, displayName_, identity, false)) return false;
        int number = 1;
        for (int32_t i = 0; i < live_->count(); ++i) {
            const PresetRecord& record = *live_->at(i);
            if (!presetTextEqualFolded(record.bank, selection.bank)) continue;
            if (!isStorable(record)) {
                unstorable.push_back(record.name);
                continue;
            }
            if (!writePresetSection(files, number++, record, path)) return false;
        }
        return true;
    }
    case PresetSelectionKind::Preset: {
        const PresetRecord* record = findPreset(selection.presetId);
        // The null test must come first, as the record is dereferenced at the end of the chain. An
        // unknown id therefore counts as a failed write.
        return record && writePluginSection(files, path, displayName_, identity, false) &&
               writePresetSection(files, 1, *record, path);
    }
    case PresetSelectionKind::None:
        break;
    }
    return true;
}

// `write` receives `context` untouched along with the path to write to, which may be the temporary
// file or the real one. It must use that path and not one of its own.
bool PresetModel::writeSafely(ProfileFile& files, const char* path,
                              bool (*write)(const void* context, const char* target),
                              const void* context) const {
    // The keys go into a copy of the file beside it (the same key-at-a-time
    // writes, so the text comes out exactly as if written in place), and the
    // copy replaces the file only when every write succeeded.
    const bool exists = files.fileExists(path);
    if (exists && !files.fileWritable(path)) return false;
    std::string temporary;
    if (!files.makeTemporaryBeside(path, temporary)) {
        // No copy can be made in the folder (a writable file in a folder
        // that is not): write the file in place, key by key.
        return write(context, path);
    }
    // An existing file is copied so that its other sections and keys survive. For a new file the
    // temporary one is removed, so the keys are written as if to a path where nothing exists.
    bool ok = exists ? files.copyFile(path, temporary.c_str()) : files.deleteFile(temporary.c_str());
    // The order matters: the chain stops at the first failure, so the real file is not replaced
    // unless the copy and every key succeeded.
    ok = ok && write(context, temporary.c_str()) && files.replaceFile(temporary.c_str(), path);
    if (!ok) files.deleteFile(temporary.c_str());
    return ok;
}

PresetSaveResult PresetModel::saveLibraryFile(ProfileFile& files, const char* identity) {
    PresetSaveResult result;
    const char* path = libraryPath_;
    FileScan scan = scanFile(files, path);
    const bool foreign =
        scan.exists && (scan.identity.empty() ? !scan.sections.empty()
                                              : !presetTextEqualFolded(scan.identity.c_str(), identity));
    if (foreign) {
        // Another plug-in's file (or one without an identity) is never
        // written over: it is renamed out of the way, and the library starts
        // a new file in its place.
        const std::string aside = freeCopyName(files, path);
        if (aside.empty() || !files.renameFile(path, aside.c_str())) {
            result.status = PresetSaveResult::Status::ForeignFile;
            return result;
        }
        result.movedAside = aside;
        stored_.clear();
        lastSaveStamp_.clear();
        unreadableCopied_.clear();
        unreadableTold_.clear();
        repeatsCopied_ = false;
        scan = FileScan();
    } else if (scan.exists && !scan.identity.empty()) {
        // Presets gone from the file are taken for another editor's
        // deletions only when another editor saved since this one read or
        // wrote the file (a new save stamp) and the file holds every preset
        // section that save left in it. Otherwise the file was damaged from
        // outside (cut short, or presets removed by hand): nothing is taken
        // as deleted, and the file as it is now is kept beside it. A file
        // without an identity (emptied) has nothing to go by and deletes
        // nothing either.
        const int lost = presetsLostFromFile(scan);
        const bool damaged = presetFileDamaged(lost, scan.saveStamp == lastSaveStamp_,
                                               scan.presetCount, (int)scan.sections.size());
        mergeFromFile(scan, result, !damaged);
        if (damaged) {
            result.vanished = lost;
            copyAside(files, path, result.vanishedCopy);
        }
    }

    // Sections that could not be read may go from the file only once a copy
    // of the file keeps them; else the save steps around them.
    std::vector<int> keep;
    bool untold = false;
    for (int number : scan.unreadable) {
        if (contains(unreadableCopied_, number)) continue;
        keep.push_back(number);
        if (!contains(unreadableTold_, number)) untold = true;
    }
    if (untold) {
        // One copy of the file as found serves both.
        bool copied = !result.vanishedCopy.empty();
        if (copied)
            result.unreadableCopy = result.vanishedCopy;
        else
            copied = keepUnreadable(files, path, scan, result.unreadableCopy);
        if (copied) {
            unreadableCopied_ = scan.unreadable;
            keep.clear();
        } else {
            unreadableTold_ = keep;
        }
        result.unreadable = (int)scan.unreadable.size();
    }

    // Sections hidden behind others of the same name cannot be read, kept
    // apart or written around: a save removes them, and so it goes ahead
    // only once a copy of the file keeps them.
    if (scan.repeated() > 0 && !repeatsCopied_) {
        std::string copy = !result.vanishedCopy.empty() ? result.vanishedCopy : result.unreadableCopy;
        if (copy.empty() && !copyAside(files, path, copy)) {
            result.status = PresetSaveResult::Status::RepeatedSections;
            return result;
        }
        repeatsCopied_ = true;
        result.repeatedPresets = scan.repeatedPresets;
        result.repeatedPlugin = scan.repeatedPlugin;
        result.unreadable = (int)scan.unreadable.size();
        result.unreadableCopy = copy;
        // The copy keeps the unreadable sections too.
        unreadableCopied_ = scan.unreadable;
        keep.clear();
    }

    const std::string stamp = newSaveStamp();
    struct Context {
        const PresetModel* model;
        ProfileFile* files;
        const char* identity;
        const std::vector<int>* keep;
        std::vector<std::string>* unstorable;
        const char* stamp;
    } context{this, &files, identity, &keep, &result.unstorable, stamp.c_str()};
    const bool written = writeSafely(
        files, path,
        [](const void* c, const char* target) {
            const Context& job = *static_cast<const Context*>(c);
            job.unstorable->clear();
            return job.model->writeLibrary(*job.files, job.identity, target, *job.keep,
                                           *job.unstorable, job.stamp);
        },
        &context);
    if (!written) {
        result.status = PresetSaveResult::Status::WriteFailed;
        return result;
    }
    rememberStored(*live_);
    lastSaveStamp_ = stamp;
    unreadableCopied_.clear();  // those sections are gone from the file now
    repeatsCopied_ = false;
    result.status = result.unstorable.empty() ? PresetSaveResult::Status::Saved
                                              : PresetSaveResult::Status::Unstorable;
    return result;
}

// Merging applies only to the library's own path, compared without regard to case. Any other path
// gets a plain export of all presets, and libraryPath_ and stored_ keep describing the library.
PresetSaveResult PresetModel::saveLibrary(ProfileFile& files, const char* identity,
                                          const char* path) {
    PresetSaveResult result;
    if (!path || !path[0]) {
        result.status = PresetSaveResult::Status::NoPath;
        return result;
    }
    if (libraryPath_[0] && presetTextEqualFolded(path, libraryPath_))
        return saveLibraryFile(files, identity ? identity : "");
    PresetSelection all;
    all.kind = PresetSelectionKind::Root;
    return exportSelection(files, identity, path, all);
}

// An empty selection is answered before the path is looked at. Unlike a library save, an export
// does not merge presets from the target or check whose file it is.
PresetSaveResult PresetModel::exportSelection(ProfileFile& files, const char* identity,
                                              const char* path, const PresetSelection& selection) {
    PresetSaveResult result;
    if (selection.kind == PresetSelectionKind::None) {
        result.status = PresetSaveResult::Status::NothingToDo;
        return result;
    }
    if (!path || !path[0]) {
        result.status = PresetSaveResult::Status::NoPath;
        return result;
    }
    if (selection.kind == PresetSelectionKind::Preset) {
        // A single preset the format cannot hold is refused before anything
        // is written, and said so.
        const PresetRecord* record = findPreset(selection.presetId);
        if (!record) {
            result.status = PresetSaveResult::Status::NothingToDo;
            return result;
        }
        if (!isStorable(*record)) {
            result.unstorable.push_back(record->name);
            result.status = PresetSaveResult::Status::Unstorable;
            return result;
        }
    }
    struct Context {
        const PresetModel* model;
        ProfileFile* files;
        const char* identity;
        const PresetSelection* selection;
        std::vector<std::string>* unstorable;
    } context{this, &files, identity ? identity : "", &selection, &result.unstorable};
    const bool written = writeSafely(
        files, path,
        [](const void* c, const char* target) {
            const Context& job = *static_cast<const Context*>(c);
            // Clearing at the start of the write leaves only the names this run skipped.
            job.unstorable->clear();
            return job.model->writeSelection(*job.files, job.identity, target, *job.selection,
                                             *job.unstorable);
        },
        &context);
    if (!written)
        result.status = PresetSaveResult::Status::WriteFailed;
    else if (!result.unstorable.empty())
        result.status = PresetSaveResult::Status::Unstorable;
    return result;
}

// Replaces characters one for one in place, so the length stays the same: "Lead: A/B" becomes
// "Lead__A_B". It is meant for a bare file name, because the separators and the colon of a full
// path would be replaced too.
void PresetModel::sanitiseFileName(char* text) {
    if (!text) return;
    for (char* p = text; *p; ++p)
        if (strchr(" *?<>:\\\"/|\t\r\n", *p)) *p = '_';
}

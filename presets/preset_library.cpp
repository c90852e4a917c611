// The in-memory preset model: records, the owning list, ids, ordering, the
// Preset Manager's backup and what its tree has selected.
#include "presets/preset_library.h"

#include <commctrl.h>

#include <cstdlib>
#include <cstring>
#include <new>

#include "presets/preset_text.h"
#include "presets/registry.h"

char* allocatePresetText(size_t length) { return (char*)malloc(length + 1); }

void releasePresetText(char* text) { free(text); }

PresetRecord* createPresetRecord() { return new (std::nothrow) PresetRecord(); }

void destroyPresetRecord(PresetRecord* record) {
    if (!record) return;
    releasePresetText(record->data);
    delete record;
}

PresetRecord* copyPresetRecord(const PresetRecord& record) {
    PresetRecord* copy = createPresetRecord();
    if (!copy) return nullptr;
    copy->version = record.version;
    memcpy(copy->name, record.name, sizeof copy->name);
    memcpy(copy->bank, record.bank, sizeof copy->bank);
    copy->id = record.id;
    if (record.data) {
        const size_t length = strlen(record.data);
        copy->data = allocatePresetText(length);
        if (!copy->data) {
            delete copy;
            return nullptr;
        }
        memcpy(copy->data, record.data, length + 1);
    }
    return copy;
}

// --- PresetList -------------------------------------------------------------

PresetList::~PresetList() {
    clear();
    free(items);
}

bool PresetList::append(PresetRecord* record) {
    if (!record) return false;
    if (count == capacity) {
        PresetRecord** grown =
            (PresetRecord**)realloc(items, sizeof(PresetRecord*) * ((size_t)capacity + 1));
        if (!grown) return false;
        items = grown;
        ++capacity;
    }
    items[count++] = record;
    return true;
}

PresetRecord* PresetList::detach(int32_t index) {
    if (index < 0 || index >= count) return nullptr;
    PresetRecord* record = items[index];
    memmove(items + index, items + index + 1, sizeof(PresetRecord*) * (size_t)(count - index - 1));
    --count;
    return record;
}

void PresetList::erase(int32_t index) { destroyPresetRecord(detach(index)); }

int32_t PresetList::indexOfId(int32_t id) const {
    for (int32_t i = 0; i < count; ++i)
        if (items[i]->id == id) return i;
    return -1;
}

void PresetList::clear() {
    for (int32_t i = 0; i < count; ++i) destroyPresetRecord(items[i]);
    count = 0;
}

// --- PresetLibrary: lifetime and loading -------------------------------------

PresetLibrary::PresetLibrary(HINSTANCE instance_, HWND editor, const char* name)
    : editorWindow(editor), instance(instance_) {
    liveList = new (std::nothrow) PresetList();
    savedList = new (std::nothrow) PresetList();
    copyPresetText(displayName, sizeof displayName, name ? name : "");
    copyPresetText(caption, sizeof caption, displayName);
    appendPresetText(caption, sizeof caption, " Preset Manager");
}

PresetLibrary::~PresetLibrary() {
    delete liveList;
    delete savedList;
}

bool PresetLibrary::findPluginFolderFile(const char* fileName, char* path, size_t pathSize) const {
    return ::findPluginFolderFile(identity, fileName, (HMODULE)instance, path, pathSize) != 0;
}

// --- Queries ------------------------------------------------------------------

PresetRecord* PresetLibrary::findPreset(int32_t id) const {
    if (!liveList) return nullptr;
    return liveList->at(liveList->indexOfId(id));
}

const char* PresetLibrary::presetName(int32_t id) const {
    const PresetRecord* record = findPreset(id);
    return record ? record->name : nullptr;
}

int32_t PresetLibrary::highestPresetId() const {
    int32_t highest = kPresetIdBase;
    if (liveList)
        for (int32_t i = 0; i < liveList->count; ++i)
            if (liveList->items[i]->id > highest) highest = liveList->items[i]->id;
    return highest;
}

bool PresetLibrary::isDuplicate(const PresetRecord& record) const {
    if (!liveList) return false;
    const char* data = record.data ? record.data : "";
    for (int32_t i = 0; i < liveList->count; ++i) {
        const PresetRecord* other = liveList->items[i];
        if (presetTextEqualFolded(other->name, record.name) &&
            presetTextEqualFolded(other->bank, record.bank) &&
            presetTextEqualFolded(other->data ? other->data : "", data))
            return true;
    }
    return false;
}

// --- Ordering -----------------------------------------------------------------

namespace {

// Case-folded comparison in which an empty text comes after every other.
int compareSortTexts(const char* a, const char* b) {
    if (!a[0] || !b[0]) return (a[0] ? 0 : 1) - (b[0] ? 0 : 1);
    return comparePresetTextFolded(a, b);
}

// > 0 when a belongs after b.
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

}  // namespace

void PresetLibrary::sortPresets() {
    if (!liveList) return;
    // Insertion sort: stable, in place, and the list is short and mostly sorted.
    PresetRecord** items = liveList->items;
    for (int32_t i = 1; i < liveList->count; ++i) {
        PresetRecord* record = items[i];
        int32_t j = i;
        while (j > 0 && comparePresets(*items[j - 1], *record) > 0) {
            items[j] = items[j - 1];
            --j;
        }
        items[j] = record;
    }
}

// --- Backup ---------------------------------------------------------------------

int PresetLibrary::makeBackup() {
    if (!savedList || !liveList) return 0;
    savedList->clear();
    for (int32_t i = 0; i < liveList->count; ++i) {
        PresetRecord* copy = copyPresetRecord(*liveList->items[i]);
        if (!copy || !savedList->append(copy)) {
            // A partial copy would lose presets on the exchange: no backup.
            destroyPresetRecord(copy);
            savedList->clear();
            return 0;
        }
    }
    PresetList* live = liveList;
    liveList = savedList;
    savedList = live;
    return 1;
}

void PresetLibrary::restoreBackup() {
    if (!savedList || !liveList) return;
    PresetList* live = liveList;
    liveList = savedList;
    savedList = live;
}

// --- The Preset Manager's selection -----------------------------------------------

PresetSelection PresetLibrary::treeSelection() const {
    PresetSelection selection;
    if (!treeWindow) return selection;
    HTREEITEM item = TreeView_GetSelection(treeWindow);
    if (!item) return selection;
    TVITEMA tvi = {};
    tvi.mask = TVIF_PARAM;
    tvi.hItem = item;
    if (!TreeView_GetItem(treeWindow, &tvi)) return selection;
    if (tvi.lParam == kRootItemTag) {
        selection.kind = PresetSelectionKind::Root;
    } else if (tvi.lParam == kBankItemTag) {
        // The bank's name is the bank of the first preset under its node.
        HTREEITEM child = TreeView_GetChild(treeWindow, item);
        if (!child) return selection;
        TVITEMA first = {};
        first.mask = TVIF_PARAM;
        first.hItem = child;
        if (!TreeView_GetItem(treeWindow, &first)) return selection;
        const PresetRecord* record = findPreset((int32_t)first.lParam);
        if (!record) return selection;
        selection.kind = PresetSelectionKind::Bank;
        memcpy(selection.bank, record->bank, sizeof selection.bank);
    } else {
        selection.kind = PresetSelectionKind::Preset;
        selection.presetId = (int32_t)tvi.lParam;
    }
    return selection;
}

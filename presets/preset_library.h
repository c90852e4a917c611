// The preset model: one preset (PresetRecord), an owning list of presets
// (PresetList) and the library the editor keeps while its window is open
// (PresetLibrary), with the reader and writer of preset files.
//
// Preset files are INI files read and written only through the profile
// functions, one key at a time:
//   [Plug-in]  PluginName, CLSID, DefaultPreset
//   [Preset1], [Preset2], ...  Version, Name, Bank, Data
//
// Ownership: the lists own their records and every record owns its data text.
// Data texts are plain heap blocks (malloc/free): the editor allocates one
// with allocatePresetText when it answers kMsgGetPresetData, and the library
// releases it with releasePresetText.
//
// Everything here runs on the user-interface thread of the editor window.
#pragma once

#include <windows.h>

#include <cstddef>
#include <cstdint>

// Ids handed out to presets start above this value (the first is 3501).
constexpr int32_t kPresetIdBase = 3500;
// Item data of the Preset Manager's tree: the root node and the bank nodes.
constexpr LPARAM kRootItemTag = (LPARAM)(uint32_t)0xAABBCCDDu;
constexpr LPARAM kBankItemTag = (LPARAM)(uint32_t)0xBAADBEEFu;
// Sent to the editor window: wParam = address of a record's data field
// (char**), lParam = 0. The editor stores a new text from allocatePresetText
// holding the fourteen current control values; the text then belongs to the
// library. A caller that replaces data releases the old text first.
constexpr UINT kMsgGetPresetData = 10900;
// Posted by the Preset Manager's tree to the dialog on a right click, with
// the mouse message's parameters.
constexpr UINT kMsgTreeContextMenu = 2024;

// Command ids of the presets menu and the Preset Manager.
constexpr int kCmdUpdatePreset = 1503;      // "Update Preset: %s..."
constexpr int kCmdPresetManager = 10500;    // "Preset Manager..." (editor's item)
constexpr int kCmdAddPreset = 10501;        // "Add Preset..." (editor's item)
constexpr int kCmdMoveToRoot = 5000;        // "to Root"
constexpr int kCmdMoveToNewBank = 5001;     // "to New Bank..."

// Text limits of the record fields and of the reads.
constexpr size_t kPresetTextSize = 128;     // name and bank fields (127 + terminator)
constexpr size_t kPresetDataReadSize = 4096;
constexpr size_t kPresetVersionReadSize = 16;
constexpr size_t kIdentityReadSize = 100;
constexpr size_t kLibraryPathSize = MAX_PATH;  // 259 characters + terminator

// The default every read of a preset key passes; a read that returns exactly
// this text counts as a missing key.
constexpr const char* kKeyNotFound = "KEY_NOT_FOUND";

// What the library and the editor use everywhere. Fixed: preset files carry
// the display name ("PluginName") and the identity, and users' libraries are
// found by the file name; changing any of them strands every saved preset.
constexpr const char* kPresetDisplayName = "ru:Zevu";
constexpr const char* kPresetIdentity =
    "SOFTWARE\\Classes\\CLSID\\{5B2E7C14-0A93-4F6D-9E21-C8D4F07A3B65}";
constexpr const char* kLibraryFileName = "roRazuROZ.ini";

// Data texts: a block of length + 1 bytes (null when out of memory), and its
// release (null is fine).
char* allocatePresetText(size_t length);
void releasePresetText(char* text);

// One preset.
struct PresetRecord {
    int32_t version = 0;           // "Version" of the file; 3 for presets made here
    char name[kPresetTextSize] = {};
    char bank[kPresetTextSize] = {};  // empty: at the top level, in no bank
    char* data = nullptr;          // owned "Data" text: fourteen comma-separated values
    int32_t id = 0;                // unique within the list while the window is open
};

// A new, cleared record (null when out of memory), and its release together
// with its data text (null is fine).
PresetRecord* createPresetRecord();
void destroyPresetRecord(PresetRecord* record);
// Deep copy, data text included; null when out of memory.
PresetRecord* copyPresetRecord(const PresetRecord& record);

// An ordered, growable array of owned records.
struct PresetList {
    int32_t count = 0;
    int32_t capacity = 0;
    PresetRecord** items = nullptr;

    PresetList() = default;
    ~PresetList();
    PresetList(const PresetList&) = delete;
    PresetList& operator=(const PresetList&) = delete;

    PresetRecord* at(int32_t index) const {
        return index >= 0 && index < count ? items[index] : nullptr;
    }
    // Takes ownership; returns false (and leaves the record to the caller)
    // when the array cannot grow.
    bool append(PresetRecord* record);
    // Takes the record out of the list and hands it to the caller.
    PresetRecord* detach(int32_t index);
    // Takes the record out of the list and releases it.
    void erase(int32_t index);
    // Index of the record with that id, or -1.
    int32_t indexOfId(int32_t id) const;
    // Releases every record.
    void clear();
};

// The item selected in the Preset Manager's tree.
enum class PresetSelectionKind { None, Root, Bank, Preset };
struct PresetSelection {
    PresetSelectionKind kind = PresetSelectionKind::None;
    int32_t presetId = -1;                 // kind Preset
    char bank[kPresetTextSize] = {};       // kind Bank: bank of its first preset
};

class PresetLibrary {
public:
    PresetLibrary(HINSTANCE instance, HWND editor, const char* displayName);
    ~PresetLibrary();
    PresetLibrary(const PresetLibrary&) = delete;
    PresetLibrary& operator=(const PresetLibrary&) = delete;

    // --- Loading and the current preset -------------------------------------

    // Stores the identity, finds the file in the plug-in folder and, when the
    // file's identity matches, reads and sorts its presets.
    void loadLibrary(const char* identity, const char* fileName);
    void setCurrentPresetId(int32_t id) { currentPreset = id; }
    int32_t currentPresetId() const { return currentPreset; }

    // --- Files ---------------------------------------------------------------

    // Appends the presets of the file's sections Preset1, Preset2, ... up to
    // the first incomplete one. In import mode a duplicate is appended only
    // when the user says so. Returns 1.
    int readFile(const char* path, bool importMode);
    // Identity check, then readFile in import mode. 1 read, 0 refused.
    int importFile(const char* path);
    // Writes the whole live list (old consecutive preset sections removed
    // first). Returns 1 when every write succeeded; a failed save is shown
    // to the user naming the file, and the presets stay in memory.
    int saveLibrary(const char* identity, const char* path);
    // Writes what the Preset Manager's tree has selected (nothing, the whole
    // library, one bank or one preset). Returns 1 (also when nothing was
    // selected), 0 after a failure that was shown.
    int exportSelection(const char* identity, const char* path);
    int exportSelection(const char* identity, const char* path, const PresetSelection& selection);
    // Writes one record as section "Preset<number>". false when a write failed.
    bool writePresetSection(int number, const PresetRecord& record, const char* path);
    // Replaces every character unusable in a file name by '_', in place.
    static void sanitiseFileName(char* text);
    // Full path of fileName in the plug-in folder (see presets/registry.h);
    // false when the folder cannot be found.
    bool findPluginFolderFile(const char* fileName, char* path, size_t pathSize) const;

    // --- Queries and ordering ------------------------------------------------

    PresetRecord* findPreset(int32_t id) const;
    const char* presetName(int32_t id) const;
    // Largest id in the live list, or kPresetIdBase when none is larger.
    int32_t highestPresetId() const;
    // Same name, bank and data (without regard to case) as a live record.
    bool isDuplicate(const PresetRecord& record) const;
    // Stable: banked presets first (by bank, then name), then top-level ones
    // by name; case folded; empty texts last.
    void sortPresets();

    // --- Backup for the Preset Manager ---------------------------------------

    // The live list becomes deep copies; the saved list keeps the originals.
    // 0 when the saved list does not exist.
    int makeBackup();
    // Exchanges the lists back: the originals are live again.
    void restoreBackup();

    // --- Presets menu (presets/presets_menu.cpp) -----------------------------

    // Adds the update item, separator, bank submenus and presets to the
    // editor's popup, which already holds its two items. Returns 1.
    int buildPresetsMenu(HMENU popup);
    // kCmdUpdatePreset: update of the current preset, returns null. A preset
    // id: makes it current, stores its version when asked, returns its data
    // text (owned by the library). Anything else: null.
    const char* handlePresetCommand(int command, int32_t* version = nullptr);
    // Add dialog owned by the editor window, then sort and save. Returns 1.
    int addPresetFromEditor();

    // --- Preset Manager (presets/preset_manager.cpp) -------------------------

    // Modal dialog 503 owned by the editor window; the id of the preset
    // double-clicked there, or 0. 0 at once when the manager is already open.
    int showPresetManager();
    static INT_PTR CALLBACK managerDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
    // Rebuilds the tree from the live list (sorted first); root expanded and selected.
    void rebuildTree();
    // Selects the node of that preset; the selection stays when none matches.
    void selectPresetInTree(int32_t id);
    // Enables the manager's buttons (or the items of menu, when given).
    void applyEnableRules(HMENU menu = nullptr);
    // What the tree has selected (None when there is no tree or no selection).
    PresetSelection treeSelection() const;

    // --- Name dialogs (presets/name_dialogs.cpp) -----------------------------

    // Add dialog 504; its result is not used.
    INT_PTR runAddDialog(HWND owner);
    // Rename dialog 505 on the manager's selection; its result is not used.
    INT_PTR runRenameDialog(HWND owner);
    // New-bank dialog 506: the entered name as a text from allocatePresetText
    // (the caller releases it with releasePresetText), or null on cancel.
    char* runNewBankDialog(HWND owner);
    static INT_PTR CALLBACK addDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
    static INT_PTR CALLBACK renameDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
    static INT_PTR CALLBACK newBankDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
    // Centres a dialog over its owner (no clamping to the screen), top of z-order.
    static void centreOnParent(HWND dialog);

    // --- Fields --------------------------------------------------------------

    PresetList* liveList = nullptr;       // what the menu, manager and files see
    PresetList* savedList = nullptr;      // the copy restored on cancel
    char libraryPath[kLibraryPathSize] = {};  // empty when the folder lookup failed
    char displayName[kPresetTextSize] = {};   // "ru:Zevu"
    char identity[kPresetTextSize] = {};      // registry key path and "CLSID" value
    char caption[256] = {};                   // "<display name> Preset Manager"
    HWND managerWindow = nullptr;
    HWND editorWindow = nullptr;
    HWND treeWindow = nullptr;
    HINSTANCE instance = nullptr;
    int32_t currentPreset = -1;
    int32_t modified = 0;
    int32_t openDialogCount = 0;
    int32_t saveDialogCount = 0;

private:
    bool writeWholeLibrary(const char* identity, const char* path);
    bool writeSelection(const char* identity, const char* path, const PresetSelection& selection);
    bool writeTransacted(const char* identity, const char* path, const PresetSelection& selection);
    void reportWriteFailure(const char* path, bool exporting);
};

// The Win32 side of the preset library: it owns the PresetModel (presets/
// preset_model.h) that the editor keeps while its window is open, and adds
// the plug-in folder lookup, the messages the user sees about files, the
// presets menu, the Preset Manager and the name dialogs.
//
// The model answers with result records; the operations here tell the user
// what those records say and answer true when the work was done.
//
// Everything here runs on the user-interface thread of the editor window.
#pragma once

#include <windows.h>

#include <cstddef>
#include <cstdint>
#include <vector>

#include "presets/preset_model.h"
#include "presets/win32_profile_file.h"

// Item data of the Preset Manager's tree: the root node and the bank nodes.
constexpr LPARAM kRootItemTag = (LPARAM)(uint32_t)0xAABBCCDDu;
constexpr LPARAM kBankItemTag = (LPARAM)(uint32_t)0xBAADBEEFu;
// Sent to the editor window: wParam = address of a record's data field
// (char**), lParam = 0. The editor stores a new text from allocatePresetText
// holding the fourteen current control values; the text then belongs to the
// library. Sent only by PresetLibrary::requestEditorSettings.
constexpr UINT kMsgGetPresetData = WM_USER + 9876;  // 10900
// Posted by the Preset Manager's tree to the dialog on a right click, with
// the mouse message's parameters.
constexpr UINT kMsgTreeContextMenu = WM_USER + 1000;  // 2024

// Command ids of the presets menu and the Preset Manager.
constexpr int kCmdUpdatePreset = 1503;      // "Update Preset: %s..."
constexpr int kCmdPresetManager = 10500;    // "Preset Manager..." (editor's item)
constexpr int kCmdAddPreset = 10501;        // "Add Preset..." (editor's item)
constexpr int kCmdMoveToRoot = 5000;        // "to Root"
constexpr int kCmdMoveToNewBank = 5001;     // "to New Bank..."

// How menu item ids are laid out. The fixed commands keep their numbers, all
// below kMenuItemIdFirst: 1 and 2 (dialog buttons), 1500 to 1514 (the Preset
// Manager's buttons and right-click menu; 1503 is also "Update Preset"),
// 5000 and 5001 ("to Root", "to New Bank..."), 10500 to 10505 (the editor's
// presets and setup popups). The presets of the presets menu and the banks
// of the "Move Preset" submenu are numbered by their place in the menu being
// built: the n-th of them (n from 0) gets kMenuItemIdFirst + n, and a table
// built with the menu turns that number back into a preset id. Preset ids
// (3501 and up, counting up as presets are read, added and imported; never
// stored in files) are never used as menu ids, so no library size and no
// session brings a preset onto a command's number.
constexpr int kMenuItemIdFirst = 20000;
// At most this many numbered items in one menu, so that every id stays
// within the 16 bits a menu command carries (20000 to 59999). A presets menu
// that cannot show every preset ends with an item that opens the Preset
// Manager, which shows them all; a "Move Preset" submenu that cannot offer
// every bank leaves the rest to "to New Bank...", which takes an existing
// bank's name too.
constexpr int kMenuItemCapacity = 40000;

// Where the library file is kept when the plug-in folder cannot be written:
// %APPDATA%\Corvane\qv Gate\<file name>. Fixed: users' libraries are found
// there from their first save on, so a changed folder would strand them.
constexpr const char* kUserLibraryFolder = "Corvane\\qv Gate";

class PresetLibrary {
public:
    PresetLibrary(HINSTANCE instance, HWND editor, const char* displayName);
    ~PresetLibrary() = default;
    PresetLibrary(const PresetLibrary&) = delete;
    PresetLibrary& operator=(const PresetLibrary&) = delete;

    // The presets, their ids and the rules of the files.
    PresetModel& model() { return model_; }
    const PresetModel& model() const { return model_; }

    // --- Loading -----------------------------------------------------------------

    // The model's loadLibrary on the file findLibraryFile finds, telling the
    // user (naming the file) of a foreign file and of unreadable preset
    // sections. True when the file's presets were read.
    bool findAndLoadLibrary(const char* identity, const char* fileName);
    // Where the library file is kept: "PluginPath" of the registry; else the
    // user's library in the application-data folder (kUserLibraryFolder)
    // once it exists; else the plug-in folder when the library there can be
    // written (or, with none there yet, made); else the user's library,
    // started then as a copy of the library beside the plug-in. False when
    // no folder was found.
    bool findLibraryFile(const char* fileName, char* path, size_t pathSize);

    // --- Files, with the messages the user sees ----------------------------------

    // The model's importFile, asking the user about each duplicate and
    // telling why a file is refused. True when the file was read.
    bool importAndReport(const char* path);
    // The model's saveLibrary, telling the user what the save did. True
    // when all of the list is in the file; false after a failure or a loss
    // that was shown, the presets staying in memory.
    bool saveAndReport(const char* identity, const char* path);
    // saveAndReport into the library file, under the library's identity.
    bool saveLibraryFile() { return saveAndReport(model_.identity(), model_.libraryPath()); }
    // The model's exportSelection of the tree's selection (or the one
    // given), telling the user what went wrong. True when written (or
    // nothing selected).
    bool exportAndReport(const char* identity, const char* path);
    bool exportAndReport(const char* identity, const char* path, const PresetSelection& selection);
    // The files the library reads and writes: the platform's, or (in tests)
    // another implementation of the same functions.
    ProfileFile& files() { return *files_; }
    void useFiles(ProfileFile& files) { files_ = &files; }

    // --- Windows and texts ----------------------------------------------------------

    HINSTANCE instance() const { return instance_; }
    HWND editorWindow() const { return editorWindow_; }
    void setEditorWindow(HWND window) { editorWindow_ = window; }
    HWND managerWindow() const { return managerWindow_; }
    void setManagerWindow(HWND window) { managerWindow_ = window; }
    HWND treeWindow() const { return treeWindow_; }
    void setTreeWindow(HWND window) { treeWindow_ = window; }
    // "<display name> Preset Manager": the title of every preset message.
    const char* caption() const { return caption_; }
    // Successful open-file and save-file dialogs so far.
    int openDialogCount() const { return openDialogCount_; }
    int saveDialogCount() const { return saveDialogCount_; }
    void countOpenDialog() { ++openDialogCount_; }
    void countSaveDialog() { ++saveDialogCount_; }

    // --- Presets menu (presets/presets_menu.cpp) -----------------------------

    // Adds the update item, separator, bank submenus and presets to the
    // editor's popup, which already holds its two items; false without a
    // popup. The presets' items are numbered from kMenuItemIdFirst in menu order
    // (see kMenuItemIdFirst); the numbers stay valid until the next build.
    // Presets past the menu capacity are left out, and an item that opens
    // the Preset Manager (kCmdPresetManager) says how many.
    bool buildPresetsMenu(HMENU popup);
    // A command of the last presets menu built. kCmdUpdatePreset: update of
    // the current preset, returns null. A preset item's number: that preset
    // is chosen (choosePreset). Anything else: null.
    const char* handlePresetCommand(int command, int32_t* version = nullptr);
    // Makes the preset with this id (a preset id, not a menu number: the
    // Preset Manager's double-click result) current, stores its version when
    // asked, and returns its data text (owned by the library). Null, and the
    // current preset unchanged, for an id that names no record.
    const char* choosePreset(int32_t id, int32_t* version = nullptr);
    // The preset id behind a number of the last presets menu built, or -1.
    int32_t presetOfMenuItem(int command) const;
    // How many numbered items a menu may hold (kMenuItemCapacity; tests
    // lower it to see a full menu without building a huge one).
    int menuCapacity() const { return menuCapacity_; }
    void setMenuCapacity(int capacity) {
        menuCapacity_ = capacity < 0 ? 0 : capacity > kMenuItemCapacity ? kMenuItemCapacity : capacity;
    }
    // Add dialog owned by the editor window, then sort and save. Returns the
    // result of the save.
    bool addPresetFromEditor();
    // The fourteen current control values as a new text from
    // allocatePresetText, asked of the editor window (kMsgGetPresetData);
    // null when no editor answered. The caller owns the text.
    char* requestEditorSettings() const;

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

    // Add dialog 504; what it added is in the list.
    void runAddDialog(HWND owner);
    // Rename dialog 505 on the manager's selection.
    void runRenameDialog(HWND owner);
    // New-bank dialog 506: the entered name as a text from allocatePresetText
    // (the caller releases it with releasePresetText), or null on cancel.
    char* runNewBankDialog(HWND owner);
    static INT_PTR CALLBACK addDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
    static INT_PTR CALLBACK renameDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
    static INT_PTR CALLBACK newBankDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
    // Centres a dialog over its owner (no clamping to the screen), top of z-order.
    static void centreOnParent(HWND dialog);

private:
    void reportSave(const PresetSaveResult& result, const char* path, bool exporting);
    HWND messageOwner() const { return managerWindow_ ? managerWindow_ : editorWindow_; }

    PresetModel model_;
    Win32ProfileFile platformFiles_;
    ProfileFile* files_ = &platformFiles_;
    char caption_[256] = {};
    HWND managerWindow_ = nullptr;
    HWND editorWindow_ = nullptr;
    HWND treeWindow_ = nullptr;
    HINSTANCE instance_ = nullptr;
    int32_t openDialogCount_ = 0;
    int32_t saveDialogCount_ = 0;
    // Preset ids of the last presets menu's items, by number - kMenuItemIdFirst.
    std::vector<int32_t> menuPresets_;
    int menuCapacity_ = kMenuItemCapacity;
};

// The Win32 side of the library: creation, where the library file is kept,
// the editor's settings, and what the Preset Manager's tree has selected.
#include "presets/preset_library.h"

#include <commctrl.h>
#include <shlobj.h>

#include <cstring>
#include <string>

#include "presets/preset_text.h"
#include "platform/registry.h"

PresetLibrary::PresetLibrary(HINSTANCE instance, HWND editor, const char* name)
    : model_(name), editorWindow_(editor), instance_(instance) {
    copyPresetText(caption_, sizeof caption_, model_.displayName());
    appendPresetText(caption_, sizeof caption_, " Preset Manager");
}

namespace {

// %APPDATA% (the user's roaming application-data folder), or false.
bool userDataFolder(char* folder, size_t size) {
    const DWORD length = GetEnvironmentVariableA("APPDATA", folder, (DWORD)size);
    if (length > 0 && length < size) return true;
    char shell[MAX_PATH];
    if (SHGetFolderPathA(nullptr, CSIDL_APPDATA, nullptr, 0, shell) != S_OK) return false;
    if (strlen(shell) >= size) return false;
    strcpy(folder, shell);
    return true;
}

}  // namespace

bool PresetLibrary::findLibraryFile(const char* fileName, char* path, size_t pathSize) {
    bool fromPluginPath = false;
    if (!findPluginFolderFile(model_.identity(), fileName, (HMODULE)instance_, path, pathSize,
                              &fromPluginPath))
        return false;
    // A folder named in the registry is used as it is.
    if (fromPluginPath) return true;

    // The user's own library, once it exists, is the library from then on,
    // whatever becomes of the plug-in folder: it holds the presets added
    // while the folder could not be written.
    char user[MAX_PATH];
    std::string userFolder, userPath;
    if (userDataFolder(user, sizeof user)) {
        userFolder = std::string(user) + "\\" + kUserLibraryFolder;
        userPath = userFolder + "\\" + fileName;
        if (userPath.size() >= pathSize) userPath.clear();
    }
    if (!userPath.empty() && files().fileExists(userPath.c_str())) {
        memcpy(path, userPath.c_str(), userPath.size() + 1);
        return true;
    }

    // The plug-in folder, as long as the library can be kept there: the
    // file can be written, or (when there is none yet) made.
    char folder[MAX_PATH];
    const bool exists = files().fileExists(path);
    if (exists ? files().fileWritable(path)
               : presetFolderOf(path, folder, sizeof folder) && files().folderWritable(folder))
        return true;

    // Else the user's own folder, started once as a copy of the library
    // beside the plug-in (so the presets that came with it come along).
    if (userPath.empty() || !files().makeFolder(userFolder.c_str())) return true;
    if (exists && !files().copyFile(path, userPath.c_str())) return true;
    memcpy(path, userPath.c_str(), userPath.size() + 1);
    return true;
}

char* PresetLibrary::requestEditorSettings() const {
    char* settings = nullptr;
    SendMessageA(editorWindow_, kMsgGetPresetData, (WPARAM)&settings, 0);
    return settings;
}

// --- The Preset Manager's selection -----------------------------------------------

PresetSelection PresetLibrary::treeSelection() const {
    PresetSelection selection;
    if (!treeWindow_) return selection;
    HTREEITEM item = TreeView_GetSelection(treeWindow_);
    if (!item) return selection;
    TVITEMA tvi = {};
    tvi.mask = TVIF_PARAM;
    tvi.hItem = item;
    if (!TreeView_GetItem(treeWindow_, &tvi)) return selection;
    if (tvi.lParam == kRootItemTag) {
        selection.kind = PresetSelectionKind::Root;
    } else if (tvi.lParam == kBankItemTag) {
        // The bank's name is the bank of the first preset under its node.
        HTREEITEM child = TreeView_GetChild(treeWindow_, item);
        if (!child) return selection;
        TVITEMA first = {};
        first.mask = TVIF_PARAM;
        first.hItem = child;
        if (!TreeView_GetItem(treeWindow_, &first)) return selection;
        const PresetRecord* record = model_.findPreset((int32_t)first.lParam);
        if (!record) return selection;
        selection.kind = PresetSelectionKind::Bank;
        memcpy(selection.bank, record->bank, sizeof selection.bank);
    } else {
        selection.kind = PresetSelectionKind::Preset;
        selection.presetId = (int32_t)tvi.lParam;
    }
    return selection;
}

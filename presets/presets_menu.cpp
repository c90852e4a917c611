// The library's part of the editor's presets popup: the update item, one
// submenu per bank and the presets, the command that comes back, and the add
// path started from the editor.
#include <windows.h>

#include <cstring>

#include "platform/message_box.h"
#include "presets/preset_dialogs.h"
#include "presets/preset_library.h"

namespace {

// Longest top-level item text compared with a bank name (plus terminator).
constexpr int kMenuTextSize = 255;

// The submenu of a top-level item whose text is exactly `bank` (as a menu
// text, "&" doubled), or null. Only items that carry a submenu count: a bank
// that happens to be spelled like one of the editor's own items still gets a
// submenu of its own.
HMENU findBankSubmenu(HMENU popup, const char* bank) {
    int count = GetMenuItemCount(popup);
    for (int i = 0; i < count; ++i) {
        char text[kMenuTextSize] = {};
        if (GetMenuStringA(popup, (UINT)i, text, kMenuTextSize, MF_BYPOSITION) <= 0) continue;
        if (strcmp(text, bank) != 0) continue;
        HMENU submenu = GetSubMenu(popup, i);
        if (submenu) return submenu;
    }
    return nullptr;
}

}  // namespace

int PresetLibrary::buildPresetsMenu(HMENU popup) {
    if (!popup) return 0;
    const char* currentName = currentPresetId() >= 0 ? presetName(currentPresetId()) : nullptr;
    if (currentName) {
        std::string text = formatPresetText("Update Preset: %s...", presetMenuText(currentName).c_str());
        InsertMenuA(popup, 1, MF_BYPOSITION | MF_STRING, kCmdUpdatePreset, text.c_str());
    }
    if (presets().empty()) return 1;

    AppendMenuA(popup, MF_SEPARATOR, 0, nullptr);
    for (int32_t i = 0; i < presets().count(); ++i) {
        const PresetRecord* record = presets().at(i);
        const std::string name = presetMenuText(record->name);
        HMENU holder = popup;
        if (record->bank[0] == '\0') {
            AppendMenuA(popup, MF_STRING, (UINT_PTR)record->id, name.c_str());
        } else {
            const std::string bank = presetMenuText(record->bank);
            holder = findBankSubmenu(popup, bank.c_str());
            if (holder) {
                AppendMenuA(holder, MF_STRING, (UINT_PTR)record->id, name.c_str());
            } else {
                holder = CreatePopupMenu();
                if (!holder) continue;
                AppendMenuA(holder, MF_STRING, (UINT_PTR)record->id, name.c_str());
                if (!AppendMenuA(popup, MF_POPUP | MF_STRING, (UINT_PTR)holder, bank.c_str())) {
                    DestroyMenu(holder);
                    continue;
                }
            }
        }
        if (record->id == currentPresetId())
            CheckMenuRadioItem(holder, (UINT)record->id, (UINT)record->id, (UINT)record->id,
                               MF_BYCOMMAND);
    }
    return 1;
}

const char* PresetLibrary::handlePresetCommand(int command, int32_t* version) {
    if (command == kCmdUpdatePreset) {
        PresetRecord* record = findPreset(currentPresetId());
        if (!record) return nullptr;
        std::string question = formatPresetText(
            "Would you like to update the stored parameters for\nthe \"%s\" preset with the "
            "current settings?",
            record->name);
        if (presetMessageBox(editorWindow(), question.c_str(), caption(), MB_YESNO | MB_ICONQUESTION) !=
            IDYES)
            return nullptr;
        // An editor window that has gone meanwhile answers nothing: the
        // stored settings stay rather than leave the preset without any.
        char* settings = nullptr;
        SendMessageA(editorWindow(), kMsgGetPresetData, (WPARAM)&settings, 0);
        if (!settings) return nullptr;
        releasePresetText(record->data);
        record->data = settings;
        record->version = 3;
        sortPresets();
        saveLibrary(identity(), libraryPath());
        return nullptr;
    }
    PresetRecord* record = findPreset(command);
    if (!record) return nullptr;
    setCurrentPresetId(record->id);
    if (version) *version = record->version;
    return record->data;
}

int PresetLibrary::addPresetFromEditor() {
    runAddDialog(editorWindow());
    sortPresets();
    return saveLibrary(identity(), libraryPath());
}

// The library's part of the editor's presets popup: the update item, one
// submenu per bank and the presets, the command that comes back, and the add
// path started from the editor.
#include <windows.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <unordered_map>

#include "platform/message_box.h"
#include "presets/preset_dialogs.h"
#include "presets/preset_library.h"

bool PresetLibrary::buildPresetsMenu(HMENU popup) {
    menuPresets_.clear();
    if (!popup) return false;
    const PresetList& presets = model_.presets();
    const int32_t current = model_.currentPresetId();
    const char* currentName = current >= 0 ? model_.presetName(current) : nullptr;
    if (currentName) {
        std::string text = formatText("Update Preset: %s...", presetMenuText(currentName).c_str());
        InsertMenuA(popup, 1, MF_BYPOSITION | MF_STRING, kCmdUpdatePreset, text.c_str());
    }
    if (presets.empty()) return true;

    AppendMenuA(popup, MF_SEPARATOR, 0, nullptr);
    // The submenus made here, by their exact text (the "&" doubled). Only
    // these hold presets: a bank spelled like one of the editor's own items
    // still gets a submenu of its own.
    std::unordered_map<std::string, HMENU> submenus;
    const int32_t capacity = menuCapacity_;
    menuPresets_.reserve((size_t)std::min(presets.count(), capacity));
    int32_t shown = 0;
    for (int32_t i = 0; i < presets.count() && (int32_t)menuPresets_.size() < capacity; ++i) {
        const PresetRecord* record = presets.at(i);
        const UINT number = (UINT)(kMenuItemIdFirst + (int)menuPresets_.size());
        const std::string name = presetMenuText(record->name);
        HMENU holder = popup;
        if (record->bank[0] == '\0') {
            if (!AppendMenuA(popup, MF_STRING, number, name.c_str())) continue;
        } else {
            const std::string bank = presetMenuText(record->bank);
            auto found = submenus.find(bank);
            if (found != submenus.end()) {
                holder = found->second;
                if (!AppendMenuA(holder, MF_STRING, number, name.c_str())) continue;
            } else {
                holder = CreatePopupMenu();
                if (!holder) continue;
                if (!AppendMenuA(holder, MF_STRING, number, name.c_str()) ||
                    !AppendMenuA(popup, MF_POPUP | MF_STRING, (UINT_PTR)holder, bank.c_str())) {
                    DestroyMenu(holder);
                    continue;
                }
                submenus.emplace(bank, holder);
            }
        }
        menuPresets_.push_back(record->id);
        ++shown;
        if (record->id == current)
            CheckMenuRadioItem(holder, number, number, number, MF_BYCOMMAND);
    }
    // What the menu could not hold is one click away in the Preset Manager.
    const int32_t left = presets.count() - shown;
    if (left > 0) {
        AppendMenuA(popup, MF_SEPARATOR, 0, nullptr);
        const std::string more = formatText(
            left == 1 ? "One more preset in the Preset Manager..." : "%d more presets in the Preset Manager...",
            (int)left);
        AppendMenuA(popup, MF_STRING, kCmdPresetManager, more.c_str());
    }
    return true;
}

int32_t PresetLibrary::presetOfMenuItem(int command) const {
    const int64_t index = (int64_t)command - kMenuItemIdFirst;
    if (index < 0 || index >= (int64_t)menuPresets_.size()) return -1;
    return menuPresets_[(size_t)index];
}

const char* PresetLibrary::handlePresetCommand(int command, int32_t* version) {
    if (command == kCmdUpdatePreset) {
        PresetRecord* record = model_.findPreset(model_.currentPresetId());
        if (!record) return nullptr;
        std::string question = formatText(
            "Would you like to update the stored parameters for\nthe \"%s\" preset with the "
            "current settings?",
            record->name);
        if (pluginMessageBox(editorWindow(), question.c_str(), caption(), MB_YESNO | MB_ICONQUESTION) !=
            IDYES)
            return nullptr;
        // An editor window that has gone meanwhile answers nothing: the
        // stored settings stay rather than leave the preset without any.
        char* settings = requestEditorSettings();
        if (!settings) return nullptr;
        releasePresetText(record->data);
        record->data = settings;
        record->version = 3;
        model_.sortPresets();
        saveLibraryFile();
        return nullptr;
    }
    const int32_t id = presetOfMenuItem(command);
    return id < 0 ? nullptr : choosePreset(id, version);
}

const char* PresetLibrary::choosePreset(int32_t id, int32_t* version) {
    PresetRecord* record = model_.findPreset(id);
    if (!record) return nullptr;
    model_.setCurrentPresetId(record->id);
    if (version) *version = record->version;
    return record->data;
}

bool PresetLibrary::addPresetFromEditor() {
    runAddDialog(editorWindow());
    model_.sortPresets();
    return saveLibraryFile();
}

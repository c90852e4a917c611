#include "editor/editor_presets.h"

#include <new>

#include "controls/module.h"
#include "editor/editor_menus.h"
#include "plugin/identity.h"
#include "presets/preset_dialogs.h"
#include "presets/preset_library.h"

void openEditorLibrary(EditorLibrary& presets, HWND window) {
    presets.library = new (std::nothrow) PresetLibrary(moduleInstance, window, kPresetDisplayName);
    if (presets.library) {
        presets.library->findAndLoadLibrary(kPresetIdentity, kLibraryFileName);
        presets.library->model().setCurrentPresetId(-1);
    }
}

void releaseEditorLibrary(EditorLibrary& presets) {
    if (presets.menuClosed) {
        // The popup or one of the preset dialogs runs further up the stack
        // and still works on the library: end the dialogs, and leave the
        // library to runPresetsPopup, which releases it once they return.
        if (presets.library) endPresetDialogs(*presets.library);
        *presets.menuClosed = true;
        presets.menuClosed = nullptr;
    } else {
        delete presets.library;
    }
    presets.library = nullptr;
}

bool runPresetsPopup(EditorLibrary& presets, HWND owner, HWND button, PresetTextSink apply, void* context) {
    // Once `closed` is set, releaseEditorLibrary has left the library to us
    // and `presets` (part of the editor) may be gone.
    PresetLibrary* library = presets.library;
    bool closed = false;
    presets.menuClosed = &closed;
    HMENU menu = CreatePopupMenu();
    if (menu) {
        AppendMenuA(menu, MF_STRING, kCmdAddPreset, "Add Preset...");
        AppendMenuA(menu, MF_STRING, kCmdPresetManager, "Preset Manager...");
        if (library) library->buildPresetsMenu(menu);

        const int command = trackMenuUnder(menu, button, owner);
        if (command > 0 && library && !closed) {
            // The library owns the text; it stays valid until the library changes.
            const char* data = nullptr;
            if (command == kCmdPresetManager) {
                // The manager answers with the id of the preset double-clicked
                // there (a preset id, not a menu item's number), or 0.
                const int chosen = library->showPresetManager();
                if (chosen > 0 && !closed) data = library->choosePreset(chosen);
            } else if (command == kCmdAddPreset) {
                library->addPresetFromEditor();
            } else {
                data = library->handlePresetCommand(command, nullptr);
            }
            if (data && !closed) apply(context, data);
        }
        DestroyMenu(menu);
    }
    if (closed) {
        delete library;
        return false;
    }
    presets.menuClosed = nullptr;
    return true;
}

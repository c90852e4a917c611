// The preset library the editor holds while its window exists, and the
// presets popup. The popup can outlive the editor: a host may close (and
// delete) the editor from a message that the popup's or a dialog's modal
// loop dispatches, and the library then stays with the popup until it ends.
#pragma once

#include <windows.h>

class PresetLibrary;

struct EditorLibrary {
    PresetLibrary* library = nullptr;
    // While runPresetsPopup runs: its flag that the window closed meanwhile;
    // the library then passes to it instead of being released here.
    bool* menuClosed = nullptr;
};

// Makes and loads the library for an editor window (none when out of memory).
void openEditorLibrary(EditorLibrary& presets, HWND window);
// Releases the library; while the popup runs, ends the preset dialogs and
// leaves the library to the popup instead.
void releaseEditorLibrary(EditorLibrary& presets);

// Where the text of a chosen preset goes (the library owns the text).
typedef void (*PresetTextSink)(void* context, const char* text);
// Shows the presets popup under `button` ("Add Preset...", "Preset
// Manager...", then the library's banks), runs the chosen command and hands
// the text of a chosen preset to `apply`. False when the editor closed
// meanwhile: `presets` is gone with it, and the library is released here.
bool runPresetsPopup(EditorLibrary& presets, HWND owner, HWND button, PresetTextSink apply, void* context);

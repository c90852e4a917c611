// What the presets menu, the Preset Manager and the name dialogs share
// beyond the library itself: menu texts that show a name as stored, and the
// ending of every dialog that runs on a library whose editor goes away.
#pragma once

#include <string>

class PresetLibrary;

// A name or bank as a menu item text: every "&" doubled, so that the menu
// shows it as stored instead of taking it for a mnemonic mark.
inline std::string presetMenuText(const char* text) {
    std::string out;
    for (const char* p = text; p && *p; ++p) {
        if (*p == '&') out += '&';
        out += *p;
    }
    return out;
}

// Ends every dialog that runs on `library`, for an editor whose window goes
// while one of them is open: the name dialogs are cancelled (what they hold
// was not confirmed yet), and the Preset Manager, when it holds changes,
// writes them as Save would, then closes with no preset chosen. The dialogs'
// own frames are still on the stack when this returns, so the library must
// stay alive until the outermost of them has returned. True when any
// dialog was running.
bool endPresetDialogs(PresetLibrary& library);

// The Preset Manager's part of endPresetDialogs; true when it was open.
bool endPresetManager(PresetLibrary& library);

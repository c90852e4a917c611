// The plug-in's fixed names and ids, in one place. None of them may ever
// change: hosts store the unique id in their projects, users' tools find the
// editor window by its class, preset files carry the display name and the
// identity, and users' libraries and the help are found by their file names.
// Changing any of them strands every saved project, preset or installation.
#pragma once

#include <cstdint>

#include "plugin/vst2.h"

// The effect's unique id, as the host sees it ("Zr5m").
constexpr int32_t kGateUniqueId = fourCharCode('Z', 'r', '5', 'm');

// The "PluginName" of every preset file, and the name the preset dialogs show.
constexpr const char* kPresetDisplayName = "ru:Zevu";
// The registry key under which the plug-in is registered (the plug-in folder
// is looked up there) and the "CLSID" value of every preset file.
constexpr const char* kPresetIdentity = "SOFTWARE\\Classes\\CLSID\\{5B2E7C14-0A93-4F6D-9E21-C8D4F07A3B65}";
// The preset library in the plug-in folder.
constexpr const char* kLibraryFileName = "roRazuROZ.ini";
// The help file in the plug-in folder.
constexpr const char* kHelpFileName = "CorvaneqvGate.chm";

// The class of the editor's main window.
constexpr const char* kEditorWindowClass = "qvGateWindowClass";

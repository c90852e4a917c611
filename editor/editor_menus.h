// The editor's popup menus and its help file, over the few handles they
// need: what a choice does is the editor's (editor_commands.cpp).
#pragma once

#include <windows.h>

#include <cstdint>

// Shows a popup under a button (at its window's left + 1, bottom - 1), owned
// by `owner`, and returns the chosen command, 0 for none.
int trackMenuUnder(HMENU menu, HWND button, HWND owner);
// The setup popup under the setup button: "Setup A", "Setup B", a separator,
// then "Copy to" and "Copy from" the other setup, the radio mark on the
// current one (activeSetup 0: A, 1: B). Returns the chosen SetupMenuCommand,
// or 0 for none (also when no menu can be made).
int chooseSetupCommand(HWND owner, HWND setupButton, int32_t activeSetup);
// Opens the help file (findHelpFile) with HTML Help; when that fails, a
// message box owned by `owner` names the path.
void showHelpFile(HWND owner);

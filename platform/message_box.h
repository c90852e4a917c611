// The one message box of the plug-in. Every message the user sees (the
// editor's, the preset library's, the presets menu's, the Preset Manager's
// and the name dialogs') goes through pluginMessageBox, so that a test can see
// its text, caption, icon, buttons and owner, and answer it without a window
// appearing.
#pragma once

#include <windows.h>

#include <string>

// Shows the message (MessageBoxA unless a hook is installed) and returns the
// button pressed (IDOK, IDYES, IDNO, IDCANCEL, ...).
int pluginMessageBox(HWND owner, const char* text, const char* caption, UINT type);

// A test installs a hook to record the message and choose the answer; null
// restores the real message box. Returns the previous hook.
using MessageBoxHook = int (*)(HWND owner, const char* text, const char* caption, UINT type);
MessageBoxHook setMessageBoxHook(MessageBoxHook hook);

// printf-style formatting into a text as long as the result needs, so that a
// message always holds the whole name or path it quotes.
std::string formatText(const char* format, ...)
#if defined(__GNUC__)
    __attribute__((format(printf, 1, 2)))
#endif
    ;

/*
 * Runs popup menus to completion and hands the choice back as a return value, and opens the help
 * file through HTML Help. chooseSetupCommand builds its menu, has trackMenuUnder place and run it,
 * then destroys it. showHelpFile falls back to a message box when openHtmlHelp yields no window.
 */
#include "editor/editor_menus.h"

#include <cstdio>

#include "editor/editor_format.h"  // findHelpFile
#include "editor/editor_ids.h"
#include "platform/message_box.h"

namespace {

constexpr const char* kHelpFailure = "Unable to open the Corvane:qv Gate help file:\n%s";
constexpr UINT kHtmlHelpDisplayTopic = 0;  // HH_DISPLAY_TOPIC

typedef HWND(WINAPI* HtmlHelpProc)(HWND caller, LPCSTR file, UINT command, DWORD_PTR data);

// HTML Help lives in hhctrl.ocx; it is loaded on the first use and stays
// loaded, since the help window it opens keeps running code from it.
HWND openHtmlHelp(HWND caller, const char* path) {
    // Still null after a failed load, so the next call tries again.
    static HtmlHelpProc htmlHelp = nullptr;
    if (!htmlHelp) {
        HMODULE module = LoadLibraryA("hhctrl.ocx");
        if (module) htmlHelp = reinterpret_cast<HtmlHelpProc>(reinterpret_cast<void*>(GetProcAddress(module, "HtmlHelpA")));
    }
    return htmlHelp ? htmlHelp(caller, path, kHtmlHelpDisplayTopic, 0) : nullptr;
}

}  // namespace

int trackMenuUnder(HMENU menu, HWND button, HWND owner) {
    RECT place = {0, 0, 0, 0};
    if (button) GetWindowRect(button, &place);
    // TPM_RETURNCMD makes the call return the chosen id. A button with left 200 and bottom 321
    // puts the popup at 201, 320.
    return (int)TrackPopupMenu(menu, TPM_LEFTALIGN | TPM_TOPALIGN | TPM_RETURNCMD, place.left + 1,
                               place.bottom - 1, 0, owner, nullptr);
}

int chooseSetupCommand(HWND owner, HWND setupButton, int32_t activeSetup) {
    HMENU menu = CreatePopupMenu();
    if (!menu) return 0;
    const bool onA = activeSetup == 0;
    AppendMenuA(menu, MF_STRING, kMenuSetupA, "Setup A");
    AppendMenuA(menu, MF_STRING, kMenuSetupB, "Setup B");
    AppendMenuA(menu, MF_SEPARATOR, 0, nullptr);
    // The two copy ids are relative to the active setup; only their captions depend on which one
    // that is.
    AppendMenuA(menu, MF_STRING, kMenuCopyToOther, onA ? "Copy to B" : "Copy to A");
    AppendMenuA(menu, MF_STRING, kMenuCopyFromOther, onA ? "Copy from B" : "Copy from A");
    // By position, the setup number doubles as the item index: 1 marks Setup B.
    CheckMenuRadioItem(menu, 0, 2, (UINT)activeSetup, MF_BYPOSITION);
    const int command = trackMenuUnder(menu, setupButton, owner);
    DestroyMenu(menu);
    return command;
}

void showHelpFile(HWND owner) {
    char path[MAX_PATH + 32];
    findHelpFile(path, sizeof(path));
    if (openHtmlHelp(owner, path)) return;
    // The fixed text takes 46 characters, so the 64 extra bytes hold it after even the longest
    // path.
    char message[sizeof(path) + 64];
    std::snprintf(message, sizeof(message), kHelpFailure, path);
    pluginMessageBox(owner, message, "Error", MB_OK | MB_ICONEXCLAMATION);
}

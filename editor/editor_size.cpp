// The editor's sizes: the user's choice kept in the registry, the size that
// follows the display, the right-click menu on the editor's background, and
// changing the size of an open editor (with the host's consent).
#include <windows.h>

#include <cstdio>

#include "controls/kit.h"
#include "editor/gate_editor.h"
#include "plugin/gate_effect.h"

namespace {

constexpr const char* kSizeKey = "Software\\Corvane\\qv Gate";
constexpr const char* kSizeValue = "EditorSize";

// Menu commands of the size menu: follow the display, then one per size.
constexpr UINT kMenuSizeFollow = 10510;
constexpr UINT kMenuSizeFirst = 10511;

typedef UINT(WINAPI* GetDpiForWindowProc)(HWND window);

bool isEditorSize(int percent) {
    for (int size : kSkinSizes)
        if (size == percent) return true;
    return false;
}

}  // namespace

int readEditorSizeChoice() {
    HKEY key = nullptr;
    if (RegOpenKeyExA(HKEY_CURRENT_USER, kSizeKey, 0, KEY_QUERY_VALUE, &key) != ERROR_SUCCESS) return 0;
    DWORD value = 0, type = 0, bytes = sizeof(value);
    const LONG result = RegQueryValueExA(key, kSizeValue, nullptr, &type, reinterpret_cast<BYTE*>(&value), &bytes);
    RegCloseKey(key);
    if (result != ERROR_SUCCESS || type != REG_DWORD || bytes != sizeof(value)) return 0;
    // Anything but one of the sizes (0 included) follows the display.
    return isEditorSize(static_cast<int>(value)) ? static_cast<int>(value) : 0;
}

bool writeEditorSizeChoice(int percent) {
    HKEY key = nullptr;
    if (RegCreateKeyExA(HKEY_CURRENT_USER, kSizeKey, 0, nullptr, 0, KEY_SET_VALUE, nullptr, &key, nullptr) !=
        ERROR_SUCCESS)
        return false;
    const DWORD value = isEditorSize(percent) ? static_cast<DWORD>(percent) : 0;
    const LONG result =
        RegSetValueExA(key, kSizeValue, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof(value));
    RegCloseKey(key);
    return result == ERROR_SUCCESS;
}

int displayDpiOf(HWND window) {
    // Windows 10 (1607) and later know the scale of the monitor a window is
    // on; before that, the screen's.
    static GetDpiForWindowProc dpiForWindow = reinterpret_cast<GetDpiForWindowProc>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleA("user32.dll"), "GetDpiForWindow")));
    if (window && dpiForWindow) {
        const UINT dpi = dpiForWindow(window);
        if (dpi > 0) return static_cast<int>(dpi);
    }
    int dpi = 96;
    if (HDC screen = GetDC(nullptr)) {
        dpi = GetDeviceCaps(screen, LOGPIXELSX);
        ReleaseDC(nullptr, screen);
    }
    return dpi > 0 ? dpi : 96;
}

int editorSizeForDpi(int dpi) {
    // The largest size at or below the display's scale, at least the smallest.
    int chosen = kSkinSizes[0];
    for (int size : kSkinSizes)
        if (static_cast<long long>(size) * 96 <= static_cast<long long>(dpi) * 100) chosen = size;
    return chosen;
}

int GateEditor::wantedSize(HWND parent) const {
    const int choice = readEditorSizeChoice();
    if (choice != 0) return choice;
    // While open, the scale the host last reported, if any; else the
    // window's (or, closed, the screen's).
    return editorSizeForDpi(window && followedDpi ? followedDpi : displayDpiOf(parent));
}

bool GateEditor::hostCanResize() {
    // Asked once per editor: hosts answer it the same way every time.
    if (resizeAnswer == kResizeUnknown) resizeAnswer = gate->canHostDo("sizeWindow") ? kResizeYes : kResizeNo;
    return resizeAnswer == kResizeYes;
}

void GateEditor::changeSize(int percent) {
    if (!window || percent == scale || !isEditorSize(percent)) return;
    // The host must give its frame the new size first; a host that cannot
    // or will not keeps the editor as it is until it is opened again. A host
    // may ask for effEditGetRect while it resizes: it hears the new size.
    const int shown = scale;
    scale = percent;
    updateRect();
    if (!hostCanResize() || !gate->sizeWindow(rect.right, rect.bottom)) {
        if (window) {
            scale = shown;
            updateRect();
        }
        return;
    }
    if (!window) return;  // the host closed the editor from inside the call
    rebuildAt(percent);
}

void GateEditor::rebuildAt(int percent) {
    // Whatever is under way in a control ends with it.
    if (activeInlineEdit) DestroyWindow(activeInlineEdit);
    if (GetCapture()) ReleaseCapture();
    endAllGestures();
    if (!window) return;  // the host closed the editor when it heard of the gestures' end
    for (int left = 1000; left > 0; --left) {
        HWND child = GetWindow(window, GW_CHILD);
        if (!child) break;
        DestroyWindow(child);
    }
    releaseEditorArt(art);

    scale = percent;
    updateRect();
    kitSetScale(window, scale);
    SetWindowPos(window, nullptr, 0, 0, rect.right, rect.bottom, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    loadEditorArt(art, scale);
    createControls();
    setLight(kIdClipLightL, kLightOff);
    setLight(kIdClipLightR, kLightOff);
    gate->editorMemory.clipShown[0] = gate->editorMemory.clipShown[1] = 0;
    setEditorSliderRanges(window);
    refreshControls(0);
    refreshMeters();
    InvalidateRect(window, nullptr, TRUE);
}

void GateEditor::followDisplay(int dpi) {
    if (dpi <= 0) return;
    followedDpi = dpi;
    if (readEditorSizeChoice() != 0) return;
    changeSize(editorSizeForDpi(dpi));
}

void GateEditor::runSizeMenu(int x, int y) {
    HMENU sizes = CreatePopupMenu();
    HMENU menu = CreatePopupMenu();
    if (!sizes || !menu) {
        if (sizes) DestroyMenu(sizes);
        if (menu) DestroyMenu(menu);
        return;
    }
    const int choice = readEditorSizeChoice();
    AppendMenuA(sizes, MF_STRING | (choice == 0 ? MF_CHECKED : 0), kMenuSizeFollow, "Follow the display");
    AppendMenuA(sizes, MF_SEPARATOR, 0, nullptr);
    for (int i = 0; i < kSkinSizeCount; ++i) {
        char text[16];
        std::snprintf(text, sizeof(text), "%d %%", kSkinSizes[i]);
        AppendMenuA(sizes, MF_STRING | (choice == kSkinSizes[i] ? MF_CHECKED : 0), kMenuSizeFirst + i, text);
    }
    // Where the host cannot change the frame, say when a new size shows.
    const int wanted = wantedSize(systemWindow ? static_cast<HWND>(systemWindow) : nullptr);
    if (!hostCanResize() || wanted != scale) {
        AppendMenuA(sizes, MF_SEPARATOR, 0, nullptr);
        AppendMenuA(sizes, MF_STRING | MF_GRAYED, 0, "A new size shows when the editor is next opened");
    }
    AppendMenuA(menu, MF_POPUP, reinterpret_cast<UINT_PTR>(sizes), "Editor size");

    POINT at = {x, y};
    ClientToScreen(window, &at);
    const UINT command = TrackPopupMenu(menu, TPM_LEFTALIGN | TPM_TOPALIGN | TPM_RIGHTBUTTON | TPM_RETURNCMD, at.x,
                                        at.y, 0, window, nullptr);
    DestroyMenu(menu);  // and the size submenu with it
    if (command == 0 || !window) return;

    const int percent = command == kMenuSizeFollow ? 0 : kSkinSizes[command - kMenuSizeFirst];
    writeEditorSizeChoice(percent);
    changeSize(wantedSize(systemWindow ? static_cast<HWND>(systemWindow) : nullptr));
}

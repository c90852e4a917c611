// Drives the presets subsystem's modal dialogs and menus while their modal
// loops run: a thread timer, dispatched by every modal loop, works through a
// list of steps; each step looks at the windows of this thread and acts by
// posting messages, so that the step returns before anything modal starts.
// A step that waits too long fails the test and ends every open dialog and
// menu, so a broken test never hangs.
#pragma once

#include <gtest/gtest.h>
#include <windows.h>

#include <commctrl.h>

#include <cstring>
#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "controls/module.h"
#include "presets/preset_library.h"
#include "resources/resource_ids.h"
#include "support/preset_test_support.h"

namespace presetui {

// --- Windows of this thread -------------------------------------------------------

struct WindowSearch {
    const char* className;
    std::vector<HWND> found;
};

inline BOOL CALLBACK collectWindow(HWND window, LPARAM data) {
    WindowSearch* s = reinterpret_cast<WindowSearch*>(data);
    char name[64] = {};
    GetClassNameA(window, name, sizeof name);
    if (strcmp(name, s->className) == 0 && IsWindowVisible(window)) s->found.push_back(window);
    return TRUE;
}

inline std::vector<HWND> threadWindows(const char* className) {
    WindowSearch search{className, {}};
    EnumThreadWindows(GetCurrentThreadId(), collectWindow, (LPARAM)&search);
    return search.found;
}

inline std::string windowText(HWND window) {
    char text[1024] = {};
    GetWindowTextA(window, text, sizeof text);
    return text;
}

// The visible dialog with exactly this title, or null.
inline HWND findDialog(const std::string& title) {
    for (HWND dialog : threadWindows("#32770"))
        if (windowText(dialog) == title) return dialog;
    return nullptr;
}

// The visible popup menu windows, outermost first.
inline std::vector<HWND> menuWindows() { return threadWindows("#32768"); }

inline void press(HWND dialog, int id) {
    PostMessageA(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), (LPARAM)GetDlgItem(dialog, id));
}

inline std::string itemText(HWND dialog, int id) {
    char text[1024] = {};
    GetDlgItemTextA(dialog, id, text, sizeof text);
    return text;
}

// --- Menus ----------------------------------------------------------------------------

struct MenuEntry {
    std::string text;      // "-" for a separator
    UINT id = 0;
    bool grayed = false;
    bool checked = false;
    bool radio = false;
    std::vector<MenuEntry> submenu;
};

inline std::vector<MenuEntry> readMenu(HMENU menu) {
    std::vector<MenuEntry> entries;
    const int count = GetMenuItemCount(menu);
    for (int i = 0; i < count; ++i) {
        char text[512] = {};
        MENUITEMINFOA info = {};
        info.cbSize = sizeof info;
        info.fMask = MIIM_FTYPE | MIIM_STATE | MIIM_ID | MIIM_SUBMENU | MIIM_STRING;
        info.dwTypeData = text;
        info.cch = sizeof text;
        GetMenuItemInfoA(menu, (UINT)i, TRUE, &info);
        MenuEntry entry;
        entry.text = (info.fType & MFT_SEPARATOR) ? "-" : text;
        entry.id = info.hSubMenu ? 0 : info.wID;
        entry.grayed = (info.fState & MFS_GRAYED) != 0;
        entry.checked = (info.fState & MFS_CHECKED) != 0;
        entry.radio = (info.fType & MFT_RADIOCHECK) != 0;
        if (info.hSubMenu) entry.submenu = readMenu(info.hSubMenu);
        entries.push_back(entry);
    }
    return entries;
}

// An item text as the menu shows it: "&&" is one "&", a single "&" only
// marks the mnemonic and is not shown.
inline std::string shownMenuText(const std::string& text) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '&') {
            out += text[i];
        } else if (i + 1 < text.size() && text[i + 1] == '&') {
            out += '&';
            ++i;
        }
    }
    return out;
}

// "Text" per item as shown (see shownMenuText), "Text{...}" for a submenu,
// "-" for separators, a "*" before a checked item and a "~" before a grayed one.
inline std::string describeMenu(const std::vector<MenuEntry>& entries) {
    std::string out;
    for (size_t i = 0; i < entries.size(); ++i) {
        const MenuEntry& e = entries[i];
        if (i) out += "|";
        if (e.checked) out += "*";
        if (e.grayed && e.text != "-") out += "~";
        out += shownMenuText(e.text);
        if (!e.submenu.empty()) out += "{" + describeMenu(e.submenu) + "}";
    }
    return out;
}

inline HMENU shownMenu(HWND menuWindow) {
    return (HMENU)SendMessageA(menuWindow, MN_GETHMENU, 0, 0);
}

// Keys for the open popup menu: `downs` times down from nothing selected
// lands on the downs-th item that is not a separator.
inline void menuKey(UINT key) {
    std::vector<HWND> menus = menuWindows();
    HWND target = menus.empty() ? nullptr : menus.back();
    PostMessageA(target, WM_KEYDOWN, key, 0);
    PostMessageA(target, WM_KEYUP, key, 0xC0000000);
}

// --- Tree ----------------------------------------------------------------------------

inline std::string nodeText(HWND tree, HTREEITEM item) {
    char text[256] = {};
    TVITEMA tvi = {};
    tvi.mask = TVIF_TEXT;
    tvi.hItem = item;
    tvi.pszText = text;
    tvi.cchTextMax = sizeof text;
    TreeView_GetItem(tree, &tvi);
    return text;
}

inline LPARAM nodeData(HWND tree, HTREEITEM item) {
    TVITEMA tvi = {};
    tvi.mask = TVIF_PARAM;
    tvi.hItem = item;
    TreeView_GetItem(tree, &tvi);
    return tvi.lParam;
}

// "Root[Bank[a,b],c]": node texts with children in brackets.
inline std::string describeTree(HWND tree, HTREEITEM first = TVI_ROOT) {
    std::string out;
    HTREEITEM item = first == TVI_ROOT ? TreeView_GetRoot(tree) : TreeView_GetChild(tree, first);
    for (bool any = false; item; item = TreeView_GetNextSibling(tree, item), any = true) {
        if (any) out += ",";
        out += nodeText(tree, item);
        if (TreeView_GetChild(tree, item)) out += "[" + describeTree(tree, item) + "]";
    }
    return out;
}

// The first node (depth first) with this text, or null.
inline HTREEITEM findNode(HWND tree, const std::string& text, HTREEITEM parent = TVI_ROOT) {
    HTREEITEM item = parent == TVI_ROOT ? TreeView_GetRoot(tree) : TreeView_GetChild(tree, parent);
    for (; item; item = TreeView_GetNextSibling(tree, item)) {
        if (nodeText(tree, item) == text) return item;
        if (HTREEITEM inner = findNode(tree, text, item)) return inner;
    }
    return nullptr;
}

inline std::string selectedText(HWND tree) {
    HTREEITEM item = TreeView_GetSelection(tree);
    return item ? nodeText(tree, item) : std::string("<none>");
}

inline LPARAM pointOnNode(HWND tree, HTREEITEM item) {
    TreeView_EnsureVisible(tree, item);
    RECT rect = {};
    TreeView_GetItemRect(tree, item, &rect, TRUE);
    return MAKELPARAM((rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2);
}

// A right-button press on the node, as the mouse gives it.
inline void rightClickNode(HWND tree, HTREEITEM item) {
    const LPARAM at = pointOnNode(tree, item);
    POINT screen = {(short)LOWORD(at), (short)HIWORD(at)};
    ClientToScreen(tree, &screen);
    SetCursorPos(screen.x, screen.y);
    SendMessageA(tree, WM_RBUTTONDOWN, MK_RBUTTON, at);
}

inline void doubleClickNode(HWND tree, HTREEITEM item) {
    TreeView_SelectItem(tree, item);
    const LPARAM at = pointOnNode(tree, item);
    SendMessageA(tree, WM_LBUTTONDBLCLK, MK_LBUTTON, at);
}

// --- Common file dialogs -------------------------------------------------------------

// The file-name field of the explorer-style dialog (combo box cmb13 or
// edit field edt1).
inline HWND fileNameField(HWND dialog) {
    HWND field = GetDlgItem(dialog, 0x47c);
    return field ? field : GetDlgItem(dialog, 0x480);
}

// --- The step runner -----------------------------------------------------------------

class Script {
public:
    using Step = std::function<bool()>;  // true when the step is done

    // `waitTicks`: how many 10 ms ticks a step may wait before the script
    // gives up.
    explicit Script(int waitTicks = 500) : limit(waitTicks) {}
    ~Script() { stop(); }

    Script& then(Step step) {
        steps.push_back(std::move(step));
        return *this;
    }
    // Waits for the dialog with this title, then runs `act` on it once.
    Script& onDialog(const std::string& title, std::function<void(HWND)> act) {
        return then([title, act]() {
            HWND dialog = findDialog(title);
            if (!dialog) return false;
            act(dialog);
            return true;
        });
    }
    // Waits for the popup menu, then runs `act` with the outermost menu.
    Script& onMenu(std::function<void(HMENU)> act) {
        return then([act]() {
            std::vector<HWND> menus = menuWindows();
            if (menus.empty()) return false;
            act(shownMenu(menus.front()));
            return true;
        });
    }
    // Waits until the submenu level `depth` (0 outermost) is shown.
    Script& waitMenuDepth(size_t depth) {
        return then([depth]() { return menuWindows().size() > depth; });
    }
    Script& keys(std::vector<UINT> list) {
        return then([list]() {
            if (menuWindows().empty()) return false;
            for (UINT key : list) menuKey(key);
            return true;
        });
    }

    void start() {
        active = this;
        timer = SetTimer(nullptr, 0, 10, &Script::tick);
    }
    void stop() {
        if (timer) KillTimer(nullptr, timer);
        timer = 0;
        if (active == this) active = nullptr;
    }
    bool finished() const { return steps.empty() && !failed; }
    size_t remaining() const { return steps.size(); }

private:
    static void CALLBACK tick(HWND, UINT, UINT_PTR, DWORD) {
        Script* self = active;
        if (!self || self->busy) return;
        self->busy = true;
        if (!self->steps.empty()) {
            if (self->steps.front()()) {
                self->steps.pop_front();
                self->waited = 0;
            } else if (++self->waited > self->limit) {
                ADD_FAILURE() << "a scripted step waited in vain; " << self->steps.size()
                              << " steps left";
                self->failed = true;
                self->steps.clear();
                rescue();
            }
        }
        self->busy = false;
    }
    static void rescue() {
        EndMenu();
        for (HWND dialog : threadWindows("#32770")) EndDialog(dialog, 0);
    }

    static inline Script* active = nullptr;
    std::deque<Step> steps;
    UINT_PTR timer = 0;
    int limit;
    int waited = 0;
    bool busy = false;
    bool failed = false;
};

// --- The fixture ---------------------------------------------------------------------

// A library over a library file in a scratch folder, owned by a stand-in
// editor window, with every message box recorded and answered.
class PresetUiTest : public ::testing::Test {
protected:
    void SetUp() override {
        moduleInstance = GetModuleHandleA(nullptr);
        INITCOMMONCONTROLSEX controls = {sizeof controls, ICC_TREEVIEW_CLASSES};
        InitCommonControlsEx(&controls);
        library = new PresetLibrary(moduleInstance, editor.window(), kPresetDisplayName);
        libraryFile = folder.file(kLibraryFileName);
        library->model().loadLibrary(library->files(), kPresetIdentity, libraryFile.c_str());
        boxes.defaultAnswer = IDNO;
    }
    void TearDown() override { delete library; }

    // Appends a preset with the next id; returns its id.
    int32_t add(const char* name, const char* bank, const char* data = "1,2,3,4,5,6,7,8,9,10,11,12,13,14",
                int32_t version = 3) {
        PresetRecord* record = makePresetRecord(name, bank, data, version);
        library->model().appendWithNewId(record);
        return record->id;
    }
    PresetRecord* byName(const char* name) const {
        for (int32_t i = 0; i < library->model().presets().count(); ++i)
            if (strcmp(library->model().presets().at(i)->name, name) == 0) return library->model().presets().at(i);
        return nullptr;
    }
    // The library file's value, or "<missing>".
    std::string stored(const char* section, const char* key) const {
        return profileValue(libraryFile, section, key);
    }
    std::vector<std::string> order() const { return livePresetOrder(library->model()); }

    HWND manager() const { return library->managerWindow(); }
    HWND tree() const { return library->treeWindow(); }
    std::string managerTitle() const { return std::string(kPresetDisplayName) + " Preset Manager"; }

    // Runs the manager with the script; checks the script ran to its end.
    int runManager(Script& script) {
        script.start();
        const int result = library->showPresetManager();
        script.stop();
        EXPECT_TRUE(script.finished()) << script.remaining() << " steps left";
        return result;
    }

    PresetTempFolder folder;
    PresetFakeEditor editor;
    PresetMessageRecorder boxes;
    PresetLibrary* library = nullptr;
    std::string libraryFile;
};

}  // namespace presetui

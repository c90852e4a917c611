// The Preset Manager: a modal dialog with a tree of banks and presets in
// which the user adds, updates, renames, deletes, moves, imports and exports
// presets. It edits the live list (the copies made by makeBackup); Save
// writes the library file, Cancel and a "No" to the save question put the
// untouched presets back.
#include <windows.h>

#include <commctrl.h>
#include <cderr.h>
#include <commdlg.h>

#include <cstring>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "platform/message_box.h"
#include "presets/preset_dialogs.h"
#include "presets/preset_library.h"
#include "presets/preset_text.h"
#include "resources/resource_ids.h"

namespace {

// Window property of the tree holding its own window procedure while our
// subclass procedure is installed.
constexpr const char* kOldProcProperty = "oldproc";
// Window property of the dialog set when makeBackup failed: the live list is
// then the only list, and nothing may be exchanged back.
constexpr const char* kNoBackupProperty = "presetui.nobackup";
// Window property of the dialog set once it is being left through leave():
// a manager destroyed without it went with its owner window.
constexpr const char* kLeftProperty = "presetui.left";

constexpr int kFileDialogPathSize = 260;

// Images of the tree's image list, in the order the icons are added.
constexpr int kImagePlugin = 0;
constexpr int kImagePreset = 1;
constexpr int kImageBank = 2;
constexpr int kImageBankOpen = 3;

PresetLibrary* libraryOf(HWND dialog) {
    return reinterpret_cast<PresetLibrary*>(GetWindowLongPtrA(dialog, DWLP_USER));
}

int ask(HWND owner, const PresetLibrary& library, const std::string& text, UINT buttons) {
    return pluginMessageBox(owner, text.c_str(), library.caption(), buttons | MB_ICONQUESTION);
}

LPARAM itemData(HWND tree, HTREEITEM item) {
    TVITEMA tvi = {};
    tvi.mask = TVIF_PARAM;
    tvi.hItem = item;
    return TreeView_GetItem(tree, &tvi) ? tvi.lParam : 0;
}

HTREEITEM insertNode(HWND tree, HTREEITEM parent, HTREEITEM after, const char* text, LPARAM data,
                     int image, int selectedImage) {
    TVINSERTSTRUCTA insert = {};
    insert.hParent = parent;
    insert.hInsertAfter = after;
    insert.item.mask = TVIF_TEXT | TVIF_PARAM | TVIF_IMAGE | TVIF_SELECTEDIMAGE;
    insert.item.pszText = const_cast<char*>(text);
    insert.item.lParam = data;
    insert.item.iImage = image;
    insert.item.iSelectedImage = selectedImage;
    return (HTREEITEM)SendMessageA(tree, TVM_INSERTITEMA, 0, (LPARAM)&insert);
}

HICON loadIcon(HINSTANCE instance, int id, int width, int height) {
    return (HICON)LoadImageA(instance, MAKEINTRESOURCEA(id), IMAGE_ICON, width, height, 0);
}

HIMAGELIST createImageList(HINSTANCE instance) {
    const int width = GetSystemMetrics(SM_CXSMICON);
    const int height = GetSystemMetrics(SM_CYSMICON);
    HIMAGELIST images = ImageList_Create(width, height, ILC_MASK | ILC_COLOR32, 9, 1);
    if (!images) return nullptr;
    static const int kIcons[] = {IDI_PLUGIN, IDI_PRESET, IDI_FOLDER_CLOSED, IDI_FOLDER_OPEN};
    for (int id : kIcons) {
        HICON icon = loadIcon(instance, id, width, height);
        // A missing icon still takes its place, so later indexes stay right.
        if (!icon || ImageList_AddIcon(images, icon) < 0) {
            HICON blank = CreateIcon(instance, 1, 1, 1, 1, (const BYTE*)"\xff", (const BYTE*)"\x00");
            if (blank) {
                ImageList_AddIcon(images, blank);
                DestroyIcon(blank);
            }
        }
        if (icon) DestroyIcon(icon);
    }
    return images;
}

// Initial folder of a file dialog: the library file's folder, as long as no
// dialog of that kind has succeeded yet.
void initialFolder(const PresetLibrary& library, int successes, char (&folder)[MAX_PATH]) {
    folder[0] = '\0';
    if (successes > 0 || library.model().libraryPath()[0] == '\0') return;
    copyPresetText(folder, sizeof folder, library.model().libraryPath());
    char* slash = strrchr(folder, '\\');
    if (slash) *slash = '\0';
}

// Runs the open or save dialog; true with the chosen path. A dialog that
// cannot open says so; a cancel says nothing.
bool runFileDialog(HWND owner, PresetLibrary& library, bool save, const char* title,
                   char (&path)[kFileDialogPathSize]) {
    char folder[MAX_PATH];
    initialFolder(library, save ? library.saveDialogCount() : library.openDialogCount(), folder);
    OPENFILENAMEA ofn = {};
    ofn.lStructSize = sizeof ofn;
    ofn.hwndOwner = owner;
    ofn.hInstance = library.instance();
    ofn.lpstrFilter = "Preset Files (*.ini)\0*.ini\0All Files (*.*)\0*.*\0";
    ofn.nFilterIndex = 1;
    ofn.lpstrFile = path;
    ofn.nMaxFile = kFileDialogPathSize;
    ofn.lpstrInitialDir = folder[0] ? folder : nullptr;
    ofn.lpstrTitle = title;
    ofn.Flags = OFN_EXPLORER | OFN_PATHMUSTEXIST | OFN_HIDEREADONLY;
    if (save) ofn.Flags |= OFN_OVERWRITEPROMPT;
    BOOL chosen = save ? GetSaveFileNameA(&ofn) : GetOpenFileNameA(&ofn);
    if (chosen) {
        if (save)
            library.countSaveDialog();
        else
            library.countOpenDialog();
        return true;
    }
    if (CommDlgExtendedError() == CDERR_DIALOGFAILURE)
        pluginMessageBox(owner, "Unable to open file dialog.", library.caption(), MB_OK | MB_ICONERROR);
    return false;
}

// Leaves the dialog with `result`. `save`: write the library file first;
// `restore`: put the untouched presets back afterwards.
void leave(HWND dialog, PresetLibrary& library, INT_PTR result, bool save, bool restore) {
    SetPropA(dialog, kLeftProperty, (HANDLE)1);
    if (save) library.saveLibraryFile();
    EndDialog(dialog, result);
    if (restore && !GetPropA(dialog, kNoBackupProperty)) library.model().restoreBackup();
}

// The close box, Escape and the system menu; also a double click (with the
// preset's id as result). False when the user chose to stay.
bool leaveAsking(HWND dialog, PresetLibrary& library, INT_PTR result) {
    if (!library.model().modified()) {
        leave(dialog, library, result, false, false);
        return true;
    }
    switch (ask(dialog, library, "Save changes before exiting the Preset Manager?", MB_YESNOCANCEL)) {
    case IDYES:
        leave(dialog, library, result, true, false);
        return true;
    case IDNO:
        leave(dialog, library, result, false, true);
        return true;
    default:
        return false;
    }
}

// A bank name with ASCII letters folded to lower case, as banks compare.
std::string foldedBank(const char* bank) {
    std::string folded(bank);
    for (char& c : folded)
        if (c >= 'A' && c <= 'Z') c = (char)(c - 'A' + 'a');
    return folded;
}

bool listEmpty(const PresetLibrary& library) {
    return library.model().presets().empty();
}

// --- Commands -------------------------------------------------------------------

void importPresets(HWND dialog, PresetLibrary& library) {
    char path[kFileDialogPathSize] = {};
    if (!runFileDialog(dialog, library, false, "Import Preset(s)", path)) return;
    if (!library.importAndReport(path)) return;
    library.model().setModified();
    library.rebuildTree();
}

void exportPresets(HWND dialog, PresetLibrary& library) {
    PresetSelection selection = library.treeSelection();
    const char* proposal = nullptr;
    const char* title = nullptr;
    switch (selection.kind) {
    case PresetSelectionKind::Root:
        proposal = library.model().displayName();
        title = "Export all presets";
        break;
    case PresetSelectionKind::Bank:
        proposal = selection.bank;
        title = "Export preset bank";
        break;
    case PresetSelectionKind::Preset:
        proposal = library.model().presetName(selection.presetId);
        title = "Export preset";
        break;
    case PresetSelectionKind::None:
        break;
    }
    if (!proposal) return;
    char path[kFileDialogPathSize] = {};
    copyPresetText(path, sizeof path, proposal);
    appendPresetText(path, sizeof path, ".ini");
    PresetModel::sanitiseFileName(path);
    if (!runFileDialog(dialog, library, true, title, path)) return;
    library.exportAndReport(library.model().identity(), path, selection);
}

void updatePreset(HWND dialog, PresetLibrary& library) {
    PresetSelection selection = library.treeSelection();
    if (selection.kind != PresetSelectionKind::Preset) return;
    PresetRecord* record = library.model().findPreset(selection.presetId);
    if (!record) return;
    std::string question = formatText(
        "Would you like to update the stored parameters for\nthe \"%s\" preset with the current "
        "settings?",
        record->name);
    if (ask(dialog, library, question, MB_YESNO) != IDYES) return;
    char* settings = library.requestEditorSettings();
    if (!settings) return;  // no editor to answer: the stored settings stay
    // The version stays: a preset read from a file keeps its number.
    releasePresetText(record->data);
    record->data = settings;
    // A confirmed update is a change like any other: leaving asks to save it.
    library.model().setModified();
}

void deleteSelection(HWND dialog, PresetLibrary& library) {
    PresetSelection selection = library.treeSelection();
    PresetModel& model = library.model();
    PresetList* list = &model.presets();
    switch (selection.kind) {
    case PresetSelectionKind::Root: {
        std::string question = formatText(
            "Are you sure you want to delete ALL the %s banks and presets?", model.displayName());
        if (ask(dialog, library, question, MB_YESNO) != IDYES) break;
        if (list->count() > 0) model.setModified();
        for (int32_t i = list->count() - 1; i >= 0; --i) list->erase(i);
        library.rebuildTree();
        break;
    }
    case PresetSelectionKind::Bank: {
        std::string question = formatText(
            "Do you want to delete the %s preset bank \"%s\"?\nAll presets contained in this bank "
            "will be lost.",
            model.displayName(), selection.bank);
        if (ask(dialog, library, question, MB_YESNO) != IDYES) break;
        for (int32_t i = list->count() - 1; i >= 0; --i)
            if (presetTextEqualFolded(list->at(i)->bank, selection.bank)) list->erase(i);
        model.setModified();
        library.rebuildTree();  // leaves the root selected
        break;
    }
    case PresetSelectionKind::Preset: {
        int32_t index = list->indexOfId(selection.presetId);
        if (index < 0) break;
        std::string question = formatText("Do you want to delete the %s preset \"%s\"?",
                                          model.displayName(), list->at(index)->name);
        if (ask(dialog, library, question, MB_YESNO) != IDYES) break;
        list->erase(index);
        model.setModified();
        HWND tree = library.treeWindow();
        HTREEITEM node = TreeView_GetSelection(tree);
        // With a next sibling only the node goes and the tree moves the
        // selection; the last preset of a bank takes its bank node along.
        if (node && TreeView_GetNextSibling(tree, node))
            TreeView_DeleteItem(tree, node);
        else
            library.rebuildTree();
        SetFocus(tree);
        break;
    }
    case PresetSelectionKind::None:
        break;
    }
    library.applyEnableRules();
}

// --- Right-click menu -------------------------------------------------------------

// Appends the separator and "Move Preset" for the selected preset. The bank
// items are numbered from kMenuItemIdFirst in menu order; `banks` gets, for
// each number, the id of the preset whose bank the item names.
void appendMoveMenu(HMENU popup, const PresetLibrary& library, const PresetRecord& preset,
                    std::vector<int32_t>& banks) {
    banks.clear();
    HMENU move = CreatePopupMenu();
    if (!move) return;
    if (preset.bank[0] != '\0') AppendMenuA(move, MF_STRING, kCmdMoveToRoot, "to Root");
    AppendMenuA(move, MF_STRING, kCmdMoveToNewBank, "to New Bank...");
    // Each bank once, without regard to case, its own bank left out.
    std::unordered_set<std::string> offered;
    offered.insert(foldedBank(preset.bank));
    bool separated = false;
    const PresetList* list = &library.model().presets();
    const int32_t capacity = library.menuCapacity();
    for (int32_t i = 0; i < list->count() && (int32_t)banks.size() < capacity; ++i) {
        const PresetRecord* record = list->at(i);
        if (record->bank[0] == '\0' || !offered.insert(foldedBank(record->bank)).second) continue;
        if (!separated) {
            AppendMenuA(move, MF_SEPARATOR, 0, nullptr);
            separated = true;
        }
        // Choosing the item moves the preset into the bank of this record.
        const UINT number = (UINT)(kMenuItemIdFirst + (int)banks.size());
        if (AppendMenuA(move, MF_STRING, number, presetMenuText(record->bank).c_str()))
            banks.push_back(record->id);
    }
    AppendMenuA(popup, MF_SEPARATOR, 0, nullptr);
    if (!AppendMenuA(popup, MF_POPUP | MF_STRING, (UINT_PTR)move, "Move Preset")) {
        DestroyMenu(move);
        banks.clear();
    }
}

void showContextMenu(HWND dialog, PresetLibrary& library) {
    HMENU bar = LoadMenuA(library.instance(), MAKEINTRESOURCEA(IDM_PRESET_MANAGER));
    if (!bar) return;
    HMENU popup = GetSubMenu(bar, 0);
    if (!popup) {
        DestroyMenu(bar);
        return;
    }
    library.applyEnableRules(popup);
    PresetSelection selection = library.treeSelection();
    PresetRecord* preset = selection.kind == PresetSelectionKind::Preset
                               ? library.model().findPreset(selection.presetId)
                               : nullptr;
    std::vector<int32_t> banks;
    if (preset) appendMoveMenu(popup, library, *preset, banks);

    DWORD where = GetMessagePos();
    int command = (int)TrackPopupMenu(popup, TPM_RETURNCMD | TPM_RIGHTBUTTON | TPM_LEFTALIGN,
                                      (short)LOWORD(where), (short)HIWORD(where), 0, dialog, nullptr);
    DestroyMenu(bar);  // with the popup and the "Move Preset" submenu

    if (command == 0) return;
    const int64_t bankIndex = (int64_t)command - kMenuItemIdFirst;
    const bool toBank = bankIndex >= 0 && bankIndex < (int64_t)banks.size();
    if (command == kCmdMoveToRoot || command == kCmdMoveToNewBank || toBank) {
        if (!preset) return;
        const int32_t id = preset->id;
        if (command == kCmdMoveToRoot) {
            preset->bank[0] = '\0';
        } else if (command == kCmdMoveToNewBank) {
            char* bank = library.runNewBankDialog(dialog);
            if (!bank) return;
            // The list does not change while the dialog runs, but look the
            // record up again rather than trust a pointer across it.
            preset = library.model().findPreset(id);
            if (preset) copyPresetText(preset->bank, sizeof preset->bank, bank);
            releasePresetText(bank);
            if (!preset) return;
        } else {
            const PresetRecord* target = library.model().findPreset(banks[(size_t)bankIndex]);
            if (!target) return;
            memcpy(preset->bank, target->bank, sizeof preset->bank);
        }
        library.rebuildTree();
        library.selectPresetInTree(id);
        library.model().setModified();
        if (command == kCmdMoveToNewBank) SetFocus(library.treeWindow());
        return;
    }
    // The items of the menu resource act like the buttons with their ids.
    SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(command, BN_CLICKED), 0);
}

// --- The tree's subclass --------------------------------------------------------

LRESULT CALLBACK treeSubclassProc(HWND tree, UINT message, WPARAM wParam, LPARAM lParam) {
    WNDPROC previous = reinterpret_cast<WNDPROC>(GetPropA(tree, kOldProcProperty));
    if (!previous) return DefWindowProcA(tree, message, wParam, lParam);
    switch (message) {
    case WM_RBUTTONDOWN:
        // Select the node under the mouse as a left press would, then let the
        // dialog open its menu once the tree has finished with the click.
        SendMessageA(tree, WM_LBUTTONDOWN, wParam, lParam);
        PostMessageA(GetParent(tree), kMsgTreeContextMenu, wParam, lParam);
        return 0;
    case WM_DESTROY:
        SetWindowLongPtrA(tree, GWLP_WNDPROC, (LONG_PTR)previous);
        RemovePropA(tree, kOldProcProperty);
        return CallWindowProcA(previous, tree, message, wParam, lParam);
    default:
        return CallWindowProcA(previous, tree, message, wParam, lParam);
    }
}

void subclassTree(HWND tree) {
    LONG_PTR previous = GetWindowLongPtrA(tree, GWLP_WNDPROC);
    if (!previous || !SetPropA(tree, kOldProcProperty, (HANDLE)previous)) return;
    SetWindowLongPtrA(tree, GWLP_WNDPROC, (LONG_PTR)treeSubclassProc);
}

// --- Dialog messages --------------------------------------------------------------

void initManager(HWND dialog, PresetLibrary& library) {
    library.setManagerWindow(dialog);
    if (!library.model().makeBackup()) {
        SetPropA(dialog, kNoBackupProperty, (HANDLE)1);
        pluginMessageBox(dialog, "Failed to create backup preset list, changes can not be cancelled!",
                         library.caption(), MB_OK | MB_ICONERROR);
    }
    SetWindowTextA(dialog, formatText("%s Preset Manager", library.model().displayName()).c_str());
    // A shared icon belongs to the system; the window keeps it without a release.
    HICON small = (HICON)LoadImageA(library.instance(), MAKEINTRESOURCEA(IDI_PLUGIN), IMAGE_ICON,
                                    GetSystemMetrics(SM_CXSMICON), GetSystemMetrics(SM_CYSMICON),
                                    LR_SHARED);
    if (small) SendMessageA(dialog, WM_SETICON, ICON_SMALL, (LPARAM)small);
    PresetLibrary::centreOnParent(dialog);

    library.setTreeWindow(GetDlgItem(dialog, IDC_PM_TREE));
    if (library.treeWindow()) {
        subclassTree(library.treeWindow());
        HIMAGELIST images = createImageList(library.instance());
        if (images) TreeView_SetImageList(library.treeWindow(), images, TVSIL_NORMAL);
        library.rebuildTree();
        const int32_t current = library.model().currentPresetId();
        if (current >= 0) library.selectPresetInTree(current);
    }
    library.applyEnableRules();
    if (library.treeWindow()) SetFocus(library.treeWindow());
}

void onCommand(HWND dialog, PresetLibrary& library, int command) {
    switch (command) {
    case IDOK:  // Save, also the Enter key
        leave(dialog, library, 0, true, false);
        break;
    case IDCANCEL:  // Close: close box, system menu, Escape
        leaveAsking(dialog, library, 0);
        break;
    case IDC_PM_CANCEL:
        leave(dialog, library, 0, false, true);
        break;
    case IDC_PM_IMPORT:
        importPresets(dialog, library);
        break;
    case IDC_PM_ADD:
        library.runAddDialog(dialog);
        SetFocus(library.treeWindow());
        break;
    case IDC_PM_RENAME:
        library.runRenameDialog(dialog);
        SetFocus(library.treeWindow());
        break;
    case IDC_PM_UPDATE:
        updatePreset(dialog, library);
        break;
    case IDC_PM_DELETE:
        deleteSelection(dialog, library);
        break;
    case IDC_PM_EXPORT:
        exportPresets(dialog, library);
        break;
    default:
        break;
    }
}

// Tree notifications; true when the message was handled with `result`.
bool onTreeNotify(HWND dialog, PresetLibrary& library, const NMHDR& header, LRESULT& result) {
    switch (header.code) {
    case TVN_SELCHANGEDA:
    case TVN_SELCHANGEDW:
        library.applyEnableRules();
        return false;
    case TVN_KEYDOWN: {
        const NMTVKEYDOWN& key = reinterpret_cast<const NMTVKEYDOWN&>(header);
        if (key.wVKey == VK_DELETE && !listEmpty(library))
            PostMessageA(dialog, WM_COMMAND, MAKEWPARAM(IDC_PM_DELETE, BN_CLICKED), 0);
        return false;
    }
    case NM_DBLCLK: {
        PresetSelection selection = library.treeSelection();
        // A root or bank node only opens or closes, as the tree does itself.
        if (selection.kind != PresetSelectionKind::Preset || listEmpty(library)) return false;
        leaveAsking(dialog, library, (INT_PTR)selection.presetId);
        result = TRUE;
        return true;
    }
    default:
        return false;
    }
}

}  // namespace

bool endPresetManager(PresetLibrary& library) {
    HWND dialog = library.managerWindow();
    if (!dialog) return false;
    // The user confirmed every change the live list holds: keep them.
    leave(dialog, library, 0, library.model().modified(), false);
    return true;
}

// --- PresetLibrary: the manager's operations ---------------------------------------

int PresetLibrary::showPresetManager() {
    if (managerWindow_) return 0;
    INITCOMMONCONTROLSEX controls = {sizeof controls, ICC_TREEVIEW_CLASSES};
    InitCommonControlsEx(&controls);
    model_.setModified(false);
    INT_PTR result = DialogBoxParamA(instance_, MAKEINTRESOURCEA(IDD_PRESET_MANAGER), editorWindow_,
                                     managerDialogProc, (LPARAM)this);
    return result > 0 ? (int)result : 0;
}

INT_PTR CALLBACK PresetLibrary::managerDialogProc(HWND dialog, UINT message, WPARAM wParam,
                                                  LPARAM lParam) {
    if (message == WM_INITDIALOG) {
        SetWindowLongPtrA(dialog, DWLP_USER, (LONG_PTR)lParam);
        PresetLibrary* library = reinterpret_cast<PresetLibrary*>(lParam);
        if (library) initManager(dialog, *library);
        return FALSE;  // the focus is on the tree already
    }
    PresetLibrary* library = libraryOf(dialog);
    if (!library) return FALSE;
    switch (message) {
    case WM_COMMAND:
        onCommand(dialog, *library, LOWORD(wParam));
        return TRUE;
    case WM_NOTIFY: {
        const NMHDR* header = reinterpret_cast<const NMHDR*>(lParam);
        if (!header || header->hwndFrom != library->treeWindow()) return FALSE;
        LRESULT result = 0;
        if (!onTreeNotify(dialog, *library, *header, result)) return FALSE;
        SetWindowLongPtrA(dialog, DWLP_MSGRESULT, result);
        return TRUE;
    }
    case kMsgTreeContextMenu:
        showContextMenu(dialog, *library);
        return TRUE;
    case WM_CLOSE:
        SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
        return TRUE;
    case WM_DESTROY: {
        // Destroyed along with its owner (the host's window went first):
        // keep the changes as Save would, since nobody can be asked now.
        if (!GetPropA(dialog, kLeftProperty) && library->model().modified())
            library->saveLibraryFile();
        RemovePropA(dialog, kLeftProperty);
        if (library->treeWindow()) {
            HIMAGELIST images = TreeView_SetImageList(library->treeWindow(), nullptr, TVSIL_NORMAL);
            if (images) ImageList_Destroy(images);
        }
        RemovePropA(dialog, kNoBackupProperty);
        library->setTreeWindow(nullptr);
        library->setManagerWindow(nullptr);
        SetWindowLongPtrA(dialog, DWLP_USER, 0);
        return TRUE;
    }
    default:
        return FALSE;
    }
}

void PresetLibrary::rebuildTree() {
    HWND tree = treeWindow_;
    if (!tree) return;
    TreeView_DeleteAllItems(tree);
    model_.sortPresets();
    std::string rootText = formatText("Available %s presets", model_.displayName());
    HTREEITEM root = insertNode(tree, TVI_ROOT, TVI_FIRST, rootText.c_str(), kRootItemTag,
                                kImagePlugin, kImagePlugin);
    if (!root) return;
    // The bank nodes made here, by their name folded as banks compare (the
    // root's only bank nodes: the tree was emptied above). Appending after
    // the last node made under the root saves the tree a walk to its end.
    std::unordered_map<std::string, HTREEITEM> banks;
    HTREEITEM last = TVI_LAST;
    for (int32_t i = 0; i < model_.presets().count(); ++i) {
        const PresetRecord* record = model_.presets().at(i);
        if (record->bank[0] == '\0') {
            HTREEITEM node = insertNode(tree, root, last, record->name, (LPARAM)record->id, kImagePreset,
                                        kImagePreset);
            if (node) last = node;
            continue;
        }
        const std::string folded = foldedBank(record->bank);
        auto found = banks.find(folded);
        HTREEITEM bank = found == banks.end() ? nullptr : found->second;
        if (!bank) {
            bank = insertNode(tree, root, last, record->bank, kBankItemTag, kImageBank, kImageBankOpen);
            if (bank) {
                banks.emplace(folded, bank);
                last = bank;
            }
        }
        if (bank)
            insertNode(tree, bank, TVI_SORT, record->name, (LPARAM)record->id, kImagePreset,
                       kImagePreset);
    }
    TreeView_Expand(tree, root, TVE_EXPAND);
    TreeView_SelectItem(tree, root);
}

void PresetLibrary::selectPresetInTree(int32_t id) {
    HWND tree = treeWindow_;
    if (!tree) return;
    HTREEITEM root = TreeView_GetRoot(tree);
    if (!root) return;
    for (HTREEITEM child = TreeView_GetChild(tree, root); child;
         child = TreeView_GetNextSibling(tree, child)) {
        LPARAM data = itemData(tree, child);
        if (data == kBankItemTag) {
            for (HTREEITEM preset = TreeView_GetChild(tree, child); preset;
                 preset = TreeView_GetNextSibling(tree, preset)) {
                if (itemData(tree, preset) == (LPARAM)id) {
                    TreeView_SelectItem(tree, preset);
                    return;
                }
            }
        } else if (data == (LPARAM)id) {
            TreeView_SelectItem(tree, child);
            return;
        }
    }
}

void PresetLibrary::applyEnableRules(HMENU menu) {
    const bool any = !listEmpty(*this);
    const PresetSelection selection = treeSelection();
    const bool update = any && selection.kind == PresetSelectionKind::Preset;
    const bool rename = any && (selection.kind == PresetSelectionKind::Preset ||
                                selection.kind == PresetSelectionKind::Bank);
    if (menu) {
        EnableMenuItem(menu, IDM_PM_UPDATE, MF_BYCOMMAND | (update ? MF_ENABLED : MF_GRAYED));
        EnableMenuItem(menu, IDM_PM_DELETE, MF_BYCOMMAND | (any ? MF_ENABLED : MF_GRAYED));
        EnableMenuItem(menu, IDM_PM_RENAME, MF_BYCOMMAND | (rename ? MF_ENABLED : MF_GRAYED));
        return;
    }
    if (!managerWindow_) return;
    EnableWindow(GetDlgItem(managerWindow_, IDC_PM_UPDATE), update);
    EnableWindow(GetDlgItem(managerWindow_, IDC_PM_DELETE), any);
    EnableWindow(GetDlgItem(managerWindow_, IDC_PM_RENAME), rename);
    EnableWindow(GetDlgItem(managerWindow_, IDC_PM_EXPORT), any);
}

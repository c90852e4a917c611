// The three small name dialogs of the presets subsystem (add a preset,
// rename a preset or bank, name a new bank for a move) and the placement
// they share with the Preset Manager.
//
// Each dialog gets the library as its creation parameter and keeps it in the
// dialog's user data; messages that arrive before WM_INITDIALOG find no
// library there and are left to the dialog manager.
#include <windows.h>

#include <cstring>
#include <vector>

#include "platform/message_box.h"
#include "presets/preset_dialogs.h"
#include "presets/preset_library.h"
#include "presets/preset_text.h"
#include "resources/resource_ids.h"

namespace {

PresetLibrary* libraryOf(HWND dialog) {
    return reinterpret_cast<PresetLibrary*>(GetWindowLongPtrA(dialog, DWLP_USER));
}

// The name dialogs running on this thread, innermost last, so that an
// editor that closes can end the ones of its library (endPresetDialogs).
struct RunningNameDialog {
    HWND dialog;
    PresetLibrary* library;
};
std::vector<RunningNameDialog> runningNameDialogs;

PresetLibrary* attachLibrary(HWND dialog, LPARAM lParam) {
    SetWindowLongPtrA(dialog, DWLP_USER, (LONG_PTR)lParam);
    PresetLibrary* library = reinterpret_cast<PresetLibrary*>(lParam);
    if (library) runningNameDialogs.push_back({dialog, library});
    return library;
}

// Every name dialog procedure passes WM_DESTROY here.
void detachLibrary(HWND dialog) {
    for (size_t i = runningNameDialogs.size(); i-- > 0;)
        if (runningNameDialogs[i].dialog == dialog) runningNameDialogs.erase(runningNameDialogs.begin() + i);
    SetWindowLongPtrA(dialog, DWLP_USER, 0);
}

// Field text cut to what the record's 128-byte name and bank fields hold.
void readField(HWND dialog, int id, char (&text)[kPresetTextSize]) {
    text[0] = '\0';
    GetDlgItemTextA(dialog, id, text, (int)kPresetTextSize);
    text[kPresetTextSize - 1] = '\0';
}

void showNameError(HWND dialog, const PresetLibrary& library, const char* text) {
    pluginMessageBox(dialog, text, library.caption(), MB_OK | MB_ICONERROR);
}

// Refuses a name the file cannot hold (checkPresetText: one that reads back
// as a missing key, or one with a line break) with a message; true when
// refused. An empty text is left to the caller, whose message differs.
// `action` begins the message ("Unable to add preset"), `what` names the
// field ("name", "bank name").
bool refuseUnstorable(HWND dialog, const PresetLibrary& library, const char* text,
                      const char* action, const char* what) {
    const PresetTextProblem problem = checkPresetText(text);
    if (problem == PresetTextProblem::None || problem == PresetTextProblem::Empty) return false;
    showNameError(dialog, library,
                  formatText("%s because the %s \"%s\" cannot be kept in the preset file.\n"
                             "Please choose another %s.",
                             action, what, text, what)
                      .c_str());
    return true;
}

// --- Add dialog ---------------------------------------------------------------

void fillBankList(HWND dialog, const PresetLibrary& library) {
    HWND combo = GetDlgItem(dialog, IDC_BANK_FIELD);
    SendMessageA(combo, CB_RESETCONTENT, 0, 0);
    for (int32_t i = 0; i < library.model().presets().count(); ++i) {
        const PresetRecord* record = library.model().presets().at(i);
        if (record->bank[0] == '\0') continue;
        // The combo box searches without regard to case, so drums and Drums
        // are listed once, as spelled by the first of them.
        if (SendMessageA(combo, CB_FINDSTRINGEXACT, (WPARAM)-1, (LPARAM)record->bank) == CB_ERR)
            SendMessageA(combo, CB_ADDSTRING, 0, (LPARAM)record->bank);
    }
}

void addPreset(HWND dialog, PresetLibrary& library) {
    char name[kPresetTextSize];
    char bank[kPresetTextSize];
    readField(dialog, IDC_NAME_FIELD, name);
    readField(dialog, IDC_BANK_FIELD, bank);
    if (name[0] == '\0') {
        showNameError(dialog, library, "Unable to add preset because no name was specified.");
        return;
    }
    if (refuseUnstorable(dialog, library, name, "Unable to add preset", "name") ||
        refuseUnstorable(dialog, library, bank, "Unable to add preset", "bank name"))
        return;
    PresetRecord* record = createPresetRecord();
    if (!record) {
        EndDialog(dialog, IDCANCEL);
        return;
    }
    copyPresetText(record->name, sizeof record->name, name);
    record->data = library.requestEditorSettings();
    record->version = 3;
    if (bank[0] != '\0') copyPresetText(record->bank, sizeof record->bank, bank);
    if (!library.model().appendWithNewId(record)) {
        destroyPresetRecord(record);
        EndDialog(dialog, IDCANCEL);
        return;
    }
    if (library.treeWindow()) {
        library.rebuildTree();
        library.selectPresetInTree(record->id);
    }
    library.model().setCurrentPresetId(record->id);
    library.model().setModified();
    EndDialog(dialog, IDOK);
}

// --- Rename dialog ------------------------------------------------------------

void renameSelection(HWND dialog, PresetLibrary& library) {
    PresetSelection selection = library.treeSelection();
    if (selection.kind != PresetSelectionKind::Bank && selection.kind != PresetSelectionKind::Preset)
        return;
    char name[kPresetTextSize];
    readField(dialog, IDC_NAME_FIELD, name);
    if (name[0] == '\0') {
        showNameError(dialog, library, "Unable to rename preset because you did not specify any name.");
        return;
    }
    if (refuseUnstorable(dialog, library, name, "Unable to rename preset", "name")) return;
    if (selection.kind == PresetSelectionKind::Bank) {
        // Every preset of the old bank moves to the new name, which merges
        // the bank into another one that is already spelled that way.
        for (int32_t i = 0; i < library.model().presets().count(); ++i) {
            PresetRecord* record = library.model().presets().at(i);
            if (presetTextEqualFolded(record->bank, selection.bank))
                copyPresetText(record->bank, sizeof record->bank, name);
        }
        library.rebuildTree();
    } else {
        PresetRecord* record = library.model().findPreset(selection.presetId);
        if (record) copyPresetText(record->name, sizeof record->name, name);
        library.rebuildTree();
        library.selectPresetInTree(selection.presetId);
    }
    library.model().setModified();
    EndDialog(dialog, IDOK);
}

void initRenameDialog(HWND dialog, const PresetLibrary& library) {
    PresetLibrary::centreOnParent(dialog);
    PresetSelection selection = library.treeSelection();
    if (selection.kind == PresetSelectionKind::Bank) {
        SetWindowTextA(dialog, formatText("Rename %s bank", library.model().displayName()).c_str());
        SetDlgItemTextA(dialog, IDC_NAME_FIELD, selection.bank);
    } else if (selection.kind == PresetSelectionKind::Preset) {
        SetWindowTextA(dialog,
                       formatText("Rename %s preset", library.model().displayName()).c_str());
        const char* name = library.model().presetName(selection.presetId);
        SetDlgItemTextA(dialog, IDC_NAME_FIELD, name ? name : "");
    }
}

// --- New-bank dialog ----------------------------------------------------------

void createBank(HWND dialog, PresetLibrary& library) {
    char* text = allocatePresetText(kPresetTextSize - 1);
    if (!text) {
        EndDialog(dialog, 0);
        return;
    }
    memset(text, 0, kPresetTextSize);
    GetDlgItemTextA(dialog, IDC_BANK_FIELD, text, (int)kPresetTextSize);
    text[kPresetTextSize - 1] = '\0';
    if (text[0] == '\0') {
        releasePresetText(text);
        showNameError(dialog, library,
                      "Unable to move preset to new bank because no bank name was specified.");
        return;
    }
    if (refuseUnstorable(dialog, library, text, "Unable to move preset to new bank", "bank name")) {
        releasePresetText(text);
        return;
    }
    EndDialog(dialog, (INT_PTR)text);
}

}  // namespace

// --- Running the dialogs --------------------------------------------------------

void PresetLibrary::runAddDialog(HWND owner) {
    DialogBoxParamA(instance(), MAKEINTRESOURCEA(IDD_ADD_PRESET), owner, addDialogProc,
                    (LPARAM)this);
}

void PresetLibrary::runRenameDialog(HWND owner) {
    DialogBoxParamA(instance(), MAKEINTRESOURCEA(IDD_RENAME_PRESET), owner, renameDialogProc,
                    (LPARAM)this);
}

char* PresetLibrary::runNewBankDialog(HWND owner) {
    INT_PTR result = DialogBoxParamA(instance(), MAKEINTRESOURCEA(IDD_NEW_BANK), owner,
                                     newBankDialogProc, (LPARAM)this);
    // -1 is the dialog manager's own failure, never one of our texts.
    if (result == 0 || result == -1) return nullptr;
    return reinterpret_cast<char*>(result);
}

// --- Dialog procedures ----------------------------------------------------------

namespace {

// What the three name dialogs share once WM_INITDIALOG has attached the
// library: WM_DESTROY detaches it, OK runs the dialog's own action, and
// Cancel ends the dialog with `cancelResult`.
INT_PTR dispatchNameDialog(HWND dialog, UINT message, WPARAM wParam,
                           void (*onOk)(HWND, PresetLibrary&), INT_PTR cancelResult) {
    PresetLibrary* library = libraryOf(dialog);
    if (!library) return FALSE;
    if (message == WM_DESTROY) {
        detachLibrary(dialog);
        return FALSE;
    }
    if (message == WM_COMMAND) {
        switch (LOWORD(wParam)) {
        case IDOK:
            onOk(dialog, *library);
            return TRUE;
        case IDCANCEL:
            EndDialog(dialog, cancelResult);
            return TRUE;
        }
    }
    return FALSE;
}

}  // namespace

INT_PTR CALLBACK PresetLibrary::addDialogProc(HWND dialog, UINT message, WPARAM wParam,
                                              LPARAM lParam) {
    if (message == WM_INITDIALOG) {
        PresetLibrary* library = attachLibrary(dialog, lParam);
        if (!library) return TRUE;
        SetWindowTextA(dialog, formatText("Add %s preset", library->model().displayName()).c_str());
        centreOnParent(dialog);
        fillBankList(dialog, *library);
        return TRUE;  // the dialog manager focuses the first control, the name field
    }
    return dispatchNameDialog(dialog, message, wParam, addPreset, IDCANCEL);
}

INT_PTR CALLBACK PresetLibrary::renameDialogProc(HWND dialog, UINT message, WPARAM wParam,
                                                 LPARAM lParam) {
    if (message == WM_INITDIALOG) {
        PresetLibrary* library = attachLibrary(dialog, lParam);
        if (library) initRenameDialog(dialog, *library);
        return TRUE;
    }
    return dispatchNameDialog(dialog, message, wParam, renameSelection, IDCANCEL);
}

INT_PTR CALLBACK PresetLibrary::newBankDialogProc(HWND dialog, UINT message, WPARAM wParam,
                                                  LPARAM lParam) {
    if (message == WM_INITDIALOG) {
        PresetLibrary* library = attachLibrary(dialog, lParam);
        if (!library) return TRUE;
        PresetSelection selection = library->treeSelection();
        if (selection.kind == PresetSelectionKind::Preset) {
            const char* name = library->model().presetName(selection.presetId);
            SetWindowTextA(dialog,
                           formatText("Move preset \"%s\" to new bank", name ? name : "").c_str());
        }
        centreOnParent(dialog);
        return TRUE;
    }
    // Cancel ends with 0: no bank text (runNewBankDialog).
    return dispatchNameDialog(dialog, message, wParam, createBank, 0);
}

// --- Ending them from outside ----------------------------------------------------

bool endPresetDialogs(PresetLibrary& library) {
    bool any = false;
    // Innermost first; a cancel only marks a dialog to end, so the list does
    // not change under the loop.
    for (size_t i = runningNameDialogs.size(); i-- > 0;) {
        if (runningNameDialogs[i].library != &library) continue;
        any = true;
        SendMessageA(runningNameDialogs[i].dialog, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
    }
    return endPresetManager(library) || any;
}

// --- Placement --------------------------------------------------------------------

void PresetLibrary::centreOnParent(HWND dialog) {
    HWND owner = GetWindow(dialog, GW_OWNER);
    if (!owner) owner = GetParent(dialog);
    RECT own = {};
    RECT box = {};
    if (!owner || !GetWindowRect(owner, &own) || !GetWindowRect(dialog, &box)) return;
    // Plain halving toward zero and no clamping to the screen: a dialog over
    // an owner at the screen's edge may stand partly off the screen.
    int left = own.left + ((own.right - own.left) - (box.right - box.left)) / 2;
    int top = own.top + ((own.bottom - own.top) - (box.bottom - box.top)) / 2;
    SetWindowPos(dialog, HWND_TOP, left, top, 0, 0, SWP_NOSIZE);
}

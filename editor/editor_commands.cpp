// The command row (Bypass, Undo, the two setups and their menu, Reset, the
// presets menu, Help), the first-tick initialisation, the preset-data answer
// for the library, and the routing of WM_COMMAND from every child.
//
// Two ways of writing control values, and the host sees the difference:
// setControlValue reports each change (Reset, presets), reapplySilently only
// recomputes the stored forms (Undo, setups).
#include <windows.h>

#include <cstdio>

#include "controls/kit_messages.h"
#include "editor/gate_editor.h"
#include "plugin/gate_effect.h"
#include "presets/preset_library.h"

namespace {

constexpr const char* kHelpFailure = "Unable to open the Corvane:qv Gate help file:\n%s";
constexpr UINT kHtmlHelpDisplayTopic = 0;  // HH_DISPLAY_TOPIC

typedef HWND(WINAPI* HtmlHelpProc)(HWND caller, LPCSTR file, UINT command, DWORD_PTR data);

// HTML Help lives in hhctrl.ocx; it is loaded on the first use and stays
// loaded, since the help window it opens keeps running code from it.
HWND openHtmlHelp(HWND caller, const char* path) {
    static HtmlHelpProc htmlHelp = nullptr;
    if (!htmlHelp) {
        HMODULE module = LoadLibraryA("hhctrl.ocx");
        if (module) htmlHelp = reinterpret_cast<HtmlHelpProc>(reinterpret_cast<void*>(GetProcAddress(module, "HtmlHelpA")));
    }
    return htmlHelp ? htmlHelp(caller, path, kHtmlHelpDisplayTopic, 0) : nullptr;
}

// Shows a popup under a button (at its window's left + 1, bottom - 1) and
// returns the chosen command, 0 for none.
int trackUnder(HMENU menu, HWND button, HWND owner) {
    RECT place = {0, 0, 0, 0};
    if (button) GetWindowRect(button, &place);
    return (int)TrackPopupMenu(menu, TPM_LEFTALIGN | TPM_TOPALIGN | TPM_RETURNCMD, place.left + 1,
                               place.bottom - 1, 0, owner, nullptr);
}

}  // namespace

void GateEditor::reapplySilently() {
    for (int32_t i = 0; i < kNumParams; ++i) gate->setControl(i, gate->getControl(i));
}

void GateEditor::exchangeWithCurrent(int32_t* values) {
    for (int32_t i = 0; i < kNumParams; ++i) {
        const int32_t current = gate->controls[i].load(std::memory_order_relaxed);
        gate->controls[i].store(values[i], std::memory_order_relaxed);
        values[i] = current;
    }
    reapplySilently();
}

void GateEditor::toggleBypass() {
    const int32_t state = 1 - gate->bypass.load(std::memory_order_relaxed);
    gate->bypass.store(state, std::memory_order_relaxed);
    if (HWND button = item(kIdBypassButton)) SendMessageA(button, BTNM_SETLIT, (WPARAM)state, 1);
}

void GateEditor::undo() {
    exchangeWithCurrent(gate->undoControls);
    refreshControls(0);
}

void GateEditor::switchSetup() {
    gate->activeSetup = 1 - gate->activeSetup;
    exchangeWithCurrent(gate->otherSetup);
    if (HWND button = item(kIdSetupButton)) SetWindowTextA(button, gate->activeSetup == 1 ? "Setup B" : "Setup A");
    refreshControls(0);
}

void GateEditor::selectSetup(int32_t setup) {
    markUndo(kUndoTagCommand);
    if (gate->activeSetup != setup) {
        gate->activeSetup = setup;
        exchangeWithCurrent(gate->otherSetup);
    }
    if (HWND button = item(kIdSetupButton)) SetWindowTextA(button, setup == 1 ? "Setup B" : "Setup A");
    refreshControls(0);
}

void GateEditor::copyFromOtherSetup() {
    markUndo(kUndoTagCommand);
    for (int32_t i = 0; i < kNumParams; ++i) gate->controls[i].store(gate->otherSetup[i], std::memory_order_relaxed);
    reapplySilently();
    refreshControls(0);
}

void GateEditor::runSetupMenu() {
    HMENU menu = CreatePopupMenu();
    if (menu) {
        const bool onA = gate->activeSetup == 0;
        AppendMenuA(menu, MF_STRING, kMenuSetupA, "Setup A");
        AppendMenuA(menu, MF_STRING, kMenuSetupB, "Setup B");
        AppendMenuA(menu, MF_SEPARATOR, 0, nullptr);
        AppendMenuA(menu, MF_STRING, kMenuCopyToOther, onA ? "Copy to B" : "Copy to A");
        AppendMenuA(menu, MF_STRING, kMenuCopyFromOther, onA ? "Copy from B" : "Copy from A");
        CheckMenuRadioItem(menu, 0, 2, (UINT)gate->activeSetup, MF_BYPOSITION);

        switch (trackUnder(menu, item(kIdSetupButton), window)) {
        case kMenuSetupA:
            selectSetup(0);
            break;
        case kMenuSetupB:
            selectSetup(1);
            break;
        case kMenuCopyToOther:
            for (int32_t i = 0; i < kNumParams; ++i) gate->otherSetup[i] = gate->getControl(i);
            break;
        case kMenuCopyFromOther:
            copyFromOtherSetup();
            break;
        default:
            break;
        }
        DestroyMenu(menu);
    }
    // The arrow acts on the press; the click this release reports is ignored.
    if (HWND arrow = item(kIdSetupArrow)) SendMessageA(arrow, BTNM_RELEASE, 0, 0);
}

void GateEditor::resetControls() {
    markUndo(kUndoTagCommand);
    for (int32_t i = 0; i < kNumParams; ++i) applyOnce(controlIdOfParameter(i), editorDefault(i));
    refreshControls(0);
}

void GateEditor::applyPresetData(const char* text) {
    int32_t values[kNumParams];
    const int count = readPresetValues(text, values);
    // A text without a single number is no preset: nothing changes. Numbers
    // missing at the end (a shorter text) take their defaults, so a preset
    // always gives the same settings whatever was set before.
    if (count == 0) return;
    for (int32_t i = count; i < kNumParams; ++i) values[i] = editorDefault(i);
    markUndo(kUndoTagCommand);
    for (int32_t i = 0; i < kNumParams; ++i) applyOnce(controlIdOfParameter(i), values[i]);
    refreshControls(0);
}

void GateEditor::runPresetsMenu() {
    HMENU menu = CreatePopupMenu();
    if (menu) {
        AppendMenuA(menu, MF_STRING, kCmdAddPreset, "Add Preset...");
        AppendMenuA(menu, MF_STRING, kCmdPresetManager, "Preset Manager...");
        if (library) library->buildPresetsMenu(menu);

        int command = trackUnder(menu, item(kIdPresetsButton), window);
        if (command > 0 && library) {
            if (command == kCmdPresetManager)
                command = library->showPresetManager();
            else if (command == kCmdAddPreset)
                library->addPresetFromEditor();
            // The library owns the text; it stays valid until the library changes.
            if (const char* data = library->handlePresetCommand(command, nullptr)) applyPresetData(data);
        }
        DestroyMenu(menu);
    }
    if (HWND button = item(kIdPresetsButton)) SendMessageA(button, BTNM_RELEASE, 0, 0);
}

void GateEditor::showHelp() {
    char path[MAX_PATH + 32];
    findHelpFile(path, sizeof(path));
    if (openHtmlHelp(window, path)) return;
    char message[sizeof(path) + 64];
    std::snprintf(message, sizeof(message), kHelpFailure, path);
    MessageBoxA(window, message, "Error", MB_OK | MB_ICONEXCLAMATION);
}

LRESULT GateEditor::onGetPresetData(WPARAM wParam) {
    char** field = reinterpret_cast<char**>(wParam);
    if (!field) return 0;
    char* text = allocatePresetText(1023);  // 1024 bytes with the terminator
    if (text) {
        int32_t v[kNumParams];
        for (int32_t i = 0; i < kNumParams; ++i) v[i] = gate->getControl(i);
        std::snprintf(text, 1024, "%d,%d,%d,%d,%d,%d,%d,%d,%d,%d,%d,%d,%d,%d", v[0], v[1], v[2], v[3], v[4], v[5],
                      v[6], v[7], v[8], v[9], v[10], v[11], v[12], v[13]);
    }
    *field = text;
    return 0;
}

void GateEditor::onFirstTick() {
    firstTick = 0;
    markUndo(kUndoTagCommand);
    for (int32_t i = 0; i < kNumParams; ++i) gate->otherSetup[i] = gate->getControl(i);
    HWND bypass = item(kIdBypassButton);
    if (bypass && GetFocus() == bypass)
        if (HWND threshold = item(kIdThresholdSlider)) SetFocus(threshold);
}

bool GateEditor::onCommand(int id, int code, HWND control) {
    switch (id) {
    case kIdBypassButton:
        if (code == BTNN_CLICKED) toggleBypass();
        return true;
    case kIdUndoButton:
        if (code == BTNN_CLICKED) undo();
        return true;
    case kIdSetupButton:
        if (code == BTNN_CLICKED) switchSetup();
        return true;
    case kIdSetupArrow:
        if (code == BTNN_PRESSED) runSetupMenu();
        return true;
    case kIdResetButton:
        if (code == BTNN_CLICKED) resetControls();
        return true;
    case kIdPresetsButton:
        if (code == BTNN_PRESSED) runPresetsMenu();
        return true;
    case kIdHelpButton:
        if (code == BTNN_CLICKED) showHelp();
        return true;
    case kIdDuckButton:
    case kIdPunchModeButton:
    case kIdListenButton:
        if (code == BTNN_CLICKED) onParameterButton(id);
        return true;
    case kIdReadoutSidechain:
    case kIdReadoutOutput:
        onReadoutClick(id);
        return true;
    case kIdClipLightL:
    case kIdClipLightR:
        onClipLightClick();
        return true;
    default:
        break;
    }
    if (code == EDFN_COMMIT && parameterOfControlId(id) >= 0) {
        onEditCommit(id, control);
        return true;
    }
    return false;
}

// The command row (Bypass, Undo, the two setups and their menu, Reset, the
// presets menu, Help), the first-tick initialisation, the preset-data answer
// for the library, and the routing of WM_COMMAND from every child. What the
// commands do to the values is the session's (plugin/editor_session.h); here
// they meet the window.
#include <windows.h>

#include "controls/kit_messages.h"
#include "editor/editor_menus.h"
#include "editor/gate_editor.h"
#include "plugin/gate_effect.h"
#include "presets/preset_model.h"  // allocatePresetText

void GateEditor::toggleBypass() {
    const bool state = !gate->bypassed();
    gate->setBypass(state);
    if (HWND button = item(kIdBypassButton)) SendMessageA(button, BTNM_SETLIT, (WPARAM)state, 1);
}

void GateEditor::undo() {
    session.undo();
    refreshControls(0);
}

void GateEditor::switchSetup() {
    session.switchSetup();
    if (HWND button = item(kIdSetupButton)) SetWindowTextA(button, session.activeSetupName());
    refreshControls(0);
}

void GateEditor::selectSetup(int32_t setup) {
    session.selectSetup(setup);
    if (HWND button = item(kIdSetupButton)) SetWindowTextA(button, session.activeSetupName());
    refreshControls(0);
}

void GateEditor::copyFromOtherSetup() {
    session.copyFromOtherSetup();
    refreshControls(0);
}

void GateEditor::runSetupMenu() {
    switch (chooseSetupCommand(window, item(kIdSetupButton), session.activeSetup())) {
    case kMenuSetupA:
        selectSetup(0);
        break;
    case kMenuSetupB:
        selectSetup(1);
        break;
    case kMenuCopyToOther:
        session.copyToOtherSetup();
        break;
    case kMenuCopyFromOther:
        copyFromOtherSetup();
        break;
    default:
        break;
    }
    // The arrow acts on the press; the click this release reports is ignored.
    if (HWND arrow = item(kIdSetupArrow)) SendMessageA(arrow, BTNM_RELEASE, 0, 0);
}

void GateEditor::resetControls() {
    session.reset(GetTickCount(), GetFocus());
    refreshControls(0);
}

void GateEditor::applyPresetData(const char* text) {
    if (session.applyPresetText(text, GetTickCount(), GetFocus())) refreshControls(0);
}

void GateEditor::runPresetsMenu() {
    const PresetTextSink apply = [](void* editor, const char* text) {
        static_cast<GateEditor*>(editor)->applyPresetData(text);
    };
    // The host closed the editor meanwhile: nothing of this object may be touched.
    if (!runPresetsPopup(presets, window, item(kIdPresetsButton), apply, this)) return;
    if (HWND button = item(kIdPresetsButton)) SendMessageA(button, BTNM_RELEASE, 0, 0);
}

void GateEditor::showHelp() { showHelpFile(window); }

LRESULT GateEditor::onGetPresetData(WPARAM wParam) {
    char** field = reinterpret_cast<char**>(wParam);
    if (!field) return 0;
    char* text = allocatePresetText(1023);  // 1024 bytes with the terminator
    if (text) session.currentPresetText(text, 1024);
    *field = text;
    return 0;
}

void GateEditor::onFirstTick() {
    firstTick = false;
    session.start();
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
        resetMeterPeaks(window, id);
        refreshMeters();
        return true;
    case kIdClipLightL:
    case kIdClipLightR:
        gate->clearClipCounts();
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

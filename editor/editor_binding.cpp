// How the controls' notifications become parameter changes: the undo-step
// rule, slider moves and double-clicks, edit-field steps and typed values,
// and the three parameter buttons. Every change goes through setControlValue,
// which clamps it and reports it to the host.
#include <windows.h>

#include "controls/kit_messages.h"
#include "editor/gate_editor.h"
#include "plugin/gate_effect.h"

namespace {

// value + step without wrapping past the int range.
int32_t addSaturated(int32_t value, int32_t step) {
    const int64_t sum = (int64_t)value + step;
    if (sum > INT32_MAX) return INT32_MAX;
    if (sum < INT32_MIN) return INT32_MIN;
    return (int32_t)sum;
}

}  // namespace

int32_t GateEditor::controlOfId(int id) const {
    const int32_t index = parameterOfControlId(id);
    return index < 0 ? 0 : gate->getControl(index);
}

void GateEditor::setControlValue(int id, int32_t value) {
    if (id < kIdLowcutEdit || id > kIdLookaheadSlider) return;
    const int32_t index = parameterOfControlId(id);
    if (index < 0) return;
    gate->setControlAutomated(index, clampControl(index, value));
}

void GateEditor::markUndo(int32_t id) {
    if ((id >= 0 && id != gate->editorMemory.undoTag) || id == kUndoTagCommand)
        for (int32_t i = 0; i < kNumParams; ++i) gate->editorMemory.undoControls[i] = gate->getControl(i);
    gate->editorMemory.undoTag = id;
}

LRESULT GateEditor::onSliderChanged(int32_t value, HWND slider) {
    const int id = GetDlgCtrlID(slider);
    markUndo(id);
    // The low-cut frequency never passes the high-cut frequency.
    if (id == kIdLowcutSlider && value > gate->getControl(kHighcut) + 1) value = gate->getControl(kHighcut) + 1;
    if (id == kIdHighcutSlider && value < gate->getControl(kLowcut) - 1) value = gate->getControl(kLowcut) - 1;
    setControlValue(id, value);
    refreshControls(id);
    return 1;
}

LRESULT GateEditor::onSliderDoubleClick(int id) {
    markUndo(kUndoTagCommand);
    if (isSliderId(id)) setControlValue(id, editorDefault(parameterOfControlId(id)));
    refreshControls(id);
    return 1;
}

LRESULT GateEditor::onEditStep(int16_t step, HWND field) {
    const int id = GetDlgCtrlID(field);
    if (step != 0) markUndo(id);
    if (!isEditFieldId(id)) return 1;
    int32_t value = addSaturated(controlOfId(id), step);
    if (id == kIdLowcutEdit && value > gate->getControl(kHighcut) + 1) value = gate->getControl(kHighcut) + 1;
    if (id == kIdHighcutEdit && value < gate->getControl(kLowcut) - 1) value = gate->getControl(kLowcut) - 1;
    setControlValue(id, value);
    refreshControls(id);
    return 1;
}

void GateEditor::onEditCommit(int id, HWND field) {
    if (!isEditFieldId(id)) return;
    char text[30] = {};
    GetWindowTextA(field, text, sizeof(text));
    // A typed Output level is the one typed value that records an undo step.
    if (id == kIdOutputEdit) markUndo(kUndoTagCommand);
    setControlValue(id, editTextToControl(id, text));
    refreshControls(id);
}

void GateEditor::onParameterButton(int id) {
    markUndo(kUndoTagCommand);
    int32_t value = controlOfId(id);
    if (id == kIdPunchModeButton)
        value = value >= 2 ? 0 : value + 1;
    else
        value = value == 0 ? 1 : 0;
    setControlValue(id, value);
    refreshControls(id);
}

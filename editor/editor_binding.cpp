// How the controls' notifications become parameter changes: slider moves and
// double-clicks, edit-field steps and typed values, and the three parameter
// buttons, each routed to the session's rules (plugin/editor_session.h) with
// this window system's clock and focus.
#include <windows.h>

#include "controls/kit_messages.h"
#include "editor/gate_editor.h"
#include "plugin/gate_effect.h"

int32_t GateEditor::controlOfId(int id) const {
    const int32_t index = parameterOfControlId(id);
    return index < 0 ? 0 : gate->getControl(index);
}

void GateEditor::setControlValue(int id, int32_t value) { applyValue(id, value, EditorSession::kGestureOnce); }

void GateEditor::applyValue(int id, int32_t value, int kind) {
    if (id < kIdLowcutEdit || id > kIdLookaheadSlider) return;
    const int32_t index = parameterOfControlId(id);
    if (index >= 0) session.apply(index, value, kind, id, GetTickCount(), GetFocus());
}

void GateEditor::markUndo(int32_t id) { session.markUndo(id); }

// ---- Gestures towards the host ----------------------------------------------

namespace {

// A run ends this long after its last step, and never before the keyboard's
// repeat delay has passed, so that a held key stays one gesture.
DWORD runIdleMs() {
    UINT delay = 1;
    if (!SystemParametersInfoA(SPI_GETKEYBOARDDELAY, 0, &delay, 0) || delay > 3) delay = 1;
    const DWORD repeat = (delay + 1) * 250 + 100;
    return repeat > 400 ? repeat : 400;
}

}  // namespace

void GateEditor::holdGesture(int id) {
    session.hold(parameterOfControlId(id), id, GetTickCount(), GetFocus());
}

void GateEditor::releaseGesture(int id) { session.release(parameterOfControlId(id), id); }

void GateEditor::endIdleRuns() {
    if (session.anyRun()) session.endIdleRuns(GetTickCount(), GetFocus(), runIdleMs());
}

void GateEditor::endAllGestures() { session.endAll(); }

void GateEditor::applyOnce(int id, int32_t value) {
    session.applyOnce(parameterOfControlId(id), value, id, GetTickCount(), GetFocus());
}

// ---- Notifications -----------------------------------------------------------

LRESULT GateEditor::onSliderChanged(int32_t value, HWND slider) {
    const int id = GetDlgCtrlID(slider);
    markUndo(id);
    value = session.withinCrossing(parameterOfControlId(id), value);
    applyValue(id, value, EditorSession::kGestureRun);  // inside a drag the press has opened the gesture
    refreshControls(id);
    return 1;
}

LRESULT GateEditor::onSliderDoubleClick(int id) {
    markUndo(kUndoTagCommand);
    if (isSliderId(id)) applyOnce(id, editorDefault(parameterOfControlId(id)));
    refreshControls(id);
    return 1;
}

LRESULT GateEditor::onEditStep(int16_t step, HWND field) {
    const int id = GetDlgCtrlID(field);
    if (step != 0) markUndo(id);
    if (!isEditFieldId(id)) return 1;
    session.applyStep(parameterOfControlId(id), step, id, GetTickCount(), GetFocus());
    refreshControls(id);
    return 1;
}

void GateEditor::onEditCommit(int id, HWND field) {
    if (!isEditFieldId(id)) return;
    char text[30] = {};
    GetWindowTextA(field, text, sizeof(text));
    // A typed Output level is the one typed value that records an undo step.
    if (id == kIdOutputEdit) markUndo(kUndoTagCommand);
    applyOnce(id, editTextToControl(id, text));
    refreshControls(id);
}

void GateEditor::onParameterButton(int id) {
    markUndo(kUndoTagCommand);
    applyOnce(id, nextChoice(parameterOfControlId(id), controlOfId(id)));
    refreshControls(id);
}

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

void GateEditor::setControlValue(int id, int32_t value) { applyValue(id, value, kGestureOnce); }

// kind: the gesture the change opens when none is open on its parameter (a
// run's step, or a change of its own); inside an open one it just reports.
void GateEditor::applyValue(int id, int32_t value, int kind) {
    if (id < kIdLowcutEdit || id > kIdLookaheadSlider) return;
    const int32_t index = parameterOfControlId(id);
    if (index < 0) return;
    // Clamped and stored once, before any host call: a host that handles
    // messages inside its callbacks then finds every earlier step in place
    // when the next arrives.
    gate->setControl(index, value);
    Gesture& g = gestures[index];
    if (kind == kGestureRun && g.kind == kGestureRun) {
        g.owner = id;
        g.focus = GetFocus();
        g.lastStep = GetTickCount();
    }
    // A host that closes the bracket from inside the begin callback gets a
    // new one, so that the report never falls outside a bracket.
    uint32_t own = 0;
    for (int tries = 0; tries < 2 && g.kind == kGestureNone; ++tries) own = openGesture(index, kind, id);
    // Reports the value now stored (a later step may have come in meanwhile).
    gate->reportControl(index);
    if (kind == kGestureOnce && own && g.serial == own && g.kind == kGestureOnce) closeGesture(index);
    // The window went meanwhile (the host closed the editor inside one of
    // these calls): nothing would end a run or drag any more.
    if (!window) closeGesture(index);
}

void GateEditor::markUndo(int32_t id) {
    if ((id >= 0 && id != gate->editorMemory.undoTag) || id == kUndoTagCommand)
        for (int32_t i = 0; i < kNumParams; ++i) gate->editorMemory.undoControls[i] = gate->getControl(i);
    gate->editorMemory.undoTag = id;
}

// ---- Gestures towards the host ----------------------------------------------
//
// Hosts record touch automation between audioMasterBeginEdit and
// audioMasterEndEdit of a parameter. A drag (slider or field) is held from the
// press to the release; keys and wheel form a run that ends when no step came
// for a while or the focus moved on; everything else is a gesture of one
// change. The state is written before the host is called, so a host that
// calls back into the plug-in from inside a callback finds it consistent:
// never a second begin for an open index, never an end without a begin.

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

uint32_t GateEditor::openGesture(int32_t index, int kind, int owner) {
    Gesture& g = gestures[index];
    if (g.kind != kGestureNone) {
        // Already open: a press takes over whatever was open, without a new begin.
        if (kind == kGestureHeld) {
            g.kind = kGestureHeld;
            g.owner = owner;
        }
        return g.serial;
    }
    g.kind = kind;
    g.owner = owner;
    g.focus = GetFocus();
    g.lastStep = GetTickCount();
    g.serial = ++gestureSerial;
    const uint32_t serial = g.serial;
    // A drag on Lookahead moves the latency at every step; the host hears of
    // it once, when the gesture ends.
    if (index == kLookahead) gate->holdLatencyReports();
    gate->beginEdit(index);
    return serial;
}

void GateEditor::closeGesture(int32_t index, bool reportLatency) {
    if (gestures[index].kind == kGestureNone) return;
    gestures[index].kind = kGestureNone;
    gate->endEdit(index);
    if (index == kLookahead) {
        gate->releaseLatencyReports();
        if (reportLatency && window) gate->reportLatencyChange();
    }
}

void GateEditor::holdGesture(int id) {
    const int32_t index = parameterOfControlId(id);
    if (index >= 0) openGesture(index, kGestureHeld, id);
}

void GateEditor::releaseGesture(int id) {
    const int32_t index = parameterOfControlId(id);
    // Only the control that holds the drag ends it.
    if (index >= 0 && gestures[index].kind == kGestureHeld && gestures[index].owner == id) closeGesture(index);
}

void GateEditor::endRun(int32_t index) {
    if (index >= 0 && gestures[index].kind == kGestureRun) closeGesture(index);
}

void GateEditor::endIdleRuns() {
    bool any = false;
    for (const Gesture& g : gestures) any = any || g.kind == kGestureRun;
    if (!any) return;
    const DWORD now = GetTickCount(), idle = runIdleMs();
    HWND focus = GetFocus();
    for (int32_t i = 0; i < kNumParams; ++i)
        if (gestures[i].kind == kGestureRun && (now - gestures[i].lastStep >= idle || focus != gestures[i].focus))
            closeGesture(i);
}

void GateEditor::endAllGestures() {
    // The window is going: a latency change waits for the next dispatcher
    // request (effEditClose itself reports one).
    for (int32_t i = 0; i < kNumParams; ++i) closeGesture(i, false);
}

// A change that is a gesture of its own: a run still open on the parameter
// ends first, so the change gets its own bracket.
void GateEditor::applyOnce(int id, int32_t value) {
    endRun(parameterOfControlId(id));
    setControlValue(id, value);
}

// ---- Notifications -----------------------------------------------------------

LRESULT GateEditor::onSliderChanged(int32_t value, HWND slider) {
    const int id = GetDlgCtrlID(slider);
    markUndo(id);
    // The low-cut frequency never passes the high-cut frequency.
    if (id == kIdLowcutSlider && value > gate->getControl(kHighcut) + 1) value = gate->getControl(kHighcut) + 1;
    if (id == kIdHighcutSlider && value < gate->getControl(kLowcut) - 1) value = gate->getControl(kLowcut) - 1;
    applyValue(id, value, kGestureRun);  // inside a drag the press has opened the gesture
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
    int32_t value = addSaturated(controlOfId(id), step);
    if (id == kIdLowcutEdit && value > gate->getControl(kHighcut) + 1) value = gate->getControl(kHighcut) + 1;
    if (id == kIdHighcutEdit && value < gate->getControl(kLowcut) - 1) value = gate->getControl(kLowcut) - 1;
    // A step of 0 (after a commit, or the focus leaving) finishes a run; on
    // its own it is a gesture of one change.
    const int32_t index = parameterOfControlId(id);
    const bool finishesRun = step == 0 && gestures[index].kind == kGestureRun;
    applyValue(id, value, step != 0 ? kGestureRun : kGestureOnce);
    if (finishesRun) endRun(index);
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

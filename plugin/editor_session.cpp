/*
 * Changes an effect's control values and frames the reported changes with begin and end calls to
 * the host. Silent changes go through one exchange or store routine, while reported ones pass
 * through apply, which stores the value, opens a bracket if none is open, reports, and closes the
 * bracket when the change stands alone. Runs and drags stay open until a later call ends them.
 * Because the host can call back in during a begin, report or end, the bracket records are updated
 * before those calls and read again afterwards.
 */
#include "plugin/editor_session.h"

#include "plugin/gate_effect.h"

// Both members are references into the effect, so the effect must outlive the session.
EditorSession::EditorSession(GateEffect& effect) : effect(effect), memory(effect.editorMemory) {}

// ---- Undo and setups -------------------------------------------------------

void EditorSession::markUndo(int32_t tag) {
    // With the tag at -2, edits tagged 3, 3, 5 save at the first 3 and at the 5. A negative tag
    // other than the command's saves nothing but still replaces the stored tag, so the next
    // control edit saves.
    if ((tag >= 0 && tag != memory.undoTag) || tag == kUndoTagCommand)
        for (int32_t i = 0; i < kNumParams; ++i) memory.undoControls[i] = effect.getControl(i);
    memory.undoTag = tag;
}

void EditorSession::storeSilently(const int32_t* values) {
    for (int32_t i = 0; i < kNumParams; ++i) effect.setControl(i, values[i]);
}

void EditorSession::exchangeWithCurrent(int32_t* values) {
    // The current values must be copied before the store overwrites them, and the caller's array
    // is refilled last because the store still reads from it.
    int32_t current[kNumParams];
    for (int32_t i = 0; i < kNumParams; ++i) current[i] = effect.getControl(i);
    storeSilently(values);
    for (int32_t i = 0; i < kNumParams; ++i) values[i] = current[i];
}

void EditorSession::undo() { exchangeWithCurrent(memory.undoControls); }

int32_t EditorSession::activeSetup() const { return memory.activeSetup; }

const char* EditorSession::activeSetupName() const { return memory.activeSetup == 1 ? "Setup B" : "Setup A"; }

void EditorSession::switchSetup() {
    // One array holds whichever setup is inactive, so the flag and the exchange must change
    // together or the values would sit under the wrong name.
    memory.activeSetup = 1 - memory.activeSetup;
    exchangeWithCurrent(memory.otherSetup);
}

void EditorSession::selectSetup(int32_t setup) {
    markUndo(kUndoTagCommand);
    // Exchanging here would bring in the inactive setup's values while the flag still names the
    // active one.
    if (memory.activeSetup == setup) return;
    memory.activeSetup = setup;
    exchangeWithCurrent(memory.otherSetup);
}

void EditorSession::copyToOtherSetup() {
    for (int32_t i = 0; i < kNumParams; ++i) memory.otherSetup[i] = effect.getControl(i);
}

void EditorSession::copyFromOtherSetup() {
    markUndo(kUndoTagCommand);
    storeSilently(memory.otherSetup);
}

void EditorSession::start() {
    markUndo(kUndoTagCommand);
    copyToOtherSetup();
}

// ---- Values that are reported ----------------------------------------------

void EditorSession::reset(uint32_t now, const void* focus) {
    markUndo(kUndoTagCommand);
    for (int32_t i = 0; i < kNumParams; ++i) applyOnce(i, kParamTable[i].defaultValue, kNoControl, now, focus);
}

bool EditorSession::applyPresetText(const char* text, uint32_t now, const void* focus) {
    int32_t values[kNumParams];
    const int count = readPresetValues(text, values);
    // Leaving before markUndo keeps the existing undo step when the text is rejected.
    if (count == 0) return false;
    // With 12 numbers read, indices 12 and 13 take their defaults.
    for (int32_t i = count; i < kNumParams; ++i) values[i] = kParamTable[i].defaultValue;
    markUndo(kUndoTagCommand);
    for (int32_t i = 0; i < kNumParams; ++i) applyOnce(i, values[i], kNoControl, now, focus);
    return true;
}

void EditorSession::currentPresetText(char* text, size_t capacity) const {
    int32_t values[kNumParams];
    for (int32_t i = 0; i < kNumParams; ++i) values[i] = effect.getControl(i);
    formatPresetValues(values, text, capacity);
}

int32_t EditorSession::withinCrossing(int32_t index, int32_t value) const {
    // With Highcut at 40, a Lowcut of 41 passes and 50 becomes 41. With Lowcut at 41, a Highcut of
    // 30 becomes 40.
    if (index == kLowcut && value > effect.getControl(kHighcut) + 1) return effect.getControl(kHighcut) + 1;
    if (index == kHighcut && value < effect.getControl(kLowcut) - 1) return effect.getControl(kLowcut) - 1;
    return value;
}

// ---- Gestures ----------------------------------------------------------------

void EditorSession::apply(int32_t index, int32_t value, int kind, int owner, uint32_t now, const void* focus) {
    if (!isValidParam(index)) return;
    // Clamped and stored once, before any host call: a host that handles
    // messages inside its callbacks then finds every earlier step in place
    // when the next arrives.
    effect.setControl(index, value);
    Gesture& g = gestures[index];
    // Each step restarts the idle time: after steps at 0, 300 and 600 ms with a limit of 500, the
    // run ends at the first check from 1100 ms on.
    if (kind == kGestureRun && g.kind == kGestureRun) {
        g.owner = owner;
        g.focus = focus;
        g.lastStep = now;
    }
    // A host that closes the bracket from inside the begin callback gets a
    // new one, so that the report never falls outside a bracket.
    uint32_t own = 0;
    // The limit of two tries keeps a host that closes every bracket from looping here forever. If
    // a bracket was already open, own stays 0.
    for (int tries = 0; tries < 2 && g.kind == kGestureNone; ++tries)
        own = openGesture(index, kind, owner, now, focus);
    // Reports the value now stored (a later step may have come in meanwhile).
    effect.reportControl(index);
    // Only the bracket this call opened is closed. A changed serial means a nested call opened
    // another one, and a changed kind means a press took it over.
    if (kind == kGestureOnce && own && g.serial == own && g.kind == kGestureOnce) closeGesture(index);
    if (!windowOpen) closeGesture(index);
}

void EditorSession::applyOnce(int32_t index, int32_t value, int owner, uint32_t now, const void* focus) {
    // Otherwise apply would find the run open and report inside it.
    endRun(index);
    apply(index, value, kGestureOnce, owner, now, focus);
}

void EditorSession::applyStep(int32_t index, int32_t step, int owner, uint32_t now, const void* focus) {
    if (!isValidParam(index)) return;
    // A control at 10 plus a step of 2147483647 overflows 32 bits, so the sum is formed in 64 and
    // capped.
    const int64_t sum = (int64_t)effect.getControl(index) + step;
    const int32_t value = sum > INT32_MAX ? INT32_MAX : sum < INT32_MIN ? INT32_MIN : (int32_t)sum;
    const bool zeroStep = step == 0;
    // Noted before apply, whose host calls may alter the gesture. Apply leaves an open run open
    // even for a zero step, hence the endRun afterwards.
    const bool finishesRun = zeroStep && gestures[index].kind == kGestureRun;
    apply(index, withinCrossing(index, value), zeroStep ? kGestureOnce : kGestureRun, owner, now, focus);
    if (finishesRun) endRun(index);
}

uint32_t EditorSession::openGesture(int32_t index, int kind, int owner, uint32_t now, const void* focus) {
    Gesture& g = gestures[index];
    if (g.kind != kGestureNone) {
        // Already open: a press takes over whatever was open, without a new begin.
        if (kind == kGestureHeld) {
            // The serial stays, but the new kind keeps both endIdleRuns and a pending single
            // change from closing the bracket during the drag.
            g.kind = kGestureHeld;
            g.owner = owner;
        }
        return g.serial;
    }
    g.kind = kind;
    g.owner = owner;
    g.focus = focus;
    g.lastStep = now;
    g.serial = ++gestureSerial;
    // Copied because a nested call during beginEdit may reopen the gesture and overwrite the
    // serial.
    const uint32_t serial = g.serial;
    // A drag on Lookahead moves the latency at every step; the host hears of
    // it once, when the gesture ends.
    if (index == kLookahead) effect.holdLatencyReports();
    effect.beginEdit(index);
    return serial;
}

void EditorSession::closeGesture(int32_t index, bool reportLatency) {
    if (gestures[index].kind == kGestureNone) return;
    // Cleared first, so a nested close during endEdit returns at once.
    gestures[index].kind = kGestureNone;
    effect.endEdit(index);
    if (index == kLookahead) {
        effect.releaseLatencyReports();
        if (reportLatency && windowOpen) effect.reportLatencyChange();
    }
}

void EditorSession::hold(int32_t index, int owner, uint32_t now, const void* focus) {
    if (isValidParam(index)) openGesture(index, kGestureHeld, owner, now, focus);
}

void EditorSession::release(int32_t index, int owner) {
    // After another control's press has taken over the bracket, the earlier owner's release does
    // nothing.
    if (isValidParam(index) && gestures[index].kind == kGestureHeld && gestures[index].owner == owner)
        closeGesture(index);
}

void EditorSession::endRun(int32_t index) {
    if (isValidParam(index) && gestures[index].kind == kGestureRun) closeGesture(index);
}

void EditorSession::endIdleRuns(uint32_t now, const void* focus, uint32_t idleMs) {
    // Unsigned subtraction survives a clock wrap: a last step at 0xFFFFFF00 and now at 0x100 give
    // 512 ms.
    for (int32_t i = 0; i < kNumParams; ++i)
        if (gestures[i].kind == kGestureRun && (now - gestures[i].lastStep >= idleMs || focus != gestures[i].focus))
            closeGesture(i);
}

bool EditorSession::anyRun() const {
    for (const Gesture& g : gestures)
        if (g.kind == kGestureRun) return true;
    return false;
}

void EditorSession::endAll() {
    for (int32_t i = 0; i < kNumParams; ++i) closeGesture(i, false);
}

int EditorSession::gestureKind(int32_t index) const {
    return isValidParam(index) ? gestures[index].kind : kGestureNone;
}

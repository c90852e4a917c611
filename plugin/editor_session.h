// The editor's rules over the fourteen control values, free of any window:
// the one undo step and its tags, setups A and B, Reset, the values of a
// preset text, the limit that keeps the low-cut below the high-cut, and the
// begin/end brackets of each parameter's gestures towards the host.
//
// The session works on its effect: the control values are the effect's, and
// what must outlive the editor's window (undo snapshot, setups) is the
// effect's EditorMemory, which the session reads and writes in place. The
// gesture brackets are the session's own. Everything runs on the
// user-interface thread.
//
// Two ways of writing control values, and the host sees the difference:
// Undo and the setups store the values silently (setControl); Reset, presets
// and every edit store a value and then report it inside a gesture.
#pragma once

#include <cstddef>
#include <cstdint>

#include "plugin/editor_memory.h"
#include "plugin/parameters.h"

class GateEffect;

class EditorSession {
public:
    explicit EditorSession(GateEffect& effect);

    // ---- Undo ------------------------------------------------------------
    // The undo-step rule: a tag is the control that edits (any id of 0 or
    // more), or kUndoTagCommand. The snapshot takes the current values when
    // the tag differs from the last one, and always for a command; the tag
    // is kept in every case. Continuous edits of one control thus form one
    // step, and the edit after a command saves again.
    void markUndo(int32_t tag);
    // Exchanges the current values with the snapshot (silently), so that a
    // second Undo redoes. The tag stays.
    void undo();

    // ---- Setups A and B ----------------------------------------------------
    int32_t activeSetup() const;           // 0: setup A, 1: setup B
    const char* activeSetupName() const;   // "Setup A" or "Setup B"
    // The setup button: the other setup becomes current; no undo step.
    void switchSetup();
    // The menu's "Setup A" (0) and "Setup B" (1): an undo step, then that
    // setup becomes current (nothing changes when it already is).
    void selectSetup(int32_t setup);
    // "Copy to": the current values become the other setup; nothing else.
    void copyToOtherSetup();
    // "Copy from": an undo step, then the other setup's values become the
    // current ones; the current setup stays.
    void copyFromOtherSetup();
    // What the editor's first tick does once: an undo step of the values as
    // they are, and both setups start equal.
    void start();

    // ---- Values that are reported ------------------------------------------
    // Reset: an undo step, then every parameter to its default, each a
    // gesture of its own, in parameter order.
    void reset(uint32_t now, const void* focus);
    // A preset's data text ("%d,%d,...": readPresetValues): an undo step,
    // then its fourteen values, each clamped and a gesture of its own.
    // Numbers missing at the end take their defaults, so that a preset gives
    // the same settings whatever was set before. A text without a single
    // number is no preset: false, and nothing changes.
    bool applyPresetText(const char* text, uint32_t now, const void* focus);
    // The current values as a preset's data text (formatPresetValues).
    void currentPresetText(char* text, size_t capacity) const;
    // The low-cut frequency never passes the high-cut frequency: Lowcut is
    // kept at most Highcut + 1, Highcut at least Lowcut - 1; every other
    // parameter's value passes as it is.
    int32_t withinCrossing(int32_t index, int32_t value) const;

    // ---- Gestures towards the host -----------------------------------------
    //
    // Hosts record touch automation between audioMasterBeginEdit and
    // audioMasterEndEdit of a parameter. A drag (slider or field) is held
    // from the press to the release; keys and wheel form a run that ends
    // when no step came for a while or the focus moved on; everything else
    // is a gesture of one change. Each parameter has at most one bracket open
    // at a time. The state is written before the host is called, so a host
    // that calls back into the plug-in from inside a callback finds it
    // consistent: never a second begin for an open index, never an end
    // without a begin.
    //
    // `now` is a millisecond clock (it may wrap) and `focus` the window that
    // has the keyboard focus, both as the caller reads them; `owner` is the
    // control that makes the change (its id).
    enum GestureKind : int { kGestureNone, kGestureOnce, kGestureRun, kGestureHeld };

    // Stores a value (clamped) and reports it inside a bracket. kind: the
    // gesture the change opens when none is open on the parameter (a run's
    // step, or a change of its own); inside an open one it just reports.
    void apply(int32_t index, int32_t value, int kind, int owner, uint32_t now, const void* focus);
    // A change that is a gesture of its own: a run still open on the
    // parameter ends first, so that the change gets its own bracket.
    void applyOnce(int32_t index, int32_t value, int owner, uint32_t now, const void* focus);
    // An edit field's step: the value plus the step (no wrap past the int
    // range), within the crossing limit. A step other than 0 is a run's
    // step; a step of 0 (after a commit, or the focus leaving) re-applies the
    // value and finishes a run, and on its own is a gesture of one change.
    void applyStep(int32_t index, int32_t step, int owner, uint32_t now, const void* focus);
    // A press (slider or field drag) holds the parameter's bracket open; it
    // takes over whatever was open, without a new begin.
    void hold(int32_t index, int owner, uint32_t now, const void* focus);
    // The release ends the drag, when the same control holds it.
    void release(int32_t index, int owner);
    // Ends the runs whose last step lies idleMs or longer before now, or
    // whose focus is no longer the one given.
    void endIdleRuns(uint32_t now, const void* focus, uint32_t idleMs);
    // Whether any run is open (only then is there anything to end idle).
    bool anyRun() const;
    // Ends every bracket (the window is going); a latency change waits for
    // the next dispatcher request.
    void endAll();
    int gestureKind(int32_t index) const;

    // Whether the editor's window exists. Without one nothing would end a
    // run or a drag, so a change made then (the host closed the window from
    // inside one of its callbacks) closes its bracket at once, and a latency
    // change held by a Lookahead gesture is not reported from here.
    void setWindowOpen(bool open) { windowOpen = open; }

private:
    struct Gesture {
        int kind;            // GestureKind
        int owner;           // control that opened or last continued it
        const void* focus;   // focus window at the last step of a run
        uint32_t lastStep;   // clock at the last step of a run
        uint32_t serial;
    };
    uint32_t openGesture(int32_t index, int kind, int owner, uint32_t now, const void* focus);
    // Ends the bracket open on a parameter; reportLatency: a latency change
    // held by a Lookahead gesture is reported to the host now.
    void closeGesture(int32_t index, bool reportLatency = true);
    void endRun(int32_t index);
    // The owner of the changes Reset and presets make: no control.
    static constexpr int kNoControl = -1;
    void storeSilently(const int32_t* values);
    void exchangeWithCurrent(int32_t* values);

    GateEffect& effect;
    EditorMemory& memory;
    Gesture gestures[kNumParams] = {};
    uint32_t gestureSerial = 0;
    bool windowOpen = false;
};

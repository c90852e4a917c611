// What the editor remembers between its windows: the other setup, the undo
// snapshot and the clip lights last drawn. The effect object keeps it, since
// the editor's window (and everything it owns) goes away at every close; the
// editor alone reads and writes it, on the user-interface thread.
#pragma once

#include <cstdint>

#include "plugin/parameters.h"
#include "plugin/processing_watch.h"

// The undo tag of commands: they always save a step, and the next control
// edit saves again (EditorSession::markUndo).
constexpr int32_t kUndoTagCommand = -2;

struct EditorMemory {
    int32_t otherSetup[kNumParams] = {};    // control values of the inactive setup
    int32_t undoControls[kNumParams] = {};  // control values Undo exchanges with the current ones
    // The control id whose edit the undo snapshot belongs to; at first the
    // tag of commands, so that the first edit saves a step.
    int32_t undoTag = kUndoTagCommand;
    int32_t activeSetup = 0;                // 0: setup A is current, 1: setup B
    int32_t clipShown[2] = {0, 0};          // clip light state last drawn, left and right
    ProcessingWatch processing;             // whether the host still calls process
};

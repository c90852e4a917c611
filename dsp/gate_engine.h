// The gate engine: coefficient derivation, allpass sections and the two
// processing entry points, as free functions on a GateState.
#pragma once

#include <cstdint>

#include "dsp/gate_state.h"

// trunc(n_Lookahead * fs * 0.0001f), with single-precision constants, held at
// most at the delay line's length - 1 (8191, reached only above 204 kHz).
int32_t lookaheadSamplesFor(int32_t lookaheadControl, float sampleRate);

AllpassCoefficients allpassCoefficients(float f, float q, float fs);

// Recomputes every derived value (s.coefs) from the control values and fs,
// and moves delayRead to the new lookahead; clears coefficientsStale first.
// Filter state is never touched.
void updateCoefficients(GateState& s, float sampleRate);

// The audio path. accumulate = true adds to the outputs (process), false
// writes over them (processReplacing). Inputs and outputs may alias.
// Before the first resume (no delay lines) the output is silence: writing
// gives zeros, adding adds nothing, and no state moves; bypass still passes
// the input. Null channel pointers with frames > 0 make the call a no-op.
// A NaN or infinite input sample is taken as a zero sample; filter state that
// overflows (from huge finite input) is reset at the end of the block.
// The call runs with its own SSE state (round to nearest, exceptions masked,
// denormals flushed to zero) and gives the host's back before returning.
void processGate(GateState& s, float sampleRate, float** inputs, float** outputs,
                 int32_t sampleFrames, bool accumulate);

// Restarts the engine from silence (resume; not while processing): gives it
// its delay lines at the first call, then clears the follower, the delay
// counters, the filter states and the delay contents. The record keeps the
// lines until it is destroyed. false when they could not be allocated: the
// engine then outputs silence, and the next call tries again.
bool resumeGateEngine(GateState& s);

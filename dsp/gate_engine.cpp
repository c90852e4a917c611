// Placeholder engine: silence. Replaced by the real gate engine.
#include "dsp/gate_engine.h"

#include <cmath>

int32_t lookaheadSamplesFor(int32_t lookaheadControl, float sampleRate) {
    return (int32_t)((double)lookaheadControl * (double)sampleRate * (double)0.0001f);
}

AllpassCoefficients allpassCoefficients(float, float, float) { return {}; }
void updateCoefficients(GateState& s, float) { s.coefficientsStale.store(false); }
void processGate(GateState&, float, float**, float** outputs, int32_t frames, bool accumulate) {
    if (accumulate || !outputs) return;
    for (int32_t i = 0; i < frames; ++i) outputs[0][i] = outputs[1][i] = 0.0f;
}
void resetGateEngine(GateState&) {}

// Builds without a window system have no editor.
#include "plugin/gate_effect.h"

AEffEditor* createGateEditor(GateEffect*) { return nullptr; }

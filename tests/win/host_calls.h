// The calls a recording host receives from the plug-in (automate, beginEdit,
// endEdit, and whatever else a test records), and the check that the edit
// calls form well-made gestures.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "plugin/vst2.h"
#include "dsp/control_values.h"

namespace hostcalls {

struct Call {
    int32_t opcode;
    int32_t index;
    float value;
};

// "" when every automate lies in a bracket of its own index, begins and ends
// pair up and no bracket is nested or left open; else what went wrong.
// Calls other than the three edit calls (audioMasterIOChanged) are no part
// of any bracket and are passed over.
inline std::string bracketFault(const std::vector<Call>& calls) {
    bool open[kNumParams] = {};
    for (size_t i = 0; i < calls.size(); ++i) {
        const Call& c = calls[i];
        if (c.opcode != audioMasterAutomate && c.opcode != audioMasterBeginEdit && c.opcode != audioMasterEndEdit)
            continue;
        if (c.index < 0 || c.index >= kNumParams) return "index out of range at call " + std::to_string(i);
        const std::string where = " of " + std::to_string(c.index) + " at call " + std::to_string(i);
        if (c.opcode == audioMasterBeginEdit) {
            if (open[c.index]) return "nested begin" + where;
            open[c.index] = true;
        } else if (c.opcode == audioMasterEndEdit) {
            if (!open[c.index]) return "end without begin" + where;
            open[c.index] = false;
        } else if (!open[c.index]) {
            return "automate outside a bracket" + where;
        }
    }
    for (int i = 0; i < kNumParams; ++i)
        if (open[i]) return "bracket of " + std::to_string(i) + " left open";
    return "";
}

}  // namespace hostcalls

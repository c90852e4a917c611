// Parameter table and value conversions.
#include "plugin/parameters.h"

#include <cmath>
#include <cstdio>

const ParamInfo kParamTable[kNumParams] = {
    {"Lowcut", "Hz", 0, 301, 0, ParamKind::Ranged},
    {"Highcut", "Hz", 1, 301, 301, ParamKind::Ranged},
    {"Threshold", "dB", -600, 0, -600, ParamKind::Ranged},
    {"Attack", "ms", 0, 9999, 10, ParamKind::Ranged},
    {"Hold", "ms", 0, 2500, 10, ParamKind::Ranged},
    {"Release", "ms", 5, 4000, 200, ParamKind::Ranged},
    {"Depth", "dB", -401, 0, -401, ParamKind::Ranged},
    {"Duck", "", 0, 1, 0, ParamKind::Switch},
    {"PunchMode", "", 0, 2, 0, ParamKind::PunchMode},
    {"PunchLevel", "dB", 0, 200, 0, ParamKind::Ranged},
    {"PunchTune", "Hz", 20, 16000, 1000, ParamKind::Ranged},
    {"Output", "dB", -300, 0, 0, ParamKind::Ranged},
    {"Listen", "", 0, 1, 0, ParamKind::Switch},
    {"Lookahead", "ms", 0, 400, 0, ParamKind::Ranged},
};

int32_t normalisedToControl(int32_t index, float value) {
    if (!isValidParam(index)) return 0;
    const ParamInfo& p = kParamTable[index];
    const double v = value;
    double n;
    switch (p.kind) {
    case ParamKind::Switch:
        n = std::floor(v + 0.5);
        break;
    case ParamKind::PunchMode:
        n = std::floor(2.0 * v + 0.5);
        break;
    default:
        n = std::floor(p.minValue + v * (double)(p.maxValue - p.minValue) + 0.5);
        break;
    }
    // Out-of-range values are the callers' to clamp, but a conversion to int
    // must never see a value it cannot represent.
    if (!(n > -2147483648.0)) return INT32_MIN;
    if (n > 2147483647.0) return INT32_MAX;
    return (int32_t)n;
}

float controlToNormalised(int32_t index, int32_t n) {
    if (!isValidParam(index)) return 0.0f;
    const ParamInfo& p = kParamTable[index];
    switch (p.kind) {
    case ParamKind::Switch:
        return (float)n;
    case ParamKind::PunchMode:
        return (float)((double)n * 0.5);
    default: {
        const float r = (float)(1.0 / (double)(p.maxValue - p.minValue));
        return (float)(((double)n - (double)p.minValue) * (double)r);
    }
    }
}

int32_t clampControl(int32_t index, int32_t n) {
    if (!isValidParam(index)) return n;
    const ParamInfo& p = kParamTable[index];
    if (n < p.minValue) return p.minValue;
    if (n > p.maxValue) return p.maxValue;
    return n;
}

float sanitiseNormalised(float value) {
    if (!(value >= 0.0f)) return 0.0f;  // also NaN
    if (value > 1.0f) return 1.0f;
    return value;
}

int32_t lowcutFrequency(int32_t n) {
    return (int32_t)std::floor(20.0 * std::pow(10.0, (double)(n - 1) / 100.0) + 0.5);
}

int32_t highcutFrequency(int32_t n) {
    return (int32_t)std::floor(20.0 * std::pow(10.0, (double)n / 100.0) + 0.5);
}

void formatParamDisplay(int32_t index, int32_t n, char* text, size_t capacity) {
    if (!text || capacity == 0) return;
    switch (index) {
    case kLowcut:
        if (n == 0)
            snprintf(text, capacity, "OFF");
        else
            snprintf(text, capacity, "%d", lowcutFrequency(n));
        break;
    case kHighcut:
        if (n == 301)
            snprintf(text, capacity, "OFF");
        else
            snprintf(text, capacity, "%d", highcutFrequency(n));
        break;
    case kDepth:
        if (n == -401)
            snprintf(text, capacity, "-Inf.");
        else
            snprintf(text, capacity, "%.1f", n * 0.1);
        break;
    case kThreshold:
    case kAttack:
    case kPunchLevel:
    case kOutput:
    case kLookahead:
        snprintf(text, capacity, "%.1f", n * 0.1);
        break;
    case kHold:
    case kRelease:
    case kPunchTune:
        snprintf(text, capacity, "%d", n);
        break;
    case kDuck:
        snprintf(text, capacity, "%s", n == 0 ? "Normal" : "Duck");
        break;
    case kPunchMode:
        snprintf(text, capacity, "%s", n == 0 ? "Off" : (n == 1 ? "Wide" : "Tuned"));
        break;
    case kListen:
        snprintf(text, capacity, "%s", n == 0 ? "Audio" : "Sidechain");
        break;
    default:
        text[0] = 0;
        break;
    }
}

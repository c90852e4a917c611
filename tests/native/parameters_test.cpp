// The parameter table and its conversions.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include "plugin/parameters.h"

TEST(ParameterTable, DefaultsLieInsideTheirRangesAndRoundTrip) {
    for (int32_t i = 0; i < kNumParams; ++i) {
        const ParamInfo& p = kParamTable[i];
        SCOPED_TRACE(p.name);
        EXPECT_LE(p.minValue, p.defaultValue);
        EXPECT_GE(p.maxValue, p.defaultValue);
        // The midpoint division truncates toward zero: Depth, from -401 to 0, is tried at -200.
        for (int32_t n : {p.minValue, p.defaultValue, p.maxValue, (p.minValue + p.maxValue) / 2})
            EXPECT_EQ(n, normalisedToControl(i, controlToNormalised(i, n))) << n;
        // The ends must be hit exactly, since a host sends 0.0 and 1.0 for the extremes of a
        // control.
        EXPECT_EQ(p.minValue, normalisedToControl(i, 0.0f));
        EXPECT_EQ(p.maxValue, normalisedToControl(i, 1.0f));
    }
}

// Walks whole ranges because single precision rounding could put just one value in the middle of a
// long range off by one. ASSERT stops at the first mismatch instead of reporting thousands.
TEST(ParameterTable, EveryControlValueRoundTripsThroughTheNormalisedForm) {
    for (int32_t i = 0; i < kNumParams; ++i) {
        const ParamInfo& p = kParamTable[i];
        for (int32_t n = p.minValue; n <= p.maxValue; ++n)
            ASSERT_EQ(n, normalisedToControl(i, controlToNormalised(i, n))) << p.name << " " << n;
    }
}

TEST(ParameterTable, ChoicesStepThroughEveryValueAndBack) {
    struct Case {
        int32_t index;
        std::vector<int32_t> cycle;  // from the first choice, one click at a time
    };
    // Each cycle ends with the value it began with, so its last step checks the wrap: kPunchMode
    // goes 0, 1, 2 and then back to 0.
    const Case cases[] = {
        {kDuck, {0, 1, 0}},
        {kPunchMode, {0, 1, 2, 0}},
        {kListen, {0, 1, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(kParamTable[c.index].name);
        for (size_t i = 0; i + 1 < c.cycle.size(); ++i) EXPECT_EQ(c.cycle[i + 1], nextChoice(c.index, c.cycle[i]));
    }
}

// One row ties a normalised value to the control value it must become and to the text shown for
// that.
struct ConversionCase {
    int32_t index;
    float value;
    int32_t control;
    const char* display;
};

TEST(ParameterTable, ConversionsAndDisplayTexts) {
    // A value is scaled over the range and rounded to the nearest step. kPunchMode spans 0 to 2,
    // so 0.3 gives 0.6 and becomes 1, while 0.75 gives 1.5 and becomes 2. kHighcut starts at 1, so
    // 299/300 gives 1 + 299 = 300.
    const ConversionCase cases[] = {
        {kLowcut, 0.0f, 0, "OFF"},
        {kLowcut, 1.0f / 301.0f, 1, "20"},
        {kLowcut, 101.0f / 301.0f, 101, "200"},
        {kLowcut, 1.0f, 301, "20000"},
        {kHighcut, 1.0f, 301, "OFF"},
        {kHighcut, 0.0f, 1, "20"},
        {kHighcut, 299.0f / 300.0f, 300, "20000"},
        {kThreshold, 0.5f, -300, "-30.0"},
        {kThreshold, 0.0f, -600, "-60.0"},
        {kDepth, 0.0f, -401, "-Inf."},
        {kDepth, 1.0f, 0, "0.0"},
        {kRelease, 0.0f, 5, "5"},
        {kPunchTune, 1.0f, 16000, "16000"},
        {kPunchMode, 0.3f, 1, "Wide"},
        {kPunchMode, 0.75f, 2, "Tuned"},
        {kPunchMode, 0.0f, 0, "Off"},
        {kDuck, 0.5f, 1, "Duck"},
        {kDuck, 0.49f, 0, "Normal"},
        {kListen, 1.0f, 1, "Sidechain"},
        {kListen, 0.0f, 0, "Audio"},
        {kAttack, 10.0f / 9999.0f, 10, "1.0"},
        {kHold, 0.004f, 10, "10"},
        {kLookahead, 1.0f, 400, "40.0"},
        {kOutput, 0.5f, -150, "-15.0"},
        {kPunchLevel, 1.0f, 200, "20.0"},
    };
    for (const ConversionCase& c : cases) {
        SCOPED_TRACE(kParamTable[c.index].name);
        const int32_t n = normalisedToControl(c.index, c.value);
        EXPECT_EQ(c.control, n);
        char text[32];
        // Formats the converted n, not the expected control, so the text is checked along the same
        // path a host value takes.
        formatParamDisplay(c.index, n, text, sizeof(text));
        EXPECT_STREQ(c.display, text);
    }
}

TEST(ParameterTable, ControlToNormalisedUsesTheSinglePrecisionStep) {
    // 10 * (1/2500 in single precision), rounded to single precision.
    const float r = (float)(1.0 / 2500.0);
    // The comparison is exact, so the order of rounding matters: the step is narrowed to float
    // first, multiplied in double, then narrowed again. Dividing 10 by 2500 directly may differ in
    // the last bit.
    EXPECT_EQ((float)(10.0 * (double)r), controlToNormalised(kHold, 10));
    EXPECT_EQ(0.5f, controlToNormalised(kPunchMode, 1));
    EXPECT_EQ(1.0f, controlToNormalised(kDuck, 1));
}

TEST(ParameterTable, HostValuesAreSanitised) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    // NaN compares false with everything, so a plain pair of range checks could let it through; it
    // has to come out as 0.
    EXPECT_EQ(0.0f, sanitiseNormalised(nan));
    EXPECT_EQ(0.0f, sanitiseNormalised(-inf));
    EXPECT_EQ(1.0f, sanitiseNormalised(inf));
    EXPECT_EQ(0.0f, sanitiseNormalised(-3.0f));
    EXPECT_EQ(1.0f, sanitiseNormalised(1e30f));
    EXPECT_EQ(0.25f, sanitiseNormalised(0.25f));
    // Conversions of unrepresentable values saturate instead of overflowing.
    EXPECT_EQ(INT32_MAX, normalisedToControl(kPunchTune, 1e30f));
    // normalisedToControl does not clamp to the parameter's range: 1e30 gives INT32_MAX rather
    // than 16000, and NaN gives INT32_MIN. Callers that need a value within the range must
    // sanitise the input first.
    EXPECT_EQ(INT32_MIN, normalisedToControl(kPunchTune, nan));
}

// Every parameter's texts against each other: the host's display text (with
// printf), the controls' text (fixed point, short choices) and the value a
// typed text gives back, over every control value of every range.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "dsp/control_values.h"
#include "plugin/parameters.h"

namespace {

std::string hostText(int32_t index, int32_t n) {
    char text[64];
    formatParamDisplay(index, n, text, sizeof(text));
    return text;
}

std::string controlText(int32_t index, int32_t n) {
    char text[64];
    formatControlText(index, n, text, sizeof(text));
    return text;
}

// What a control shows where it is narrower than the host's text.
std::string expectedControlText(int32_t index, int32_t n, const std::string& host) {
    if (index == kListen && n == 1) return "Sidech.";
    return host;
}

}  // namespace

TEST(ParameterTexts, HostAndControlTextsAgreeOverEveryValue) {
    for (int32_t i = 0; i < kNumParams; ++i) {
        const ParamInfo& p = kParamTable[i];
        for (int32_t n = p.minValue; n <= p.maxValue; ++n) {
            const std::string host = hostText(i, n);
            ASSERT_FALSE(host.empty()) << p.name << " " << n;
            ASSERT_EQ(expectedControlText(i, n, host), controlText(i, n)) << p.name << " " << n;
        }
    }
}

TEST(ParameterTexts, ShownTextsReadBackAsTheSameValue) {
    for (int32_t i = 0; i < kNumParams; ++i) {
        const ParamInfo& p = kParamTable[i];
        if (p.format == ParamFormat::Choice) continue;  // buttons: nothing is typed
        for (int32_t n = p.minValue; n <= p.maxValue; ++n) {
            const std::string shown = controlText(i, n);
            const int32_t back = clampControl(i, parseControlText(i, shown.c_str()));
            // Typing "OFF" into Highcut means no frequency, its lowest step.
            if (i == kHighcut && n == kHighcutOff) {
                EXPECT_EQ(p.minValue, back);
                continue;
            }
            if (p.format == ParamFormat::Number) {
                // A number reads back exactly, also from the host's text.
                ASSERT_EQ(n, back) << p.name << " \"" << shown << '"';
                ASSERT_EQ(n, clampControl(i, parseControlText(i, hostText(i, n).c_str()))) << p.name << " " << n;
            } else {
                // Neighbouring filter steps can round to the same Hz: the
                // text read back shows the same frequency, and is never more
                // than one step away.
                ASSERT_EQ(shown, controlText(i, back)) << p.name << " " << n;
                ASSERT_LE(std::abs(back - n), 1) << p.name << " " << n;
            }
        }
    }
}

TEST(ParameterTexts, OffValuesAndCutoffs) {
    struct Case {
        int32_t index, n;
        const char* text;
    };
    const Case cases[] = {
        {kLowcut, 0, "OFF"},      {kLowcut, 1, "20"},     {kLowcut, 101, "200"},   {kLowcut, 301, "20000"},
        {kHighcut, 301, "OFF"},   {kHighcut, 1, "20"},    {kHighcut, 300, "20000"}, {kDepth, -401, "-Inf."},
        {kDepth, -400, "-40.0"},  {kThreshold, -5, "-0.5"}, {kAttack, 9999, "999.9"}, {kPunchMode, 2, "Tuned"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.text, hostText(c.index, c.n)) << kParamTable[c.index].name << " " << c.n;
        EXPECT_EQ(c.text, controlText(c.index, c.n)) << kParamTable[c.index].name << " " << c.n;
    }
    // The engine's off values are the ones the texts show as off.
    EXPECT_EQ("OFF", hostText(kLowcut, kLowcutOff));
    EXPECT_EQ("OFF", hostText(kHighcut, kHighcutOff));
    EXPECT_EQ("-Inf.", hostText(kDepth, kDepthOff));
    EXPECT_EQ(kDepthOff, parseControlText(kDepth, "-iNF."));
    // The cutoff the texts show is the one the engine tunes its filters to.
    for (int32_t n = 1; n <= 301; ++n) {
        EXPECT_EQ((int32_t)filterStepFrequency(n - 1), lowcutFrequency(n)) << n;
        EXPECT_EQ((int32_t)filterStepFrequency(n), highcutFrequency(n)) << n;
    }
}

TEST(ParameterTexts, FixedPoint) {
    struct Case {
        int32_t value, decimals;
        const char* text;
    };
    const Case cases[] = {
        {-600, 1, "-60.0"}, {5, 1, "0.5"},     {-5, 1, "-0.5"},           {0, 1, "0.0"},
        {123, 2, "1.23"},   {-7, 2, "-0.07"},  {42, 0, "42"},             {-42, 0, "-42"},
        {INT32_MIN + 1, 1, "-214748364.7"},        {INT32_MAX, 1, "214748364.7"},
    };
    for (const Case& c : cases) {
        char text[32];
        formatFixed(c.value, c.decimals, text, sizeof(text));
        EXPECT_STREQ(c.text, text) << c.value;
        EXPECT_EQ(c.value, parseFixed(text, c.decimals)) << text;
    }
}

TEST(ParameterTexts, PresetValuesRoundTrip) {
    int32_t defaults[kNumParams];
    for (int32_t i = 0; i < kNumParams; ++i) defaults[i] = kParamTable[i].defaultValue;
    char text[kPresetTextCapacity];
    formatPresetValues(defaults, text, sizeof(text));
    EXPECT_STREQ("0,301,-600,10,10,200,-401,0,0,0,1000,0,0,0", text);

    int32_t extremes[kNumParams];
    for (int32_t i = 0; i < kNumParams; ++i) extremes[i] = i % 2 ? INT32_MAX : INT32_MIN + 1;
    formatPresetValues(extremes, text, sizeof(text));
    int32_t back[kNumParams] = {};
    ASSERT_EQ(kNumParams, readPresetValues(text, back)) << text;
    for (int32_t i = 0; i < kNumParams; ++i) EXPECT_EQ(extremes[i], back[i]) << i;

    // A short buffer holds a cut text, never more.
    char small[8];
    formatPresetValues(defaults, small, sizeof(small));
    EXPECT_STREQ("0,301,-", small);
}

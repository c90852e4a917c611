// Every parameter through the real editor: its slider's range is the
// parameter's range, a value set by the host shows in the field (or button)
// as the host's own display text shows it and on the slider, and the text a
// field shows, typed back in, gives the same control value.
#include "controls/kit.h"
#include "controls/slider.h"
#include "editor_fixture.h"

using namespace editortest;

namespace {

struct ParameterWindows {
    int32_t index;
    int field;   // edit field or button
    int slider;  // 0: none
};

constexpr ParameterWindows kWindows[] = {
    {kLowcut, kIdLowcutEdit, kIdLowcutSlider},          {kHighcut, kIdHighcutEdit, kIdHighcutSlider},
    {kThreshold, kIdThresholdEdit, kIdThresholdSlider}, {kAttack, kIdAttackEdit, kIdAttackSlider},
    {kHold, kIdHoldEdit, kIdHoldSlider},                {kRelease, kIdReleaseEdit, kIdReleaseSlider},
    {kDepth, kIdDepthEdit, kIdDepthSlider},             {kDuck, kIdDuckButton, 0},
    {kPunchMode, kIdPunchModeButton, 0},                {kPunchLevel, kIdPunchLevelEdit, 0},
    {kPunchTune, kIdPunchTuneEdit, 0},                  {kOutput, kIdOutputEdit, kIdOutputSlider},
    {kListen, kIdListenButton, 0},                      {kLookahead, kIdLookaheadEdit, kIdLookaheadSlider},
};
static_assert(sizeof(kWindows) / sizeof(kWindows[0]) == kNumParams, "every parameter");

bool isButton(int id) { return id == kIdDuckButton || id == kIdPunchModeButton || id == kIdListenButton; }

class EditorParameters : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_NE(nullptr, plugin.effect);
        ASSERT_TRUE(plugin.openEditor());
        plugin.tick();
        // Both punch fields take typed text only while they are enabled.
        plugin.gate()->setControl(kPunchMode, 2);
        plugin.idle();
    }
    std::string hostDisplay(int32_t index) {
        char text[64] = {};
        plugin.dispatch(effGetParamDisplay, index, 0, text);
        return text;
    }
    void setFromHost(int32_t index, int32_t n) {
        plugin.effect->setParameter(plugin.effect, index, controlToNormalised(index, n));
        plugin.idle();
    }
    Instance plugin;
};

std::vector<int32_t> spread(const ParamInfo& p) {
    std::vector<int32_t> values = {p.minValue, p.minValue + 1, p.defaultValue, (p.minValue + p.maxValue) / 2,
                                   p.maxValue - 1, p.maxValue};
    if (p.maxValue - p.minValue < 3) {
        values.clear();
        for (int32_t n = p.minValue; n <= p.maxValue; ++n) values.push_back(n);
    }
    return values;
}

}  // namespace

TEST_F(EditorParameters, SliderRangesAreTheParameterRanges) {
    int sliders = 0;
    for (const ParameterWindows& w : kWindows) {
        if (w.slider == 0) continue;
        ++sliders;
        const SliderState* s = kitRecord<SliderState>(plugin.control(w.slider));
        ASSERT_NE(nullptr, s) << w.slider;
        EXPECT_EQ(kParamTable[w.index].minValue, s->minimum) << kParamTable[w.index].name;
        EXPECT_EQ(kParamTable[w.index].maxValue, s->maximum) << kParamTable[w.index].name;
    }
    EXPECT_EQ(9, sliders);
}

TEST_F(EditorParameters, HostValuesShowAsTheHostShowsThemAndTypeBack) {
    for (const ParameterWindows& w : kWindows) {
        const ParamInfo& p = kParamTable[w.index];
        SCOPED_TRACE(p.name);
        const int32_t restore = w.index == kPunchMode ? 2 : p.defaultValue;
        for (int32_t n : spread(p)) {
            setFromHost(w.index, n);
            ASSERT_EQ(n, plugin.value(w.index));
            const std::string host = hostDisplay(w.index);
            const std::string shown = plugin.text(w.field);
            // The button has room for a short text only.
            EXPECT_EQ(w.index == kListen && n == 1 ? std::string("Sidech.") : host, shown) << n;
            if (w.slider != 0) {
                EXPECT_EQ(n, (int32_t)SendMessageA(plugin.control(w.slider), SLDM_GETPOS, 0, 0)) << n;
            }
            if (isButton(w.field)) continue;

            // Typed back in, from another value, the text gives the value again
            // (Highcut's "OFF" typed means no frequency: its lowest step; a
            // filter step that shares its Hz with a neighbour may give that).
            setFromHost(w.index, n == p.minValue ? p.maxValue : p.minValue);
            ASSERT_TRUE(plugin.type(w.field, shown.c_str())) << n;
            const int32_t back = plugin.value(w.index);
            if (w.index == kHighcut && n == p.maxValue)
                EXPECT_EQ(p.minValue, back);
            else if (p.format == ParamFormat::Cutoff)
                EXPECT_EQ(shown, plugin.text(w.field)) << n << " came back as " << back;
            else
                EXPECT_EQ(n, back) << '"' << shown << '"';
        }
        plugin.gate()->setControl(w.index, restore);
        plugin.idle();
    }
}

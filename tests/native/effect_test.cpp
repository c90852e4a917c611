// The effect object through the entry point, as a host drives it.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "plugin/entry.h"
#include "plugin/gate_effect.h"

namespace {

// The host callback is a plain function, so what it saw is kept in globals that outlive each test.
// A test that counts automation calls has to set the counter to zero first.
int gAutomateCount = 0;
int32_t gAutomateIndex = -1;
float gAutomateValue = 0.0f;
intptr_t gVersionAnswer = 2400;

// Answers the version query from gVersionAnswer and records the index and value of the latest
// automation call. Other opcodes get 0.
intptr_t VSTCALL testHost(AEffect*, int32_t opcode, int32_t index, intptr_t, void*, float opt) {
    if (opcode == audioMasterVersion) return gVersionAnswer;
    if (opcode == audioMasterAutomate) {
        ++gAutomateCount;
        gAutomateIndex = index;
        gAutomateValue = opt;
    }
    return 0;
}

struct Plugin {
    AEffect* e;
    // Puts the version answer back before asking for an effect, so a test that changed it can't
    // make this constructor fail.
    Plugin() {
        gVersionAnswer = 2400;
        e = VSTPluginMain(testHost);
    }
    // Closing goes through the dispatcher, as a host would do it. e is null when the entry point
    // refused to create an effect, and then there is nothing to close.
    ~Plugin() {
        if (e) e->dispatcher(e, effClose, 0, 0, nullptr, 0.0f);
    }
    intptr_t dispatch(int32_t op, int32_t index = 0, intptr_t value = 0, void* ptr = nullptr, float opt = 0) {
        return e->dispatcher(e, op, index, value, ptr, opt);
    }
    // The buffer is filled with 'x' and ended by hand, so a call that writes nothing gives 127 x's
    // instead of an unterminated string. An empty result therefore means the effect really wrote a
    // terminator.
    std::string text(int32_t op, int32_t index) {
        char buffer[128];
        std::memset(buffer, 'x', sizeof(buffer));
        buffer[127] = 0;
        dispatch(op, index, 0, buffer);
        return buffer;
    }
    // A void pointer has to be cast back to the type it was stored as, here the base class, before
    // the step down to GateEffect. Casting straight to GateEffect would skip any pointer
    // adjustment between the two.
    GateEffect* effect() { return static_cast<GateEffect*>(static_cast<AudioEffect*>(e->object)); }
};

}  // namespace

TEST(Effect, RecordAsTheHostSeesIt) {
    Plugin p;
    ASSERT_NE(nullptr, p.e);
    EXPECT_EQ(kEffectMagic, p.e->magic);
    EXPECT_EQ(1, p.e->numPrograms);
    EXPECT_EQ(14, p.e->numParams);
    EXPECT_EQ(2, p.e->numInputs);
    EXPECT_EQ(2, p.e->numOutputs);
    EXPECT_EQ(fourCharCode('Z', 'r', '5', 'm'), p.e->uniqueID);
    EXPECT_EQ(1, p.e->version);
    EXPECT_EQ(1.0f, p.e->ioRatio);
    EXPECT_EQ(0, p.e->initialDelay);
    EXPECT_TRUE(p.e->flags & effFlagsCanMono);
    EXPECT_TRUE(p.e->flags & effFlagsCanReplacing);
    EXPECT_FALSE(p.e->flags & effFlagsProgramChunks);
    EXPECT_EQ(0, p.e->resvd1);
    EXPECT_EQ(0, p.e->resvd2);
    EXPECT_EQ(nullptr, p.e->user);
    EXPECT_EQ(nullptr, (void*)p.e->processDoubleReplacing);
    for (char c : p.e->future) EXPECT_EQ(0, c);
    EXPECT_EQ(2, p.dispatch(effGetVstVersion));
    // In VST 2 an answer of 0 means "don't know"; a plain no would be -1.
    EXPECT_EQ(0, p.dispatch(effCanDo, 0, 0, (void*)"receiveVstMidiEvent"));
    EXPECT_EQ(0, p.dispatch(effGetPlugCategory));
}

TEST(Effect, NoHostMeansNoEffect) {
    // Calls the entry point directly, because constructing a Plugin would set the answer back to
    // 2400. A version of 0 and a missing callback must both give null.
    gVersionAnswer = 0;
    EXPECT_EQ(nullptr, VSTPluginMain(testHost));
    EXPECT_EQ(nullptr, VSTPluginMain(nullptr));
    gVersionAnswer = 2400;
}

TEST(Effect, FreshInstanceHasTheDefaultProgram) {
    Plugin p;
    EXPECT_EQ("[1] Full Reset", p.text(effGetProgramName, 0));
    EXPECT_EQ(0.0f, p.e->getParameter(p.e, kThreshold));
    // Control values in parameter index order. They are integers in the parameter's own unit: -600
    // for the threshold is shown as "-60.0" dB, so it counts tenths, and -401 for the depth is
    // shown as "-Inf.".
    const int32_t expected[kNumParams] = {0, 301, -600, 10, 10, 200, -401, 0, 0, 0, 1000, 0, 0, 0};
    for (int32_t i = 0; i < kNumParams; ++i) EXPECT_EQ(expected[i], p.effect()->getControl(i)) << i;
    EXPECT_EQ("Threshold", p.text(effGetParamName, kThreshold));
    EXPECT_EQ("-60.0", p.text(effGetParamDisplay, kThreshold));
    EXPECT_EQ("dB", p.text(effGetParamLabel, kThreshold));
    EXPECT_EQ("-Inf.", p.text(effGetParamDisplay, kDepth));
    EXPECT_EQ("", p.text(effGetParamLabel, kDuck));
}

namespace {

// The float nearest p/q, found with exact arithmetic: f * q - p is exact in
// double precision for a float f and a q below 2^16.
float nearestFloat(int32_t p, int32_t q) {
    // The quotient is rounded twice, to double and then to float, so it can miss the nearest float
    // by one step. Both neighbours are therefore tried, and the strict comparison keeps the
    // quotient on a tie.
    const float f = (float)((double)p / (double)q);
    float best = f;
    for (float c : {std::nextafter(f, -1.0f), std::nextafter(f, 2.0f)})
        if (std::fabs((double)c * q - p) < std::fabs((double)best * q - p)) best = c;
    return best;
}

}  // namespace

TEST(Effect, DefaultProgramHoldsTheFloatsNearestItsFractions) {
    // Hosts store these values in projects; the conversion of the control
    // value (10 * rounded 1/2500 for Hold) would be one step lower.
    struct Case {
        // The stored float must equal numerator / denominator rounded once, and must convert back
        // to control. For Hold, 4/1000 is the same fraction as 10/2500 and converts back to 10.
        int32_t index, numerator, denominator, control;
    };
    const Case cases[] = {
        {kLowcut, 0, 1, 0},        {kHighcut, 1, 1, 301},        {kThreshold, 0, 1, -600},
        {kAttack, 10, 9999, 10},   {kHold, 4, 1000, 10},         {kRelease, 195, 3995, 200},
        {kDepth, 0, 1, -401},      {kDuck, 0, 1, 0},             {kPunchMode, 0, 1, 0},
        {kPunchLevel, 0, 1, 0},    {kPunchTune, 980, 15980, 1000}, {kOutput, 1, 1, 0},
        {kListen, 0, 1, 0},        {kLookahead, 0, 1, 0},
    };
    Plugin p;
    for (const Case& c : cases) {
        SCOPED_TRACE(kParamTable[c.index].name);
        const float expected = nearestFloat(c.numerator, c.denominator);
        EXPECT_EQ(expected, p.e->getParameter(p.e, c.index));
        EXPECT_EQ(expected, p.effect()->currentProgram()->values[c.index]);
        EXPECT_EQ(c.control, normalisedToControl(c.index, expected));
    }
    EXPECT_EQ(0.004f, p.e->getParameter(p.e, kHold));
    // Shows that the default can't be replaced by a conversion of its control value: the result
    // would differ in its last bit from what hosts have stored.
    EXPECT_NE(controlToNormalised(kHold, 10), p.e->getParameter(p.e, kHold));
}

TEST(Effect, TextsNeverOverrunAndBadIndexesWriteNothing) {
    Plugin p;
    p.e->setParameter(p.e, kListen, 1.0f);
    char buffer[32];
    std::memset(buffer, 'x', sizeof(buffer));
    p.dispatch(effGetParamDisplay, kListen, 0, buffer);
    EXPECT_LE(std::strlen(buffer), (size_t)kVstMaxParamStrLen);
    EXPECT_STREQ("Sidechai", buffer);  // what the help page says hosts show
    std::memset(buffer, 'x', sizeof(buffer));
    p.dispatch(effGetParamName, kPunchLevel, 0, buffer);
    // Ten characters, so names are not cut at the eight that limit the display text above.
    EXPECT_STREQ("PunchLevel", buffer);
    // One below the first index, one past the last, and one far outside. The first byte must still
    // be 'x' after all three calls, so not even a terminator is written.
    for (int32_t bad : {-1, int32_t(kNumParams), 1000}) {
        std::memset(buffer, 'x', sizeof(buffer));
        p.dispatch(effGetParamName, bad, 0, buffer);
        p.dispatch(effGetParamDisplay, bad, 0, buffer);
        p.dispatch(effGetParamLabel, bad, 0, buffer);
        EXPECT_EQ('x', buffer[0]);
        EXPECT_EQ(0.0f, p.e->getParameter(p.e, bad));
    }
    // Null pointers where a host passes none.
    p.dispatch(effGetParamName, kLowcut, 0, nullptr);
    // Nothing is compared for these calls; the test passes if they return.
    p.dispatch(effGetProgramName, 0, 0, nullptr);
    p.dispatch(effSetProgramName, 0, 0, nullptr);
    p.dispatch(effEditGetRect, 0, 0, nullptr);
}

TEST(Effect, ProgramNameIsCutTo23Characters) {
    Plugin p;
    char longName[] = "A very long program name that goes on";
    p.dispatch(effSetProgramName, 0, 0, longName);
    // The name comes back as "A very long program nam", which leaves room for the terminator in a
    // 24-byte field.
    EXPECT_EQ(std::string(longName, 23), p.text(effGetProgramName, 0));
}

TEST(Effect, SetParameterStoresBothFormsAndMarksStale) {
    Plugin p;
    GateEffect* g = p.effect();
    // Cleared first, since otherwise a flag left over from construction would satisfy the check
    // below.
    g->engine().shared.coefficientsStale = false;
    p.e->setParameter(p.e, kThreshold, 0.5f);
    EXPECT_EQ(-300, g->getControl(kThreshold));
    EXPECT_EQ(0.5f, p.e->getParameter(p.e, kThreshold));
    EXPECT_EQ(0.5f, g->currentProgram()->values[kThreshold]);
    EXPECT_TRUE(g->engine().shared.coefficientsStale);
    // An index of 14 changes nothing but still marks the coefficients stale.
    g->engine().shared.coefficientsStale = false;
    p.e->setParameter(p.e, 14, 0.7f);
    EXPECT_TRUE(g->engine().shared.coefficientsStale);
    EXPECT_EQ(0.0f, p.e->getParameter(p.e, 14));
}

TEST(Effect, OutOfRangeHostValuesAreClamped) {
    Plugin p;
    GateEffect* g = p.effect();
    const float values[] = {-1.0f, 2.0f, 1e30f, -1e30f, std::numeric_limits<float>::quiet_NaN(),
                            std::numeric_limits<float>::infinity()};
    for (int32_t i = 0; i < kNumParams; ++i) {
        for (float v : values) {
            p.e->setParameter(p.e, i, v);
            const float stored = p.e->getParameter(p.e, i);
            // Also catches a stored NaN, because both comparisons are false for it.
            EXPECT_TRUE(stored >= 0.0f && stored <= 1.0f) << i;
            EXPECT_GE(g->getControl(i), kParamTable[i].minValue);
            EXPECT_LE(g->getControl(i), kParamTable[i].maxValue);
        }
    }
}

TEST(Effect, SetControlIsSilentAndReportControlReportsTheNormalisedValue) {
    Plugin p;
    GateEffect* g = p.effect();
    gAutomateCount = 0;
    g->setControl(kHold, 10);
    EXPECT_EQ(0, gAutomateCount);
    // The control value must survive the trip to a normalised float and back, or a setting would
    // drift each time it is stored.
    EXPECT_EQ(10, normalisedToControl(kHold, p.e->getParameter(p.e, kHold)));
    g->setControl(kRelease, 1000);
    EXPECT_EQ(0, gAutomateCount);
    g->reportControl(kRelease);
    EXPECT_EQ(1, gAutomateCount);
    EXPECT_EQ(kRelease, gAutomateIndex);
    EXPECT_EQ(controlToNormalised(kRelease, 1000), gAutomateValue);
    EXPECT_EQ(1000, g->getControl(kRelease));
}

TEST(Effect, SetProgramReappliesStoredValues) {
    Plugin p;
    GateEffect* g = p.effect();
    p.e->setParameter(p.e, kAttack, 0.5f);
    // Changes only the engine's copy. The program still holds 0.5, and selecting the program must
    // bring the control back from there.
    g->engine().shared.controls[kAttack] = 1;  // pretend the live value drifted
    g->engine().shared.coefficientsStale = false;
    p.dispatch(effSetProgram, 0, 0);
    EXPECT_EQ(normalisedToControl(kAttack, 0.5f), g->getControl(kAttack));
    EXPECT_TRUE(g->engine().shared.coefficientsStale);
    // The effect has a single program, so 5 names none and the current one stays 0.
    p.dispatch(effSetProgram, 0, 5);  // no such program: ignored
    EXPECT_EQ(0, p.dispatch(effGetProgram));
}

namespace {

// An editor the effect gets from a factory of the test's own: it counts the
// parameter changes it is told about.
struct CountingEditor : AEffEditor {
    explicit CountingEditor(AudioEffect* effect) : AEffEditor(effect) {}
    void postUpdate() override { ++updates; }
    int updates = 0;
};

// What the factory was last given and last returned. The editor pointer is read only while the
// Plugin that asked for it is in scope.
GateEffect* gFactoryEffect = nullptr;
CountingEditor* gFactoryEditor = nullptr;
bool gFactoryFails = false;

// Runs while the effect is being created, so a factory has to be registered before the Plugin is
// constructed. In the failing mode it still records the effect, which proves that it was asked.
AEffEditor* countingEditorFactory(GateEffect* effect) {
    gFactoryEffect = effect;
    gFactoryEditor = gFactoryFails ? nullptr : new CountingEditor(effect);
    return gFactoryEditor;
}

}  // namespace

TEST(Effect, EditorComesFromTheRegisteredFactory) {
    {
        Plugin p;  // nothing registered, as in a build without a window system
        EXPECT_FALSE(p.e->flags & effFlagsHasEditor);
        EXPECT_EQ(0, p.dispatch(effEditOpen));
    }
    // The registration is global and would reach later tests, so it is taken back at the end.
    setGateEditorFactory(countingEditorFactory);
    {
        Plugin p;
        EXPECT_EQ(p.effect(), gFactoryEffect);
        ASSERT_NE(nullptr, gFactoryEditor);
        EXPECT_TRUE(p.e->flags & effFlagsHasEditor);
        p.e->setParameter(p.e, kThreshold, 0.5f);
        EXPECT_EQ(1, gFactoryEditor->updates);
    }
    gFactoryFails = true;  // an editor that cannot be allocated: none, as without a factory
    {
        Plugin p;
        EXPECT_EQ(p.effect(), gFactoryEffect);
        EXPECT_FALSE(p.e->flags & effFlagsHasEditor);
        // With no editor to notify, a parameter change must still reach the control.
        p.e->setParameter(p.e, kThreshold, 0.5f);
        EXPECT_EQ(-300, p.effect()->getControl(kThreshold));
    }
    gFactoryFails = false;
    setGateEditorFactory(nullptr);
}

TEST(Effect, ReportControlOnlyReports) {
    setGateEditorFactory(countingEditorFactory);
    {
        Plugin p;
        GateEffect* g = p.effect();
        ASSERT_NE(nullptr, gFactoryEditor);
        // A host value between two control steps: storing the control value
        // again would round it to the step.
        const float between = 0.3337f;
        p.e->setParameter(p.e, kThreshold, between);
        // Guards the choice of value. If 0.3337 fell exactly on a step, storing it again would
        // change nothing and the checks below could not tell.
        ASSERT_NE(between, controlToNormalised(kThreshold, g->getControl(kThreshold)));
        const int32_t control = g->getControl(kThreshold);
        const int updates = gFactoryEditor->updates;
        // The setParameter call above has already raised the flag and told the editor, so both are
        // brought to a known state before the report.
        g->engine().shared.coefficientsStale = false;
        gAutomateCount = 0;
        g->reportControl(kThreshold);
        EXPECT_EQ(1, gAutomateCount);
        EXPECT_EQ(kThreshold, gAutomateIndex);
        // The host gets the stored float itself, not the one recomputed from the rounded control.
        EXPECT_EQ(between, gAutomateValue);
        EXPECT_EQ(between, p.e->getParameter(p.e, kThreshold));
        EXPECT_EQ(control, g->getControl(kThreshold));
        EXPECT_FALSE(g->engine().shared.coefficientsStale);
        EXPECT_EQ(updates, gFactoryEditor->updates);
    }
    setGateEditorFactory(nullptr);
}

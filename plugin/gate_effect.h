// The effect object the host drives: one program, fourteen parameters, the
// gate engine's state (inherited from GateState) and the editor-owned state
// that must survive closing the editor window (setups, undo, clip lights).
#pragma once

#include <atomic>
#include <cstdint>

#include "dsp/gate_state.h"
#include "plugin/audio_effect.h"
#include "plugin/parameters.h"

struct GateProgram {
    float values[kNumParams];
    char name[24];
};

constexpr const char* kDefaultProgramName = "[1] Full Reset";
constexpr int32_t kGateUniqueId = fourCharCode('Z', 'r', '5', 'm');

class GateEffect : public AudioEffectX, public GateState {
public:
    explicit GateEffect(audioMasterCallback audioMaster);
    ~GateEffect() override;

    void setParameter(int32_t index, float value) override;
    float getParameter(int32_t index) override;
    void process(float** inputs, float** outputs, int32_t sampleFrames) override;
    void processReplacing(float** inputs, float** outputs, int32_t sampleFrames) override;
    void setProgram(int32_t program) override;
    void setProgramName(char* name) override;
    void getProgramName(char* name) override;
    void getParameterLabel(int32_t index, char* text) override;
    void getParameterDisplay(int32_t index, char* text) override;
    void getParameterName(int32_t index, char* text) override;
    void suspend() override;
    void resume() override;
    void setSampleRate(float rate) override;

    // Control-value operations used by the editor and presets.
    int32_t getControl(int32_t index) const;
    void setControl(int32_t index, int32_t n);           // no host report
    void setControlAutomated(int32_t index, int32_t n);  // reports to the host

    const GateProgram* currentProgram() const { return programs[0]; }

    GateProgram* programs[1] = {nullptr};
    std::atomic<float> normalised[kNumParams];

    // Editor state kept here so it outlives the editor window.
    int32_t otherSetup[kNumParams] = {};
    int32_t undoControls[kNumParams] = {};
    int32_t undoTag = -2;
    int32_t activeSetup = 0;
    int32_t clipShown[2] = {0, 0};

private:
    void storeControl(int32_t index, int32_t n, float value);
    void parameterChanged();
};

// Default control values as stored in the default program.
void defaultProgram(GateProgram& program);

// Creates the editor for an effect, or returns null where there is none (the
// native build, or when the editor cannot be allocated).
AEffEditor* createGateEditor(GateEffect* effect);

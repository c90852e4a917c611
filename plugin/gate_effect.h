// The effect object the host drives: one program, fourteen parameters, the
// gate engine it feeds with control values, and the editor's memory that must
// survive closing the editor window (setups, undo, clip lights).
#pragma once

#include <atomic>
#include <cstdint>

#include "dsp/gate_state.h"
#include "plugin/audio_effect.h"
#include "plugin/editor_memory.h"
#include "plugin/latest_publication.h"
#include "plugin/parameters.h"

// The one program: the normalised value of every parameter (what the host
// sets and reads, from any of its threads) and its name.
struct GateProgram {
    std::atomic<float> values[kNumParams];
    char name[24];
};

constexpr const char* kDefaultProgramName = "[1] Full Reset";

class GateEffect : public AudioEffectX {
public:
    explicit GateEffect(audioMasterCallback audioMaster);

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
    // Clamps n into the parameter's range and stores it in both forms; no
    // host report.
    void setControl(int32_t index, int32_t n);
    // Only reports: tells the host the parameter's normalised value as it is
    // now (audioMasterAutomate).
    void reportControl(int32_t index);

    // What the editor shows and switches besides the control values.
    bool bypassed() const;
    void setBypass(bool on);  // read by processing once per block
    // The meter values since the last reading; the next block starts afresh.
    // nowMs is a millisecond clock of the reader's (it may wrap). When the
    // host has stopped calling process (editorMemory.processing), the
    // reading is what silence shows: silentMeterReading().
    MeterReading takeMeterReading(uint32_t nowMs);
    // The meters of a gate that hears silence: no peaks, and the gain at
    // which the follower settles in silence (the closed level: Depth, or
    // Output when ducking); all 0 while bypassed, as bypassed blocks leave them.
    MeterReading silentMeterReading() const;
    // One meter tick of a channel's clip light (plugin/clip_countdown.h):
    // true when the light must change to clipLightFor(shown).
    bool clipCountdown(int32_t channel, int32_t& shown);
    void clearClipCounts();

    const GateProgram* currentProgram() const { return &program_; }

    // The engine's record, for tests and tools that look inside it.
    GateState& engine() { return engine_; }
    const GateState& engine() const { return engine_; }

    // Kept here so that it outlives the editor window.
    EditorMemory editorMemory;

    // The latency the audio gets: the lookahead in samples at the current
    // rate, exactly as the engine derives it at its next block.
    int32_t latencySamples() const;

private:
    void storeControl(int32_t index, int32_t n, float value);
    void parameterChanged();
    // Publishes latencySamples() in the effect record (setInitialDelay) after
    // a change of Lookahead or of the rate, from whichever thread made it.
    void refreshLatency();
    void countBlock(int32_t sampleFrames);

    LatestPublication latencyPublication;

    GateProgram program_;
    GateState engine_;
};

// The default program: each parameter's defaultNormalised, and its name.
void defaultProgram(GateProgram& program);

// Creates the editor of an effect (it attaches itself with setEditor), or
// returns null when it cannot. The library entry of a build with a window
// system registers one before any effect exists; without one an effect has
// no editor.
typedef AEffEditor* (*GateEditorFactory)(GateEffect* effect);
void setGateEditorFactory(GateEditorFactory factory);

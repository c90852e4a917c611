// GateEffect: program handling, parameters in both forms, suspend and resume.
#include "plugin/gate_effect.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "dsp/gate_engine.h"
#include "plugin/clip_countdown.h"
#include "plugin/identity.h"

void defaultProgram(GateProgram& program) {
    for (int32_t i = 0; i < kNumParams; ++i) program.values[i].store(defaultNormalised(i), std::memory_order_relaxed);
    copyHostText(program.name, kDefaultProgramName, sizeof(program.name));
}

namespace {

// Written by the library entry (at every call of it, on any thread) and read
// by every new effect, possibly on another thread.
std::atomic<GateEditorFactory> editorFactory{nullptr};

}  // namespace

void setGateEditorFactory(GateEditorFactory factory) { editorFactory.store(factory, std::memory_order_relaxed); }

GateEffect::GateEffect(audioMasterCallback audioMaster) : AudioEffectX(audioMaster, 1, kNumParams) {
    defaultProgram(program_);
    engine_.shared.coefficientsStale.store(true, std::memory_order_relaxed);
    clearClipCounts();
    editorMemory.activeSetup = 0;
    setBypass(false);
    engine_.shared.meters.meterReset.store(0, std::memory_order_relaxed);
    engine_.shared.meters.clear();
    editorMemory.clipShown[0] = editorMemory.clipShown[1] = 0;
    setProgram(0);
    setNumInputs(2);
    setNumOutputs(2);
    canMono();
    canProcessReplacing();
    setUniqueID(kGateUniqueId);
    suspend();
    // The editor attaches itself through setEditor.
    if (GateEditorFactory factory = editorFactory.load(std::memory_order_relaxed)) factory(this);
}

void GateEffect::parameterChanged() {
    engine_.shared.coefficientsStale.store(true, std::memory_order_release);
    if (editor) editor->postUpdate();
}

void GateEffect::storeControl(int32_t index, int32_t n, float value) {
    engine_.shared.controls[index].store(n, std::memory_order_relaxed);
    program_.values[index].store(value, std::memory_order_relaxed);
    if (index == kLookahead) refreshLatency();
}

int32_t GateEffect::latencySamples() const {
    // As updateCoefficients reads it: the control held within its range.
    return lookaheadSamplesFor(clampToControlRange(kLookahead, getControl(kLookahead)), getSampleRate());
}

void GateEffect::refreshLatency() {
    // Lookahead and the rate may change on different threads at once (a host
    // automating on its audio thread, its main thread setting the rate, the
    // editor): each has stored its value before it gets here.
    latencyPublication.request([this] { setInitialDelay(latencySamples()); });
}

void GateEffect::setParameter(int32_t index, float value) {
    if (isValidParam(index)) {
        // Hosts send NaN, negative and huge values; the engine expects every
        // control value inside its range, so both forms are kept in range.
        const float v = sanitiseNormalised(value);
        storeControl(index, clampControl(index, normalisedToControl(index, v)), v);
    }
    parameterChanged();
}

float GateEffect::getParameter(int32_t index) {
    if (!isValidParam(index)) return 0.0f;
    return program_.values[index].load(std::memory_order_relaxed);
}

int32_t GateEffect::getControl(int32_t index) const {
    if (!isValidParam(index)) return 0;
    return engine_.shared.control(index);
}

void GateEffect::setControl(int32_t index, int32_t n) {
    if (isValidParam(index)) {
        const int32_t k = clampControl(index, n);
        storeControl(index, k, controlToNormalised(index, k));
    }
    parameterChanged();
}

void GateEffect::reportControl(int32_t index) {
    if (audioMaster) callHost(audioMasterAutomate, index, 0, nullptr, getParameter(index));
}

void GateEffect::setProgram(int32_t program) {
    if (program < 0 || program >= numPrograms) return;
    curProgram = program;
    for (int32_t i = 0; i < kNumParams; ++i) setParameter(i, program_.values[i].load(std::memory_order_relaxed));
}

void GateEffect::setProgramName(char* name) {
    if (!name) return;
    // The record holds 23 characters; a longer name from the host is cut.
    copyHostText(program_.name, name, sizeof(program_.name));
}

void GateEffect::getProgramName(char* name) {
    if (!name) return;
    copyHostText(name, program_.name, kVstMaxProgNameLen);
}

void GateEffect::getParameterLabel(int32_t index, char* text) {
    if (!text || !isValidParam(index)) return;
    copyHostText(text, kParamTable[index].label, kHostParamTextCapacity);
}

void GateEffect::getParameterDisplay(int32_t index, char* text) {
    if (!text || !isValidParam(index)) return;
    char buffer[32];
    formatParamDisplay(index, getControl(index), buffer, sizeof(buffer));
    copyHostText(text, buffer, kHostParamTextCapacity);
}

void GateEffect::getParameterName(int32_t index, char* text) {
    if (!text || !isValidParam(index)) return;
    copyHostText(text, kParamTable[index].name, kHostParamNameCapacity);
}

void GateEffect::suspend() {
    refreshLatency();
    engine_.shared.meters.clear();
}

void GateEffect::resume() {
    refreshLatency();
    // Without its delay lines the engine outputs silence rather than crash.
    resumeGateEngine(engine_);
    clearClipCounts();
    engine_.shared.meters.clear();
    engine_.shared.coefficientsStale.store(true, std::memory_order_release);
}

void GateEffect::setSampleRate(float rate) {
    AudioEffectX::setSampleRate(rate);
    // Hosts may change the rate without a suspend (some right after resume);
    // the next block then derives its coefficients (hold, release, filters,
    // the lookahead delay) from the new rate, and the latency follows now.
    refreshLatency();
    engine_.shared.coefficientsStale.store(true, std::memory_order_release);
}

void GateEffect::countBlock(int32_t sampleFrames) {
    if (sampleFrames <= 0) return;  // a call without audio is no sign of a running host
    MeterBlock& m = engine_.shared.meters;
    m.blockFrames.store(sampleFrames, std::memory_order_relaxed);
    m.blocks.fetch_add(1, std::memory_order_release);
}

void GateEffect::process(float** inputs, float** outputs, int32_t sampleFrames) {
    processGate(engine_, getSampleRate(), inputs, outputs, sampleFrames, true);
    countBlock(sampleFrames);
}

void GateEffect::processReplacing(float** inputs, float** outputs, int32_t sampleFrames) {
    processGate(engine_, getSampleRate(), inputs, outputs, sampleFrames, false);
    countBlock(sampleFrames);
}

bool GateEffect::bypassed() const { return engine_.shared.bypass.load(std::memory_order_relaxed) != 0; }

void GateEffect::setBypass(bool on) { engine_.shared.bypass.store(on ? 1 : 0, std::memory_order_relaxed); }

MeterReading GateEffect::takeMeterReading(uint32_t nowMs) {
    MeterBlock& m = engine_.shared.meters;
    // The count before the values: a count that shows a new block comes with
    // that block's values (or newer ones).
    const uint32_t blocks = m.blocks.load(std::memory_order_acquire);
    const int32_t frames = m.blockFrames.load(std::memory_order_relaxed);
    const MeterReading reading = m.take();
    if (editorMemory.processing.flowing(blocks, frames, getSampleRate(), nowMs)) return reading;
    return silentMeterReading();
}

MeterReading GateEffect::silentMeterReading() const {
    MeterReading r = {0.0f, 0.0f, 0.0f, 0.0f, 0.0f};
    if (bypassed()) return r;
    // In silence the follower releases to the closed level and settles on it
    // (a rising release, a ducker's, may stop a hair short: the same lights).
    const int32_t depth = getControl(kDepth);
    const float depthLevel = depth == kDepthOff ? 0.0f : (float)std::pow(10.0, (double)depth * (double)0.005f);
    const float outputGain = (float)std::pow(10.0, (double)getControl(kOutput) * (double)0.005f);
    r.minGain = getControl(kDuck) != 0 ? outputGain : depthLevel;
    return r;
}

bool GateEffect::clipCountdown(int32_t channel, int32_t& shown) {
    if (channel < 0 || channel > 1) return false;
    return clipCountdownTick(engine_.shared.clipCount[channel], shown);
}

void GateEffect::clearClipCounts() { ::clearClipCounts(engine_.shared.clipCount); }

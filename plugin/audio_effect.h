// Our own plug-in side of the VST 2 interface: the effect base classes that
// route the host's dispatcher requests to virtual operations, and the editor
// base class. Everything not overridden answers with a harmless default.
#pragma once

#include <atomic>
#include <cstdint>

#include "plugin/vst2.h"

class AudioEffect;

class AEffEditor {
public:
    explicit AEffEditor(AudioEffect* effect);
    virtual ~AEffEditor() = default;

    virtual bool getRect(ERect** rect);
    virtual bool open(void* parentWindow);
    virtual void close();
    virtual void idle();
    virtual void update();
    virtual void postUpdate();

    AudioEffect* getEffect() const { return effect; }
    void* getSystemWindow() const { return systemWindow; }

protected:
    AudioEffect* effect;
    void* systemWindow = nullptr;
    // Set by any thread that changes a parameter, cleared on the UI thread.
    std::atomic<int32_t> updateFlag{0};
};

class AudioEffect {
public:
    AudioEffect(audioMasterCallback audioMaster, int32_t numPrograms, int32_t numParams);
    virtual ~AudioEffect();

    AudioEffect(const AudioEffect&) = delete;
    AudioEffect& operator=(const AudioEffect&) = delete;

    AEffect* getAeffect() { return &cEffect; }
    static AudioEffect* fromAeffect(AEffect* e);

    virtual intptr_t dispatcher(int32_t opcode, int32_t index, intptr_t value, void* ptr, float opt);

    virtual void process(float** inputs, float** outputs, int32_t sampleFrames);
    virtual void processReplacing(float** inputs, float** outputs, int32_t sampleFrames);
    virtual void setParameter(int32_t index, float value);
    virtual float getParameter(int32_t index);
    virtual void setProgram(int32_t program) { curProgram = program; }
    virtual void setProgramName(char* name);
    virtual void getProgramName(char* name);
    virtual void getParameterLabel(int32_t index, char* text);
    virtual void getParameterDisplay(int32_t index, char* text);
    virtual void getParameterName(int32_t index, char* text);
    virtual void suspend() {}
    virtual void resume() {}
    virtual void setSampleRate(float rate);
    virtual void setBlockSize(int32_t size);
    virtual int32_t getVstVersion() { return 2; }

    float getSampleRate() const { return sampleRate.load(std::memory_order_relaxed); }
    int32_t getBlockSize() const { return blockSize.load(std::memory_order_relaxed); }
    int32_t getProgram() const { return curProgram; }
    audioMasterCallback getAudioMaster() const { return audioMaster; }

    void setUniqueID(int32_t id) { cEffect.uniqueID = id; }
    void setNumInputs(int32_t n) { cEffect.numInputs = n; }
    void setNumOutputs(int32_t n) { cEffect.numOutputs = n; }
    // The latency in samples, published at once in AEffect::initialDelay,
    // which hosts read as a plain int whenever they like. The field is
    // written only here, as one aligned 32-bit store; callers on different
    // threads must not race each other here (GateEffect lets one thread
    // publish at a time). Our own code reads getInitialDelay().
    void setInitialDelay(int32_t delay);
    int32_t getInitialDelay() const { return initialDelay.load(std::memory_order_acquire); }

    // Tells the host with audioMasterIOChanged that the latency differs from
    // what it was last told, once per change, unless reports are held. It is
    // a host call: never from process or setParameter (either may run on the
    // audio thread). The dispatcher runs it after the requests that hosts
    // make from their main or user-interface thread (reportsLatencyAfter);
    // the editor runs it on its own thread. A host that answers 0 reads the
    // field instead; the answer changes nothing here.
    void reportLatencyChange();
    // While held (an editor gesture on a control that moves the latency),
    // reportLatencyChange tells the host nothing; the change waits for the
    // next report after the last release.
    void holdLatencyReports() { latencyReportHolds.fetch_add(1, std::memory_order_acq_rel); }
    void releaseLatencyReports() { latencyReportHolds.fetch_sub(1, std::memory_order_acq_rel); }
    // Requests after which the dispatcher reports a latency change: those
    // that hosts make from their main or user-interface thread.
    static bool reportsLatencyAfter(int32_t opcode);
    void canMono(bool state = true);
    void canProcessReplacing(bool state = true);
    void setEditor(AEffEditor* e);
    AEffEditor* getEditor() const { return editor; }

    // Bracket one user gesture on a parameter for the host's touch
    // automation: beginEdit, the gesture's audioMasterAutomate reports, then
    // endEdit. The host's answer is returned and means nothing to us; pairing
    // them is the caller's task.
    intptr_t beginEdit(int32_t index) { return callHost(audioMasterBeginEdit, index); }
    intptr_t endEdit(int32_t index) { return callHost(audioMasterEndEdit, index); }

    // Code of ours that may call the host holds the effect while it runs (the
    // dispatcher, the editor's window procedure). An effClose the host sends
    // from inside one of those calls closes the editor at once and deletes
    // the effect when the last hold ends; the host hears nothing more from
    // it in between.
    void hold() { holds.fetch_add(1, std::memory_order_acq_rel); }
    void release() {
        if (holds.fetch_sub(1, std::memory_order_acq_rel) == 1 && closing.load(std::memory_order_acquire))
            delete this;
    }
    // effClose: deletes the effect now, or once the last hold ends.
    static void close(AudioEffect* effect);

protected:
    intptr_t callHost(int32_t opcode, int32_t index = 0, intptr_t value = 0, void* ptr = nullptr,
                      float opt = 0.0f);

    audioMasterCallback audioMaster;
    AEffEditor* editor = nullptr;
    std::atomic<float> sampleRate{44100.0f};
    std::atomic<int32_t> blockSize{1024};
    int32_t numPrograms;
    int32_t numParams;
    int32_t curProgram = 0;
    AEffect cEffect;
    std::atomic<int32_t> holds{0};
    std::atomic<bool> closing{false};
    std::atomic<int32_t> initialDelay{0};
    std::atomic<int32_t> latencyTold{0};  // what the host last learnt (at load: 0)
    std::atomic<int32_t> latencyReportHolds{0};
};

// Holds an effect (AudioEffect::hold) for the scope; null holds nothing.
class EffectHold {
public:
    explicit EffectHold(AudioEffect* effect) : effect(effect) {
        if (effect) effect->hold();
    }
    ~EffectHold() {
        if (effect) effect->release();
    }
    EffectHold(const EffectHold&) = delete;
    EffectHold& operator=(const EffectHold&) = delete;

private:
    AudioEffect* effect;
};

// The VST 2.x extension layer. We override no extension request, so this adds
// only the requests every 2.x host sends, answered with their defaults.
class AudioEffectX : public AudioEffect {
public:
    AudioEffectX(audioMasterCallback audioMaster, int32_t numPrograms, int32_t numParams)
        : AudioEffect(audioMaster, numPrograms, numParams) {}

    intptr_t dispatcher(int32_t opcode, int32_t index, intptr_t value, void* ptr,
                        float opt) override;

    // audioMasterCanDo: true when the host answers 1 for the feature text
    // (such as "sizeWindow").
    bool canHostDo(const char* text);
    // audioMasterSizeWindow: asks the host to give the editor width x height
    // pixels; true when the host says it did.
    bool sizeWindow(int32_t width, int32_t height);
};

// Longest texts we hand to a host, terminator included. Hosts allocate at
// least these sizes; longer names are cut rather than overrun a buffer.
constexpr int kHostParamNameCapacity = 16;
constexpr int kHostParamTextCapacity = kVstMaxParamStrLen + 1;

// Copies at most capacity - 1 characters and always terminates.
void copyHostText(char* dst, const char* src, int capacity);

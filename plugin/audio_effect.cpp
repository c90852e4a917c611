// Dispatcher routing and defaults of our VST 2 base classes.
#include "plugin/audio_effect.h"

#include <cstring>

namespace {

// Turns the host's C callbacks into virtual calls on the effect object stored in the AEffect. A
// dispatcher request is held for its duration, answered by the virtual dispatcher and may then be
// followed by a latency report; processing and parameter calls are forwarded directly.
// AudioEffectX answers its few extra requests and passes the rest to AudioEffect, which routes
// them to overridable operations or to the editor. Lifetime rests on the hold count and the
// closing flag: an effClose that arrives while holds exist closes the editor at once and leaves
// deletion to the last release.
intptr_t VSTCALL dispatchTrampoline(AEffect* e, int32_t opcode, int32_t index, intptr_t value,
                                    void* ptr, float opt) {
    AudioEffect* effect = AudioEffect::fromAeffect(e);
    if (!effect) return 0;
    // Handled before the hold below: a hold taken for this request itself would make the count
    // nonzero and close would always take its deferred path. The effect may be gone after close,
    // so nothing touches it afterwards.
    if (opcode == effClose) {
        effect->dispatcher(opcode, index, value, ptr, opt);
        AudioEffect::close(effect);
        return 1;
    }
    EffectHold hold(effect);
    const intptr_t result = effect->dispatcher(opcode, index, value, ptr, opt);
    // Still inside the hold, so the effect exists here even if the host sent effClose during the
    // request; callHost then stays silent.
    if (AudioEffect::reportsLatencyAfter(opcode)) effect->reportLatencyChange();
    return result;
}

void VSTCALL processTrampoline(AEffect* e, float** in, float** out, int32_t frames) {
    if (AudioEffect* effect = AudioEffect::fromAeffect(e)) effect->process(in, out, frames);
}

void VSTCALL processReplacingTrampoline(AEffect* e, float** in, float** out, int32_t frames) {
    if (AudioEffect* effect = AudioEffect::fromAeffect(e)) effect->processReplacing(in, out, frames);
}

void VSTCALL setParameterTrampoline(AEffect* e, int32_t index, float value) {
    if (AudioEffect* effect = AudioEffect::fromAeffect(e)) effect->setParameter(index, value);
}

float VSTCALL getParameterTrampoline(AEffect* e, int32_t index) {
    AudioEffect* effect = AudioEffect::fromAeffect(e);
    return effect ? effect->getParameter(index) : 0.0f;
}

}  // namespace

// A null source counts as empty text. With capacity 8, a ten-character text gives seven characters
// and the terminator.
void copyHostText(char* dst, const char* src, int capacity) {
    if (!dst || capacity <= 0) return;
    if (!src) src = "";
    int i = 0;
    for (; i < capacity - 1 && src[i]; ++i) dst[i] = src[i];
    dst[i] = 0;
}

// Attaching hands the editor over to the effect, whose destructor deletes it.
AEffEditor::AEffEditor(AudioEffect* e) : effect(e) {
    if (effect) effect->setEditor(this);
}

bool AEffEditor::getRect(ERect** rect) {
    if (rect) *rect = nullptr;
    return false;
}
bool AEffEditor::open(void* parentWindow) {
    systemWindow = parentWindow;
    return false;
}
void AEffEditor::close() { systemWindow = nullptr; }
void AEffEditor::idle() {
    // The flag is read and cleared in one step before update runs, so a postUpdate arriving during
    // the update is kept for the next idle. Several requests between two idles cost one update.
    if (updateFlag.exchange(0, std::memory_order_relaxed)) update();
}
void AEffEditor::update() {}
void AEffEditor::postUpdate() { updateFlag.store(1, std::memory_order_relaxed); }

AudioEffect::AudioEffect(audioMasterCallback master, int32_t programs, int32_t params)
    : audioMaster(master), numPrograms(programs), numParams(params) {
    // Zeroing first leaves every flag off and every unset field 0; canMono, canProcessReplacing
    // and setEditor switch their flags on later.
    std::memset(&cEffect, 0, sizeof(cEffect));
    cEffect.magic = kEffectMagic;
    cEffect.dispatcher = dispatchTrampoline;
    cEffect.process = processTrampoline;
    cEffect.setParameter = setParameterTrampoline;
    cEffect.getParameter = getParameterTrampoline;
    cEffect.numPrograms = programs;
    cEffect.numParams = params;
    cEffect.numInputs = 1;
    cEffect.numOutputs = 2;
    cEffect.ioRatio = 1.0f;
    cEffect.object = this;
    cEffect.version = 1;
    cEffect.processReplacing = processReplacingTrampoline;
}

AudioEffect::~AudioEffect() {
    // The derived effect's part is already destroyed at this point, so the editor's destructor
    // must not use it.
    delete editor;
    editor = nullptr;
}

AudioEffect* AudioEffect::fromAeffect(AEffect* e) {
    // The magic number is compared before the object pointer is trusted to be one of ours; callers
    // treat null as "do nothing".
    if (!e || e->magic != kEffectMagic) return nullptr;
    return static_cast<AudioEffect*>(e->object);
}

void AudioEffect::canMono(bool state) {
    if (state)
        cEffect.flags |= effFlagsCanMono;
    else
        cEffect.flags &= ~effFlagsCanMono;
}

void AudioEffect::canProcessReplacing(bool state) {
    if (state)
        cEffect.flags |= effFlagsCanReplacing;
    else
        cEffect.flags &= ~effFlagsCanReplacing;
}

// Keeps the editor flag in step with the pointer. A previous editor is not deleted here.
void AudioEffect::setEditor(AEffEditor* e) {
    editor = e;
    if (editor)
        cEffect.flags |= effFlagsHasEditor;
    else
        cEffect.flags &= ~effFlagsHasEditor;
}

void AudioEffect::close(AudioEffect* effect) {
    if (effect->holds.load(std::memory_order_acquire) == 0) {
        delete effect;
        return;
    }
    // Closed from inside a call of ours to the host: our code further up the
    // stack still uses the effect and its editor. Hold it before marking it
    // closing, so that a hold ending meanwhile cannot delete it under us.
    effect->hold();
    // The exchange lets only the first effClose close the editor; a repeated one just takes and
    // drops its hold.
    if (!effect->closing.exchange(true, std::memory_order_acq_rel) && effect->editor) effect->editor->close();
    effect->release();
}

intptr_t AudioEffect::callHost(int32_t opcode, int32_t index, intptr_t value, void* ptr, float opt) {
    // Once closing is set the host gets no more calls, and callers see 0, the same as with no
    // callback.
    if (!audioMaster || closing.load(std::memory_order_acquire)) return 0;
    return audioMaster(&cEffect, opcode, index, value, ptr, opt);
}

void AudioEffect::setInitialDelay(int32_t delay) {
    initialDelay.store(delay, std::memory_order_release);
    // Hosts read the field without synchronisation; an atomic store keeps
    // it whole and ordered for our own threads (and for ThreadSanitizer).
    __atomic_store_n(&cEffect.initialDelay, delay, __ATOMIC_RELEASE);
}

void AudioEffect::reportLatencyChange() {
    // Returns before latencyTold is touched, so a held change still counts as untold at the next
    // report.
    if (latencyReportHolds.load(std::memory_order_acquire) > 0) return;
    const int32_t now = getInitialDelay();
    // Going from 0 to 64 reports once, and a second call finds 64 already told. A change from 0 to
    // 64 and back between two reports tells the host nothing.
    if (latencyTold.exchange(now, std::memory_order_acq_rel) == now) return;
    callHost(audioMasterIOChanged);
}

bool AudioEffect::reportsLatencyAfter(int32_t opcode) {
    // Hosts send these from their main or user-interface thread, never from
    // inside a process call. Requests that some hosts make on the audio
    // thread (effProcessEvents, effStartProcess), and those that any thread
    // may send (parameter texts, getters), are left out.
    switch (opcode) {
    case effOpen:
    case effSetProgram:
    case effSetSampleRate:
    case effSetBlockSize:
    case effMainsChanged:
    case effEditOpen:
    case effEditClose:
    case effEditIdle:
    case effSetChunk:
    case effSetBlockSizeAndSampleRate:
    case effEndSetProgram:
        return true;
    default:
        return false;
    }
}

void AudioEffect::process(float**, float**, int32_t) {}
void AudioEffect::processReplacing(float**, float**, int32_t) {}
void AudioEffect::setParameter(int32_t, float) {}
float AudioEffect::getParameter(int32_t) { return 0.0f; }
void AudioEffect::setProgramName(char*) {}
void AudioEffect::getProgramName(char* name) {
    if (name) *name = 0;
}
void AudioEffect::getParameterLabel(int32_t, char* text) {
    if (text) *text = 0;
}
void AudioEffect::getParameterDisplay(int32_t, char* text) {
    if (text) *text = 0;
}
void AudioEffect::getParameterName(int32_t, char* text) {
    if (text) *text = 0;
}

void AudioEffect::setSampleRate(float rate) {
    // A rate the gate cannot work with is ignored; the previous one stays.
    // Below 1 Hz that includes denormal rates, which the engine's
    // flush-to-zero mode would read as 0.
    if (rate >= 1.0f && rate < 10.0e6f) sampleRate.store(rate, std::memory_order_relaxed);
}

void AudioEffect::setBlockSize(int32_t size) {
    if (size > 0) blockSize.store(size, std::memory_order_relaxed);
}

intptr_t AudioEffect::dispatcher(int32_t opcode, int32_t index, intptr_t value, void* ptr, float opt) {
    // Texts are written into a scratch buffer first and copied out with the
    // host's buffer size, so an overlong name can never overrun the host.
    char text[256];
    text[0] = 0;
    switch (opcode) {
    case effOpen:
    case effClose:
        // Deletion is not done here: the trampoline does it after this returns, so an override can
        // still use the whole object.
        return 0;
    case effSetProgram:
        // The range is checked at full pointer width before narrowing, so a huge value cannot wrap
        // into a valid program number.
        if (value >= 0 && value < numPrograms) setProgram((int32_t)value);
        return 0;
    case effGetProgram:
        return curProgram;
    case effSetProgramName:
        if (ptr) {
            copyHostText(text, static_cast<const char*>(ptr), kVstMaxProgNameLen);
            setProgramName(text);
        }
        return 0;
    case effGetProgramName:
        if (!ptr) return 0;
        getProgramName(text);
        copyHostText(static_cast<char*>(ptr), text, kVstMaxProgNameLen);
        return 0;
    case effGetParamLabel:
    case effGetParamDisplay:
    case effGetParamName:
        // An index out of range leaves the host's buffer untouched, and the text operations called
        // from here see only valid indices.
        if (!ptr || index < 0 || index >= numParams) return 0;
        if (opcode == effGetParamLabel) getParameterLabel(index, text);
        if (opcode == effGetParamDisplay) getParameterDisplay(index, text);
        if (opcode == effGetParamName) getParameterName(index, text);
        // Bounds the copy below even if an override filled the scratch buffer without terminating
        // it.
        text[sizeof(text) - 1] = 0;
        copyHostText(static_cast<char*>(ptr), text,
                     opcode == effGetParamName ? kHostParamNameCapacity : kHostParamTextCapacity);
        return 0;
    case effSetSampleRate:
        setSampleRate(opt);
        return 0;
    case effSetBlockSize:
        setBlockSize((int32_t)value);
        return 0;
    case effMainsChanged:
        if (value == 0)
            suspend();
        else
            resume();
        return 0;
    case effEditGetRect:
        if (!ptr) return 0;
        *static_cast<ERect**>(ptr) = nullptr;
        // Without an editor the host gets 0 and the null pointer stored just before, not a stale
        // rectangle.
        return editor ? (editor->getRect(static_cast<ERect**>(ptr)) ? 1 : 0) : 0;
    case effEditOpen:
        return editor ? (editor->open(ptr) ? 1 : 0) : 0;
    case effEditClose:
        if (editor) editor->close();
        return 0;
    case effEditIdle:
        if (editor) editor->idle();
        return 0;
    case effIdentify:
        return fourCharCode('N', 'v', 'E', 'f');
    default:
        return 0;
    }
}

intptr_t AudioEffectX::dispatcher(int32_t opcode, int32_t index, intptr_t value, void* ptr, float opt) {
    switch (opcode) {
    case effCanBeAutomated:
        return (index >= 0 && index < numParams) ? 1 : 0;
    case effSetBlockSizeAndSampleRate:
        // Both halves go through the same virtual setters as the single requests, so their range
        // checks and overrides apply here too.
        setBlockSize((int32_t)value);
        setSampleRate(opt);
        return 0;
    case effGetVstVersion:
        return getVstVersion();
    case effCanDo:
        // In VST 2, 0 means "don't know", as opposed to 1 for yes and -1 for no.
        return 0;
    default:
        return AudioEffect::dispatcher(opcode, index, value, ptr, opt);
    }
}

bool AudioEffectX::canHostDo(const char* text) {
    // Comparing with 1 matters because a host may answer -1 for "no", which a plain nonzero test
    // would take as yes.
    return callHost(audioMasterCanDo, 0, 0, const_cast<char*>(text)) == 1;
}

bool AudioEffectX::sizeWindow(int32_t width, int32_t height) {
    // The width travels in the index argument and the height in the value argument.
    return callHost(audioMasterSizeWindow, width, height) != 0;
}

// Our own description of the VST 2 binary interface: the effect record, the
// opcodes we use or must tolerate, flags and the host callback type.
// Layout facts: 144 bytes on 32-bit, 192 on 64-bit, checked by static_asserts.
#pragma once

#include <cstddef>
#include <cstdint>

#if defined(_WIN32) && !defined(_WIN64)
// The 32-bit Windows ABI has several calling conventions, so it is spelled out here: a build with
// another default would corrupt the stack on calls across this interface.
#define VSTCALL __cdecl
#else
#define VSTCALL
#endif

// Declared ahead because the function types below take an AEffect pointer and the record in turn
// holds pointers of those types.
struct AEffect;

typedef intptr_t(VSTCALL* audioMasterCallback)(AEffect* effect, int32_t opcode, int32_t index,
                                               intptr_t value, void* ptr, float opt);
typedef intptr_t(VSTCALL* AEffectDispatcherProc)(AEffect* effect, int32_t opcode, int32_t index,
                                                 intptr_t value, void* ptr, float opt);
typedef void(VSTCALL* AEffectProcessProc)(AEffect* effect, float** inputs, float** outputs,
                                          int32_t sampleFrames);
typedef void(VSTCALL* AEffectProcessDoubleProc)(AEffect* effect, double** inputs, double** outputs,
                                                int32_t sampleFrames);
typedef void(VSTCALL* AEffectSetParameterProc)(AEffect* effect, int32_t index, float value);
typedef float(VSTCALL* AEffectGetParameterProc)(AEffect* effect, int32_t index);

constexpr int32_t kEffectMagic = 0x56737450;  // 'VstP'

// The first character lands in the top byte: 'Z', 'r', '5', 'm' (5A, 72, 35, 6D) give 0x5A72356D.
// Going through uint8_t keeps a negative char from sign-extending over the higher bytes, and
// shifting as unsigned avoids overflow into the sign bit.
constexpr int32_t fourCharCode(char a, char b, char c, char d) {
    return (int32_t)(((uint32_t)(uint8_t)a << 24) | ((uint32_t)(uint8_t)b << 16) |
                     ((uint32_t)(uint8_t)c << 8) | (uint32_t)(uint8_t)d);
}

// Host and plug-in both reach these fields by offset, so order and types are fixed. On 64-bit the
// compiler pads four bytes after magic and after flags to align what follows.
struct AEffect {
    int32_t magic;
    AEffectDispatcherProc dispatcher;
    // The older accumulating call, which adds to the output buffers; processReplacing overwrites
    // them.
    AEffectProcessProc process;
    AEffectSetParameterProc setParameter;
    AEffectGetParameterProc getParameter;
    int32_t numPrograms;
    int32_t numParams;
    int32_t numInputs;
    int32_t numOutputs;
    int32_t flags;
    intptr_t resvd1;
    intptr_t resvd2;
    // Latency in sample frames, which the host uses for delay compensation.
    int32_t initialDelay;
    int32_t realQualities;
    int32_t offQualities;
    float ioRatio;
    // Free for the plug-in's own pointer, so that the plain callbacks above can find their
    // instance.
    void* object;
    void* user;
    int32_t uniqueID;
    int32_t version;
    AEffectProcessProc processReplacing;
    AEffectProcessDoubleProc processDoubleReplacing;
    // Reserved tail that completes the size: 136 + 56 = 192 on 64-bit, 88 + 56 = 144 on 32-bit.
    char future[56];
};

static_assert(sizeof(void*) == 8 ? sizeof(AEffect) == 192 : sizeof(AEffect) == 144,
              "AEffect must match the host's layout");
// The size alone would not notice two fields of equal width changing places, so offsets late in
// the record are checked too.
static_assert(offsetof(AEffect, uniqueID) == (sizeof(void*) == 8 ? 112 : 0x48), "uniqueID offset");
static_assert(offsetof(AEffect, processReplacing) == (sizeof(void*) == 8 ? 120 : 0x50),
              "processReplacing offset");

// The order is top, left, bottom, right, unlike the Windows RECT, so one cannot be cast to the
// other.
struct ERect {
    int16_t top;
    int16_t left;
    int16_t bottom;
    int16_t right;
};
static_assert(sizeof(ERect) == 8, "ERect is four 16-bit words");

enum : int32_t {
    // Single bits, combined with OR into AEffect::flags.
    effFlagsHasEditor = 1,
    effFlagsHasClip = 2,
    effFlagsHasVu = 4,
    effFlagsCanMono = 8,
    effFlagsCanReplacing = 16,
    effFlagsProgramChunks = 32,
    effFlagsIsSynth = 256,
    effFlagsNoSoundInStop = 512,
    effFlagsCanDoubleReplacing = 4096,
};

// Dispatcher opcodes (host to plug-in), 0..79.
enum : int32_t {
    effOpen = 0,
    effClose = 1,
    effSetProgram = 2,
    effGetProgram = 3,
    effSetProgramName = 4,
    effGetProgramName = 5,
    effGetParamLabel = 6,
    effGetParamDisplay = 7,
    effGetParamName = 8,
    effGetVu = 9,
    // The rate arrives in opt as a float, while effSetBlockSize uses value.
    effSetSampleRate = 10,
    effSetBlockSize = 11,
    effMainsChanged = 12,
    effEditGetRect = 13,
    effEditOpen = 14,
    effEditClose = 15,
    effEditDraw = 16,
    effEditMouse = 17,
    effEditKey = 18,
    effEditIdle = 19,
    effEditTop = 20,
    effEditSleep = 21,
    effIdentify = 22,
    // The plug-in stores the data's address through ptr and returns its byte count, so the memory
    // must outlive the call.
    effGetChunk = 23,
    effSetChunk = 24,
    effProcessEvents = 25,
    effCanBeAutomated = 26,
    effString2Parameter = 27,
    effGetNumProgramCategories = 28,
    effGetProgramNameIndexed = 29,
    effCopyProgram = 30,
    effConnectInput = 31,
    effConnectOutput = 32,
    effGetInputProperties = 33,
    effGetOutputProperties = 34,
    effGetPlugCategory = 35,
    effGetCurrentPosition = 36,
    effGetDestinationBuffer = 37,
    effOfflineNotify = 38,
    effOfflinePrepare = 39,
    effOfflineRun = 40,
    effProcessVarIo = 41,
    effSetSpeakerArrangement = 42,
    effSetBlockSizeAndSampleRate = 43,
    effSetBypass = 44,
    effGetEffectName = 45,
    effGetErrorText = 46,
    effGetVendorString = 47,
    effGetProductString = 48,
    effGetVendorVersion = 49,
    effVendorSpecific = 50,
    effCanDo = 51,
    effGetTailSize = 52,
    effIdle = 53,
    effGetIcon = 54,
    effSetViewPosition = 55,
    effGetParameterProperties = 56,
    effKeysRequired = 57,
    effGetVstVersion = 58,
    effEditKeyDown = 59,
    effEditKeyUp = 60,
    effSetEditKnobMode = 61,
    effGetMidiProgramName = 62,
    effGetCurrentMidiProgram = 63,
    effGetMidiProgramCategory = 64,
    effHasMidiProgramsChanged = 65,
    effGetMidiKeyName = 66,
    effBeginSetProgram = 67,
    effEndSetProgram = 68,
    effGetSpeakerArrangement = 69,
    effShellGetNextPlugin = 70,
    effStartProcess = 71,
    effStopProcess = 72,
    effSetTotalSampleToProcess = 73,
    effSetPanLaw = 74,
    effBeginLoadBank = 75,
    effBeginLoadProgram = 76,
    effSetProcessPrecision = 77,
    effGetNumMidiInputChannels = 78,
    effGetNumMidiOutputChannels = 79,
};

// Host callback opcodes (plug-in to host) that we use.
enum : int32_t {
    // These numbers overlap the dispatcher's: 0 is effOpen in one direction and
    // audioMasterAutomate in the other. Both enums are unscoped, so the compiler will not catch a
    // mix-up.
    audioMasterAutomate = 0,
    audioMasterVersion = 1,
    audioMasterCurrentId = 2,
    audioMasterIdle = 3,
    audioMasterIOChanged = 13,
    audioMasterSizeWindow = 15,
    audioMasterCanDo = 37,
    // Brackets the audioMasterAutomate calls of one user gesture, with audioMasterEndEdit closing
    // it.
    audioMasterBeginEdit = 43,
    audioMasterEndEdit = 44,
};

// Thousands hold the major version and hundreds the minor: 2400 is 2.4.
constexpr int32_t kVstVersion = 2400;
constexpr int kVstMaxProgNameLen = 24;
constexpr int kVstMaxParamStrLen = 8;
constexpr int kVstMaxVendorStrLen = 64;
constexpr int kVstMaxProductStrLen = 64;
constexpr int kVstMaxEffectNameLen = 32;

// Loads a VST 2 plug-in library the way hosts do: look up "VSTPluginMain",
// then "main", call it with our callback and check the record it returns.
#pragma once

#include <cstdint>
#include <string>

#include "plugin/vst2.h"

struct HostParameterEvent {
    int32_t index;
    float value;
};

// One call the plug-in made to our host callback.
struct HostCall {
    int32_t opcode;
    int32_t index;
    intptr_t value;
    float opt;
};

// The customary name of a host-callback opcode ("automate", "beginEdit"), or
// null for one we have no name for.
const char* hostOpcodeName(int32_t opcode);

// What our host answers and records; shared by every command.
struct HostState {
    int32_t versionAnswer = 2400;
    float sampleRate = 44100.0f;
    int32_t blockSize = 512;
    int32_t automateCount = 0;
    int32_t lastAutomateIndex = -1;
    float lastAutomateValue = 0.0f;
    // audioMasterIOChanged calls, and the latency (initialDelay) read at the last.
    int32_t ioChangedCount = 0;
    int32_t latency = 0;
    // Called with every host call as it arrives, on the plug-in's thread,
    // when set (gatehost editor --callbacks).
    void (*observer)(AEffect* effect, const HostCall& call) = nullptr;
    // When set, the host answers canDo "sizeWindow" with yes and passes
    // audioMasterSizeWindow (width, height) on to it (gatehost editor).
    bool (*sizeWindow)(int32_t width, int32_t height) = nullptr;
};

HostState& hostState();
intptr_t VSTCALL hostCallback(AEffect* effect, int32_t opcode, int32_t index, intptr_t value, void* ptr,
                              float opt);

class PluginLibrary {
public:
    PluginLibrary() = default;
    ~PluginLibrary();
    PluginLibrary(const PluginLibrary&) = delete;
    PluginLibrary& operator=(const PluginLibrary&) = delete;

    // Returns false with a message in error() when the library or its entry
    // point cannot be found.
    bool load(const std::string& path);
    AEffect* create();  // null when the entry point declines
    const std::string& error() const { return error_; }
    const char* entryName() const { return entryName_; }

private:
    void* handle_ = nullptr;
    void* entry_ = nullptr;
    const char* entryName_ = "";
    std::string error_;
};

intptr_t dispatch(AEffect* effect, int32_t opcode, int32_t index = 0, intptr_t value = 0,
                  void* ptr = nullptr, float opt = 0.0f);

// The default plug-in path next to the host executable.
std::string defaultPluginPath(const char* argv0);

// Plug-in loading shared by the Windows and the Linux host.
#include "plugin_loader.h"

#include <cstring>

#if defined(_WIN32)
#include <windows.h>
#else
#include <dlfcn.h>
#endif

#include <atomic>

// Loads a plug-in library, obtains its effect record and answers the calls the plug-in makes back.
// load() must succeed before create(), which hands hostCallback to the entry point; from then on
// the callback reads its answers from, and records events in, the single HostState returned here.
// It is built on first use, so settings such as sampleRate belong in it before create(), since a
// plug-in may call back while its entry point is still running.
HostState& hostState() {
    static HostState state;
    return state;
}

// Naming is separate from answering: "idle" and "currentId" have names here, yet hostCallback
// gives them the default 0.
const char* hostOpcodeName(int32_t opcode) {
    switch (opcode) {
    case audioMasterAutomate: return "automate";
    case audioMasterVersion: return "version";
    case audioMasterCurrentId: return "currentId";
    case audioMasterIdle: return "idle";
    case audioMasterIOChanged: return "ioChanged";
    case 15: return "sizeWindow";
    case 16: return "getSampleRate";
    case 17: return "getBlockSize";
    case 23: return "getCurrentProcessLevel";
    case 37: return "canDo";
    case audioMasterBeginEdit: return "beginEdit";
    case audioMasterEndEdit: return "endEdit";
    default: return nullptr;
    }
}

intptr_t VSTCALL hostCallback(AEffect* effect, int32_t opcode, int32_t index, intptr_t value, void* ptr,
                              float opt) {
    HostState& s = hostState();
    // The observer runs before the switch, so it sees the counters and latency as they were before
    // this call.
    if (s.observer) s.observer(effect, HostCall{opcode, index, value, opt});
    switch (opcode) {
    case audioMasterVersion:
        return s.versionAnswer;
    case audioMasterAutomate:
        s.automateCount++;
        s.lastAutomateIndex = index;
        s.lastAutomateValue = opt;
        return 0;
    case 16:  // audioMasterGetSampleRate
        // The fraction is dropped: 44100.5 is answered as 44100.
        return (intptr_t)s.sampleRate;
    case 17:  // audioMasterGetBlockSize
        return s.blockSize;
    case audioMasterBeginEdit:
    case audioMasterEndEdit:
        return 1;  // we follow gestures (and show them with editor --callbacks)
    case audioMasterIOChanged:
        // The latency changed: read it again, as hosts that compensate do.
        s.ioChangedCount++;
        // effect can be null when a plug-in calls before its record exists; the call is still
        // counted and the old latency stays.
        if (effect) s.latency = effect->initialDelay;
        return 1;
    case audioMasterCanDo:
        return s.sizeWindow && ptr && std::strcmp(static_cast<const char*>(ptr), "sizeWindow") == 0 ? 1 : 0;
    case audioMasterSizeWindow:
        // Width travels in index and height in value.
        return s.sizeWindow ? (s.sizeWindow(index, (int32_t)value) ? 1 : 0) : 0;
    default:
        return 0;
    }
}

typedef AEffect*(VSTCALL* EntryProc)(audioMasterCallback);

// Unloading unmaps the plug-in's code, so an effect from create() must not be used after this
// object is gone.
PluginLibrary::~PluginLibrary() {
#if defined(_WIN32)
    if (handle_) FreeLibrary((HMODULE)handle_);
#else
    if (handle_) dlclose(handle_);
#endif
}

bool PluginLibrary::load(const std::string& path) {
#if defined(_WIN32)
    HMODULE h = LoadLibraryA(path.c_str());
    if (!h) {
        error_ = "cannot load " + path + " (error " + std::to_string(GetLastError()) + ")";
        return false;
    }
    // Stored before the lookup, so the destructor releases the library even if no entry point is
    // found.
    handle_ = h;
    const char* names[] = {"VSTPluginMain", "main"};
    for (const char* name : names) {
        if (FARPROC p = GetProcAddress(h, name)) {
            entry_ = (void*)p;
            entryName_ = name;
            return true;
        }
    }
#else
    // RTLD_NOW makes unresolved functions fail here instead of at their first call; RTLD_LOCAL
    // keeps the plug-in's symbols out of later libraries' lookups.
    void* h = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!h) {
        error_ = std::string("cannot load ") + path + ": " + dlerror();
        return false;
    }
    handle_ = h;
    const char* names[] = {"VSTPluginMain", "main"};
    for (const char* name : names) {
        if (void* p = dlsym(h, name)) {
            entry_ = p;
            entryName_ = name;
            return true;
        }
    }
#endif
    error_ = path + " exports neither VSTPluginMain nor main";
    return false;
}

AEffect* PluginLibrary::create() {
    if (!entry_) return nullptr;
    AEffect* e = ((EntryProc)entry_)(hostCallback);
    // A rejected record returns null without setting error().
    if (!e || e->magic != kEffectMagic) return nullptr;
    return e;
}

intptr_t dispatch(AEffect* effect, int32_t opcode, int32_t index, intptr_t value, void* ptr, float opt) {
    return effect->dispatcher(effect, opcode, index, value, ptr, opt);
}

std::string defaultPluginPath(const char* argv0) {
    std::string dir = argv0 ? argv0 : "";
    // Either separator counts: "build/gatehost" gives "build", while a bare "gatehost" or a null
    // argv0 gives ".".
    size_t slash = dir.find_last_of("/\\");
    dir = slash == std::string::npos ? std::string(".") : dir.substr(0, slash);
#if defined(_WIN32)
    return dir + "\\CorvaneqvGate.dll";
#else
    return dir + "/CorvaneqvGate.so";
#endif
}

// The exported entry point. On Windows a .def file exports it under both
// names hosts look up, "VSTPluginMain" and "main".
#include "plugin/entry.h"

#include <cstdint>
#include <new>

#include "plugin/gate_effect.h"

extern "C" VST_EXPORT AEffect* VSTCALL VSTPluginMain(audioMasterCallback audioMaster) {
    // A host that is no VST 2 host (or a loader calling "main" as a program)
    // gets nothing.
    if (!audioMaster || (uintptr_t)audioMaster < 0x100) return nullptr;
    if (audioMaster(nullptr, audioMasterVersion, 0, 0, nullptr, 0.0f) == 0) return nullptr;
    GateEffect* effect = new (std::nothrow) GateEffect(audioMaster);
    if (!effect) return nullptr;
    return effect->getAeffect();
}

#if !defined(_WIN32) && defined(GATE_EXPORT_MAIN_ALIAS)
// Linux hosts look up "main" when "VSTPluginMain" is missing; ELF lets us
// export the same entry under that name with an assembler label.
extern "C" VST_EXPORT AEffect* vstMainAlias(audioMasterCallback audioMaster) asm("main");
extern "C" AEffect* vstMainAlias(audioMasterCallback audioMaster) { return VSTPluginMain(audioMaster); }
#endif

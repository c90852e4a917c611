// Declaration of the plug-in's exported entry point.
#pragma once

#include "plugin/vst2.h"

#if defined(_WIN32)
#define VST_EXPORT __declspec(dllexport)
#else
#define VST_EXPORT __attribute__((visibility("default")))
#endif

extern "C" VST_EXPORT AEffect* VSTCALL VSTPluginMain(audioMasterCallback audioMaster);

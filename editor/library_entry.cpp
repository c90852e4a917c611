// Library entry of the plug-in DLL: remembers the module instance handle.
#include <windows.h>

#include "controls/module.h"

extern "C" BOOL WINAPI DllMain(HINSTANCE instance, DWORD, LPVOID) {
    moduleInstance = instance;
    return TRUE;
}

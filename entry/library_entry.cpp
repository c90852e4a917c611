// Library entry of the plug-in DLL: remembers the module instance handle (the
// source of every resource and owner of every window class) and gives the
// effect its editor factory before a host can create an effect.
#include <windows.h>

#include "controls/module.h"
#include "editor/gate_editor.h"
#include "plugin/gate_effect.h"

extern "C" BOOL WINAPI DllMain(HINSTANCE instance, DWORD, LPVOID) {
    moduleInstance = instance;
    setGateEditorFactory(createGateEditor);
    return TRUE;
}

// The plug-in module's instance handle: source of every resource and owner of
// every window class. Set by the library entry (or by a test program).
#pragma once

#include <windows.h>

extern HINSTANCE moduleInstance;

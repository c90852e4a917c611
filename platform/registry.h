// Registry strings and the plug-in folder lookup.
#pragma once

#include <windows.h>

#include <cstddef>

// Reads a string value (null valueName: the default value) of root\subKey,
// opened with query rights only. The text is always terminated inside the
// buffer; a value that is missing, not a string, or does not fit counts as
// not found. Returns 1 when found, else 0 (buffer then holds "").
int readRegistryString(HKEY root, const char* subKey, const char* valueName, char* buffer,
                       size_t bufferSize);

// Full path of fileName in the plug-in folder, located in this order:
//   1. the value "PluginPath" of HKEY_LOCAL_MACHINE\<identity>: folder + file;
//   2. the default value of HKEY_LOCAL_MACHINE\<identity>\InProcserver32: the
//      registered module path with everything after its last backslash
//      replaced by the file name when it holds ".dll" and a backslash, else
//      the value unchanged;
//   3. the folder of the module `module` itself (GetModuleFileNameA), so a
//      plug-in copied into a folder without being registered still finds
//      its files beside it (skipped when module is null).
// A joined path that does not fit pathSize (at most MAX_PATH) counts as not
// found. Returns 1 with the path, or 0 with an empty path. `fromPluginPath`,
// when given, tells whether step 1 gave the path.
// The help file and the preset library are both found this way.
int findPluginFolderFile(const char* identity, const char* fileName, HMODULE module, char* path,
                         size_t pathSize, bool* fromPluginPath = nullptr);

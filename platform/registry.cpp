// Registry strings and the plug-in folder lookup. RegQueryValueExA leaves a
// string unterminated when it was stored without its terminator and fails
// when it does not fit; both are handled here once, so that no caller ever
// sees a cut or unterminated path.
#include "platform/registry.h"

#include <cstring>

namespace {

bool containsDllFolded(const char* text) {
    for (const char* p = text; *p; ++p) {
        if (p[0] == '.' && (p[1] == 'd' || p[1] == 'D') && (p[2] == 'l' || p[2] == 'L') &&
            (p[3] == 'l' || p[3] == 'L'))
            return true;
    }
    return false;
}

// folder + (backslash unless it ends in one) + file, when it fits.
bool joinFolderAndFile(const char* folder, const char* fileName, char* path, size_t pathSize) {
    const size_t folderLength = strlen(folder);
    const bool needsSeparator = folderLength == 0 || folder[folderLength - 1] != '\\';
    const size_t total = folderLength + (needsSeparator ? 1 : 0) + strlen(fileName);
    if (total >= pathSize) return false;
    memcpy(path, folder, folderLength);
    size_t at = folderLength;
    if (needsSeparator) path[at++] = '\\';
    memcpy(path + at, fileName, strlen(fileName) + 1);
    return true;
}

// Everything after the last backslash of modulePath replaced by fileName.
bool replaceFileName(const char* modulePath, const char* fileName, char* path, size_t pathSize) {
    const char* slash = strrchr(modulePath, '\\');
    if (!slash) return false;
    const size_t folderLength = (size_t)(slash - modulePath) + 1;
    const size_t total = folderLength + strlen(fileName);
    if (total >= pathSize) return false;
    memcpy(path, modulePath, folderLength);
    memcpy(path + folderLength, fileName, strlen(fileName) + 1);
    return true;
}

}  // namespace

int readRegistryString(HKEY root, const char* subKey, const char* valueName, char* buffer,
                       size_t bufferSize) {
    if (!buffer || bufferSize == 0) return 0;
    buffer[0] = '\0';
    HKEY key = nullptr;
    if (RegOpenKeyExA(root, subKey, 0, KEY_QUERY_VALUE, &key) != ERROR_SUCCESS) return 0;
    DWORD type = 0;
    DWORD size = bufferSize > 0xFFFFFFFFu ? 0xFFFFFFFFu : (DWORD)bufferSize;
    const LONG status = RegQueryValueExA(key, valueName, nullptr, &type, (BYTE*)buffer, &size);
    RegCloseKey(key);
    if (status != ERROR_SUCCESS || (type != REG_SZ && type != REG_EXPAND_SZ) || size > bufferSize) {
        buffer[0] = '\0';
        return 0;
    }
    // A string stored without its terminator fills the buffer to the end:
    // it is terminated here when there is room, else it does not fit.
    if (size == 0 || buffer[size - 1] != '\0') {
        if (size >= bufferSize) {
            buffer[0] = '\0';
            return 0;
        }
        buffer[size] = '\0';
    }
    return 1;
}

int findPluginFolderFile(const char* identity, const char* fileName, HMODULE module, char* path,
                         size_t pathSize, bool* fromPluginPath) {
    if (fromPluginPath) *fromPluginPath = false;
    if (!path || pathSize == 0) return 0;
    path[0] = '\0';
    if (!fileName) return 0;
    if (pathSize > MAX_PATH) pathSize = MAX_PATH;
    char value[MAX_PATH];

    if (identity && identity[0]) {
        if (readRegistryString(HKEY_LOCAL_MACHINE, identity, "PluginPath", value, sizeof value) &&
            joinFolderAndFile(value, fileName, path, pathSize)) {
            if (fromPluginPath) *fromPluginPath = true;
            return 1;
        }

        const size_t identityLength = strlen(identity);
        static const char kServerKey[] = "\\InProcserver32";
        char serverKey[MAX_PATH + sizeof kServerKey];
        if (identityLength + sizeof kServerKey <= sizeof serverKey) {
            memcpy(serverKey, identity, identityLength);
            memcpy(serverKey + identityLength, kServerKey, sizeof kServerKey);
            if (readRegistryString(HKEY_LOCAL_MACHINE, serverKey, nullptr, value, sizeof value)) {
                if (containsDllFolded(value) && strchr(value, '\\')) {
                    if (replaceFileName(value, fileName, path, pathSize)) return 1;
                } else if (strlen(value) < pathSize) {
                    memcpy(path, value, strlen(value) + 1);
                    return 1;
                }
                path[0] = '\0';
            }
        }
    }

    // Not registered: the folder the module itself was loaded from.
    if (module) {
        const DWORD length = GetModuleFileNameA(module, value, sizeof value);
        if (length > 0 && length < sizeof value && replaceFileName(value, fileName, path, pathSize))
            return 1;
    }
    path[0] = '\0';
    return 0;
}

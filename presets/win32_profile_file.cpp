// Preset files through the platform's profile and file functions.
#include "presets/win32_profile_file.h"

#include <windows.h>

#include <cstring>

#include "presets/win32_profile_bulk.h"

// Turns each single-key, listing and file request into Win32 calls and reports failure through the
// return value or an empty list. While a bulk reading is held, readString and sectionNames try
// that parsed copy first and fall back to the profile functions for whatever it declines; keyNames
// and the writing methods go straight to the platform. makeTemporaryBeside takes the target's own
// folder from presetFolderOf, so replaceFile can finish with a rename inside that folder.
bool presetFolderOf(const char* path, char* folder, size_t size) {
    if (!path) return false;
    const char* slash = strrchr(path, '\\');
    const char* other = strrchr(path, '/');
    // The later separator wins: "C:\a/b.ini" gives "C:\a".
    if (other && (!slash || other > slash)) slash = other;
    if (!slash) return false;
    size_t length = (size_t)(slash - path);
    // A root keeps its separator: "C:\x.ini" has length 2, raised to 3 for "C:\", since "C:" alone
    // means the drive's current folder.
    if (length == 0 || (length == 2 && path[1] == ':')) ++length;  // "\x.ini", "C:\x.ini"
    if (length >= size) return false;
    memcpy(folder, path, length);
    folder[length] = '\0';
    return true;
}

bool Win32ProfileFile::readString(const char* path, const char* section, const char* key,
                                  char* value, size_t size) {
    if (!value || size == 0) return false;
    value[0] = '\0';
    // With room for the terminator only, both defaults below would come back as "" and a missing
    // key would pass for a found one.
    if (size < 2) return false;
    bool found = false;
    // bulkAnswer's result says whether the parsed copy settled the question; found says whether
    // the key exists. An unsettled key goes on to the profile functions.
    if (bulk_ && bulkAnswer(path, section, key, value, size, found)) return found;
    const DWORD capacity = size > 0x7FFFFFFF ? 0x7FFFFFFF : (DWORD)size;
    // The profile functions answer a missing key with the default: two
    // different one-character defaults tell a missing key from any value.
    countProfileCall();
    GetPrivateProfileStringA(section, key, "\x01", value, capacity, path);
    if (strcmp(value, "\x01") != 0) return true;
    countProfileCall();
    GetPrivateProfileStringA(section, key, "\x02", value, capacity, path);
    // A stored value of "\x01" comes back again here and counts as found; only a missing key
    // follows the default from "\x01" to "\x02".
    if (strcmp(value, "\x02") != 0) return true;
    value[0] = '\0';
    return false;
}

bool Win32ProfileFile::writeString(const char* path, const char* section, const char* key,
                                   const char* value) {
    countProfileCall();
    return WritePrivateProfileStringA(section, key, value, path) != 0;
}

bool Win32ProfileFile::deleteSection(const char* path, const char* section) {
    countProfileCall();
    // A null key makes the profile writer remove the section with all its keys.
    return WritePrivateProfileStringA(section, nullptr, nullptr, path) != 0;
}

std::vector<std::string> Win32ProfileFile::sectionNames(const char* path) {
    if (bulk_) {
        const std::vector<std::string>* known = bulkSectionNames(*bulk_, path);
        if (known) return *known;
    }
    int calls = 0;
    std::vector<std::string> names = platformSectionNames(path, calls);
    while (calls-- > 0) countProfileCall();
    return names;
}

std::vector<std::string> Win32ProfileFile::platformSectionNames(const char* path, int& calls) {
    std::vector<std::string> names;
    std::vector<char> buffer(4096);
    for (;;) {
        ++calls;
        // With 4096 bytes a cut list returns 4094, and 4094 + 2 is not below 4096, so the buffer
        // grows to 16384. At 2^24 bytes growth stops and the list is taken as it came.
        const DWORD got = GetPrivateProfileSectionNamesA(buffer.data(), (DWORD)buffer.size(), path);
        // A list that did not fit comes back as size - 2.
        if (got + 2 < buffer.size() || buffer.size() >= (1u << 24)) {
            // Names lie end to end, each with its own terminator; an empty one ends the list.
            for (const char* p = buffer.data(); p < buffer.data() + got && *p; p += strlen(p) + 1)
                names.emplace_back(p);
            return names;
        }
        buffer.resize(buffer.size() * 4);
    }
}

std::vector<std::string> Win32ProfileFile::keyNames(const char* path, const char* section) {
    std::vector<std::string> names;
    std::vector<char> buffer(4096);
    for (;;) {
        // A null key asks for the section's key names instead of a value.
        const DWORD got =
            GetPrivateProfileStringA(section, nullptr, "", buffer.data(), (DWORD)buffer.size(), path);
        // A list that did not fit comes back as size - 2.
        if (got + 2 < buffer.size() || buffer.size() >= (1u << 24)) {
            for (const char* p = buffer.data(); p < buffer.data() + got && *p; p += strlen(p) + 1)
                names.emplace_back(p);
            return names;
        }
        buffer.resize(buffer.size() * 4);
    }
}

bool Win32ProfileFile::fileExists(const char* path) {
    const DWORD attributes = GetFileAttributesA(path);
    return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

bool Win32ProfileFile::fileWritable(const char* path) {
    const DWORD attributes = GetFileAttributesA(path);
    if (attributes == INVALID_FILE_ATTRIBUTES ||
        (attributes & (FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_DIRECTORY)))
        return false;
    // Attributes don't show access rights or another program's lock, so the file is really opened;
    // OPEN_EXISTING neither creates nor empties it.
    HANDLE file = CreateFileA(path, GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                              OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    CloseHandle(file);
    return true;
}

namespace {

// A new, empty file with a unique name in the folder. GetTempFileNameA alone
// does not tell: some systems answer with a name even when the file could
// not be made, so the file itself is looked for.
bool makeUniqueFile(const char* folder, const char* prefix, char* name) {
    // Fourteen covers a separator, an 8.3 name and the terminator: a 245-character folder passes,
    // 246 fails.
    if (!folder || strlen(folder) + 14 >= MAX_PATH) return false;
    // The 0 makes the call pick an unused name and create the file.
    if (!GetTempFileNameA(folder, prefix, 0, name)) return false;
    const DWORD attributes = GetFileAttributesA(name);
    return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

}  // namespace

bool Win32ProfileFile::folderWritable(const char* folder) {
    char probe[MAX_PATH];
    if (!makeUniqueFile(folder, "qvw", probe)) return false;
    // A folder whose probe cannot be removed counts as not writable.
    return DeleteFileA(probe) != 0;
}

bool Win32ProfileFile::makeFolder(const char* folder) {
    if (!folder || !folder[0]) return false;
    const DWORD attributes = GetFileAttributesA(folder);
    if (attributes != INVALID_FILE_ATTRIBUTES) return (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
    char parent[MAX_PATH];
    // The parent of "C:\" is "C:\" again; the comparison stops the recursion there. A failed
    // parent shows up in the CreateDirectoryA below.
    if (presetFolderOf(folder, parent, sizeof parent) && strcmp(parent, folder) != 0)
        makeFolder(parent);
    // For "C:\a\" the parent step has already made "C:\a", so "already exists" is success.
    return CreateDirectoryA(folder, nullptr) || GetLastError() == ERROR_ALREADY_EXISTS;
}

bool Win32ProfileFile::copyFile(const char* from, const char* to) {
    HANDLE source = CreateFileA(from, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                FILE_ATTRIBUTE_NORMAL, nullptr);
    if (source == INVALID_HANDLE_VALUE) return false;
    // CREATE_ALWAYS empties an old target before any byte is copied, so a later failure loses its
    // contents.
    HANDLE target = CreateFileA(to, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                FILE_ATTRIBUTE_NORMAL, nullptr);
    if (target == INVALID_HANDLE_VALUE) {
        CloseHandle(source);
        return false;
    }
    bool ok = true;
    char block[16384];
    for (;;) {
        DWORD got = 0;
        if (!ReadFile(source, block, sizeof block, &got, nullptr)) {
            ok = false;
            break;
        }
        if (got == 0) break;
        DWORD put = 0;
        if (!WriteFile(target, block, got, &put, nullptr) || put != got) {
            ok = false;
            break;
        }
    }
    CloseHandle(source);
    if (!CloseHandle(target)) ok = false;
    // No partly written copy may pass for a complete one.
    if (!ok) DeleteFileA(to);
    return ok;
}

bool Win32ProfileFile::renameFile(const char* from, const char* to) {
    // Without the replace flag, an existing target makes the move fail.
    return MoveFileExA(from, to, MOVEFILE_WRITE_THROUGH) != 0;
}

bool Win32ProfileFile::deleteFile(const char* path) { return DeleteFileA(path) != 0; }

bool Win32ProfileFile::makeTemporaryBeside(const char* path, std::string& temporary) {
    char folder[MAX_PATH];
    char name[MAX_PATH];
    if (!presetFolderOf(path, folder, sizeof folder) || !makeUniqueFile(folder, "qvp", name))
        return false;
    // Set only on success; the empty file stays on disk for the caller to replace or delete.
    temporary = name;
    return true;
}

bool Win32ProfileFile::replaceFile(const char* temporary, const char* path) {
    return MoveFileExA(temporary, path, MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0;
}

// Reading and writing preset files through the profile functions, one key at
// a time, and the identity checks of loading and importing.
//
// Writes never leave a file half-written: the keys are written into a copy
// of the file beside it (the same key-at-a-time writes, so the text comes out
// exactly as if written in place), and only when every write succeeded does
// the copy replace the file. A failure is shown to the user, naming the file;
// the presets stay in memory.
#include <windows.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "presets/message_box.h"
#include "presets/preset_library.h"
#include "presets/preset_text.h"

namespace {

constexpr const char* kPluginSection = "Plug-in";

void presetSectionName(char* section, size_t size, int number) {
    snprintf(section, size, "Preset%d", number);
}

// A preset key read with the "missing" default; false when it is missing.
bool readPresetKey(const char* section, const char* key, char* buffer, DWORD size,
                   const char* path) {
    GetPrivateProfileStringA(section, key, kKeyNotFound, buffer, size, path);
    return strcmp(buffer, kKeyNotFound) != 0;
}

// "Version" as a leading decimal integer; text without a number reads as 0.
int32_t parseVersion(const char* text) {
    errno = 0;
    const long value = strtol(text, nullptr, 10);
    if (errno == ERANGE || value > INT32_MAX) return value < 0 ? INT32_MIN : INT32_MAX;
    if (value < INT32_MIN) return INT32_MIN;
    return (int32_t)value;
}

bool hasLineBreak(const char* text) { return strpbrk(text, "\r\n") != nullptr; }

// The reader takes this exact value for a missing key and stops there, so a
// record holding it would take every later preset of the file with it.
bool readsAsMissing(const char* text) { return strcmp(text, kKeyNotFound) == 0; }

// A record the format can hold: data present, no value that would break into
// further lines of the file, and none that would read back as missing.
bool isStorable(const PresetRecord& record) {
    return record.data && !hasLineBreak(record.data) && !hasLineBreak(record.name) &&
           !hasLineBreak(record.bank) && !readsAsMissing(record.data) && !readsAsMissing(record.name) &&
           !readsAsMissing(record.bank);
}

bool writeKey(const char* section, const char* key, const char* value, const char* path) {
    return WritePrivateProfileStringA(section, key, value, path) != 0;
}

bool writePluginSection(const char* displayName, const char* identity, bool withDefault,
                        const char* path) {
    return writeKey(kPluginSection, "PluginName", displayName, path) &&
           writeKey(kPluginSection, "CLSID", identity, path) &&
           (!withDefault || writeKey(kPluginSection, "DefaultPreset", "1", path));
}

// Puts the bytes of `from` into the existing file `to`.
bool copyFileBytes(const char* from, const char* to) {
    HANDLE source = CreateFileA(from, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                FILE_ATTRIBUTE_NORMAL, nullptr);
    if (source == INVALID_HANDLE_VALUE) return false;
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
    return ok;
}

// The folder part of path (up to and without its last separator), or false
// for a path without a folder.
bool folderOf(const char* path, char* folder, size_t size) {
    const char* slash = strrchr(path, '\\');
    const char* other = strrchr(path, '/');
    if (other && (!slash || other > slash)) slash = other;
    if (!slash) return false;
    size_t length = (size_t)(slash - path);
    if (length == 0 || (length == 2 && path[1] == ':')) ++length;  // "\x.ini", "C:\x.ini"
    if (length >= size) return false;
    memcpy(folder, path, length);
    folder[length] = '\0';
    return true;
}

}  // namespace

// --- Reading ------------------------------------------------------------------------

int PresetLibrary::readFile(const char* path, bool importMode) {
    if (!liveList || !path) return 1;
    char section[32];
    char versionText[kPresetVersionReadSize];
    char name[kPresetTextSize];
    char bank[kPresetTextSize];
    // Data is read into a heap buffer: 4 KB is too much for a host's stack.
    char* data = (char*)malloc(kPresetDataReadSize);
    if (!data) return 1;
    for (int number = 1;; ++number) {
        presetSectionName(section, sizeof section, number);
        if (!readPresetKey(section, "Version", versionText, sizeof versionText, path)) break;
        const int32_t version = parseVersion(versionText);
        if (!readPresetKey(section, "Name", name, sizeof name, path)) break;
        if (!readPresetKey(section, "Bank", bank, sizeof bank, path)) break;
        if (!readPresetKey(section, "Data", data, kPresetDataReadSize, path)) break;

        // Out of memory drops only this record; reading goes on.
        PresetRecord* record = createPresetRecord();
        if (!record) continue;
        const size_t dataLength = strlen(data);
        record->data = allocatePresetText(dataLength);
        if (!record->data) {
            destroyPresetRecord(record);
            continue;
        }
        memcpy(record->data, data, dataLength + 1);
        record->version = version;
        copyPresetText(record->name, sizeof record->name, name);
        copyPresetText(record->bank, sizeof record->bank, bank);
        record->id = highestPresetId() + 1;

        if (importMode && isDuplicate(*record)) {
            const std::string question = formatPresetText(
                "The preset \"%s\" you are importing already exists in the %s preset list.\n"
                "Do you want to add it anyway?",
                record->name, displayName);
            if (presetMessageBox(managerWindow, question.c_str(), caption,
                                 MB_YESNO | MB_ICONQUESTION) != IDYES) {
                destroyPresetRecord(record);
                continue;
            }
        }
        if (!liveList->append(record)) destroyPresetRecord(record);
    }
    free(data);
    return 1;
}

void PresetLibrary::loadLibrary(const char* identity_, const char* fileName) {
    copyPresetText(identity, sizeof identity, identity_ ? identity_ : "");
    libraryPath[0] = '\0';
    if (!findPluginFolderFile(fileName, libraryPath, sizeof libraryPath)) return;

    char fileIdentity[kIdentityReadSize];
    GetPrivateProfileStringA(kPluginSection, "CLSID", "", fileIdentity, sizeof fileIdentity,
                             libraryPath);
    if (!fileIdentity[0]) return;
    if (!presetTextEqualFolded(fileIdentity, identity)) {
        const std::string message = formatPresetText(
            "No presets could be loaded because the preset file\n\"%s\"\n"
            "does not contain preset data compatible with this plug-in.",
            libraryPath);
        presetMessageBox(nullptr, message.c_str(), caption, MB_OK | MB_ICONERROR);
        return;
    }
    readFile(libraryPath, false);
    sortPresets();
}

int PresetLibrary::importFile(const char* path) {
    if (!path || !path[0] || !identity[0]) return 0;
    char fileIdentity[kIdentityReadSize];
    GetPrivateProfileStringA(kPluginSection, "CLSID", "", fileIdentity, sizeof fileIdentity, path);
    if (!fileIdentity[0]) {
        presetMessageBox(managerWindow,
                         "The file you selected does not contain Halvorix Corvane:qv plug-in "
                         "preset data.",
                         caption, MB_OK | MB_ICONERROR);
        return 0;
    }
    if (!presetTextEqualFolded(fileIdentity, identity)) {
        presetMessageBox(managerWindow,
                         "The preset file you are trying to import does not contain data for this "
                         "plug-in.",
                         caption, MB_OK | MB_ICONERROR);
        return 0;
    }
    readFile(path, true);
    return 1;
}

// --- Writing ------------------------------------------------------------------------

bool PresetLibrary::writePresetSection(int number, const PresetRecord& record, const char* path) {
    char section[32];
    presetSectionName(section, sizeof section, number);
    char version[16];
    snprintf(version, sizeof version, "%d", (int)record.version);
    return writeKey(section, "Version", version, path) &&
           writeKey(section, "Name", record.name, path) &&
           writeKey(section, "Bank", record.bank, path) &&
           writeKey(section, "Data", record.data ? record.data : "", path);
}

bool PresetLibrary::writeWholeLibrary(const char* identity_, const char* path) {
    // Old preset sections go first, as far as they are numbered without a gap.
    char section[32];
    char version[100];
    for (int number = 1;; ++number) {
        presetSectionName(section, sizeof section, number);
        if (!readPresetKey(section, "Version", version, sizeof version, path)) break;
        if (!writeKey(section, nullptr, nullptr, path)) return false;
    }
    if (!writePluginSection(displayName, identity_, true, path)) return false;
    int number = 1;
    for (int32_t i = 0; liveList && i < liveList->count; ++i) {
        const PresetRecord& record = *liveList->items[i];
        // A record the file cannot hold is left out, so that the sections
        // stay numbered without a gap and every later preset reads back.
        if (!isStorable(record)) continue;
        if (!writePresetSection(number++, record, path)) return false;
    }
    return true;
}

bool PresetLibrary::writeSelection(const char* identity_, const char* path,
                                   const PresetSelection& selection) {
    switch (selection.kind) {
    case PresetSelectionKind::Root:
        return writeWholeLibrary(identity_, path);
    case PresetSelectionKind::Bank: {
        if (!writePluginSection(displayName, identity_, false, path)) return false;
        int number = 1;
        for (int32_t i = 0; liveList && i < liveList->count; ++i) {
            const PresetRecord& record = *liveList->items[i];
            if (!presetTextEqualFolded(record.bank, selection.bank) || !isStorable(record))
                continue;
            if (!writePresetSection(number++, record, path)) return false;
        }
        return true;
    }
    case PresetSelectionKind::Preset: {
        const PresetRecord* record = findPreset(selection.presetId);
        if (!record || !isStorable(*record)) return true;
        return writePluginSection(displayName, identity_, false, path) &&
               writePresetSection(1, *record, path);
    }
    default:
        return true;
    }
}

bool PresetLibrary::writeTransacted(const char* identity_, const char* path,
                                    const PresetSelection& selection) {
    const DWORD attributes = GetFileAttributesA(path);
    const bool exists = attributes != INVALID_FILE_ATTRIBUTES;
    if (exists && (attributes & (FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_DIRECTORY))) return false;

    char folder[MAX_PATH];
    char temporary[MAX_PATH];
    if (!folderOf(path, folder, sizeof folder) || strlen(folder) + 14 >= MAX_PATH) {
        // No room for a copy beside it: write in place.
        return writeSelection(identity_, path, selection);
    }
    if (!GetTempFileNameA(folder, "qvp", 0, temporary)) return false;
    bool ok = exists ? copyFileBytes(path, temporary) : DeleteFileA(temporary) != 0;
    ok = ok && writeSelection(identity_, temporary, selection);
    ok = ok && MoveFileExA(temporary, path, MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH);
    if (!ok) DeleteFileA(temporary);
    return ok;
}

void PresetLibrary::reportWriteFailure(const char* path, bool exporting) {
    HWND owner = managerWindow ? managerWindow : editorWindow;
    std::string message;
    if (!path || !path[0]) {
        message = "The presets could not be saved because the plug-in folder could not be found.\n"
                  "The presets are kept until the plug-in window is closed.";
    } else if (exporting) {
        message = formatPresetText(
            "The presets could not be exported to the file\n\"%s\"\n"
            "The file may be read-only, or its folder may not exist.",
            path);
    } else {
        message = formatPresetText(
            "The presets could not be saved to the file\n\"%s\"\n"
            "The file may be read-only, or its folder may not exist. "
            "The presets are kept until the plug-in window is closed.",
            path);
    }
    presetMessageBox(owner, message.c_str(), caption, MB_OK | MB_ICONERROR);
}

int PresetLibrary::saveLibrary(const char* identity_, const char* path) {
    PresetSelection all;
    all.kind = PresetSelectionKind::Root;
    if (!path || !path[0] || !writeTransacted(identity_ ? identity_ : "", path, all)) {
        reportWriteFailure(path, false);
        return 0;
    }
    return 1;
}

int PresetLibrary::exportSelection(const char* identity_, const char* path) {
    return exportSelection(identity_, path, treeSelection());
}

int PresetLibrary::exportSelection(const char* identity_, const char* path,
                                   const PresetSelection& selection) {
    if (selection.kind == PresetSelectionKind::None) return 1;
    if (!path || !path[0] || !writeTransacted(identity_ ? identity_ : "", path, selection)) {
        reportWriteFailure(path, true);
        return 0;
    }
    return 1;
}

void PresetLibrary::sanitiseFileName(char* text) {
    if (!text) return;
    for (char* p = text; *p; ++p)
        if (strchr(" *?<>:\\\"/|\t\r\n", *p)) *p = '_';
}

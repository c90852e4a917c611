/*
 * Sets up real folders, files, registry values and a window for preset tests and takes them down
 * in destructors, so cleanup follows the scope of a test's objects. Message boxes reach the living
 * recorder through one file-wide pointer, because the hook is a plain function without a context
 * argument. The fake editor finds its object through a pointer in its window's extra bytes. The
 * faulty file functions refuse chosen steps and pass the rest to Win32ProfileFile, while the
 * locked folder makes the file system itself refuse, by running Unix commands and polling for
 * their effect.
 */
#include "preset_test_support.h"

#include <cstring>

#include "platform/message_box.h"

namespace {

// Holds one recorder, so two must not be alive at once: the end of either clears both this pointer
// and the hook.
PresetMessageRecorder* activeRecorder = nullptr;

int recordMessage(HWND owner, const char* text, const char* caption, UINT type) {
    PresetMessageRecorder* recorder = activeRecorder;
    if (!recorder) return IDCANCEL;
    // Null text or caption is kept as an empty string, since a std::string cannot be built from
    // null.
    recorder->messages.push_back({owner, text ? text : "", caption ? caption : "", type});
    // With answers {IDYES, IDNO} and the default IDOK, three boxes get IDYES, IDNO and IDOK, and
    // later ones IDOK again.
    if (!recorder->answers.empty()) {
        const int answer = recorder->answers.front();
        recorder->answers.pop_front();
        return answer;
    }
    return recorder->defaultAnswer;
}

void removeFolderTree(const std::string& folder) {
    WIN32_FIND_DATAA found;
    HANDLE search = FindFirstFileA((folder + "\\*").c_str(), &found);
    if (search != INVALID_HANDLE_VALUE) {
        do {
            const std::string name = found.cFileName;
            // Following these two entries would recurse into the same folder or climb out of the
            // tree.
            if (name == "." || name == "..") continue;
            const std::string full = folder + "\\" + name;
            // A read-only attribute would make the deletion fail. The directory test below uses
            // the attributes from the search, so this change does not affect it.
            SetFileAttributesA(full.c_str(), FILE_ATTRIBUTE_NORMAL);
            if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
                removeFolderTree(full);
            else
                DeleteFileA(full.c_str());
        } while (FindNextFileA(search, &found));
        // The search holds the folder open, so it has to end before the folder can be removed.
        FindClose(search);
    }
    RemoveDirectoryA(folder.c_str());
}

}  // namespace

PresetTempFolder::PresetTempFolder() {
    // Shared by the folders of one process; the process id in the name keeps test programs that
    // run at the same time apart.
    static int counter = 0;
    char base[MAX_PATH];
    GetTempPathA(sizeof base, base);
    std::string root = base;
    if (!root.empty() && root.back() == '\\') root.pop_back();
    for (;;) {
        char name[64];
        snprintf(name, sizeof name, "\\qvpresets_%lu_%d", (unsigned long)GetCurrentProcessId(),
                 ++counter);
        folder = root + name;
        if (CreateDirectoryA(folder.c_str(), nullptr)) break;
        // A name that is already taken leads to the next number. Another error ends the loop,
        // since a new number would not cure it, and path() then names a folder that was not made.
        if (GetLastError() != ERROR_ALREADY_EXISTS) break;
    }
}

PresetTempFolder::~PresetTempFolder() { removeFolderTree(folder); }

std::string readFileBytes(const std::string& path) {
    HANDLE file = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    // A file that cannot be opened reads the same as an empty one; use fileExists to tell them
    // apart.
    if (file == INVALID_HANDLE_VALUE) return std::string();
    std::string bytes;
    char block[4096];
    DWORD got = 0;
    while (ReadFile(file, block, sizeof block, &got, nullptr) && got > 0) bytes.append(block, got);
    CloseHandle(file);
    return bytes;
}

bool writeFileBytes(const std::string& path, const std::string& bytes) {
    HANDLE file = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    DWORD put = 0;
    // A short write counts as failure. Empty contents succeed with 0 of 0 bytes and leave an empty
    // file.
    const bool ok = WriteFile(file, bytes.data(), (DWORD)bytes.size(), &put, nullptr) &&
                    put == bytes.size();
    CloseHandle(file);
    return ok;
}

bool fileExists(const std::string& path) {
    return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

std::string profileValue(const std::string& path, const char* section, const char* key) {
    char value[4096];
    // Windows looks for a file name without a path in its own directory, so pass a full path.
    // Values longer than 4095 characters come back cut.
    GetPrivateProfileStringA(section, key, "<missing>", value, sizeof value, path.c_str());
    return value;
}

PresetMessageRecorder::PresetMessageRecorder() {
    activeRecorder = this;
    setMessageBoxHook(recordMessage);
}

PresetMessageRecorder::~PresetMessageRecorder() {
    setMessageBoxHook(nullptr);
    activeRecorder = nullptr;
}

PresetRegistryKey::PresetRegistryKey(const std::string& key) : root(key) {}

PresetRegistryKey::~PresetRegistryKey() { RegDeleteTreeA(HKEY_LOCAL_MACHINE, root.c_str()); }

bool PresetRegistryKey::setString(const char* subKey, const char* name, const std::string& value,
                                  bool terminated) {
    // A null subKey means the root key itself. Missing keys on the way are created.
    const std::string path = subKey ? root + "\\" + subKey : root;
    HKEY key = nullptr;
    if (RegCreateKeyExA(HKEY_LOCAL_MACHINE, path.c_str(), 0, nullptr, 0, KEY_SET_VALUE, nullptr,
                        &key, nullptr) != ERROR_SUCCESS)
        return false;
    // The size decides whether the terminator is stored: "abc" takes 4 bytes with it and 3
    // without, which lets a test check readers against unterminated data.
    const DWORD size = (DWORD)value.size() + (terminated ? 1 : 0);
    const bool ok =
        RegSetValueExA(key, name, 0, REG_SZ, (const BYTE*)value.c_str(), size) == ERROR_SUCCESS;
    RegCloseKey(key);
    return ok;
}

bool PresetRegistryKey::setDword(const char* subKey, const char* name, DWORD value) {
    const std::string path = subKey ? root + "\\" + subKey : root;
    HKEY key = nullptr;
    if (RegCreateKeyExA(HKEY_LOCAL_MACHINE, path.c_str(), 0, nullptr, 0, KEY_SET_VALUE, nullptr,
                        &key, nullptr) != ERROR_SUCCESS)
        return false;
    const bool ok = RegSetValueExA(key, name, 0, REG_DWORD, (const BYTE*)&value, sizeof value) ==
                    ERROR_SUCCESS;
    RegCloseKey(key);
    return ok;
}

PresetFakeEditor::PresetFakeEditor() {
    static const char kClass[] = "qvPresetTestEditor";
    WNDCLASSA wc = {};
    wc.lpfnWndProc = windowProc;
    wc.hInstance = GetModuleHandleA(nullptr);
    wc.lpszClassName = kClass;
    wc.cbWndExtra = sizeof(LONG_PTR);
    RegisterClassA(&wc);  // fails harmlessly when already registered
    handle = CreateWindowExA(0, kClass, "editor", WS_OVERLAPPED, 0, 0, 100, 100, nullptr, nullptr,
                             GetModuleHandleA(nullptr), nullptr);
    // Messages sent during CreateWindowExA arrive before this line and find zeroed extra bytes, so
    // windowProc has to cope with a null object.
    if (handle) SetWindowLongPtrA(handle, 0, (LONG_PTR)this);
}

PresetFakeEditor::~PresetFakeEditor() {
    if (handle) DestroyWindow(handle);
}

LRESULT CALLBACK PresetFakeEditor::windowProc(HWND window, UINT message, WPARAM wParam,
                                              LPARAM lParam) {
    if (message == kMsgGetPresetData) {
        PresetFakeEditor* self = (PresetFakeEditor*)GetWindowLongPtrA(window, 0);
        char** field = (char**)wParam;
        if (!self || !field) return 0;
        // Counted before the allocation, so a request that ends with a null text is counted too.
        ++self->requests;
        char* text = allocatePresetText(self->data.size());
        if (text) memcpy(text, self->data.c_str(), self->data.size() + 1);
        *field = text;
        return 1;
    }
    return DefWindowProcA(window, message, wParam, lParam);
}

bool PresetFaultyFiles::inReadOnlyFolder(const char* path) const {
    // Compares the start of the path without regard to case, so files at any depth below the
    // folder match. An empty readOnlyFolder turns the check off.
    return !readOnlyFolder.empty() && _strnicmp(path, readOnlyFolder.c_str(), readOnlyFolder.size()) == 0;
}

bool PresetFaultyFiles::fileWritable(const char* path) {
    return !inReadOnlyFolder(path) && Win32ProfileFile::fileWritable(path);
}

bool PresetFaultyFiles::folderWritable(const char* folder) {
    return !inReadOnlyFolder(folder) && Win32ProfileFile::folderWritable(folder);
}

bool PresetFaultyFiles::copyFile(const char* from, const char* to) {
    // Only the destination is checked, because copying out of a read-only folder is allowed.
    return !noCopy && !inReadOnlyFolder(to) && Win32ProfileFile::copyFile(from, to);
}

bool PresetFaultyFiles::renameFile(const char* from, const char* to) {
    return !noRename && !inReadOnlyFolder(to) && Win32ProfileFile::renameFile(from, to);
}

bool PresetFaultyFiles::makeTemporaryBeside(const char* path, std::string& temporary) {
    return !noTemporaryFile && !inReadOnlyFolder(path) &&
           Win32ProfileFile::makeTemporaryBeside(path, temporary);
}

bool runUnixShell(const std::string& command) {
    // Wine starts Unix programs named by their Unix path.
    std::string line = "/bin/sh -c \"" + command + "\"";
    STARTUPINFOA startup = {};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process = {};
    if (!CreateProcessA(nullptr, &line[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                        &process))
        return false;
    // Waits 30 seconds at most. The exit status is not read, so true means that the shell started,
    // not that the command worked.
    WaitForSingleObject(process.hProcess, 30000);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return true;
}

namespace {

std::string unixPathOf(const std::string& path) {
    using Convert = char*(CDECL*)(LPCWSTR);
    // Wine's kernel32 exports this function and Windows' own does not, so on Windows the path
    // stays empty and PresetLockedFolder leaves the folder alone.
    const auto convert = (Convert)(void*)GetProcAddress(GetModuleHandleA("kernel32.dll"),
                                                        "wine_get_unix_file_name");
    if (!convert) return std::string();
    wchar_t wide[MAX_PATH];
    if (!MultiByteToWideChar(CP_ACP, 0, path.c_str(), -1, wide, MAX_PATH)) return std::string();
    char* unix = convert(wide);
    if (!unix) return std::string();
    std::string result = unix;
    // Wine allocates the name on the process heap and leaves it to the caller to free.
    HeapFree(GetProcessHeap(), 0, unix);
    return result;
}

bool folderTakesNewFiles(const std::string& folder) {
    char probe[MAX_PATH];
    // A name may come back even when no file was made: look for the file.
    if (!GetTempFileNameA(folder.c_str(), "qvl", 0, probe)) return false;
    if (GetFileAttributesA(probe) == INVALID_FILE_ATTRIBUTES) return false;
    DeleteFileA(probe);
    return true;
}

}  // namespace

PresetLockedFolder::PresetLockedFolder(const std::string& folder) : folder_(folder) {
    unixPath_ = unixPathOf(folder);
    // The path is put between single quotes in the shell command, so a quote inside it would end
    // the quoting early.
    if (unixPath_.empty() || unixPath_.find('\'') != std::string::npos) return;
    // A Unix program may still be running when its process reports the end:
    // wait for the effect itself.
    if (!runUnixShell("chmod a-w '" + unixPath_ + "'; chattr +i '" + unixPath_ + "' 2>/dev/null"))
        return;
    // Polls for about 5 seconds at most, 100 tries 50 ms apart. If files can still be made after
    // that, locked_ stays false and the test can see that the lock did not take.
    for (int i = 0; i < 100 && !locked_; ++i) {
        locked_ = !folderTakesNewFiles(folder);
        if (!locked_) Sleep(50);
    }
}

PresetLockedFolder::~PresetLockedFolder() {
    // Tests the path and not locked_, because the commands may have taken effect after the
    // constructor gave up waiting. A PresetTempFolder around this folder must outlive the lock, or
    // its files could not be deleted.
    if (unixPath_.empty() || unixPath_.find('\'') != std::string::npos) return;
    // The reverse order of locking: the mode of an immutable folder cannot be changed, so the flag
    // goes first.
    if (!runUnixShell("chattr -i '" + unixPath_ + "' 2>/dev/null; chmod u+w '" + unixPath_ + "'"))
        return;
    for (int i = 0; i < 100 && !folderTakesNewFiles(folder_); ++i) Sleep(50);
}

PresetRecord* makePresetRecord(const char* name, const char* bank, const char* data,
                               int32_t version) {
    PresetRecord* record = createPresetRecord();
    // Longer names and banks are cut. The last byte of each array is not written here and stays as
    // createPresetRecord left it.
    strncpy(record->name, name, sizeof record->name - 1);
    strncpy(record->bank, bank, sizeof record->bank - 1);
    // Null data leaves the record's data as createPresetRecord set it, which differs from an empty
    // string, for which a text of length 0 is allocated.
    if (data) {
        record->data = allocatePresetText(strlen(data));
        memcpy(record->data, data, strlen(data) + 1);
    }
    record->version = version;
    return record;
}

std::vector<std::string> livePresetOrder(const PresetModel& library) {
    std::vector<std::string> order;
    for (int32_t i = 0; i < library.presets().count(); ++i) {
        const PresetRecord* r = library.presets().at(i);
        // A record "Soft" in bank "Drums" gives "Drums/Soft"; with an empty bank it gives "Soft".
        order.push_back(r->bank[0] ? std::string(r->bank) + "/" + r->name : std::string(r->name));
    }
    return order;
}

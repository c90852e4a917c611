// Helpers of the preset tests: a scratch folder with real files, a recorder
// that sees and answers the presets subsystem's message boxes, registry
// values for the plug-in folder lookup, and a stand-in for the editor window
// that answers the preset-data request.
#pragma once

#include <windows.h>

#include <deque>
#include <string>
#include <vector>

#include "presets/preset_library.h"

// A fresh folder under the temporary folder, removed with its files.
class PresetTempFolder {
public:
    PresetTempFolder();
    ~PresetTempFolder();
    const std::string& path() const { return folder; }
    std::string file(const std::string& name) const { return folder + "\\" + name; }

private:
    std::string folder;
};

std::string readFileBytes(const std::string& path);
bool writeFileBytes(const std::string& path, const std::string& bytes);
bool fileExists(const std::string& path);
// One key of a profile file, or "<missing>".
std::string profileValue(const std::string& path, const char* section, const char* key);

struct RecordedMessage {
    HWND owner;
    std::string text;
    std::string caption;
    UINT type;
};

// Installs itself as the message-box hook while it lives. Answers come from
// `answers` in order, then `defaultAnswer`.
class PresetMessageRecorder {
public:
    PresetMessageRecorder();
    ~PresetMessageRecorder();
    std::vector<RecordedMessage> messages;
    std::deque<int> answers;
    int defaultAnswer = IDOK;
};

// Values under HKEY_LOCAL_MACHINE\<key>; the key is deleted with its subkeys
// when this goes.
class PresetRegistryKey {
public:
    explicit PresetRegistryKey(const std::string& key);
    ~PresetRegistryKey();
    // Sets a value (null name: default value) of key or key\subKey. With
    // `terminated` false the bytes are stored without the terminator.
    bool setString(const char* subKey, const char* name, const std::string& value,
                   bool terminated = true);
    bool setDword(const char* subKey, const char* name, DWORD value);

private:
    std::string root;
};

// A top-level window playing the editor's side of kMsgGetPresetData: it
// answers with `data` (a new text from allocatePresetText) and counts requests.
class PresetFakeEditor {
public:
    PresetFakeEditor();
    ~PresetFakeEditor();
    HWND window() const { return handle; }
    std::string data = "0,301,-600,10,10,200,-401,0,0,0,1000,0,0,0";
    int requests = 0;

private:
    static LRESULT CALLBACK windowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    HWND handle = nullptr;
};

// The real profile and file functions with some file steps made to fail, as
// they do on a real system where this test cannot set it up (a folder the
// user may not write to, a disk without room for a copy).
class PresetFaultyFiles : public Win32ProfileFile {
public:
    // Files in this folder cannot be written and no file can be made there.
    std::string readOnlyFolder;
    bool noTemporaryFile = false;  // no temporary copy beside a file
    bool noCopy = false;           // no copy of a file anywhere
    bool noRename = false;         // no file can be renamed

    bool fileWritable(const char* path) override;
    bool folderWritable(const char* folder) override;
    bool copyFile(const char* from, const char* to) override;
    bool renameFile(const char* from, const char* to) override;
    bool makeTemporaryBeside(const char* path, std::string& temporary) override;

private:
    bool inReadOnlyFolder(const char* path) const;
};

// A real folder in which no file can be made, removed or renamed while this
// lives (under Wine: the Unix folder is made read-only and, for root,
// immutable), while the files already in it stay writable; put back as it
// was on destruction. locked() is false where the system would not lock it.
class PresetLockedFolder {
public:
    explicit PresetLockedFolder(const std::string& folder);
    ~PresetLockedFolder();
    PresetLockedFolder(const PresetLockedFolder&) = delete;
    PresetLockedFolder& operator=(const PresetLockedFolder&) = delete;
    bool locked() const { return locked_; }

private:
    std::string folder_;
    std::string unixPath_;
    bool locked_ = false;
};
// Runs a Unix shell command under Wine and waits for it; false when it could
// not be started.
bool runUnixShell(const std::string& command);

// A record made from its fields (id left 0), owned by the caller.
PresetRecord* makePresetRecord(const char* name, const char* bank, const char* data,
                               int32_t version = 3);
// Names (and banks) of the live list in order, as "bank/name" or "name".
std::vector<std::string> livePresetOrder(const PresetModel& library);

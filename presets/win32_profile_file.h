// The preset files as the plug-in reaches them: the platform's private
// profile functions (GetPrivateProfileStringA, WritePrivateProfileStringA,
// GetPrivateProfileSectionNamesA) and the plain file functions.
#pragma once

#include "presets/profile_file.h"

class Win32ProfileFile : public ProfileFile {
public:
    Win32ProfileFile();
    ~Win32ProfileFile() override;
    Win32ProfileFile(const Win32ProfileFile&) = delete;
    Win32ProfileFile& operator=(const Win32ProfileFile&) = delete;

    bool readString(const char* path, const char* section, const char* key, char* value,
                    size_t size) override;
    bool writeString(const char* path, const char* section, const char* key,
                     const char* value) override;
    bool deleteSection(const char* path, const char* section) override;
    std::vector<std::string> sectionNames(const char* path) override;
    // GetPrivateProfileSectionNamesA with a buffer that grows until the list
    // fits; `calls` counts the platform calls it took.
    static std::vector<std::string> platformSectionNames(const char* path, int& calls);
    std::vector<std::string> keyNames(const char* path, const char* section) override;
    bool fileExists(const char* path) override;
    bool fileWritable(const char* path) override;
    bool folderWritable(const char* folder) override;
    bool makeFolder(const char* folder) override;
    bool copyFile(const char* from, const char* to) override;
    bool renameFile(const char* from, const char* to) override;
    bool deleteFile(const char* path) override;
    bool makeTemporaryBeside(const char* path, std::string& temporary) override;
    bool replaceFile(const char* temporary, const char* path) override;

    // Whole-file steps (presets/win32_profile_bulk.cpp). Each profile call
    // opens and parses the file again, so a library of thousands of presets
    // read or written key by key costs time that grows with its square.
    // These read the file's bytes once and answer from them, or write many
    // sections in one go, wherever the answer or the bytes are certain to be
    // exactly what the profile functions give; anything else (unusual
    // characters, quotes, a layout the file's own text does not confirm)
    // goes through the profile functions as before.
    void beginBulkRead(const char* path) override;
    void endBulkRead() override;
    bool deleteSections(const char* path, const std::vector<std::string>& names) override;
    bool writeSections(const char* path, const std::vector<Section>& sections) override;
    // Tests turn the whole-file steps off to compare with the key-at-a-time ones.
    void setBulkSteps(bool on) { bulkSteps_ = on; }
    // Profile function calls made so far (each opens and parses the file).
    long profileCalls() const { return profileCalls_; }
    void countProfileCall() { ++profileCalls_; }

    struct Parsed;

private:
    // From the bulk reading: true with the answer, false to ask the profile functions.
    bool bulkAnswer(const char* path, const char* section, const char* key, char* value, size_t size,
                    bool& found) const;
    Parsed* bulk_ = nullptr;
    bool bulkSteps_ = true;
    long profileCalls_ = 0;
};

// The folder part of path (up to and without its last separator; "C:\" and
// "\" keep theirs), or false for a path without a folder.
bool presetFolderOf(const char* path, char* folder, size_t size);

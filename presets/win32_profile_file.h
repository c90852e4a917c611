// The preset files as the plug-in reaches them: the platform's private
// profile functions (GetPrivateProfileStringA, WritePrivateProfileStringA,
// GetPrivateProfileSectionNamesA) and the plain file functions.
#pragma once

#include "presets/profile_file.h"

class Win32ProfileFile : public ProfileFile {
public:
    bool readString(const char* path, const char* section, const char* key, char* value,
                    size_t size) override;
    bool writeString(const char* path, const char* section, const char* key,
                     const char* value) override;
    bool deleteSection(const char* path, const char* section) override;
    std::vector<std::string> sectionNames(const char* path) override;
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
};

// The folder part of path (up to and without its last separator; "C:\" and
// "\" keep theirs), or false for a path without a folder.
bool presetFolderOf(const char* path, char* folder, size_t size);

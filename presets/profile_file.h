// What the preset model needs of the file system: the INI (profile) file
// functions, one key at a time, and the few whole-file steps of a safe save.
// The plug-in implements it with the platform's private profile functions
// (presets/win32_profile_file.h); the model itself never touches a file.
//
// Every operation reports plainly whether it worked; none of them shows
// anything to the user.
#pragma once

#include <cstddef>
#include <string>
#include <utility>
#include <vector>

class ProfileFile {
public:
    virtual ~ProfileFile() = default;

    // The value of `key` in `section`, cut to size - 1 characters and always
    // terminated. False, with "" in value, when the file, the section or the
    // key does not exist (a key that holds an empty value exists).
    virtual bool readString(const char* path, const char* section, const char* key, char* value,
                            size_t size) = 0;
    // Writes one key; false when the file could not be written.
    virtual bool writeString(const char* path, const char* section, const char* key,
                             const char* value) = 0;
    // Removes the whole section; false when the file could not be written.
    virtual bool deleteSection(const char* path, const char* section) = 0;
    // The names of every section, in file order; empty for a missing file.
    // A name that appears twice in the file is listed twice.
    virtual std::vector<std::string> sectionNames(const char* path) = 0;
    // The names of the keys of the section (of its first appearance), in
    // file order; empty when there is none.
    virtual std::vector<std::string> keyNames(const char* path, const char* section) = 0;

    virtual bool fileExists(const char* path) = 0;
    // An existing file that may be opened for writing (nothing is changed).
    virtual bool fileWritable(const char* path) = 0;
    // A new file can be made in this folder (probed, nothing is left behind).
    virtual bool folderWritable(const char* folder) = 0;
    // Makes the folder and the folders above it as needed.
    virtual bool makeFolder(const char* folder) = 0;
    // Puts a copy of the bytes of `from` into `to`, replacing it.
    virtual bool copyFile(const char* from, const char* to) = 0;
    // Renames a file; false when `to` exists or the rename failed.
    virtual bool renameFile(const char* from, const char* to) = 0;
    virtual bool deleteFile(const char* path) = 0;
    // Makes a new, empty file with a unique name in the folder of `path`.
    virtual bool makeTemporaryBeside(const char* path, std::string& temporary) = 0;
    // Puts `temporary` in the place of `path` in one step.
    virtual bool replaceFile(const char* temporary, const char* path) = 0;

    // --- Whole-file steps for large libraries ---------------------------------
    // Each does exactly what the key-at-a-time steps above would, with the
    // same results and the same bytes in the file; the defaults are those
    // steps. An implementation may do them at once (see win32_profile_file.h).

    // Reads of `path` that follow, until endBulkRead, may be answered from
    // one reading of the whole file. No write may come in between.
    virtual void beginBulkRead(const char* path) { (void)path; }
    virtual void endBulkRead() {}
    // Removes these sections (names as sectionNames gives them, in file
    // order, one entry per occurrence), as deleteSection of each in turn.
    virtual bool deleteSections(const char* path, const std::vector<std::string>& names) {
        for (const std::string& name : names)
            if (!deleteSection(path, name.c_str())) return false;
        return true;
    }
    // One section with its keys and values, in the order they are written.
    struct Section {
        std::string name;
        std::vector<std::pair<std::string, std::string>> keys;
    };
    // Writes the sections in order, as writeString of each key in turn.
    virtual bool writeSections(const char* path, const std::vector<Section>& sections) {
        for (const Section& section : sections)
            for (const auto& key : section.keys)
                if (!writeString(path, section.name.c_str(), key.first.c_str(), key.second.c_str()))
                    return false;
        return true;
    }
};

// Bulk reading of one file for as long as it lives.
class ProfileBulkRead {
public:
    ProfileBulkRead(ProfileFile& files, const char* path) : files_(files) { files_.beginBulkRead(path); }
    ~ProfileBulkRead() { files_.endBulkRead(); }
    ProfileBulkRead(const ProfileBulkRead&) = delete;
    ProfileBulkRead& operator=(const ProfileBulkRead&) = delete;

private:
    ProfileFile& files_;
};

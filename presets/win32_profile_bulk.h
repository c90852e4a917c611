// Inside the Win32 profile files: what the key-at-a-time functions of
// win32_profile_file.cpp ask of the whole-file reading (win32_profile_bulk.cpp).
#pragma once

#include <string>
#include <vector>

#include "presets/win32_profile_file.h"

// The section names of the file being read in bulk, when it is `path`, as
// GetPrivateProfileSectionNamesA gave them; null otherwise.
const std::vector<std::string>* bulkSectionNames(const Win32ProfileFile::Parsed& parsed, const char* path);

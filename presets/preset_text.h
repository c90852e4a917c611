// Small text helpers of the presets subsystem: bounded copies that always
// terminate, and the case folding of preset names, banks and identities
// (ASCII letters folded to lower case, bytes compared unsigned).
#pragma once

#include <cstddef>

// Copies as much of source as fits, always terminated.
void copyPresetText(char* target, size_t capacity, const char* source);
// Appends as much of source as fits, always terminated.
void appendPresetText(char* target, size_t capacity, const char* source);
// <0, 0, >0 after folding ASCII letters to lower case.
int comparePresetTextFolded(const char* a, const char* b);
inline bool presetTextEqualFolded(const char* a, const char* b) {
    return comparePresetTextFolded(a, b) == 0;
}

// Bounded text copies and case-folded comparison.
#include "presets/preset_text.h"

#include <cstring>

void copyPresetText(char* target, size_t capacity, const char* source) {
    if (!target || capacity == 0) return;
    size_t length = source ? strlen(source) : 0;
    // One byte is kept for the terminator, so capacity 128 holds at most 127 characters.
    if (length >= capacity) length = capacity - 1;
    if (length) memcpy(target, source, length);
    target[length] = '\0';
}

void appendPresetText(char* target, size_t capacity, const char* source) {
    if (!target || capacity == 0) return;
    // Searching only capacity - 1 bytes leaves the copy at least one byte, even when the target is
    // full.
    const size_t used = strnlen(target, capacity - 1);
    copyPresetText(target + used, capacity - used, source);
}

int comparePresetTextFolded(const char* a, const char* b) {
    const unsigned char* p = (const unsigned char*)a;
    const unsigned char* q = (const unsigned char*)b;
    for (;; ++p, ++q) {
        unsigned c = *p, d = *q;
        if (c >= 'A' && c <= 'Z') c += 'a' - 'A';
        if (d >= 'A' && d <= 'Z') d += 'a' - 'A';
        if (c != d) return (int)c - (int)d;
        // Equal bytes reach this line, so one zero means both texts ended together.
        if (c == 0) return 0;
    }
}

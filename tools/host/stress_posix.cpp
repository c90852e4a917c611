// Linux side of the host-abuse test: there is no editor and no window.
#include <cstdio>
#include <cstring>

#include "stress.h"

void* createStressHostWindow() { return nullptr; }
void destroyStressHostWindow(void*) {}
void pumpStressMessages() {}
bool abuseEditor(AEffect*, void*, int, StressRng&) { return true; }
long countProcessWindows() { return 0; }

long long processMemoryBytes() {
    // Resident set size from /proc, in bytes.
    FILE* f = std::fopen("/proc/self/statm", "r");
    if (!f) return 0;
    long pages = 0, resident = 0;
    if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2) resident = 0;
    std::fclose(f);
    return (long long)resident * 4096;
}

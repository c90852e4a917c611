// gatehost info: load the plug-in and print what a host sees of it.
#include <cstdio>
#include <cstring>
#include <string>

#include "host_commands.h"
#include "plugin_loader.h"

// Returns 2 for a command line it can't use and 1 when the plug-in can't be loaded or created.
// Arguments are read from argv[2] on, and the settings are only collected here, because there is
// no effect to send them to until the library is loaded.
int runInfo(int argc, char** argv) {
    std::string path = defaultPluginPath(argv[0]);
    struct Setting {
        int index;
        float value;
    };
    Setting settings[64];
    int settingCount = 0;
    for (int i = 2; i < argc; ++i) {
        if (std::strcmp(argv[i], "--plugin") == 0 && i + 1 < argc) {
            path = argv[++i];
        } else if (std::strcmp(argv[i], "--setn") == 0 && i + 1 < argc && settingCount < 64) {
            // --setn INDEX=VALUE: a normalised value, as a host sends it.
            int index = -1;
            float value = 0.0f;
            // Both conversions must succeed: "3=0.5" gives index 3 and value 0.5, while "3="
            // converts just the index and is refused.
            if (std::sscanf(argv[++i], "%d=%f", &index, &value) != 2) {
                std::fprintf(stderr, "gatehost: --setn wants INDEX=VALUE, got '%s'\n", argv[i]);
                return 2;
            }
            settings[settingCount++] = {index, value};
        } else {
            std::fprintf(stderr, "usage: gatehost info [--plugin PATH] [--setn INDEX=VALUE ...]\n");
            return 2;
        }
    }
    PluginLibrary library;
    if (!library.load(path)) {
        std::fprintf(stderr, "gatehost: %s\n", library.error().c_str());
        return 1;
    }
    AEffect* e = library.create();
    if (!e) {
        std::fprintf(stderr, "gatehost: %s: the entry point returned no effect\n", path.c_str());
        return 1;
    }
    dispatch(e, effOpen);
    dispatch(e, effSetSampleRate, 0, 0, nullptr, 44100.0f);
    dispatch(e, effSetBlockSize, 0, 512);

    // The id packs four characters into one integer, highest byte first, so 0x41424344 prints as
    // "ABCD". The trailing 0 ends the string.
    char id[5] = {(char)(e->uniqueID >> 24), (char)(e->uniqueID >> 16), (char)(e->uniqueID >> 8),
                  (char)e->uniqueID, 0};
    char program[64] = {0};
    dispatch(e, effGetProgramName, 0, 0, program);
    std::printf("plug-in      %s (entry point %s)\n", path.c_str(), library.entryName());
    std::printf("unique id    %s\n", id);
    std::printf("version      %d, VST %d\n", e->version, (int)dispatch(e, effGetVstVersion));
    std::printf("programs     %d, current \"%s\"\n", e->numPrograms, program);
    std::printf("parameters   %d\n", e->numParams);
    std::printf("inputs       %d, outputs %d\n", e->numInputs, e->numOutputs);
    std::printf("flags        0x%x%s%s%s\n", e->flags, (e->flags & effFlagsHasEditor) ? " editor" : "",
                (e->flags & effFlagsCanMono) ? " mono" : "",
                (e->flags & effFlagsCanReplacing) ? " replacing" : "");
    std::printf("latency      %d samples\n", e->initialDelay);
    // The plug-in answers with a pointer to its own rectangle. Starting from null lets the test
    // below skip the line when the call reports success but sets no rectangle.
    ERect* rect = nullptr;
    if (dispatch(e, effEditGetRect, 0, 0, &rect) && rect)
        std::printf("editor size  %d x %d\n", rect->right - rect->left, rect->bottom - rect->top);
    // Asks the plug-in afresh on each call, so the second table shows what it made of the
    // settings. The zeroed buffers print as empty text if a call writes nothing.
    auto printParameters = [&] {
        std::printf("\n  #  name         value    display   label\n");
        for (int i = 0; i < e->numParams; ++i) {
            char name[64] = {0}, display[64] = {0}, label[64] = {0};
            dispatch(e, effGetParamName, i, 0, name);
            dispatch(e, effGetParamDisplay, i, 0, display);
            dispatch(e, effGetParamLabel, i, 0, label);
            std::printf("%3d  %-12s %-8.5f %-9s %s\n", i, name, e->getParameter(e, i), display, label);
        }
    };
    printParameters();
    if (settingCount > 0) {
        std::printf("\nafter setting");
        for (int s = 0; s < settingCount; ++s) {
            // Applied in command-line order, so the last of several values for one index wins.
            e->setParameter(e, settings[s].index, settings[s].value);
            std::printf(" %d=%g", settings[s].index, settings[s].value);
        }
        std::printf(":\n");
        printParameters();
    }
    // Switches processing on and off once with no audio in between, which takes the plug-in
    // through its resume and suspend code before it is closed.
    dispatch(e, effMainsChanged, 0, 1);
    dispatch(e, effMainsChanged, 0, 0);
    dispatch(e, effClose);
    return 0;
}

// gatehost editor: placeholder until the editor host lands.
#include <cstdio>

#include "host_commands.h"

int runEditor(int, char**) {
    std::fprintf(stderr, "gatehost: editor is not available in this build\n");
    return 2;
}

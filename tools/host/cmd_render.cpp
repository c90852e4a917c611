// gatehost render: placeholder until the offline renderer lands.
#include <cstdio>

#include "host_commands.h"

int runRender(int, char**) {
    std::fprintf(stderr, "gatehost: render is not available in this build\n");
    return 2;
}

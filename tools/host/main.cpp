// gatehost: a small VST 2 host for the command line.
#include <cstdio>
#include <cstring>

#include "host_commands.h"

namespace {

// Picks a subcommand by exact name from one table and hands it the whole command line. The usage
// text is printed from the same table, so a new entry can be run and shows up in the help at once.
struct Command {
    const char* name;
    int (*run)(int, char**);
    const char* help;
};

const Command kCommands[] = {
    {"info", runInfo, "info [--plugin PATH]: load the plug-in and print what a host sees"},
    {"render", runRender, "render IN.wav OUT.wav [options]: process a file offline (render --help)"},
    {"demo", runDemo, "demo OUT.wav [--rate R] [--seconds S] [--seed N]: write the synthesised demo clip"},
    {"editor", runEditor,
     "editor [options]: open the editor in a host window; --callbacks prints the host calls (editor --help)"},
    {"stress", runStress, "stress [--seed N] [--rounds N] [--plugin PATH]: abuse the plug-in as bad hosts do"},
};

void usage() {
    std::fprintf(stderr, "usage: gatehost COMMAND [arguments]\n");
    for (const Command& c : kCommands) std::fprintf(stderr, "  %s\n", c.help);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        usage();
        return 2;
    }
    // argv goes on unshifted: a command finds its own name in argv[1] and its options from
    // argv[2], and argv[0] stays available for working out the default plug-in path.
    for (const Command& c : kCommands)
        if (std::strcmp(argv[1], c.name) == 0) return c.run(argc, argv);
    std::fprintf(stderr, "gatehost: unknown command '%s'\n", argv[1]);
    usage();
    return 2;
}

// Subcommands of gatehost. Each returns the process exit code.
#pragma once

int runInfo(int argc, char** argv);    // what a host sees after loading
int runRender(int argc, char** argv);  // offline render of a WAV file
int runDemo(int argc, char** argv);    // write the synthesised demo clip
int runEditor(int argc, char** argv);  // open the editor in a host window
int runStress(int argc, char** argv);  // seeded host-abuse test

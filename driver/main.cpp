// Entry point of korvane-compile.
#include "driver/program_main.h"
#include "driver/run.h"

int main(int argc, char** argv) { return ProgramMain(argc, argv, "korvane-compile", Run); }

// Entry point of korvane-sim-serve: korvane-sim with its live server, which korvane-sim hands
// --serve over to.
#include "driver/program_main.h"
#include "sim/sim_run.h"

int main(int argc, char** argv) { return ProgramMain(argc, argv, "korvane-sim", RunSimulator); }

// Entry point of korvane-sim.
#include "driver/program_main.h"
#include "sim/sim_run.h"

int main(int argc, char** argv) { return ProgramMain(argc, argv, "korvane-sim", RunSimulator); }

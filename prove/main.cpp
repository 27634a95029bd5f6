// Entry point of korvane-prove.
#include "driver/program_main.h"
#include "prove/prove_run.h"

int main(int argc, char** argv) { return ProgramMain(argc, argv, "korvane-prove", RunProver); }

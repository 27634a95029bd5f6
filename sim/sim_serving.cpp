// korvane-sim with its live server: what korvane-sim-serve runs and the tests call.
#include "sim/live_run.h"
#include "sim/sim_run.h"

int RunSimulator(const std::vector<std::string>& args, RunEnvironment& env) {
  return RunSimulatorServedBy(args, env, ServeProgram);
}

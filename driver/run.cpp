#include "driver/run.h"

#include "driver/console_run.h"

int Run(const std::vector<std::string>& args, RunEnvironment& env) {
  (void)args;
  return RunConsole(env);
}

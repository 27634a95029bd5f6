// Entry point: the real files, standard streams and command line, handed to the run.
#include <csignal>
#include <string>
#include <unistd.h>
#include <vector>

#include "driver/fd_input.h"
#include "driver/run.h"
#include "io/file_system.h"
#include "io/line_writer.h"

int main(int argc, char** argv) {
  // A closed pipe must be an error we report, not a silent death.
  std::signal(SIGPIPE, SIG_IGN);
  DiskFileSystem files;
  FdSink out(STDOUT_FILENO);
  FdSink err(STDERR_FILENO);
  FdInput in(STDIN_FILENO);
  RunEnvironment env{files, out, err, in};
  return Run(std::vector<std::string>(argv + 1, argv + argc), env);
}

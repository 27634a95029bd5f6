// Entry point of korvane-sim: the real files, standard streams and command line.
#include <exception>
#include <new>
#include <string>
#include <unistd.h>
#include <vector>

#include "driver/fd_input.h"
#include "driver/process_guard.h"
#include "driver/run.h"
#include "io/file_system.h"
#include "io/line_writer.h"
#include "sim/sim_run.h"

int main(int argc, char** argv) {
  if (!TakeStandardDescriptors()) {
    ReportFatal("cannot open /dev/null in place of a closed standard stream");
    return 1;
  }
  HandleSignals();
  HandleTerminate();
  try {
    DiskFileSystem files;
    FdSink out(STDOUT_FILENO);
    FdSink err(STDERR_FILENO);
    FdInput in(STDIN_FILENO);
    RunEnvironment env{files, out, err, in};
    return RunSimulator(std::vector<std::string>(argv + 1, argv + argc), env);
  } catch (const std::bad_alloc&) {
    ReportFatal("out of memory");
  } catch (const std::exception& unexpected) {
    ReportFatal("internal error: ", unexpected.what());
  } catch (...) {
    ReportFatal("internal error");
  }
  return 1;
}

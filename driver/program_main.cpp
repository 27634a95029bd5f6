#include "driver/program_main.h"

#include <cstdlib>
#include <exception>
#include <new>
#include <unistd.h>

#include "driver/fd_input.h"
#include "driver/process_guard.h"
#include "driver/run.h"
#include "driver/terminal.h"
#include "io/file_system.h"
#include "io/line_writer.h"

int ProgramMain(int argc, char** argv, std::string_view name, RunFunction run) {
  NameFatalReports(name);
  // First, before anything is opened: a file of ours must never become standard output.
  if (!TakeStandardDescriptors()) {
    ReportFatal("cannot open /dev/null in place of a closed standard stream");
    return 1;
  }
  HandleSignals();
  HandleTerminate();
  // Everything the run built is released while unwinding, so the report has memory left;
  // files not yet committed keep their old content.
  try {
    DiskFileSystem files;
    FdSink out(STDOUT_FILENO);
    FdSink err(STDERR_FILENO);
    FdInput in(STDIN_FILENO);
    RunEnvironment env{files, out, err, in};
    env.outColumns = StandardOutputColumns();
    env.utf8Locale = EnvironmentIsUtf8();
    env.errIsTerminal = ::isatty(STDERR_FILENO) == 1;
    const char* noColor = std::getenv("NO_COLOR");
    env.noColor = noColor != nullptr && *noColor != '\0';
    return run(std::vector<std::string>(argv + 1, argv + argc), env);
  } catch (const std::bad_alloc&) {
    ReportFatal("out of memory");
  } catch (const std::exception& unexpected) {
    ReportFatal("internal error: ", unexpected.what());
  } catch (...) {
    ReportFatal("internal error");
  }
  return 1;
}

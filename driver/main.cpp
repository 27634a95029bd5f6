// Entry point: runs the compiler on the current directory's files with standard output as
// the console, then waits for Enter. Exit code 1 when anything failed, output included.
#include <cerrno>
#include <csignal>
#include <cstring>
#include <string>
#include <unistd.h>

#include "driver/heap_tuning.h"
#include "driver/plc.h"
#include "driver/run.h"
#include "io/background_sink.h"
#include "io/line_writer.h"

namespace {

// Reads and drops one line of standard input; end of input ends the wait too.
void WaitForEnter() {
  char c = 0;
  for (;;) {
    const ssize_t got = ::read(STDIN_FILENO, &c, 1);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0 || c == '\n') return;
  }
}

}  // namespace

int main() {
  TuneHeapForOneLargeTree();
  // A closed pipe must be an error we report, not a silent death.
  std::signal(SIGPIPE, SIG_IGN);
  FdSink stdoutSink(STDOUT_FILENO);
  BackgroundSink outSink(stdoutSink);  // the listing is written while it is compiled
  FdSink errSink(STDERR_FILENO);
  LineWriter console(outSink);
  LineWriter errors(errSink, "\n");

  int exitCode = RunCompiler(console, errors);
  console.Line("; ... press Enter key");
  if (!console.Flush() || !outSink.Finish()) {
    ReportProblem(errors, std::string("cannot write standard output: ") + std::strerror(stdoutSink.error()));
    exitCode = 1;
  }
  WaitForEnter();
  return exitCode;
}

/*
 * With no arguments, runs the console. Otherwise the parsed options drive compiler mode, and a
 * usage error becomes two reported lines and exit code 2.
 */
#include "driver/run.h"

#include "driver/compiler_run.h"
#include "driver/console_run.h"
#include "driver/options.h"
#include "driver/report.h"
#include "io/line_writer.h"

int Run(const std::vector<std::string>& args, RunEnvironment& env) {
  if (args.empty()) return RunConsole(env);
  std::string usageError;
  const std::optional<Options> options = ParseOptions(args, usageError);
  if (!options) {
    LineWriter errors(env.err, LineWriter::LineEnd::kLf);
    ReportProblem(errors, "error: " + usageError);
    ReportProblem(errors, "usage: korvane-compile [OPTIONS] FILE... (see --help)");
    return 2;
  }
  return RunCompilerMode(*options, env);
}

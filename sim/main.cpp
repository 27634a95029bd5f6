// Entry point of korvane-sim. --serve is handed over to korvane-sim-serve, installed beside
// it, so that every other run starts without the live server's libraries (a TLS stack among
// them: about 4.7 MiB resident at start).
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstring>
#include <string>
#include <vector>

#include "driver/program_main.h"
#include "driver/run.h"
#include "io/line_writer.h"
#include "sim/sim_options.h"
#include "sim/sim_run.h"

namespace {

// The directory this program was started from, as the kernel knows it; empty if unknown.
std::string OwnDirectory() {
  char path[PATH_MAX];
  const ssize_t length = ::readlink("/proc/self/exe", path, sizeof path);
  if (length <= 0 || static_cast<size_t>(length) >= sizeof path) return {};
  const std::string self(path, static_cast<size_t>(length));
  return self.substr(0, self.rfind('/'));
}

// Replaces this process with korvane-sim-serve on the same arguments; returns only when it
// could not be started.
int HandOverServe(const std::vector<std::string>& args, RunEnvironment& env) {
  const std::string server = OwnDirectory() + "/korvane-sim-serve";
  std::vector<char*> argv;
  argv.push_back(const_cast<char*>("korvane-sim"));
  for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
  argv.push_back(nullptr);
  ::execv(server.c_str(), argv.data());
  const int error = errno;
  LineWriter errors(env.err, LineWriter::LineEnd::kLf);
  errors.Put("korvane-sim: error: --serve runs ").Put(server).Put(", which cannot be started: ")
      .Put(std::strerror(error)).EndLine();
  errors.Flush();
  return 1;
}

int RunHandingOverServe(const std::vector<std::string>& args, RunEnvironment& env) {
  std::string usageError;
  const std::optional<SimOptions> options = ParseSimOptions(args, usageError);
  if (options && options->serve && !options->help && !options->version) {
    return HandOverServe(args, env);
  }
  return RunSimulatorServedBy(args, env, nullptr);
}

}  // namespace

int main(int argc, char** argv) { return ProgramMain(argc, argv, "korvane-sim", RunHandingOverServe); }

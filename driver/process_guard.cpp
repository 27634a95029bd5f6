#include "driver/process_guard.h"

#include <cerrno>
#include <csignal>
#include <exception>
#include <fcntl.h>
#include <new>
#include <unistd.h>

#include "io/temp_registry.h"

namespace {

constexpr int kCleanupSignals[] = {SIGINT, SIGTERM, SIGHUP};

std::string_view fatalReportName = "korvane-compile";

extern "C" void RemoveTemporariesAndStop(int signal) {
  temp_registry::UnlinkAll();
  // The signal is blocked while this handler runs, so raise() leaves it pending; on return it
  // is delivered under the default action and ends the process as that signal does.
  struct sigaction byDefault {};
  byDefault.sa_handler = SIG_DFL;
  sigemptyset(&byDefault.sa_mask);
  ::sigaction(signal, &byDefault, nullptr);
  ::raise(signal);
}

// Without an active exception, terminate comes from the runtime failing to allocate the
// exception itself: out of memory before even the reserve for that was in place.
[[noreturn]] void RemoveTemporariesAndExit() {
  temp_registry::UnlinkAll();
  bool outOfMemory = true;
  if (const std::exception_ptr active = std::current_exception()) {
    try {
      std::rethrow_exception(active);
    } catch (const std::bad_alloc&) {
    } catch (...) {
      outOfMemory = false;
    }
  }
  ReportFatal(outOfMemory ? "out of memory" : "internal error");
  ::_exit(1);
}

void WriteAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t written = ::write(fd, bytes.data(), bytes.size());
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return;
    bytes.remove_prefix(static_cast<size_t>(written));
  }
}

}  // namespace

bool TakeStandardDescriptors() {
  for (int fd = 0; fd <= 2; ++fd) {
    if (::fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
    // Descriptors below `fd` are open, so the lowest free one is `fd` itself.
    if (::open("/dev/null", O_RDONLY) != fd) return false;
  }
  return true;
}

void HandleSignals() {
  std::signal(SIGPIPE, SIG_IGN);
  std::signal(SIGXFSZ, SIG_IGN);
  struct sigaction cleanup {};
  cleanup.sa_handler = RemoveTemporariesAndStop;
  sigemptyset(&cleanup.sa_mask);
  for (const int signal : kCleanupSignals) sigaddset(&cleanup.sa_mask, signal);
  for (const int signal : kCleanupSignals) {
    struct sigaction previous {};
    // A signal ignored by whoever started us (nohup, a background job) stays ignored.
    if (::sigaction(signal, nullptr, &previous) == 0 && previous.sa_handler == SIG_IGN) continue;
    ::sigaction(signal, &cleanup, nullptr);
  }
}

void HandleTerminate() { std::set_terminate(RemoveTemporariesAndExit); }

void NameFatalReports(std::string_view name) { fatalReportName = name; }

std::string_view FatalReportName() { return fatalReportName; }

void ReportFatal(std::string_view text, std::string_view detail) {
  WriteAll(STDERR_FILENO, fatalReportName);
  WriteAll(STDERR_FILENO, ": ");
  WriteAll(STDERR_FILENO, text);
  WriteAll(STDERR_FILENO, detail);
  WriteAll(STDERR_FILENO, "\n");
}

// Runs one command with standard input from /dev/null and standard output into a file, then
// prints its wall time and peak resident memory: "wall_us=N maxrss_kib=N status=N".
// Usage: measure OUTFILE COMMAND [ARG...]   (exit status is the command's)
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>

namespace {

long long NowMicros() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<long long>(ts.tv_sec) * 1000000 + ts.tv_nsec / 1000;
}

// In the child: wire up the standard streams and become the command. Never returns.
[[noreturn]] void RunChild(const char* outPath, char** command) {
  int in = open("/dev/null", O_RDONLY);
  int out = open(outPath, O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (in < 0 || out < 0 || dup2(in, 0) < 0 || dup2(out, 1) < 0) {
    std::fprintf(stderr, "measure: cannot set up streams: %s\n", std::strerror(errno));
    _exit(126);
  }
  close(in);
  close(out);
  execvp(command[0], command);
  std::fprintf(stderr, "measure: cannot run %s: %s\n", command[0], std::strerror(errno));
  _exit(127);
}

int StatusCode(int status) {
  if (WIFEXITED(status)) return WEXITSTATUS(status);
  if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
  return 255;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: measure OUTFILE COMMAND [ARG...]\n");
    return 2;
  }
  std::fflush(nullptr);
  long long start = NowMicros();
  pid_t pid = fork();
  if (pid < 0) {
    std::perror("measure: fork");
    return 2;
  }
  if (pid == 0) RunChild(argv[1], argv + 2);

  int status = 0;
  rusage usage{};
  pid_t done;
  do {
    done = wait4(pid, &status, 0, &usage);
  } while (done < 0 && errno == EINTR);
  long long elapsed = NowMicros() - start;
  if (done < 0) {
    std::perror("measure: wait4");
    return 2;
  }
  int code = StatusCode(status);
  // On Linux ru_maxrss is in kibibytes.
  std::printf("wall_us=%lld maxrss_kib=%ld status=%d\n", elapsed, usage.ru_maxrss, code);
  return code;
}

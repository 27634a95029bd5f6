// One run of the tool: what `main`, the tests and the fuzzer all call. Everything the run
// touches outside itself comes in through RunEnvironment, so runs are independent.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

class FileSystem;
class OutputSink;

// Standard input, as the run uses it.
class InputSource {
 public:
  virtual ~InputSource() = default;
  // Reads and drops one line; the end of the input ends the wait too.
  virtual void WaitForLine() = 0;
  // Everything left; false with the reason when it cannot be read.
  virtual bool ReadAll(std::string& content, std::string& reason) = 0;
};

struct RunEnvironment {
  FileSystem& files;
  OutputSink& out;  // standard output
  OutputSink& err;  // standard error
  InputSource& in;  // standard input
  // What the text diagrams need to know of where they are shown: the width of the terminal
  // standard output is (0 when it is none), and whether the locale's characters are UTF-8.
  int32_t outColumns = 0;
  bool utf8Locale = false;
  // For --color=auto: standard error is a terminal, and NO_COLOR asks for no colour.
  bool errIsTerminal = false;
  bool noColor = false;
};

// Runs the tool with the command line's arguments (without the program name) and returns
// the exit code. Without arguments: the fixed console run on blink.ld.
int Run(const std::vector<std::string>& args, RunEnvironment& env);

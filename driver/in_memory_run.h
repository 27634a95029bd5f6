// The whole pipeline on text in memory: load, write the 2.0 file, compile, dump the bits
// table. What the tool does to blink.ld, without files; for tests and the fuzzer.
#pragma once
#include <string>

struct InMemoryRun {
  bool loaded = false;   // the loader's result
  std::string console;   // everything the run printed, listing and bits table included
  std::string errors;    // standard error's lines
  std::string file;      // the 2.0 program text
};

// Starts from the catalogue selection the process starts with, so runs do not depend on
// earlier ones.
InMemoryRun RunInMemory(std::string source);

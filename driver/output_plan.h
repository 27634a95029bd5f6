// Where each input's outputs go in compiler mode, decided before anything is read or written:
// an output that is an input, or that is another output, is refused up front. Files are
// compared by what they are, so links, hard links and other spellings of a path are seen.
#pragma once
#include <optional>
#include <string>
#include <vector>

class FileSystem;
struct Options;

struct OutputPlan {
  std::string input;                   // as given; "-" for standard input
  std::string displayName;             // in diagnostics
  std::optional<std::string> listing;  // a file; absent: standard output (unless checking)
  std::optional<std::string> ld2;      // the 2.0 file, when asked for
  std::optional<std::string> xref;     // the cross-reference's file, when asked for one
  std::optional<std::string> diagram;  // --diagram=FILE (plain --diagram: standard output)
  std::optional<std::string> html;     // --html=FILE
  std::optional<std::string> emitC;    // --emit-c=FILE
  std::string refusal;                 // why nothing may be written for this input, if so
};

std::vector<OutputPlan> PlanOutputs(const Options& options, FileSystem& files);

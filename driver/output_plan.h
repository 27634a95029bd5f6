// Where each input's outputs go in compiler mode, decided before anything is read or written:
// an output that is an input, or that is another output, is refused up front. Files are
// compared by what they are, so links, hard links and other spellings of a path are seen.
#pragma once
#include <memory>
#include <optional>
#include <string>
#include <string_view>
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
  std::optional<std::string> image;    // --image=FILE
  std::optional<std::string> hex;      // --hex=FILE
  std::string refusal;                 // why nothing may be written for this input, if so
};

std::vector<OutputPlan> PlanOutputs(const Options& options, FileSystem& files);

// One file an output goes to, and what the output is ("the listing"), for a refusal to name.
struct PlannedFile {
  std::string path;
  std::string_view role;
};

// The files of one run, by identity: its inputs, and the outputs claimed so far. Every program
// that writes files plans them through it, so a link, a hard link or another spelling of a path
// is seen the same way everywhere.
class OutputClaims {
 public:
  explicit OutputClaims(FileSystem& files);
  ~OutputClaims();
  void AddInput(const std::string& path);
  // Why `outputs`, written for the input `owner`, may not be written: one is an input, one is
  // an output claimed earlier, or two are one file; "" if they may, and then they are claimed.
  std::string Claim(const std::string& owner, const std::vector<PlannedFile>& outputs);

 private:
  class Table;
  FileSystem& files_;
  std::unique_ptr<Table> inputs_;
  std::unique_ptr<Table> taken_;
};

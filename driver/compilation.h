// A program compiled as compiler mode compiles it, by one call every run makes: read, checked,
// every finding known before any code is made; then its listing emitted once, into a sink.
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "checks/cross_reference.h"
#include "checks/name_uses.h"
#include "diagram/listing_marks.h"
#include "io/diagnostic.h"
#include "io/findings.h"
#include "io/line_writer.h"

class CodeRecords;
class ELEM;
class ELEM_TARGET;
class PLC;
class VM_COMPILER;

struct CompileOptions {
  bool parallelAsOr = true;  // false: --legacy-parallel, a PARALLEL block as a series
  // The warnings that will be shown; those of no other rule are not looked for. Null: all.
  std::function<bool(std::string_view rule)> warningShown = nullptr;
};

// What the listing's emission notes besides the text, when asked for.
struct ListingNotesWanted {
  bool rungSpans = false;       // for the page
  bool elementEnds = false;     // for the simulator's page, which probes every element
  bool crossReference = false;  // for --xref and the page
};

// Where an element's code ends in the listing, with its state bit: a name of the program's
// own, whose row (Symbol::rowNumber) is the state's row of this listing's bits table.
struct ElementCodeEnd {
  const ELEM* element;
  int64_t nextLine;  // the listing line (from 1) after its code
  const Symbol* state;
};

struct ListingNotes {
  RungSpans rungSpans;
  std::vector<ElementCodeEnd> elementEnds;
  CrossReference crossReference;
  bool written = true;  // false: the sink refused a write (its Reason says why)
};

class Compilation {
 public:
  ~Compilation();
  Compilation(const Compilation&) = delete;
  Compilation& operator=(const Compilation&) = delete;

  // Reads `source`, the program `name` (as findings name it), and runs every check on it.
  // Throws std::bad_alloc when memory runs out.
  static std::unique_ptr<Compilation> Compile(const std::string& source, const std::string& name,
                                              CompileOptions options = {});
  // The source must outlive the findings, whose lines are read from it when shown.
  static std::unique_ptr<Compilation> Compile(std::string&& source, const std::string& name,
                                              CompileOptions options = {}) = delete;

  // Every finding, in the order shown: sorted by line once the program was read, else as
  // read. Each is kept as its maker could; their lines are read from the source when shown
  // (SourceLines), so the source must outlive them.
  const Findings& Found() const { return findings_; }
  // Every finding made whole, each with its source line.
  std::vector<Diagnostic> Diagnostics() const;
  // The program was read to its end: the names were walked and the checks ran.
  bool Read() const { return read_; }
  // Some finding is an error (before warning options make more of them).
  bool HasError() const;

  PLC& Plc() { return *plc_; }
  const PLC& Plc() const { return *plc_; }
  // The names and their uses; until ReleaseFindings.
  const ProgramNames& Names() const { return *names_; }
  // Frees the findings and the names' uses, for a caller that has reported the findings and
  // wants no cross-reference: while code is made, memory then follows the tree alone. With
  // `keepNames` (for a cross-reference), the names stay and only the findings go.
  void ReleaseFindings(bool keepNames = false);
  // Forgets the source, for a caller that has read the findings' lines from it already (see
  // SourceLines) and frees it: Diagnostics() then gives the findings without their lines.
  void ForgetSource() { source_ = {}; }
  // The target the program selects, if any.
  const ELEM_TARGET* Target() const;
  // The cycle its timers are timed by: the file's CYCLE=, else the default 10000 us.
  int32_t CycleTime() const;
  // The file's CYCLE=, 0 when it gives none.
  int32_t GivenCycleTime() const;

  // Emits the listing of a program that was Read() and whose findings hold no error into
  // `sink` as it is made, noting what `wanted` asks for (a cross-reference: not after
  // ReleaseFindings). `records`, when given, gets the code and the bits table as records
  // too, for the machine. Only writing can fail here (see ListingNotes::written), or memory.
  // Once only.
  ListingNotes EmitListing(OutputSink& sink, ListingNotesWanted wanted = {},
                           CodeRecords* records = nullptr);
  // The listing's code and bits table as records alone, as EmitListing hands them over, for
  // a caller that wants no text: none is made. Once only, instead of EmitListing.
  void EmitRecords(CodeRecords& records);

 private:
  explicit Compilation(CompileOptions options);
  // Hands the bits table of `vmc`, which has emitted the code, to `records`.
  static void RecordBitsTable(const VM_COMPILER& vmc, CodeRecords& records);

  CompileOptions options_;
  NullSink nowhere_;
  LineWriter console_;
  std::unique_ptr<PLC> plc_;
  std::string_view source_;  // the caller's, for the findings' lines
  Findings findings_;
  std::optional<ProgramNames> names_;
  bool read_ = false;
};

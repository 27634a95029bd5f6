// The round-trip property of the 2.0 format, shared by the unit tests and the fuzz target:
// each check returns "" when it holds and otherwise says what broke.
#pragma once
#include <algorithm>
#include <string>
#include <string_view>

#include "elements/plc.h"
#include "io/line_writer.h"
#include "reader/line_reader.h"
#include "vm/vm_compiler.h"

// A project whose console nobody reads.
struct QuietProject {
  NullSink sink;
  LineWriter console{sink};
  PLC plc{console};

  bool Load0_1(std::string text) {
    LineReader sr(std::move(text), console, "blink.ld");
    return plc.LoadFromLines(sr);
  }
  bool Load2_0(std::string text) {
    LineReader sr(std::move(text), console, "blink.ld2");
    return plc.LoadFrom2_0(sr);
  }
};

// The listing and bits table the project compiles to, as the console run prints them.
inline std::string ListingText(PLC& plc) {
  StringSink sink;
  {
    LineWriter listing(sink);
    VM_COMPILER vmc(listing, plc.Names());
    vmc.Mnemo0_1();
    vmc.Reset();
    plc.vmCompile2(vmc, vmc.MasterRelay());
    vmc.DumpBitsTable(listing);
  }
  return std::move(sink.text);
}

// "" for equal texts, else the first line where they part (texts may be megabytes long).
inline std::string FirstDifference(std::string_view got, std::string_view wanted) {
  if (got == wanted) return "";
  const size_t at = static_cast<size_t>(
      std::mismatch(got.begin(), got.begin() + std::min(got.size(), wanted.size()), wanted.begin())
          .first -
      got.begin());
  const size_t lineStart = got.substr(0, at).rfind('\n') + 1;  // npos + 1 is 0
  const auto excerpt = [&](std::string_view text) {
    return std::string(text.substr(lineStart, std::min<size_t>(at - lineStart + 40, 200)));
  };
  const size_t line = static_cast<size_t>(std::count(got.begin(), got.begin() + at, '\n')) + 1;
  return "line " + std::to_string(line) + ": got \"" + excerpt(got) + "\", wanted \"" +
         excerpt(wanted) + "\"";
}

// Reading a text the writer wrote must succeed without a finding and give the same text.
inline std::string RereadFault(const std::string& text, QuietProject& reread) {
  if (!reread.Load2_0(text)) return "reading failed: " + reread.plc.Diagnostics().back().reason;
  if (!reread.plc.Diagnostics().empty()) {
    return "reading reported: " + reread.plc.Diagnostics().front().reason;
  }
  const std::string difference = FirstDifference(reread.plc.ToText().Joined(), text);
  return difference.empty() ? "" : "written again, " + difference;
}

// 0.1 text -> 2.0 text -> tree -> 2.0 text: the same bytes; and when the 0.1 text loaded,
// the same listing from both trees.
inline std::string RoundTripFault(const std::string& source0_1) {
  QuietProject original;
  const bool loaded = original.Load0_1(source0_1);
  QuietProject reread;
  if (std::string fault = RereadFault(original.plc.ToText().Joined(), reread); !fault.empty()) return fault;
  if (!loaded) return "";
  const std::string difference = FirstDifference(ListingText(reread.plc), ListingText(original.plc));
  return difference.empty() ? "" : "listing, " + difference;
}

// Any 2.0 text that reads without failing: its written form reads back to itself and
// compiles to the same listing.
inline std::string Ld2StabilityFault(const std::string& ld2) {
  QuietProject first;
  if (!first.Load2_0(ld2)) return "";
  QuietProject reread;
  if (std::string fault = RereadFault(first.plc.ToText().Joined(), reread); !fault.empty()) return fault;
  const std::string difference = FirstDifference(ListingText(reread.plc), ListingText(first.plc));
  return difference.empty() ? "" : "listing, " + difference;
}

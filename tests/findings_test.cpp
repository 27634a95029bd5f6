// The findings of a program, made and deferred, in the one order they are shown in: by line,
// then by the group they were added in, then as made.
#include "io/findings.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

// Findings kept as their lines, each made into a Diagnostic that names its index.
class LineFindings : public DeferredFindings {
 public:
  LineFindings(std::vector<int64_t> lines, size_t error) : lines_(std::move(lines)), error_(error) {}
  size_t Count() const override { return lines_.size(); }
  int64_t LineOf(size_t index) const override { return lines_[index]; }
  void LinesOf(size_t index, std::vector<int64_t>& into) const override {
    into.push_back(lines_[index]);
    into.push_back(100 + lines_[index]);  // its note
  }
  bool IsError(size_t index) const override { return index == error_; }
  Diagnostic Make(size_t index) const override {
    Diagnostic made;
    made.severity = IsError(index) ? Diagnostic::Severity::kError : Diagnostic::Severity::kWarning;
    made.line = lines_[index];
    made.reason = "deferred " + std::to_string(index);
    made.notes.push_back({100 + lines_[index], 0, "note", {}, -1});
    return made;
  }

 private:
  std::vector<int64_t> lines_;
  size_t error_;
};

std::vector<Diagnostic> Made(std::string group, std::vector<int64_t> lines) {
  std::vector<Diagnostic> made;
  for (size_t i = 0; i < lines.size(); ++i) {
    Diagnostic& found = made.emplace_back();
    found.severity = Diagnostic::Severity::kWarning;
    found.line = lines[i];
    found.reason = group + " " + std::to_string(i);
  }
  return made;
}

std::vector<std::string> Reasons(const Findings& findings) {
  std::vector<std::string> reasons;
  for (size_t i = 0; i < findings.Count(); ++i) reasons.push_back(findings.Get(i).reason);
  return reasons;
}

Findings ThreeGroups(size_t deferredError) {
  Findings findings;
  findings.Add(Made("read", {5, 0, 3, 5}));
  findings.Add(std::make_unique<LineFindings>(std::vector<int64_t>{3, 1, 5}, deferredError));
  findings.Add(Made("names", {3}));
  return findings;
}

TEST(Findings, OrderedByLineThenGroupThenAsMade) {
  Findings findings = ThreeGroups(99);
  // Before Order: as added, which is how the findings of a failed reading are shown.
  EXPECT_EQ(Reasons(findings),
            (std::vector<std::string>{"read 0", "read 1", "read 2", "read 3", "deferred 0",
                                      "deferred 1", "deferred 2", "names 0"}));
  findings.Order();
  EXPECT_EQ(Reasons(findings),
            (std::vector<std::string>{"read 1", "deferred 1", "read 2", "deferred 0", "names 0",
                                      "read 0", "read 3", "deferred 2"}));
  // A deferred finding is made whole, its notes too.
  const Diagnostic made = findings.Get(1);
  EXPECT_EQ(made.line, 1);
  ASSERT_EQ(made.notes.size(), 1u);
  EXPECT_EQ(made.notes[0].line, 101);
  EXPECT_EQ(findings.NamedLines(),
            (std::vector<int64_t>{5, 0, 3, 5, 3, 103, 1, 101, 5, 105, 3}));
  findings.Clear();
  EXPECT_TRUE(findings.Empty());
}

TEST(Findings, AnErrorIsSeenInEitherKind) {
  EXPECT_FALSE(ThreeGroups(99).HasError());
  EXPECT_TRUE(ThreeGroups(2).HasError());
  Findings made;
  std::vector<Diagnostic> error = Made("read", {7});
  error[0].severity = Diagnostic::Severity::kError;
  made.Add(std::move(error));
  EXPECT_TRUE(made.HasError());
}

}  // namespace

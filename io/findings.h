// The findings of one program, held as cheaply as their makers can: those made as full
// Diagnostics (while reading) beside those a maker keeps as a few bytes each and turns into
// Diagnostics only when they are shown. Ordered once, by line, then by maker, then as made.
#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "io/diagnostic.h"

// Findings kept by their maker, each made into a Diagnostic when asked for (its source lines
// not attached). The same index always gives the same Diagnostic.
class DeferredFindings {
 public:
  virtual ~DeferredFindings() = default;
  virtual size_t Count() const = 0;
  virtual int64_t LineOf(size_t index) const = 0;
  // Appends the lines the finding and its notes name, so their text can be found once.
  virtual void LinesOf(size_t index, std::vector<int64_t>& into) const = 0;
  virtual bool IsError(size_t index) const = 0;
  virtual Diagnostic Make(size_t index) const = 0;
};

class Findings {
 public:
  // Adds a group of findings after those added before: ties of line go to the earlier group.
  void Add(std::vector<Diagnostic> made);
  void Add(std::unique_ptr<DeferredFindings> deferred);

  bool Empty() const { return order_.empty(); }
  size_t Count() const { return order_.size(); }
  // Some finding is an error (before warning options make more of them).
  bool HasError() const;
  // Sorts the findings by line; the groups keep their order on a line, as do the findings of
  // a group. Once, after the last Add.
  void Order();
  // The `index`th finding, in order once Order() ran: a made one as it is, a deferred one made.
  Diagnostic Get(size_t index) const;
  // Every line a finding or a note names, some more than once.
  std::vector<int64_t> NamedLines() const;
  // Forgets every finding and the memory they held.
  void Clear();

 private:
  struct Place {
    int64_t line;
    uint32_t group;
    uint32_t index;
  };
  struct Group {
    std::vector<Diagnostic> made;
    std::unique_ptr<DeferredFindings> deferred;
  };
  std::vector<Group> groups_;
  std::vector<Place> order_;
};

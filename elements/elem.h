// The base of the element tree: every node reads, writes and compiles itself through the
// four virtual operations of ELEM, whose base versions report that they cannot be used.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "elements/arena.h"

class PLC;
class VM_COMPILER;
class LineWriter;
class LineReader;
struct Symbol;

class ELEM {
 public:
  ELEM() = default;
  explicit ELEM(PLC* owner) : FOwner(owner) {}
  virtual std::string_view Marker() const;
  virtual void WriteToTextStream(LineWriter& sw, std::string_view Indent) const;
  virtual void LoadFromTextStream(LineReader& sr);
  // `StateInOut` is the rung state bit: set while power reaches this point of the rung.
  virtual void vmCompile2(VM_COMPILER& vmc, const Symbol& StateInOut) const;
  virtual ~ELEM() = default;
  ELEM(const ELEM&) = delete;
  ELEM& operator=(const ELEM&) = delete;

  // Nodes live in their project's arena (PLC::Make): deleting one runs its destructor, and
  // the memory goes with the arena.
  static void* operator new(size_t size, ElementArena& arena) { return arena.Allocate(size); }
  static void operator delete(void*, ElementArena&) noexcept {}
  static void operator delete(void*) noexcept {}

  PLC* FOwner = nullptr;
  // Where the node's line was read, for diagnostics found later; 0 when not read from a file.
  int32_t sourceLine = 0;
  int32_t sourceColumn = 0;
};

// A node with an ordered list of children that it owns.
class ELEM_LIST : public ELEM {
 public:
  ELEM_LIST() = default;
  explicit ELEM_LIST(PLC* owner) : ELEM(owner) {}
  std::string_view Marker() const override;
  void WriteToTextStream(LineWriter& sw, std::string_view Indent) const override;
  int32_t Count() const { return static_cast<int32_t>(items.size()); }
  void Add(std::unique_ptr<ELEM> item) { items.push_back(std::move(item)); }

  std::vector<std::unique_ptr<ELEM>> items;
};

// Base of the single-line ladder elements.
class ELEM_LEAF : public ELEM {
 public:
  ELEM_LEAF() = default;
  explicit ELEM_LEAF(PLC* owner) : ELEM(owner) {}
};

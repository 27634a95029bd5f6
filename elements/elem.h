// The base of the element tree: every node reads, writes and compiles itself through the
// four virtual operations of ELEM, whose base versions report that they cannot be used.
#pragma once
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "elements/kinds.h"
#include "text/arena.h"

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
  // What the node is. Our passes switch over it, so that a kind one of them leaves out fails
  // the build rather than falling through a chain of type tests.
  virtual Kind kind() const = 0;
  virtual void WriteToTextStream(LineWriter& sw, std::string_view Indent) const;
  virtual void LoadFromTextStream(LineReader& sr);
  // `StateInOut` is the rung state bit: set while power reaches this point of the rung.
  virtual void vmCompile2(VM_COMPILER& vmc, const Symbol& StateInOut) const;
  virtual ~ELEM() = default;
  ELEM(const ELEM&) = delete;
  ELEM& operator=(const ELEM&) = delete;

  // Nodes live in their project's arena (PLC::Make): deleting one runs its destructor, and
  // the memory goes with the arena.
  static void* operator new(size_t size, Arena& arena) { return arena.Allocate(size); }
  static void operator delete(void*, Arena&) noexcept {}
  static void operator delete(void*) noexcept {}

  PLC* FOwner = nullptr;
  // Where the node's line was read, for diagnostics found later; 0 when not read from a file.
  int32_t sourceLine = 0;
  int32_t sourceColumn = 0;

 private:
  friend class Children;
  ELEM* nextSibling_ = nullptr;  // in the list that owns this node
};

// The children of a list node, linked through the nodes themselves, so adding one never
// allocates or moves the others. The list owns its children.
class Children {
 public:
  class Iterator {
   public:
    using iterator_category = std::forward_iterator_tag;
    using value_type = ELEM*;
    using difference_type = std::ptrdiff_t;
    using pointer = ELEM* const*;
    using reference = ELEM* const&;

    Iterator() = default;
    explicit Iterator(ELEM* at) : at_(at) {}
    ELEM* const& operator*() const { return at_; }
    Iterator& operator++() {
      at_ = at_->nextSibling_;
      return *this;
    }
    Iterator operator++(int) {
      Iterator before = *this;
      ++*this;
      return before;
    }
    bool operator==(const Iterator&) const = default;

   private:
    ELEM* at_ = nullptr;
  };

  Children() = default;
  ~Children();
  Children(const Children&) = delete;
  Children& operator=(const Children&) = delete;

  void push_back(std::unique_ptr<ELEM> item) {
    ELEM* const added = item.release();
    (last_ != nullptr ? last_->nextSibling_ : first_) = added;
    last_ = added;
    ++count_;
  }
  size_t size() const { return count_; }
  bool empty() const { return count_ == 0; }
  ELEM* front() const { return first_; }
  // The child at `index`, found by walking from the first.
  ELEM* operator[](size_t index) const;
  Iterator begin() const { return Iterator(first_); }
  Iterator end() const { return Iterator(); }

 private:
  ELEM* first_ = nullptr;
  ELEM* last_ = nullptr;
  size_t count_ = 0;
};

// A node with an ordered list of children that it owns.
class ELEM_LIST : public ELEM {
 public:
  ELEM_LIST() = default;
  explicit ELEM_LIST(PLC* owner) : ELEM(owner) {}
  std::string_view Marker() const override;
  Kind kind() const override { return Kind::kList; }
  void WriteToTextStream(LineWriter& sw, std::string_view Indent) const override;
  int32_t Count() const { return static_cast<int32_t>(items.size()); }
  void Add(std::unique_ptr<ELEM> item) { items.push_back(std::move(item)); }

  Children items;
};

// Base of the single-line ladder elements.
class ELEM_LEAF : public ELEM {
 public:
  ELEM_LEAF() = default;
  explicit ELEM_LEAF(PLC* owner) : ELEM(owner) {}
};

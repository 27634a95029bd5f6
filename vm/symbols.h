// Bit names interned once per run: one symbol per distinct case key, so the listing's many
// references to a bit find its bits-table row without looking the name up again.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "text/arena.h"
#include "text/region.h"
#include "text/seeded_hash.h"

struct Numbering;
class VM_BIT_INFO;

// A symbol and its texts are one piece of memory: the fields, then the key's bytes, then the
// spelling's when it differs from the key, so comparing a key reads what the lookup just read.
struct Symbol {
  // The name's case key: names with equal keys are one bit.
  std::string_view Key() const { return {Texts(), keySize}; }
  // The first spelling met, for the rare report that needs a name.
  std::string_view Spelling() const { return {Texts() + spellingAt, spellingSize}; }

  bool HasRow() const { return row != nullptr; }

  // The name's first row in the bits table of the compiler that compiles with this table; its
  // Reset forgets every row (a compiler starts with one).
  const VM_BIT_INFO* row = nullptr;
  int32_t storageBit = -1;   // when that row is "$Bits" storage: its bit number there
  // Free for the owner of a table that no compiler uses: the static checks number their
  // names with it. It fills what would be padding, so a symbol stays 40 bytes.
  uint32_t number = 0;
  Numbering* numbering = nullptr;  // as the prefix of numbered names, once used as one
  uint32_t keySize = 0;
  uint32_t spellingAt = 0;   // from the key's first byte
  uint32_t spellingSize = 0;
  // With a row: that row's place in the bits table, counted from 0 (it fills what would be
  // padding too).
  uint32_t rowNumber = 0;

 private:
  const char* Texts() const { return reinterpret_cast<const char*>(this + 1); }
};

// The numbered names "$<prefix>_<N>" of one prefix (the one-shot bits). While no name of that
// form has been interned by its text, suffix N's symbol is made directly when first asked for,
// with no lookup: no other name can equal it. Made symbols are found by text all the same.
struct Numbering {
  int64_t nextFree = 0;      // the first suffix that may still be free of a bits-table row
  Symbol** made = nullptr;   // made[N]: the symbol of suffix N
  size_t count = 0;
  size_t capacity = 0;
  bool byText = false;       // a name of this form was interned by text: names are looked up
};

// `spelling` of `name`, kept in `arena`: the symbol's own text when the two are the same, so
// the bits-table rows of names spelled as first read hold no copies.
inline std::string_view KeepSpelling(Arena& arena, const Symbol& name, std::string_view spelling) {
  return spelling == name.Spelling() ? name.Spelling() : arena.Keep(spelling);
}

class SymbolTable {
 public:
  SymbolTable() = default;
  SymbolTable(const SymbolTable&) = delete;
  SymbolTable& operator=(const SymbolTable&) = delete;

  // The symbol of `name`, made on first sight. References to symbols and their texts stay
  // valid for the table's life.
  Symbol& Intern(std::string_view name);
  // Sets `into` to the symbol of `name`: at once, or while a HeldNames is open, a few names
  // later (in the order read), so that the lookups of several names wait on memory together.
  // `name` and `into` must stay where they are until then.
  void InternInto(std::string_view name, Symbol*& into);

  // A part of a file being read, such as a rung: while it is open, InternInto holds names and
  // looks them up a few at a time. Settle resolves what is held; a part that ends without
  // Settle (its reading failed, and its nodes go) drops what it held instead.
  class HeldNames {
   public:
    explicit HeldNames(SymbolTable& names) : names_(names) { names_.holding_ = true; }
    ~HeldNames();
    HeldNames(const HeldNames&) = delete;
    HeldNames& operator=(const HeldNames&) = delete;
    void Settle() { names_.Settle(); }

   private:
    SymbolTable& names_;
  };
  // The symbol of `name` if it was ever interned.
  Symbol* Find(std::string_view name);
  // The numbering of `prefix`'s numbered names.
  Numbering& NumberingOf(Symbol& prefix);
  // The symbol of "$<prefix>_<number>", whose text, spelled with `prefixSpelling`, is written
  // into `name`: made directly when no name of the form can exist yet, else interned.
  Symbol& Numbered(Symbol& prefix, int64_t number, std::string_view prefixSpelling, std::string& name);
  // Forgets every row and numbering: the bits table starts again.
  void ForgetRows();

 private:
  // Open addressing over a flat array, at most half full: a lookup usually reads one slot and
  // the symbol it names. The hash is keyed per process, so chosen names cannot be made to
  // collide. The array is a region of its own: mapped memory reads as empty slots, and a
  // lookup's slot is in a huge page the processor already has the address of.
  struct Slot {
    uint64_t hash;
    Symbol* symbol;  // null: empty
  };
  // A key of the numbered form: "$", the prefix's key, "_", the number in canonical decimal.
  struct NumberedKey {
    std::string_view prefixKey;
    int64_t number;
  };
  // The slot holding `key`, or the empty slot where it belongs.
  Slot& Probe(std::string_view key, uint64_t hash);
  void Grow();
  Symbol& Add(std::string_view key, std::string_view spelling);
  // `key`'s symbol, added with `spelling` when new; room for it must have been made.
  Symbol& InternKey(std::string_view key, std::string_view spelling);
  Symbol* MadeSymbol(const NumberedKey& numbered);
  void Forget(Symbol& symbol);
  // The case key of `name`, in a buffer reused from name to name.
  std::string_view KeyOf(std::string_view name);
  // Intern with the key and its hash already made.
  Symbol& InternKeyed(std::string_view name, std::string_view key, uint64_t hash);

  // Resolves every name InternInto holds, in the order they came.
  void Settle();

  // Names InternInto holds, with their keys (in pendingKeys_) and hashes made. The look-ups
  // measured on the 1M-line programs: 15-17% of the run's samples one name at a time, about
  // 6% sixteen at a time (paired runs: 0.88 and 0.91 of the CPU time).
  struct Pending {
    std::string_view name;
    Symbol** into;
    size_t keyAt;
    size_t keySize;
    uint64_t hash;
  };
  static constexpr size_t kMostPending = 16;
  Pending pending_[kMostPending];
  size_t pendingCount_ = 0;
  std::string pendingKeys_;
  bool holding_ = false;

  size_t slotsUsed_ = 0;
  Region slotMemory_;
  Slot* slots_ = nullptr;
  size_t capacity_ = 0;
  Arena memory_;  // holds the symbols, which never move, and the numberings
  SeededHash hash_;
  std::unique_ptr<char[]> key_;
  size_t keyCapacity_ = 0;
  std::string scratch_;  // a numbered name's key being made
};

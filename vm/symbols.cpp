#include "vm/symbols.h"

#include <charconv>
#include <cstring>
#include <new>
#include <utility>

#include "text/case_map.h"

namespace {

// A numbered name's suffix has at most this many digits, so it fits an int64_t.
constexpr size_t kMaxSuffixDigits = 18;

// Writes "$<prefix>_<digits>" over `out`'s text: sized once, then its pieces copied.
void WriteNumberedName(std::string& out, std::string_view prefix, std::string_view digits) {
  out.resize(prefix.size() + digits.size() + 2);
  char* at = out.data();
  *at++ = '$';
  if (!prefix.empty()) std::memcpy(at, prefix.data(), prefix.size());
  at += prefix.size();
  *at++ = '_';
  std::memcpy(at, digits.data(), digits.size());
}

}  // namespace

SymbolTable::Slot& SymbolTable::Probe(std::string_view key, uint64_t hash) {
  const size_t mask = capacity_ - 1;
  for (size_t i = hash & mask;; i = (i + 1) & mask) {
    Slot& slot = slots_[i];
    if (slot.symbol == nullptr || (slot.hash == hash && slot.symbol->Key() == key)) return slot;
  }
}

void SymbolTable::Grow() {
  // A power of two of slots, all empty: zeroed memory.
  Region grown((capacity_ == 0 ? 1024 : capacity_ * 2) * sizeof(Slot), true);
  const Region old = std::exchange(slotMemory_, std::move(grown));
  const Slot* const oldSlots = slots_;
  const size_t oldCapacity = capacity_;
  slots_ = reinterpret_cast<Slot*>(slotMemory_.data());
  capacity_ = slotMemory_.size() / sizeof(Slot);
  const size_t mask = capacity_ - 1;
  // The keys are known to differ, so each goes to the first free slot without a compare.
  for (size_t at = 0; at < oldCapacity; ++at) {
    const Slot& slot = oldSlots[at];
    if (slot.symbol == nullptr) continue;
    size_t i = slot.hash & mask;
    while (slots_[i].symbol != nullptr) i = (i + 1) & mask;
    slots_[i] = slot;
  }
}

Symbol& SymbolTable::Add(std::string_view key, std::string_view spelling) {
  const bool sameSpelling = spelling == key;
  const size_t textSize = key.size() + (sameSpelling ? 0 : spelling.size());
  // Names come from files of at most 2^31 bytes, so every size fits the fields.
  auto* symbol = new (memory_.Allocate(sizeof(Symbol) + textSize)) Symbol;
  char* texts = reinterpret_cast<char*>(symbol + 1);
  if (!key.empty()) std::memcpy(texts, key.data(), key.size());
  symbol->keySize = static_cast<uint32_t>(key.size());
  symbol->spellingSize = static_cast<uint32_t>(spelling.size());
  if (!sameSpelling) {
    if (!spelling.empty()) std::memcpy(texts + key.size(), spelling.data(), spelling.size());
    symbol->spellingAt = symbol->keySize;
  }
  return *symbol;
}

Symbol& SymbolTable::InternKey(std::string_view key, std::string_view spelling) {
  const uint64_t hash = hash_(key);
  Slot& slot = Probe(key, hash);
  if (slot.symbol == nullptr) {
    slot = {hash, &Add(key, spelling)};
    ++slotsUsed_;
  }
  return *slot.symbol;
}

namespace {

// Whether `key` has the numbered form "$<prefix>_<N>", N in canonical decimal; if so, its parts.
bool SplitNumbered(std::string_view key, std::string_view& prefixKey, int64_t& number) {
  if (key.empty() || key[0] != '$') return false;
  const size_t underscore = key.rfind('_');
  if (underscore == std::string_view::npos || underscore == 0) return false;
  const std::string_view digits = key.substr(underscore + 1);
  if (digits.empty() || digits.size() > kMaxSuffixDigits) return false;
  if (digits.size() > 1 && digits[0] == '0') return false;
  int64_t value = 0;
  for (const char digit : digits) {
    if (digit < '0' || digit > '9') return false;
    value = value * 10 + (digit - '0');
  }
  prefixKey = key.substr(1, underscore - 1);
  number = value;
  return true;
}

}  // namespace

// Every symbol with a numbering is in the slots (NumberingOf puts it there), so a numbered
// name's prefix is found with one probe.
Symbol* SymbolTable::MadeSymbol(const NumberedKey& numbered) {
  if (capacity_ == 0) return nullptr;
  const Symbol* prefix = Probe(numbered.prefixKey, hash_(numbered.prefixKey)).symbol;
  if (prefix == nullptr || prefix->numbering == nullptr) return nullptr;
  const Numbering& numbering = *prefix->numbering;
  const auto at = static_cast<uint64_t>(numbered.number);
  return at < numbering.count ? numbering.made[at] : nullptr;
}

std::string_view SymbolTable::KeyOf(std::string_view name) {
  const size_t room = MostCaseKeyBytes(name.size());
  if (room > keyCapacity_) {
    key_ = std::make_unique_for_overwrite<char[]>(room);
    keyCapacity_ = room;
  }
  return {key_.get(), static_cast<size_t>(WriteCaseKey(name, key_.get()) - key_.get())};
}

Symbol& SymbolTable::Intern(std::string_view name) {
  Settle();
  const std::string_view key = KeyOf(name);
  return InternKeyed(name, key, hash_(key));
}

void SymbolTable::InternInto(std::string_view name, Symbol*& into) {
  if (!holding_) {
    into = &Intern(name);
    return;
  }
  const std::string_view key = KeyOf(name);
  const uint64_t hash = hash_(key);
  if (capacity_ != 0) __builtin_prefetch(&slots_[hash & (capacity_ - 1)]);
  pending_[pendingCount_++] = {name, &into, pendingKeys_.size(), key.size(), hash};
  pendingKeys_.append(key);
  if (pendingCount_ == kMostPending) Settle();
}

SymbolTable::HeldNames::~HeldNames() {
  names_.pendingCount_ = 0;
  names_.pendingKeys_.clear();
  names_.holding_ = false;
}

void SymbolTable::Settle() {
  if (pendingCount_ == 0) return;
  // The slots were fetched when the names came; now the symbols they point at, then each
  // lookup finds both in the cache.
  if (capacity_ != 0) {
    for (size_t i = 0; i < pendingCount_; ++i) {
      const Slot& slot = slots_[pending_[i].hash & (capacity_ - 1)];
      if (slot.symbol != nullptr) __builtin_prefetch(slot.symbol);
    }
  }
  for (size_t i = 0; i < pendingCount_; ++i) {
    const Pending& held = pending_[i];
    const std::string_view key(pendingKeys_.data() + held.keyAt, held.keySize);
    *held.into = &InternKeyed(held.name, key, held.hash);
  }
  pendingCount_ = 0;
  pendingKeys_.clear();
}

Symbol& SymbolTable::InternKeyed(std::string_view name, std::string_view key, uint64_t hash) {
  NumberedKey numbered;
  const bool isNumbered = SplitNumbered(key, numbered.prefixKey, numbered.number);
  if (isNumbered) {
    if (Symbol* made = MadeSymbol(numbered)) return *made;
  }
  // Room for the name and, for a numbered one, its prefix.
  if ((slotsUsed_ + 2) * 2 > capacity_) Grow();
  Slot& slot = Probe(key, hash);
  if (slot.symbol != nullptr) return *slot.symbol;
  Symbol& added = Add(key, name);
  slot = {hash, &added};
  ++slotsUsed_;
  if (isNumbered) {
    // From now on the prefix's names are looked up, since this one exists. The prefix's
    // spelling is the name's without "$" and the suffix, which case mapping leaves as it is.
    const size_t suffixSize = key.size() - 1 - numbered.prefixKey.size();
    const std::string_view prefixSpelling = name.substr(1, name.size() - 1 - suffixSize);
    Symbol* prefix = nullptr;
    NumberedKey outer;
    if (SplitNumbered(numbered.prefixKey, outer.prefixKey, outer.number)) prefix = MadeSymbol(outer);
    if (prefix == nullptr) prefix = &InternKey(numbered.prefixKey, prefixSpelling);
    NumberingOf(*prefix).byText = true;
  }
  return added;
}

Symbol* SymbolTable::Find(std::string_view name) {
  Settle();
  if (capacity_ == 0) return nullptr;
  const std::string_view key = KeyOf(name);
  NumberedKey numbered;
  if (SplitNumbered(key, numbered.prefixKey, numbered.number)) {
    if (Symbol* made = MadeSymbol(numbered)) return made;
  }
  return Probe(key, hash_(key)).symbol;
}

Numbering& SymbolTable::NumberingOf(Symbol& prefix) {
  if (prefix.numbering != nullptr) return *prefix.numbering;
  // A made symbol becomes a prefix: it joins the slots, where numbered names look for it.
  if ((slotsUsed_ + 1) * 2 > capacity_) Grow();
  const uint64_t hash = hash_(prefix.Key());
  Slot& slot = Probe(prefix.Key(), hash);
  if (slot.symbol == nullptr) {
    slot = {hash, &prefix};
    ++slotsUsed_;
  }
  prefix.numbering = new (memory_.Allocate(sizeof(Numbering))) Numbering;
  return *prefix.numbering;
}

Symbol& SymbolTable::Numbered(Symbol& prefix, int64_t number, std::string_view prefixSpelling,
                              std::string& name) {
  Numbering& numbering = NumberingOf(prefix);
  const auto at = static_cast<uint64_t>(number);
  char digits[24];
  const char* const digitsEnd = std::to_chars(digits, digits + sizeof digits, number).ptr;
  const std::string_view suffix(digits, static_cast<size_t>(digitsEnd - digits));
  WriteNumberedName(name, prefixSpelling, suffix);
  if (at < numbering.count) return *numbering.made[at];
  if (numbering.byText || at != numbering.count) return Intern(name);
  // No interned name has this form, so none can equal it: made without a lookup.
  if (numbering.count == numbering.capacity) {
    const size_t capacity = numbering.capacity == 0 ? 16 : numbering.capacity * 2;
    auto** made = static_cast<Symbol**>(memory_.Allocate(capacity * sizeof(Symbol*)));
    if (numbering.count != 0) std::memcpy(made, numbering.made, numbering.count * sizeof(Symbol*));
    numbering.made = made;
    numbering.capacity = capacity;
  }
  // The key is the name itself when the prefix is spelled as its key, as the compiler's own
  // prefixes are: then it is not made a second time.
  std::string_view key = name;
  if (prefixSpelling != prefix.Key()) {
    WriteNumberedName(scratch_, prefix.Key(), suffix);
    key = scratch_;
  }
  Symbol& made = Add(key, name);
  numbering.made[numbering.count++] = &made;
  return made;
}

void SymbolTable::Forget(Symbol& symbol) {
  symbol.row = nullptr;
  symbol.storageBit = -1;
  if (symbol.numbering == nullptr) return;
  symbol.numbering->nextFree = 0;
  // Made symbols that are prefixes themselves are in the slots, and forgotten from there.
  for (size_t at = 0; at < symbol.numbering->count; ++at) {
    Symbol& made = *symbol.numbering->made[at];
    made.row = nullptr;
    made.storageBit = -1;
  }
}

void SymbolTable::ForgetRows() {
  for (size_t at = 0; at < capacity_; ++at) {
    if (slots_[at].symbol != nullptr) Forget(*slots_[at].symbol);
  }
}

// What a decoded listing answers: names to slots, the default watches, instructions by line.
#include "machine/listing.h"

#include <algorithm>

#include "text/case_map.h"
#include "vm/instruction_set.h"

std::string NameKey(std::string_view name) {
  std::string key;
  AppendCaseKey(name, key);
  return key;
}

std::optional<Watched> Listing::Find(std::string_view name) const {
  // The bits table is searched first, so a bit wins over a variable with the same case key.
  std::optional<Watched> found = FindBit(name);
  return found ? found : FindVariable(name);
}

std::optional<Watched> Listing::FindBit(std::string_view name) const {
  const std::optional<uint32_t> row = rowOfKey_.Find(NameKey(name), rowNames_);
  if (!row) return std::nullopt;
  return RowWatch(*row);
}

std::optional<Watched> Listing::FindVariable(std::string_view name) const {
  const std::optional<uint32_t> slot = variableOfKey_.Find(NameKey(name), variableNames_);
  if (!slot) return std::nullopt;
  return Watched{Watched::Kind::kVariable, *slot, std::string(variableNames_[*slot])};
}

std::vector<Watched> Listing::DefaultWatches() const {
  // Storage means one of the system bits, which hold the first slots, or a "$..." address; any
  // other address is a port's I/O.
  const auto isStorage = [&](uint32_t slot) {
    return slot < std::size(kSystemBits) || addresses_[slot].starts_with('$');
  };
  std::vector<Watched> watches;
  std::vector<bool> taken(addresses_.size());
  // The first pass takes the I/O rows; taken keeps a slot that several names share to its first
  // row only, so no bit is watched twice.
  for (uint32_t row = 0; row < rowSlots_.size(); ++row) {
    const uint32_t slot = rowSlots_[row];
    if (isStorage(slot) || rowNames_[row].starts_with('$') || taken[slot]) continue;
    taken[slot] = true;
    watches.push_back(RowWatch(row));
  }
  // The second pass adds named storage bits, only those some instruction writes, after every I/O
  // row.
  for (uint32_t row = 0; row < rowSlots_.size(); ++row) {
    const uint32_t slot = rowSlots_[row];
    if (!isStorage(slot) || rowNames_[row].starts_with('$') || taken[slot]) continue;
    if (!written_[slot]) continue;
    taken[slot] = true;
    watches.push_back(RowWatch(row));
  }
  return watches;
}

std::vector<std::string_view> Listing::UserNames() const {
  std::vector<std::string_view> names;
  names.reserve(rowSlots_.size() + variableNames_.size());
  for (uint32_t row = 0; row < rowSlots_.size(); ++row) {
    if (!rowNames_[row].starts_with('$')) names.push_back(rowNames_[row]);
  }
  // Variables are listed by slot, in the order the code first used them.
  for (uint32_t slot = 0; slot < variableNames_.size(); ++slot) names.push_back(variableNames_[slot]);
  return names;
}

uint32_t Listing::InstructionAtLine(int64_t line) const {
  // Lines beyond the uint32_t range come after every instruction. Negative lines clamp to 0 and
  // give the first instruction. lower_bound relies on lines_ never falling.
  if (line > UINT32_MAX) return static_cast<uint32_t>(lines_.size());
  const auto at = std::lower_bound(lines_.begin(), lines_.end(),
                                   static_cast<uint32_t>(std::max<int64_t>(line, 0)));
  return static_cast<uint32_t>(at - lines_.begin());
}

std::vector<std::pair<std::string_view, uint32_t>> Listing::BitsTableRows() const {
  std::vector<std::pair<std::string_view, uint32_t>> rows;
  rows.reserve(rowSlots_.size());
  for (uint32_t row = 0; row < rowSlots_.size(); ++row) rows.emplace_back(rowNames_[row], rowSlots_[row]);
  return rows;
}

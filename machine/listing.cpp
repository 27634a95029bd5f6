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
  std::optional<Watched> found = FindBit(name);
  return found ? found : FindVariable(name);
}

std::optional<Watched> Listing::FindBit(std::string_view name) const {
  const auto bit = rowOfKey_.find(NameKey(name));
  if (bit == rowOfKey_.end()) return std::nullopt;
  const Row& row = rows_[bit->second];
  return Watched{Watched::Kind::kBit, row.slot, row.name};
}

std::optional<Watched> Listing::FindVariable(std::string_view name) const {
  const auto variable = variableOfKey_.find(NameKey(name));
  if (variable == variableOfKey_.end()) return std::nullopt;
  return Watched{Watched::Kind::kVariable, variable->second, variableNames_[variable->second]};
}

std::vector<Watched> Listing::DefaultWatches() const {
  const auto isStorage = [&](uint32_t slot) {
    return slot < std::size(kSystemBits) || addresses_[slot].starts_with('$');
  };
  std::vector<Watched> watches;
  std::vector<bool> taken(addresses_.size());
  for (const Row& row : rows_) {
    if (isStorage(row.slot) || row.name.starts_with('$') || taken[row.slot]) continue;
    taken[row.slot] = true;
    watches.push_back({Watched::Kind::kBit, row.slot, row.name});
  }
  for (const Row& row : rows_) {
    if (!isStorage(row.slot) || row.name.starts_with('$') || taken[row.slot]) continue;
    if (!written_[row.slot]) continue;
    taken[row.slot] = true;
    watches.push_back({Watched::Kind::kBit, row.slot, row.name});
  }
  return watches;
}

std::vector<std::string_view> Listing::UserNames() const {
  std::vector<std::string_view> names;
  names.reserve(rows_.size() + variableNames_.size());
  for (const Row& row : rows_) {
    if (!row.name.starts_with('$')) names.push_back(row.name);
  }
  names.insert(names.end(), variableNames_.begin(), variableNames_.end());
  return names;
}

uint32_t Listing::InstructionAtLine(int64_t line) const {
  if (line > UINT32_MAX) return static_cast<uint32_t>(lines_.size());
  const auto at = std::lower_bound(lines_.begin(), lines_.end(),
                                   static_cast<uint32_t>(std::max<int64_t>(line, 0)));
  return static_cast<uint32_t>(at - lines_.begin());
}

std::vector<std::pair<std::string_view, uint32_t>> Listing::BitsTableRows() const {
  std::vector<std::pair<std::string_view, uint32_t>> rows;
  rows.reserve(rows_.size());
  for (const Row& row : rows_) rows.emplace_back(row.name, row.slot);
  return rows;
}

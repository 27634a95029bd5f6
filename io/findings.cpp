/*
 * Keeps each added group whole and beside it one place per finding, holding its line, its group
 * and its index in that group. Order sorts only the places, so Get can fetch or make any finding
 * by position and no diagnostic is moved. A group holds either made diagnostics or a deferred
 * maker.
 */
#include "io/findings.h"

#include <algorithm>
#include <tuple>

void Findings::Add(std::vector<Diagnostic> made) {
  // The group number is the position this group is about to take, so the places can point at it
  // before it is pushed.
  const auto group = static_cast<uint32_t>(groups_.size());
  for (size_t i = 0; i < made.size(); ++i) {
    order_.push_back({made[i].line, group, static_cast<uint32_t>(i)});
  }
  groups_.push_back({std::move(made), nullptr});
}

void Findings::Add(std::unique_ptr<DeferredFindings> deferred) {
  const auto group = static_cast<uint32_t>(groups_.size());
  for (size_t i = 0; i < deferred->Count(); ++i) {
    order_.push_back({deferred->LineOf(i), group, static_cast<uint32_t>(i)});
  }
  groups_.push_back({{}, std::move(deferred)});
}

bool Findings::HasError() const {
  for (const Group& group : groups_) {
    for (const Diagnostic& found : group.made) {
      if (found.severity == Diagnostic::Severity::kError) return true;
    }
    if (group.deferred == nullptr) continue;
    for (size_t i = 0; i < group.deferred->Count(); ++i) {
      if (group.deferred->IsError(i)) return true;
    }
  }
  return false;
}

void Findings::Order() {
  // Every place differs in group or index, so an unstable sort gives the one order.
  std::sort(order_.begin(), order_.end(), [](const Place& a, const Place& b) {
    return std::tie(a.line, a.group, a.index) < std::tie(b.line, b.group, b.index);
  });
}

Diagnostic Findings::Get(size_t index) const {
  const Place& place = order_[index];
  const Group& group = groups_[place.group];
  return group.deferred != nullptr ? group.deferred->Make(place.index) : group.made[place.index];
}

std::vector<int64_t> Findings::NamedLines() const {
  std::vector<int64_t> lines;
  for (const Group& group : groups_) {
    for (const Diagnostic& found : group.made) {
      lines.push_back(found.line);
      for (const DiagnosticNote& note : found.notes) lines.push_back(note.line);
    }
    if (group.deferred == nullptr) continue;
    for (size_t i = 0; i < group.deferred->Count(); ++i) group.deferred->LinesOf(i, lines);
  }
  return lines;
}

void Findings::Clear() {
  // Swapping with empty vectors gives back their capacity, which clear alone would keep.
  std::vector<Group>().swap(groups_);
  std::vector<Place>().swap(order_);
}

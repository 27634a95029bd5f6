#include "io/temp_registry.h"

#include <atomic>
#include <climits>
#include <cstring>
#include <unistd.h>

namespace {

// A run writes two files at a time; the spare slots cover any other mode's few at once.
constexpr int kSlots = 16;

struct Slot {
  // Set only after the path is complete and cleared before the slot is reused, so a handler
  // that finds it set reads a whole path.
  std::atomic<bool> inUse{false};
  char path[PATH_MAX];
};
static_assert(std::atomic<bool>::is_always_lock_free, "the handler must not take a lock");

Slot slots[kSlots];

}  // namespace

namespace temp_registry {

int Remember(const char* path) {
  const size_t length = std::strlen(path);
  if (length >= PATH_MAX) return -1;
  for (int i = 0; i < kSlots; ++i) {
    if (slots[i].inUse.load(std::memory_order_relaxed)) continue;
    std::memcpy(slots[i].path, path, length + 1);
    slots[i].inUse.store(true, std::memory_order_release);
    return i;
  }
  return -1;
}

void Forget(int slot) {
  if (slot >= 0 && slot < kSlots) slots[slot].inUse.store(false, std::memory_order_release);
}

void UnlinkAll() {
  for (Slot& slot : slots) {
    if (slot.inUse.load(std::memory_order_acquire)) ::unlink(slot.path);
  }
}

}  // namespace temp_registry

// The simulator's machine over a listing's text, with bits and variables by name: how the
// tests run what the compiler wrote.
#pragma once
#include <stdexcept>
#include <string>
#include <string_view>

#include "machine/listing.h"
#include "machine/machine.h"

class ListingMachine {
 public:
  // Throws ListingError when the machine cannot load the listing.
  explicit ListingMachine(std::string_view listing)
      : listing_(Listing::Decode(listing)), machine_(listing_) {}
  ListingMachine(const ListingMachine&) = delete;
  ListingMachine& operator=(const ListingMachine&) = delete;

  void RunScan() { machine_.Scan(); }
  // Names missing from the listing throw std::out_of_range.
  bool Bit(std::string_view name) const { return machine_.Bit(BitSlot(name)); }
  void SetBit(std::string_view name, bool value) { machine_.SetBit(BitSlot(name), value); }
  int32_t Variable(std::string_view name) const {
    const std::optional<Watched> variable = listing_.FindVariable(name);
    if (!variable) throw std::out_of_range("no variable " + std::string(name) + " in the listing");
    return machine_.Variable(variable->slot);
  }
  Machine& Raw() { return machine_; }
  const Listing& Decoded() const { return listing_; }

 private:
  uint32_t BitSlot(std::string_view name) const {
    const std::optional<Watched> bit = listing_.FindBit(name);
    if (!bit) throw std::out_of_range("no bit " + std::string(name) + " in the bits table");
    return bit->slot;
  }

  Listing listing_;
  Machine machine_;
};

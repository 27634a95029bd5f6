/*
 * Turns a decoded Listing and the options in ImageContents into the byte image the runtime loads,
 * with every multi-byte field little-endian. WriteImage encodes the code first and gathers each
 * distinct loaded number into a constants table. It then picks the I/O entries and builds the
 * optional names section, because the header at the front needs all their counts and sizes. Counts
 * go through Count and names through PutText, so a program too large for a 16-bit field throws
 * ImageLimitError before any bytes are returned.
 */
#include "image/image_writer.h"

#include <limits>
#include <unordered_map>
#include <vector>

#include "runtime/korvane_runtime.h"

namespace {

// The largest value a 16-bit count or length field can hold.
constexpr uint32_t kMostEntries = std::numeric_limits<uint16_t>::max();

// Low byte first: 0x1234 is written as 0x34 then 0x12, and only the low 16 bits of value reach the
// output.
void Put16(std::string& out, uint32_t value) {
  out.push_back(static_cast<char>(value & 0xFF));
  out.push_back(static_cast<char>((value >> 8) & 0xFF));
}

// Low half then high half, so 0x11223344 comes out as the bytes 44 33 22 11.
void Put32(std::string& out, uint32_t value) {
  Put16(out, value & 0xFFFF);
  Put16(out, value >> 16);
}

// A 16-bit length followed by the bytes, with no terminator; the check comes first, so nothing is
// appended for a refused name.
void PutText(std::string& out, std::string_view text) {
  if (text.size() > kMostEntries) throw ImageLimitError("a name longer than 65535 bytes");
  Put16(out, static_cast<uint32_t>(text.size()));
  out.append(text);
}

// Checks a count against the 16-bit fields: 70000 instructions throws "the program has 70000
// instructions; an image holds at most 65535".
uint16_t Count(size_t count, const char* what) {
  if (count > kMostEntries) {
    throw ImageLimitError("the program has " + std::to_string(count) + " " + what +
                          "; an image holds at most 65535");
  }
  return static_cast<uint16_t>(count);
}

// The image opcode of a decoded instruction.
uint8_t OpcodeOf(Op::Code code) {
  switch (code) {
    case Op::kSetBit: return KRT_SET_BIT;
    case Op::kClearBit: return KRT_CLEAR_BIT;
    case Op::kGetBit: return KRT_GET_BIT;
    case Op::kPutBit: return KRT_PUT_BIT;
    case Op::kSkipIfBitSet: return KRT_SKIP_IF_BIT_SET;
    case Op::kSkipIfBitClear: return KRT_SKIP_IF_BIT_CLEAR;
    case Op::kGoto:
    case Op::kGotoBack: return KRT_GOTO;
    case Op::kClear: return KRT_CLEAR;
    case Op::kLoadA: return KRT_LOAD_A;
    case Op::kLoadANumber: return KRT_LOAD_A_CONST;
    case Op::kLoadB: return KRT_LOAD_B;
    case Op::kLoadBNumber: return KRT_LOAD_B_CONST;
    case Op::kLoadR: return KRT_LOAD_R;
    case Op::kLoadRNumber: return KRT_LOAD_R_CONST;
    case Op::kStoreR: return KRT_STORE_R;
    case Op::kSub: return KRT_SUB;
    case Op::kSkipIfLessOrEqual: return KRT_SKIP_IF_LE;
    case Op::kSkipIfGreaterOrEqual: return KRT_SKIP_IF_GE;
    case Op::kSkipIfGreater: return KRT_SKIP_IF_GT;
    case Op::kSkipIfEqual: return KRT_SKIP_IF_EQ;
    case Op::kSkipIfLess: return KRT_SKIP_IF_LT;
    case Op::kSkipIfNotEqual: return KRT_SKIP_IF_NE;
    case Op::kInc: return KRT_INC;
    case Op::kAddR: return KRT_ADD_R;
    case Op::kSubR: return KRT_SUB_R;
    case Op::kMulR: return KRT_MUL_R;
    case Op::kDivR: return KRT_DIV_R;
    case Op::kModR: return KRT_MOD_R;
    // kEnd has no image opcode, so it leaves the switch and reaches the throw.
    case Op::kEnd: break;
  }
  throw std::logic_error("an end instruction inside the code");
}

// These three carry a number, which goes into the constants table; their operand becomes that
// number's index there.
bool TakesNumber(Op::Code code) {
  return code == Op::kLoadANumber || code == Op::kLoadBNumber || code == Op::kLoadRNumber;
}

// Compares and register arithmetic take no operand in the image, so their operand field is written
// as 0.
bool TakesNothing(Op::Code code) {
  switch (code) {
    case Op::kSub: case Op::kSkipIfLessOrEqual: case Op::kSkipIfGreaterOrEqual:
    case Op::kSkipIfGreater: case Op::kSkipIfEqual: case Op::kSkipIfLess:
    case Op::kSkipIfNotEqual: case Op::kAddR: case Op::kSubR: case Op::kMulR: case Op::kDivR:
    case Op::kModR: return true;
    default: return false;
  }
}

struct IoEntry {
  uint32_t slot;
  char port;
  int bit;
  bool output;
};

// Matches each pin to the bit slot whose address it spells. Entries keep the order of pins, and a
// pin whose slot is already taken is dropped.
std::vector<IoEntry> IoEntries(const Listing& listing, std::span<const ImagePin> pins) {
  std::unordered_map<std::string_view, uint32_t> slotOf;
  for (uint32_t slot = 0; slot < listing.BitSlots(); ++slot) slotOf.emplace(listing.Address(slot), slot);
  std::vector<IoEntry> entries;
  std::vector<bool> taken(listing.BitSlots(), false);
  for (const ImagePin& pin : pins) {
    IoEntry entry{0, 0, 0, pin.output};
    const auto found = slotOf.find(pin.address);
    // A pin the code never names has no slot: nothing drives or reads it.
    if (found == slotOf.end() || !ParsePortAddress(pin.address, entry.port, entry.bit)) continue;
    if (taken[found->second]) continue;  // one entry per bit: the first entry's kind counts
    taken[found->second] = true;
    entry.slot = found->second;
    entries.push_back(entry);
  }
  return entries;
}

}  // namespace

// Accepts only the eight-character form of "Port", a letter A to Z, ":#" and a digit 0 to 7. port
// and bit are set before the range check, so "PortD:#9" returns false yet leaves 'D' and 9.
bool ParsePortAddress(std::string_view address, char& port, int& bit) {
  if (address.size() != 8 || !address.starts_with("Port") || address.substr(5, 2) != ":#") return false;
  port = address[4];
  bit = address[7] - '0';
  return port >= 'A' && port <= 'Z' && bit >= 0 && bit <= 7;
}

std::string WriteImage(const ImageContents& contents) {
  const Listing& listing = contents.listing;
  const std::span<const Op> code = listing.Code().first(listing.InstructionCount());
  const uint16_t instructions = Count(code.size(), "instructions");
  const uint16_t bitSlots = Count(listing.BitSlots(), "bits");
  const uint16_t variables = Count(listing.VariableSlots(), "variables");

  std::string codeBytes;
  std::vector<int32_t> constants;
  // Removes duplicate numbers: loading 5, then 7, then 5 again gives constants [5, 7] and operands
  // 0, 1, 0.
  std::unordered_map<int32_t, uint32_t> constantIndex;
  for (const Op& op : code) {
    uint32_t operand = op.operand;
    if (TakesNumber(op.code)) {
      const auto [at, added] = constantIndex.emplace(op.Number(), static_cast<uint32_t>(constants.size()));
      if (added) constants.push_back(op.Number());
      operand = at->second;
    } else if (TakesNothing(op.code)) {
      operand = 0;
    }
    // Each instruction takes three bytes: the opcode, then its 16-bit operand.
    codeBytes.push_back(static_cast<char>(OpcodeOf(op.code)));
    Put16(codeBytes, operand);
  }
  const uint16_t constantCount = Count(constants.size(), "distinct numbers");
  const std::vector<IoEntry> io = IoEntries(listing, contents.pins);

  std::string names;
  // Holds the bit addresses by slot and the variable names by slot, then a 32-bit row count, and
  // for each row its 16-bit slot and name.
  if (contents.withNames) {
    for (uint32_t slot = 0; slot < bitSlots; ++slot) PutText(names, listing.Address(slot));
    for (uint32_t slot = 0; slot < variables; ++slot) PutText(names, listing.VariableName(slot));
    const std::vector<std::pair<std::string_view, uint32_t>> rows = listing.BitsTableRows();
    Put32(names, static_cast<uint32_t>(rows.size()));
    for (const auto& [name, slot] : rows) {
      Put16(names, slot);
      PutText(names, name);
    }
  }

  // The header order is the magic KVBC, version, header size, cycle time, five counts, a 16-bit
  // zero, the names size and the total size.
  std::string image = "KVBC";
  Put16(image, KRT_VERSION);
  Put16(image, KRT_HEADER_SIZE);
  Put32(image, contents.cycleMicros);
  Put16(image, instructions);
  Put16(image, bitSlots);
  Put16(image, variables);
  Put16(image, constantCount);
  Put16(image, Count(io.size(), "I/O entries"));
  Put16(image, 0);
  Put32(image, static_cast<uint32_t>(names.size()));
  // The sum is taken in size_t, so the 4 GiB check sees the true total, header included.
  const size_t total = KRT_HEADER_SIZE + codeBytes.size() + constants.size() * KRT_CONSTANT_SIZE +
                       io.size() * KRT_IO_SIZE + names.size();
  if (total > std::numeric_limits<uint32_t>::max()) throw ImageLimitError("the image would pass 4 GiB");
  Put32(image, static_cast<uint32_t>(total));
  image += codeBytes;
  // The cast keeps the two's-complement bits, so -1 is written as FF FF FF FF.
  for (const int32_t value : constants) Put32(image, static_cast<uint32_t>(value));
  // Five bytes per entry: the 16-bit slot, the port letter, the bit number and the direction.
  for (const IoEntry& entry : io) {
    Put16(image, entry.slot);
    image.push_back(entry.port);
    image.push_back(static_cast<char>(entry.bit));
    image.push_back(static_cast<char>(entry.output ? KRT_IO_OUTPUT : KRT_IO_INPUT));
  }
  image += names;
  return image;
}

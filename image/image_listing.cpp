/*
 * Turns a byte-code image back into listing text. The runtime's own loader checks the image and
 * locates its code, constants and I/O table. The names section after the I/O table then gives an
 * address for each bit slot, a name for each variable, and the bits-table rows. Instructions are
 * written one per line, with an L<index> label on each goto target, followed by the bits table;
 * any malformed or missing part throws ImageError.
 */
#include "image/image_listing.h"

#include <cctype>
#include <unordered_set>
#include <vector>

#include "runtime/korvane_runtime.h"
#include "vm/instruction_set.h"

namespace {

// The listing's spelling of each opcode; a skip on a condition names the condition.
struct Spelling {
  std::string_view mnemonic;
  std::string_view condition;
};

// Indexed by the opcode byte, so the entries follow the opcode numbering: the constant and
// variable forms of a load share one mnemonic, and the six flag skips differ only in the condition
// written after them.
constexpr Spelling kSpellings[KRT_OPCODE_COUNT] = {
    {"vmSetBit", {}},  {"vmClearBit", {}}, {"vmGetBit", {}}, {"vmPutBit", {}},
    {"vmSkipIfBitSet", {}}, {"vmSkipIfBitClear", {}}, {"vmGoto", {}}, {"vmClear", {}},
    {"vmLoadA", {}}, {"vmLoadA", {}}, {"vmLoadB", {}}, {"vmLoadB", {}}, {"vmLoadR", {}},
    {"vmLoadR", {}}, {"vmStoreR", {}}, {"vmSub", {}}, {"vmSkipIfFlagSet", "LE"},
    {"vmSkipIfFlagSet", "GE"}, {"vmSkipIfFlagSet", "GT"}, {"vmSkipIfFlagSet", "EQ"},
    {"vmSkipIfFlagSet", "LT"}, {"vmSkipIfFlagSet", "NE"}, {"vmInc", {}}, {"vmAddR", {}},
    {"vmSubR", {}}, {"vmMulR", {}}, {"vmDivR", {}}, {"vmModR", {}},
};

uint32_t Get16(std::string_view bytes, size_t at) {
  return static_cast<uint8_t>(bytes[at]) | static_cast<uint32_t>(static_cast<uint8_t>(bytes[at + 1])) << 8;
}

uint32_t Get32(std::string_view bytes, size_t at) { return Get16(bytes, at) | Get16(bytes, at + 2) << 16; }

// Reads the names section, refusing anything that would not read back as one listing token.
class NamesReader {
 public:
  explicit NamesReader(std::string_view bytes) : bytes_(bytes) {}

  // A name is a 16-bit length followed by that many bytes; zero length, bytes past the section's
  // end, spaces, control characters, DEL and ';' are refused, so the name stays one token in the
  // listing.
  std::string_view Text(const char* what) {
    const uint32_t length = Number16(what);
    // at_ never passes the section's end, since every advance is checked first, so this
    // subtraction cannot wrap.
    if (length == 0 || length > bytes_.size() - at_) Fail(what);
    const std::string_view text = bytes_.substr(at_, length);
    at_ += length;
    for (const char c : text) {
      const auto byte = static_cast<unsigned char>(c);
      if (byte <= 0x20 || byte == 0x7F || c == ';') Fail(what);
    }
    return text;
  }
  uint32_t Number16(const char* what) {
    if (bytes_.size() - at_ < 2) Fail(what);
    const uint32_t value = Get16(bytes_, at_);
    at_ += 2;
    return value;
  }
  uint32_t Number32(const char* what) {
    if (bytes_.size() - at_ < 4) Fail(what);
    const uint32_t value = Get32(bytes_, at_);
    at_ += 4;
    return value;
  }
  bool AtEnd() const { return at_ == bytes_.size(); }
  [[noreturn]] void Fail(const char* what) const {
    throw ImageError(std::string("malformed names section: ") + what + " at byte " +
                     std::to_string(at_) + " of the section");
  }

 private:
  std::string_view bytes_;
  size_t at_ = 0;
};

// Refuses names a listing would read as a number, such as "7up" and "-3", and also a bare "+" or
// "-"; "-x" passes.
bool BeginsAsNumber(std::string_view name) {
  if (!name.empty() && (name[0] == '+' || name[0] == '-')) name.remove_prefix(1);
  return name.empty() || std::isdigit(static_cast<unsigned char>(name[0]));
}

}  // namespace

bool LooksLikeImage(std::string_view bytes) { return bytes.starts_with("KVBC"); }

ImageProgram ReadImage(std::string_view bytes) {
  if (bytes.size() > UINT32_MAX) throw ImageError("the image is larger than 4 GiB");
  // The loader wants memory for the bits and variables; the header says how much.
  std::vector<int32_t> memory(bytes.size() >= KRT_HEADER_SIZE
                                  ? (krt_memory_needed(static_cast<uint16_t>(Get16(bytes, 14)),
                                                       static_cast<uint16_t>(Get16(bytes, 16))) + 3) / 4
                                  : 1);
  krt_machine machine{};
  krt_error error{};
  const auto* start = reinterpret_cast<const uint8_t*>(bytes.data());
  // The arena size is given in bytes; rounding the words up covers a need that is not a multiple
  // of 4, and an image shorter than the header gets one word so that the loader itself reports it.
  if (!krt_load(&machine, start, static_cast<uint32_t>(bytes.size()), memory.data(),
                static_cast<uint32_t>(memory.size() * 4), &error)) {
    throw ImageError(std::string(error.what) + " " + std::to_string(error.at));
  }
  // The names section starts right after the I/O table, whose entries are KRT_IO_SIZE bytes each.
  const size_t namesAt = static_cast<size_t>(machine.io - start) + size_t{machine.io_count} * KRT_IO_SIZE;
  NamesReader names(bytes.substr(namesAt));
  if (names.AtEnd()) throw ImageError("the image holds no names (firmware images leave them out)");
  std::vector<std::string_view> addresses, variables;
  // Bit addresses come first, one per slot in slot order, then one name per variable; the
  // instruction operands below index these vectors.
  for (uint32_t slot = 0; slot < machine.bit_slots; ++slot) addresses.push_back(names.Text("bit address"));
  for (uint32_t slot = 0; slot < machine.variables; ++slot) {
    variables.push_back(names.Text("variable name"));
    if (BeginsAsNumber(variables.back())) names.Fail("variable name that begins as a number");
  }
  std::unordered_set<std::string_view> seen(addresses.begin(), addresses.end());
  // Any duplicate address makes the set smaller than the list, which means two slots share one
  // address.
  if (seen.size() != addresses.size()) names.Fail("two bit slots at one address");
  // The first KRT_SYSTEM_BITS slots must carry the system bits' fixed addresses, in kSystemBits
  // order.
  for (uint32_t i = 0; i < KRT_SYSTEM_BITS; ++i) {
    if (addresses[i] != kSystemBits[i].address) names.Fail("system bit at another address");
  }

  ImageProgram program;
  program.cycleMicros = machine.cycle_us;
  // The first pass marks every goto target so that its label is written before the instruction;
  // the extra entry lets a goto to the end, a target equal to the instruction count, be labelled
  // too.
  std::vector<bool> target(size_t{machine.instructions} + 1, false);
  for (uint32_t i = 0; i < machine.instructions; ++i) {
    const uint8_t* at = machine.code + i * KRT_INSTRUCTION_SIZE;
    if (at[0] == KRT_GOTO) target[Get16(bytes, static_cast<size_t>(at + 1 - start))] = true;
  }
  std::string& out = program.listing;
  for (uint32_t i = 0; i < machine.instructions; ++i) {
    const uint8_t* at = machine.code + i * KRT_INSTRUCTION_SIZE;
    const uint32_t operand = Get16(bytes, static_cast<size_t>(at + 1 - start));
    // A goto to instruction 12 gives "L12: " here and "vmGoto L12" at the goto.
    if (target[i]) out.append("L").append(std::to_string(i)).append(": ");
    const Spelling& spelling = kSpellings[at[0]];
    out.append(spelling.mnemonic);
    switch (at[0]) {
      case KRT_SET_BIT: case KRT_CLEAR_BIT: case KRT_GET_BIT: case KRT_PUT_BIT:
      case KRT_SKIP_IF_BIT_SET: case KRT_SKIP_IF_BIT_CLEAR:
        out.append(" ").append(addresses[operand]);
        break;
      case KRT_GOTO:
        out.append(" L").append(std::to_string(operand));
        break;
      case KRT_CLEAR: case KRT_LOAD_A: case KRT_LOAD_B: case KRT_LOAD_R: case KRT_STORE_R:
      case KRT_INC:
        out.append(" ").append(variables[operand]);
        break;
      // The operand indexes the constants table, KRT_CONSTANT_SIZE bytes per entry, and the entry
      // is read as a signed little-endian 32-bit value.
      case KRT_LOAD_A_CONST: case KRT_LOAD_B_CONST: case KRT_LOAD_R_CONST: {
        const auto value = static_cast<int32_t>(Get32(bytes, static_cast<size_t>(
            machine.constants - start) + operand * KRT_CONSTANT_SIZE));
        out.append(" ").append(std::to_string(value));
        break;
      }
      // These opcodes take no operand; only the flag skips add their condition, such as " LE".
      default:
        if (!spelling.condition.empty()) out.append(" ").append(spelling.condition);
        break;
    }
    out.append("\n");
  }
  // A label on the end gets a line of its own with no instruction after it.
  if (target[machine.instructions]) out.append("L").append(std::to_string(machine.instructions)).append(": \n");
  out.append("\n").append(listing_syntax::kBitsTableHeader).append("\n");
  const uint32_t rows = names.Number32("row count");
  // Each row takes at least five bytes, so a count larger than the whole image cannot be met and
  // is refused before the loop starts.
  if (rows > bytes.size()) names.Fail("row count");
  for (uint32_t row = 0; row < rows; ++row) {
    const uint32_t slot = names.Number16("row's bit slot");
    if (slot >= machine.bit_slots) names.Fail("row's bit slot");
    const std::string_view name = names.Text("row's name");
    out.append(listing_syntax::kRowStart).append(name).append(listing_syntax::kRowSeparator)
        .append(addresses[slot]).append("\n");
  }
  // The rows must end the section exactly, so any leftover bytes are refused.
  if (!names.AtEnd()) names.Fail("bytes after the last row");
  return program;
}

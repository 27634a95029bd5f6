// Byte-code images: every random program's image runs as its listing does, on the machine
// (read back) and in the runtime interpreter; malformed images are refused with a reason, and
// thousands of corrupted ones are refused or run within bounds.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "image/image_listing.h"
#include "image/image_writer.h"
#include "listing_source.h"
#include "machine/listing.h"
#include "machine/machine.h"
#include "random_ladder.h"
#include "runtime/korvane_runtime.h"
#include "vm/instruction_set.h"

namespace {

// The runtime over exactly the memory an image asks for, so a sanitizer sees any access past it.
class Interpreter {
 public:
  // False with the loader's reason when it refuses `image`.
  bool Load(const std::string& image, std::string& reason) {
    image_ = image;
    const size_t needed = image.size() >= KRT_HEADER_SIZE
                              ? krt_memory_needed(Field(14), Field(16))
                              : 0;
    memory_ = std::make_unique<int32_t[]>(needed / 4 + 1);  // int32_t-aligned, no slack used
    krt_error error{};
    if (krt_load(&machine_, reinterpret_cast<const uint8_t*>(image_.data()),
                 static_cast<uint32_t>(image_.size()), memory_.get(),
                 static_cast<uint32_t>(needed), &error)) {
      return true;
    }
    reason = std::string(error.what) + " " + std::to_string(error.at);
    return false;
  }
  krt_machine& Machine() { return machine_; }

 private:
  uint16_t Field(size_t at) const {
    return static_cast<uint16_t>(static_cast<uint8_t>(image_[at]) | static_cast<uint8_t>(image_[at + 1]) << 8);
  }
  std::string image_;
  std::unique_ptr<int32_t[]> memory_;
  krt_machine machine_{};
};

std::string Compiled(const std::string& program) { return ListingOf(program, ParallelBlocks::AsOr); }

std::string ImageOf(const Listing& listing, uint32_t cycle = 10000) {
  return WriteImage({listing, cycle, {}, true});
}

// Runs the listing, its image read back, and its image in the interpreter for `scans` scans
// with random values on bits the code does not write, comparing every bit (by address) and
// every variable after each scan.
void ExpectSameRuns(const std::string& listingText, uint64_t seed, int scans) {
  const Listing original = Listing::Decode(listingText);
  const std::string image = ImageOf(original);
  const Listing readBack = Listing::Decode(ReadImage(image).listing);
  ASSERT_EQ(readBack.BitSlots(), original.BitSlots());
  ASSERT_EQ(readBack.VariableSlots(), original.VariableSlots());
  std::map<std::string, uint32_t, std::less<>> readBackSlot;
  for (uint32_t slot = 0; slot < readBack.BitSlots(); ++slot) readBackSlot[std::string(readBack.Address(slot))] = slot;
  std::vector<Watched> readBackVariable;
  for (uint32_t slot = 0; slot < original.VariableSlots(); ++slot) {
    readBackVariable.push_back(readBack.FindVariable(original.VariableName(slot)).value());
  }
  Interpreter interpreter;
  std::string reason;
  ASSERT_TRUE(interpreter.Load(image, reason)) << reason;
  krt_machine& runtime = interpreter.Machine();
  Machine first(original), second(readBack);
  SplitMix64 random(seed);
  for (int scan = 0; scan < scans; ++scan) {
    for (uint32_t slot = kAccumulatorSlot + 1; slot < original.BitSlots(); ++slot) {
      if (original.Writes(slot) || !random.Percent(30)) continue;
      const bool value = random.Percent(50);
      first.SetBit(slot, value);
      second.SetBit(readBackSlot.at(std::string(original.Address(slot))), value);
      krt_set_bit(&runtime, static_cast<uint16_t>(slot), value);
    }
    first.Scan();
    second.Scan();
    ASSERT_EQ(krt_scan(&runtime), 1);
    for (uint32_t slot = 0; slot < original.BitSlots(); ++slot) {
      const std::string address(original.Address(slot));
      ASSERT_EQ(krt_get_bit(&runtime, static_cast<uint16_t>(slot)), first.Bit(slot) ? 1 : 0)
          << "scan " << scan << " bit " << address;
      ASSERT_EQ(second.Bit(readBackSlot.at(address)), first.Bit(slot)) << "scan " << scan << " bit " << address;
    }
    for (uint32_t slot = 0; slot < original.VariableSlots(); ++slot) {
      ASSERT_EQ(runtime.vars[slot], first.Variable(slot)) << "scan " << scan << " " << original.VariableName(slot);
      ASSERT_EQ(second.Value(readBackVariable[slot]), first.Variable(slot));
    }
  }
}

TEST(Image, RandomProgramsRunAsTheirListings) {
  for (uint64_t seed = 1; seed <= 150; ++seed) {
    std::string program;
    switch (seed % 3) {
      case 0: program = RandomLadderProgram(seed, true); break;
      case 1: program = RandomMachineProgram(seed, false); break;
      default: program = RandomMachineProgram(seed, true); break;
    }
    std::string listing;
    try {
      listing = Compiled(program);
    } catch (const NotCompiled&) {
      continue;  // a random program with an error in it has no listing to compare
    }
    SCOPED_TRACE("seed " + std::to_string(seed) + "\n" + program);
    ExpectSameRuns(listing, seed, 60);
    if (HasFatalFailure()) return;
  }
}

// A small listing that touches every instruction kind, with a backward jump.
constexpr char kEveryInstruction[] =
    "vmSetBit vmSysBits:#Mcr\n"
    "top: vmGetBit $Bits0:#0\n"
    "vmPutBit $Bits0:#1\n"
    "vmSkipIfBitSet $Bits0:#1\n"
    "vmClearBit $Bits0:#2\n"
    "vmSkipIfBitClear $Bits0:#0\n"
    "vmGoto done\n"
    "vmClear Cn\n"
    "vmLoadA -2147483648\n"
    "vmLoadB Cn\n"
    "vmLoadR 70000\n"
    "vmStoreR Tv\n"
    "vmSub\n"
    "vmSkipIfFlagSet LT\n"
    "vmInc Cn\n"
    "vmAddR\nvmSubR\nvmMulR\nvmDivR\nvmModR\n"
    "vmSkipIfFlagSet NE\n"
    "vmGoto top\n"
    "done: \n"
    "\n;=== Bits Table ===\n"
    "; $mcr = vmSysBits:#Mcr\n; Xa = $Bits0:#0\n; Yb = $Bits0:#1\n; Rc = $Bits0:#2\n";

TEST(Image, EveryInstructionRoundTrips) { ExpectSameRuns(kEveryInstruction, 7, 5); }

// Sets the 16-bit field at `at`.
std::string With16(std::string image, size_t at, uint32_t value) {
  image[at] = static_cast<char>(value & 0xFF);
  image[at + 1] = static_cast<char>(value >> 8);
  return image;
}

TEST(Image, MalformedImagesAreRefusedWithTheirReason) {
  const std::string good = ImageOf(Listing::Decode(kEveryInstruction));
  const size_t code = KRT_HEADER_SIZE;
  struct Case {
    const char* what;
    std::string image;
    std::string reason;  // the start of the refusal
  } cases[] = {
      {"empty", "", "image shorter than its header"},
      {"magic", "XVBC" + good.substr(4), "not a byte-code image"},
      {"version", With16(good, 4, 2), "image of an unknown version 2"},
      {"truncated", good.substr(0, good.size() - 1), "section sizes disagree"},
      {"one byte more", good + "x", "section sizes disagree"},
      {"count", With16(good, 12, 60000), "section sizes disagree"},
      {"too few bits", With16(good, 14, 3), "fewer bit slots than the machine's own"},
      {"opcode", With16(good, code, 200), "unknown opcode in instruction 0"},
      {"bit slot", With16(good, code + 1, 4000), "operand out of range (or where none belongs) in instruction 0"},
      {"jump", With16(good, code + 6 * 3 + 1, 60000), "operand out of range (or where none belongs) in instruction 6"},
      {"operand of vmSub", With16(good, code + 12 * 3 + 1, 1), "operand out of range (or where none belongs) in instruction 12"},
  };
  for (const Case& c : cases) {
    Interpreter interpreter;
    std::string reason;
    EXPECT_FALSE(interpreter.Load(c.image, reason)) << c.what;
    EXPECT_EQ(reason.rfind(c.reason, 0), 0u) << c.what << ": " << reason;
    try {
      ReadImage(c.image);
      ADD_FAILURE() << c.what << " read back";
    } catch (const ImageError& error) {
      EXPECT_EQ(std::string(error.what()).rfind(c.reason, 0), 0u) << c.what << ": " << error.what();
    }
  }
  // A firmware image has no names: the runtime runs it, the tools cannot show it.
  const std::string nameless = WriteImage({Listing::Decode(kEveryInstruction), 0, {}, false});
  Interpreter interpreter;
  std::string reason;
  EXPECT_TRUE(interpreter.Load(nameless, reason)) << reason;
  EXPECT_THROW(ReadImage(nameless), ImageError);
}

TEST(Image, ALoopingScanIsStoppedByTheWatchdogAsOnTheMachine) {
  const Listing listing = Listing::Decode(
      "top: vmSetBit $Bits0:#0\nvmGoto top\n\n;=== Bits Table ===\n; Ya = $Bits0:#0\n");
  Interpreter interpreter;
  std::string reason;
  ASSERT_TRUE(interpreter.Load(ImageOf(listing), reason)) << reason;
  EXPECT_EQ(krt_scan(&interpreter.Machine()), 0);
  Machine machine(listing);
  EXPECT_THROW(machine.Scan(), MachineFault);
  EXPECT_EQ(interpreter.Machine().executed, machine.InstructionsExecuted());
  EXPECT_EQ(interpreter.Machine().watchdog, machine.Watchdog());
}

// Corrupted images, from flipped bits to rewritten fields: each is refused, or runs its scans
// within its memory (the sanitizer build checks every access) and reads back without a crash.
TEST(Image, CorruptedImagesAreRefusedOrRunWithinBounds) {
  std::vector<std::string> seeds = {ImageOf(Listing::Decode(kEveryInstruction))};
  for (uint64_t seed = 1; seed <= 6; ++seed) {
    try {
      seeds.push_back(ImageOf(Listing::Decode(Compiled(RandomMachineProgram(seed, seed % 2 == 0)))));
    } catch (const NotCompiled&) {
    }
  }
  SplitMix64 random(2026);
  int refused = 0, ran = 0;
  for (int round = 0; round < 4000; ++round) {
    std::string image = seeds[random.Below(seeds.size())];
    const uint64_t changes = 1 + random.Below(4);
    for (uint64_t i = 0; i < changes; ++i) {
      switch (random.Below(4)) {
        case 0: image[random.Below(image.size())] ^= static_cast<char>(1u << random.Below(8)); break;
        case 1: image[random.Below(image.size())] = static_cast<char>(random.Below(256)); break;
        case 2: image.resize(random.Below(image.size() + 1)); break;
        default: if (image.size() >= 32) image = With16(image, 2 * random.Below(16), static_cast<uint32_t>(random.Below(65536))); break;
      }
      if (image.empty()) break;
    }
    Interpreter interpreter;
    std::string reason;
    if (!interpreter.Load(image, reason)) {
      ++refused;
      EXPECT_FALSE(reason.empty());
    } else {
      ++ran;
      // The watchdog is checked at backward jumps: past it, a scan runs on at most to the end.
      const krt_machine& runtime = interpreter.Machine();
      for (int scan = 0; scan < 3; ++scan) {
        krt_scan(&interpreter.Machine());
        EXPECT_LE(runtime.executed, runtime.watchdog + runtime.instructions);
      }
    }
    try {
      const ImageProgram program = ReadImage(image);
      Listing::Decode(program.listing);
    } catch (const ImageError&) {
    } catch (const ListingError&) {
    }
  }
  // Both outcomes occur, so the loop tested the loader's refusals and the runs alike.
  EXPECT_GT(refused, 0);
  EXPECT_GT(ran, 0);
}

}  // namespace

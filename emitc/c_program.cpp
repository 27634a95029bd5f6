// The C translation: each instruction becomes one C statement of the listing's meaning (as the
// machine runs it), skips and jumps become gotos, and the file carries its own platform
// interface, a run loop and, under KORVANE_HOST_MAIN, a host program over stdin and stdout.
#include "emitc/c_program.h"

#include <algorithm>
#include <span>

#include "io/line_writer.h"
#include "machine/machine.h"
#include "vm/instruction_set.h"

namespace {

// These are the eight conditional skips. When its condition holds, each one passes over exactly
// one following instruction.
bool IsSkip(Op::Code code) {
  switch (code) {
    case Op::kSkipIfBitSet: case Op::kSkipIfBitClear: case Op::kSkipIfLessOrEqual:
    case Op::kSkipIfGreaterOrEqual: case Op::kSkipIfGreater: case Op::kSkipIfEqual:
    case Op::kSkipIfLess: case Op::kSkipIfNotEqual:
      return true;
    default:
      return false;
  }
}

// A jump's operand is the absolute index of the instruction it continues at.
bool IsJump(Op::Code code) { return code == Op::kGoto || code == Op::kGotoBack; }

// The instruction a skip or a jump at `index` may continue at, besides the next one.
uint32_t Target(std::span<const Op> code, uint32_t index) {
  // A skip lands two instructions on. For example, a skip at 7 gives 9. A jump gives its operand.
  // At the code's last instruction a skip can give count + 1.
  return IsSkip(code[index].code) ? index + 2 : code[index].operand;
}

// A name or path inside a C comment: a character that could end the comment, form a
// trigraph or a line splice, or is not printable ASCII becomes '_'.
std::string CommentSafe(std::string_view text) {
  std::string safe(text);
  for (char& c : safe) {
    if (c < ' ' || c > '~' || c == '*' || c == '?' || c == '\\') c = '_';
  }
  return safe;
}

// A 32-bit number as a C99 constant of type int32_t on every target (int may be 16 bits).
std::string Number(int32_t value) {
  // 2147483648 does not fit int32_t, so "-INT32_C(2147483648)" would negate an out-of-range
  // constant. The minimum is therefore written as -2147483647 - 1.
  if (value == INT32_MIN) return "(-INT32_C(2147483647) - 1)";
  return "INT32_C(" + std::to_string(value) + ")";
}

std::string Bit(uint32_t slot) { return "bit[" + std::to_string(slot) + "]"; }
std::string Variable(uint32_t slot) { return "var[" + std::to_string(slot) + "]"; }
// Labels are named after the instruction index, such as i12 for instruction 12. Each one is unique
// within its part function.
std::string Label(uint32_t index) { return "i" + std::to_string(index); }

// The statement for instruction `index` (its skips and jumps as gotos).
std::string Statement(std::span<const Op> code, uint32_t index) {
  const Op& op = code[index];
  // Index + 2 is the instruction after the one skipped, the same place Target gives.
  const std::string skip = " goto " + Label(index + 2) + ";";
  const std::string a = std::to_string(op.operand);
  switch (op.code) {
    case Op::kSetBit: return Bit(op.operand) + " = 1;";
    case Op::kClearBit: return Bit(op.operand) + " = 0;";
    // The accumulator is a bit slot like any other, so getting and putting a bit are plain array
    // copies.
    case Op::kGetBit: return Bit(kAccumulatorSlot) + " = " + Bit(op.operand) + ";";
    case Op::kPutBit: return Bit(op.operand) + " = " + Bit(kAccumulatorSlot) + ";";
    case Op::kSkipIfBitSet: return "if (" + Bit(op.operand) + ")" + skip;
    case Op::kSkipIfBitClear: return "if (!" + Bit(op.operand) + ")" + skip;
    case Op::kGoto: return "goto " + Label(op.operand) + ";";
    case Op::kGotoBack:
      // The counter back is local to the part and counts every backward jump in one call. Passing
      // KORVANE_WATCHDOG leaves by the part's stopped label, which returns 1.
      return "{ if (++back > KORVANE_WATCHDOG) goto stopped; goto " + Label(op.operand) + "; }";
    case Op::kClear: return Variable(op.operand) + " = 0;";
    case Op::kLoadA: return "a = " + Variable(op.operand) + ";";
    case Op::kLoadANumber: return "a = " + Number(op.Number()) + ";";
    case Op::kLoadB: return "b = " + Variable(op.operand) + ";";
    case Op::kLoadBNumber: return "b = " + Number(op.Number()) + ";";
    case Op::kLoadR: return "r = " + Variable(op.operand) + ";";
    case Op::kLoadRNumber: return "r = " + Number(op.Number()) + ";";
    case Op::kStoreR: return Variable(op.operand) + " = r;";
    case Op::kSub:
      // Sub only sets the flag bits the compare skips read. Negative is the signed a < b and carry
      // is the unsigned one. For example, a = -1 and b = 1 set negative but not carry, since
      // (uint32_t)-1 is the largest value.
      return Bit(kZeroSlot) + " = a == b; " + Bit(kNegativeSlot) + " = a < b; " +
             Bit(kCarrySlot) + " = (uint32_t)a < (uint32_t)b;";
    case Op::kSkipIfLessOrEqual:
      // Less-or-equal skips when zero or negative is set. The bitwise | is enough because each bit
      // holds 0 or 1.
      return "if (" + Bit(kZeroSlot) + " | " + Bit(kNegativeSlot) + ")" + skip;
    case Op::kSkipIfGreaterOrEqual: return "if (!" + Bit(kNegativeSlot) + ")" + skip;
    case Op::kSkipIfGreater:
      return "if (!(" + Bit(kZeroSlot) + " | " + Bit(kNegativeSlot) + "))" + skip;
    case Op::kSkipIfEqual: return "if (" + Bit(kZeroSlot) + ")" + skip;
    case Op::kSkipIfLess: return "if (" + Bit(kNegativeSlot) + ")" + skip;
    case Op::kSkipIfNotEqual: return "if (!" + Bit(kZeroSlot) + ")" + skip;
    case Op::kInc:
      // The addition is done in uint32_t and folded back by korvane_wrap. Overflow therefore
      // wraps, for example 2147483647 + 1 becomes -2147483648, and never invokes signed overflow.
      return Variable(op.operand) + " = korvane_wrap((uint32_t)" + Variable(op.operand) + " + 1u);";
    case Op::kAddR: return "r = korvane_wrap((uint32_t)a + (uint32_t)b);";
    case Op::kSubR: return "r = korvane_wrap((uint32_t)a - (uint32_t)b);";
    case Op::kMulR: return "r = korvane_wrap((uint32_t)a * (uint32_t)b);";
    case Op::kDivR:
      // A zero divisor leaves r unchanged. A divisor of -1 becomes a wrapped negation, so
      // -2147483648 / -1 gives -2147483648 rather than an overflowing C division.
      return "if (b != 0) r = b == -1 ? korvane_wrap((uint32_t)0 - (uint32_t)a) : "
             "a / b;";
    // A remainder by -1 is always 0, which avoids C's overflowing INT32_MIN % -1. A zero divisor
    // leaves r unchanged. No korvane_wrap is needed here, which is why Wraps leaves kModR out.
    case Op::kModR: return "if (b != 0) r = b == -1 ? 0 : a % b;";
    case Op::kEnd: return ";";
  }
  return ";";
}

// Where the scan is cut into parts: instruction indexes no skip or jump crosses, about
// `size` apart. The last is the end of the code.
std::vector<uint32_t> PartEnds(std::span<const Op> code, uint32_t count, uint32_t size) {
  // reach[i]: the furthest instruction any skip or jump at or before i may continue at; a cut
  // before i + 1 is safe when nothing before it reaches past it and nothing after it jumps
  // back before it.
  std::vector<uint32_t> lowestAfter(count + 1, count);
  // This loop walks backwards. lowestAfter[i] ends as the smallest landing point of any skip or
  // jump at i or later, and count when there is none.
  for (uint32_t i = count; i-- > 0;) {
    lowestAfter[i] = lowestAfter[i + 1];
    if (IsJump(code[i].code) || IsSkip(code[i].code)) {
      lowestAfter[i] = std::min(lowestAfter[i], Target(code, i));
    }
  }
  std::vector<uint32_t> ends;
  // reach is the furthest landing point of any skip or jump from 0 up to i.
  uint32_t reach = 0;
  uint32_t start = 0;
  for (uint32_t i = 0; i < count; ++i) {
    if (IsJump(code[i].code) || IsSkip(code[i].code)) reach = std::max(reach, Target(code, i));
    const uint32_t cut = i + 1;
    // A cut is taken once the part has at least size instructions, no earlier branch lands beyond
    // the cut, and no later branch lands before it. Landing exactly on the cut is allowed: it
    // becomes a label at the end of one part or the start of the next. For example, with size 4, a
    // skip at 2 (landing at 4) allows a cut at 4, but a skip at 3 (landing at 5) does not.
    if (cut - start >= size && reach <= cut && lowestAfter[cut] >= cut && cut < count) {
      ends.push_back(cut);
      start = cut;
    }
  }
  // The end of the code closes the last part, so there is always at least one part, even when
  // count is 0.
  ends.push_back(count);
  return ends;
}

void WriteHeader(const Listing& listing, const CProgramOptions& options, const CProgramIo& io,
                 LineWriter& out) {
  // Every name and path put inside this comment block passes through CommentSafe.
  out.Line("/* " + CommentSafe(options.programName) + ": the ladder program as C99, written by korvane-compile.");
  out.Line(" *");
  out.Line(" * korvane_scan() runs one scan over a struct korvane_state: bits (0 or 1), variables");
  out.Line(" * (signed 32-bit) and the registers A, B and R, all 0 at power-up.");
  out.Line(" * korvane_run() repeats: read the inputs, one scan, write the outputs, wait for the next");
  out.Line(" * cycle. It calls three functions the platform supplies:");
  out.Line(" *   void korvane_read_inputs(struct korvane_state *state);");
  out.Line(" *     sets state->bits[korvane_input_slots[i]] to 0 or 1 for each input i;");
  out.Line(" *   void korvane_write_outputs(const struct korvane_state *state);");
  out.Line(" *     drives each output i from state->bits[korvane_output_slots[i]];");
  out.Line(" *   void korvane_wait_cycle(void);");
  out.Line(" *     returns when the next cycle starts, KORVANE_CYCLE_US microseconds after the last.");
  out.Line(" * Built with -DKORVANE_HOST_MAIN, the file supplies them itself and is a host program:");
  out.Line(" * each line of standard input is one scan's inputs, one character 0 or 1 per input in");
  out.Line(" * the order below; after the scan one line of the outputs, 0 or 1 each, goes to standard");
  out.Line(" * output. It does not wait between scans.");
  out.Line(" *");
  out.Line(" * Inputs (bit slot, name):");
  // Each input and output is listed by its bit slot, in the order the host program reads and
  // writes them.
  for (const Watched& input : io.inputs) {
    out.Line(" *   " + std::to_string(input.slot) + " " + CommentSafe(input.name));
  }
  out.Line(" * Outputs:");
  for (const Watched& output : io.outputs) {
    out.Line(" *   " + std::to_string(output.slot) + " " + CommentSafe(output.name));
  }
  out.Line(" */");
  out.Line("#include <stdint.h>");
  out.Line("");
  out.Line("#define KORVANE_BITS " + std::to_string(listing.BitSlots()));
  out.Line("#define KORVANE_VARIABLES " + std::to_string(listing.VariableSlots()));
  out.Line("#define KORVANE_INPUTS " + std::to_string(io.inputs.size()));
  out.Line("#define KORVANE_OUTPUTS " + std::to_string(io.outputs.size()));
  // The UL suffix keeps the cycle and the watchdog limit unsigned long, even where int is 16 bits.
  out.Line("#define KORVANE_CYCLE_US " + std::to_string(options.cycleMicroseconds) + "UL");
  out.Line("/* A scan whose code jumps back more often than this is stopped: korvane_scan() returns 1. */");
  // The limit comes from Machine::DefaultWatchdog for this same listing.
  out.Line("#define KORVANE_WATCHDOG " + std::to_string(Machine::DefaultWatchdog(listing)) + "UL");
}

// What a part's code uses, so the part declares nothing it does not use.
struct PartUse {
  // Each flag makes the part declare its local bit pointer, its variable pointer or its back
  // counter.
  bool bits = false, variables = false, jumpsBack = false;
};

PartUse UseOf(std::span<const Op> code, uint32_t begin, uint32_t end) {
  PartUse use;
  for (uint32_t i = begin; i < end; ++i) {
    switch (code[i].code) {
      case Op::kGotoBack: use.jumpsBack = true; break;
      // These statements use only the registers a, b and r and labels, which every part declares
      // anyway.
      case Op::kGoto: case Op::kLoadANumber: case Op::kLoadBNumber: case Op::kLoadRNumber:
      case Op::kAddR: case Op::kSubR: case Op::kMulR: case Op::kDivR: case Op::kModR:
      case Op::kEnd:
        break;
      case Op::kClear: case Op::kLoadA: case Op::kLoadB: case Op::kLoadR: case Op::kStoreR:
      case Op::kInc:
        use.variables = true;
        break;
      // Sub and the compare skips count as bit use because they write or read the flag bits.
      case Op::kSetBit: case Op::kClearBit: case Op::kGetBit: case Op::kPutBit:
      case Op::kSkipIfBitSet: case Op::kSkipIfBitClear: case Op::kSub:
      case Op::kSkipIfLessOrEqual: case Op::kSkipIfGreaterOrEqual: case Op::kSkipIfGreater:
      case Op::kSkipIfEqual: case Op::kSkipIfLess: case Op::kSkipIfNotEqual:
        use.bits = true;
        break;
    }
  }
  return use;
}

// This is true when some statement will call korvane_wrap. The static function is written only
// then.
bool Wraps(std::span<const Op> code) {
  return std::any_of(code.begin(), code.end(), [](const Op& op) {
    return op.code == Op::kInc || op.code == Op::kAddR || op.code == Op::kSubR ||
           op.code == Op::kMulR || op.code == Op::kDivR;
  });
}

void WriteSlots(std::string_view name, std::span<const Watched> watched, LineWriter& out) {
  // A C array cannot have zero length, so an empty list gets a single 0.
  std::string line = "const uint32_t " + std::string(name) + "[" +
                     std::to_string(std::max<size_t>(watched.size(), 1)) + "] = {";
  if (watched.empty()) line += "0";
  for (size_t i = 0; i < watched.size(); ++i) {
    line += (i == 0 ? "" : ", ") + std::to_string(watched[i].slot);
  }
  out.Line(line + "};");
}

void WriteState(const Listing& listing, const CProgramIo& io, LineWriter& out) {
  out.Line("");
  out.Line("struct korvane_state {");
  out.Line("  unsigned char bits[KORVANE_BITS];");
  // The array is given at least one element for the same reason. The power-up loop runs to
  // KORVANE_VARIABLES, so with 0 variables it writes none.
  out.Line("  int32_t variables[" + std::to_string(std::max<size_t>(listing.VariableSlots(), 1)) +
           "]; /* KORVANE_VARIABLES of them */");
  out.Line("  int32_t a, b, r;");
  out.Line("};");
  out.Line("");
  out.Line("/* The bit slot of each input and output, in the order above. */");
  out.Line("extern const uint32_t korvane_input_slots[];");
  out.Line("extern const uint32_t korvane_output_slots[];");
  out.Line("void korvane_power_up(struct korvane_state *state);");
  out.Line("int korvane_scan(struct korvane_state *state);");
  out.Line("int korvane_run(void);");
  out.Line("void korvane_read_inputs(struct korvane_state *state);");
  out.Line("void korvane_write_outputs(const struct korvane_state *state);");
  out.Line("void korvane_wait_cycle(void);");
  out.Line("");
  WriteSlots("korvane_input_slots", io.inputs, out);
  WriteSlots("korvane_output_slots", io.outputs, out);
  out.Line("");
  out.Line("void korvane_power_up(struct korvane_state *state)");
  out.Line("{");
  out.Line("  uint32_t i;");
  // This power-up state is the all-zero state the header promises.
  out.Line("  for (i = 0; i != KORVANE_BITS; ++i) state->bits[i] = 0;");
  out.Line("  for (i = 0; i != KORVANE_VARIABLES; ++i) state->variables[i] = 0;");
  out.Line("  state->a = state->b = state->r = 0;");
  out.Line("}");
}

void WriteWrap(LineWriter& out) {
  out.Line("");
  out.Line("/* A 32-bit two's complement result from its unsigned bits, without relying on how the");
  out.Line(" * compiler converts an out-of-range value. */");
  out.Line("static int32_t korvane_wrap(uint32_t value)");
  out.Line("{");
  out.Line("  if (value <= (uint32_t)INT32_MAX) return (int32_t)value;");
  // A value above INT32_MAX has 2^31 taken off before it is converted, and then 2^31 is subtracted
  // in int32_t. For example, 0xFFFFFFFF becomes 2147483647, then 2147483647 - 2147483647 - 1 = -1.
  out.Line("  return (int32_t)(value - (uint32_t)INT32_MAX - 1u) - INT32_MAX - 1;");
  out.Line("}");
}

// A part of the scan: instructions [begin, end), with a label wherever one of its own skips
// or jumps may land (no other part's does).
void WritePart(std::span<const Op> code, uint32_t part, uint32_t begin, uint32_t end,
               LineWriter& out) {
  const PartUse use = UseOf(code, begin, end);
  // This has two extra entries because a branch here may land at end, or at end + 1 for a skip at
  // the last instruction. PartEnds makes sure no branch lands outside [begin, end + 1].
  std::vector<bool> targeted(end - begin + 2, false);
  for (uint32_t i = begin; i < end; ++i) {
    if (IsJump(code[i].code) || IsSkip(code[i].code)) targeted[Target(code, i) - begin] = true;
  }
  out.Line("");
  out.Line("static int korvane_part" + std::to_string(part) + "(struct korvane_state *s)");
  out.Line("{");
  if (use.bits) out.Line("  unsigned char *const bit = s->bits;");
  if (use.variables) out.Line("  int32_t *const var = s->variables;");
  // The registers are copied into locals and written back on every return. This lets the next
  // part, a separate function, continue from the same values.
  out.Line("  int32_t a = s->a, b = s->b, r = s->r;");
  // back starts at 0 in each call, so the watchdog counts backward jumps per part and per scan.
  if (use.jumpsBack) out.Line("  unsigned long back = 0;");
  for (uint32_t i = begin; i < end; ++i) {
    // Only instructions that some branch lands on get a label, so an unused label is never
    // written.
    std::string line = targeted[i - begin] ? Label(i) + ": " : "  ";
    out.Line(line + Statement(code, i));
  }
  // Landing at the part's end, or (a skip at the code's last instruction) one past it.
  for (uint32_t i = end; i < end + 2; ++i) {
    // A trailing empty labelled statement lets a goto to end or end + 1 fall through to the
    // register save.
    if (targeted[i - begin]) out.Line(Label(i) + ": ;");
  }
  out.Line("  s->a = a; s->b = b; s->r = r;");
  out.Line("  return 0;");
  if (use.jumpsBack) {
    // The stopped label exists only when some statement jumps to it. The registers are saved there
    // too, so the state stays consistent after a watchdog stop.
    out.Line("stopped:");
    out.Line("  s->a = a; s->b = b; s->r = r;");
    out.Line("  return 1;");
  }
  out.Line("}");
}

void WriteScan(uint32_t parts, LineWriter& out) {
  out.Line("");
  out.Line("/* One scan: 0, or 1 when the watchdog stopped it. */");
  out.Line("int korvane_scan(struct korvane_state *state)");
  out.Line("{");
  for (uint32_t part = 0; part < parts; ++part) {
    // The parts run in order, and the scan ends as soon as one reports the watchdog.
    out.Line("  if (korvane_part" + std::to_string(part) + "(state) != 0) return 1;");
  }
  out.Line("  return 0;");
  out.Line("}");
  out.Line("");
  out.Line("/* Scans at every cycle from power-up; returns 1 when the watchdog stops a scan. */");
  out.Line("int korvane_run(void)");
  out.Line("{");
  // The state is static, so it is zeroed and lives for the whole run; korvane_power_up sets it
  // again anyway.
  out.Line("  static struct korvane_state state;");
  out.Line("  korvane_power_up(&state);");
  out.Line("  for (;;) {");
  out.Line("    korvane_read_inputs(&state);");
  out.Line("    if (korvane_scan(&state) != 0) return 1;");
  out.Line("    korvane_write_outputs(&state);");
  out.Line("    korvane_wait_cycle();");
  out.Line("  }");
  out.Line("}");
}

// The host program of KORVANE_HOST_MAIN: the platform interface over stdin and stdout.
constexpr std::string_view kHostMain = R"C(
#ifdef KORVANE_HOST_MAIN
#include <stdio.h>
#include <stdlib.h>

static unsigned long korvane_host_line;

static void korvane_host_exit(int status)
{
  if (fflush(stdout) != 0 || ferror(stdout)) {
    fputs("korvane: cannot write standard output\n", stderr);
    exit(1);
  }
  exit(status);
}

static void korvane_host_refuse(void)
{
  fprintf(stderr, "korvane: line %lu: expected %lu characters 0 or 1, one per input\n",
          korvane_host_line, (unsigned long)KORVANE_INPUTS);
  korvane_host_exit(2);
}

/* One line of standard input: the inputs of the next scan. At its end the program ends. */
void korvane_read_inputs(struct korvane_state *state)
{
  unsigned long count = 0;
  int c = getchar();
  if (c == EOF) {
    if (ferror(stdin)) {
      fputs("korvane: cannot read standard input\n", stderr);
      korvane_host_exit(1);
    }
    korvane_host_exit(0);
  }
  ++korvane_host_line;
  for (; c != '\n' && c != EOF; c = getchar()) {
    if (c == '\r') {
      c = getchar();
      if (c == '\n' || c == EOF) break;
      korvane_host_refuse();
    }
    if ((c != '0' && c != '1') || count == KORVANE_INPUTS) korvane_host_refuse();
    state->bits[korvane_input_slots[count++]] = (unsigned char)(c - '0');
  }
  if (count != KORVANE_INPUTS) korvane_host_refuse();
}

void korvane_write_outputs(const struct korvane_state *state)
{
  unsigned long i;
  for (i = 0; i != KORVANE_OUTPUTS; ++i) putchar('0' + state->bits[korvane_output_slots[i]]);
  if (putchar('\n') == EOF) korvane_host_exit(1);
}

void korvane_wait_cycle(void)
{
}

int main(void)
{
  korvane_run();
  fprintf(stderr, "korvane: line %lu: the watchdog stopped the scan: its code jumped back more "
          "than %lu times\n", korvane_host_line, KORVANE_WATCHDOG);
  korvane_host_exit(3);
  return 3;
}
#endif
)C";

}  // namespace

CProgramIo IoOf(const Listing& listing) {
  CProgramIo io;
  for (const Watched& watched : listing.DefaultWatches()) {
    // The slots below the system bits, and the addresses starting with '$', count as storage and
    // are left out. Each remaining slot is an output when the listing writes it, and an input
    // otherwise.
    const bool storage =
        watched.slot < std::size(kSystemBits) || listing.Address(watched.slot).starts_with('$');
    if (storage) continue;
    (listing.Writes(watched.slot) ? io.outputs : io.inputs).push_back(watched);
  }
  return io;
}

void WriteCProgram(const Listing& listing, const CProgramOptions& options, LineWriter& out) {
  const std::span<const Op> code = listing.Code();
  // Only the first count instructions are translated. The span handed to PartEnds and WritePart is
  // indexed only below count.
  const auto count = static_cast<uint32_t>(listing.InstructionCount());
  const CProgramIo io = IoOf(listing);
  WriteHeader(listing, options, io, out);
  WriteState(listing, io, out);
  // The wrap helper must come before the parts that call it.
  if (Wraps(code.first(count))) WriteWrap(out);
  // The part size is held to at least 1, so a size of 0 still cuts no part smaller than one
  // instruction.
  const std::vector<uint32_t> ends = PartEnds(code, count, std::max<uint32_t>(options.partInstructions, 1));
  uint32_t begin = 0;
  // Each part starts where the previous one ended, so the parts cover [0, count) without gaps.
  for (uint32_t part = 0; part < ends.size(); ++part) {
    WritePart(code, part, begin, ends[part], out);
    begin = ends[part];
  }
  WriteScan(static_cast<uint32_t>(ends.size()), out);
  // The host main comes last, after every function it calls. Its #ifdef leaves a platform build
  // with only the scan and run code.
  out.Put(kHostMain);
}

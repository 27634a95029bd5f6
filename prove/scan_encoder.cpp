// The scan as symbolic execution over the code's forward-only control flow: each instruction
// takes the paths reaching it, merged into one guarded state, and passes them on to the
// instruction that runs next (or the two, for a skip). One case per instruction, as the
// machine's own loop has one label per instruction.
#include "prove/scan_encoder.h"

#include <optional>

#include "vm/instruction_set.h"

namespace {

// One route through the code: `guard` is the condition under which control arrives here, and
// `values` holds one term per machine slot, in the order MachineTerms uses.
struct Path {
  z3::expr guard;
  std::vector<z3::expr> values;
};

// Joins the path `arriving` into what already reaches the same instruction.
void Join(std::optional<Path>& at, Path arriving) {
  // The first path to reach an instruction is taken as it is.
  if (!at) {
    at.emplace(std::move(arriving));
    return;
  }
  // Only slots whose terms differ become an if-then-else on the arriving guard. A slot that is x
  // on one side and y on the arriving one becomes ite(g, y, x), so identical terms do not grow.
  for (size_t i = 0; i < at->values.size(); ++i) {
    if (!z3::eq(at->values[i], arriving.values[i])) {
      at->values[i] = z3::ite(arriving.guard, arriving.values[i], at->values[i]);
    }
  }
  // The merged state is reached when any of the joined paths is taken.
  at->guard = at->guard || arriving.guard;
}

}  // namespace

ScanEncoder::ScanEncoder(const Listing& listing, z3::context& context, EncodingFault fault)
    : listing_(listing), context_(context), fault_(fault), bitCount_(listing.BitSlots()),
      variableCount_(listing.VariableSlots()) {
  // Rejecting every jump whose target is at or before its own index also rejects a jump to itself.
  // Every edge then points forward, so Scan's single pass sees all predecessors of an instruction
  // before the instruction itself.
  const std::span<const Op> code = listing.Code();
  for (uint32_t i = 0; i < code.size(); ++i) {
    const bool jumps = code[i].code == Op::kGoto || code[i].code == Op::kGotoBack;
    if (jumps && code[i].operand <= i) {
      throw EncodingError("the code jumps back at listing line " +
                          std::to_string(listing.LineOf(i)) +
                          "; only code that never loops can be proved");
    }
  }
}

MachineTerms ScanEncoder::PowerUp() const {
  MachineTerms state;
  state.values.reserve(Size());
  // Bits come first as false. The `+ 3` adds A, B and R after the variables, all as 32-bit zeros.
  for (size_t i = 0; i < bitCount_; ++i) state.values.push_back(context_.bool_val(false));
  for (size_t i = 0; i < variableCount_ + 3; ++i) state.values.push_back(context_.bv_val(0, 32));
  return state;
}

MachineTerms ScanEncoder::Fresh(const std::string& prefix) const {
  MachineTerms state;
  state.values.reserve(Size());
  for (size_t i = 0; i < bitCount_; ++i) {
    // Names are built as prefix + "b0", prefix + "v3" or prefix + "A". Z3 treats a name and sort
    // asked for twice in one context as the same constant.
    state.values.push_back(context_.bool_const((prefix + "b" + std::to_string(i)).c_str()));
  }
  for (size_t i = 0; i < variableCount_; ++i) {
    state.values.push_back(context_.bv_const((prefix + "v" + std::to_string(i)).c_str(), 32));
  }
  for (const char* name : {"A", "B", "R"}) {
    state.values.push_back(context_.bv_const((prefix + name).c_str(), 32));
  }
  return state;
}

z3::expr ScanEncoder::Term(const MachineTerms& state, const Watched& watched) const {
  return state.values[watched.kind == Watched::Kind::kBit ? BitIndex(watched.slot)
                                                          : VariableIndex(watched.slot)];
}

MachineTerms ScanEncoder::Scan(const MachineTerms& before) const {
  const std::span<const Op> code = listing_.Code();
  const size_t end = code.size();
  // There is one slot per instruction plus one at `end`, which collects every path that reaches
  // kEnd.
  std::vector<std::optional<Path>> reaching(end + 1);
  reaching[0].emplace(Path{context_.bool_val(true), before.values});
  const z3::expr one = context_.bool_val(true);
  const z3::expr zero = context_.bool_val(false);

  for (size_t i = 0; i < end; ++i) {
    // An instruction no path reaches adds nothing.
    if (!reaching[i]) continue;
    Path path = std::move(*reaching[i]);
    // The slot is emptied once its path has been taken.
    reaching[i].reset();
    std::vector<z3::expr>& v = path.values;
    const Op op = code[i];
    const auto bit = [&](uint32_t slot) { return v[BitIndex(slot)]; };
    // This returns a reference so that kClear, kStoreR and kInc assign into the path's own values.
    // `bit` returns a copy.
    const auto variable = [&](uint32_t slot) -> z3::expr& { return v[VariableIndex(slot)]; };
    const auto number = [&] { return context_.bv_val(op.Number(), 32); };
    // A skip: the next instruction runs only when `skip` is false.
    const auto skipWhen = [&](const z3::expr& skip) {
      // The skipping path copies `v` before the next line moves it, so these two calls must stay
      // in this order.
      Join(reaching[i + 2], Path{path.guard && skip, v});
      Join(reaching[i + 1], Path{path.guard && !skip, std::move(v)});
    };
    // Both are references into `v`, so a skip reads the flags as the last kSub or bit write left
    // them.
    const z3::expr& status = v[kZeroSlot];
    const z3::expr& negative = v[kNegativeSlot];
    switch (op.code) {
      case Op::kSetBit: v[BitIndex(op.operand)] = one; break;
      case Op::kClearBit: v[BitIndex(op.operand)] = zero; break;
      case Op::kGetBit: v[BitIndex(kAccumulatorSlot)] = bit(op.operand); break;
      case Op::kPutBit: v[BitIndex(op.operand)] = bit(kAccumulatorSlot); break;
      case Op::kSkipIfBitSet: skipWhen(bit(op.operand)); continue;
      case Op::kSkipIfBitClear: skipWhen(!bit(op.operand)); continue;
      case Op::kGoto:
      // `continue` skips the fall-through join at the end of the loop, so a jump only reaches its
      // target.
      case Op::kGotoBack: Join(reaching[op.operand], std::move(path)); continue;
      case Op::kClear: variable(op.operand) = context_.bv_val(0, 32); break;
      case Op::kLoadA: v[A()] = variable(op.operand); break;
      case Op::kLoadANumber: v[A()] = number(); break;
      case Op::kLoadB: v[B()] = variable(op.operand); break;
      case Op::kLoadBNumber: v[B()] = number(); break;
      case Op::kLoadR: v[R()] = variable(op.operand); break;
      case Op::kLoadRNumber: v[R()] = number(); break;
      case Op::kStoreR: variable(op.operand) = v[R()]; break;
      case Op::kSub: {
        // A - B taken exactly: the signed comparison, and the unsigned one for the borrow.
        const z3::expr a = v[A()], b = v[B()];
        v[kZeroSlot] = a == b;
        v[kNegativeSlot] = z3::slt(a, b);
        v[kCarrySlot] = z3::ult(a, b);
        break;
      }
      case Op::kSkipIfLessOrEqual: skipWhen(status || negative); continue;
      case Op::kSkipIfGreaterOrEqual: skipWhen(!negative); continue;
      case Op::kSkipIfGreater:
        // With this fault, equal operands also skip, so tests can check that the soundness check
        // notices.
        skipWhen(fault_ == EncodingFault::kGreaterAsGreaterOrEqual ? !negative
                                                                   : !(status || negative));
        continue;
      case Op::kSkipIfEqual: skipWhen(status); continue;
      case Op::kSkipIfLess: skipWhen(negative); continue;
      case Op::kSkipIfNotEqual: skipWhen(!status); continue;
      // Bit-vector addition wraps: 2147483647 + 1 becomes -2147483648.
      case Op::kInc: variable(op.operand) = variable(op.operand) + 1; break;
      case Op::kAddR: v[R()] = v[A()] + v[B()]; break;
      case Op::kSubR: v[R()] = v[A()] - v[B()]; break;
      case Op::kMulR: v[R()] = v[A()] * v[B()]; break;
      // Division by 0 leaves R; the 32-bit signed division and remainder wrap as the
      // machine's do (-2147483648 / -1 is itself, its remainder 0).
      case Op::kDivR: {
        const z3::expr b = v[B()];
        v[R()] = z3::ite(b == 0, v[R()], v[A()] / b);
        break;
      }
      case Op::kModR: {
        const z3::expr b = v[B()];
        v[R()] = z3::ite(b == 0, v[R()], z3::srem(v[A()], b));
        break;
      }
      // The path leaves the code here; its state joins the others at `end`.
      case Op::kEnd: Join(reaching[end], std::move(path)); continue;
    }
    // Every instruction that does not branch passes its updated path to the next one.
    Join(reaching[i + 1], std::move(path));
  }
  // The result is the merge of all paths that reached the end, each slot chosen by their guards.
  return MachineTerms{std::move(reaching[end]->values)};
}

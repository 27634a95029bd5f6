/* The image interpreter. The loader checks every field, operand and jump once, so the scan
   loop can trust them and check nothing but the watchdog. */
#include "korvane_runtime.h"

#ifdef __AVR__
#include <avr/pgmspace.h>
#if FLASHEND > 0xFFFF
#define KRT_BYTE(address) pgm_read_byte_far(address)
#else
#define KRT_BYTE(address) pgm_read_byte((uint16_t)(address))
#endif
#else
#define KRT_BYTE(address) (*(address))
#endif

#ifdef __AVR__
#define WHY(text) ((const char*)0)
#else
#define WHY(text) (text)
#endif

/* An instruction's index. Where flash has at most 64 KiB, an image holds fewer than 21,846
   instructions, so 16 bits count past the end by the one a skip needs. */
#if defined(__AVR__) && FLASHEND <= 0xFFFF
typedef uint16_t krt_index;
#else
typedef uint32_t krt_index;
#endif

enum operand_kind { OPERAND_NONE, OPERAND_BIT, OPERAND_VARIABLE, OPERAND_CONSTANT, OPERAND_JUMP };

/* Per opcode, in the order of krt_opcode. */
#ifdef __AVR__
static const uint8_t operand_kinds[KRT_OPCODE_COUNT] PROGMEM = {
#define OPERAND_KIND(opcode) pgm_read_byte(&operand_kinds[opcode])
#else
static const uint8_t operand_kinds[KRT_OPCODE_COUNT] = {
#define OPERAND_KIND(opcode) operand_kinds[opcode]
#endif
    OPERAND_BIT,      OPERAND_BIT,  OPERAND_BIT,      OPERAND_BIT,      OPERAND_BIT,
    OPERAND_BIT,      OPERAND_JUMP, OPERAND_VARIABLE, OPERAND_VARIABLE, OPERAND_CONSTANT,
    OPERAND_VARIABLE, OPERAND_CONSTANT, OPERAND_VARIABLE, OPERAND_CONSTANT, OPERAND_VARIABLE,
    OPERAND_NONE,     OPERAND_NONE, OPERAND_NONE,     OPERAND_NONE,     OPERAND_NONE,
    OPERAND_NONE,     OPERAND_NONE, OPERAND_VARIABLE, OPERAND_NONE,     OPERAND_NONE,
    OPERAND_NONE,     OPERAND_NONE, OPERAND_NONE,
};

enum { SLOT_CARRY = 0, SLOT_ZERO = 1, SLOT_NEGATIVE = 2, SLOT_ACCUMULATOR = 5 };

static uint16_t read16(krt_addr at) {
  return (uint16_t)(KRT_BYTE(at) | (uint16_t)KRT_BYTE(at + 1) << 8);
}

static uint32_t read32(krt_addr at) {
  return (uint32_t)read16(at) | (uint32_t)read16(at + 2) << 16;
}

static int fail(krt_error* error, const char* what, uint32_t at) {
  error->what = what;
  error->at = at;
  return 0;
}

uint32_t krt_memory_needed(uint16_t bit_slots, uint16_t variables) {
  return (uint32_t)variables * 4u + ((uint32_t)bit_slots + 7u) / 8u;
}

static int check_code(const krt_machine* m, krt_error* error) {
  /* Per operand kind, the first operand value out of range: one comparison an instruction,
     which keeps the check of a large image within a few milliseconds on the chip. */
  krt_index limits[5];
  uint16_t i;
  krt_addr at = m->code;
  limits[OPERAND_NONE] = 1;
  limits[OPERAND_BIT] = m->bit_slots;
  limits[OPERAND_VARIABLE] = m->variables;
  limits[OPERAND_CONSTANT] = m->constants_count;
  limits[OPERAND_JUMP] = (krt_index)(m->instructions + 1u);
  for (i = 0; i < m->instructions; ++i, at += KRT_INSTRUCTION_SIZE) {
    const uint8_t opcode = KRT_BYTE(at);
    const uint16_t operand = (uint16_t)(KRT_BYTE(at + 1) | (uint16_t)KRT_BYTE(at + 2) << 8);
    if (opcode >= KRT_OPCODE_COUNT) return fail(error, WHY("unknown opcode in instruction"), i);
    if (operand >= limits[OPERAND_KIND(opcode)]) {
      return fail(error, WHY("operand out of range (or where none belongs) in instruction"), i);
    }
  }
  return 1;
}

static int check_io(const krt_machine* m, krt_error* error) {
  uint16_t i;
  krt_addr at = m->io;
  for (i = 0; i < m->io_count; ++i, at += KRT_IO_SIZE) {
    const uint8_t port = KRT_BYTE(at + 2);
    if (read16(at) >= m->bit_slots) return fail(error, WHY("I/O entry names a bit out of range: entry"), i);
    if (port < 'A' || port > 'Z') return fail(error, WHY("I/O entry names no port letter: entry"), i);
    if (KRT_BYTE(at + 3) > 7) return fail(error, WHY("I/O entry names a pin bit above 7: entry"), i);
    if (KRT_BYTE(at + 4) > KRT_IO_OUTPUT) return fail(error, WHY("I/O entry of unknown kind: entry"), i);
  }
  return 1;
}

int krt_load(krt_machine* m, krt_addr image, uint32_t size, void* ram, uint32_t ram_size,
             krt_error* error) {
  uint32_t expected, names, needed, i;
  uint8_t* bytes = (uint8_t*)ram;
  if (size < KRT_HEADER_SIZE) return fail(error, WHY("image shorter than its header: bytes"), size);
#ifdef __AVR__
  /* The image must not wrap around the end of the address space. */
  if (size - 1u > (krt_addr)~(krt_addr)0 - image) return fail(error, WHY("image past the end of flash"), size);
#endif
  if (KRT_BYTE(image) != 'K' || KRT_BYTE(image + 1) != 'V' || KRT_BYTE(image + 2) != 'B' ||
      KRT_BYTE(image + 3) != 'C') {
    return fail(error, WHY("not a byte-code image (no KVBC magic) at byte"), 0);
  }
  if (read16(image + 4) != KRT_VERSION) return fail(error, WHY("image of an unknown version"), read16(image + 4));
  if (read16(image + 6) != KRT_HEADER_SIZE) return fail(error, WHY("header of an unknown size"), read16(image + 6));
  m->cycle_us = read32(image + 8);
  m->instructions = read16(image + 12);
  m->bit_slots = read16(image + 14);
  m->variables = read16(image + 16);
  m->constants_count = read16(image + 18);
  m->io_count = read16(image + 20);
  names = read32(image + 24);
  if (m->bit_slots < KRT_SYSTEM_BITS) return fail(error, WHY("fewer bit slots than the machine's own"), m->bit_slots);
  if (read16(image + 22) != 0) return fail(error, WHY("reserved header field not 0 at byte"), 22);
  expected = KRT_HEADER_SIZE + (uint32_t)m->instructions * KRT_INSTRUCTION_SIZE +
             (uint32_t)m->constants_count * KRT_CONSTANT_SIZE + (uint32_t)m->io_count * KRT_IO_SIZE;
  /* Each part is below 2^16 entries of at most 5 bytes, so `expected` cannot overflow; the
     names' size is compared without adding it. */
  if (expected > size || size - expected != names || read32(image + 28) != size) {
    return fail(error, WHY("section sizes disagree with the image's size of bytes"), size);
  }
  needed = krt_memory_needed(m->bit_slots, m->variables);
  if (needed > ram_size) return fail(error, WHY("image needs more memory than there is: bytes"), needed);
  m->code = image + KRT_HEADER_SIZE;
  m->constants = m->code + (uint32_t)m->instructions * KRT_INSTRUCTION_SIZE;
  m->io = m->constants + (uint32_t)m->constants_count * KRT_CONSTANT_SIZE;
  if (!check_code(m, error) || !check_io(m, error)) return 0;
  for (i = 0; i < needed; ++i) bytes[i] = 0;
  m->vars = (int32_t*)ram;
  m->bits = bytes + (uint32_t)m->variables * 4u;
  m->a = m->b = m->r = 0;
  m->watchdog = (uint32_t)m->instructions + m->instructions / 4u + 1000u;
  m->executed = 0;
  return 1;
}

/* A table, not a shift: the AVR shifts one place per instruction. */
static const uint8_t bit_masks[8] = {1, 2, 4, 8, 16, 32, 64, 128};

static inline int get_bit(const uint8_t* bits, uint16_t slot) {
  return (bits[slot >> 3] & bit_masks[slot & 7u]) != 0;
}

static inline void set_bit(uint8_t* bits, uint16_t slot, int value) {
  if (value) {
    bits[slot >> 3] |= bit_masks[slot & 7u];
  } else {
    bits[slot >> 3] &= (uint8_t)~bit_masks[slot & 7u];
  }
}

int krt_get_bit(const krt_machine* m, uint16_t slot) { return get_bit(m->bits, slot); }

void krt_set_bit(krt_machine* m, uint16_t slot, int value) { set_bit(m->bits, slot, value); }

void krt_io_entry(const krt_machine* m, uint16_t index, uint16_t* slot, uint8_t* port,
                  uint8_t* bit, uint8_t* kind) {
  const krt_addr at = m->io + (krt_index)((krt_index)index * KRT_IO_SIZE);
  *slot = read16(at);
  *port = KRT_BYTE(at + 2);
  *bit = KRT_BYTE(at + 3);
  *kind = KRT_BYTE(at + 4);
}

static int32_t constant(const krt_machine* m, uint16_t index) {
  return (int32_t)read32(m->constants + (krt_index)((krt_index)index * KRT_CONSTANT_SIZE));
}

int krt_scan(krt_machine* m) {
  /* `pc` may pass the end by one (a skip at the last instruction): any pc >= instructions
     ends the scan. */
  krt_index pc = 0;
  uint32_t executed = 0;
  int32_t a = m->a, b = m->b, r = m->r;
  uint8_t* const bits = m->bits;
  int ok = 1;
  while (pc < m->instructions) {
    const krt_addr at = m->code + (krt_index)(pc * KRT_INSTRUCTION_SIZE);
    const uint8_t opcode = KRT_BYTE(at);
    const uint16_t x = read16(at + 1);
    ++executed;
    ++pc;
    switch (opcode) {
      case KRT_SET_BIT: set_bit(bits, x, 1); break;
      case KRT_CLEAR_BIT: set_bit(bits, x, 0); break;
      case KRT_GET_BIT: set_bit(bits, SLOT_ACCUMULATOR, get_bit(bits, x)); break;
      case KRT_PUT_BIT: set_bit(bits, x, get_bit(bits, SLOT_ACCUMULATOR)); break;
      case KRT_SKIP_IF_BIT_SET: pc += (krt_index)get_bit(bits, x); break;
      case KRT_SKIP_IF_BIT_CLEAR: pc += 1u - (krt_index)get_bit(bits, x); break;
      case KRT_GOTO:
        if (x < pc && executed > m->watchdog) {
          ok = 0;
          pc = m->instructions;
          break;
        }
        pc = x;
        break;
      case KRT_CLEAR: m->vars[x] = 0; break;
      case KRT_LOAD_A: a = m->vars[x]; break;
      case KRT_LOAD_A_CONST: a = constant(m, x); break;
      case KRT_LOAD_B: b = m->vars[x]; break;
      case KRT_LOAD_B_CONST: b = constant(m, x); break;
      case KRT_LOAD_R: r = m->vars[x]; break;
      case KRT_LOAD_R_CONST: r = constant(m, x); break;
      case KRT_STORE_R: m->vars[x] = r; break;
      case KRT_SUB:
        /* A - B taken exactly: its sign is the signed comparison, the carry the unsigned one. */
        set_bit(bits, SLOT_ZERO, a == b);
        set_bit(bits, SLOT_NEGATIVE, a < b);
        set_bit(bits, SLOT_CARRY, (uint32_t)a < (uint32_t)b);
        break;
      case KRT_SKIP_IF_LE:
        pc += (krt_index)(get_bit(bits, SLOT_ZERO) | get_bit(bits, SLOT_NEGATIVE));
        break;
      case KRT_SKIP_IF_GE: pc += 1u - (krt_index)get_bit(bits, SLOT_NEGATIVE); break;
      case KRT_SKIP_IF_GT:
        pc += 1u - (krt_index)(get_bit(bits, SLOT_ZERO) | get_bit(bits, SLOT_NEGATIVE));
        break;
      case KRT_SKIP_IF_EQ: pc += (krt_index)get_bit(bits, SLOT_ZERO); break;
      case KRT_SKIP_IF_LT: pc += (krt_index)get_bit(bits, SLOT_NEGATIVE); break;
      case KRT_SKIP_IF_NE: pc += 1u - (krt_index)get_bit(bits, SLOT_ZERO); break;
      case KRT_INC: m->vars[x] = (int32_t)((uint32_t)m->vars[x] + 1u); break;
      case KRT_ADD_R: r = (int32_t)((uint32_t)a + (uint32_t)b); break;
      case KRT_SUB_R: r = (int32_t)((uint32_t)a - (uint32_t)b); break;
      case KRT_MUL_R: r = (int32_t)((uint32_t)a * (uint32_t)b); break;
      case KRT_DIV_R:
        /* By 0: R stays. INT32_MIN / -1 wraps to itself instead of trapping. */
        if (b != 0) r = b == -1 ? (int32_t)(0u - (uint32_t)a) : a / b;
        break;
      case KRT_MOD_R:
        if (b != 0) r = b == -1 ? 0 : a % b;
        break;
      default:
        /* The loader refuses every other opcode. */
        pc = m->instructions;
        break;
    }
  }
  m->a = a;
  m->b = b;
  m->r = r;
  m->executed = executed;
  return ok && executed <= m->watchdog;
}

/* The byte-code image interpreter: loads an image (checking all of it before anything runs)
   and runs its scans over memory the caller gives. Portable C99, no heap, no library calls. */
#ifndef KORVANE_RUNTIME_H
#define KORVANE_RUNTIME_H

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Where the image lives. On the AVR it stays in flash and is read byte by byte; a host reads
   it from memory. */
#ifdef __AVR__
#include <avr/io.h>
#if FLASHEND > 0xFFFF
typedef uint32_t krt_addr;
#else
typedef uint16_t krt_addr;
#endif
#else
typedef const uint8_t* krt_addr;
#endif

enum {
  KRT_VERSION = 1,
  KRT_HEADER_SIZE = 32,
  KRT_INSTRUCTION_SIZE = 3, /* opcode, 16-bit operand */
  KRT_CONSTANT_SIZE = 4,
  KRT_IO_SIZE = 5,          /* bit slot (16), port letter, bit, kind */
  KRT_SYSTEM_BITS = 6       /* carry, zero, negative, mcr, rung top, accumulator */
};

/* The image's instructions; the operand is a bit slot, a variable, a constant's index, an
   instruction index or nothing (0), as the opcode says. */
enum krt_opcode {
  KRT_SET_BIT, KRT_CLEAR_BIT, KRT_GET_BIT, KRT_PUT_BIT, KRT_SKIP_IF_BIT_SET,
  KRT_SKIP_IF_BIT_CLEAR, KRT_GOTO, KRT_CLEAR, KRT_LOAD_A, KRT_LOAD_A_CONST, KRT_LOAD_B,
  KRT_LOAD_B_CONST, KRT_LOAD_R, KRT_LOAD_R_CONST, KRT_STORE_R, KRT_SUB, KRT_SKIP_IF_LE,
  KRT_SKIP_IF_GE, KRT_SKIP_IF_GT, KRT_SKIP_IF_EQ, KRT_SKIP_IF_LT, KRT_SKIP_IF_NE, KRT_INC,
  KRT_ADD_R, KRT_SUB_R, KRT_MUL_R, KRT_DIV_R, KRT_MOD_R,
  KRT_OPCODE_COUNT
};

enum krt_io_kind { KRT_IO_INPUT = 0, KRT_IO_OUTPUT = 1 };

/* Why an image was refused, and where: a byte offset in the image, or an instruction's index
   for a fault of the code. On the AVR `what` is null: its texts would take RAM. */
typedef struct {
  const char* what;
  uint32_t at;
} krt_error;

typedef struct {
  krt_addr code, constants, io;
  uint16_t instructions, bit_slots, variables, constants_count, io_count;
  uint32_t cycle_us;
  uint8_t* bits;     /* packed, slot s at bits[s / 8] bit s % 8 */
  int32_t* vars;
  int32_t a, b, r;
  uint32_t watchdog; /* the most instructions a scan may run */
  uint32_t executed; /* by the last scan */
} krt_machine;

/* Bytes of memory an image's bits and variables need, from its header alone. */
uint32_t krt_memory_needed(uint16_t bit_slots, uint16_t variables);

/* Checks the `size` bytes at `image` completely and readies `m` to run them over `ram`
   (`ram_size` bytes, aligned for int32_t), every bit and variable 0. Returns 1, or 0 with
   `error` set; nothing outside the image and `ram` is read or written either way. */
int krt_load(krt_machine* m, krt_addr image, uint32_t size, void* ram, uint32_t ram_size,
             krt_error* error);

/* Runs one scan. Returns 1, or 0 when the scan ran more instructions than the watchdog
   allows (checked at each backward jump and at the end); the memory is then as it left it. */
int krt_scan(krt_machine* m);

int krt_get_bit(const krt_machine* m, uint16_t slot);
void krt_set_bit(krt_machine* m, uint16_t slot, int value);

/* The I/O entry `index` (< io_count): its bit slot, port letter, bit and kind. */
void krt_io_entry(const krt_machine* m, uint16_t index, uint16_t* slot, uint8_t* port,
                  uint8_t* bit, uint8_t* kind);

#ifdef __cplusplus
}
#endif
#endif

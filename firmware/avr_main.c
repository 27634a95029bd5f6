/* The firmware's main on an AVR chip: finds the settings block and the image that
   korvane-compile placed right after this program in flash, then runs one scan per timer
   period: inputs read from their pins, the scan, outputs written to their pins, the watchdog
   fed. A scan that loops (or an image the loader refuses) stops feeding the watchdog. */
#include <avr/io.h>
#include <avr/pgmspace.h>
#include <avr/wdt.h>
#include <stdint.h>

#include "korvane_runtime.h"

/* Room for the program's bits and variables: the RAM the runtime's own data and its stack
   leave. The build reads this array's size from the compiled firmware. The loader clears
   what a program uses, so the start-up code need not clear it all (most of a millisecond). */
#define KRT_RESERVED_RAM 256
int32_t krt_arena[((RAMEND - RAMSTART + 1) - KRT_RESERVED_RAM) / 4]
    __attribute__((section(".noinit")));

/* The end of this program's flash (code and initial data), from the linker. */
extern const char __data_load_end[];

typedef struct {
  uint16_t pin, ddr, port; /* data-space addresses; 0: no such port */
} port_registers;

#define PORT_ROW(x) {(uint16_t)&PIN##x, (uint16_t)&DDR##x, (uint16_t)&PORT##x}
#define NO_PORT {0, 0, 0}

static const port_registers ports[] PROGMEM = {
#ifdef PORTA
    PORT_ROW(A),
#else
    NO_PORT,
#endif
#ifdef PORTB
    PORT_ROW(B),
#else
    NO_PORT,
#endif
#ifdef PORTC
    PORT_ROW(C),
#else
    NO_PORT,
#endif
#ifdef PORTD
    PORT_ROW(D),
#else
    NO_PORT,
#endif
#ifdef PORTE
    PORT_ROW(E),
#else
    NO_PORT,
#endif
#ifdef PORTF
    PORT_ROW(F),
#else
    NO_PORT,
#endif
#ifdef PORTG
    PORT_ROW(G),
#else
    NO_PORT,
#endif
};

#define PORT_COUNT (sizeof ports / sizeof ports[0])

static volatile uint8_t* reg(uint8_t port, uint8_t which) {
  const uint16_t* row = (const uint16_t*)&ports[port - 'A'];
  return (volatile uint8_t*)pgm_read_word(row + which);
}

static void halt(void) {
  for (;;) {
  }
}

/* Every I/O entry names a port of this chip; an entry for another chip's port is refused. */
static int ports_exist(const krt_machine* m) {
  uint16_t i, slot;
  uint8_t port, bit, kind;
  for (i = 0; i < m->io_count; ++i) {
    krt_io_entry(m, i, &slot, &port, &bit, &kind);
    if (port < 'A' || (uint8_t)(port - 'A') >= PORT_COUNT || reg(port, 0) == 0) return 0;
  }
  return 1;
}

static void set_up_pins(const krt_machine* m) {
  uint16_t i, slot;
  uint8_t port, bit, kind;
  for (i = 0; i < m->io_count; ++i) {
    krt_io_entry(m, i, &slot, &port, &bit, &kind);
    *reg(port, 2) &= (uint8_t)~(1u << bit); /* an output starts low, an input without pull-up */
    if (kind == KRT_IO_OUTPUT) {
      *reg(port, 1) |= (uint8_t)(1u << bit);
    } else {
      *reg(port, 1) &= (uint8_t)~(1u << bit);
    }
  }
}

static void transfer(krt_machine* m, uint8_t direction) {
  uint16_t i, slot;
  uint8_t port, bit, kind;
  for (i = 0; i < m->io_count; ++i) {
    krt_io_entry(m, i, &slot, &port, &bit, &kind);
    if (kind != direction) continue;
    if (kind == KRT_IO_INPUT) {
      krt_set_bit(m, slot, (*reg(port, 0) >> bit) & 1u);
    } else if (krt_get_bit(m, slot)) {
      *reg(port, 2) |= (uint8_t)(1u << bit);
    } else {
      *reg(port, 2) &= (uint8_t)~(1u << bit);
    }
  }
}

#if FLASHEND > 0xFFFF
#define FLASH_BYTE(address) pgm_read_byte_far(address)
#else
#define FLASH_BYTE(address) pgm_read_byte((uint16_t)(address))
#endif

int main(void) {
  krt_machine machine;
  krt_error error;
  const uint32_t settings = ((uint32_t)(uint16_t)__data_load_end + 1u) & ~1ul;
  const uint32_t image = settings + 8u;
  uint32_t size;
  uint16_t compare;
  uint8_t clock_select, watchdog;

  wdt_disable();
#ifdef JTD
  /* The JTAG interface holds port pins; two writes within four cycles give them back. */
  MCUCSR |= (1 << JTD);
  MCUCSR |= (1 << JTD);
#endif
  if (FLASH_BYTE(settings) != 'K' || FLASH_BYTE(settings + 1) != 'S') halt();
  clock_select = FLASH_BYTE(settings + 2);
  watchdog = FLASH_BYTE(settings + 3);
  compare = (uint16_t)(FLASH_BYTE(settings + 4) | (uint16_t)FLASH_BYTE(settings + 5) << 8);
  size = (uint32_t)FLASH_BYTE(image + 28) | (uint32_t)FLASH_BYTE(image + 29) << 8 |
         (uint32_t)FLASH_BYTE(image + 30) << 16 | (uint32_t)FLASH_BYTE(image + 31) << 24;
  if (size > (uint32_t)FLASHEND + 1u - image) halt();
  if (!krt_load(&machine, image, size, krt_arena, sizeof krt_arena, &error)) halt();
  if (!ports_exist(&machine)) halt();
  set_up_pins(&machine);

  wdt_enable(watchdog);
  OCR1A = compare;
  TCCR1A = 0;
  TCCR1B = (uint8_t)((1 << WGM12) | (clock_select & 7u));
  TIFR = (1 << OCF1A);
  for (;;) {
    transfer(&machine, KRT_IO_INPUT);
    if (!krt_scan(&machine)) halt();
    transfer(&machine, KRT_IO_OUTPUT);
    /* Waiting for the next period feeds the watchdog: it times the scan, not the wait. The
       scan runs without a watchdog reset of its own, which test harnesses rely on to see
       where a scan ends. */
    while (!(TIFR & (1 << OCF1A))) wdt_reset();
    TIFR = (1 << OCF1A);
  }
}

#!/usr/bin/env bash
# Compiler mode streams the 2.0 text into its file: blocks nested 1,000 deep make a text far
# larger than the program (every line indented by its depth), and it is written under an
# address-space limit smaller than the text itself. Read back, it gives the same listing.
source "$(dirname "$0")/lib.sh"

if [[ ${KORVANE_SANITIZED:-OFF} == ON ]]; then
  echo "skipped: the sanitizers reserve far more address space than the limit tested here"
  exit 77
fi

rung() {
  echo RUNG
  yes SERIES | head -n 1000
  echo "CONTACTS Xa 0"
  yes END | head -n 1000
  printf 'COIL Yb 0 0 0\nEND\n'
}
{
  printf 'Korvane0.1\nMICRO=Atmel AVR ATmega8 28-PDIP\nIO LIST\nXa at 2\nYb at 14\nEND\nPROGRAM\n'
  for ((i = 0; i < 10; i++)); do rung; done
} > deep.ld

limit_kib=30000
run_limited "$limit_kib" -o deep.lst --ld2=deep.ld2 deep.ld
check "under a limit of $limit_kib KiB: exit code 0 (got $rc: $(head -c 200 err))" test "$rc" -eq 0
size=$(wc -c < deep.ld2)
echo "program $(wc -c < deep.ld) bytes; 2.0 text $size bytes"
check "the 2.0 text is larger than the whole limit" test "$size" -gt $((limit_kib * 1024))
timeout 300 "$binary" -o back.lst deep.ld2 </dev/null 2>err
check "read back: exit code 0" test $? -eq 0
check "read back: the same listing" cmp -s back.lst deep.lst
finish

#!/usr/bin/env bash
# Listings written to cost much: korvane-sim's memory follows a listing's length, not the
# storage numbers it names, and a listing that loops is stopped by the watchdog within its
# first scans, not after millions of backward jumps.
source "$(dirname "$0")/lib.sh"
sim="$(dirname "$binary")/korvane-sim"

table() {
  printf '\n;=== Bits Table ===\n; $carry = vmStatus:#Carry\n; $zero = vmStatus:#Zero\n'
  printf '; $negative = vmStatus:#Neg\n; $mcr = vmSysBits:#Mcr\n; $rung_top = vmSysBits:#RungTop\n'
  printf '; $Bit = vmSysBits:#Bit\n'
}

# Two bits of storage far apart; 64 MiB of address space beyond what the program needs to start
# would not hold a table sized by their numbers.
{
  printf 'vmSetBit $Bits33554439:#7 ; \nvmGetBit $Bits33554439:#7 ; \n'
  printf 'vmPutBit $Bits999999999999999:#7 ; \n'
  table
  printf '; far = $Bits33554439:#7\n; farther = $Bits999999999999999:#7\n'
} > far.lst
printf '0 expect farther=1\n' > far.stim
if [[ ${KORVANE_SANITIZED:-OFF} == ON ]]; then
  echo "skipped: address-space limits under the sanitizers"
else
  start_kib=$( (ulimit -v 65536 && "$sim" --scans 1 far.lst far.stim >/dev/null 2>err); echo $?)
  check "far storage numbers run in 64 MiB of address space (exit $start_kib: $(head -c 200 err))" \
    test "$start_kib" -eq 0
fi

# A loop of 10,000 instructions that never ends: stopped in its first scan, at the first
# backward jump past the default watchdog (the listing's length, a quarter more and 1,000).
{
  printf 'Loop: vmSetBit $Bits0:#0 ; \n'
  for ((i = 1; i < 9999; i++)); do printf 'vmClearBit $Bits0:#0 ; \n'; done
  printf 'vmGoto Loop ; \n'
  table
  printf '; flag = $Bits0:#0\n'
} > loop.lst
timeout 60 "$sim" --scans 1000 loop.lst >out 2>err
rc=$?
check "the looping listing ends with 1 (got $rc)" test "$rc" -eq 1
check "the watchdog stops scan 0 after two passes of the loop: $(cat err)" \
  grep -q "the watchdog stopped scan 0: it ran 20000 instructions, more than the 13500 a scan may run, when it jumped back at listing line 10000; the code loops" err
finish

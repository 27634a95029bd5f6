#!/usr/bin/env bash
# korvane-sim out of memory at every stage (compiling the program, reading the stimulus,
# running), by raising an address-space limit step by step until the run succeeds: each run
# that starts either succeeds or says "korvane-sim: PROGRAM: out of memory" and exits with 1,
# and the waveform file is either its old content or complete. Only below the first such
# limit may the message lack the name: there the process's first allocation failed, before
# its arguments were read.
source "$(dirname "$0")/lib.sh"
sim="$(dirname "$binary")/korvane-sim"

if [[ ${KORVANE_SANITIZED:-OFF} == ON ]]; then
  echo "skipped: the sanitizers reserve far more address space than any limit tested here"
  exit 77
fi

{
  printf 'Korvane0.1\nCYCLE=10000\nPROGRAM\n'
  for ((i = 0; i < 5000; ++i)); do
    printf 'RUNG\n    CONTACTS Xin%d 0\n    TON Tdelay%d 20000\n    COIL Yout%d 0 0 0\nEND\n' "$i" "$i" "$i"
  done
} > motor.ld
for ((i = 0; i < 5000; ++i)); do printf '%d Xin%d=1\n' "$i" "$i"; done > motor.stim
printf '%d expect Yout4999=1\n' 5002 >> motor.stim
run_sim() {  # KIB: the run under that limit; sets rc
  (ulimit -v "$1" && exec timeout 300 "$sim" --vcd wave.vcd motor.ld motor.stim </dev/null >/dev/null 2>err)
  rc=$?
}
run_sim 4000000
check "reference run ends with 0" test "$rc" -eq 0
mv wave.vcd wave.vcd.ref

not_started=0 unnamed=0 refused=0 succeeded=0
for ((limit_kib = 8000; limit_kib <= 400000; limit_kib += 2000)); do
  printf 'old wave\n' > wave.vcd
  run_sim "$limit_kib"
  at="limit $limit_kib KiB"
  if ((rc == 127)) && grep -q -e 'error while loading shared libraries' -e 'cannot allocate TLS' err; then
    not_started=$((not_started + 1))
  elif ((rc == 0)); then
    succeeded=1
    check "$at: success writes the waveform completely" cmp -s wave.vcd wave.vcd.ref
    break
  elif ((rc == 1 && refused == 0)) && [[ $(cat err) == 'korvane-sim: out of memory' ]]; then
    unnamed=$((unnamed + 1))
  elif ((rc == 1)) && [[ $(tail -n 1 err) == 'korvane-sim: motor.ld: out of memory' ]]; then
    refused=$((refused + 1))
    [[ $(cat wave.vcd) == 'old wave' ]] || cmp -s wave.vcd wave.vcd.ref ||
      fail "$at: the waveform is neither old nor complete"
  else
    fail "$at: exit code $rc, standard error ends with: $(tail -n 2 err)"
  fi
done
check "some run succeeded" test "$succeeded" -eq 1
check "some runs ran out of memory and said so, naming the program ($refused)" test "$refused" -gt 0
echo "($not_started limits too small to start, $unnamed too small for a first allocation)"
check "no temporary left" no_temporaries
finish

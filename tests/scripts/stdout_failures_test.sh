#!/usr/bin/env bash
# Standard output that stops taking bytes (a reader that went away, a full disk, a closed
# descriptor) ends korvane-sim's run at once, with one message and exit 1, however long the
# run was meant to be; korvane-compile says it once however many outputs were meant for it.
source "$(dirname "$0")/lib.sh"
sim="$(dirname "$binary")/korvane-sim"

printf 'Korvane0.1\nPROGRAM\nRUNG\nCONTACTS Xa 0\nCOIL Yb 0 0 0\nEND\n' > p.ld
cp p.ld q.ld
{
  printf 'Korvane0.1\nPROGRAM\n'
  for i in $(seq 20000); do printf 'RUNG\nCONTACTS Xa 0\nTON Tt%d 100000\nCOIL Yb%d 0 0 0\nEND\n' "$i" "$i"; done
} > big.ld

# A run of 60000 minutes at 10 ms a scan is 3.6e8 scans: only stopping at the first failed
# write ends it within the timeout.
# name # command (its standard error into err) # the one line expected on standard error
cases=(
  "sim, reader gone#timeout 60 \"\$sim\" --for 60000min --trace all p.ld 2>err | head -c 10 >/dev/null#korvane-sim: error: cannot write standard output: Broken pipe"
  "sim, disk full#timeout 60 \"\$sim\" --for 60000min --trace all p.ld 2>err >/dev/full#korvane-sim: error: cannot write standard output: No space left on device"
  "sim, stdout closed#timeout 60 \"\$sim\" --for 60000min --trace all p.ld 2>err >&-#korvane-sim: error: cannot write standard output: Bad file descriptor"
  "sim, stdout closed, no row after the first#timeout 60 \"\$sim\" --for 60000min p.ld 2>err >&-#korvane-sim: error: cannot write standard output: Bad file descriptor"
  "compile, two diagrams#\"\$binary\" --diagram p.ld q.ld 2>err >/dev/full#korvane-compile: error: cannot write standard output: No space left on device"
  "compile, two listings#\"\$binary\" p.ld q.ld 2>err >/dev/full#korvane-compile: error: cannot write standard output: No space left on device"
  "compile, listing written as made, reader gone#\"\$binary\" big.ld 2>err | head -c 10 >/dev/null#korvane-compile: error: cannot write standard output: Broken pipe"
  "compile, two cross-references#\"\$binary\" --check --xref p.ld q.ld 2>err >/dev/full#korvane-compile: error: cannot write standard output: No space left on device"
)
for case in "${cases[@]}"; do
  IFS="#" read -r name command want_err <<<"$case"
  rm -f err
  eval "$command; rc=\${PIPESTATUS[0]}"
  check "$name: exit code $rc is 1 (124: it ran on)" test "$rc" -eq 1
  check "$name: one message on standard error" test "$(cat err)" = "$want_err"
done
finish

#!/usr/bin/env bash
# Out of memory is one input's failure, not the batch's: under address-space limits raised
# step by step, a large first input runs out of memory, is reported by name, and the small
# second input is still compiled once the first has given its memory back. Every output is
# absent or complete, and no temporary is left.
source "$(dirname "$0")/lib.sh"

if [[ ${KORVANE_SANITIZED:-OFF} == ON ]]; then
  echo "skipped: the sanitizers reserve far more address space than any limit tested here"
  exit 77
fi

# 60,000 rungs of timers in a chain, which compiler mode compiles without an error.
awk 'BEGIN { print "Korvane0.1"; print "PROGRAM"
  for (i = 0; i < 60000; i++) {
    print "RUNG"; print "    CONTACTS Rstep" i " 0"; print "    TON Tstep" i " 1000"
    print "    COIL Rstep" i + 1 " 0 0 0"; print "END"
  } }' > big.ld
printf 'Korvane0.1\r\nPROGRAM\r\nRUNG\r\n    CONTACTS Xa 0\r\n    COIL Yb 0 0 0\r\nEND\r\n' > small.ld
mkdir ref out
timeout 300 "$binary" -w -d ref big.ld small.ld </dev/null >/dev/null 2>ref.err
check "reference run ends with 0" test $? -eq 0

complete_or_absent() {
  local file
  for file in big.lst big.ld2 small.lst small.ld2; do
    [[ ! -e out/$file ]] || cmp -s "out/$file" "ref/$file" || return 1
  done
}

not_started=0 both_failed=0 one_failed=0 succeeded=0
for ((limit_kib = 4000; limit_kib <= 1000000; limit_kib += 2000)); do
  rm -f out/*
  if ! run_limited "$limit_kib" -w -d out big.ld small.ld; then
    not_started=$((not_started + 1))
  elif ((rc == 0)); then
    succeeded=1
    check "$at: success writes every file completely" eval 'cmp -s out/big.lst ref/big.lst && cmp -s out/small.ld2 ref/small.ld2'
    break
  elif ((rc == 1)) && [[ $(head -n 1 err) == 'korvane-compile: big.ld: out of memory' ]]; then
    if cmp -s out/small.lst ref/small.lst && cmp -s out/small.ld2 ref/small.ld2 && (($(wc -l < err) == 1)); then
      one_failed=$((one_failed + 1))
    else
      both_failed=$((both_failed + 1))
    fi
  elif ((rc == 1)) && [[ $(tail -n 1 err) == *'out of memory' ]]; then
    both_failed=$((both_failed + 1))
  else
    fail "$at: exit code $rc, standard error: $(head -c 300 err)"
  fi
  complete_or_absent || fail "$at: an output file is neither absent nor complete"
  no_temporaries || { fail "$at: a temporary was left"; rm -f ./korvane-tmp-* out/korvane-tmp-*; }
  [[ -z $(echo out/korvane-tmp-*) ]] || { fail "$at: a temporary was left in out/"; rm -f out/korvane-tmp-*; }
done
echo "runs: $not_started could not start, $both_failed without any output," \
  "$one_failed with the first input out of memory and the second compiled"
check "some run reached the end" test "$succeeded" -eq 1
check "some run compiled the second input after the first ran out of memory" test "$one_failed" -gt 0
finish

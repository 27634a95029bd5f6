#!/usr/bin/env bash
# korvane-sim out of memory: under address-space limits raised step by step, a run writing the
# page of a large program either succeeds or says, in its own name, that it ran out of memory
# ("korvane-sim: big.ld: out of memory" while compiling the program) and exits with 1; its
# page is then absent or complete, and no temporary is left.
source "$(dirname "$0")/lib.sh"
sim="$(dirname "$binary")/korvane-sim"

if [[ ${KORVANE_SANITIZED:-OFF} == ON ]]; then
  echo "skipped: the sanitizers reserve far more address space than any limit tested here"
  exit 77
fi

# 5,000 rungs of timers in a ring, which compiles without a warning.
awk 'BEGIN { print "Korvane0.1"; print "PROGRAM"; n = 5000
  for (i = 0; i < n; i++) {
    print "RUNG"; print "    CONTACTS Rstep" (i == 0 ? n : i) " 0"; print "    TON Tstep" i " 100000"
    print "    COIL Rstep" i + 1 " 0 0 0"; print "END"
  } }' > big.ld
timeout 300 "$sim" --scans 2 --html=ref.html big.ld </dev/null >ref.out 2>ref.err
check "reference run ends with 0 and says nothing on standard error" test $? -eq 0 -a ! -s ref.err

not_started=0 out_of_memory=0 succeeded=0
for ((limit_kib = 4000; limit_kib <= 1000000; limit_kib += 2000)); do
  rm -f page.html
  if ! binary=$sim run_limited "$limit_kib" --scans 2 --html=page.html big.ld; then
    not_started=$((not_started + 1))
  elif ((rc == 0)); then
    succeeded=1
    check "$at: success writes the page completely" cmp -s page.html ref.html
    break
  elif ((rc == 1)) && [[ $(cat err) == 'korvane-sim: out of memory' || $(cat err) == 'korvane-sim: big.ld: out of memory' ]]; then
    out_of_memory=$((out_of_memory + 1))
    [[ ! -e page.html ]] || cmp -s page.html ref.html || fail "$at: the page is neither absent nor complete"
  else
    fail "$at: exit code $rc, standard error: $(head -c 300 err)"
  fi
  no_temporaries || { fail "$at: a temporary was left: $(echo *.tmp-*)"; rm -f ./*.tmp-*; }
done
echo "runs: $not_started could not start, $out_of_memory out of memory"
check "some run reached the end" test "$succeeded" -eq 1
check "some run ran out of memory and said so in korvane-sim's name" test "$out_of_memory" -gt 0
finish

#!/usr/bin/env bash
# Runs out of memory at every stage of a run by raising an address-space limit step by step,
# from where the binary cannot start to where the run succeeds. Each run that starts either
# succeeds or says "out of memory" and exits with 1; an output file is never replaced by
# anything but the complete program.
source "$(dirname "$0")/lib.sh"

if [[ ${KORVANE_SANITIZED:-OFF} == ON ]]; then
  echo "skipped: the sanitizers reserve far more address space than any limit tested here"
  exit 77
fi

"$genprog" 100000 > blink.ld 2>/dev/null
timeout 300 "$binary" </dev/null >/dev/null 2>ref.err
check "reference run ends with 0" test $? -eq 0
mv Test.ld Test.ld.ref
mv blink.ld2 blink.ld2.ref

not_started=0 refused=0 after_writing=0 succeeded=0
for ((limit_kib = 4000; limit_kib <= 1000000; limit_kib += 500)); do
  plant_old_outputs
  if ! run_limited "$limit_kib"; then
    not_started=$((not_started + 1))
  elif ((rc == 0)); then
    succeeded=1
    check "$at: success writes both files completely" \
      eval 'cmp -s Test.ld Test.ld.ref && cmp -s blink.ld2 blink.ld2.ref'
    break
  elif ((rc == 1)) && [[ $(tail -n 1 err) == 'korvane-compile: out of memory' ]] &&
    [[ -z $(grep -v -x -F -f ref.err err | grep -v -x 'korvane-compile: out of memory') ]]; then
    if is_old Test.ld && is_old blink.ld2; then
      refused=$((refused + 1))
    else
      after_writing=$((after_writing + 1))
    fi
  else
    fail "$at: exit code $rc, standard error: $(head -c 300 err)"
  fi
  old_or_complete || fail "$at: an output file is neither old nor complete"
  no_temporaries || { fail "$at: a temporary was left: $(echo korvane-tmp-*)"; rm -f ./korvane-tmp-*; }
done
echo "runs: $not_started could not start, $refused out of memory before writing," \
  "$after_writing out of memory after writing"
check "some run reached the end" test "$succeeded" -eq 1
check "some run ran out of memory before writing, and the old files stayed" test "$refused" -gt 0
finish

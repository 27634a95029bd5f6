#!/usr/bin/env bash
# A closed standard stream never lets a file of ours take its descriptor: both outputs are
# byte-identical to a normal run's, and a closed standard output is reported as a failed write.
source "$(dirname "$0")/lib.sh"

"$genprog" 100000 > blink.ld 2>/dev/null
timeout 300 "$binary" </dev/null >ref.out 2>ref.err
ref_rc=$?
cp Test.ld Test.ld.ref
cp blink.ld2 blink.ld2.ref
check "reference run ends with 0" test "$ref_rc" -eq 0

# name | redirections | expected exit code | expected standard error
cases=(
  "stdout closed|>&-|1|ref.err+korvane-compile: cannot write standard output: Bad file descriptor"
  "stderr closed|2>&-|0|"
  "stdin closed|<&-|0|ref.err"
  "all closed|<&- >&- 2>&-|1|"
)
for case in "${cases[@]}"; do
  IFS='|' read -r name redirections want_rc want_err <<<"$case"
  plant_old_outputs
  rm -f out err
  # stdin, stdout and stderr start as /dev/null, out and err; the case then closes some.
  eval "timeout 300 \"\$binary\" </dev/null >out 2>err $redirections"
  rc=$?
  check "$name: exit code $rc is $want_rc" test "$rc" -eq "$want_rc"
  check "$name: Test.ld identical to the normal run's" cmp -s Test.ld Test.ld.ref
  check "$name: blink.ld2 identical to the normal run's" cmp -s blink.ld2 blink.ld2.ref
  check "$name: no temporary left" no_temporaries
  if [[ " $redirections " != *' >&- '* ]]; then
    check "$name: listing identical to the normal run's" cmp -s out ref.out
  fi
  case $want_err in
    ref.err) check "$name: standard error as in the normal run" cmp -s err ref.err ;;
    ref.err+*)
      { cat ref.err; echo "${want_err#ref.err+}"; } > want.err
      check "$name: standard error reports the failed write" cmp -s err want.err ;;
  esac
done
finish

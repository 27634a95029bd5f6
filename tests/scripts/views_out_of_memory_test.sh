#!/usr/bin/env bash
# The views out of memory: under address-space limits raised step by step, korvane-sim writing
# the page of a large program's run, and korvane-compile writing its text diagram and page,
# either succeed or say, in their own name, that they ran out of memory ("korvane-sim:
# big.ld: out of memory" while it compiles the program) and exit with 1. Every view is then
# absent or complete, never cut short, and no temporary is left.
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

# views_under_limits TOOL "OUTPUT..." ARGS...: TOOL run on ARGS, in out/, under rising limits;
# each OUTPUT compared with the one of a run without a limit, in ref/.
views_under_limits() {
  local tool=$1 outputs=$2 name file rc_ref
  name=$(basename "$tool")
  shift 2
  rm -rf ref out && mkdir ref out && cp big.ld ref/ && cp big.ld out/
  (cd ref && exec timeout 300 "$tool" "$@" </dev/null >/dev/null 2>err)
  rc_ref=$?
  check "$name: the run without a limit ends with 0 and says nothing on standard error" \
    test "$rc_ref" -eq 0 -a ! -s ref/err
  cd out
  local not_started=0 out_of_memory=0 succeeded=0
  for ((limit_kib = 4000; limit_kib <= 1000000; limit_kib += 2000)); do
    for file in $outputs; do rm -f "$file"; done
    if ! binary=$tool run_limited "$limit_kib" "$@"; then
      not_started=$((not_started + 1))
    elif ((rc == 0)); then
      succeeded=1
      for file in $outputs; do check "$name, $at: success writes $file completely" cmp -s "$file" "../ref/$file"; done
      break
    elif ((rc == 1)) && [[ $(cat err) == "$name: out of memory" || $(cat err) == "$name: big.ld: out of memory" ]]; then
      out_of_memory=$((out_of_memory + 1))
      for file in $outputs; do
        [[ ! -e $file ]] || cmp -s "$file" "../ref/$file" || fail "$name, $at: $file is neither absent nor complete"
      done
    else
      fail "$name, $at: exit code $rc, standard error: $(head -c 300 err)"
    fi
    no_temporaries || { fail "$name, $at: a temporary was left: $(echo *.tmp-*)"; rm -f ./*.tmp-*; }
  done
  cd ..
  echo "$name: $not_started runs could not start, $out_of_memory ran out of memory"
  check "$name: some run reached the end" test "$succeeded" -eq 1
  check "$name: some run ran out of memory and said so in its own name" test "$out_of_memory" -gt 0
}

views_under_limits "$sim" page.html --scans 2 --html=page.html big.ld
views_under_limits "$binary" "diagram.txt page.html" --diagram=diagram.txt --html=page.html big.ld
finish

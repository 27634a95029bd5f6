#!/usr/bin/env bash
# A run ended by SIGTERM, SIGHUP or SIGINT while it writes the 2.0 files removes its
# temporaries and dies of that signal; each output is either the old file or the complete new
# one. The signal is sent as soon as a temporary appears.
source "$(dirname "$0")/lib.sh"

# One 40 MB comment: loaded quickly, written slowly enough to be caught in the middle.
{
  printf 'Korvane0.1\r\nPROGRAM\r\nRUNG\r\nCOMMENT '
  head -c 40000000 /dev/zero | tr '\0' c
  printf '\r\nCONTACTS Xa 0\r\nCOIL Yb 0 0 0\r\nEND\r\n'
} > blink.ld
timeout 300 "$binary" </dev/null >/dev/null 2>&1
check "reference run ends with 0" test $? -eq 0
mv Test.ld Test.ld.ref
mv blink.ld2 blink.ld2.ref

declare -A number=([HUP]=1 [INT]=2 [TERM]=15)
for signal in TERM HUP INT; do
  caught=0
  for ((attempt = 1; attempt <= 20 && caught < 2; attempt++)); do
    plant_old_outputs
    # A background job starts with SIGINT ignored; give the tool the default back.
    env --default-signal="$signal" "$binary" </dev/null >/dev/null 2>err &
    pid=$!
    seen=
    deadline=$((SECONDS + 300))
    while kill -0 "$pid" 2>/dev/null; do
      temps=(korvane-tmp-*)
      if ((${#temps[@]})); then
        kill -"$signal" "$pid" 2>/dev/null && seen=${temps[0]}
        break
      fi
      if ((SECONDS > deadline)); then
        kill -KILL "$pid"
        fail "SIG$signal: the run did not end within 300 s"
        break
      fi
    done
    wait "$pid" 2>/dev/null  # without the shell's own notice of the signal
    rc=$?
    old_or_complete || fail "SIG$signal: an output file is neither old nor complete"
    no_temporaries || { fail "SIG$signal: a temporary was left: $(echo korvane-tmp-*)"; rm -f ./korvane-tmp-*; }
    # Caught in the middle: the signal was sent while a temporary existed, ended the run,
    # and blink.ld2, the last file written, was not yet replaced.
    if [[ -n $seen ]] && ((rc == 128 + number[$signal])) && is_old blink.ld2; then
      echo "ok: SIG$signal while $seen was being written: no temporary left, old files kept"
      caught=$((caught + 1))
    elif ((rc != 0 && rc != 128 + number[$signal])); then
      fail "SIG$signal: exit code $rc: $(head -c 300 err)"
    fi
  done
  check "SIG$signal caught a run in the middle of writing" test "$caught" -gt 0
done
finish

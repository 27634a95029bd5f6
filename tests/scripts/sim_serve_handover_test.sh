#!/usr/bin/env bash
# korvane-sim hands --serve over to korvane-sim-serve beside it and loads no server library
# itself; a korvane-sim without its server beside it says so for --serve and runs as before
# otherwise.
source_dir=$(cd "$(dirname "$0")/../.." && pwd)
source "$(dirname "$0")/lib.sh"
sim="$(dirname "$binary")/korvane-sim"
cp "$source_dir/examples/blink.ld" "$source_dir/examples/blink.stim" .

libraries=$(ldd "$sim")
check "korvane-sim links no HTTP or TLS library" \
  eval '! grep -E -q "httplib|libssl|libcrypto" <<<"$libraries"'
check "korvane-sim-serve, beside it, does" \
  eval 'ldd "$(dirname "$sim")/korvane-sim-serve" | grep -q httplib'

mkdir alone
cp "$sim" alone/
./alone/korvane-sim --serve blink.ld >out.txt 2>err.txt
rc=$?
check "without korvane-sim-serve beside it, --serve fails with 1" test "$rc" -eq 1
check "and names what it could not start" \
  grep -qx "korvane-sim: error: --serve runs $work/alone/korvane-sim-serve, which cannot be started: No such file or directory" err.txt
check "and prints nothing on standard output" test ! -s out.txt
./alone/korvane-sim --scans 300 blink.ld >alone.txt 2>&1
alone_rc=$?
"$sim" --scans 300 blink.ld >beside.txt 2>&1
beside_rc=$?
check "a run without --serve needs no korvane-sim-serve" test "$alone_rc" -eq 0
check "and gives what korvane-sim beside its server gives" \
  eval 'test "$beside_rc" -eq 0 && test -s alone.txt && cmp -s alone.txt beside.txt'
check "a usage error with --serve is korvane-sim's own" \
  eval '"$sim" --serve --scans 1 2>&1 >/dev/null | grep -q "^korvane-sim: error: "'
finish

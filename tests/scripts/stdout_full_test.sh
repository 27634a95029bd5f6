#!/usr/bin/env bash
# Standard output that cannot be written is a failure: reported on standard error, exit 1,
# and the output files are still complete.
set -u
binary=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
printf 'Korvane0.1\r\nPROGRAM\r\nRUNG\r\nCONTACTS Xa 0\r\nCOIL Yb 0 0 0\r\nEND\r\n' > blink.ld

fail() { echo "FAIL: $*"; exit 1; }

"$binary" </dev/null >/dev/full 2>err.txt
rc=$?
[ "$rc" -eq 1 ] || fail "exit code $rc, expected 1"
grep -qx 'korvane-compile: cannot write standard output: No space left on device' err.txt ||
  fail "stderr was: $(cat err.txt)"
[ -s blink.ld2 ] && cmp -s blink.ld2 Test.ld || fail "output files missing or different"

echo "ok"

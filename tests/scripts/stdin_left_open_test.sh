#!/usr/bin/env bash
# Compiler mode never waits on standard input it was not asked to read: with standard input
# open and silent, the run ends at once and writes nothing to it.
set -u
binary=$(realpath "$1")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
printf 'PROGRAM\nRUNG\nCONTACTS Xa 0\nCOIL Yb 0 0 0\nEND\n' > x.ld
fail() { echo "FAIL: $*"; exit 1; }

# Standard input is a FIFO this shell holds open for writing and never writes: open and silent,
# with no child process left behind to hold the test's own output open after it ends.
mkfifo in
exec 3<>in
timeout 10 "$binary" x.ld <in > out.txt 2> err.txt
rc=$?
exec 3>&-
[ "$rc" -eq 0 ] || fail "exit code $rc (124 means it waited for input)"
grep -q '^;=== Bits Table ===$' out.txt || fail "no listing on standard output"
[ ! -s err.txt ] || fail "standard error: $(cat err.txt)"
echo "ok: ended with standard input open"

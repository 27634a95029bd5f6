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

start=$(date +%s)
timeout 20 "$binary" x.ld < <(sleep 30) > out.txt 2> err.txt
rc=$?
elapsed=$(( $(date +%s) - start ))
[ "$rc" -eq 0 ] || fail "exit code $rc (124 means it waited for input)"
[ "$elapsed" -lt 10 ] || fail "took $elapsed s"
grep -q '^;=== Bits Table ===$' out.txt || fail "no listing on standard output"
[ ! -s err.txt ] || fail "standard error: $(cat err.txt)"
echo "ok: ended in ${elapsed} s with standard input open"

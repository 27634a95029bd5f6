#!/usr/bin/env bash
# Runs korvane-compile in compiler mode (or korvane-sim) on one golden case in a scratch directory and compares
# standard output, standard error, exit code and every file the run leaves.
#
# Usage: run_golden_cli.sh <binary> <case_dir>
#
# A case folder holds:
#   args           the arguments, one per line
#   env            optional: NAME=VALUE lines set for the run (the locale is unset otherwise)
#   input/         copied into the scratch directory before the run
#   expected.out   exact standard output (absent: must be empty)
#   expected.err   exact standard error (absent: must be empty)
#   expected.rc    exit code
#   expected/      every file the run creates or changes, with its exact bytes; any other
#                  file the run creates, changes or deletes fails the case
# Standard input is empty. File names may hold blanks.
set -u

binary=$(realpath "$1")
case_dir=$(realpath "$2")
case_name=$(basename "$case_dir")
work=$(mktemp -d)
trap 'chmod -R u+rwx "$work" 2>/dev/null; rm -rf "$work"' EXIT
mkdir "$work/run" "$work/out"
[ -d "$case_dir/input" ] && cp -R "$case_dir/input/." "$work/run/"

failures=0
fail() { echo "FAIL [$case_name]: $*"; failures=$((failures + 1)); }
compare() {  # what expected actual
  if ! cmp -s "$2" "$3"; then
    fail "$1 differs"
    diff <(cat -A "$2") <(cat -A "$3") | head -40
  fi
}
# One line per file: its name, a tab, its digest (names with blanks stay whole).
snapshot() {
  (cd "$work/run" && find . -type f -print0 | LC_ALL=C sort -z |
    while IFS= read -r -d '' f; do printf '%s\t%s\n' "${f#./}" "$(md5sum <"$f")"; done)
}
[ -f "$case_dir/expected.rc" ] || { echo "ERROR [$case_name]: expected.rc is missing"; exit 1; }

before=$(snapshot)
mapfile -t args < "$case_dir/args"
# Diagrams follow the locale: a case runs without one unless its env file (NAME=VALUE lines)
# sets it.
environment=(-u LC_ALL -u LC_CTYPE -u LANG)
if [ -f "$case_dir/env" ]; then mapfile -t assignments < "$case_dir/env"; environment+=("${assignments[@]}"); fi
(cd "$work/run" && timeout 60 env "${environment[@]}" "$binary" "${args[@]}" </dev/null >"$work/out/stdout" 2>"$work/out/stderr")
rc=$?

for stream in out err; do
  expected="$case_dir/expected.$stream"
  [ -f "$expected" ] || expected=/dev/null
  compare "standard $stream" "$expected" "$work/out/std$stream"
done
expected_rc=$(tr -d '[:space:]' <"$case_dir/expected.rc")
[ "$rc" = "$expected_rc" ] || fail "exit code $rc, expected $expected_rc"

# Files the run created or changed must be exactly the expected ones, and none may be gone.
after=$(snapshot)
declare -A expected_files=()
if [ -d "$case_dir/expected" ]; then
  while IFS= read -r -d '' f; do expected_files[${f#./}]=1; done < <(cd "$case_dir/expected" && find . -type f -print0)
fi
for f in "${!expected_files[@]}"; do
  if [ -f "$work/run/$f" ]; then compare "$f" "$case_dir/expected/$f" "$work/run/$f"; else fail "$f was not written"; fi
done
while IFS=$'\t' read -r f _; do
  [ -n "$f" ] || continue
  [ -n "${expected_files[$f]:-}" ] || fail "$f was written but no file was expected"
done < <(LC_ALL=C comm -13 <(echo "$before") <(echo "$after"))
while IFS=$'\t' read -r f _; do
  [ -n "$f" ] && [ ! -e "$work/run/$f" ] && fail "$f was there before the run and is gone"
done < <(echo "$before")

[ "$failures" -eq 0 ] || exit 1
echo "PASS [$case_name]"

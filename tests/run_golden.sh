#!/usr/bin/env bash
# Runs korvane-compile on one golden case in a scratch directory and compares
# its console bytes, written files, exit code and standard error with the case.
#
# Usage: run_golden.sh <binary> <case_dir>
#
# A case folder holds:
#   blink.ld            input copied into the scratch directory (absent: no input file)
#   expected.out        exact standard output bytes
#   expected.rc         exit code
#   expected.err        exact standard error bytes (absent: stderr must be empty)
#   expected.ld2        exact bytes of both blink.ld2 and Test.ld
#   expected.blink.ld2, expected.Test.ld
#                       used when only one of the two files is expected; any
#                       output file with no expectation must not be created
#                       by the run (files made by setup.sh are left to check.sh)
#   setup.sh            run with bash in the scratch directory before the binary
#   check.sh            run with bash in the scratch directory afterwards; must exit 0
# setup.sh and check.sh see the case folder as $CASE_DIR.

set -u

if [ $# -ne 2 ]; then
    echo "usage: $0 <binary> <case_dir>" >&2
    exit 2
fi

binary=$(realpath "$1")
case_dir=$(realpath "$2")
case_name=$(basename "$case_dir")
export CASE_DIR="$case_dir"

work=$(mktemp -d)
cleanup() {
    chmod -R u+rwx "$work" 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT

run_dir="$work/run"
out_dir="$work/out"
mkdir "$run_dir" "$out_dir"

failures=0

fail() {
    echo "FAIL [$case_name]: $*"
    failures=$((failures + 1))
}

# Shows both sides with control characters visible, since CR LF and trailing
# blanks are what these comparisons are about.
show_diff() {
    local expected=$1 actual=$2
    echo "--- expected: $expected"
    echo "+++ actual:   $actual"
    diff <(cat -A "$expected") <(cat -A "$actual") | head -40
}

compare_file() {
    local what=$1 expected=$2 actual=$3
    if [ ! -f "$actual" ]; then
        fail "$what: missing or not a regular file"
    elif ! cmp -s "$expected" "$actual"; then
        fail "$what differs"
        show_diff "$expected" "$actual"
    fi
}

for required in expected.out expected.rc; do
    if [ ! -f "$case_dir/$required" ]; then
        echo "ERROR [$case_name]: $required is missing"
        exit 1
    fi
done

if [ -f "$case_dir/blink.ld" ]; then
    cp "$case_dir/blink.ld" "$run_dir/blink.ld"
fi

if [ -f "$case_dir/setup.sh" ]; then
    if ! (cd "$run_dir" && bash "$case_dir/setup.sh"); then
        echo "ERROR [$case_name]: setup.sh failed"
        exit 1
    fi
fi

# Remember what the setup left, so only files the run creates count.
before_run=$(cd "$run_dir" && ls -A | LC_ALL=C sort)
declare -A made_by_setup=()
for output in blink.ld2 Test.ld; do
    if [ -e "$run_dir/$output" ]; then
        made_by_setup[$output]=1
    fi
done

runner=()
if command -v timeout >/dev/null 2>&1; then
    runner=(timeout 300)
fi
(cd "$run_dir" && ${runner[@]+"${runner[@]}"} "$binary" </dev/null >"$out_dir/stdout" 2>"$out_dir/stderr")
rc=$?

compare_file "standard output" "$case_dir/expected.out" "$out_dir/stdout"

expected_rc=$(tr -d '[:space:]' <"$case_dir/expected.rc")
if [ "$rc" != "$expected_rc" ]; then
    fail "exit code $rc, expected $expected_rc"
fi

if [ -f "$case_dir/expected.err" ]; then
    compare_file "standard error" "$case_dir/expected.err" "$out_dir/stderr"
elif [ -s "$out_dir/stderr" ]; then
    fail "standard error should be empty"
    head -c 2000 "$out_dir/stderr" | cat -A
fi

for output in blink.ld2 Test.ld; do
    if [ -f "$case_dir/expected.ld2" ]; then
        compare_file "$output" "$case_dir/expected.ld2" "$run_dir/$output"
    elif [ -f "$case_dir/expected.$output" ]; then
        compare_file "$output" "$case_dir/expected.$output" "$run_dir/$output"
    elif [ -z "${made_by_setup[$output]:-}" ] && [ -e "$run_dir/$output" ]; then
        fail "$output was created but no file was expected"
    fi
done

# The run may add blink.ld2 and Test.ld and nothing else (no temporaries left behind).
after_run=$(cd "$run_dir" && ls -A | LC_ALL=C sort)
extra=$(comm -13 <(printf '%s\n' "$before_run" blink.ld2 Test.ld | LC_ALL=C sort -u) \
                 <(printf '%s\n' "$after_run"))
if [ -n "$extra" ]; then
    fail "unexpected files left in the working directory: $(echo $extra)"
fi

if [ -f "$case_dir/check.sh" ]; then
    if ! (cd "$run_dir" && bash "$case_dir/check.sh"); then
        fail "check.sh failed"
        echo "scratch directory holds:"
        ls -la "$run_dir"
    fi
fi

if [ "$failures" -ne 0 ]; then
    exit 1
fi
echo "PASS [$case_name]"
exit 0

#!/usr/bin/env bash
# Times korvane-compile against plain `cat` moving the same bytes (the floor) and checks the
# time, memory, linearity, crafted-name and batch targets. Every figure is printed.
# Usage: bench/run_bench.sh BUILD_DIR   (run by `make bench`)
#   BENCH_RUNS=n            timed runs per case, at least 5 (default 7)
#   BENCH_BUDGET_SECONDS=s  time allowed for the timed runs of one case (default 360;
#                           the crafted-name case gets half of it)
#   BENCH_KEEP=1            keep the listings and written files under BUILD_DIR/bench
#   BENCH_CASES="..."       run only these of: wide short crafted batch peak views once lean
#                           machine firmware memory live prove (default all thirteen)
# Cases:
#   two program shapes at 10k, 100k and 1M lines: the generator's mixed program ("wide") and
#     short lines of contacts and coils on tens of thousands of names ("short"); each run is
#     paired with a floor run right after it, and run/floor is the median of the pairs' ratios
#   50,000 names colliding under the old unkeyed index hash against 50,000 ordinary ones
#   compiler mode: 1,000 small programs in one run, and the peak memory of the two 1M-line
#     programs in one run against each alone (skipped when the build has no such mode)
#   the views: --diagram and --html on 10,000 and 100,000 rungs, the size of blink's page, and
#     korvane-sim's page of blink run for 100,000 and 1,000,000 scans
#   one compile per run: korvane-sim against korvane-compile on 20,000 rungs, and a listing on
#     standard output against one written by -o, in peak memory, on the 1M-line mixed program
#   compiler mode against the console run on the 1M-line mixed program, in time and peak memory
#   the machine: instructions and scans a second, and how loading a listing grows
#   compiler mode's peak memory on programs whose 2.0 text is many times their size
#   the prover: korvane-prove on star-delta starters of 10, 100 and 1,000 rungs
# Exit status: 0 when every target is met, 1 when one is missed or a run went wrong.
# The parts sourced below read and set the variables shared here.
# shellcheck disable=SC2034,SC2154
set -euo pipefail
export LC_ALL=C

die() { echo "run_bench: $*" >&2; exit 2; }
fail() { echo "   $*"; echo "RESULT: FAIL (the run went wrong)"; exit 1; }

[[ $# -eq 1 ]] || die "usage: run_bench.sh BUILD_DIR"
build=$(cd "$1" && pwd) || die "no build directory $1"
src=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
tool=$build/korvane-compile
gen=$build/korvane-genprog
[[ -x $tool ]] || die "missing $tool (build first)"
[[ -x $gen ]] || die "missing $gen (build first)"
runs=${BENCH_RUNS:-7}
if ! [[ $runs =~ ^[0-9]+$ ]] || (( runs < 5 )); then die "BENCH_RUNS must be a number >= 5"; fi
# A tool slow enough to blow this budget gets fewer runs, so `make bench` stays bounded;
# fewer than 5 runs is reported and counted as a miss.
budget_us=$(( ${BENCH_BUDGET_SECONDS:-360} * 1000000 ))

scratch=$build/bench
mkdir -p "$scratch"
# The helpers are small single-file programs, built here with the bench's own compiler call.
helper() {
  local name=$1
  if [[ ! -x $scratch/$name || $src/$name.cpp -nt $scratch/$name \
        || $src/splitmix.h -nt $scratch/$name ]]; then
    "${CXX:-c++}" -std=c++20 -O2 -Wall -Wextra "$src/$name.cpp" -o "$scratch/$name"
  fi
}
helper measure
helper gen_short_program
helper crafted_names
measure=$scratch/measure

# shellcheck source=/dev/null
for part in bench_lib bench_shapes bench_crafted bench_batch bench_views bench_compile_once \
  bench_lean bench_machine bench_memory bench_prove; do
  source "$src/$part.sh"
done

# The live server: 50 clients polling its state for 30 s while the machine keeps real time.
bench_live() {
  if ! command -v node >/dev/null; then
    skipped="${skipped:+$skipped; }live: Node.js is missing"
    return
  fi
  echo "live server (korvane-sim --serve examples/blink.ld, its inputs started):"
  local sim="$build/korvane-sim" out="$scratch/live.out"
  "$sim" --serve "$src/../examples/blink.ld" >"$out" 2>"$scratch/live.err" &
  local server=$!
  for _ in $(seq 50); do [[ -s $out ]] && break; sleep 0.1; done
  local address
  address=$(head -1 "$out")
  curl -s -o /dev/null -H "Origin: ${address%/}" -H "Content-Type: application/json" \
    -d '{"name":"Xstart","value":1}' "${address}api/set"
  node "$src/live_clients.mjs" "$address" "$server" 50 "${LIVE_SECONDS:-30}"
  local started
  started=$(date +%s%N)
  kill -INT $server
  wait $server
  local rc=$?
  echo "  SIGINT to exit: $((($(date +%s%N) - started) / 1000000)) ms, exit $rc"
}

cases=" ${BENCH_CASES:-wide short crafted batch peak views once lean machine firmware memory live prove} "
wanted() { [[ $cases == *" $1 "* ]]; }

echo "korvane-compile benchmark: $runs timed runs per case on $(nproc) cores"
if wanted wide; then bench_shape wide "$gen"; fi
if wanted short; then bench_shape short "$scratch/gen_short_program"; fi
if wanted crafted; then bench_crafted 50000; fi
if wanted batch; then bench_compiler_mode 1000; fi
if wanted peak; then bench_batch_peak; fi
if wanted views; then bench_views; fi
if wanted once; then bench_compile_once; fi
if wanted lean; then bench_lean; fi
if wanted machine; then bench_machine; fi
if wanted firmware; then bench_firmware; fi
if wanted memory; then bench_memory; fi
if wanted live; then bench_live; fi
if wanted prove; then bench_prove; fi

if (( ${#missed[@]} )); then
  echo "RESULT: FAIL (${#missed[@]} target(s) missed: ${missed[*]})${skipped:+; $skipped}"
  exit 1
fi
echo "RESULT: PASS${skipped:+ ($skipped)}"

#!/usr/bin/env bash
# Times korvane-compile on generated programs of about 100k and 1M lines, against a floor of
# plain `cat` moving the same bytes, and checks the time, memory and linearity targets.
# Usage: bench/run_bench.sh BUILD_DIR   (run by `make bench`)
#   BENCH_RUNS=n            timed runs per size, at least 5 (default 7)
#   BENCH_BUDGET_SECONDS=s  time allowed for the timed runs of one size (default 360)
#   BENCH_KEEP=1            keep the listings and written files under BUILD_DIR/bench
# Exit status: 0 when every target is met, 1 when one is missed or a run went wrong.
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
measure=$scratch/measure
if [[ ! -x $measure || $src/measure.cpp -nt $measure ]]; then
  "${CXX:-c++}" -std=c++20 -O2 -Wall -Wextra "$src/measure.cpp" -o "$measure"
fi

# ---- integer formatting (times in microseconds, sizes in bytes) ----
fmt_s() { printf '%d.%03d s' $(( $1 / 1000000 )) $(( $1 % 1000000 / 1000 )); }
fmt_mib() { local t=$(( $1 * 10 / 1048576 )); printf '%d.%d MiB' $(( t / 10 )) $(( t % 10 )); }
fmt_x100() { printf '%d.%02d' $(( $1 / 100 )) $(( $1 % 100 )); }
ratio_x100() { echo $(( ($1 * 100 + $2 / 2) / $2 )); }
# judge COMMAND...: sets verdict to PASS or FAIL and counts the failures.
failures=0
judge() {
  if "$@"; then verdict=PASS; else verdict=FAIL; failures=$(( failures + 1 )); fi
}

# Median, minimum and maximum of the arguments, into stat_med, stat_min, stat_max.
stats() {
  local sorted
  mapfile -t sorted < <(printf '%s\n' "$@" | sort -n)
  local n=${#sorted[@]}
  stat_min=${sorted[0]}
  stat_max=${sorted[n - 1]}
  if (( n % 2 )); then stat_med=${sorted[n / 2]}
  else stat_med=$(( (sorted[n / 2 - 1] + sorted[n / 2]) / 2 )); fi
}

# measure OUTFILE COMMAND...: sets run_us, run_kib, run_status.
timed() {
  local report
  report=$("$measure" "$@") || true
  [[ $report =~ wall_us=([0-9]+)\ maxrss_kib=([0-9]+)\ status=([0-9]+) ]] \
    || fail "measure gave no report for: ${*:2}"
  run_us=${BASH_REMATCH[1]} run_kib=${BASH_REMATCH[2]} run_status=${BASH_REMATCH[3]}
}

size_of() { wc -c < "$1" | tr -d ' '; }
lines_of() { wc -l < "$1" | tr -d ' '; }

# The generated program must load completely: no load error, no ignored line, every rung.
check_listing() {
  local listing=$1 rungs=$2 bad=0
  if grep -aq 'Error near line' "$listing"; then
    echo "   load error: $(grep -am1 'Error near line' "$listing")"; bad=1
  fi
  if grep -aq '^Ignored : ' "$listing"; then
    echo "   ignored lines: $(grep -ac '^Ignored : ' "$listing"), first: $(grep -am1 '^Ignored : ' "$listing")"
    bad=1
  fi
  if ! grep -aqxF -e "  $rungs RUNG"$'\r' -e "  $rungs RUNG" "$listing"; then
    echo "   the listing does not report \"  $rungs RUNG\""; bad=1
  fi
  return $bad
}

declare -A med_tool med_floor
# bench_size LABEL LINES
bench_size() {
  local label=$1 lines=$2
  local dir=$scratch/$label
  rm -rf "$dir"
  mkdir -p "$dir/run" "$dir/floor"
  local program=$dir/run/blink.ld listing=$dir/listing.out
  "$gen" "$lines" > "$program" 2> "$dir/genprog.txt" || fail "korvane-genprog $lines failed"
  local summary rungs in_bytes
  summary=$(< "$dir/genprog.txt")
  [[ $summary =~ rungs=([0-9]+) ]] || fail "no rung count from korvane-genprog"
  rungs=${BASH_REMATCH[1]}
  in_bytes=$(size_of "$program")

  echo "== $label: blink.ld $(lines_of "$program") lines, $in_bytes bytes ($(fmt_mib "$in_bytes"))"
  echo "   ${summary#genprog: }"

  # Warm-up run: fills the page cache and gives the bytes the floor has to move. What the
  # tool says on standard error is kept aside; its first line is shown once.
  cd "$dir/run"
  timed "$listing" "$tool" 2> "$dir/stderr.txt"
  local warm_us=$run_us
  if [[ -s $dir/stderr.txt ]]; then
    echo "   stderr  $(lines_of "$dir/stderr.txt") line(s), first: $(head -n1 "$dir/stderr.txt")"
  fi
  (( run_status == 0 )) || fail "korvane-compile exited with $run_status"
  check_listing "$listing" "$rungs" || fail "the generated program did not load completely"
  cp "$listing" "$dir/floor/saved.listing"
  cp "$dir/run/blink.ld2" "$dir/floor/saved.ld2"
  local out_bytes ld2_bytes test_bytes
  out_bytes=$(size_of "$listing")
  ld2_bytes=$(size_of "$dir/run/blink.ld2")
  test_bytes=$(size_of "$dir/run/Test.ld")

  local n=$runs affordable=$(( budget_us / (warm_us + 1) ))
  if (( affordable < n )); then
    n=$(( affordable > 0 ? affordable : 1 ))
    echo "   warm-up took $(fmt_s "$warm_us"): only $n timed run(s) fit the time budget"
    if (( n < 5 )); then
      echo "   fewer than 5 runs (counted as a miss)"
      failures=$(( failures + 1 ))
    fi
  fi

  # Floor: read the input once, write the listing to standard output and the 2.0 file twice.
  # shellcheck disable=SC2016  # expanded by the inner shell
  local floor_script='cat "$1" > /dev/null; cat "$2"; cat "$3" > "$4"; cat "$3" > "$5"'
  local tool_us=() floor_us=() peak_kib=0 i
  for (( i = 0; i < n; i++ )); do
    cd "$dir/run"
    timed "$listing" "$tool" 2>> "$dir/stderr.txt"
    (( run_status == 0 )) || fail "korvane-compile exited with $run_status"
    [[ $(size_of "$listing") == "$out_bytes" ]] || fail "the listing size changed between runs"
    tool_us+=("$run_us")
    if (( run_kib > peak_kib )); then peak_kib=$run_kib; fi
    cd "$dir/floor"
    timed "$dir/floor/out.listing" bash -c "$floor_script" floor "$program" \
      saved.listing saved.ld2 out.ld2 out.Test.ld
    (( run_status == 0 )) || fail "the floor command exited with $run_status"
    floor_us+=("$run_us")
  done
  cd "$scratch"

  stats "${floor_us[@]}"
  med_floor[$label]=$stat_med
  stats "${tool_us[@]}"
  med_tool[$label]=$stat_med
  echo "   time    median $(fmt_s "$stat_med")  min $(fmt_s "$stat_min")  max $(fmt_s "$stat_max")  ($n runs, alternating with the floor)"
  echo "   floor   median $(fmt_s "${med_floor[$label]}")  ratio tool/floor $(fmt_x100 "$(ratio_x100 "$stat_med" "${med_floor[$label]}")")"
  local peak=$(( peak_kib * 1024 )) budget=$(( 8 * in_bytes + 32 * 1048576 ))
  judge test "$peak" -le "$budget"
  echo "   memory  peak $(fmt_mib "$peak") ($peak_kib KiB); target 8 x input + 32 MiB = $(fmt_mib "$budget"): $verdict"
  echo "   read    blink.ld $in_bytes bytes"
  echo "   wrote   listing $out_bytes bytes ($(lines_of "$listing") lines), blink.ld2 $ld2_bytes bytes, Test.ld $test_bytes bytes"

  if [[ ${BENCH_KEEP:-0} != 1 ]]; then
    rm -f "$listing" "$dir/floor/"* "$dir/run/blink.ld2" "$dir/run/Test.ld"
  fi
}

echo "korvane-compile benchmark: $runs timed runs per size on $(nproc) cores"
bench_size 100k 100000
bench_size 1M 1000000

echo "== targets"
linear=$(ratio_x100 "${med_tool[1M]}" "${med_tool[100k]}")
judge test "$linear" -le 1100
echo "   linearity time(1M)/time(100k) = $(fmt_x100 "$linear") (target <= 11): $verdict"
floor_ratio=$(ratio_x100 "${med_tool[1M]}" "${med_floor[1M]}")
judge test "$floor_ratio" -le 300
echo "   floor ratio on 1M = $(fmt_x100 "$floor_ratio") (target <= 3): $verdict"
if (( failures )); then
  echo "RESULT: FAIL ($failures target(s) missed)"
  exit 1
fi
echo "RESULT: PASS"

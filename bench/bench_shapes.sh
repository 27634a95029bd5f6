# The main case: one program shape at 10k, 100k and 1M lines, whole run against the floor, peak
# memory, and how time grows with ten times the lines. Sourced by run_bench.sh.
# Sourced after run_bench.sh has set the shared variables; set -e ends the run on a failed cd.
# shellcheck shell=bash disable=SC2034,SC2154,SC2164

declare -A med_tool med_floor med_pairs

# bench_size LABEL GENERATOR LINES ROUNDS: times the no-argument run on one generated program,
# ROUNDS times (fewer when the time budget says so), each time right before the floor.
bench_size() {
  local label=$1 generator=$2 lines=$3 rounds=$4
  local dir=$scratch/$label
  rm -rf "$dir"
  mkdir -p "$dir/run" "$dir/floor"
  local program=$dir/run/blink.ld listing=$dir/listing.out
  "$generator" "$lines" > "$program" 2> "$dir/generator.txt" || fail "$generator $lines failed"
  local summary rungs in_bytes
  summary=$(< "$dir/generator.txt")
  [[ $summary =~ rungs=([0-9]+) ]] || fail "no rung count from $generator"
  rungs=${BASH_REMATCH[1]}
  in_bytes=$(size_of "$program")

  echo "== $label: blink.ld $(lines_of "$program") lines, $in_bytes bytes ($(fmt_mib "$in_bytes"))"
  echo "   $summary"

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
  local runs=$rounds
  runs_within "$(( warm_us * 2 ))" "$label"

  # Floor: read the input once, write the listing to standard output and the 2.0 file twice.
  # shellcheck disable=SC2016  # expanded by the inner shell
  local floor_script='cat "$1" > /dev/null; cat "$2"; cat "$3" > "$4"; cat "$3" > "$5"'
  local tool_us=() floor_us=() pair_x100=() peak_kib=0 i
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
    pair_x100+=("$(ratio_x100 "${tool_us[i]}" "$run_us")")
  done
  cd "$scratch"

  stats "${tool_us[@]}"
  med_tool[$label]=$stat_med
  echo "   run     $(stat_text)  ($n runs, each paired with the floor run after it)"
  stats "${floor_us[@]}"
  med_floor[$label]=$stat_med
  echo "   floor   $(stat_text)"
  stats "${pair_x100[@]}"
  med_pairs[$label]=$stat_med
  echo "   run/floor of each pair: median $(fmt_x100 "$stat_med")  min $(fmt_x100 "$stat_min")  max $(fmt_x100 "$stat_max")"
  echo "   medians run $(fmt_s "${med_tool[$label]}") | floor $(fmt_s "${med_floor[$label]}")"
  local peak=$(( peak_kib * 1024 )) budget=$(( 8 * in_bytes + 32 * 1048576 ))
  judge "$label:memory" test "$peak" -le "$budget"
  echo "   memory  peak $(fmt_mib "$peak") ($peak_kib KiB); target 8 x input + 32 MiB = $(fmt_mib "$budget"): $verdict"
  echo "   wrote   listing $out_bytes bytes ($(lines_of "$listing") lines), blink.ld2 $ld2_bytes bytes, Test.ld $test_bytes bytes"

  if [[ ${BENCH_KEEP:-0} != 1 ]]; then
    rm -f "$listing" "$dir/floor/"* "$dir/run/blink.ld2" "$dir/run/Test.ld"
  fi
}

# bench_shape NAME GENERATOR: the three sizes, then the shape's floor and linearity targets.
bench_shape() {
  local shape=$1 generator=$2
  # Small programs run in milliseconds, where one late start weighs more: three times the runs.
  bench_size "$shape-10k" "$generator" 10000 $(( runs * 3 ))
  bench_size "$shape-100k" "$generator" 100000 "$runs"
  bench_size "$shape-1M" "$generator" 1000000 "$runs"
  echo "== $shape: targets (run/floor: the median of the pairs' ratios)"
  local linear
  judge "$shape:floor" test "${med_pairs[$shape-1M]}" -le 300
  echo "   run/floor on 1M = $(fmt_x100 "${med_pairs[$shape-1M]}") (target <= 3, aim 2): $verdict"
  judge "$shape:small" test "${med_pairs[$shape-10k]}" -le 150
  echo "   run/floor on 10k = $(fmt_x100 "${med_pairs[$shape-10k]}") (target <= 1.5): $verdict"
  linear=$(ratio_x100 "${med_tool[$shape-1M]}" "${med_tool[$shape-100k]}")
  judge "$shape:linearity" test "$linear" -le 1100
  echo "   linearity time(1M)/time(100k) = $(fmt_x100 "$linear") (target <= 11): $verdict"
}

# Compiler mode: many small programs compiled in one run, listings one after another on
# standard output, against cat reading the same inputs and writing the same output bytes.
# Sourced by run_bench.sh.
# Sourced after run_bench.sh has set the shared variables; set -e ends the run on a failed cd.
# shellcheck shell=bash disable=SC2034,SC2154,SC2164

# True when the build has compiler mode: `--version` prints one "korvane-compile VERSION" line
# and exits 0. Run in an empty folder, since a build without it ignores the argument and does
# its console run there.
has_compiler_mode() {
  local dir=$scratch/version-probe out status=0
  rm -rf "$dir"
  mkdir -p "$dir"
  out=$(cd "$dir" && timeout 10 "$tool" --version < /dev/null 2> /dev/null) || status=$?
  rm -rf "$dir"
  (( status == 0 )) && [[ $out =~ ^korvane-compile\ [^[:space:]]+$ ]]
}

# batch_inputs DIR COUNT: COUNT copies of the example program, each with its own names.
batch_inputs() {
  local dir=$1 count=$2 template i text name
  template=$(< "$src/../examples/blink.ld")
  mkdir -p "$dir"
  for (( i = 1; i <= count; i++ )); do
    text=$template
    for name in Xstart Xstop Ylamp Ybuzzer Rrun Rblink Ton Tbuzz Cblinks; do
      text=${text//$name/${name}_$i}
    done
    printf '%s\n' "$text" > "$(printf '%s/p%04d.ld' "$dir" "$i")"
  done
}

# bench_compiler_mode COUNT
bench_compiler_mode() {
  local count=$1
  echo "== compiler mode: $count programs the size of examples/blink.ld in one run"
  if ! has_compiler_mode; then
    echo "   compiler mode: not available in this build (skipped)"
    skipped="compiler mode skipped"
    return 0
  fi
  local dir=$scratch/batch
  rm -rf "$dir"
  batch_inputs "$dir/in" "$count"
  local inputs=("$dir"/in/p*.ld) in_bytes
  in_bytes=$(cat "${inputs[@]}" | wc -c | tr -d ' ')
  mkdir -p "$dir/run" "$dir/floor"
  cd "$dir/run"
  timed "$dir/one.out" "$tool" "${inputs[0]}" 2> "$dir/stderr-one.txt"
  timed "$dir/batch.out" "$tool" "${inputs[@]}" 2> "$dir/stderr.txt"
  local warm_us=$run_us out_bytes
  out_bytes=$(size_of "$dir/batch.out")
  echo "   read    $count files, $in_bytes bytes; wrote $out_bytes bytes ($(lines_of "$dir/batch.out") lines)"
  if [[ -s $dir/stderr.txt ]]; then
    echo "   stderr  $(lines_of "$dir/stderr.txt") line(s), first: $(head -n1 "$dir/stderr.txt")"
  fi
  if ! batch_output_sane "$dir" "$run_status" "$count"; then
    missed+=("compiler-mode:output")
    cd "$scratch"
    return 0
  fi
  runs_within "$(( warm_us * 2 ))" compiler-mode

  # shellcheck disable=SC2016  # expanded by the inner shell
  local floor_script='cat -- "${@:2}" > /dev/null; cat -- "$1"'
  cp "$dir/batch.out" "$dir/floor/saved.out"
  local tool_us=() floor_us=() peak_kib=0 i
  for (( i = 0; i < n; i++ )); do
    cd "$dir/run"
    timed "$dir/batch.out" "$tool" "${inputs[@]}" 2>> "$dir/stderr.txt"
    (( run_status == 0 )) || fail "compiler mode exited with $run_status"
    tool_us+=("$run_us")
    if (( run_kib > peak_kib )); then peak_kib=$run_kib; fi
    cd "$dir/floor"
    timed "$dir/floor/out" bash -c "$floor_script" floor saved.out "${inputs[@]}"
    (( run_status == 0 )) || fail "the floor command exited with $run_status"
    floor_us+=("$run_us")
  done
  cd "$scratch"

  local med_run ratio
  stats "${tool_us[@]}"
  med_run=$stat_med
  echo "   run     $(stat_text)  ($n runs, alternating with the floor); peak $(fmt_mib $(( peak_kib * 1024 )))"
  stats "${floor_us[@]}"
  echo "   floor   $(stat_text)  (cat of the inputs, then cat of the output bytes)"
  ratio=$(ratio_x100 "$med_run" "$stat_med")
  judge compiler-mode:floor test "$ratio" -le 300
  echo "   medians run $(fmt_s "$med_run") | floor $(fmt_s "$stat_med") | run/floor $(fmt_x100 "$ratio") (target <= 3): $verdict"
  [[ ${BENCH_KEEP:-0} == 1 ]] || rm -rf "$dir"
}

# The batch must succeed and print each listing in turn: the first input's listing alone is
# the start of the batch's output, the whole is about COUNT such listings (later names are a
# few characters longer), and no listing holds error text.
batch_output_sane() {
  local dir=$1 status=$2 count=$3 one_bytes out_bytes
  one_bytes=$(size_of "$dir/one.out")
  out_bytes=$(size_of "$dir/batch.out")
  if (( status != 0 )); then
    echo "   compiler mode exited with $status on the batch (counted as a miss)"; return 1
  fi
  if (( one_bytes == 0 )) || ! cmp -s -n "$one_bytes" "$dir/one.out" "$dir/batch.out"; then
    echo "   the first input's listing is not the start of the batch output (counted as a miss)"
    return 1
  fi
  if (( out_bytes < count * one_bytes * 9 / 10 )); then
    echo "   $out_bytes bytes cannot hold $count listings of about $one_bytes bytes (counted as a miss)"
    return 1
  fi
  if grep -aq -e 'Oops' -e '\*ERROR\*' "$dir/batch.out"; then
    echo "   the listings hold error text: $(grep -am1 -e 'Oops' -e '\*ERROR\*' "$dir/batch.out")"
    echo "   (counted as a miss)"
    return 1
  fi
}

# bench_batch_peak: compiler mode on the two 1M-line shapes, each alone and both in one run.
# Each program's memory ends with it, so the batch peaks no higher than the larger one alone
# plus 10%. Peaks are the largest of the timed runs of each.
bench_batch_peak() {
  echo "== compiler mode: the two 1M-line programs alone and in one run (peak memory)"
  if ! has_compiler_mode; then
    echo "   compiler mode: not available in this build (skipped)"
    skipped="compiler mode skipped"
    return 0
  fi
  local dir=$scratch/batch-peak
  rm -rf "$dir"
  mkdir -p "$dir"
  # Compiler mode refuses the mixed program's I/O list (it gives pins twice on purpose), so
  # here the program goes without it.
  "$gen" 1000000 2> /dev/null | awk '/^IO LIST/ { skip = 1 } !skip { print } skip && /^END/ { skip = 0 }' \
    > "$dir/mixed.ld" || fail "$gen 1000000 failed"
  "$scratch/gen_short_program" 1000000 > "$dir/short.ld" 2> /dev/null \
    || fail "gen_short_program 1000000 failed"
  cd "$dir"
  timed "$dir/out" "$tool" mixed.ld short.ld 2> /dev/null
  (( run_status == 0 )) || fail "compiler mode exited with $run_status on the two programs"
  local runs=$(( runs < 5 ? runs : 5 ))
  runs_within "$(( run_us * 2 ))" compiler-mode-peak
  local mixed_kib=0 short_kib=0 both_kib=0 both_us=() i
  for (( i = 0; i < n; i++ )); do
    timed "$dir/out" "$tool" mixed.ld 2> /dev/null
    (( run_kib > mixed_kib )) && mixed_kib=$run_kib
    timed "$dir/out" "$tool" short.ld 2> /dev/null
    (( run_kib > short_kib )) && short_kib=$run_kib
    timed "$dir/out" "$tool" mixed.ld short.ld 2> /dev/null
    (( run_status == 0 )) || fail "compiler mode exited with $run_status on the two programs"
    (( run_kib > both_kib )) && both_kib=$run_kib
    both_us+=("$run_us")
  done
  cd "$scratch"
  local larger=$(( mixed_kib > short_kib ? mixed_kib : short_kib )) ratio
  ratio=$(ratio_x100 "$both_kib" "$larger")
  stats "${both_us[@]}"
  echo "   alone   mixed $(fmt_mib $(( mixed_kib * 1024 ))), short $(fmt_mib $(( short_kib * 1024 )))  ($n runs each)"
  echo "   both    $(fmt_mib $(( both_kib * 1024 ))) in one run; run $(stat_text)"
  judge compiler-mode:peak test "$ratio" -le 110
  echo "   batch peak / larger alone = $(fmt_x100 "$ratio") (target <= 1.10): $verdict"
  [[ ${BENCH_KEEP:-0} == 1 ]] || rm -rf "$dir"
}

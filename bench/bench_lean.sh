# Compiler mode against the console run on one program: the generator's mixed 1M-line program
# with its I/O list cut to the entries compiler mode accepts, compiled by `-o out.lst` and run
# by the console run as blink.ld. Each compiler-mode run is paired with a console run right
# before it; the time figure is the median of the pairs' ratios, the peak the largest of each.
# Sourced by run_bench.sh after it has set the shared variables; set -e ends it on a failed cd.
# shellcheck shell=bash disable=SC2034,SC2154,SC2164

# cut_io_list: the program on standard input with its I/O list cut to pins 2 to 60, one entry a
# pin, as compiler mode refuses two names at one address.
cut_io_list() {
  awk '
    /^IO LIST/ { io = 1; print; next }
    io && /^END/ { io = 0 }
    io { if ($3 + 0 >= 2 && $3 + 0 <= 60 && !seen[$3]++) print; next }
    { print }'
}

bench_lean() {
  echo "== lean: compiler mode (-o out.lst) against the console run, mixed 1M-line program"
  local dir=$scratch/lean
  rm -rf "$dir"
  mkdir -p "$dir/console" "$dir/compiler"
  "$gen" 1000000 2> /dev/null | cut_io_list > "$dir/compiler/big.ld"
  cp "$dir/compiler/big.ld" "$dir/console/blink.ld"
  echo "   program: $(lines_of "$dir/compiler/big.ld") lines, $(size_of "$dir/compiler/big.ld") bytes, I/O list cut to pins 2 to 60"

  # Warm-up pair: fills the page cache; what compiler mode says is counted once.
  cd "$dir/console"
  timed "$dir/console.out" "$tool" 2> /dev/null
  (( run_status == 0 )) || fail "the console run exited with $run_status"
  local console_warm=$run_us
  cd "$dir/compiler"
  timed "$dir/compiler.out" "$tool" -o out.lst big.ld 2> "$dir/compiler.err"
  (( run_status == 0 )) || fail "korvane-compile -o out.lst big.ld exited with $run_status"
  echo "   compiler mode reports $(grep -c ': warning: ' "$dir/compiler.err" || true) warnings, $(grep -c ': error: ' "$dir/compiler.err" || true) errors; listing $(lines_of out.lst) lines"
  runs_within "$(( console_warm + run_us ))" lean

  local console_us=() compiler_us=() pair_x100=() console_kib=0 compiler_kib=0 i
  for (( i = 0; i < n; i++ )); do
    cd "$dir/console"
    timed "$dir/console.out" "$tool" 2> /dev/null
    (( run_status == 0 )) || fail "the console run exited with $run_status"
    console_us+=("$run_us")
    (( run_kib > console_kib )) && console_kib=$run_kib
    cd "$dir/compiler"
    timed "$dir/compiler.out" "$tool" -o out.lst big.ld 2> /dev/null
    (( run_status == 0 )) || fail "korvane-compile -o out.lst big.ld exited with $run_status"
    compiler_us+=("$run_us")
    (( run_kib > compiler_kib )) && compiler_kib=$run_kib
    pair_x100+=("$(ratio_x100 "$run_us" "${console_us[i]}")")
  done
  cd "$scratch"

  stats "${console_us[@]}"
  echo "   console run    $(stat_text)  peak $(fmt_mib $(( console_kib * 1024 )))"
  stats "${compiler_us[@]}"
  echo "   compiler mode  $(stat_text)  peak $(fmt_mib $(( compiler_kib * 1024 )))  ($n pairs)"
  stats "${pair_x100[@]}"
  judge lean:time test "$stat_med" -le 120
  echo "   time(compiler mode)/time(console run) of each pair: median $(fmt_x100 "$stat_med")  min $(fmt_x100 "$stat_min")  max $(fmt_x100 "$stat_max") (target <= 1.20): $verdict"
  local peak_x100
  peak_x100=$(ratio_x100 "$compiler_kib" "$console_kib")
  judge lean:peak test "$peak_x100" -le 110
  echo "   peak(compiler mode)/peak(console run) = $(fmt_x100 "$peak_x100") (target <= 1.10): $verdict"
  if [[ ${BENCH_KEEP:-0} != 1 ]]; then rm -rf "$dir"; fi
}

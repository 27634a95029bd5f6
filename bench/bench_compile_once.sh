# What a run costs beyond compiling once: korvane-sim against korvane-compile on a program of
# 20,000 rungs (--scans 1 against -o, --html against -o --html), and the peak memory of a
# listing on standard output or a device against the same listing into a file, on the
# generator's mixed 1M-line program with its I/O list cut to the entries compiler mode accepts.
# Sourced by run_bench.sh after it has set the shared variables; set -e ends it on a failed cd.
# shellcheck shell=bash disable=SC2034,SC2154,SC2164

# median_of LABEL OUTPUT COMMAND...: median time and peak memory of the command's runs, into
# once_us and once_kib; prints them under LABEL.
median_of() {
  local label=$1 output=$2
  shift 2
  timed "$output" "$@" 2> "$scratch/once/stderr.txt"
  (( run_status <= 1 )) || fail "$label exited with $run_status: $(head -n1 "$scratch/once/stderr.txt")"
  runs_within "$run_us" "once:$label"
  local times=() peak=0 i
  for (( i = 0; i < n; i++ )); do
    timed "$output" "$@" 2> /dev/null
    times+=("$run_us")
    (( run_kib > peak )) && peak=$run_kib
  done
  stats "${times[@]}"
  once_us=$stat_med once_kib=$peak
  echo "   $label: $(stat_text)  peak $(fmt_mib $(( peak * 1024 )))"
}

# judge_ratio LABEL WHAT NUMERATOR DENOMINATOR TARGET_X100
judge_ratio() {
  local ratio
  ratio=$(ratio_x100 "$3" "$4")
  judge "once:$1" test "$ratio" -le "$5"
  echo "   $2 = $(fmt_x100 "$ratio") (target <= $(fmt_x100 "$5")): $verdict"
}

bench_compile_once() {
  echo "== one compile per run: korvane-sim against korvane-compile, standard output against -o"
  local dir=$scratch/once sim=$build/korvane-sim
  rm -rf "$dir"
  mkdir -p "$dir"
  cd "$dir"
  views_program 20000 > p.ld
  echo "   program of 20,000 rungs: $(lines_of p.ld) lines, $(size_of p.ld) bytes"
  local lst_us lst_kib
  median_of "korvane-compile -o x.lst" "$dir/null.out" "$tool" -o x.lst p.ld
  lst_us=$once_us lst_kib=$once_kib
  median_of "korvane-sim --scans 1" "$dir/trace.out" "$sim" --scans 1 p.ld
  judge_ratio sim-time "time(sim --scans 1)/time(compile -o)" "$once_us" "$lst_us" 130
  judge_ratio sim-peak "peak(sim --scans 1)/peak(compile -o)" "$once_kib" "$lst_kib" 130
  median_of "korvane-compile -o x.lst --html=p.html" "$dir/null.out" "$tool" -o x.lst --html=p.html p.ld
  lst_us=$once_us
  median_of "korvane-sim --scans 1 --html=s.html" "$dir/trace.out" "$sim" --scans 1 --html=s.html p.ld
  judge_ratio sim-html-time "time(sim --html)/time(compile -o --html)" "$once_us" "$lst_us" 130

  "$gen" 1000000 2> /dev/null | cut_io_list > big.ld
  echo "   mixed program: $(lines_of big.ld) lines, $(size_of big.ld) bytes, I/O list cut to pins 2 to 60"
  timed "$dir/null.out" "$tool" -o out.lst big.ld 2> /dev/null
  (( run_status == 0 )) || fail "korvane-compile -o out.lst big.ld exited with $run_status"
  local file_kib=$run_kib
  echo "   korvane-compile -o out.lst big.ld: $(fmt_s "$run_us")  peak $(fmt_mib $(( file_kib * 1024 )))"
  timed "$dir/stdout.lst" "$tool" big.ld 2> /dev/null
  (( run_status == 0 )) || fail "korvane-compile big.ld > out.lst exited with $run_status"
  echo "   korvane-compile big.ld > out.lst: $(fmt_s "$run_us")  peak $(fmt_mib $(( run_kib * 1024 )))"
  cmp -s out.lst stdout.lst || fail "the listing on standard output differs from the one written by -o"
  judge_ratio stdout-peak "peak(> out.lst)/peak(-o out.lst)" "$run_kib" "$file_kib" 110
  # A device given to -o: written into as it is made, as standard output is.
  timed "$dir/device.lst" "$tool" -o /dev/stdout big.ld 2> /dev/null
  (( run_status == 0 )) || fail "korvane-compile -o /dev/stdout big.ld exited with $run_status"
  echo "   korvane-compile -o /dev/stdout big.ld > out.lst: $(fmt_s "$run_us")  peak $(fmt_mib $(( run_kib * 1024 )))"
  cmp -s out.lst device.lst || fail "the listing written into a device differs from the one written by -o"
  judge_ratio device-peak "peak(-o /dev/stdout)/peak(-o out.lst)" "$run_kib" "$file_kib" 110
  rm -f big.ld out.lst stdout.lst device.lst
  cd "$scratch"
}

# Crafted names: N bit names that all collide under the old unkeyed index hash against N
# ordinary names of the same length, each in a contact and a coil. A bit index that cannot be
# driven into its bad case keeps both within 3 times of each other. Sourced by run_bench.sh.
# Sourced after run_bench.sh has set the shared variables; set -e ends the run on a failed cd.
# shellcheck shell=bash disable=SC2034,SC2154,SC2164

# crafted_prepare KIND N: writes the program into $scratch/names-KIND/blink.ld, checks that it
# loads completely and sets warm_us to the time of that first run.
crafted_prepare() {
  local kind=$1 count=$2 dir=$scratch/names-$1
  rm -rf "$dir"
  mkdir -p "$dir"
  "$scratch/crafted_names" "$kind" "$count" > "$dir/blink.ld" 2> "$dir/generator.txt" \
    || fail "crafted_names $kind $count failed: $(< "$dir/generator.txt")"
  echo "   $(< "$dir/generator.txt")"
  cd "$dir"
  timed "$dir/listing.out" "$tool" 2> "$dir/stderr.txt"
  (( run_status == 0 )) || fail "korvane-compile exited with $run_status on the $kind names"
  check_listing "$dir/listing.out" "$count" || fail "the $kind program did not load completely"
  warm_us=$run_us
  cd "$scratch"
}

# bench_crafted N
bench_crafted() {
  local count=$1
  echo "== crafted names: $count 16-byte names colliding under the old unkeyed index hash, against $count ordinary ones"
  local warm_crafted warm_ordinary
  crafted_prepare crafted "$count"
  warm_crafted=$warm_us
  crafted_prepare ordinary "$count"
  warm_ordinary=$warm_us
  echo "   first runs: crafted $(fmt_s "$warm_crafted"), ordinary $(fmt_s "$warm_ordinary")"
  # Half the usual budget: this case measures a bad case, which may be very slow.
  local budget_us=$(( budget_us / 2 ))
  runs_within "$(( warm_crafted + warm_ordinary ))" crafted

  local crafted_us=() ordinary_us=() i kind
  for (( i = 0; i < n; i++ )); do
    for kind in crafted ordinary; do
      cd "$scratch/names-$kind"
      timed "$scratch/names-$kind/listing.out" "$tool" 2>> "$scratch/names-$kind/stderr.txt"
      (( run_status == 0 )) || fail "korvane-compile exited with $run_status on the $kind names"
      if [[ $kind == crafted ]]; then crafted_us+=("$run_us"); else ordinary_us+=("$run_us"); fi
    done
  done
  cd "$scratch"

  local med_crafted med_ordinary
  stats "${crafted_us[@]}"
  med_crafted=$stat_med
  echo "   crafted   $(stat_text)  ($n runs, alternating)"
  stats "${ordinary_us[@]}"
  med_ordinary=$stat_med
  echo "   ordinary  $(stat_text)"
  # Within 3 times either way: the slower median over the faster one.
  local ratio
  if (( med_crafted >= med_ordinary )); then ratio=$(ratio_x100 "$med_crafted" "$med_ordinary")
  else ratio=$(ratio_x100 "$med_ordinary" "$med_crafted"); fi
  judge crafted:ratio test "$ratio" -le 300
  echo "   medians crafted $(fmt_s "$med_crafted") | ordinary $(fmt_s "$med_ordinary") | slower/faster $(fmt_x100 "$ratio") (target <= 3): $verdict"

  if [[ ${BENCH_KEEP:-0} != 1 ]]; then
    rm -f "$scratch"/names-*/listing.out "$scratch"/names-*/blink.ld2 "$scratch"/names-*/Test.ld
  fi
}

# Shared helpers of the benchmark: integer formatting, medians, one timed run, verdicts.
# Sourced by run_bench.sh, which sets measure, runs and budget_us; set -e ends it on a failed cd.
# shellcheck shell=bash disable=SC2034,SC2154,SC2164

# ---- integer formatting (times in microseconds, sizes in bytes) ----
fmt_s() { printf '%d.%03d s' $(( $1 / 1000000 )) $(( $1 % 1000000 / 1000 )); }
fmt_mib() { local t=$(( $1 * 10 / 1048576 )); printf '%d.%d MiB' $(( t / 10 )) $(( t % 10 )); }
fmt_x100() { printf '%d.%02d' $(( $1 / 100 )) $(( $1 % 100 )); }
ratio_x100() { echo $(( ($1 * 100 + $2 / 2) / ($2 > 0 ? $2 : 1) )); }

# judge LABEL COMMAND...: sets verdict to PASS or FAIL; a FAIL is remembered under LABEL.
missed=()
skipped=""
judge() {
  local label=$1
  shift
  if "$@"; then verdict=PASS; else verdict=FAIL; missed+=("$label"); fi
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
# "median 0.123 s  min 0.120 s  max 0.130 s" of the last stats call.
stat_text() {
  echo "median $(fmt_s "$stat_med")  min $(fmt_s "$stat_min")  max $(fmt_s "$stat_max")"
}

# timed OUTFILE COMMAND...: standard input from /dev/null, standard output into OUTFILE;
# sets run_us, run_kib (peak resident memory) and run_status.
timed() {
  local report
  report=$("$measure" "$@") || true
  [[ $report =~ wall_us=([0-9]+)\ maxrss_kib=([0-9]+)\ status=([0-9]+) ]] \
    || fail "measure gave no report for: ${*:2}"
  run_us=${BASH_REMATCH[1]} run_kib=${BASH_REMATCH[2]} run_status=${BASH_REMATCH[3]}
}

# runs_within MICROSECONDS_PER_ROUND: how many timed rounds the budget allows, into n; fewer
# than 5 is reported and counted as a miss under LABEL ($2).
runs_within() {
  n=$runs
  local affordable=$(( budget_us / ($1 + 1) ))
  if (( affordable < n )); then
    n=$(( affordable > 0 ? affordable : 1 ))
    echo "   a round took $(fmt_s "$1"): only $n timed round(s) fit the time budget"
    if (( n < 5 )); then
      echo "   fewer than 5 runs (counted as a miss)"
      missed+=("$2:runs")
    fi
  fi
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

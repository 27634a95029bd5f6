# The machine: instructions and scans a second on examples/blink.ld and on a 10,000-rung
# program (target: 100 M instructions a second), loading a listing ten times as long (target:
# at most 11 times the time), and the machine, plain and fused, against the same listing as C
# built with cc -O2 at 10, 1,000 and 10,000 rungs (target: within 10 times native at 1,000).
# The figures come from korvane-machine-bench.
# Sourced by run_bench.sh.
# shellcheck shell=bash disable=SC2034,SC2154

bench_machine() {
  local bench=$build/korvane-machine-bench report
  echo
  echo "== the machine (korvane-sim's scan loop and listing loader)"
  if [[ ! -x $bench ]]; then
    skipped="${skipped:+$skipped; }no korvane-machine-bench in this build"
    echo "   skipped: $bench is missing"
    return
  fi
  report=$("$bench" "$src/../examples/blink.ld") || true
  echo "$report" | sed 's/^/   /'
  judge machine grep -q '^RESULT: PASS$' <<<"$report"
  echo "   machine: $verdict"
}

# The firmware: flash, RAM and scan time in chip cycles for 10, 100 and 1,000 rungs on a
# simulated ATmega128, and the host interpreter's speed against the machine's.
bench_firmware() {
  local bench=$build/korvane-firmware-bench report
  echo
  echo "== the firmware (simavr) and the image interpreter"
  if [[ ! -x $bench ]]; then
    skipped="${skipped:+$skipped; }no korvane-firmware-bench in this build (avr-gcc or simavr missing)"
    echo "   skipped: $bench is missing"
    return
  fi
  report=$("$bench") || true
  echo "$report" | sed 's/^/   /'
  judge firmware grep -q '^RESULT: PASS$' <<<"$report"
  echo "   firmware: $verdict"
}

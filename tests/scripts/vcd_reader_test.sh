#!/usr/bin/env bash
# korvane-sim's waveform opens in a real VCD reader: GTKWave's vcd2fst converts it, and the
# values read back from the converted file (fst2vcd) are the values the simulator wrote.
# Skipped, with a message, where GTKWave is not installed (tools/install-deps.sh installs it).
root=$(realpath "$(dirname "$0")/../..")
source "$(dirname "$0")/lib.sh"
sim="$(dirname "$binary")/korvane-sim"

if ! command -v vcd2fst >/dev/null || ! command -v fst2vcd >/dev/null; then
  echo "skipped: vcd2fst and fst2vcd (Debian package gtkwave) are not installed"
  exit 77
fi

# Every value change as "time name value", whatever the identifiers and vector widths.
changes() {
  awk '
    $1 == "$var" { name[$4] = $5 }
    /^#/ { time = substr($1, 2) }
    /^[01xz]/ { id = substr($1, 2); print time, name[id], substr($1, 1, 1) }
    /^b/ { value = substr($1, 2); sub(/^0+/, "", value); if (value == "") value = "0"
           print time, name[$2], value }
  ' "$1" | sort
}

printf '0 Xstart=1\n1 Xstart=0\n' > start.stim
"$sim" --for 12s --watch Xstart,Rblink,Ylamp,Cblinks,Ybuzzer,Tbuzz --vcd wave.vcd \
  "$root/examples/blink.ld" start.stim >/dev/null
check "the simulator wrote the waveform" test -s wave.vcd
check "vcd2fst reads it" vcd2fst wave.vcd wave.fst
check "fst2vcd writes it back" fst2vcd wave.fst -o back.vcd
changes wave.vcd > written
changes back.vcd > read
check "the reader sees every change, a counter's and a timer's included" cmp -s written read
check "the changes are many" test "$(wc -l < written)" -gt 100
check "the timescale is the cycle time" grep -q '^\$timescale 10 ms \$end' wave.vcd
finish

# Compiler mode's peak memory on programs whose outputs are many times their size: blocks nested
# 1,000 deep, read from a 0.1 file and from a 2.0 file typed without indentation (the written
# 2.0 text indents every line by its depth), and a program with invalid UTF-8 on every line.
# Each run writes the listing and the 2.0 text to files, as a migration would.
# Sourced by run_bench.sh after it has set the shared variables; set -e ends it on a failed cd.
# shellcheck shell=bash disable=SC2034,SC2154,SC2164

# repeat COUNT LINE: the line COUNT times (yes's broken pipe is no failure here).
repeat() { head -n "$1" < <(yes "$2"); }

# deep_rungs COUNT CONTACT COIL: COUNT rungs, each one contact inside 1,000 nested blocks.
deep_rungs() {
  local count=$1 contact=$2 coil=$3 rung i
  rung=$(echo RUNG; repeat 1000 SERIES; echo "$contact"; repeat 1000 END; echo "$coil"; echo END)
  for (( i = 0; i < count; i++ )); do printf '%s\n' "$rung"; done
}

memory_inputs() {
  local dir=$1 line
  { printf 'Korvane0.1\nMICRO=Atmel AVR ATmega8 28-PDIP\nIO LIST\nXa at 2\nYb at 14\nEND\nPROGRAM\n'
    deep_rungs 118 "CONTACTS Xa 0" "COIL Yb 0 0 0"; } > "$dir/deep.ld"
  { printf 'Korvane2.0\nPROGRAM\n'
    deep_rungs 410 "CONTACTS Xa normal" "COIL Yb False False False"; echo END; } > "$dir/flat.ld2"
  line="COMMENT $(head -c 100 /dev/zero | tr '\0' '\377')"
  { printf 'Korvane0.1\nPROGRAM\nRUNG\n'
    repeat 190000 "$line"
    printf 'CONTACTS Xa 0\nCOIL Yb 0 0 0\nEND\n'; } > "$dir/invalid.ld"
}

bench_memory() {
  echo "== compiler mode memory: the listing and the 2.0 text written to files"
  if ! has_compiler_mode; then
    echo "   compiler mode: not available in this build (skipped)"
    skipped="compiler mode skipped"
    return 0
  fi
  local dir=$scratch/memory name input in_bytes ld2_bytes lst_bytes peak
  rm -rf "$dir"
  mkdir -p "$dir"
  memory_inputs "$dir"
  for name in deep.ld flat.ld2 invalid.ld; do
    input=$dir/$name
    timed "$dir/stdout" "$tool" -o "$dir/out.lst" --ld2="$dir/out.ld2" "$input" 2> "$dir/stderr"
    (( run_status == 0 )) || fail "compiler mode exited with $run_status on $name"
    in_bytes=$(size_of "$input") ld2_bytes=$(size_of "$dir/out.ld2") lst_bytes=$(size_of "$dir/out.lst")
    peak=$(( run_kib * 1024 ))
    printf '   %-11s input %s, 2.0 text %s, listing %s: peak %s (%s times the input), %s\n' \
      "$name" "$(fmt_mib "$in_bytes")" "$(fmt_mib "$ld2_bytes")" "$(fmt_mib "$lst_bytes")" \
      "$(fmt_mib "$peak")" "$(fmt_x100 "$(ratio_x100 "$peak" "$in_bytes")")" "$(fmt_s "$run_us")"
    # Holding the 2.0 text whole would need at least its size.
    if [[ $name != invalid.ld ]]; then
      judge "memory:$name" test $(( peak * 4 )) -le "$ld2_bytes"
      echo "   $name: peak at most a quarter of the 2.0 text: $verdict"
    fi
    rm -f "$dir/out.lst" "$dir/out.ld2"
  done
  [[ ${BENCH_KEEP:-0} == 1 ]] || rm -rf "$dir"
}

# The prover: korvane-prove's time on star-delta starters of 10, 100 and 1,000 rungs (a group
# of five rungs a motor: seal-in, star-delta timer, star, delta, start counter), four
# properties each, every one proved. There is no target; the figures are printed.
# Sourced by run_bench.sh.
# shellcheck shell=bash disable=SC2034,SC2154

# A program of $1 rungs, $1 / 5 motors, without an I/O list (its names are the machine's bits).
prove_program() {
  local rungs=$1 m
  printf 'Korvane0.1\nCYCLE=10000\nEND\nPROGRAM\n'
  for ((m = 0; m < rungs / 5; m++)); do
    printf 'RUNG\n PARALLEL\n  CONTACTS Xstart%d 0\n  CONTACTS Ymain%d 0\n END\n CONTACTS Xstop%d 1\n COIL Ymain%d 0 0 0\nEND\n' $m $m $m $m
    printf 'RUNG\n CONTACTS Ymain%d 0\n TON Tstar%d 3000000\n COIL Rswitch%d 0 0 0\nEND\n' $m $m $m
    printf 'RUNG\n CONTACTS Ymain%d 0\n CONTACTS Rswitch%d 1\n CONTACTS Ydelta%d 1\n COIL Ystar%d 0 0 0\nEND\n' $m $m $m $m
    printf 'RUNG\n CONTACTS Ymain%d 0\n CONTACTS Rswitch%d 0\n CONTACTS Ystar%d 1\n COIL Ydelta%d 0 0 0\nEND\n' $m $m $m $m
    printf 'RUNG\n CONTACTS Ymain%d 0\n CTC Cstarts%d 5\nEND\n' $m $m
  done
}

bench_prove() {
  local prover=$build/korvane-prove rungs last start elapsed answers
  echo
  echo "== the prover (korvane-prove, four properties a program, each proved)"
  if [[ ! -x $prover ]]; then
    skipped="${skipped:+$skipped; }no korvane-prove in this build"
    echo "   skipped: $prover is missing"
    return
  fi
  for rungs in 10 100 1000; do
    last=$((rungs / 5 - 1))
    prove_program "$rungs" >"$scratch/prove_$rungs.ld"
    printf 'never Ystar0 and Ydelta0\nnever Ystar%d and Ydelta%d\nalways Xstop0 -> within 0 scans not Ymain0\nalways Tstar%d >= 0 and Tstar%d <= 300\n' \
      "$last" "$last" "$last" "$last" >"$scratch/prove_$rungs.props"
    start=$(date +%s%N)
    answers=$("$prover" --timeout=300 "$scratch/prove_$rungs.ld" "$scratch/prove_$rungs.props" |
      grep -c ': proved$' || true)
    elapsed=$((($(date +%s%N) - start) / 1000000))
    printf '   %5d rungs (%5d lines): %6d ms for 4 properties (%d ms each), %d proved\n' \
      "$rungs" "$(wc -l <"$scratch/prove_$rungs.ld")" "$elapsed" $((elapsed / 4)) "$answers"
    [[ $answers == 4 ]] || missed+=("prove-$rungs")
  done
}

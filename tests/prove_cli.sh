#!/usr/bin/env bash
# korvane-prove as a user runs it: the shipped starter proved; a starter without its interlock
# violated, its counterexample replayed by korvane-sim (failing at the stated scan) and shown
# on the simulation page; usage errors.
# Usage: prove_cli.sh KORVANE_PROVE KORVANE_SIM SOURCE_DIR
set -uo pipefail
prove=$1 sim=$2 src=$3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
status=0
check() { if ! eval "$2"; then echo "FAIL: $1" >&2; status=1; fi; }

out=$("$prove" "$src/examples/star_delta.ld" "$src/examples/star_delta.props"); rc=$?
check "the starter's properties are all proved (exit $rc)" '[[ $rc == 0 ]]'
check "one proved line a property" '[[ $(grep -c ": proved$" <<<"$out") == 7 ]]'

# A starter whose star rung lacks its interlock contact, and whose delta contactor a button
# can also latch on: star and delta can run together after a few scans.
cat >"$work/loose.ld" <<'LADDER'
Korvane0.1
CYCLE=10000
END
PROGRAM
RUNG
    CONTACTS Xstar 0
    COIL Ystar 0 0 0
END
RUNG
    CONTACTS Xdelta 0
    CONTACTS Ystar 1
    COIL Ydelta 0 0 0
END
RUNG
    CONTACTS Xboth 0
    OSR
    COIL Rpulse 0 0 0
END
RUNG
    CONTACTS Rpulse 0
    COIL Ydelta 0 1 0
END
LADDER
printf 'never Ystar and Ydelta\nalways Xstar -> within 0 scans Ystar\n' >"$work/loose.props"
out=$("$prove" --counterexample="$work/cex" "$work/loose.ld" "$work/loose.props"); rc=$?
check "a violation exits 1 (exit $rc)" '[[ $rc == 1 ]]'
scan=$(sed -n 's/^.*loose.props:1: violated at scan \([0-9]*\)$/\1/p' <<<"$out")
check "the interlock is violated at a scan: $out" '[[ -n $scan ]]'
check "the proved property says so" 'grep -q "loose.props:2: proved$" <<<"$out"'
cex=$work/cex/loose-1.stim
check "the counterexample is written" '[[ -s $cex ]]'
err=$("$sim" "$work/loose.ld" "$cex" 2>&1 >/dev/null); rc=$?
check "korvane-sim replays it and exits 1 (exit $rc)" '[[ $rc == 1 ]]'
check "the expectation fails at scan $scan: $err" 'grep -q "(scan $scan), got" <<<"$err"'
"$sim" --html="$work/cex.html" "$work/loose.ld" "$cex" >/dev/null 2>&1
check "the simulation page shows the run and its failed expectation" 'grep -q "expectation failed" "$work/cex.html"'

"$prove" "$work/loose.ld" >/dev/null 2>&1; rc=$?
check "a missing properties file is a usage error (exit $rc)" '[[ $rc == 2 ]]'
printf 'never Ystar and Ydeta\n' >"$work/typo.props"
err=$("$prove" "$work/loose.ld" "$work/typo.props" 2>&1); rc=$?
check "a bad properties file exits 2 (exit $rc)" '[[ $rc == 2 ]]'
check "with file:line:col and a did-you-mean: $err" \
  'grep -q "typo.props:1:17: error: unknown name \"Ydeta\".*(did you mean \"Ydelta\"?)" <<<"$err"'
exit $status

#!/usr/bin/env bash
# --color=auto colours findings on a real terminal (a pseudo-terminal made by script(1)), and
# not when NO_COLOR is set or standard error is a file.
source "$(dirname "$0")/lib.sh"
command -v script >/dev/null || { echo "skipped: script(1) is not installed"; exit 77; }
printf 'Korvane0.1\nPROGRAM\nRUNG\nCONTACTS Xa 0\nCOIL Yb 0 0 0\nEND\nRUNG\nCONTACTS Xa 1\nCOIL Yb 0 0 0\nEND\n' > p.ld

on_terminal() {  # the run's terminal output, with NO_COLOR as given
  env ${1:+NO_COLOR=$1} script -qec "\"$binary\" --check p.ld" /dev/null </dev/null
}
esc=$'\033'
check "coloured on a terminal" grep -q "${esc}\[1;35mwarning:${esc}\[0m" <(on_terminal "")
check "no colour with NO_COLOR" test "$(on_terminal 1 | grep -c "$esc")" -eq 0
"$binary" --check p.ld 2>err.txt
check "no colour into a file" test "$(grep -c "$esc" err.txt)" -eq 0
check "but the warning is there" grep -q 'p.ld:9:6: warning: coil "Yb"' err.txt
finish

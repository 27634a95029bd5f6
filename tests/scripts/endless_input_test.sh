#!/usr/bin/env bash
# A program file that never ends (here /dev/zero) is refused once it passes 2,000,000,000
# bytes, in bounded time and memory, and nothing is written.
source "$(dirname "$0")/lib.sh"

ln -s /dev/zero blink.ld
# Holding the refused input plus one growth step fits in 4.5 GB; an unbounded read does not,
# and would end in "out of memory" here instead. The sanitizers need their own address space.
limit=(ulimit -v 4500000)
if [[ ${KORVANE_SANITIZED:-OFF} == ON ]]; then limit=(true); fi
start=$SECONDS
("${limit[@]}" && exec timeout 300 "$binary" </dev/null >out 2>err)
rc=$?
echo "run took $((SECONDS - start)) s"
check "exit code $rc is 1" test "$rc" -eq 1
check "reports: blink.ld: input larger than 2000000000 bytes" \
  test "$(cat err)" == 'korvane-compile: blink.ld: input larger than 2000000000 bytes'
check "the prompt still ends the run" test "$(tail -n 1 out)" == $'; ... press Enter key\r'
check "nothing written" test "$(ls -A)" == "blink.ld
err
out"
finish

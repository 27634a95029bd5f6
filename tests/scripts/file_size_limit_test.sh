#!/usr/bin/env bash
# Under a file-size limit too small for the outputs, the run reports each failed file, exits
# with 1, leaves the old files as they were and no temporary behind.
source "$(dirname "$0")/lib.sh"

"$genprog" 10000 > blink.ld 2>/dev/null
plant_old_outputs
# 64 KiB: far below the 2.0 text of 10,000 lines. The listing goes to a pipe, which the
# limit does not touch.
(ulimit -f 64 && exec timeout 300 "$binary" </dev/null 2>err) | cat >/dev/null
rc=${PIPESTATUS[0]}
check "exit code $rc is 1 (not a death by SIGXFSZ)" test "$rc" -eq 1
for file in Test.ld blink.ld2; do
  check "reports: cannot write $file: File too large" \
    grep -qxF "korvane-compile: cannot write $file: File too large" err
  check "$file keeps its old content" is_old "$file"
done
check "no temporary left" no_temporaries
finish

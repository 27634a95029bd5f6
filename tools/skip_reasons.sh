#!/usr/bin/env bash
# Prints, after a ctest run, why each test or case that did not run was skipped: ctest's
# summary names a skipped test with no reason, and a passing script may skip one case. The
# reasons are the "skipped" lines the tests print. Usage: skip_reasons.sh BUILD_DIR
log="$1/Testing/Temporary/LastTest.log"
[ -f "$log" ] || exit 0
awk '
  / Testing: / { name = $NF; next }
  /^(ok: .*: )?skipped[:,]/ { reasons[++count] = name ": " $0 }
  END {
    if (count == 0) exit
    print "Not run, and why:"
    for (i = 1; i <= count; ++i) print "  " reasons[i]
  }
' "$log"

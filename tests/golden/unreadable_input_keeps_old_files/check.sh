# The earlier outputs keep their bytes and their time stamps; nothing else appears.
stamp=$(date -d '2001-02-03 04:05:06' +%s)
[ "$(stat -c %Y blink.ld2)" = "$stamp" ] || { echo 'blink.ld2 was rewritten'; exit 1; }
[ "$(stat -c %Y Test.ld)" = "$stamp" ] || { echo 'Test.ld was rewritten'; exit 1; }
cmp blink.ld2 blink.ld2.before || exit 1
cmp Test.ld Test.ld.before || exit 1
[ "$(ls -A | LC_ALL=C sort | tr '\n' ' ')" = 'Test.ld Test.ld.before blink.ld blink.ld2 blink.ld2.before ' ] || { echo 'unexpected files in the scratch directory'; exit 1; }

# No temporary file is left beside the outputs.
[ -d Test.ld ] || { echo 'Test.ld is no longer a directory'; exit 1; }
[ -z "$(ls -A Test.ld)" ] || { echo 'Test.ld should stay empty'; exit 1; }
[ -d blink.ld2 ] || { echo 'blink.ld2 is no longer a directory'; exit 1; }
[ -z "$(ls -A blink.ld2)" ] || { echo 'blink.ld2 should stay empty'; exit 1; }
[ "$(ls -A | LC_ALL=C sort | tr '\n' ' ')" = 'Test.ld blink.ld blink.ld2 ' ] || { echo 'scratch directory should hold Test.ld, blink.ld and blink.ld2 only'; exit 1; }

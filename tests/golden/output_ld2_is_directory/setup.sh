# blink.ld2 cannot be written; an older, longer Test.ld must be replaced whole.
mkdir blink.ld2
for i in $(seq 200); do printf 'old contents, longer than the new file\r\n'; done > Test.ld

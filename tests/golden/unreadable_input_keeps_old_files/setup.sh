mkdir blink.ld
printf 'Korvane2.0\r\nold blink\r\n' > blink.ld2
printf 'Korvane2.0\r\nold test\r\n' > Test.ld
cp blink.ld2 blink.ld2.before
cp Test.ld Test.ld.before
touch -d '2001-02-03 04:05:06' blink.ld2 Test.ld

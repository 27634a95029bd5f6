mkdir Test.ld blink.ld2

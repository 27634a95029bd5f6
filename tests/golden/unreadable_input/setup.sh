mkdir blink.ld

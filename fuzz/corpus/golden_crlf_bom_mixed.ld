Korvane0.1	MICRO=Atmel AVR ATmega8 28-PDIPÂ 
IO LIST
ã€€Xbutton at 4	Yâ‚led at 15
END
PROGRAM
RUNG â€ƒCONTACTS Xbutton 0 
COIL Yâ‚led 0 0 0
COIL RÀ¯xÿ 0 0 0
ENDÂ 
RUNG
		COIL Rlast 0 0END
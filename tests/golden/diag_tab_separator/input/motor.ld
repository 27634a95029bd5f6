Korvane0.1
MICRO=Atmel AVR ATmega8 28-PDIP
IO LIST
    Xstart at 4
    Xstop at 5
    Ymotor at 15
END
PROGRAM
RUNG
    CONTACTS	Xstart 0
    CONTACTS Xstop	1
    COIL Ymotor 0 0 0
END

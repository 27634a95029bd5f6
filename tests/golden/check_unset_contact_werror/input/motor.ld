Korvane0.1
MICRO=Atmel AVR ATmega8 28-PDIP
CYCLE=10000
IO LIST
    Xstart at 4
    Xstop at 5
    Ymotor at 15
    Ylamp at 16
END
PROGRAM
RUNG
    CONTACTS Xstart 0
    COIL Ymotor 0 0 0
END
RUNG
    CONTACTS Ymoter 0
    COIL Ylamp 0 0 0
END

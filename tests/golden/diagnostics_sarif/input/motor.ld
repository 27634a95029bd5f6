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
    CONTACTS Xstart 0
    COIL Rlatch 0 1 0
END
RUNG
    CONTACTS Xstop 0
    COIL Rlatch 0 0 1
    COIL Ymotor 0 0 0
END
RUNG
    CONTACTS Rlatch 0
    COIL Ylamp 0 0 0
END

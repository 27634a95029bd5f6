Korvane0.1
MICRO=Atmel AVR ATmega8 28-PDIP
CYCLE=10000
IO LIST
    Xstart at 4
    Xstop at 5
    Xjog at 6
    Ymotor at 15
END
PROGRAM

RUNG
    CONTACTS Xstart 0
    COIL Rrun 0 1 0
END

RUNG
    PARALLEL
        CONTACTS Rrun 0
        CONTACTS Xjog 0
    CONTACTS Xstop 1
    COIL Ymotor 0 0 0
END


RUNG
    CONTACTS Xstop 0
    COIL Rrun 0 0 1
END

Korvane0.1
MICRO=Atmel AVR ATmega8 28-PDIP
CYCLE=10000
CRYSTAL=4000000
BAUD=9600
COMPILED=
IO LIST
    Xstart at 4
    Xstop at 5
    Ymotor at 15
END
PROGRAM
RUNG
    COMMENT start/stop with seal-in
    PARALLEL
        CONTACTS Xstart 0
        CONTACTS Ymotor 0
    END
    CONTACTS Xstop 1
    COIL Ymotor 0 0 0
END

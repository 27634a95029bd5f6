Korvane0.1
MICRO=Atmel AVR ATmega8 28-PDIP
IO LIST
    Xstart at 4
    Xstop at 5
    Ymotor at 15
END
PROGRAM
RUNG
    CONTACTS Xstart 0
    CONTACTS Xstop true
    CONTACTS Xstop NC
    CONTACTS Xstart 10
    COIL Ymotor no no no
END
RUNG
    CONTACTS Ymotor negated
    CONTACTS Xstop normal
    COIL Rseen 1 False resetOnly
    COIL Rseen True 0 0
END

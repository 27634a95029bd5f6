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
    COIL Rrun 0 1 0
END
rung
    CONTACTS Rrun 0
    SERIES
        CONTACTS Xstop 1
        OSR
    END
    COIL Ymotor 0 0 0
    TON Tmotor 50000
    COIL Rdone 0 0 0
END
RUNG
    CONTACTS Xstop 0
    COIL Rrun 0 0 1
END

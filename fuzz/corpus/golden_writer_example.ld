Korvane0.1
MICRO=Atmel AVR ATmega8 28-PDIP
CYCLE=10000
CRYSTAL=4000000
BAUD=2400
COMPILED=
IO LIST
    Xbutton at 4
    Yled at 15
END
END
PROGRAM
RUNG
    CONTACTS Xbutton 0
    TON Tdelay 500000
    COIL Yled 0 0 0
END
RUNG
    PARALLEL
        SERIES
            CONTACTS Yled 1
            OSR
        END
        SHORT
    END
    COIL Yled 0 1 0
END

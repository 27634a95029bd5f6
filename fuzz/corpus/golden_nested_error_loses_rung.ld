Korvane0.1
MICRO=Atmel AVR ATmega8 28-PDIP
IO LIST
    Xbutton at 4
END
PROGRAM
RUNG
    CONTACTS Xbutton 0
    COIL Ylamp 0 0 0
END
RUNG
    CONTACTS Xbutton 1
    PARALLEL
        SERIES
            COIL Ya 0 0 0
            TON Tx 5ms
        END
    END
END
RUNG
    COIL Yz 0 0 0
END

Korvane0.1
MICRO=Atmel AVR ATmega8 28-PDIP
CYCLE=10000
CRYSTAL=4000000
BAUD=2400
COMPILED=blink.hex
IO LIST
    Xstart at 4
    Xstop at 5
    Ylamp at 15
    Ybuzzer at 16
END
PROGRAM

RUNG
    COMMENT blink the lamp while running
    CONTACTS Xstart 0
    CONTACTS Xstop 1
    COIL Rrun 0 1 0
END
RUNG
    CONTACTS Rrun 0
    CONTACTS Rblink 1
    TON Ton 500000
    COIL Rblink 0 0 0
END
RUNG
    CONTACTS Rrun 0
    CONTACTS Rblink 0
    COIL Ylamp 0 0 0
END
RUNG
    CONTACTS Rblink 0
    OSR
    CTC Cblinks 9
END
RUNG
    EQU Cblinks 9
    SERIES
        CONTACTS Rrun 0
        TOF Tbuzz 2000000
    END
    COIL Ybuzzer 0 0 0
END

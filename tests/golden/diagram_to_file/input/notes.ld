Korvane0.1
MICRO=Atmel AVR ATmega8 28-PDIP
CYCLE=10000
CRYSTAL=4000000
BAUD=2400
COMPILED=press.hex
IO LIST
    Xstart at 4
    Xstop at 5
    Ypress at 15
END
PROGRAM
RUNG
    COMMENT first note
    CONTACTS Xstart 0
    COMMENT second note, between elements
    PARALLEL
        COIL Ya 0 0 0
        SERIES
            COMMENT a note inside a branch
            COIL Yb 0 0 0
        END
    END
END
RUNG
    CONTACTS Xstart 0
    COIL Yc 0 0 0
END
RUNG
    COMMENT tab	here & <markup>
    COIL Yd 0 0 0
END

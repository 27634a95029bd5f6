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
    COMMENT an empty branch bypasses the key switch
    PARALLEL
        SERIES
        END
        CONTACTS Xkey 0
    END
    COIL Ya 0 0 0
END
RUNG
    COMMENT a block whose branches are all empty is a plain wire
    PARALLEL
        SERIES
        END
        SERIES
            COMMENT nothing but a comment
        END
    END
    COIL Yb 0 0 0
END
RUNG
    COMMENT a parallel block without branches passes no power
    CONTACTS Xa 0
    PARALLEL
    END
    COIL Yc 0 0 0
END
RUNG
    COMMENT a rung without elements
END
RUNG
    SERIES
    END
    COIL Yd 0 0 0
END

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
    COMMENT start from either station, or keep running
    PARALLEL
        SERIES
            CONTACTS Xstart 0
            PARALLEL
                CONTACTS Xauto 0
                SERIES
                    CONTACTS Xmanual 0
                    PARALLEL
                        CONTACTS Xkey_left 0
                        CONTACTS Xkey_right 0
                    END
                END
            END
        END
        CONTACTS Ypress 0
    END
    CONTACTS Xstop 1
    COIL Ypress 0 0 0
END
RUNG
    PARALLEL
        SERIES
            CONTACTS Xa 0
            CONTACTS Xb 0
        END
        SERIES
            CONTACTS Xc 0
            PARALLEL
                CONTACTS Xd 0
                CONTACTS Xe 1
            END
        END
    END
    PARALLEL
        COIL Ya 0 0 0
        SERIES
            CONTACTS Xf 0
            COIL Yb 0 0 0
        END
    END
END

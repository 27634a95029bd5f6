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
    COMMENT a long interlock chain, cut into parts of at most 40 columns
    CONTACTS Xguard_closed 0
    CONTACTS Xlight_curtain_ok 0
    PARALLEL
        CONTACTS Xtwo_hand_left 0
        CONTACTS Xfoot_pedal 0
    END
    CONTACTS Xpressure_ok 0
    CONTACTS Xstop 1
    TON Tsettle 200000
    COIL Ypress 0 0 0
END
RUNG
    CONTACTS Xstart 0
    COIL Ypress 0 0 0
END

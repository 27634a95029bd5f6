Korvane0.1
MICRO=Atmel AVR ATmega8 28-PDIP
CYCLE=10000
CRYSTAL=4000000
BAUD=2400
COMPILED=star_delta.hex
IO LIST
    Xstart at 2
    Xstop at 3
    Xoverload at 4
    Ymain at 14
    Ystar at 15
    Ydelta at 16
END
PROGRAM
RUNG
    COMMENT start/stop with seal-in: the main contactor runs until stop or the overload relay
    PARALLEL
        CONTACTS Xstart 0
        CONTACTS Ymain 0
    END
    CONTACTS Xstop 1
    CONTACTS Xoverload 1
    COIL Ymain 0 0 0
END
RUNG
    COMMENT the motor starts in star for 3 s
    CONTACTS Ymain 0
    TON Tstar 3000000
    COIL Rswitch 0 0 0
END
RUNG
    COMMENT star until the switch-over time, never together with delta
    CONTACTS Ymain 0
    CONTACTS Rswitch 1
    CONTACTS Ydelta 1
    COIL Ystar 0 0 0
END
RUNG
    COMMENT then delta, never together with star
    CONTACTS Ymain 0
    CONTACTS Rswitch 0
    CONTACTS Ystar 1
    COIL Ydelta 0 0 0
END
RUNG
    COMMENT count the starts; the counter wraps at 5
    CONTACTS Ymain 0
    CTC Cstarts 5
END

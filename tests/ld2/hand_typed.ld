Korvane0.1
MICRO=Atmel AVR ATmega8 28-PDIP
CYCLE=10000
CRYSTAL=8000000
BAUD=9600
IO LIST
    Xstart at 2
    Xstop at 3
    Ymotor at 14
    Ylamp at 15
END
END
RUNG
    COMMENT the motor runs from start until stop
    PARALLEL
        CONTACTS Xstart 0
        CONTACTS Ymotor 0
    END
    CONTACTS Xstop 1
    COIL Ymotor 0 0 0
END
RUNG
    CONTACTS Ymotor 0
    TON Trunning 500000
    PARALLEL
        SERIES
            CONTACTS Ylamp 1
            OSR
        END
        SHORT
    END
    COIL Ylamp 0 1 0
END
RUNG
    CONTACTS Xstop 0
    CTC Cstops 9
    EQU Cstops 9
    MOVE Cstops 0
    COIL Ylamp 0 0 1
END

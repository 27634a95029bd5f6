Korvane0.1
MICRO=Atmel AVR ATmega8 28-PDIP
CYCLE=20000
CRYSTAL=8000000
BAUD=9600
COMPILED=out/blink.hex
IO LIST
    Xstart at 2
    Ymotor at 14
    Rmem at 23
END
END
RUNG
    COMMENT   spaced   text  here
    CONTACTS Xstart 0
    CONTACTS xSTART negated
    CONTACTS flagA True
    COIL Ymotor setOnly 0 0
    COIL FlagA 1 0 0
    COIL FLAGA 0 setOnly 0
    COIL flaga 0 0 resetOnly
    COIL Rmem negated setOnly resetOnly
    COIL Rmem 0 1 1
    OPEN
    SHORT
END
RUNG
    TON Tdelay 500000
    TOF Toff 1000000
    OSR
    OSF
    CTC Cnt 9
    MOVE Vout 123
    MOVE 5 Vin
    EQU Va 10
    OSR
    CTC cnt -3
    COIL Rnew 0 0 0
    COIL Rnext 0 0 0
    TOF Toff 9999
END

Korvane0.1
MICRO=Atmel AVR ATmega9
IO LIST
    Xa at 4
    Xb at 4
    Xa at 5
END
CYCLE=10000
BOGUS LINE
PROGRAM
RUNG
    TON Tshort 500
    TON Tneg -1
    COIL Yaÿ 0 0 0
    SERIES
        OPEN
    END
END

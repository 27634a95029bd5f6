Korvane0.1
MICRO=Atmel AVR ATmega9
IO LIST
    INPUT Xa PortD:#2
    INPUT Xb PortD:#3
    INPUT Xa PortD:#4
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

Korvane0.1
MICRO=Atmel AVR ATmega8 28-PDIP
bogus line ÿ here
CYCLE=10000
IO LIST
Xa at 4
Xb at 4
Xa at 5
YcÃ at 15
END
PROGRAM
RUNG
    CONTACTS Xa 0
    CONTACTS Zzé 0
    COIL YcÃ 0 0 0
    TON Tt 15000
END
RUNG
    CONTACTS Xa 0
    COIL YcÃ 0 0 0
END

Korvane0.1
MICRO=Atmel AVR ATmega8 28-PDIP
IO LIST
    Xa at 2
END
PROGRAM
RUNG
    CONTACTS Xa 0
    MOVE Vempty  ignored
    MOVE Vtab Vin	 ignored
    EQU Va 5  x
    EQU   x
    MOVE Vbar |
    COIL Yb 0 0 0
END

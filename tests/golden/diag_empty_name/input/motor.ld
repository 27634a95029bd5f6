Korvane0.1
MICRO=Atmel AVR ATmega8 28-PDIP
IO LIST
    Xstart at 4
    Ymotor at 15
END
PROGRAM
RUNG
    CONTACTS Xstart 0
    COIL  Ymotor 0 0 0
END
RUNG
    TON  Tdelay 20000
    MOVE  Vcount 0
END

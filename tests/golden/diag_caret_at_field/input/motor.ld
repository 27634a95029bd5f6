Korvane0.1
MICRO=Atmel AVR ATmega8 28-PDIP
CYCLE=10000
IO LIST
    Xstart at 4
    Ymotor at 15
END
PROGRAM
RUNG
    CONTACTS Xstart 0
    MOVE 100 Vspeed
    TON Tstart 500
    COIL Ymotor 0 0 0
END

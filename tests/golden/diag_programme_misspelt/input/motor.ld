Korvane0.1
MICRO=Atmel AVR ATmega8 28-PDIP
IO LIST
    Xstart at 4
    Ymotor at 15
END
PROGRAMME
RUNG
    CONTACTS Xstart 0
    COIL Ymotor 0 0 0
END
RUNG
    CONTACTS Ymotor 0
    COIL Rrunning 0 0 0
END

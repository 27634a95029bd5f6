Korvane0.1
MICRO=Atmel AVR ATmega8 28-PDIP
CYCLE=10000
IO LIST
    Xstart at 4
    Xstop at 5
    Ymotor at 15
    Ylamp at 16
END
PROGRAM
RUNG
    CONTACTS Xstart 0
    TON Tstart 25000
    COIL Ymotor 0 0 0
END
RUNG
    CONTACTS Xstop 0
    TOF Tstop 1000000
    COIL Ylamp 0 0 0
END

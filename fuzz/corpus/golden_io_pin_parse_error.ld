Korvane0.1
MICRO=Atmel AVR ATmega8 28-PDIP
IO LIST
    Xgood at 4
    Xfoo at three
    Yled at 15
END
PROGRAM
RUNG
    COIL Yled 0 0 0
END

Korvane0.1
MICRO=Atmel AVR ATmega8 28-PDIP
IO LIST
    Xstart at 4
    Ymotor at 15
END
PROGRAM
RUNG
    CONTACT Xstart 0
    coil Ymotor 0 0 0
end
RUNG
    CONTACTS Ymotor 0
    Series
        CONTACTS Xstart 1
    END
    COIL Rseen 0 0 0
END

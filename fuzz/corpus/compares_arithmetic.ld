Korvane2.0
TARGET
    MICRO=Atmel AVR ATmega8 28-PDIP
    CYCLE=10000
    IO_LIST
        INPUT Xgo PortD:#0
        OUTPUT Yfull PortB:#0
        OUTPUT Yempty PortB:#1
    END
END
PROGRAM
    RUNG
        CONTACTS Xgo normal
        GRT Vlevel 100
        SUB Vlevel Vlevel 5
        DIV Vhalf Vlevel 2
    END
    RUNG
        CONTACTS Xgo negated
        ADD Vlevel Vlevel 3
        MUL Vscaled Vlevel 10
        MOD Vphase Vlevel 4
    END
    RUNG
        GEQ Vlevel 120
        COIL Yfull False False False
    END
    RUNG
        PARALLEL
            LES Vlevel 10
            LEQ Vphase 0
        END
        NEQ Vhalf 7
        COIL Yempty False False False
    END
END

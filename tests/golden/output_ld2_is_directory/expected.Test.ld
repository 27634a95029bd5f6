Korvane2.0
TARGET_LIST
    TARGET
        MICRO=Atmel AVR ATmega8 28-PDIP
        CYCLE=10000
        CRYSTAL=4000000
        BAUD=2400
        COMPILED=
        IO_LIST
            INPUT Xbutton PortD:#2
            OUTPUT Yled PortB:#1
        END
    END
END
PROGRAM
    RUNG
         CONTACTS Xbutton normal
         COIL Yled False False False
    END
END

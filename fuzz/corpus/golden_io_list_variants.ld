Korvane0.1
IO LIST
    Xa at 10
END
MICRO=Microchip PIC16F88
IO LIST
    INPUT Xb PortB:#3
    OUTPUT Yc
    RELAY Rd PortC
    RELAY
    Zfoo at 3
    INPUT a at 3
    Xpin at 1
    Ybit at 21
    Rrel at 28
    Xa at 11
    something else
    io list
END
io list
IO  LIST
MICRO=
IO LIST
    Xnone at 4
END
MICRO=PIC16F877
IO LIST
    Xneg at 2
END
PROGRAM
RUNG
    CONTACTS Xa 0
    CONTACTS XB 0
    COIL Yc 0 0 0
    COIL Rrel 0 0 0
END

Korvane0.1
CYCLE=10000
IO LIST
    Xdoor at 4
    Xheat at 5
    Yfan at 15
    Ylamp at 16
END
PROGRAM
RUNG
    CONTACTS Xheat 0
    TON Tcool 500000
    COIL Yfan 0 0 0
END
RUNG
    CONTACTS Xdoor 0
    TON Tcool 200000
    COIL Ylamp 0 0 0
END

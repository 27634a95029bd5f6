Korvane0.1
PROGRAM

RUNG
    CONTACTS Xbutton 0
    PARALLEL
        COIL Ylamp 0 0 0
        SERIES
            OSR
            COIL Ypulse 0 0 0
        END
    END
END
RUNG
    RTO Tkeep 500
END

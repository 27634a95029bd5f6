Korvane0.1
PROGRAM
RUNG
    CONTACTS $mcr 0
    COIL Ylamp 0 0 0
END

Korvane0.1
PROGRAM
RUNG
    CONTACT Xstart 0
END
rung
END

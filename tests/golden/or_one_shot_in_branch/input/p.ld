PROGRAM
RUNG
    PARALLEL
        SERIES
            CONTACTS Xa 0
            OSR
        END
        CONTACTS Xb 0
    END
    COIL Yq 0 0 0
END

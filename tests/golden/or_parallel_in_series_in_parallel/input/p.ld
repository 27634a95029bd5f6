PROGRAM
RUNG
    PARALLEL
        SERIES
            CONTACTS Xa 0
            PARALLEL
                CONTACTS Xb 0
                CONTACTS Xc 1
            END
        END
        CONTACTS Xd 0
    END
    COIL Yq 0 0 0
END

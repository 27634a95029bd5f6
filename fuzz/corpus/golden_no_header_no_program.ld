hello

Korvane 0.1
RUNG
  CONTACTS Xa 0
END


junk before header
Korvane0.1
END
END
PROGRAM
stray text
RUNG
COMMENT
COMMENT  two  blanks
OPEN extra
	OPEN	
RUNG
contacts Xa 0
CONTACTS  Xa 0
CONTACTS Xb	1 0

TON Tx 25000 junk more
COIL Yq negated setOnly resetOnly extra
CONTACTS Xc True
CONTACTS Xd 10
RTO Tkeep 500
END
END
RUNG
SHORT
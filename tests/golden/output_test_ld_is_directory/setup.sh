mkdir Test.ld

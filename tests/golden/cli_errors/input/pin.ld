Korvane0.1
IO LIST
    Xa at 5
END

Korvane0.1
IO LIST
    INPUT Xok PortA:#7
    OUTPUT Ybad PortB:#x
END

// Offset 0 of the stand-in kernel. It keeps the firmware's stack and passes its own address as a fifth argument.

        .section .start, "ax"
        .globl  start
start:  b       1f
        .long   0               // seal.py: the CRC-32 of everything behind these 16 bytes
        .quad   0               // seal.py: the size of the whole kernel
1:      adr     x4, start
        b       stand_in_main

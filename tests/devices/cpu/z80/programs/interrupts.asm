; Memory for the interrupt, HALT, WAIT and refresh tests. Every address an
; interrupt can lead to holds a NOP (RAM is zero elsewhere), so a case spends
; its acceptance cost plus the 4 of one NOP. "ds" pads to each address: the
; assembler does not fill the gaps an org leaves.
        org 0x0000
        nop                     ; also the high byte of the IM 2 table at 0xffff

        ds 0x0200 - $
halt_case:
        halt
        nop

        ds 0x0300 - $
ei_case:
        ei
        nop
        nop

        ds 0x0400 - $
refresh_case:
        nop
        rlc b
        neg
        nop

        ds 0x1234 - $
im2_table:                      ; I = 0x12, vector 0x34; IM 0's CALL and JP land here on its NOP
        dw 0x2000

        ds 0x2000 - $
im2_handler:
        nop

        ds 0xffff - $
        db 0x40                 ; the low byte of a table at 0xffff; the high byte wraps to 0x0000

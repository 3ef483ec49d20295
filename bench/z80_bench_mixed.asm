; The Z80 benchmark's mixed loop: loads, 8- and 16-bit ALU, taken and
; untaken branches, CALL/RET, IX/IY operands, CB bit operations and a short
; LDIR, forever.
        org 0x0000
        ld sp, 0xff00
        ld ix, data
        ld iy, data + 0x40
outer:
        ld b, 64
loop:
        ld a, (ix+0)
        add a, (iy+1)
        ld c, a
        ld hl, (acc)
        ld de, 0x1234
        add hl, de
        sbc hl, bc
        ld (acc), hl
        xor c
        and 0x3f
        cp 0x20
        jr c, small
        inc (ix+2)
small:
        bit 3, a
        jr z, nobit
        set 1, (iy+3)
nobit:
        call rotate
        inc ix
        djnz loop
        ld hl, data
        ld de, copy
        ld bc, 16
        ldir
        ld ix, data
        ld iy, data + 0x40
        jp outer
rotate:
        rlc c
        srl c
        ret
acc:    dw 0
data:   ds 128
copy:   ds 16

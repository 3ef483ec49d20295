; The sound CPU's side of the TC0140SYT mailbox as the FX-1A board maps it
; (port at 0xe200, comm at 0xe201): each NMI takes the master's four nibbles
; into 0xc001-0xc004 and answers each one plus 1; 0xc000 counts the NMIs and
; 0xc010 counts turns of the idle loop.
port:   equ 0xe200
comm:   equ 0xe201

        org 0
        di
        ld sp, 0xdff0
        xor a
        ld (0xc000), a
        ld (0xc010), a
        ld a, 6                 ; register 6: NMIs on
        ld (port), a
        ld (comm), a
idle:   ld hl, 0xc010
        inc (hl)
        jr idle

        ds 0x66 - $            ; z80asm's org does not pad
nmi:    push af
        push bc
        push hl
        ld hl, 0xc000
        inc (hl)
        xor a
        ld (port), a
        ld hl, 0xc001
        ld b, 4
take:   ld a, (comm)
        ld (hl), a
        inc hl
        djnz take
        xor a
        ld (port), a
        ld hl, 0xc001
        ld b, 4
answer: ld a, (hl)
        inc a
        ld (comm), a
        inc hl
        djnz answer
        pop hl
        pop bc
        pop af
        retn

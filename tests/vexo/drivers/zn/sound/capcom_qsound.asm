; The Q-Sound board's Z80 as the Capcom boards map it. It spins with the
; maskable interrupt held off for three of its 4 ms periods, then lets it in
; for two instructions; reads the sound bank before and after selecting
; entry 1; waits for the DSP, sets voice 0 looping a 32-byte sample from
; the start of the sample ROM, silent, and gives it its volume at the first
; command. Its results, in the board's RAM:
nmis:     equ 0xf000            ; commands taken
irqs:     equ 0xf001            ; maskable interrupts taken
irqs_di:  equ 0xf002            ; irqs at the end of the spin
irqs_ei:  equ 0xf003            ; and after the two instructions
bank0:    equ 0xf004            ; 0x8000 with entry 0
bank1:    equ 0xf005            ; and with entry 1
ready:    equ 0xf006            ; 1 once voice 0 is set
sounding: equ 0xf007            ; 1 once it has its volume
commands: equ 0xf010            ; the commands, 16 kept
turns:    equ 0xf020            ; turns of the idle loop

qs_high:  equ 0xd000
qs_low:   equ 0xd001
qs_reg:   equ 0xd002
qs_bank:  equ 0xd003
qs_ready: equ 0xd007

          org 0
          di
          ld sp, 0x0000         ; the stack grows down from 0xffff
          jp start

          ds 0x38 - $           ; z80asm's org does not pad
irq:      push af
          ld a, (irqs)
          inc a
          ld (irqs), a
          pop af
          ei
          reti

          ds 0x66 - $
nmi:      push af
          push bc
          push hl
          ld bc, 0x1200         ; any port whose low byte is 0 reads the latch
          in a, (c)
          ld b, a
          ld a, (nmis)
          ld c, a
          inc a
          ld (nmis), a
          ld a, c
          and 0x0f
          ld hl, commands
          add a, l
          ld l, a
          ld (hl), b
          pop hl
          pop bc
          pop af
          retn

start:    im 1
          ld hl, 0xf000         ; clear the results
          ld b, 0x30
clear:    ld (hl), 0
          inc hl
          djnz clear

          ld bc, 0x1000         ; 26 cycles a turn: 13 ms
spin:     dec bc
          ld a, b
          or c
          jr nz, spin
          ld a, (irqs)
          ld (irqs_di), a
          ei
          nop
          nop
          di
          ld a, (irqs)
          ld (irqs_ei), a
          ei

          ld a, (0x8000)
          ld (bank0), a
          ld a, 0x21
          ld (qs_bank), a
          ld a, (0x8000)
          ld (bank1), a

          call wait                 ; the DSP has run its start-up
          ld d, 0x78                ; voice 0's bank sits in voice 15's block
          ld hl, 0x0000
          call write
          ld d, 0x01                ; start address
          ld hl, 0x0000
          call write
          ld d, 0x02                ; one sample a step
          ld hl, 0x1000
          call write
          ld d, 0x04                ; loop length
          ld hl, 0x0020
          call write
          ld d, 0x05                ; end address
          ld hl, 0x0020
          call write
          ld d, 0x06                ; volume
          ld hl, 0x0000
          call write
          ld a, 1
          ld (ready), a

idle:     ld hl, turns
          inc (hl)
          ld a, (sounding)
          or a
          jr nz, idle
          ld a, (nmis)
          or a
          jr z, idle
          ld d, 0x06
          ld hl, 0x2000
          call write
          ld a, 1
          ld (sounding), a
          jr idle

; register d = hl, then the wait for the DSP to take it
write:    ld a, h
          ld (qs_high), a
          ld a, l
          ld (qs_low), a
          ld a, d
          ld (qs_reg), a
wait:     ld a, (qs_ready)
          and 0x80
          jr z, wait
          ret

; A sound driver laid out as the FX-1A board's Z80 sees its hardware: ROM
; from 0x0000, RAM at 0xc000-0xdfff, the YM2610B at 0xe000-0xe003 and its
; IRQ on the maskable interrupt (mode 1). It sets up a tone on FM channel 1,
; keys it on, starts timer A and counts its interrupts; the KEY_OFF_TICKS-th
; keys the tone off.

ym_address0:	equ 0xe000
ym_data0:	equ 0xe001
ticks:		equ 0xc000	; 16 bits
timer_a:	equ 0x300	; 256 counts of 144 clocks
KEY_OFF_TICKS:	equ 32

	org 0x0000
	di
	ld sp, 0xe000
	im 1
	jp main

	ds 0x38 - $, 0	; z80asm does not pad for org
	push af
	push hl
	ld a, 0x27
	ld (ym_address0), a
	ld a, 0x15		; flag A cleared; timer A still loaded and its flag enabled
	ld (ym_data0), a
	ld hl, (ticks)
	inc hl
	ld (ticks), hl
	ld a, h
	or a
	jr nz, done
	ld a, l
	cp KEY_OFF_TICKS
	jr nz, done
	ld a, 0x28
	ld (ym_address0), a
	xor a			; channel 1, every operator off
	ld (ym_data0), a
done:
	pop hl
	pop af
	ei
	reti

main:
	ld hl, 0
	ld (ticks), hl
	ld hl, setup
	call write_pairs
	ei
idle:
	halt
	jr idle

; bank 0 (register, value) pairs up to register 0xff
write_pairs:
	ld a, (hl)
	cp 0xff
	ret z
	ld (ym_address0), a
	inc hl
	ld a, (hl)
	ld (ym_data0), a
	inc hl
	jr write_pairs

; channel 1: algorithm 7, both sides, MUL 1, operator 4 alone at TL 0,
; AR 31, RR 15; block 4, F-number 618 (about 261.9 Hz)
setup:
	db 0xb0, 0x07, 0xb4, 0xc0
	db 0x30, 0x01, 0x34, 0x01, 0x38, 0x01, 0x3c, 0x01
	db 0x40, 0x7f, 0x44, 0x7f, 0x48, 0x7f, 0x4c, 0x00
	db 0x50, 0x1f, 0x54, 0x1f, 0x58, 0x1f, 0x5c, 0x1f
	db 0x80, 0x0f, 0x84, 0x0f, 0x88, 0x0f, 0x8c, 0x0f
	db 0xa4, 0x22, 0xa0, 0x6a
	db 0x28, 0x80
	db 0x24, timer_a >> 2, 0x25, timer_a & 3
	db 0x27, 0x05		; timer A loaded, its flag enabled
	db 0xff

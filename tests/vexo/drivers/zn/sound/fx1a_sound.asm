; The FX-1A board's test sound program. The YM2610B's timer A interrupt
; (mode 1) counts at 0xc020 and is acknowledged; an FM note on channel 1
; starts at once. Each TC0140SYT NMI counts at 0xc000, takes the master's
; four nibbles into 0xc001-0xc004, answers each one's complement through
; the master's four registers and keys ADPCM-A channel 1 on over the first
; 64 KB of "ymsnd". 0xc010 counts turns of the idle loop.
port:		equ 0xe200
comm:		equ 0xe201
ym_address0:	equ 0xe000
ym_data0:	equ 0xe001
ym_address1:	equ 0xe002
ym_data1:	equ 0xe003
nmis:		equ 0xc000
idles:		equ 0xc010
ticks:		equ 0xc020	; 16 bits
timer_a:	equ 0x300

	org 0
	di
	ld sp, 0xdff0
	im 1
	jp main

	ds 0x38 - $, 0		; z80asm does not pad for org
	push af
	push hl
	ld a, 0x27
	ld (ym_address0), a
	ld a, 0x15		; flag A cleared, timer A still loaded and enabled
	ld (ym_data0), a
	ld hl, (ticks)
	inc hl
	ld (ticks), hl
	pop hl
	pop af
	ei
	reti

	ds 0x66 - $, 0
	push af
	push bc
	push hl
	ld hl, nmis
	inc (hl)
	xor a
	ld (port), a
	ld hl, nmis + 1
	ld b, 4
take:	ld a, (comm)
	ld (hl), a
	inc hl
	djnz take
	xor a
	ld (port), a
	ld hl, nmis + 1
	ld b, 4
answer:	ld a, (hl)
	cpl
	ld (comm), a		; only the low nibble is stored
	inc hl
	djnz answer
	ld hl, adpcm
	call write_pairs1
	pop hl
	pop bc
	pop af
	retn

main:
	xor a
	ld (nmis), a
	ld (idles), a
	ld hl, 0
	ld (ticks), hl
	ld hl, setup
	call write_pairs0
	ld a, 6			; TC0140SYT register 6: NMIs on
	ld (port), a
	ld (comm), a
	ei
idle:	ld hl, idles
	inc (hl)
	jr idle

; (register, value) pairs up to register 0xff, bank 0 or bank 1
write_pairs0:
	ld a, (hl)
	cp 0xff
	ret z
	ld (ym_address0), a
	inc hl
	ld a, (hl)
	ld (ym_data0), a
	inc hl
	jr write_pairs0

write_pairs1:
	ld a, (hl)
	cp 0xff
	ret z
	ld (ym_address1), a
	inc hl
	ld a, (hl)
	ld (ym_data1), a
	inc hl
	jr write_pairs1

; FM channel 1: algorithm 7, both sides, operator 4 alone at TL 0; block 4,
; F-number 618; then timer A
setup:
	db 0xb0, 0x07, 0xb4, 0xc0
	db 0x30, 0x01, 0x34, 0x01, 0x38, 0x01, 0x3c, 0x01
	db 0x40, 0x7f, 0x44, 0x7f, 0x48, 0x7f, 0x4c, 0x00
	db 0x50, 0x1f, 0x54, 0x1f, 0x58, 0x1f, 0x5c, 0x1f
	db 0x80, 0x0f, 0x84, 0x0f, 0x88, 0x0f, 0x8c, 0x0f
	db 0xa4, 0x22, 0xa0, 0x6a
	db 0x28, 0x80
	db 0x24, timer_a >> 2, 0x25, timer_a & 3
	db 0x27, 0x05
	db 0xff

; ADPCM-A channel 1: total level 0x3f, both sides at level 0x1f, 256-byte
; units 0x0000-0x00ff, key on
adpcm:
	db 0x01, 0x3f
	db 0x08, 0xdf
	db 0x10, 0x00, 0x18, 0x00, 0x20, 0xff, 0x28, 0x00
	db 0x00, 0x01
	db 0xff

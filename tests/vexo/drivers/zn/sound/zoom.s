; The Zoom board's test program. It loads the DSP's program, stored at
; 0x090000 as a byte count and the PLOAD bytes, through port 1 and 0xc00000,
; sets up ZSG-2 voice 0 on a square wave at word 0x100 of the sample ROM,
; routed to outputs 2 and 3, and then takes the host's interrupt on pin 0:
; each one adds 1 to the word at 0x400000 and copies the command byte at
; 0xe00010 to 0x400002; command 1 keys the voice on.
start:
	jmp main
	dc.b $ff, $ff, $ff, $ff, $ff   ; up to the interrupt entry at 0x080008

irq:
	mov $f, d0
	movb d0, ($fc50)       ; the pins' requests cleared, their enables kept
	mov ($400000), d0
	add 1, d0
	mov d0, ($400000)
	movbu ($e00010), d1
	movb d1, ($400002)
	cmp 1, d1
	bne irq_done
	mov 1, d0
	mov d0, ($800600)      ; key on voice 0
irq_done:
	rti

main:
	mov $41fff0, a3
	mov $ff, d0
	movb d0, ($ffe1)       ; port 1 all outputs
	mov $fe, d0
	movb d0, ($fe64)       ; PLOAD low: the program follows, CLOAD high
	mov $090000, a0
	mov (a0), d2
	add 2, a0
load:
	movbu (a0), d0
	movb d0, ($c00000)
	add 1, a0
	add -1, d2
	bne load
	mov $ff, d0
	movb d0, ($fe64)       ; PLOAD high: the DSP runs

	; voice 0: blocks 0x100-0x10f looping from 0x100, one sample a step,
	; gain 0x1f on outputs 2 and 3, volume ramping to 0xffff
	mov 0, d0
	mov d0, ($800000)      ; start, low byte in bits 8-15
	mov 1, d0
	mov d0, ($800002)      ; start, high byte; page 0
	mov $3fff, d0
	mov d0, ($800008)      ; step
	mov $1f00, d0
	mov d0, ($80000a)      ; loop low byte, output 3 gain
	mov $110, d0
	mov d0, ($80000c)      ; end
	mov $1f01, d0
	mov d0, ($80000e)      ; loop high byte, output 2 gain
	mov $c000, d0
	mov d0, ($800010)      ; initial cutoff
	mov d0, ($800018)      ; cutoff target
	mov 0, d0
	mov d0, ($80001a)      ; output 1 gain, cutoff ramp
	mov $ffff, d0
	mov d0, ($80001c)      ; volume target
	mov 0, d0
	mov d0, ($80001e)      ; output 0 gain, volume ramp

	mov $11, d0
	movb d0, ($fc51)       ; external pin 0 enabled at priority 1
	or $f00, psw           ; interrupts on, level 7
spin:
	bra spin

# The test BIOS's entry and its one exception handler. The stack, the
# vertical-blank count and the other sources' counts live in the scratchpad,
# so that the RAM test may overwrite all of main RAM while the counts go on.
	.set noreorder
	.set noat
	.section .text.start, "ax"

	.equ	IO, 0x1f80
	.equ	I_STAT, 0x1070
	.equ	I_MASK, 0x1074
	.equ	IRQ_COUNTS, 0x200	# a word per status bit; bit 0's stays unused
	.equ	SAVED_AT, 0x2c		# the handler's one spare register, IRQ_COUNTS' word 11
	.equ	VBLANK_WRITE, 0x200	# IRQ_COUNTS' unused word 0: a halfword to clear at each vertical blank
	.equ	VBLANK_COUNT, 0x3fc	# the scratchpad's last word

	.globl	_start
_start:
	lui	$8, 0xfffe		# the scratchpad on
	ori	$9, $0, 0x88
	sw	$9, 0x130($8)
	lui	$8, IO
	sw	$0, VBLANK_COUNT($8)
	ori	$9, $8, IRQ_COUNTS
	addiu	$10, $9, 44
2:	sw	$0, 0($9)
	bne	$9, $10, 2b
	addiu	$9, $9, 4
	ori	$sp, $8, 0x3f0
	j	bios_main
	nop

	.org	0x180			# the general vector while BEV is set
	lui	$26, IO
	sw	$1, IRQ_COUNTS + SAVED_AT($26)
	lw	$27, I_STAT($26)
	lw	$1, I_MASK($26)
	nop
	and	$27, $27, $1		# the enabled requests, each acknowledged and counted
	nor	$1, $27, $0
	sw	$1, I_STAT($26)
	andi	$1, $27, 1
	beqz	$1, 1f
	nop
	lw	$1, VBLANK_COUNT($26)
	nop
	addiu	$1, $1, 1
	sw	$1, VBLANK_COUNT($26)
	lw	$1, VBLANK_WRITE($26)
	nop
	beqz	$1, 1f
	nop
	sh	$0, 0($1)
1:	srl	$27, $27, 1
	beqz	$27, 3f
	ori	$26, $26, IRQ_COUNTS
2:	addiu	$26, $26, 4
	andi	$1, $27, 1
	beqz	$1, 4f
	nop
	lw	$1, 0($26)
	nop
	addiu	$1, $1, 1
	sw	$1, 0($26)
4:	srl	$27, $27, 1
	bnez	$27, 2b
	nop
3:	lui	$26, IO
	lw	$1, IRQ_COUNTS + SAVED_AT($26)
	mfc0	$26, $14
	nop
	jr	$26
	rfe

# The test BIOS's entry and its one exception handler. The stack and the
# vertical-blank count live in the scratchpad, so that the RAM test may
# overwrite all of main RAM while the count goes on.
	.set noreorder
	.set noat
	.section .text.start, "ax"

	.equ	IO, 0x1f80
	.equ	I_STAT, 0x1070
	.equ	VBLANK_COUNT, 0x3fc	# the scratchpad's last word

	.globl	_start
_start:
	lui	$8, 0xfffe		# the scratchpad on
	ori	$9, $0, 0x88
	sw	$9, 0x130($8)
	lui	$8, IO
	sw	$0, VBLANK_COUNT($8)
	ori	$sp, $8, 0x3f0
	j	bios_main
	nop

	.org	0x180			# the general vector while BEV is set
	lui	$26, IO
	lw	$27, I_STAT($26)
	nop
	andi	$27, $27, 1
	beqz	$27, 1f
	nop
	addiu	$27, $0, -2		# acknowledge the vertical blank alone
	sw	$27, I_STAT($26)
	lw	$27, VBLANK_COUNT($26)
	nop
	addiu	$27, $27, 1
	sw	$27, VBLANK_COUNT($26)
1:	mfc0	$26, $14
	nop
	jr	$26
	rfe

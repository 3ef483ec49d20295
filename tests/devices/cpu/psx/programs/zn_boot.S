# A test boot ROM for a ZN-1-shaped machine: it turns on the scratchpad and
# the interrupt mask, counts vertical blanks and root counter 2's interrupts,
# clears and walks an ordering table, sends a linked list to the GPU,
# decodes a macroblock through the motion decoder's two DMA channels and
# loops a byte over the first serial port. Results go to RAM at 0x1000.
	.set noreorder
	.set noat
	.text

	.equ	R_OT_COUNT, 0x08
	.equ	R_OT_LAST, 0x0c
	.equ	R_SIO, 0x10
	.equ	R_LIST, 0x14
	.equ	R_MDEC, 0x18
	.equ	R_SCRATCH, 0x1c
	.equ	R_DONE, 0x20

	.equ	OT_BASE, 0x2000		# 256 entries, cleared from the top
	.equ	LIST, 0x3000
	.equ	MDEC_OUT, 0x4000

#include "zn_common.inc"

main:
	lui	$16, IO			# s0: the I/O registers
	lui	$17, 0x8000		# s1: RAM, cached segment

	# the scratchpad: on, and a word through it
	lui	$8, 0xfffe
	ori	$9, $0, 0x88
	sw	$9, 0x130($8)
	LI	$9, 0x5c7a7c4d
	sw	$9, 0x10($16)		# 0x1f800010
	lw	$10, 0x10($16)
	nop
	sw	$10, RESULTS + R_SCRATCH($17)

	# root counter 2 at its target every 8 x 42,336 ticks: 100 a second;
	# counter 1 counts on in units of 2,150 for the test to read
	ori	$9, $0, 42336
	sw	$9, 0x1128($16)
	ori	$9, $0, 0x0258
	sw	$9, 0x1124($16)
	sw	$0, 0x1120($16)
	ori	$9, $0, 0x0100
	sw	$9, 0x1114($16)
	sw	$0, 0x1110($16)

	# vertical blank and counter 2, and the CPU's line from the controller
	ori	$9, $0, 0x41
	sw	$9, 0x1074($16)
	LI	$9, 0x00400401
	mtc0	$9, $12

	# channels 0, 1, 2 and 6
	LI	$9, 0x08000888
	sw	$9, 0x10f0($16)

	# the ordering table, then a walk down its links
	LI	$9, OT_BASE + 255 * 4
	sw	$9, 0x10e0($16)
	ori	$9, $0, 256
	sw	$9, 0x10e4($16)
	LI	$9, 0x11000002
	sw	$9, 0x10e8($16)
	DMA_WAIT 0x10e8
	LI	$10, 0x80000000 + OT_BASE + 255 * 4
	move	$11, $0
	LI	$13, 0x00ffffff
walk:
	lw	$12, 0($10)
	addiu	$11, $11, 1
	beq	$12, $13, walked
	nop
	b	walk
	or	$10, $12, $17
walked:
	sw	$11, RESULTS + R_OT_COUNT($17)
	sw	$10, RESULTS + R_OT_LAST($17)

	# three nodes of 2, 1 and 3 words to the GPU
	LI	$9, 0x02003010
	sw	$9, LIST($17)
	LI	$9, 0xa0000001
	sw	$9, LIST + 4($17)
	LI	$9, 0xa0000002
	sw	$9, LIST + 8($17)
	LI	$9, 0x01003030
	sw	$9, LIST + 0x10($17)
	LI	$9, 0xa0000003
	sw	$9, LIST + 0x14($17)
	LI	$9, 0x03ffffff
	sw	$9, LIST + 0x30($17)
	LI	$9, 0xa0000004
	sw	$9, LIST + 0x34($17)
	LI	$9, 0xa0000005
	sw	$9, LIST + 0x38($17)
	LI	$9, 0xa0000006
	sw	$9, LIST + 0x3c($17)
	ori	$9, $0, LIST
	sw	$9, 0x10a0($16)
	sw	$0, 0x10a4($16)
	LI	$9, 0x01000401
	sw	$9, 0x10a8($16)
	DMA_WAIT 0x10a8
	ori	$9, $0, 1
	sw	$9, RESULTS + R_LIST($17)

	# the decoder's tables, and one macroblock from ROM to RAM
	jal	mdec_tables
	nop
	LI	$4, macroblock
	LI	$5, 0x80000000 + STREAM
	jal	copy
	ori	$6, $0, 12

	LI	$9, 0x30000000		# decode to 24-bit pixels
	sw	$9, 0x1820($16)
	ori	$9, $0, STREAM
	ori	$10, $0, 12
	jal	mdec_send
	nop
	ori	$9, $0, MDEC_OUT
	sw	$9, 0x1090($16)
	LI	$9, 0x000100c0		# 192 words
	sw	$9, 0x1094($16)
	LI	$9, 0x01000200
	sw	$9, 0x1098($16)
	DMA_WAIT 0x1098
	ori	$9, $0, 1
	sw	$9, RESULTS + R_MDEC($17)

	# a byte round the first serial port
	LI	$9, 0x00880000
	sw	$9, 0x104c($16)
	LI	$9, 0x00010001		# transmit enable, prescaler 1
	sw	$9, 0x1048($16)
	ori	$9, $0, 0xa5
	sw	$9, 0x1040($16)
sio_wait:
	lw	$9, 0x1044($16)
	nop
	andi	$9, $9, 0x0002
	beqz	$9, sio_wait
	nop
	lw	$9, 0x1040($16)
	nop
	sw	$9, RESULTS + R_SIO($17)

	ori	$9, $0, 0x600d
	sw	$9, RESULTS + R_DONE($17)
idle:
	b	idle
	nop

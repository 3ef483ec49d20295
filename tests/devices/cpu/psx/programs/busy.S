# A boot ROM for a ZN-1-shaped machine that keeps every on-chip peripheral
# busy at once: root counter 2 interrupts on its target while counter 0 runs
# free, the motion decoder delivers its macroblocks 48 words at a time over
# DMA channel 1 (each read waits for the channel's completion), and bytes go
# round the first serial port at 64 x 256 ticks a bit. While a read waits
# the loop sums counter 0's readings and counts its polls; the sums land in
# a log at 0x1100 and the pixels in sixteen slots from 0x8000.
	.set noreorder
	.set noat
	.text

	.equ	R_SIO, 0x08		# the sum of the bytes received
	.equ	LOG, 0x1100		# 64 pairs: counter sum, polls

	.equ	OUT, 0x8000		# sixteen slots of 48 words

#include "zn_common.inc"

main:
	lui	$16, IO			# s0: the I/O registers
	lui	$17, 0x8000		# s1: RAM, cached segment

	# counter 2 at its target of 1,000 units of 8 ticks, again and again;
	# counter 0 free
	ori	$9, $0, 1000
	sw	$9, 0x1128($16)
	ori	$9, $0, 0x0258
	sw	$9, 0x1124($16)
	sw	$0, 0x1120($16)
	sw	$0, 0x1104($16)
	sw	$0, 0x1100($16)

	# vertical blank and counter 2; channels 0 and 1
	ori	$9, $0, 0x41
	sw	$9, 0x1074($16)
	ori	$9, $0, 0x88
	sw	$9, 0x10f0($16)

	# the decoder's tables, and four copies of one macroblock from ROM to RAM
	jal	mdec_tables
	nop
	LI	$5, 0x80000000 + STREAM
	ori	$7, $0, 4
1:	LI	$4, macroblock
	jal	copy
	ori	$6, $0, 12
	addiu	$7, $7, -1
	bnez	$7, 1b
	nop

	# the first serial port: 256 x 64 ticks a bit, transmit on, a first byte
	LI	$9, 0x01000000
	sw	$9, 0x104c($16)
	LI	$9, 0x00010003
	sw	$9, 0x1048($16)
	ori	$9, $0, 0x5a
	sw	$9, 0x1040($16)

	LI	$9, 0x00400401		# interrupts on, line 0 unmasked
	mtc0	$9, $12
	move	$20, $0			# s4: reads so far

decode:
	LI	$9, 0x30000000		# 24-bit pixels
	sw	$9, 0x1820($16)
	ori	$9, $0, STREAM
	jal	mdec_send
	ori	$10, $0, 48

read:
	# 48 words into slot s4 mod 16, 192 bytes each
	andi	$9, $20, 15
	sll	$10, $9, 6
	sll	$9, $9, 7
	addu	$9, $9, $10
	addiu	$9, $9, OUT
	sw	$9, 0x1090($16)
	LI	$9, 0x00010030
	sw	$9, 0x1094($16)
	LI	$9, 0x01000200
	sw	$9, 0x1098($16)
	move	$18, $0			# s2: sum of counter 0's readings
	move	$19, $0			# s3: polls
wait:
	lw	$8, 0x1098($16)		# channel 1's control
	lw	$9, 0x1100($16)		# counter 0, read in the first load's delay
	lw	$10, 0x1044($16)	# serial status
	addu	$18, $18, $9
	srl	$8, $8, 24
	andi	$8, $8, 1
	andi	$11, $10, 0x0002	# a byte received
	beqz	$11, 1f
	addiu	$19, $19, 1
	lw	$11, 0x1040($16)
	lw	$12, RESULTS + R_SIO($17)
	addiu	$13, $11, 1
	andi	$13, $13, 0xff
	sw	$13, 0x1040($16)	# the next byte
	addu	$12, $12, $11
	sw	$12, RESULTS + R_SIO($17)
1:	bnez	$8, wait
	nop

	andi	$9, $20, 63
	sll	$9, $9, 3
	addu	$9, $9, $17
	sw	$18, LOG($9)
	sw	$19, LOG + 4($9)
	addiu	$20, $20, 1

	# more compressed data, or the stream again
	lw	$9, 0x1824($16)
	nop
	srl	$9, $9, 29
	andi	$9, $9, 1
	bnez	$9, read
	nop
	b	decode
	nop

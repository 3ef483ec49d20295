# The mixed loop: fills 1 KB of RAM from a linear congruential generator,
# then sums it with shifts and exclusive-ors as often as a0 says, through
# loads, stores and branches, and stores the checksum at 0x80000000.
	.set noreorder
	.set noat
	.text
	.globl _start
_start:
	lui	$4, 0
	ori	$4, $4, 64		# a0: passes
	lui	$16, 0x8000
	ori	$16, $16, 0x1000	# s0: the buffer
	ori	$8, $0, 256		# words
	lui	$9, 0x1234
	ori	$9, $9, 0x5678		# generator state
	lui	$10, 0x0019
	ori	$10, $10, 0x660d	# 1664525
	lui	$11, 0x3c6e
	ori	$11, $11, 0xf35f	# 1013904223
	or	$12, $16, $0
fill:
	multu	$9, $10
	mflo	$9
	addu	$9, $9, $11
	sw	$9, 0($12)
	addiu	$8, $8, -1
	bne	$8, $0, fill
	addiu	$12, $12, 4

	or	$2, $0, $0		# v0: the checksum
pass:
	or	$12, $16, $0
	ori	$8, $0, 256
sum:
	lw	$13, 0($12)
	lbu	$15, 1($12)
	sll	$14, $2, 5
	srl	$24, $2, 27
	or	$14, $14, $24		# rotate left 5
	xor	$2, $14, $13
	addu	$2, $2, $8
	addu	$2, $2, $15
	sh	$2, 2($12)		# feed the sum back into the buffer
	addiu	$8, $8, -1
	bne	$8, $0, sum
	addiu	$12, $12, 4
	addiu	$4, $4, -1
	bgtz	$4, pass
	nop

	lui	$1, 0x8000
	sw	$2, 0($1)
done:
	j	done
	nop

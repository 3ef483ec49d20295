# The pipeline and the ALU: each case stores its results to the next words
# of the table at 0x80000100 (s0), then the program parks in a loop.
	.set noreorder
	.set noat
	.text
	.globl _start
_start:
	lui	$16, 0x8000
	ori	$16, $16, 0x0100	# s0: the results
	lui	$17, 0x8000
	ori	$17, $17, 0x0080	# s1: a data buffer
	lui	$2, 0x1122
	ori	$2, $2, 0x3344
	sw	$2, 0($17)		# buffer word 0 = 0x11223344
	lui	$2, 0x5566
	ori	$2, $2, 0x7788
	sw	$2, 4($17)		# buffer word 1 = 0x55667788

	# a load's delay slot sees the old value; the next instruction the new
	ori	$1, $0, 7
	lw	$1, 0($17)
	addu	$2, $1, $0
	addu	$3, $1, $0
	sw	$2, 0($16)
	sw	$3, 4($16)

	# two loads into one register: only the second arrives
	lw	$4, 0($17)
	lw	$4, 4($17)
	nop
	sw	$4, 8($16)

	# an instruction in the delay slot writing the load's register wins
	lw	$5, 0($17)
	addiu	$5, $0, 5
	nop
	sw	$5, 12($16)

	# lwl and lwr back to back merge with the pending value
	ori	$6, $0, 0
	lwl	$6, 5($17)
	lwr	$6, 2($17)
	nop
	sw	$6, 16($16)

	# a taken branch whose delay slot holds a jump: the target runs once
	ori	$7, $0, 0
	beq	$0, $0, 1f
	j	2f
	nop
1:	addiu	$7, $7, 1		# the delay slot of the jump
	addiu	$7, $7, 0x10		# skipped
2:	sw	$7, 20($16)

	# jal links the address after its delay slot
	jal	3f
	nop
link_jal:
	b	4f
	nop
3:	jr	$31
	nop
4:	lui	$8, %hi(link_jal)
	ori	$8, $8, %lo(link_jal)
	subu	$8, $31, $8		# 0 when ra is link_jal
	sw	$8, 24($16)

	# bltzal links even when not taken
	ori	$31, $0, 0
	ori	$9, $0, 1
	bltzal	$9, 5f
	nop
link_bltzal:
	lui	$8, %hi(link_bltzal)
	ori	$8, $8, %lo(link_bltzal)
	subu	$8, $31, $8
	sw	$8, 28($16)
5:
	# rt = 0x02 branches as bltz, without a link
	ori	$31, $0, 0x55
	lui	$9, 0x8000
	.word	0x05220002		# bltz-class rt 2: r9 < 0, taken to 6f
	nop
	ori	$31, $0, 0x66		# skipped
6:	sw	$31, 32($16)

	# divider corners
	lui	$10, 0x8000
	addiu	$11, $0, -1
	div	$0, $10, $11
	mflo	$12
	mfhi	$13
	sw	$12, 36($16)
	sw	$13, 40($16)
	addiu	$10, $0, -5
	div	$0, $10, $0
	mflo	$12
	mfhi	$13
	sw	$12, 44($16)
	sw	$13, 48($16)
	ori	$10, $0, 7
	div	$0, $10, $0
	mflo	$12
	mfhi	$13
	sw	$12, 52($16)
	sw	$13, 56($16)
	divu	$0, $10, $0
	mflo	$12
	mfhi	$13
	sw	$12, 60($16)
	sw	$13, 64($16)
	addiu	$10, $0, -7
	ori	$11, $0, 2
	div	$0, $10, $11
	mflo	$12
	mfhi	$13
	sw	$12, 68($16)
	sw	$13, 72($16)

	# mult then mfhi at once: the full product
	lui	$10, 0x1234
	ori	$10, $10, 0x5678
	lui	$11, 0x9abc
	ori	$11, $11, 0xdef0
	multu	$10, $11
	mfhi	$12
	mflo	$13
	sw	$12, 76($16)
	sw	$13, 80($16)
	# mult, mthi, mflo: the placeholder, the mult's first operand
	mult	$10, $11
	mthi	$0
	mflo	$12
	sw	$12, 84($16)

	# register 0 stays 0
	lui	$0, 0x1234
	lw	$0, 0($17)
	nop
	sw	$0, 88($16)

	# blez and bgtz decide on rs alone, whatever the rt field holds
	ori	$14, $0, 0
	ori	$9, $0, 3
	ori	$10, $0, 3
	.word	0x19200002		# blez r9, rt = 0: not taken
	nop
	ori	$14, $14, 1
	.word	0x1d2a0002		# bgtz r9, rt = r10 (equal): taken
	nop
	ori	$14, $14, 2		# skipped
	addiu	$9, $0, -4
	.word	0x192a0002		# blez r9, rt = r10: taken
	nop
	ori	$14, $14, 4		# skipped
	sw	$14, 92($16)

	# shifts and compares
	lui	$9, 0x8000
	sra	$10, $9, 4
	srl	$11, $9, 4
	ori	$12, $0, 36
	sllv	$13, $9, $12		# by 4: the low five bits of rs
	sw	$10, 96($16)
	sw	$11, 100($16)
	sw	$13, 104($16)
	slti	$10, $9, 1
	sltiu	$11, $9, -1
	sltu	$12, $9, $0
	sw	$10, 108($16)
	sw	$11, 112($16)
	sw	$12, 116($16)

	# jalr with rd = rs: the target is read before the link is written
	lui	$9, %hi(7f)
	ori	$9, $9, %lo(7f)
	.word	0x01204809		# jalr r9, r9
	nop
7:	lui	$8, %hi(7b)
	ori	$8, $8, %lo(7b)
	subu	$8, $9, $8		# 0 when r9 links 7b
	sw	$8, 120($16)

	lui	$1, 0x600d
	ori	$1, $1, 0xd0e5
	sw	$1, 124($16)
done:
	j	done
	nop

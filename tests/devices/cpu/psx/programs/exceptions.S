# Exception entry: handlers at the four vectors log EPC, Cause, TAR, BadA,
# SR and the vector to 0x80000200 (gp), six words an entry, and go on at the
# case's resume address in k1. Values a case keeps go to 0x80000100 (s0).
	.set noreorder
	.set noat
	.text

	.macro LI reg, value
	lui	\reg, %hi(\value)
	addiu	\reg, \reg, %lo(\value)
	.endm

	.globl _start
_start:
	j	main
	nop

	.org	0x140		# the breakpoint vector in ROM
	b	handler
	ori	$26, $0, 0x140

	.org	0x180		# the general vector in ROM
	b	handler
	ori	$26, $0, 0x180

handler:
	sw	$26, 20($28)
	mfc0	$26, $14
	nop
	sw	$26, 0($28)
	mfc0	$26, $13
	nop
	sw	$26, 4($28)
	mfc0	$26, $6
	nop
	sw	$26, 8($28)
	mfc0	$26, $8
	nop
	sw	$26, 12($28)
	mfc0	$26, $12
	nop
	sw	$26, 16($28)
	mtc0	$0, $13		# drop the software interrupt requests
	mtc0	$0, $7		# and the breakpoints
	addiu	$28, $28, 24
	jr	$27
	rfe

# the vectors in RAM jump to the handler with their own mark
ram_general:
	LI	$26, handler
	jr	$26
	ori	$26, $0, 0x80
ram_breakpoint:
	LI	$26, handler
	jr	$26
	ori	$26, $0, 0x40

main:
	LI	$28, 0x80000200
	LI	$16, 0x80000100
	LI	$17, 0x80000080
	LI	$18, 0x80000040
	LI	$8, ram_general
	LI	$9, ram_breakpoint
	ori	$10, $0, 4
copy:
	lw	$11, 0($8)
	lw	$12, 0($9)
	addiu	$8, $8, 4
	addiu	$9, $9, 4
	sw	$11, 0($17)
	sw	$12, 0($18)
	addiu	$17, $17, 4
	addiu	$10, $10, -1
	bne	$10, $0, copy
	addiu	$18, $18, 4

	# 1: a bad load in the slot of a taken beq
	LI	$27, 1f
case1:
	beq	$0, $0, 1f
	lw	$8, 1($0)
1:
	# 2: a bad load in the slot of an untaken bne
	LI	$27, 2f
case2:
	bne	$0, $0, 2f
	lw	$8, 1($0)
2:
	# 3: a syscall while a load is pending: the handler starts with it
	LI	$27, 3f
	LI	$9, 0x80000100
	LI	$8, 0x5a5a5a5a
	sw	$8, 0($9)
	ori	$8, $0, 0
	lw	$8, 0($9)
case3:
	syscall
3:	sw	$8, 4($16)

	# 4: syscall with BEV clear goes to the RAM vector
	LI	$27, 4f
	mtc0	$0, $12
	nop
case4:
	syscall
4:
	# 5: the SR stack: 0x0d becomes 0x34, rfe makes it 0x3d
	LI	$27, 5f
	ori	$8, $0, 0x0d
	mtc0	$8, $12
	nop
case5:
	syscall
5:	mfc0	$8, $12
	nop
	sw	$8, 8($16)
	mtc0	$0, $12

	# 6: mtc0 masks: Cause takes bits 8 and 9 only; EPC, BadA, TAR, PRId nothing
	addiu	$8, $0, -1
	mtc0	$8, $13
	mtc0	$8, $14
	mtc0	$8, $8
	mtc0	$8, $6
	mtc0	$8, $15
	mfc0	$9, $13
	mfc0	$10, $14
	mfc0	$11, $8
	mfc0	$12, $15
	mtc0	$0, $13
	sw	$9, 12($16)
	sw	$10, 16($16)
	sw	$11, 20($16)
	sw	$12, 24($16)
	# 7: mtc0 to register 0 is reserved
	LI	$27, 7f
case7:
	mtc0	$8, $0
7:
	# 8: a software interrupt set by mtc0 is taken at once, after the mtc0
	LI	$27, 8f
	LI	$8, 0x0101
	mtc0	$8, $12
	ori	$8, $0, 0x100
case8:
	mtc0	$8, $13
case8_next:
	nop
8:	mtc0	$0, $12

	# 9: coprocessor branches: bc2f always, bc2t never, bc0f needs CU0
	LI	$8, 0x40000000
	mtc0	$8, $12
	ori	$9, $0, 0
	bc2f	9f
	nop
	ori	$9, $9, 1
9:	bc2t	10f
	nop
	ori	$9, $9, 2
10:	sw	$9, 28($16)
	mtc0	$0, $12
	LI	$27, 11f
case11:
	bc0f	11f
	nop
11:
	# 12: mfc1 and swc1 see the next instruction word, lwc1 drops its word
	LI	$8, 0x20000000
	mtc0	$8, $12
	nop
	.word	0x44090000	# mfc1 t1,$0
case12_next:
	ori	$10, $0, 0x1234
	sw	$9, 32($16)
	ori	$11, $0, 0x77
	.word	0xc60b0000	# lwc1 $11,0(s0)
	.word	0xe6000024	# swc1 $0,36(s0)
case12_swc:
	sw	$11, 40($16)
	mtc0	$0, $12

	# 13: mfc2 without CU2: unusable, coprocessor 2 in Cause
	LI	$27, 13f
case13:
	mfc2	$9, $14
13:
	# 14: the GTE: moves and an rtps
	LI	$8, 0x40000000
	mtc0	$8, $12
	ori	$9, $0, 0x1000
	ctc2	$9, $0
	ctc2	$9, $2
	ctc2	$9, $4
	ori	$9, $0, 0x400
	ctc2	$9, $7
	LI	$9, 0x00800100
	mtc2	$9, $0
	ori	$9, $0, 0x200
	ctc2	$9, $26
	LI	$9, 0x1000000
	ctc2	$9, $24
	LI	$9, 0x800000
	ctc2	$9, $25
	addiu	$9, $0, -0x100
	ctc2	$9, $27
	LI	$9, 0x1000000
	ctc2	$9, $28
	nop
	.word	0x4a080001	# rtps, sf = 12
	mfc2	$10, $14
	mfc2	$11, $24
	cfc2	$12, $31
	mfc2	$13, $0
	sw	$10, 44($16)
	sw	$11, 48($16)
	sw	$12, 52($16)
	sw	$13, 56($16)
	mtc0	$0, $12

	# 15: a program-counter breakpoint with trap: the instruction does not run
	LI	$27, 15f
	LI	$8, case15
	mtc0	$8, $3
	addiu	$8, $0, -1
	mtc0	$8, $11
	LI	$8, 0xe1800000
	mtc0	$8, $7
	ori	$9, $0, 0
	nop
case15:
	ori	$9, $0, 0x99
15:	sw	$9, 60($16)

	# 16: a store bus error returns past the store
	LI	$27, 16f
	LI	$8, 0x1f800400
case16:
	sw	$0, 0($8)
case16_next:
	nop
16:
	# the log's end and the table of case addresses at 0x80000400
	sw	$0, 0($28)
	LI	$8, 0x80000400
	LI	$9, case1
	sw	$9, 0($8)
	LI	$9, case2
	sw	$9, 4($8)
	LI	$9, case3
	sw	$9, 8($8)
	LI	$9, case4
	sw	$9, 12($8)
	LI	$9, case5
	sw	$9, 16($8)
	LI	$9, case7
	sw	$9, 20($8)
	LI	$9, case8_next
	sw	$9, 24($8)
	LI	$9, case11
	sw	$9, 28($8)
	LI	$9, case12_next
	sw	$9, 32($8)
	LI	$9, case13
	sw	$9, 36($8)
	LI	$9, case15
	sw	$9, 40($8)
	LI	$9, case16_next
	sw	$9, 44($8)
	LI	$9, 0x600dd0e5
	sw	$9, 48($8)
done:
	j	done
	nop

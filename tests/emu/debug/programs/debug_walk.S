# A short walk for the debugger's tests: a few straight instructions, a call
# with its delay slot, a store to a data word and a loop at the end. Every
# label is a place the tests find with nm.
	.set	noreorder
	.text
	.globl	_start
_start:
	lui	$t0, %hi(data_word)
	addiu	$t0, $t0, %lo(data_word)
	lui	$t1, 0x1234
	ori	$t1, $t1, 0x5678
call_site:
	jal	subroutine
	addiu	$a0, $zero, 1
after_call:
	addiu	$a0, $a0, 2
store_site:
	sw	$t1, 0($t0)
	addiu	$t2, $zero, 10
count_loop:
	addiu	$t2, $t2, -1
	bne	$t2, $zero, count_loop
	nop
done:
	b	done
	nop

subroutine:
	addiu	$v0, $a0, 3
	jr	$ra
	nop
subroutine_end:

	.align	4
data_word:
	.word	0

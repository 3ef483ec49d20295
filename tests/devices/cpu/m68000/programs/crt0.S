| The start-up of the C test programs: the vector table, the data copied from
| ROM, the mailbox and BSS cleared, main, then STOP #0x2700 once main has
| filled the mailbox.
	.section .vectors, "ax"
	.long	_stack_top
	.long	_start
	.rept	254
	.long	_unexpected
	.endr

	.text
	.globl	_start
_start:
	lea	_data_load, %a0
	lea	_data_start, %a1
	lea	_data_end, %a2
1:	cmp.l	%a2, %a1
	bcc.s	2f
	move.w	(%a0)+, (%a1)+
	bra.s	1b
2:	lea	_bss_end, %a2
3:	cmp.l	%a2, %a1
	bcc.s	4f
	clr.w	(%a1)+
	bra.s	3b
4:	jsr	main
5:	stop	#0x2700
	bra.s	5b

| any other exception ends the program where the test can see it
_unexpected:
	stop	#0x2700
	bra.s	_unexpected

	.section .note.GNU-stack, "", %progbits

| MULU.L and MULS.L, DIVU.L and DIVS.L in their 32- and 64-bit forms over
| (An)+ sources, each result pair and SR stored, then CHK2.W against bound
| pairs with a vector-6 handler that counts the values out of bounds and
| returns past them. The operands come from long_ops_020_data.inc, which
| m68k_alu_reference.py writes with the results.
	.org	0
	.long	0x00008000
	.long	start
	.org	0x18
	.long	out_of_bounds
	.org	0x400
start:
	moveq	#0,%d7
	| each operation over the table of (high, low, source) triples
	movea.l	#ops_in,%a2
	movea.l	#ops_out,%a4
	movea.l	#ops_sr,%a5
	moveq	#OPS_EACH-1,%d0
mul_loop:
	move.l	(%a2)+,%d2
	move.l	(%a2)+,%d1
	move.w	#0x10,%ccr
	mulu.l	(%a2)+,%d1
	move.w	%sr,(%a5)+
	move.l	%d1,(%a4)+
	move.l	%d2,(%a4)+
	move.l	(%a2)+,%d2
	move.l	(%a2)+,%d1
	move.w	#0x10,%ccr
	muls.l	(%a2)+,%d2:%d1
	move.w	%sr,(%a5)+
	move.l	%d1,(%a4)+
	move.l	%d2,(%a4)+
	move.l	(%a2)+,%d2
	move.l	(%a2)+,%d1
	move.w	#0x11,%ccr
	divul.l	(%a2)+,%d2:%d1
	move.w	%sr,(%a5)+
	move.l	%d1,(%a4)+
	move.l	%d2,(%a4)+
	move.l	(%a2)+,%d2
	move.l	(%a2)+,%d1
	move.w	#0x11,%ccr
	divs.l	(%a2)+,%d2:%d1
	move.w	%sr,(%a5)+
	move.l	%d1,(%a4)+
	move.l	%d2,(%a4)+
	dbf	%d0,mul_loop

	| each value against its bounds, the CCR stored after each CHK2
	movea.l	#bounds,%a2
	movea.l	#values,%a3
	movea.l	#chk_sr,%a5
	moveq	#CHECKS-1,%d0
chk_loop:
	move.w	(%a3)+,%d1
	move.w	#0,%ccr
	chk2.w	(%a2),%d1
	move.w	%sr,(%a5)+
	lea	(4,%a2,%d7.w),%a2
	dbf	%d0,chk_loop
	stop	#0x2700

| a value out of bounds: counted, then on past the CHK2 with its condition
| codes
out_of_bounds:
	addq.w	#1,(trap_count).l
	rte

	.include "long_ops_020_data.inc"

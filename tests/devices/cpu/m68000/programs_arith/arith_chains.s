| Multi-precision add, subtract and negate over memory with ADDX, SUBX and
| NEGX -(An) chains at long, word and byte size, then block copies through
| every MOVE source and destination form. SR after each part is stored for
| the test; the operands, their places and the immediates come from
| arith_chains_data.inc, which m68k_alu_reference.py writes with the results.
	.org	0
	.long	0x00008000
	.long	start
	.org	0x400
start:
	| mp_add_b += mp_add_a, four longs
	movea.l	#mp_add_a+16,%a0
	movea.l	#mp_add_b+16,%a1
	move.w	#4,%ccr
	.rept	4
	addx.l	-(%a0),-(%a1)
	.endr
	move.w	%sr,(sr_add_l).w
	| mp_sub_b -= mp_sub_a, four longs
	movea.l	#mp_sub_a+16,%a0
	movea.l	#mp_sub_b+16,%a1
	move.w	#4,%ccr
	.rept	4
	subx.l	-(%a0),-(%a1)
	.endr
	move.w	%sr,(sr_sub_l).w
	| mp_neg = -mp_neg, four longs
	movea.l	#mp_neg+16,%a0
	move.w	#4,%ccr
	.rept	4
	negx.l	-(%a0)
	.endr
	move.w	%sr,(sr_neg_l).w
	| six words added, eight bytes subtracted, three words negated
	movea.l	#mp_addw_a+12,%a2
	movea.l	#mp_addw_b+12,%a3
	move.w	#4,%ccr
	.rept	6
	addx.w	-(%a2),-(%a3)
	.endr
	move.w	%sr,(sr_add_w).w
	movea.l	#mp_subb_a+8,%a4
	movea.l	#mp_subb_b+8,%a5
	move.w	#4,%ccr
	.rept	8
	subx.b	-(%a4),-(%a5)
	.endr
	move.w	%sr,(sr_sub_b).w
	movea.l	#mp_negw+6,%a6
	move.w	#4,%ccr
	.rept	3
	negx.w	-(%a6)
	.endr
	move.w	%sr,(sr_neg_w).w

	| words: copy_w to out_w, one word a source form
	move.w	#0x10,%ccr
	movea.l	#copy_w,%a2
	movea.l	#out_w,%a3
	moveq	#0,%d7
	move.w	(%a2),(%a3)
	movea.l	#copy_w+2,%a4
	movea.l	#out_w+2,%a5
	move.w	(%a4)+,(%a5)+
	move.w	(4,%a2),(4,%a3)
	move.w	(6,%a2,%d7.w),(6,%a3,%d7.w)
	move.w	(copy_w+8).w,(out_w+8).w
	move.w	(copy_w+10).l,(out_w+10).l
	movea.l	#out_w+14,%a6
	move.w	(copy_w+12,%pc),%d1
	move.w	%d1,-(%a6)
	move.l	#copy_w+14-pcix_w-2,%d6
pcix_w:	move.w	(0,%pc,%d6.l),(out_w+14).l
	move.w	#COPY_W8,(16,%a3)
	movea.l	#copy_w+20,%a4
	move.w	-(%a4),(18,%a3,%d7.w)
	move.w	(copy_w+20).w,%d2
	movea.w	%d2,%a5
	move.w	%a5,(out_w+20).l
	movea.l	#out_w+24,%a6
	move.w	(copy_w+22).l,-(%a6)
	movea.w	(copy_w+24).l,%a1
	move.w	%a1,(24,%a3)
	movea.l	#copy_w+26,%a0
	move.w	(%a0),%d3
	move.w	%d3,(26,%a3,%d7.w)

	| longs: copy_l to out_l
	movea.l	#copy_l,%a2
	movea.l	#out_l,%a3
	movea.l	#out_l+4,%a6
	move.l	(copy_l).l,-(%a6)
	move.l	(4,%a2),(4,%a3)
	move.l	#copy_l+8-pcix_l-2,%d6
pcix_l:	move.l	(0,%pc,%d6.l),(8,%a3,%d7.w)
	move.l	#COPY_L3,(out_l+12).l
	move.l	(16,%a2,%d7.w),%d3
	move.l	%d3,(out_l+16).w
	move.l	(copy_l+20).w,(20,%a3)
	movea.l	(24,%a2),%a1
	move.l	%a1,(out_l+24).l
	movea.l	#copy_l+32,%a4
	move.l	-(%a4),(28,%a3,%d7.w)

	| bytes: copy_b to out_b, the last move's flags kept
	movea.l	#copy_b,%a2
	movea.l	#out_b,%a3
	move.b	(copy_b,%pc),(out_b).l
	move.b	(1,%a2),(1,%a3,%d7.w)
	move.b	(copy_b+2).l,(2,%a3)
	movea.l	#out_b+3,%a5
	move.b	(3,%a2,%d7.w),(%a5)+
	move.b	(copy_b+4).w,(out_b+4).l
	move.l	#copy_b+5-pcix_b-2,%d6
pcix_b:	move.b	(0,%pc,%d6.l),(5,%a3)
	move.b	#COPY_B6,(out_b+6).w
	move.b	(7,%a2),(out_b+7).w
	move.w	%sr,(sr_copy).w
	stop	#0x2700

	.include "arith_chains_data.inc"

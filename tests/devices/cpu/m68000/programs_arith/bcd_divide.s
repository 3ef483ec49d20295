| Packed-decimal strings added and subtracted with ABCD and SBCD -(An)
| chains in DBF loops, then a table divided through DIVU.W and DIVS.W (An)+,
| each quotient and SR stored; the vector-5 handler counts the divisions by
| zero and returns past them. The operands come from bcd_divide_data.inc,
| which m68k_alu_reference.py writes with the results.
	.org	0
	.long	0x00008000
	.long	start
	.org	0x14
	.long	zero_divide
	.org	0x400
start:
	| bcd_sum += bcd_a, BCD_BYTES bytes, X and Z as MOVE #4,CCR leaves them
	movea.l	#bcd_a+BCD_BYTES,%a0
	movea.l	#bcd_sum+BCD_BYTES,%a1
	moveq	#BCD_BYTES-1,%d0
	move.w	#4,%ccr
add_loop:
	abcd	-(%a0),-(%a1)
	dbf	%d0,add_loop
	move.w	%sr,(sr_bcd_add).w
	| bcd_diff -= bcd_c
	movea.l	#bcd_c+BCD_BYTES,%a0
	movea.l	#bcd_diff+BCD_BYTES,%a1
	moveq	#BCD_BYTES-1,%d0
	move.w	#4,%ccr
sub_loop:
	sbcd	-(%a0),-(%a1)
	dbf	%d0,sub_loop
	move.w	%sr,(sr_bcd_sub).w

	| every dividend by its divisor, unsigned, then signed
	movea.l	#dividends,%a2
	movea.l	#divisors,%a3
	movea.l	#quotients_u,%a4
	movea.l	#srs_u,%a5
	moveq	#DIVISIONS-1,%d0
divu_loop:
	move.l	(%a2)+,%d1
	move.w	#0x1f,%ccr
	divu.w	(%a3)+,%d1
	move.w	%sr,(%a5)+
	move.l	%d1,(%a4)+
	dbf	%d0,divu_loop
	movea.l	#dividends,%a2
	movea.l	#divisors,%a3
	movea.l	#quotients_s,%a4
	movea.l	#srs_s,%a5
	moveq	#DIVISIONS-1,%d0
divs_loop:
	move.l	(%a2)+,%d1
	move.w	#0x1f,%ccr
	divs.w	(%a3)+,%d1
	move.w	%sr,(%a5)+
	move.l	%d1,(%a4)+
	dbf	%d0,divs_loop
	stop	#0x2700

| a division by zero: counted, then on past the DIVU or DIVS with its
| condition codes
zero_divide:
	addq.w	#1,(zero_count).l
	rte

	.include "bcd_divide_data.inc"

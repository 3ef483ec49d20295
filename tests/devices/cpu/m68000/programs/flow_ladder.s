| A compare ladder over D0 = 7: each rung compares and branches past an
| addition to D1 when its condition holds, some taken and some not; the
| last rungs test the sign with TST.L. D1 ends as 1 + 4 + 8. Ends in STOP.
	.org	0
	.long	0x00008000
	.long	0x00000400
	.org	0x400
	moveq	#7,%d0
	moveq	#0,%d1
	cmpi.b	#5,%d0
	bls.s	1f
	addq.b	#1,%d1
1:	cmpi.b	#7,%d0
	beq.s	2f
	addq.b	#2,%d1
2:	cmpi.b	#9,%d0
	bcc.s	3f
	addq.b	#4,%d1
3:	cmpi.w	#7,%d0
	bgt.s	4f
	addq.b	#8,%d1
4:	tst.l	%d0
	bmi.s	5f
	bpl.w	6f
5:	ori.b	#16,%d1
6:	stop	#0x2700

| Two counted loops: DBRA adding 3 ten times, then DBEQ counting D5 up
| until it equals 3, the counter in D4 stopping at 3. Ends in STOP.
	.org	0
	.long	0x00008000
	.long	0x00000400
	.org	0x400
	moveq	#0,%d0
	moveq	#9,%d1
1:	addq.l	#3,%d0
	dbra	%d1,1b
	moveq	#5,%d4
	moveq	#0,%d5
2:	addq.w	#1,%d5
	cmpi.w	#3,%d5
	dbeq	%d4,2b
	stop	#0x2700

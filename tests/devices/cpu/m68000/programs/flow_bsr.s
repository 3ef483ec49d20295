| One subroutine called three ways, BSR.S, BSR.W and JSR (d16,PC), each
| adding 1 to D0 and returning with RTS. Ends in STOP.
	.org	0
	.long	0x00008000
	.long	0x00000400
	.org	0x400
	moveq	#0,%d0
	bsr.s	sub
	bsr.w	sub
	jsr	sub(%pc)
	stop	#0x2700
sub:
	addq.l	#1,%d0
	rts

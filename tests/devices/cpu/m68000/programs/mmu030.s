| Faults under the paged MMU, with the page at 0x0f00 invalid and the
| bus-error vector, on the page below, leading to 0x600. The test writes the
| tables and VBR and starts each case at its own address.
	.org	0
	.long	0x00002000
	.long	0x00000400
	.org	0x400
| its vector lies on the invalid page
	illegal
	.org	0x420
| A0 on the invalid page: the read faults after A0 has moved on
	move.l	%a0@+,%d0
	.org	0x440
| A1 on the invalid page: the write faults after the read and A0's step
	move.l	%a0@+,%a1@
	.org	0x600
	.rept	8
	nop
	.endr
	stop	#0x2700

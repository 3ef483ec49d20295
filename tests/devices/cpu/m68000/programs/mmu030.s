| ILLEGAL under the paged MMU: its vector lies on an invalid page, so the
| instruction faults and the bus-error vector, on the page below, leads to
| 0x600. The test writes the tables and VBR.
	.org	0
	.long	0x00002000
	.long	0x00000400
	.org	0x400
	illegal
	.org	0x600
	.rept	8
	nop
	.endr
	stop	#0x2700

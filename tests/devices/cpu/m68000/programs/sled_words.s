| NOPs, a word no row serves, more NOPs and ILLEGAL, whose vector leads back:
| the illegal-instruction exception at both of its base costs.
	.org	0
	.long	0x00001000
	.long	0x00000400
	.long	0
	.long	0
	.long	0x00000400
	.org	0x400
	.rept	10
	nop
	.endr
	.word	0x4afa
	.rept	5
	nop
	.endr
	illegal

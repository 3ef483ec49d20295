| A NOP sled; the trace vector leads to 0x600, which runs untraced.
	.org	0
	.long	0x00001000
	.long	0x00000400
	.org	0x24
	.long	0x00000600
	.org	0x400
	.rept	16
	nop
	.endr
	.org	0x600
	.rept	16
	nop
	.endr
	stop	#0x2700

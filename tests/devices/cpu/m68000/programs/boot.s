| Reset vectors 0x1000 and 0x400, then a NOP sled ending in STOP #0x2700.
	.org	0
	.long	0x00001000
	.long	0x00000400
	.org	0x7c
	.long	0x00000500
	.org	0x400
	.rept	64
	nop
	.endr
	stop	#0x2700
	.org	0x500
	.rept	8
	nop
	.endr
	stop	#0x2700

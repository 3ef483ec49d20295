| An odd initial PC: the first fetch takes the address error, whose handler
| at 0x600 runs in the same call.
	.org	0
	.long	0x00001000
	.long	0x00000401
	.long	0
	.long	0x00000600
	.org	0x600
	.rept	8
	nop
	.endr
	stop	#0x2700

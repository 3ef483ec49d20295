| An odd stack and an odd initial PC: the address error cannot stack its frame
| and the CPU halts.
	.org	0
	.long	0x00001001
	.long	0x00000401
	.long	0
	.long	0x00000600
	.org	0x600
	stop	#0x2700

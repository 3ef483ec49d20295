| One instruction of every MULL form in the first half of the opcode rows,
| each under the name of the handler that must run it; the test pairs them
| with objdump's listing.
| x4c00_mull_l_234fc
	mulu.l	%d3,%d1
| x4c00_mull_l_234fc
	muls.l	%d3,%d2:%d1
| x4c3a_mull_l_pcdi_234fc
	muls.l	(16,%pc),%d1

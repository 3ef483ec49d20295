| One instruction of every MULL form in the second half of the opcode rows,
| each under the name of the handler that must run it; the test pairs them
| with objdump's listing.
| x4c10_mull_l_ai_234fc
	mulu.l	(%a3),%d1
| x4c18_mull_l_pi_234fc
	muls.l	(%a3)+,%d1
| x4c20_mull_l_pd_234fc
	mulu.l	-(%a3),%d2:%d1
| x4c28_mull_l_di_234fc
	muls.l	(16,%a3),%d2:%d1
| x4c30_mull_l_ix_234fc
	mulu.l	(8,%a3,%d2.w),%d1
| x4c38_mull_l_aw_234fc
	muls.l	(0x1234).w,%d1
| x4c39_mull_l_al_234fc
	mulu.l	(0x12345678).l,%d2:%d1
| x4c3b_mull_l_pcix_234fc
	muls.l	(8,%pc,%d2.w),%d2:%d1
| x4c3c_mull_l_i_234fc
	mulu.l	#0x12345678,%d1

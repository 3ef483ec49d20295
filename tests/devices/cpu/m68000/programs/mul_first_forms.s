| One instruction of every MULU.W and MULS.W form in the first half of the opcode rows,
| each under the name of the handler that must run it; the test pairs them
| with objdump's listing.
| xc0c0_mulu_w_071234fc
	mulu.w	%d3,%d1
| xc0d0_mulu_w_ai_071234fc
	mulu.w	(%a3),%d1
| xc0d8_mulu_w_pi_071234fc
	mulu.w	(%a3)+,%d1
| xc0e0_mulu_w_pd_071234fc
	mulu.w	-(%a3),%d1
| xc1c0_muls_w_071234fc
	muls.w	%d3,%d1
| xc1d0_muls_w_ai_071234fc
	muls.w	(%a3),%d1
| xc1d8_muls_w_pi_071234fc
	muls.w	(%a3)+,%d1
| xc1e0_muls_w_pd_071234fc
	muls.w	-(%a3),%d1
| xc0f8_mulu_w_aw_071234fc
	mulu.w	(0x1234).w,%d1
| xc0fc_mulu_w_i_071234fc
	mulu.w	#0x1234,%d1
| xc1f8_muls_w_aw_071234fc
	muls.w	(0x1234).w,%d1
| xc1fa_muls_w_pcdi_071234fc
	muls.w	(16,%pc),%d1
| xc1fc_muls_w_i_071234fc
	muls.w	#-2,%d1

| One instruction of every CHK.W form in the second half of the opcode rows,
| each under the name of the handler that must run it; the test pairs them
| with objdump's listing.
| x4180_chk_w_071234fc
	chk.w	%d3,%d1
| x4190_chk_w_ai_071234fc
	chk.w	(%a3),%d1
| x4198_chk_w_pi_071234fc
	chk.w	(%a3)+,%d1
| x41a0_chk_w_pd_071234fc
	chk.w	-(%a3),%d1
| x41a8_chk_w_di_071234fc
	chk.w	(16,%a3),%d1
| x41b0_chk_w_ix_071234fc
	chk.w	(8,%a3,%d2.w),%d1
| x41b8_chk_w_aw_071234fc
	chk.w	(0x1234).w,%d1
| x41b9_chk_w_al_071234fc
	chk.w	(0x12345678).l,%d1
| x41ba_chk_w_pcdi_071234fc
	chk.w	(16,%pc),%d1
| x41bb_chk_w_pcix_071234fc
	chk.w	(8,%pc,%d2.w),%d1
| x41bc_chk_w_i_071234fc
	chk.w	#0x1234,%d1

| One instruction of every MULU.W and MULS.W form in the second half of the opcode rows,
| each under the name of the handler that must run it; the test pairs them
| with objdump's listing.
| xc0e8_mulu_w_di_071234fc
	mulu.w	(16,%a3),%d1
| xc0f0_mulu_w_ix_071234fc
	mulu.w	(8,%a3,%d2.w),%d1
| xc0f9_mulu_w_al_071234fc
	mulu.w	(0x12345678).l,%d1
| xc0fa_mulu_w_pcdi_071234fc
	mulu.w	(16,%pc),%d1
| xc0fb_mulu_w_pcix_071234fc
	mulu.w	(8,%pc,%d2.w),%d1
| xc1e8_muls_w_di_071234fc
	muls.w	(16,%a3),%d1
| xc1f0_muls_w_ix_071234fc
	muls.w	(8,%a3,%d2.w),%d1
| xc1f9_muls_w_al_071234fc
	muls.w	(0x12345678).l,%d1
| xc1fb_muls_w_pcix_071234fc
	muls.w	(8,%pc,%d2.w),%d1

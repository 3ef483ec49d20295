| One instruction of every ABCD, SBCD and NBCD form in the second half of the opcode rows,
| each under the name of the handler that must run it; the test pairs them
| with objdump's listing.
| xc108_abcd_b_071234fc
	abcd	-(%a2),-(%a1)
| xcf08_abcd_b_071234fc
	abcd	-(%a2),-(%a7)
| x8108_sbcd_b_071234fc
	sbcd	-(%a2),-(%a1)
| x8f08_sbcd_b_071234fc
	sbcd	-(%a2),-(%a7)
| x4810_nbcd_b_ai_071234fc
	nbcd	(%a3)
| x4818_nbcd_b_pi_071234fc
	nbcd	(%a3)+
| x481f_nbcd_b_pi7_071234fc
	nbcd	(%a7)+
| x4820_nbcd_b_pd_071234fc
	nbcd	-(%a3)
| x4827_nbcd_b_pd7_071234fc
	nbcd	-(%a7)
| x4828_nbcd_b_di_071234fc
	nbcd	(16,%a3)
| x4830_nbcd_b_ix_071234fc
	nbcd	(8,%a3,%d2.w)
| x4839_nbcd_b_al_071234fc
	nbcd	(0x12345678).l

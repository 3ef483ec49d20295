| One instruction of every ABCD, SBCD and NBCD form in the first half of the opcode rows,
| each under the name of the handler that must run it; the test pairs them
| with objdump's listing.
| xc100_abcd_b_071234fc
	abcd	%d3,%d1
| x8100_sbcd_b_071234fc
	sbcd	%d3,%d1
| xc10f_abcd_b_071234fc
	abcd	-(%a7),-(%a1)
| x810f_sbcd_b_071234fc
	sbcd	-(%a7),-(%a1)
| xcf0f_abcd_b_071234fc
	abcd	-(%a7),-(%a7)
| x8f0f_sbcd_b_071234fc
	sbcd	-(%a7),-(%a7)
| x4800_nbcd_b_071234fc
	nbcd	%d3
| x4838_nbcd_b_aw_071234fc
	nbcd	(0x1234).w

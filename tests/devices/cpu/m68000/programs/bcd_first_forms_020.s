| One instruction of every PACK and UNPK form in the first half of the opcode rows,
| each under the name of the handler that must run it; the test pairs them
| with objdump's listing.
| x8140_pack_w_234fc
	pack	%d3,%d1,#0x3030
| x8148_pack_w_234fc
	pack	-(%a3),-(%a1),#0xcfd0
| x814f_pack_w_234fc
	pack	-(%a7),-(%a1),#0
| x8f48_pack_w_234fc
	pack	-(%a3),-(%a7),#0
| x8f4f_pack_w_234fc
	pack	-(%a7),-(%a7),#0
| x8180_unpk_w_234fc
	unpk	%d3,%d1,#0x3030
| x818f_unpk_w_234fc
	unpk	-(%a7),-(%a1),#0x3030
| x8f8f_unpk_w_234fc
	unpk	-(%a7),-(%a7),#0x3030

| One instruction of every UNPK form in the second half of the opcode rows,
| each under the name of the handler that must run it; the test pairs them
| with objdump's listing.
| x8188_unpk_w_234fc
	unpk	-(%a2),-(%a1),#0x3030
| x8f88_unpk_w_234fc
	unpk	-(%a2),-(%a7),#0x3030

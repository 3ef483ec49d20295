| One instruction of every MOVE, MOVEA, ADD, SUB, CMP and NEG form of the
| second half of the opcode rows that exist from the 68020 on, each under the name of the handler that
| must run it; the test pairs them with objdump's listing of the binary.
| x0c3a_cmpi_b_234fc
	cmpi.b	#0x12,(16,%pc)
| x0c3b_cmpi_b_234fc
	cmpi.b	#0x12,(8,%pc,%d2.w)
| x0c7a_cmpi_w_234fc
	cmpi.w	#0x1234,(16,%pc)
| x0c7b_cmpi_w_234fc
	cmpi.w	#0x1234,(8,%pc,%d2.w)
| x0cba_cmpi_l_234fc
	cmpi.l	#0x12345678,(16,%pc)
| x0cbb_cmpi_l_234fc
	cmpi.l	#0x12345678,(8,%pc,%d2.w)

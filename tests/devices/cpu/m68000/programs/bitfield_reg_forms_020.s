| One instruction of every bit-field form on a data register, each under the
| name of the handler that must run it; the test pairs them with objdump's
| listing.
| xe8c0_bftst_l_234fc
	bftst	%d3{#4:#8}
| xe9c0_bfextu_l_234fc
	bfextu	%d3{%d2:%d1},%d1
| xeac0_bfchg_l_234fc
	bfchg	%d3{#28:#0}
| xebc0_bfexts_l_234fc
	bfexts	%d3{#24:#8},%d1
| xecc0_bfclr_l_234fc
	bfclr	%d3{%d2:#31}
| xedc0_bfffo_l_234fc
	bfffo	%d3{#0:#0},%d1
| xeec0_bfset_l_234fc
	bfset	%d3{#30:%d1}
| xefc0_bfins_l_234fc
	bfins	%d1,%d3{#4:#8}

; After a 16-bit compare of 1 with 2, counts in a1 the conditions that hold
; (lt, le, cs, ls, ne) with addnf, which leaves the flags; then keeps in d3
; the flags of a 24-bit add carrying out of bit 23.
start:
	mov 1, d1
	cmp 2, d1
	bge not_lt
	addnf 1, a1
not_lt:
	bgt not_le
	addnf 1, a1
not_le:
	bcc not_cs
	addnf 1, a1
not_cs:
	bhi not_ls
	addnf 1, a1
not_ls:
	beq is_eq
	addnf 1, a1
is_eq:
	mov $ffffff, d2
	add 1, d2
	mov psw, d3
	jmp far
	dc.b $ff               ; never reached
far:
	bra far

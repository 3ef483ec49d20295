; Adds the twelve bytes of a table at 0x1000 into d0 through a subroutine
; and stores the word at 0x2000; then a 24-bit total in d1 carries into bit 16.
start:
	move $8000, a3         ; the stack below the table
	mov $1000, a0          ; the 24-bit form: the table address
	mov $c, d2
	mov 0, d0
	jsr sum
	mov $fff0, d1          ; 24-bit total: 0xfff0 + 0xf + 0x1 carries into bit 16
	add $f, d1
	add 1, d1
	mov d0, ($2000)
done:
	bra done

; d0 += the d2 bytes at a0
sum:
	movbu (a0), d3
	add d3, d0
	add 1, a0
	add -1, d2
	bne sum
	rts

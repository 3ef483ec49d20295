/* The reset vectors at address 0 (the stack's top, then the entry), every
   other vector to the halt loop, and the entry that calls main. */
	.section .text
	.globl _start
	.long 0x00010000
	.long _start
	.rept 62
	.long halt
	.endr
_start:
	lea 0x10000,%sp
	jsr main
halt:
	bra.s halt
	.section .note.GNU-stack,"",%progbits

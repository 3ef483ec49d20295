| Prints a table of squares into the mailbox through a TRAP #0 handler, one
| line for each level-2 interrupt the test raises, idling in STOP #0x2000
| between them; then raises the mask and stops for good. Only MOVE, the
| memory arithmetic, Bcc.W, DBF, JMP (xxx).L, TRAP, RTE, STOP and MOVE to SR.
	.equ	MAILBOX, 0x8000		| magic, line count, the lines
	.equ	TICKS, 0x8100		| level-2 interrupts taken
	.equ	ODD, 0x8104		| the next odd number
	.equ	LINES, 8
	.equ	START, 0x400		| unlinked, so every address the code
	.equ	IDLE, 0x500		| names is fixed here
	.equ	TICK, 0x600
	.equ	PRINT, 0x700
	.org	0
	.long	0x00010000
	.long	START
	.org	0x68			| level 2's autovector
	.long	TICK
	.org	0x80			| TRAP #0
	.long	PRINT
	.org	START
	move.l	#MAILBOX + 8, %a5
	move.l	#0, MAILBOX
	move.l	#0, MAILBOX + 4
	move.l	#0, TICKS
	move.l	#1, ODD
	moveq	#0, %d0
	moveq	#LINES - 1, %d2
	move.w	#0x2000, %sr
next:
	stop	#0x2000
	trap	#0
	add.l	ODD, %d0
	addq.l	#2, ODD
	dbf	%d2, next
	cmpi.l	#LINES, MAILBOX + 4
	bne.w	wrong
	move.l	#0x600dc0de, MAILBOX
wrong:
	move.w	#0x2700, %sr
	jmp	(IDLE).l
	.org	IDLE
	stop	#0x2700
	jmp	(IDLE).l
	.org	TICK
	addq.l	#1, TICKS
	rte
	.org	PRINT
	move.l	%d0, (%a5)+
	addq.l	#1, MAILBOX + 4
	rte

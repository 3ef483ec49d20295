| The 68030's MMU instructions as the assembler writes them: PMOVE loads a
| root pointer and a TC that turns translation on (4 KB pages, one level of
| 32 entries below an initial shift of 15, the 64 KiB RAM mapped onto
| itself but a write-protected page at 0xd000 and an invalid one at
| 0xe000), then PTEST, PLOAD and PFLUSH, each PTEST's MMUSR and A1 stored
| at 0x3000 on. TC is stored last, then STOP.
	.org	0
	.long	0x00002000
	.long	0x00000400
	.org	0x400
	lea	crp, %a0
	pmove	%a0@, %crp
	lea	tc, %a0
	pmove	%a0@, %tc
	lea	0x3000, %a2
	| walks: a page, the invalid page, the write-protected one
	lea	0x3456, %a0
	ptestr	#5, %a0@, #7, %a1
	bsr.s	record
	lea	0xe000, %a0
	ptestr	#5, %a0@, #7, %a1
	bsr.s	record
	lea	0xd004, %a0
	ptestw	#5, %a0@, #7, %a1
	bsr.s	record
	| PLOAD, the cache at level 0, PFLUSH of the page by an address inside it
	lea	0x5000, %a0
	ploadr	#5, %a0@
	lea	0x5678, %a0
	ptestr	#5, %a0@, #0, %a1
	bsr.s	record
	pflush	#5, #7, %a0@
	ptestr	#5, %a0@, #0, %a1
	bsr.s	record
	| the results page, written through the cache, then flushed away
	lea	0x3010, %a0
	ptestr	#5, %a0@, #0, %a1
	bsr.s	record
	pflusha
	ptestr	#5, %a0@, #0, %a1
	bsr.s	record
	pmove	%tc, %a2@
	stop	#0x2700

record:
	pmove	%psr, %a2@+
	move.l	%a1, %a2@+
	rts

	.even
crp:
	.long	0x7fff0002, 0x00000c00
tc:
	.long	0x80cf5000
	.org	0xc00
| the table: the root pointer holds its address, as nothing is linked
	.long	0x00000001, 0x00001001, 0x00002001, 0x00003001, 0x00004001, 0x00005001, 0x00006001, 0x00007001
	.long	0x00008001, 0x00009001, 0x0000a001, 0x0000b001, 0x0000c001, 0x0000d005, 0x00000000, 0x0000f001
	.rept	16
	.long	0
	.endr

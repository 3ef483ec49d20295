# Plays a looping ADPCM sample on the SPU: the sample goes from ROM to RAM,
# over DMA channel 4 into sound RAM at 0x1000, then voice 0 is keyed on.
	.set noreorder
	.set noat
	.text

	.macro LI reg, value
	lui	\reg, %hi(\value)
	addiu	\reg, \reg, %lo(\value)
	.endm

	.equ	IO, 0x1f80
	.equ	SAMPLE_RAM, 0x8000	# main RAM
	.equ	SAMPLE_SPU, 0x1000	# sound RAM

	.globl _start
_start:
	lui	$16, IO
	lui	$17, 0x8000
	LI	$4, sample
	ori	$5, $17, SAMPLE_RAM
	ori	$6, $0, 16
copy:
	lw	$8, 0($4)
	addiu	$4, $4, 4
	sw	$8, 0($5)
	addiu	$6, $6, -1
	bnez	$6, copy
	addiu	$5, $5, 4

	ori	$9, $0, SAMPLE_SPU / 8
	sh	$9, 0x1da6($16)		# transfer address
	LI	$9, 0x00080000		# channel 4 on
	sw	$9, 0x10f0($16)
	ori	$9, $0, SAMPLE_RAM
	sw	$9, 0x10c0($16)
	LI	$9, 0x00010010		# one block of 16 words
	sw	$9, 0x10c4($16)
	LI	$9, 0x01000201
	sw	$9, 0x10c8($16)
wait:
	lw	$8, 0x10c8($16)
	nop
	srl	$8, $8, 24
	andi	$8, $8, 1
	bnez	$8, wait
	nop

	ori	$9, $0, 0x3fff
	sh	$9, 0x1c00($16)		# voice 0 volumes
	sh	$9, 0x1c02($16)
	ori	$9, $0, 0x1000
	sh	$9, 0x1c04($16)		# 44.1 kHz
	ori	$9, $0, SAMPLE_SPU / 8
	sh	$9, 0x1c06($16)
	ori	$9, $0, 0x7f0f
	sh	$9, 0x1c08($16)		# full level at once, held
	ori	$9, $0, 0x1fc0
	sh	$9, 0x1c0a($16)
	ori	$9, $0, 1
	sh	$9, 0x1d88($16)		# key on
idle:
	b	idle
	nop

	.align	2
# four blocks, filter 0 and shift 4: a square wave of 28-sample halves; the
# first marks the loop start (with the repeat flag a loop target needs) and
# the last ends with a repeat back to it
sample:
	.word	0x77770604, 0x77777777, 0x77777777, 0x77777777
	.word	0x99990004, 0x99999999, 0x99999999, 0x99999999
	.word	0x77770004, 0x77777777, 0x77777777, 0x77777777
	.word	0x99990304, 0x99999999, 0x99999999, 0x99999999

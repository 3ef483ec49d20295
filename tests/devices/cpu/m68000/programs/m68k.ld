/* The test machines' map: ROM from 0 (vectors, code, constants), RAM above,
   the mailbox at the start of RAM, the stack at its top. The data's load
   address stays even, since the start-up copies it a word at a time. */
MEMORY
{
	rom (rx) : ORIGIN = 0x00000000, LENGTH = 0x8000
	ram (rw) : ORIGIN = 0x00008000, LENGTH = 0x8000
}

ENTRY(_start)

SECTIONS
{
	.text : { KEEP(*(.vectors)) *(.text .text.*) *(.rodata .rodata.*) . = ALIGN(2); } > rom
	.data : { _data_start = .; *(.data .data.*) . = ALIGN(2); _data_end = .; } > ram AT > rom
	_data_load = LOADADDR(.data);
	.bss (NOLOAD) : { _bss_start = .; *(.mailbox) *(.bss .bss.* COMMON) . = ALIGN(2); _bss_end = .; } > ram
	_stack_top = ORIGIN(ram) + LENGTH(ram);
	/DISCARD/ : { *(.comment) *(.note*) *(.eh_frame*) }
}

/* The test BIOS: code and constants in ROM from the reset vector; nothing
   is initialised in RAM. The image fills its ROM, the rest erased. */
ENTRY(_start)
SECTIONS
{
	. = 0xbfc00000;
	.text : {
		*(.text.start) *(.text .text.*) *(.rodata .rodata.*)
		ASSERT(. <= 0xbfc80000, "the test BIOS is larger than its ROM");
		FILL(0xff);
		. = 0x80000;
	}
	.data : { *(.data .data.* .sdata .sdata.*) }
	.bss : { *(.bss .bss.* .sbss .sbss.* COMMON) }
	/DISCARD/ : { *(.MIPS.abiflags) *(.reginfo) *(.pdr) *(.comment) *(.gnu.attributes) *(.note*) }
}
ASSERT(SIZEOF(.data) == 0 && SIZEOF(.bss) == 0, "the test BIOS keeps no variables in RAM")

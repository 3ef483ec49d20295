/* The Acclaim root's module: the board's two registers take writes and only
   log them; the module leaves a mark that it ran past them. */
#include "bios.h"

#define ACPSX_00 0x1fbfff00
#define ACPSX_10 0x1fbfff12

void board_test(void)
{
	IO16(ACPSX_00) = 0x1234;
	IO16(ACPSX_00 + 2) = 0x5678;
	IO16(ACPSX_10) = 0x9abc;
	ee_write_word(EE_BOARD, 0x41434341);
}

const char *board_family(void)
{
	return "ACCLAIM";
}

/* the board has nothing to keep alive */
void board_vblank(void)
{
}

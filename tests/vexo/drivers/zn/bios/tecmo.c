/* The Tecmo board's module: each of the eight entries of the banked window,
   selected through lane 2 of the word at 0x1fb00004, shows its first and
   last words; a write with lane 2 clear leaves the entry as it was. */
#include "bios.h"

#define WINDOW 0x1f000000
#define WINDOW_LAST 0x1f7ffffc
#define BANK_SELECT_WORD 0x1fb00004

void board_test(void)
{
	for (u32 entry = 0; entry < 8; ++entry)
	{
		IO(BANK_SELECT_WORD) = entry << 16;
		ee_write_word(EE_BOARD + 8 * entry, IO(WINDOW));
		ee_write_word(EE_BOARD + 8 * entry + 4, IO(WINDOW_LAST));
	}
	IO(BANK_SELECT_WORD) = 3 << 16;
	IO16(BANK_SELECT_WORD) = 0x0000;
	ee_write_word(EE_BOARD + 0x40, IO(WINDOW));
	IO(BANK_SELECT_WORD) = 0;
}

const char *board_family(void)
{
	return "TECMO";
}

/* the board has nothing to keep alive */
void board_vblank(void)
{
}

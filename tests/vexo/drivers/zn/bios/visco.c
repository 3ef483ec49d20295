/* The Video System board's module: each of the 24 entries of the banked
   window, selected by the byte at 0x1fb00000, shows its first and last words
   there, 32-bit reads of the select address giving bank data; the fixed
   window's first and last words follow. */
#include "bios.h"

#define FIXED 0x1f000000
#define FIXED_LAST 0x1f27fffc
#define WINDOW 0x1fb00000
#define WINDOW_LAST 0x1fbffffc

void board_test(void)
{
	for (u32 entry = 0; entry < 24; ++entry)
	{
		IO8(WINDOW) = (u8)entry;
		ee_write_word(EE_BOARD + 8 * entry, IO(WINDOW));
		ee_write_word(EE_BOARD + 8 * entry + 4, IO(WINDOW_LAST));
	}
	ee_write_word(EE_BOARD + 8 * 24, IO(FIXED));
	ee_write_word(EE_BOARD + 8 * 24 + 4, IO(FIXED_LAST));
	IO8(WINDOW) = 0;
}

const char *board_family(void)
{
	return "VIDEO SYSTEM";
}

/* the board has nothing to keep alive */
void board_vblank(void)
{
}

/* The Atlus board's module: the banked window after reset, after one word
   carrying the command 0x1234 and bank 2, and after the bank byte 0xff.
   Then, with a game's ROM board fitted, the SPU falls silent; every
   quarter second a new command restarts
   the sound board's voice, which its program starts on each. */
#include "bios.h"

#define WINDOW 0x1f000000
#define SOUND_WORD 0x1fb00000
#define BANK_SELECT 0x1fb00002

void board_test(void)
{
	u32 const reset = IO(WINDOW);
	ee_write_word(EE_BOARD + 0x00, reset);
	IO(SOUND_WORD) = 0x00021234;
	ee_write_word(EE_BOARD + 0x04, IO(WINDOW));
	IO8(BANK_SELECT) = 0xff;
	ee_write_word(EE_BOARD + 0x08, IO(WINDOW));
	IO8(BANK_SELECT) = 0;
	spu_hand_over(reset);
}

const char *board_family(void)
{
	return "ATLUS";
}

/* called only once the tests have run */
void board_vblank(void)
{
	u32 const count = IO(VBLANK_COUNT);
	if (count % 15 == 0)
		IO16(SOUND_WORD) = (u16)count;
}

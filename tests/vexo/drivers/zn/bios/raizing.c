/* The Raizing board's module: the banked window after reset, then through
   the security select 0x8e (read back) showing entry 2, 0x01 entry 1 and
   0x03 the entry past the 24 MB region; the select the core left goes back.
   Then, with a game's ROM board fitted, the SPU falls silent; every
   quarter second a command with its
   interrupt goes to the sound board, whose program keys an FM group anew on
   each. */
#include "bios.h"

#define WINDOW 0x1f000000
#define SOUND_LATCH 0x1fb00000
#define SOUND_IRQ 0x1fb00004

void board_test(void)
{
	u8 const before = IO8(SECURITY_SELECT);
	u32 const reset = IO(WINDOW);
	ee_write_word(EE_BOARD + 0x00, reset);
	IO8(SECURITY_SELECT) = 0x8e;
	ee_write(EE_BOARD + 0x04, IO8(SECURITY_SELECT));
	ee_write_word(EE_BOARD + 0x08, IO(WINDOW));
	IO8(SECURITY_SELECT) = 0x01;
	ee_write_word(EE_BOARD + 0x0c, IO(WINDOW));
	IO8(SECURITY_SELECT) = 0x03;
	ee_write_word(EE_BOARD + 0x10, IO(WINDOW));
	IO8(SECURITY_SELECT) = before;

	spu_hand_over(reset);
}

const char *board_family(void)
{
	return "RAIZING";
}

/* called only once the tests have run */
void board_vblank(void)
{
	u32 const count = IO(VBLANK_COUNT);
	if (count % 15 == 0)
	{
		IO8(SOUND_LATCH) = (u8)count;
		IO8(SOUND_IRQ) = 0;
	}
}

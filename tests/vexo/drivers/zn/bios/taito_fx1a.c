/* The Taito FX-1A board's module: the banked window's first and last words
   after reset and after selecting entries 1 and 3 (0x25 also raising the
   watchdog clock). Then the SPU falls silent and one command of four
   nibbles goes through the TC0140SYT to the sound Z80, whose program plays
   on it. Every vertical blank gives the watchdog its falling edge. */
#include "bios.h"

#define WINDOW 0x1f000000
#define WINDOW_LAST 0x1f7ffffc
#define BANK_SELECT 0x1fb40000
#define SYT_PORT 0x1fb80000
#define SYT_COMM 0x1fb80002

#define WATCHDOG_CLOCK 0x20

void board_test(void)
{
	ee_write_word(EE_BOARD + 0x00, IO(WINDOW));
	IO8(BANK_SELECT) = 0x25;
	ee_write_word(EE_BOARD + 0x04, IO(WINDOW));
	ee_write_word(EE_BOARD + 0x08, IO(WINDOW_LAST));
	IO8(BANK_SELECT) = 0x03;
	ee_write_word(EE_BOARD + 0x0c, IO(WINDOW));
	IO8(BANK_SELECT) = 0x00;

	spu_silence();
	/* registers 0-3 from register 0: the fourth nibble raises the NMI */
	IO8(SYT_PORT) = 0;
	for (u32 n = 1; n <= 4; ++n)
		IO8(SYT_COMM) = (u8)n;
}

/* the MB3773 resets the machine unless its clock falls every 5 s */
void board_vblank(void)
{
	IO8(BANK_SELECT) = WATCHDOG_CLOCK;
	IO8(BANK_SELECT) = 0x00;
}

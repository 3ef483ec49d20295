/* The Capcom boards' module: the fixed window and the bank over the ROM
   board after reset and after selecting entries 3 and 8, the kick harness
   ports, the country ROM's first and last words and the BIOS ROM's last
   word, which tells the BIOS files apart. Then, with a game's ROM board
   fitted, the SPU falls silent, and one command goes to the Q-Sound board,
   whose program starts its voice on it. Entry 8 lies past the ZN-1 ROM
   board's region, inside the ZN-2's: what it shows names the family. */
#include "bios.h"

#define FIXED_WINDOW 0x1f000000
#define BANK_WINDOW 0x1f400000
#define BANK_WINDOW_LAST 0x1f7ffffc
#define BANK_SELECT 0x1fb00000
#define KICK_HARNESS_1 0x1fb40010
#define KICK_HARNESS_2 0x1fb40020
#define SOUND_LATCH 0x1fb60000
#define COUNTRY_ROM 0x1fb80000
#define COUNTRY_ROM_LAST 0x1fbffffc
#define BIOS_ROM_LAST 0xbfc7fffc

#define SOUND_COMMAND 0x01
/* what a window past the end of its region reads */
#define OPEN_BUS 0xffffffffu

void board_test(void)
{
	ee_write_word(EE_BOARD + 0x00, IO(FIXED_WINDOW));
	ee_write_word(EE_BOARD + 0x04, IO(BANK_WINDOW));
	IO8(BANK_SELECT) = 0x13; /* the low four bits select */
	ee_write_word(EE_BOARD + 0x08, IO(BANK_WINDOW));
	ee_write_word(EE_BOARD + 0x0c, IO(BANK_WINDOW_LAST));
	IO8(BANK_SELECT) = 0x08;
	ee_write_word(EE_BOARD + 0x10, IO(BANK_WINDOW));
	IO8(BANK_SELECT) = 0x00;
	ee_write_word(EE_BOARD + 0x14, IO16(KICK_HARNESS_1) | ((u32)IO16(KICK_HARNESS_2) << 16));
	ee_write_word(EE_BOARD + 0x18, IO(COUNTRY_ROM));
	ee_write_word(EE_BOARD + 0x1c, IO(COUNTRY_ROM_LAST));
	ee_write_word(EE_BOARD + 0x20, IO(BIOS_ROM_LAST));

	spu_hand_over(IO(FIXED_WINDOW));
	IO8(SOUND_LATCH) = SOUND_COMMAND;
}

/* entry 8 as board_test left it in the EEPROM */
const char *board_family(void)
{
	u32 entry8 = 0;
	for (u32 i = 0; i < 4; ++i)
		entry8 |= (u32)ee_read(EE_BOARD + 0x10 + i) << (8 * i);
	return (entry8 == OPEN_BUS) ? "CAPCOM ZN-1" : "CAPCOM ZN-2";
}

/* the board has nothing to keep alive */
void board_vblank(void)
{
}

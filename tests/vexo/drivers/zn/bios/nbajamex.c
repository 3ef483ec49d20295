/* The NBA Jam Extreme board's module. It first keeps the backup RAM's bytes
   4-7 as the last run left them, then runs the bank cases, each leaving the
   first words of "rombank1" (0x1f000000) and of the window at 0x1f200000
   and 0x1f208000, which tell the bank and "rombank2"'s entry apart; writes
   backup RAM bytes in both banks; reads the sound registers three times; and
   silences the SPU's voices. When the banked ROM's word 4 says so, one command goes to
   the RAX board, whose program plays its square wave on it. */
#include "bios.h"

#define ROMBANK1 0x1f000000
#define WINDOW 0x1f200000
#define PAST_BACKUP 0x1f208000
#define BANK_0 0x1fbfff00
#define BANK_1 0x1fbfff02
#define BANK_2 0x1fbfff04
#define BANK_3 0x1fbfff06
#define SOUND_08 0x1fbfff08
#define SOUND_80 0x1fbfff80
#define PLAY_FLAG 0x1f000010
#define PLAY_MAGIC 0x21584152 /* "RAX!" */

#define SOUND_COMMAND 0x0001

static u32 record(u32 at)
{
	ee_write_word(at, IO(ROMBANK1));
	ee_write_word(at + 4, IO(WINDOW));
	ee_write_word(at + 8, IO(PAST_BACKUP));
	return at + 12;
}

/* both registers back to 0, the second first so that it waits */
static void clear_banks(void)
{
	IO16(BANK_1) = 0;
	IO16(BANK_0) = 0;
}

void board_test(void)
{
	ee_write_word(EE_BOARD, IO(WINDOW + 4));
	u32 at = EE_BOARD + 4;

	static const u16 s_single[4] = { 0x0000, 0x0001, 0x0010, 0x0008 };
	for (u32 i = 0; i < 4; ++i)
	{
		clear_banks();
		IO16(BANK_0) = s_single[i];
		at = record(at);
	}
	clear_banks();
	IO16(BANK_1) = 0x0001; /* waits for register 0 */
	at = record(at);
	IO16(BANK_0) = 0x0001;
	at = record(at);
	IO16(BANK_2) = 0x0003;
	IO16(BANK_3) = 0x0005;
	at = record(at);
	clear_banks();

	/* byte 5 in bank 0, byte 6 through bank 1, both read back in bank 0 */
	IO8(WINDOW + 5) = 0x5c;
	IO16(BANK_0) = 0x0001;
	IO8(WINDOW + 6) = 0xc5;
	IO16(BANK_0) = 0x0000;
	ee_write_word(at, IO(WINDOW + 4));
	at += 4;

	for (u32 i = 0; i < 3; ++i)
	{
		ee_write_word(at, IO16(SOUND_08) | ((u32)IO16(SOUND_80) << 16));
		at += 4;
	}

	/* the SPU's voices silent: what is heard from now on is the RAX board's */
	spu_silence();
	if (IO(PLAY_FLAG) == PLAY_MAGIC)
		IO16(SOUND_80) = SOUND_COMMAND;
}

/* the board has nothing to keep alive */
void board_vblank(void)
{
}

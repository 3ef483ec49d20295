/* The Taito FX-1A board's module: the banked window's first and last words
   after reset and after selecting entries 1 and 3 (0x25 also raising the
   watchdog clock). Then, with a game's ROM board fitted, the SPU falls
   silent; one command of four
   nibbles goes through the TC0140SYT to the sound Z80, whose program plays
   on it and answers four nibbles: the master waits for both halves in the
   status byte, reads them back, then the status again. Every vertical
   blank gives the watchdog its falling edge. */
#include "bios.h"

#define WINDOW 0x1f000000
#define WINDOW_LAST 0x1f7ffffc
#define BANK_SELECT 0x1fb40000
#define SYT_PORT 0x1fb80000
#define SYT_COMM 0x1fb80002

#define WATCHDOG_CLOCK 0x20

/* the status byte's two halves from the slave */
#define SYT_MASTER_FULL 0x0c
#define SYT_STATUS 4
/* status polls before giving up on the answer */
#define SYT_POLLS 200000

void board_test(void)
{
	ee_write_word(EE_BOARD + 0x00, IO(WINDOW));
	IO8(BANK_SELECT) = 0x25;
	ee_write_word(EE_BOARD + 0x04, IO(WINDOW));
	ee_write_word(EE_BOARD + 0x08, IO(WINDOW_LAST));
	IO8(BANK_SELECT) = 0x03;
	ee_write_word(EE_BOARD + 0x0c, IO(WINDOW));
	IO8(BANK_SELECT) = 0x00;

	spu_hand_over(IO(WINDOW));
	/* registers 0-3 from register 0: the fourth nibble raises the NMI */
	IO8(SYT_PORT) = 0;
	for (u32 n = 1; n <= 4; ++n)
		IO8(SYT_COMM) = (u8)n;

	/* register 4 reads the status and stays there */
	IO8(SYT_PORT) = SYT_STATUS;
	u32 polls = 0;
	u8 status = 0;
	while (polls < SYT_POLLS && ((status = IO8(SYT_COMM)) & SYT_MASTER_FULL) != SYT_MASTER_FULL)
		++polls;
	ee_write(EE_BOARD + 0x10, status);
	IO8(SYT_PORT) = 0;
	for (u32 n = 0; n < 4; ++n)
		ee_write(EE_BOARD + 0x11 + n, IO8(SYT_COMM) & 0x0f);
	IO8(SYT_PORT) = SYT_STATUS;
	ee_write(EE_BOARD + 0x15, IO8(SYT_COMM));
}

const char *board_family(void)
{
	return "TAITO FX-1A";
}

/* the MB3773 resets the machine unless its clock falls every 5 s */
void board_vblank(void)
{
	IO8(BANK_SELECT) = WATCHDOG_CLOCK;
	IO8(BANK_SELECT) = 0x00;
}

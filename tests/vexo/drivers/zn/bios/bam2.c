/* The Metro board's module: the fixed window and the bank after reset
   (entry 1: the first 8 MB in one piece), the microcontroller's status
   before any command and after 0x001c, 0x0005 and 0x007f, one 32-bit
   write that selects entry 3 and sends command 0x0007, register 0's low
   four bits (0x0015 selecting 5), and 0x1fa20000 reading 0 after its coin
   write. */
#include "bios.h"

#define FIXED_WINDOW 0x1f000000
#define FIXED_WINDOW_LAST 0x1f3ffffc
#define BANK_WINDOW 0x1f400000
#define BANK_WINDOW_LAST 0x1f7ffffc
#define MCU_BANK 0x1fb00000
#define MCU_COMMAND 0x1fb00002
#define MCU_STATUS 0x1fb00004
#define COIN 0x1fa20000

void board_test(void)
{
	ee_write_word(EE_BOARD + 0x00, IO(FIXED_WINDOW));
	ee_write_word(EE_BOARD + 0x04, IO(FIXED_WINDOW_LAST));
	ee_write_word(EE_BOARD + 0x08, IO(BANK_WINDOW));
	ee_write_word(EE_BOARD + 0x0c, IO(BANK_WINDOW_LAST));

	u32 statuses = IO16(MCU_STATUS);
	IO16(MCU_COMMAND) = 0x001c;
	statuses |= (u32)IO16(MCU_STATUS) << 8;
	IO16(MCU_COMMAND) = 0x0005;
	statuses |= (u32)IO16(MCU_STATUS) << 16;
	IO16(MCU_COMMAND) = 0x007f;
	statuses |= (u32)IO16(MCU_STATUS) << 24;
	ee_write_word(EE_BOARD + 0x10, statuses);

	IO(MCU_BANK) = 0x00070003;
	ee_write_word(EE_BOARD + 0x14, IO(BANK_WINDOW));
	ee_write_word(EE_BOARD + 0x18, IO(MCU_STATUS));
	IO16(MCU_BANK) = 0x0015;
	ee_write_word(EE_BOARD + 0x1c, IO(BANK_WINDOW));
	IO16(MCU_BANK) = 0x000c; /* past the 44 MB */
	ee_write_word(EE_BOARD + 0x20, IO(BANK_WINDOW));

	IO8(COIN) = 0x00;
	ee_write_word(EE_BOARD + 0x24, IO16(COIN));
}

/* the board has nothing to keep alive */
void board_vblank(void)
{
}

/* The UEP board's module: both status bytes after reset, an empty FIFO's
   0xff, then with the SPU silent 600 bytes sent one at a time through the
   FIFO to the sound board's echo program, each answer waited for by its
   status bit and added to a CRC-32; the Tecmo bank select beside it. The
   echo program starts its YMZ280B voice with the last answer. */
#include "bios.h"

#define WINDOW 0x1f000000
#define FIFO 0x1fb00000
#define MAIN_STATUS 0x1fb00003
#define BANK_SELECT 0x1fb00006

#define BLOCK 600
/* polls of the status before a byte counts as lost */
#define PATIENCE 100000

static u8 block_byte(u32 i)
{
	return (u8)(i * 7 + 3);
}

void board_test(void)
{
	ee_write(EE_BOARD + 0x00, IO8(MAIN_STATUS));
	ee_write(EE_BOARD + 0x01, IO8(FIFO));

	IO8(BANK_SELECT) = 2;
	ee_write_word(EE_BOARD + 0x04, IO(WINDOW));
	IO8(BANK_SELECT) = 0;

	spu_silence();
	u32 crc = 0xffffffff;
	u32 answered = 0;
	for (u32 i = 0; i < BLOCK; ++i)
	{
		IO8(FIFO) = block_byte(i);
		u32 wait = 0;
		while (!(IO8(MAIN_STATUS) & 0x02) && wait < PATIENCE)
			++wait;
		if (wait == PATIENCE)
			break;
		crc = crc32_byte(crc, IO8(FIFO));
		++answered;
	}
	ee_write_word(EE_BOARD + 0x08, answered);
	ee_write_word(EE_BOARD + 0x0c, ~crc);
	ee_write(EE_BOARD + 0x10, IO8(MAIN_STATUS));
}

/* the board has nothing to keep alive */
void board_vblank(void)
{
}

/* One frame through the MDEC: its tables and its stream in by DMA channel
   0, its 15-bit macroblocks out by channel 1, then each loaded into VRAM in
   its place in the display's right half. */
#include "bios.h"
#include "mdec.h"

#define MDEC_COMMAND 0x1f801820
#define MDEC_STATUS 0x1f801824
#define D0_MADR 0x1f801080
#define D0_BCR 0x1f801084
#define D0_CHCR 0x1f801088
#define D1_MADR 0x1f801090
#define D1_BCR 0x1f801094
#define D1_CHCR 0x1f801098
#define IN_RAM 0x80310000u
#define OUT_RAM 0x80330000u
#define FRAME_X 528u
#define FRAME_Y 68u
#define MACROBLOCK_WORDS 128u

/* words of a table in RAM, sent under command as one block */
static u8 send(u32 command, const u32 *words, u32 count)
{
	volatile u32 *const ram = (volatile u32 *)IN_RAM;
	for (u32 i = 0; i < count; ++i)
		ram[i] = words[i];
	IO(MDEC_COMMAND) = command;
	IO(D0_MADR) = IN_RAM & 0x00ffffff;
	IO(D0_BCR) = 0x00010000 | count;
	IO(D0_CHCR) = 0x01000201;
	return dma_ended(D0_CHCR);
}

void mdec_test(void)
{
	u32 const columns = MDEC_WIDTH / 16, macroblocks = columns * (MDEC_HEIGHT / 16);
	IO(DPCR) |= 0x00000088;
	u8 sent = send(0x40000001, mdec_quant, 32);
	sent &= send(0x60000000, mdec_cos, 32);
	sent &= send(0x38000000, mdec_stream, MDEC_STREAM_WORDS); /* decode to 15 bits */
	ee_write(EE_MDEC_IN, sent);

	IO(D1_MADR) = OUT_RAM & 0x00ffffff;
	IO(D1_BCR) = (macroblocks << 16) | MACROBLOCK_WORDS;
	IO(D1_CHCR) = 0x01000200;
	ee_write(EE_MDEC_OUT, dma_ended(D1_CHCR));
	ee_write_word(EE_MDEC_STATUS, IO(MDEC_STATUS));

	volatile u32 *pixels = (volatile u32 *)OUT_RAM;
	for (u32 m = 0; m < macroblocks; ++m)
	{
		IO(GP0) = 0xa0000000;
		IO(GP0) = ((FRAME_Y + 16 * (m / columns)) << 16) | (FRAME_X + 16 * (m % columns));
		IO(GP0) = (16 << 16) | 16;
		for (u32 i = 0; i < MACROBLOCK_WORDS; ++i)
			IO(GP0) = *pixels++;
	}
	ee_write(EE_MDEC, 1);
}

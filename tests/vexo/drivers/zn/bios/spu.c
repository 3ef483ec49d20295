/* The SPU sequence: the SPU render test's script played on the board,
   each group of register writes once the silent clock voice's level
   register shows the group's frame rendered (see spu_sequence.py). The
   level is read without pause, so that every frame renders on its own. */
#include "bios.h"
#include "spu.h"

#define SPU_REGISTERS 0x1f801c00
#define TRANSFER_RAM 0x80008000u

static u16 clock_level(void)
{
	return IO16(SPU_REGISTERS + SPU_CLOCK_LEVEL);
}

void spu_sequence_test(void)
{
	u8 transferred = 1;
	volatile u32 *const buffer = (volatile u32 *)TRANSFER_RAM;
	IO(DPCR) |= 0x00080000;
	for (u32 t = 0; t < SPU_TRANSFERS; ++t)
	{
		u32 const words = spu_transfers[t][2];
		for (u32 i = 0; i < words; ++i)
			buffer[i] = spu_data[spu_transfers[t][1] + i];
		IO16(SPU_TRANSFER_ADDRESS) = spu_transfers[t][0] / 8;
		IO(D4_MADR) = TRANSFER_RAM & 0x00ffffff;
		IO(D4_BCR) = 0x00010000 | words;
		IO(D4_CHCR) = 0x01000201;
		transferred &= dma_ended(D4_CHCR);
	}
	for (u32 i = 0; i < SPU_SETUP_WRITES; ++i)
		IO16(SPU_REGISTERS + spu_setup[i][0]) = spu_setup[i][1];

	/* a group found past its frame, or its writes running into the next */
	u32 late = 0;
	u32 i = 0;
	while (i < SPU_WRITES)
	{
		u16 const level = spu_writes[i][0];
		u16 now;
		while ((now = clock_level()) < level)
			;
		late += (now != level);
		for (; (i < SPU_WRITES) && (spu_writes[i][0] == level); ++i)
			IO16(SPU_REGISTERS + spu_writes[i][1]) = spu_writes[i][2];
		late += (clock_level() != level);
	}
	while (clock_level() < SPU_END_LEVEL)
		;
	ee_write(EE_SPU_SEQUENCE, transferred);
	ee_write(EE_SPU_LATE, late > 0xff ? 0xff : (u8)late);
}

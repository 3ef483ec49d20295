/* The Atari board's module. Through the 16-bit window's task file at its PC
   offsets (0x1f0-0x1f7, the alternate status at 0x3f6): IDENTIFY DEVICE and
   the status after its data, then READ SECTORS word by word; READ SECTORS
   again through the 32-bit window, the two halves of each data read at
   0x1f0 and 0x1f2 (the first 0x1f2 read twice); and once more by DMA channel
   5, four words at 0x80000 first, then the rest of each sector. Each read's
   CRC-32 and sector count; a count of the passes the board has started,
   which the watchdog would raise. Every vertical blank writes the watchdog
   at 0x1f000000: from the start through the core's exception handler, as
   the core's own tests take longer than its 0.6 s, then from the loop. */
#include "bios.h"

#define WINDOW16 0x1f7e4000
#define WINDOW32 0x1f7f4000
#define ATA_DATA (WINDOW16 + 0x1f0)
#define ATA_COUNT (WINDOW16 + 0x1f2)
#define ATA_LBA0 (WINDOW16 + 0x1f3)
#define ATA_LBA1 (WINDOW16 + 0x1f4)
#define ATA_LBA2 (WINDOW16 + 0x1f5)
#define ATA_DEVICE (WINDOW16 + 0x1f6)
#define ATA_STATUS (WINDOW16 + 0x1f7) /* the command register when written */
#define ATA_ALT_STATUS (WINDOW16 + 0x3f6)
#define WATCHDOG 0x1f000000

#define D5_MADR 0x1f8010d0
#define D5_BCR 0x1f8010d4
#define D5_CHCR 0x1f8010d8
#define DMA_BUFFER 0xa0080000
#define DMA_FIRST_WORDS 4
#define SECTOR_WORDS 128 /* of 32 bits */

#define SECTORS 4
#define PIO16_LBA 1
#define PIO32_LBA 5
#define DMA_LBA 9

/* the EEPROM byte that counts the passes */
#define EE_PASSES (EE_BOARD + 0xc0)

static u8 alt_status(void)
{
	return IO8(ATA_ALT_STATUS);
}

static u16 data(void)
{
	return IO16(ATA_DATA);
}

static void read_sectors(u32 lba)
{
	IO8(ATA_COUNT) = SECTORS;
	IO8(ATA_LBA0) = (u8)lba;
	IO8(ATA_LBA1) = 0;
	IO8(ATA_LBA2) = 0;
	IO8(ATA_DEVICE) = 0xe0;
	IO8(ATA_STATUS) = 0x20;
}

static void dma_to(u32 address, u32 words)
{
	IO(DPCR) |= 0x00800000;
	IO(D5_MADR) = address & 0x00ffffff;
	IO(D5_BCR) = words;
	IO(D5_CHCR) = 0x01000000;
	(void)dma_ended(D5_CHCR);
}

void board_start(void)
{
	IO(VBLANK_WRITE) = WATCHDOG;
}

void board_test(void)
{
	ee_write(EE_PASSES, ee_read(EE_PASSES) + 1);

	IO8(ATA_DEVICE) = 0xe0;
	IO8(ATA_STATUS) = 0xec;
	ata_identify_geometry(alt_status, data, EE_BOARD);
	ee_write_word(EE_BOARD + 0x0c, IO8(ATA_STATUS));

	/* word by word through the 16-bit window */
	read_sectors(PIO16_LBA);
	u32 crc = 0xffffffff;
	u32 sectors = 0;
	while ((sectors < SECTORS) && ata_wait_drq(alt_status))
	{
		for (u32 i = 0; i < 2 * SECTOR_WORDS; ++i)
			crc = crc32_half(crc, data());
		++sectors;
	}
	ee_write_word(EE_BOARD + 0x10, ~crc);
	ee_write_word(EE_BOARD + 0x14, sectors);

	/* 32 bits at a time: the low half from 0x1f0, the high half from 0x1f2 */
	read_sectors(PIO32_LBA);
	crc = 0xffffffff;
	sectors = 0;
	u32 again = 0;
	while ((sectors < SECTORS) && ata_wait_drq(alt_status))
	{
		for (u32 i = 0; i < SECTOR_WORDS; ++i)
		{
			u16 const low = IO16(WINDOW32 + 0x1f0);
			u16 const high = IO16(WINDOW32 + 0x1f2);
			if (sectors == 0 && i == 0)
				again = (IO16(WINDOW32 + 0x1f2) == high) ? 1 : 2;
			crc = crc32_half(crc32_half(crc, low), high);
		}
		++sectors;
	}
	ee_write_word(EE_BOARD + 0x18, ~crc);
	ee_write_word(EE_BOARD + 0x1c, sectors);
	ee_write_word(EE_BOARD + 0x20, again);

	/* by DMA: the first four words alone, then the rest of the sector */
	for (u32 i = 0; i < 8; ++i)
		IO(DMA_BUFFER + 4 * i) = 0;
	read_sectors(DMA_LBA);
	sectors = 0;
	while ((sectors < SECTORS) && ata_wait_drq(alt_status))
	{
		u32 const at = DMA_BUFFER + 4 * SECTOR_WORDS * sectors;
		if (sectors == 0)
		{
			dma_to(at, DMA_FIRST_WORDS);
			for (u32 i = 0; i < 8; ++i)
				ee_write_word(EE_BOARD + 0x30 + 4 * i, IO(at + 4 * i));
			dma_to(at + 4 * DMA_FIRST_WORDS, SECTOR_WORDS - DMA_FIRST_WORDS);
		}
		else
		{
			dma_to(at, SECTOR_WORDS);
		}
		++sectors;
	}
	crc = 0xffffffff;
	for (u32 i = 0; i < 2 * SECTOR_WORDS * sectors; ++i)
		crc = crc32_half(crc, IO16(DMA_BUFFER + 2 * i));
	ee_write_word(EE_BOARD + 0x24, ~crc);
	ee_write_word(EE_BOARD + 0x28, sectors);
}

const char *board_family(void)
{
	return "ATARI";
}

/* the watchdog soft-resets the board unless it is written every 0.6 s */
void board_vblank(void)
{
	IO16(WATCHDOG) = 0;
}

/* The Judge Dredd board's module: IDENTIFY DEVICE and READ SECTORS through
   the ATA bus's command block at 0x1fbfff90 (CS0) and control block at
   0x1fbfff80 (CS1), with I_STAT's bit 10 as the drive left it after its
   interrupt and after the status read that drops the request, the CRC-32 of
   the sectors read and how many came; with no disk every wait gives up.
   At the vertical blanks that follow, SERVICE shows the gun multiplexer. */
#include "bios.h"

#define ATA_CS0 0x1fbfff90
#define ATA_CS1 0x1fbfff80
#define ATA_DATA (ATA_CS0 + 0)
#define ATA_COUNT (ATA_CS0 + 4)
#define ATA_LBA0 (ATA_CS0 + 6)
#define ATA_LBA1 (ATA_CS0 + 8)
#define ATA_LBA2 (ATA_CS0 + 10)
#define ATA_DEVICE (ATA_CS0 + 12)
#define ATA_STATUS (ATA_CS0 + 14) /* the command register when written */
#define ATA_ALT_STATUS (ATA_CS1 + 12)
#define SERVICE_PORT 0x1fa00200
#define BLANKS_SEEN 0x1f8003f8

#define IRQ_ATA 0x400

#define READ_LBA 3
#define READ_SECTORS 16

static u8 alt_status(void)
{
	return IO16(ATA_ALT_STATUS) & 0xff;
}

static u16 data(void)
{
	return IO16(ATA_DATA);
}

void board_test(void)
{
	IO(I_STAT) = ~IRQ_ATA;
	IO16(ATA_DEVICE) = 0xe0;
	IO16(ATA_STATUS) = 0xec;
	ata_identify_geometry(alt_status, data, EE_BOARD);
	ee_write_word(EE_BOARD + 0x0c, IO(I_STAT) & IRQ_ATA);
	(void)IO16(ATA_STATUS); /* drops the drive's request */
	ee_write_word(EE_BOARD + 0x10, IO(I_STAT) & IRQ_ATA);

	IO16(ATA_COUNT) = READ_SECTORS;
	IO16(ATA_LBA0) = READ_LBA;
	IO16(ATA_LBA1) = 0;
	IO16(ATA_LBA2) = 0;
	IO16(ATA_DEVICE) = 0xe0;
	IO16(ATA_STATUS) = 0x20;
	u32 crc = 0xffffffff;
	u32 sectors = 0;
	while ((sectors < READ_SECTORS) && ata_wait_drq(alt_status))
	{
		for (u32 i = 0; i < 256; ++i)
			crc = crc32_half(crc, data());
		++sectors;
	}
	ee_write_word(EE_BOARD + 0x14, ~crc);
	ee_write_word(EE_BOARD + 0x18, sectors);
	IO(I_STAT) = ~IRQ_ATA;
	IO(BLANKS_SEEN) = 0;
}

/* SERVICE at the first eight vertical blanks after the test, counted in
   the scratchpad's free word above the stack */
void board_vblank(void)
{
	u32 const blanks = IO(BLANKS_SEEN);
	if (blanks >= 8)
		return;
	ee_write(EE_BOARD + 0x20 + blanks, IO8(SERVICE_PORT));
	IO(BLANKS_SEEN) = blanks + 1;
}

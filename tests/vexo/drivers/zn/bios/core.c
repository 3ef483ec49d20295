/* The test BIOS: one pass over the base board's hardware, every result
   written to the EEPROM, then a count of the vertical blanks for ever. */
#include "bios.h"
#include "scene.h"

#define RAM_BASE 0x80000000u
#define RAM_WORDS (0x400000u / 4)
#define SAMPLE_RAM 0x80008000u
#define SAMPLE_SPU 0x1000u
#define LIST_RAM 0x80100000u
#define READBACK_RAM 0x80180000u
#define POLL_LIMIT 1000000u

/* the sequence clocked into both security chips */
static const u8 s_cat702_sequence[CAT702_SEQUENCE_SIZE] = { 0x00, 0xff, 0x5a, 0xa5, 0x12, 0x34, 0x80, 0x01 };

/* a looping square wave: four ADPCM blocks, the first marking the loop
   start and the last repeating back to it */
static const u32 s_tone[16] = {
	0x77770604, 0x77777777, 0x77777777, 0x77777777,
	0x99990004, 0x99999999, 0x99999999, 0x99999999,
	0x77770004, 0x77777777, 0x77777777, 0x77777777,
	0x99990304, 0x99999999, 0x99999999, 0x99999999 };

u8 ee_read(u32 offset)
{
	return IO8(EEPROM + offset);
}

/* A byte already there starts no cycle; otherwise reads show it with bit 7
   inverted until the cycle ends. */
void ee_write(u32 offset, u8 value)
{
	u32 polls = 0;
	IO8(EEPROM + offset) = value;
	while (IO8(EEPROM + offset) != value && ++polls < POLL_LIMIT)
		;
}

void ee_write_word(u32 offset, u32 value)
{
	for (u32 i = 0; i < 4; ++i)
		ee_write(offset + i, (u8)(value >> (8 * i)));
}

u32 crc32_byte(u32 crc, u8 byte)
{
	crc ^= byte;
	for (u32 k = 0; k < 8; ++k)
		crc = (crc >> 1) ^ (0xedb88320 & (0 - (crc & 1)));
	return crc;
}

u32 crc32_half(u32 crc, u16 half)
{
	return crc32_byte(crc32_byte(crc, (u8)half), (u8)(half >> 8));
}

/* polls of the alternate status, enough for the drive's slowest step */
#define ATA_WAIT_POLLS 2000000
#define ATA_STATUS_BSY 0x80
#define ATA_STATUS_DRQ 0x08
#define ATA_STATUS_ERR 0x01

u8 ata_wait_drq(u8 (*alt_status)(void))
{
	for (u32 i = 0; i < ATA_WAIT_POLLS; ++i)
	{
		u8 const status = alt_status();
		if (!(status & ATA_STATUS_BSY) && (status & (ATA_STATUS_DRQ | ATA_STATUS_ERR)))
			return (status & ATA_STATUS_DRQ) ? 1 : 0;
	}
	return 0;
}

void ata_identify_geometry(u8 (*alt_status)(void), u16 (*data)(void), u32 offset)
{
	u32 geometry[3] = { 0, 0, 0 };
	if (ata_wait_drq(alt_status))
	{
		for (u32 i = 0; i < 256; ++i)
		{
			u16 const word = data();
			if (i == 1)
				geometry[0] = word;
			else if (i == 3)
				geometry[1] = word;
			else if (i == 6)
				geometry[2] = word;
		}
	}
	for (u32 i = 0; i < 3; ++i)
		ee_write_word(offset + 4 * i, geometry[i]);
}

void spu_silence(void)
{
	IO16(SPU_MAIN_VOLUME_LEFT) = 0;
	IO16(SPU_MAIN_VOLUME_RIGHT) = 0;
	IO16(SPU_REVERB_VOLUME_LEFT) = 0;
	IO16(SPU_REVERB_VOLUME_RIGHT) = 0;
	for (u32 v = 0; v < SPU_VOICES; ++v)
	{
		IO16(SPU_VOICE0 + 0x10 * v + 0x0) = 0;
		IO16(SPU_VOICE0 + 0x10 * v + 0x2) = 0;
	}
}

void spu_hand_over(u32 rom_board_first_word)
{
	if (rom_board_first_word != 0)
		spu_silence();
}

/* Walking ones through one word, then every word holding its own address. */
static u8 ram_test(void)
{
	volatile u32 *const ram = (volatile u32 *)RAM_BASE;
	for (u32 bit = 0; bit < 32; ++bit)
	{
		ram[0] = 1u << bit;
		if (ram[0] != (1u << bit))
			return 0;
	}
	for (u32 i = 0; i < RAM_WORDS; ++i)
		ram[i] = RAM_BASE + 4 * i;
	for (u32 i = 0; i < RAM_WORDS; ++i)
		if (ram[i] != RAM_BASE + 4 * i)
			return 0;
	return 1;
}

static void eeprom_test(void)
{
	for (u32 i = 0; i < EE_SEED_SIZE; ++i)
		ee_write(EE_DERIVED + i, ee_read(EE_SEED + i) ^ EE_DERIVED_XOR);
	u8 same = 1;
	for (u32 i = 0; i < EE_SEED_SIZE; ++i)
		same &= (ee_read(EE_DERIVED + i) == (ee_read(EE_SEED + i) ^ EE_DERIVED_XOR));
	ee_write(EE_ROUND_TRIP, same);
}

static void sio_start(void)
{
	IO16(SIO0_BAUD) = 0x0088;
	IO(SIO0_MODE_CTRL) = 0x00010001; /* transmit on, prescaler 1 */
}

/* one byte out on the transmit line, and what came back on the receive line */
static u8 sio_exchange(u8 out)
{
	u32 polls = 0;
	IO(SIO0_DATA) = out;
	while (!(IO16(SIO0_STAT) & 0x0002) && ++polls < POLL_LIMIT)
		;
	return (u8)IO(SIO0_DATA);
}

/* The MCU announces each byte by a short low pulse of DSR; the SIO's DSR
   interrupt is edge-only and pulses can merge, so the status bit is polled. */
static u8 mcu_test(void)
{
	u8 bytes[3];
	IO8(SECURITY_SELECT) = 0x8c;
	for (u32 n = 0; n < 3; ++n)
	{
		u32 polls = 0;
		while (!(IO16(SIO0_STAT) & 0x0080) && ++polls < POLL_LIMIT)
			;
		bytes[n] = sio_exchange(0x00);
		ee_write(EE_MCU + n, bytes[n]);
	}
	IO8(SECURITY_SELECT) = 0x0c;
	return bytes[0];
}

static void cat702_test(u8 select, u32 results)
{
	IO8(SECURITY_SELECT) = select;
	u8 answers[CAT702_SEQUENCE_SIZE];
	for (u32 i = 0; i < CAT702_SEQUENCE_SIZE; ++i)
		answers[i] = sio_exchange(s_cat702_sequence[i]);
	IO8(SECURITY_SELECT) = 0x0c;
	for (u32 i = 0; i < CAT702_SEQUENCE_SIZE; ++i)
		ee_write(results + i, answers[i]);
}

u8 dma_ended(u32 chcr)
{
	u32 polls = 0;
	while ((IO(chcr) & 0x01000000) && ++polls < POLL_LIMIT)
		;
	return polls < POLL_LIMIT;
}

static void spu_test(void)
{
	volatile u32 *const sample = (volatile u32 *)SAMPLE_RAM;
	for (u32 i = 0; i < 16; ++i)
		sample[i] = s_tone[i];
	IO16(SPU_TRANSFER_ADDRESS) = SAMPLE_SPU / 8;
	IO(DPCR) |= 0x00080000;
	IO(D4_MADR) = SAMPLE_RAM & 0x00ffffff;
	IO(D4_BCR) = 0x00010010; /* one block of 16 words */
	IO(D4_CHCR) = 0x01000201;
	ee_write(EE_SPU, dma_ended(D4_CHCR));

	IO16(SPU_VOICE0 + 0x0) = 0x3fff; /* volumes */
	IO16(SPU_VOICE0 + 0x2) = 0x3fff;
	IO16(SPU_VOICE0 + 0x4) = 0x1000; /* 44.1 kHz */
	IO16(SPU_VOICE0 + 0x6) = SAMPLE_SPU / 8;
	IO16(SPU_VOICE0 + 0x8) = 0x7f0f; /* full level at once, held */
	IO16(SPU_VOICE0 + 0xa) = 0x1fc0;
	IO16(SPU_KEY_ON) = 1;
}

/* A rectangle of VRAM read through the data port by image store and
   loaded back elsewhere, its words passing through RAM. */
static void gpu_readback(void)
{
	u32 const words = (SCENE_READBACK_W * SCENE_READBACK_H + 1) / 2;
	if (!words)
		return;
	volatile u32 *const buffer = (volatile u32 *)READBACK_RAM;
	IO(GP0) = 0xc0000000;
	IO(GP0) = (SCENE_READBACK_SY << 16) | SCENE_READBACK_SX;
	IO(GP0) = (SCENE_READBACK_H << 16) | SCENE_READBACK_W;
	for (u32 i = 0; i < words; ++i)
		buffer[i] = IO(GP0);
	IO(GP0) = 0xa0000000;
	IO(GP0) = (SCENE_READBACK_DY << 16) | SCENE_READBACK_DX;
	IO(GP0) = (SCENE_READBACK_H << 16) | SCENE_READBACK_W;
	for (u32 i = 0; i < words; ++i)
		IO(GP0) = buffer[i];
}

/* 640 x 240 NTSC in 15 bits, the display area at the top left of VRAM and
   its ranges the screen's own, then the scene in the area's left half: its
   first commands by GP0 writes, the rest as a DMA linked list of one
   command per node. With depth24 the display shows the scene's 24-bit
   image instead. The modules draw in the right half. */
static void gpu_test(u8 depth24)
{
	IO(GP1) = 0x00000000;
	IO(GP1) = 0x04000002;
	IO(GP1) = 0x05000000;
	IO(GP1) = 0x06000000 | 0x260 | (0xc60 << 12);
	IO(GP1) = 0x07000000 | 16 | (256 << 10);
	IO(GP1) = 0x08000003;
	IO(GP1) = 0x03000000;

	for (u32 i = 0; i < SCENE_GP0_WORDS; ++i)
		IO(GP0) = scene_gp0[i];

	volatile u32 *node = (volatile u32 *)LIST_RAM;
	u32 i = 0;
	while (i < SCENE_DMA_WORDS)
	{
		u32 const count = scene_dma[i++];
		volatile u32 *const next = node + 1 + count;
		u32 const link = (i + count < SCENE_DMA_WORDS) ? ((u32)next & 0x00ffffff) : 0x00ffffff;
		node[0] = (count << 24) | link;
		for (u32 k = 0; k < count; ++k)
			node[1 + k] = scene_dma[i++];
		node = next;
	}
	IO(DPCR) |= 0x00000800;
	IO(D2_MADR) = LIST_RAM & 0x00ffffff;
	IO(D2_BCR) = 0;
	IO(D2_CHCR) = 0x01000401;
	ee_write(EE_GPU, dma_ended(D2_CHCR));
	gpu_readback();
	if (!depth24)
		return;
	IO(GP1) = 0x05000000 | SCENE_DISPLAY24_X | (SCENE_DISPLAY24_Y << 10);
	IO(GP1) = 0x08000013;
}

/* a module that names no family leaves the box empty */
__attribute__((weak)) const char *board_family(void)
{
	return "";
}

static void glyph(u32 x, u32 y, char c)
{
	u32 const index = ((u8)c >= FONT_FIRST && (u8)c <= FONT_LAST) ? (u8)c - FONT_FIRST : 0;
	for (u32 row = 0; row < FONT_GLYPH_H; ++row)
		for (u32 bit = 0; bit < FONT_GLYPH_W; ++bit)
			if ((font_glyphs[index][row] >> bit) & 1)
			{
				IO(GP0) = 0x60000000 | FONT_INK;
				IO(GP0) = ((y + FONT_SCALE * row) << 16) | (x + FONT_SCALE * bit);
				IO(GP0) = (FONT_SCALE << 16) | FONT_SCALE;
			}
}

/* The board's family named in the box right of the mesh: the name's words
   a line each, a rectangle per lit pixel of the font (font.py). */
static void family_draw(void)
{
	IO(GP0) = 0xe3000000 | (FONT_BOX_Y << 10) | FONT_BOX_X;
	IO(GP0) = 0xe4000000 | ((FONT_BOX_Y + FONT_BOX_H - 1) << 10) | (FONT_BOX_X + FONT_BOX_W - 1);
	IO(GP0) = 0xe5000000;
	IO(GP0) = 0xe6000000;
	IO(GP0) = 0x02000000 | FONT_BACKGROUND;
	IO(GP0) = (FONT_BOX_Y << 16) | FONT_BOX_X;
	IO(GP0) = (FONT_BOX_H << 16) | FONT_BOX_W;
	u32 line = 0;
	u32 column = 0;
	for (char const *c = board_family(); *c; ++c)
	{
		if (*c == ' ')
		{
			line += (column != 0);
			column = 0;
			continue;
		}
		glyph(FONT_BOX_X + FONT_INSET + FONT_ADVANCE_X * column, FONT_BOX_Y + FONT_INSET + FONT_ADVANCE_Y * line, *c);
		++column;
	}
}

__attribute__((weak)) void board_start(void)
{
}

void bios_main(void)
{
	board_start();
	IO(RAM_SIZE) = 0x00000c00; /* a 4 MB window over the board's RAM */
	IO(I_MASK) = 0x0001; /* vertical blank only */
	__asm__ volatile ("mtc0 %0, $12" : : "r"(0x00400401u)); /* BEV, IM2, IEc */

	ee_write(EE_RAM_PASS, ram_test());
	ee_write(EE_BOARD_BYTE, IO8(BOARD_BYTE));
	static const u32 s_ports[6] = { 0x1fa00000, 0x1fa00100, 0x1fa00200, 0x1fa00300, 0x1fa10000, 0x1fa10100 };
	for (u32 i = 0; i < 6; ++i)
		ee_write_word(EE_PORTS + 4 * i, IO(s_ports[i]));
	eeprom_test();

	sio_start();
	u8 const mcu = mcu_test();
	cat702_test(0x88, EE_CAT702_1);
	cat702_test(0x84, EE_CAT702_2);

	spu_sequence_test();
	spu_test();
	gpu_test(!(mcu & 0x02)); /* Service Mode on */
	board_test();
	timers_test();
	mesh_test();
	mdec_test();
	input_test();
	family_draw();
	ee_write(EE_DONE, 0x5a);

	/* the count as it changes, watched in the scratchpad */
	u32 shown = ~0u;
	for (;;)
	{
		u32 const count = IO(VBLANK_COUNT);
		if (count == shown)
			continue;
		ee_write_word(EE_VBLANKS, count);
		shown = count;
		board_vblank();
	}
}

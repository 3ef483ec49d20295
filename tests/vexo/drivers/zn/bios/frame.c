/* A game's frame for the benchmarks, a BIOS image of its own: two textures,
   24 looping voices and a DMA list of 2,000 textured Gouraud-shaded
   polygons, built once; then on every vertical blank the polygons move, the
   display and drawing buffers swap and the list is sent again. What it
   achieves is left in RAM at FRAME_RESULTS for the host to check. */
#include "bios.h"

#define SPU_MAIN_VOLUME 0x1f801d80
#define SPU_VOICE_ACTIVE 0x1f801d9c
#define SPU_CONTROL 0x1f801daa
#define DMA_INTERRUPT 0x1f8010f4
#define DMA2_ENDED 0x04000000 /* the flag channel 2 raises at a list's end */
#define DMA2_FLAG_ON 0x00040000

#define FRAME_RESULTS 0x80000100u
#define SAMPLE_RAM 0x80008000u
#define POLY_RAM 0x80080000u
#define LIST_RAM 0x80100000u

#define POLYGONS 2000u
#define VOICES 24u
#define SCREEN_W 320
#define SCREEN_H 240
#define BACK_Y 256 /* the second buffer's first row */
#define EDGE 24 /* the largest vertex offset: centres stay this far inside */
#define POLL_LIMIT 1000000u

/* the two textures and the 4-bit one's CLUT, by VRAM position */
#define TEX15_X 640
#define TEX4_X 768
#define TEX_Y 0
#define TEX_TEXELS 64
#define CLUT_X 768
#define CLUT_Y 256
#define TPAGE_15 ((TEX15_X / 64) | (2u << 7))
#define TPAGE_4 (TEX4_X / 64)
#define CLUT_FIELD ((CLUT_Y << 6) | (CLUT_X / 16))

/* The samples in sound RAM: a triangle and a sawtooth of 56 samples, two
   ADPCM blocks each, looping from their first block. */
#define SAMPLE_SPU 0x1000u
#define SAMPLE_BYTES 32u
#define SAMPLES 2u

/* What the host reads back, in words from FRAME_RESULTS. */
enum
{
	RESULT_READY, /* FRAME_READY once everything is set up */
	RESULT_FRAMES, /* vertical blanks the loop has handled */
	RESULT_LISTS, /* lists the DMA channel has ended */
	RESULT_VOICES, /* the voice-active bits, sampled every 16 frames */
	RESULT_LOWEST_ENVELOPE, /* the lowest envelope volume of the 24, likewise */
	RESULT_WORDS
};
#define FRAME_READY 0x6a6e6d66u

/* One polygon's motion: where its packet is, its centre and velocity, and
   its vertices' offsets from the centre. */
struct poly
{
	volatile u32 *packet;
	short x, y;
	signed char vx, vy;
	u8 vertices;
	u8 unused;
	signed char offset[8];
};

static u32 random_next(u32 *state)
{
	*state = *state * 1103515245u + 12345u;
	return *state >> 16;
}

static u32 transfer_wait(u32 chcr)
{
	u32 polls = 0;
	while ((IO(chcr) & 0x01000000) && ++polls < POLL_LIMIT)
		;
	return polls < POLL_LIMIT;
}

/* A pattern for each texture: 15-bit colours across the one, 16 indices
   in blocks of 8 x 8 across the other, and a CLUT of bright colours. */
static void load_textures(void)
{
	IO(GP0) = 0xa0000000;
	IO(GP0) = (TEX_Y << 16) | TEX15_X;
	IO(GP0) = (TEX_TEXELS << 16) | TEX_TEXELS;
	for (u32 v = 0; v < TEX_TEXELS; ++v)
		for (u32 u = 0; u < TEX_TEXELS; u += 2)
		{
			u32 const left = (u >> 1) | ((v >> 1) << 5) | (((u ^ v) & 31) << 10);
			u32 const right = ((u + 1) >> 1) | ((v >> 1) << 5) | ((((u + 1) ^ v) & 31) << 10);
			IO(GP0) = left | (right << 16);
		}

	IO(GP0) = 0xa0000000;
	IO(GP0) = (TEX_Y << 16) | TEX4_X;
	IO(GP0) = (TEX_TEXELS << 16) | (TEX_TEXELS / 4);
	for (u32 v = 0; v < TEX_TEXELS; ++v)
		for (u32 u = 0; u < TEX_TEXELS; u += 8)
		{
			u32 word = 0;
			for (u32 k = 0; k < 8; ++k)
				word |= ((((u + k) >> 3) + (v >> 3) * 3) & 15) << (4 * k);
			IO(GP0) = word;
		}

	IO(GP0) = 0xa0000000;
	IO(GP0) = (CLUT_Y << 16) | CLUT_X;
	IO(GP0) = (1 << 16) | 16;
	for (u32 i = 0; i < 16; i += 2)
	{
		u32 const first = (31 - i) | ((i * 2) << 5) | (((i * 5) & 31) << 10);
		u32 const second = (31 - (i + 1)) | (((i + 1) * 2) << 5) | ((((i + 1) * 5) & 31) << 10);
		IO(GP0) = first | (second << 16);
	}
}

/* 4-bit sample values, one ADPCM block's 28 at a time */
static u32 triangle(u32 i)
{
	u32 const phase = i % 28;
	return (phase < 14 ? phase : 27 - phase) + 1;
}

static u32 sawtooth(u32 i)
{
	return (i * 16 / 56) & 15;
}

/* Two looping samples into sound RAM by DMA, then every voice keyed on:
   each its own pitch, the two samples in turn. */
static void start_voices(void)
{
	volatile u8 *const bytes = (volatile u8 *)SAMPLE_RAM;
	for (u32 s = 0; s < SAMPLES; ++s)
		for (u32 block = 0; block < 2; ++block)
		{
			volatile u8 *const out = bytes + s * SAMPLE_BYTES + 16 * block;
			out[0] = 0x02; /* filter 0, shift 2 */
			out[1] = block ? 0x03 : 0x06; /* loop start, then end and repeat */
			for (u32 k = 0; k < 14; ++k)
			{
				u32 const i = block * 28 + 2 * k;
				u32 const low = s ? sawtooth(i) : triangle(i);
				u32 const high = s ? sawtooth(i + 1) : triangle(i + 1);
				out[2 + k] = (u8)((low ^ 8) | ((high ^ 8) << 4)); /* centred on zero */
			}
		}
	IO16(SPU_TRANSFER_ADDRESS) = SAMPLE_SPU / 8;
	IO(DPCR) |= 0x00080000;
	IO(D4_MADR) = SAMPLE_RAM & 0x00ffffff;
	IO(D4_BCR) = 0x00010000 | (SAMPLES * SAMPLE_BYTES / 4);
	IO(D4_CHCR) = 0x01000201;
	transfer_wait(D4_CHCR);

	IO16(SPU_MAIN_VOLUME) = 0x3fff;
	IO16(SPU_MAIN_VOLUME + 2) = 0x3fff;
	IO16(SPU_CONTROL) = 0xc000; /* on, unmuted */
	for (u32 v = 0; v < VOICES; ++v)
	{
		u32 const voice = SPU_VOICE0 + 0x10 * v;
		IO16(voice + 0x0) = 0x0600 + 0x40 * (v & 3);
		IO16(voice + 0x2) = 0x0700 - 0x40 * (v & 3);
		IO16(voice + 0x4) = 0x0400 + 0x90 * v;
		IO16(voice + 0x6) = (SAMPLE_SPU + SAMPLE_BYTES * (v % SAMPLES)) / 8;
		IO16(voice + 0x8) = 0x7f0f; /* full level at once, held */
		IO16(voice + 0xa) = 0x1fc0;
	}
	IO16(SPU_KEY_ON) = 0xffff;
	IO16(SPU_KEY_ON + 2) = 0x00ff;
}

static void sample_voices(volatile u32 *results)
{
	results[RESULT_VOICES] = IO16(SPU_VOICE_ACTIVE) | ((u32)IO16(SPU_VOICE_ACTIVE + 2) << 16);
	u32 lowest = 0xffff;
	for (u32 v = 0; v < VOICES; ++v)
	{
		u32 const envelope = IO16(SPU_VOICE0 + 0x10 * v + 0xc);
		if (envelope < lowest)
			lowest = envelope;
	}
	results[RESULT_LOWEST_ENVELOPE] = lowest;
}

/* 16 to 48 pixels across: a triangle or a quadrilateral around the centre,
   its texture coordinates the offsets moved into the texture */
static void make_shape(struct poly *poly, u32 *random)
{
	u32 const half = 8 + random_next(random) % 17;
	signed char const corners[8] = { -1, -1, 1, -1, -1, 1, 1, 1 };
	for (u32 k = 0; k < 4; ++k)
	{
		int const jitter_x = (int)(random_next(random) % 7) - 3;
		int const jitter_y = (int)(random_next(random) % 7) - 3;
		int const x = corners[2 * k] * (int)half + jitter_x;
		int const y = corners[2 * k + 1] * (int)half + jitter_y;
		poly->offset[2 * k] = (signed char)(x < -EDGE ? -EDGE : x > EDGE ? EDGE : x);
		poly->offset[2 * k + 1] = (signed char)(y < -EDGE ? -EDGE : y > EDGE ? EDGE : y);
	}
	if (poly->vertices == 3)
		poly->offset[4] = 0; /* the third vertex below the middle of the top edge */
}

static u32 vertex_word(const struct poly *poly, u32 k)
{
	u32 const x = (u32)(poly->x + poly->offset[2 * k]) & 0xffff;
	u32 const y = (u32)(poly->y + poly->offset[2 * k + 1]) & 0xffff;
	return (y << 16) | x;
}

static u32 bright(u32 *random)
{
	return 0x50 + random_next(random) % 0xb0;
}

/* The list: a node for the drawing area and offset, one for the fill that
   clears the buffer, then one per polygon, mixed three and four vertices,
   15-bit and 4-bit textures. Returns the first node's first word. */
static volatile u32 *build_list(void)
{
	volatile u32 *const head = (volatile u32 *)LIST_RAM;
	volatile u32 *node = head;
	node[0] = (3u << 24) | ((u32)(node + 4) & 0x00ffffff);
	node += 4;
	node[0] = (3u << 24) | ((u32)(node + 4) & 0x00ffffff);
	node[1] = 0x02201810; /* a dark blue background */
	node[3] = (SCREEN_H << 16) | SCREEN_W;
	node += 4;

	struct poly *const polys = (struct poly *)POLY_RAM;
	u32 random = 0x5eed;
	for (u32 i = 0; i < POLYGONS; ++i)
	{
		struct poly *const poly = &polys[i];
		poly->vertices = (random_next(&random) & 1) ? 4 : 3;
		poly->x = (short)(EDGE + random_next(&random) % (SCREEN_W - 2 * EDGE));
		poly->y = (short)(EDGE + random_next(&random) % (SCREEN_H - 2 * EDGE));
		poly->vx = (signed char)(1 + random_next(&random) % 3);
		poly->vy = (signed char)(1 + random_next(&random) % 2);
		if (random_next(&random) & 1)
			poly->vx = (signed char)-poly->vx;
		if (random_next(&random) & 1)
			poly->vy = (signed char)-poly->vy;
		make_shape(poly, &random);

		u32 const words = 3 * poly->vertices;
		u32 const last = (i + 1 == POLYGONS);
		volatile u32 *const next = node + 1 + words;
		node[0] = (words << 24) | (last ? 0x00ffffff : ((u32)next & 0x00ffffff));
		volatile u32 *const packet = node + 1;
		u32 const texture4 = i % 3 == 0;
		for (u32 k = 0; k < poly->vertices; ++k)
		{
			u32 const colour = bright(&random) | (bright(&random) << 8) | (bright(&random) << 16);
			u32 const u = (u32)(poly->offset[2 * k] + 32);
			u32 const v = (u32)(poly->offset[2 * k + 1] + 32);
			u32 field = 0;
			if (k == 0)
				field = texture4 ? CLUT_FIELD : 0;
			else if (k == 1)
				field = texture4 ? TPAGE_4 : TPAGE_15;
			packet[3 * k] = colour;
			packet[3 * k + 1] = vertex_word(poly, k);
			packet[3 * k + 2] = (field << 16) | (v << 8) | u;
		}
		packet[0] |= (poly->vertices == 4 ? 0x3cu : 0x34u) << 24;
		poly->packet = packet;
		node = next;
	}
	return head;
}

/* The drawing area, offset and fill on the buffer at row top. */
static void draw_into(volatile u32 *head, u32 top)
{
	head[1] = 0xe3000000 | (top << 10);
	head[2] = 0xe4000000 | ((top + SCREEN_H - 1) << 10) | (SCREEN_W - 1);
	head[3] = 0xe5000000 | (top << 11);
	head[6] = top << 16;
}

/* Every polygon one step along, bouncing off the screen's edges. */
static void move_polygons(void)
{
	struct poly *const polys = (struct poly *)POLY_RAM;
	for (u32 i = 0; i < POLYGONS; ++i)
	{
		struct poly *const poly = &polys[i];
		int x = poly->x + poly->vx;
		int y = poly->y + poly->vy;
		if (x < EDGE || x > SCREEN_W - EDGE)
		{
			poly->vx = (signed char)-poly->vx;
			x = poly->x + poly->vx;
		}
		if (y < EDGE || y > SCREEN_H - EDGE)
		{
			poly->vy = (signed char)-poly->vy;
			y = poly->y + poly->vy;
		}
		poly->x = (short)x;
		poly->y = (short)y;
		for (u32 k = 0; k < poly->vertices; ++k)
			poly->packet[3 * k + 1] = vertex_word(poly, k);
	}
}

static void start_list(const volatile u32 *head)
{
	IO(D2_MADR) = (u32)head & 0x00ffffff;
	IO(D2_BCR) = 0;
	IO(D2_CHCR) = 0x01000401;
}

void bios_main(void)
{
	volatile u32 *const results = (volatile u32 *)FRAME_RESULTS;
	for (u32 i = 0; i < RESULT_WORDS; ++i)
		results[i] = 0;
	IO(RAM_SIZE) = 0x00000c00; /* a 4 MB window over the board's RAM */
	IO(I_MASK) = 0x0001; /* vertical blank only */
	__asm__ volatile ("mtc0 %0, $12" : : "r"(0x00400401u)); /* BEV, IM2, IEc */

	/* 320 x 240 NTSC in 15 bits, the display at the top left of VRAM */
	IO(GP1) = 0x00000000;
	IO(GP1) = 0x04000002;
	IO(GP1) = 0x05000000;
	IO(GP1) = 0x06000000 | 0x260 | (0xc60 << 12);
	IO(GP1) = 0x07000000 | 16 | (256 << 10);
	IO(GP1) = 0x08000001;
	IO(GP1) = 0x03000000;
	load_textures();
	start_voices();
	volatile u32 *const head = build_list();
	IO(DPCR) |= 0x00000800;
	IO(DMA_INTERRUPT) = DMA2_FLAG_ON; /* the flag alone: no interrupt */
	results[RESULT_READY] = FRAME_READY;

	u32 seen = IO(VBLANK_COUNT);
	u32 front = 0;
	for (u32 frame = 0;; ++frame)
	{
		while (IO(VBLANK_COUNT) == seen)
			;
		seen = IO(VBLANK_COUNT);
		results[RESULT_FRAMES] = frame;
		if (IO(DMA_INTERRUPT) & DMA2_ENDED)
		{
			results[RESULT_LISTS] += 1;
			IO(DMA_INTERRUPT) = DMA2_ENDED | DMA2_FLAG_ON;
		}
		if (!(IO(D2_CHCR) & 0x01000000))
		{
			front = front ? 0 : BACK_Y;
			IO(GP1) = 0x05000000 | (front << 10);
			draw_into(head, front ? 0 : BACK_Y);
			move_polygons();
			start_list(head);
		}
		if (!(frame & 15))
			sample_voices(results);
	}
}

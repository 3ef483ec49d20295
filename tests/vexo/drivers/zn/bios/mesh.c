/* Two cubes through the GTE: each face turned and projected, its facing
   found by its screen area, its Z averaged into an ordering table that
   DMA channel 6 cleared, its corners lit and depth-cued; then the table
   walked by channel 2 as one linked list, far faces first. */
#include "bios.h"
#include "mesh.h"

/* The gap up to PACKET_RAM is 0x1000 bytes, so the table can hold at most 1024 one-word entries
   before it runs into the packets. */
#define OT_RAM 0x80300000u
#define PACKET_RAM 0x80301000u
#define D6_MADR 0x1f8010e0
#define D6_BCR 0x1f8010e4
#define D6_CHCR 0x1f8010e8
#define LIST_END 0x00ffffffu
#define PACKET_WORDS 8u

#define MTC2(reg, value) __asm__ volatile ("mtc2 %0, $" #reg "\n\tnop" : : "r"(value))
#define MFC2(reg, out) __asm__ volatile ("mfc2 %0, $" #reg "\n\tnop" : "=r"(out))
#define CFC2(reg, out) __asm__ volatile ("cfc2 %0, $" #reg "\n\tnop" : "=r"(out))
/* Expects an array named cr in scope; the register number is pasted into the instruction text, so
   it has to be a literal, not a loop variable. */
#define CTC2(reg) __asm__ volatile ("ctc2 %0, $" #reg "\n\tnop" : : "r"(cr[reg]))
#define COP2(command) __asm__ volatile (".word 0x4a000000 + %0\n\tnop\n\tnop" : : "i"(command))

static void control(const u32 *cr)
{
	CTC2(0); CTC2(1); CTC2(2); CTC2(3); CTC2(4); CTC2(5); CTC2(6); CTC2(7);
	CTC2(8); CTC2(9); CTC2(10); CTC2(11); CTC2(12); CTC2(13); CTC2(14); CTC2(15);
	CTC2(16); CTC2(17); CTC2(18); CTC2(19); CTC2(20); CTC2(21); CTC2(22); CTC2(23);
	CTC2(24); CTC2(25); CTC2(26); CTC2(27); CTC2(28); CTC2(29); CTC2(30);
}

/* the given corners' vectors, from a table of two words each, into V0-V2 */
static void vectors3(const u32 *table, const u32 *corners)
{
	MTC2(0, table[2 * corners[0]]);
	MTC2(1, table[2 * corners[0] + 1]);
	MTC2(2, table[2 * corners[1]]);
	MTC2(3, table[2 * corners[1] + 1]);
	MTC2(4, table[2 * corners[2]]);
	MTC2(5, table[2 * corners[2] + 1]);
}

static void vector0(const u32 *table, u32 corner)
{
	MTC2(0, table[2 * corner]);
	MTC2(1, table[2 * corner + 1]);
}

struct mesh_results
{
	u32 faces;
	u32 flag_rtps, sxy2, flag_ncdt, otz, rgb2;
};

/* One face into its packet and the table; 0 when it faces away. */
static u32 face(const u32 *f, volatile u32 *ot, volatile u32 *packet, struct mesh_results *results)
{
	/* A face is five words: four corner indices, then its colour. */
	u32 area, xy0, xy1, xy2, xy3, otz, rgb0, rgb1, rgb2, rgb3, flag_rtps, flag_ncdt;
	vectors3(mesh_corners, f);
	COP2(MESH_RTPT);
	COP2(MESH_NCLIP);
	MFC2(24, area);
	/* An edge-on face, with zero area, is dropped as well, before its packet or the table is
	   touched. */
	if ((int)area <= 0)
		return 0;
	/* Read before RTPS, which pushes the fourth corner into the screen FIFO and shifts this one
	   out; registers 12 to 14 then hold corners 1 to 3. */
	MFC2(12, xy0);
	vector0(mesh_corners, f[3]);
	COP2(MESH_RTPS);
	CFC2(31, flag_rtps);
	MFC2(12, xy1);
	MFC2(13, xy2);
	MFC2(14, xy3);
	COP2(MESH_AVSZ4);
	MFC2(7, otz);
	vectors3(mesh_normals, f);
	/* The GTE copies the top byte into each colour it produces, so rgb0 already carries the GPU
	   command when it becomes the packet's first word. */
	MTC2(6, f[4] | (MESH_CODE << 24));
	COP2(MESH_NCDT);
	/* Each GTE command rewrites the flags, so they are taken before NCDS runs. */
	CFC2(31, flag_ncdt);
	MFC2(20, rgb0);
	MFC2(21, rgb1);
	MFC2(22, rgb2);
	vector0(mesh_normals, f[3]);
	COP2(MESH_NCDS);
	MFC2(22, rgb3);
	/* Only the first face drawn is recorded, with its Z as it was before the clamp below. */
	if (!results->faces++)
	{
		results->flag_rtps = flag_rtps;
		results->sxy2 = xy3;
		results->flag_ncdt = flag_ncdt;
		results->otz = otz;
		results->rgb2 = rgb3;
	}

	if (otz >= MESH_OT_SIZE)
		otz = MESH_OT_SIZE - 1;
	packet[1] = rgb0;
	packet[2] = xy0;
	packet[3] = rgb1;
	packet[4] = xy1;
	packet[5] = rgb2;
	packet[6] = xy2;
	packet[7] = rgb3;
	packet[8] = xy3;
	/* The packet goes in at the front of its entry's chain: if entry 5 leads to entry 4, adding A
	   and then B gives 5, B, A, 4, so the later face is drawn first. */
	packet[0] = (PACKET_WORDS << 24) | (ot[otz] & LIST_END);
	ot[otz] = (ot[otz] & 0xff000000) | ((u32)packet & LIST_END);
	return 1;
}

void mesh_test(void)
{
	u32 sr;
	__asm__ volatile ("mfc0 %0, $12\n\tnop" : "=r"(sr));
	__asm__ volatile ("mtc0 %0, $12\n\tnop" : : "r"(sr | 0x40000000)); /* the GTE usable */

	volatile u32 *const ot = (volatile u32 *)OT_RAM;
	IO(DPCR) |= 0x08000000;
	/* The clear runs downwards from the last entry, each linking to the one below and entry 0
	   ending the list. */
	IO(D6_MADR) = (OT_RAM + 4 * (MESH_OT_SIZE - 1)) & LIST_END;
	IO(D6_BCR) = MESH_OT_SIZE;
	IO(D6_CHCR) = 0x11000002;
	ee_write(EE_MESH_OT, dma_ended(D6_CHCR));

	struct mesh_results results = { 0, 0, 0, 0, 0, 0 };
	volatile u32 *packet = (volatile u32 *)PACKET_RAM;
	for (u32 cube = 0; cube < MESH_CUBES; ++cube)
	{
		control(mesh_control + 32 * cube);
		/* The packet pointer moves on only for a face that was drawn, by nine words: the link and
		   its eight data words. */
		for (u32 f = 0; f < MESH_FACES; ++f)
			if (face(mesh_faces + 5 * f, ot, packet, &results))
				packet += 1 + PACKET_WORDS;
	}

	for (u32 i = 0; i < MESH_ENVIRONMENT_WORDS; ++i)
		IO(GP0) = mesh_environment[i];
	IO(DPCR) |= 0x00000800;
	/* Starting at the highest entry sends the largest Z first, so nearer faces paint over farther
	   ones. */
	IO(D2_MADR) = (OT_RAM + 4 * (MESH_OT_SIZE - 1)) & LIST_END;
	IO(D2_BCR) = 0;
	IO(D2_CHCR) = 0x01000401;
	ee_write(EE_MESH_LIST, dma_ended(D2_CHCR));

	ee_write(EE_MESH_FACES, (u8)results.faces);
	ee_write_word(EE_MESH_FLAG_RTPS, results.flag_rtps);
	ee_write_word(EE_MESH_SXY2, results.sxy2);
	ee_write_word(EE_MESH_FLAG_NCDT, results.flag_ncdt);
	ee_write_word(EE_MESH_OTZ, results.otz);
	ee_write_word(EE_MESH_RGB2, results.rgb2);
	ee_write(EE_MESH, 1);
}

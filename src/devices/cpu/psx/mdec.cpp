// The motion decoder. Decoding is lazy: a decode command only notes where
// the compressed data lies, and each macroblock is unpacked, transformed and
// converted once channel 1 has taken every word of the one before.
#include "cpu/psx/mdec.h"

#include "machine/machine.h"

#include "invariant.h"
#include "osdcore.h"
#include "strformat.h"

#include <algorithm>
#include <bit>
#include <cstring>

DEFINE_DEVICE_TYPE(PSX_MDEC, psxmdec_device, "psxmdec", "Sony PSX MDEC")

namespace {

// n_0_command: the channel-0 command, and the bits that shape the output
constexpr int command_of(u32 n_command) { return int(n_command >> 28); }
constexpr u32 COMMAND_DATA = 0x20000000;   // channel 1 delivers only while set
constexpr u32 COMMAND_RGB15 = 0x08000000;
constexpr u32 COMMAND_STP = 0x02000000;    // bit 15 of every 15-bit pixel

// n_1_status: compressed data remains
constexpr u32 STATUS_DATA = 0x20000000;

// ends a block, or a macroblock in place of a DC halfword; filler after one
constexpr u16 END_OF_BLOCK = 0xfe00;

// words of the two table loads
constexpr u32 TABLE_WORDS = 32;

// the saturation tables cover -384..383
constexpr int CLAMP_BIAS = 384;
constexpr int CLAMP_SIZE = 768;

// what the inverse transform gives: a 32-bit sum shifted right by 23
constexpr int IDCT_MIN = -256;
constexpr int IDCT_MAX = 255;

constexpr int sign_extend10(u16 n_halfword) { return int(s16(u16(n_halfword << 6))) >> 6; }

// an index into a saturation table: values outside it take the end entries
constexpr int clamp_index(int n_value)
{
	const int index = n_value + CLAMP_BIAS;
	return index < 0 ? 0 : index >= CLAMP_SIZE ? CLAMP_SIZE - 1 : index;
}

} // anonymous namespace

const int psxmdec_device::m_p_n_mdec_zigzag[64] =
{
	 0,  1,  8, 16,  9,  2,  3, 10,
	17, 24, 32, 25, 18, 11,  4,  5,
	12, 19, 26, 33, 40, 48, 41, 34,
	27, 20, 13,  6,  7, 14, 21, 28,
	35, 42, 49, 56, 57, 50, 43, 36,
	29, 22, 15, 23, 30, 37, 44, 51,
	58, 59, 52, 45, 38, 31, 39, 46,
	53, 60, 61, 54, 47, 55, 62, 63
};

psxmdec_device::psxmdec_device(const machine_config &mconfig, const char *tag, device_t *owner, u32 clock)
	: device_t(mconfig, PSX_MDEC, tag, owner, clock)
	, n_0_command(0)
	, n_0_address(0)
	, n_0_size(0)
	, n_1_command(0)
	, n_1_status(0)
	, n_decoded(0)
	, n_offset(0)
{
}

void psxmdec_device::device_start()
{
	// the products stay zero until a table load, as in a fresh device
	m_blocks = std::make_unique<blocks>();
	p_n_cos_precalc = std::make_unique<int[]>(64 * 64);
	p_n_clamp8 = std::make_unique<u16[]>(CLAMP_SIZE);
	p_n_r5 = std::make_unique<u16[]>(CLAMP_SIZE);
	p_n_g5 = std::make_unique<u16[]>(CLAMP_SIZE);
	p_n_b5 = std::make_unique<u16[]>(CLAMP_SIZE);
	for (int k = 0; k < CLAMP_SIZE; k++)
	{
		const int level = k < 256 ? 0 : k < 512 ? k - 256 : 255;
		p_n_clamp8[k] = u16(level);
		p_n_r5[k] = u16(level >> 3);
		p_n_g5[k] = u16((level >> 3) << 5);
		p_n_b5[k] = u16((level >> 3) << 10);
	}

	save_item(n_0_command, "n_0_command");
	save_item(n_0_address, "n_0_address");
	save_item(n_0_size, "n_0_size");
	save_item(n_1_command, "n_1_command");
	save_item(n_1_status, "n_1_status");
	// table entries as their loads store them, so that no product overflows
	save_item(m_blocks->p_n_quantize_y, "p_n_quantize_y").range(0, 255);
	save_item(m_blocks->p_n_quantize_uv, "p_n_quantize_uv").range(0, 255);
	save_item(m_blocks->p_n_cos, "p_n_cos").range(-32768, 32767);
	// the macroblock still being delivered, and the blocks a short one keeps
	save_item(m_blocks->p_n_unpacked, "p_n_unpacked").range(IDCT_MIN, IDCT_MAX);
	save_item(m_blocks->p_n_output, "p_n_output");
	save_item(n_decoded, "n_decoded").range(0, s64(sizeof(m_blocks->p_n_output) / 4));
	save_item(n_offset, "n_offset").range(0, s64(sizeof(m_blocks->p_n_output)));
}

void psxmdec_device::device_reset()
{
	n_0_command = 0;
	n_0_address = 0;
	n_0_size = 0;
	n_1_command = 0;
	n_1_status = 0;
	n_decoded = 0;
	n_offset = 0;
}

void psxmdec_device::device_post_load()
{
	mdec_cos_precalc();
	// the words still to deliver end at the end of the output
	n_decoded = std::min<u32>(n_decoded, (sizeof(m_blocks->p_n_output) - n_offset) / 4);
}


//**************************************************************************
//  REGISTERS
//**************************************************************************

u32 psxmdec_device::read(address_space &space, offs_t offset, u32 mem_mask)
{
	(void)space;
	(void)mem_mask;
	return (offset == 1) ? n_1_status : 0;
}

void psxmdec_device::write(address_space &space, offs_t offset, u32 data, u32 mem_mask)
{
	(void)space;
	if (offset == 0)
		n_0_command = (n_0_command & ~mem_mask) | (data & mem_mask);
	else if (offset == 1)
		n_1_command = (n_1_command & ~mem_mask) | (data & mem_mask);
}



//**************************************************************************
//  TRANSFORM
//**************************************************************************

// column k holds, for each output 8r + c, cos[8j + c] * cos[8i + r] >> 9
// of the coefficient k = 8i + j
void psxmdec_product_columns(const int *p_n_cos, int *p_n_columns)
{
	for (int i = 0; i < 8; i++)
	{
		for (int j = 0; j < 8; j++)
		{
			int *const column = &p_n_columns[(8 * i + j) * 64];
			for (int r = 0; r < 8; r++)
				for (int c = 0; c < 8; c++)
					column[8 * r + c] = (p_n_cos[8 * j + c] * p_n_cos[8 * i + r]) >> 9;
		}
	}
}

void psxmdec_device::mdec_cos_precalc()
{
	psxmdec_product_columns(m_blocks->p_n_cos, p_n_cos_precalc.get());
}

// The full 64x64 product wraps at 32 bits, so the columns of the non-zero
// coefficients alone give the same sums: runs of 32-bit multiply-adds, eight
// lanes at a time, built twice for hosts with and without wide vectors.
// Clang names the dispatching symbol apart from the function, so callers
// in other units reach the clones through the plain function below.
namespace {

[[gnu::target_clones("avx2", "default")]]
void idct_columns(const int *p_n_columns, const psxmdec_coefficient *p_n_coefficients, int n_count, int *p_n_output_block)
{
	using lanes = u32 __attribute__((vector_size(32)));
	using signed_lanes = s32 __attribute__((vector_size(32)));
	constexpr int LANES = 8;

	lanes sums[64 / LANES] = {};
	for (int n = 0; n < n_count; n++)
	{
		const lanes value = lanes{} + u32(p_n_coefficients[n].value);
		const int *const column = &p_n_columns[p_n_coefficients[n].position * 64];
		for (int k = 0; k < 64 / LANES; k++)
		{
			lanes entries;
			std::memcpy(&entries, &column[k * LANES], sizeof(entries));
			sums[k] += value * entries;
		}
	}
	for (int k = 0; k < 64 / LANES; k++)
	{
		const signed_lanes outputs = reinterpret_cast<signed_lanes>(sums[k]) >> 23;
		std::memcpy(&p_n_output_block[k * LANES], &outputs, sizeof(outputs));
	}
}

} // anonymous namespace

void psxmdec_idct_columns(const int *p_n_columns, const psxmdec_coefficient *p_n_coefficients, int n_count, int *p_n_output_block)
{
	idct_columns(p_n_columns, p_n_coefficients, n_count, p_n_output_block);
}

inline void psxmdec_device::mdec_idct(const psxmdec_coefficient *p_n_coefficients, int n_count, int *p_n_output_block)
{
	idct_columns(p_n_cos_precalc.get(), p_n_coefficients, n_count, p_n_output_block);
}

// Six blocks, Cr, Cb and Y1-Y4, from the halfwords at n_address; returns
// the address after the last one consumed.
u32 psxmdec_device::mdec_unpack(const psxdma_ram &ram, u32 n_address)
{
	psxmdec_coefficient p_n_coefficients[64];
	for (int n_block = 0; n_block < 6; n_block++)
	{
		const int *const p_n_quantize = (n_block < 2) ? m_blocks->p_n_quantize_uv : m_blocks->p_n_quantize_y;

		u16 n_halfword = ram.read_half(n_address);
		n_address += 2;
		if (n_halfword == END_OF_BLOCK)
			return n_address;

		const int n_scale = n_halfword >> 10;
		p_n_coefficients[0] = psxmdec_coefficient{ 0, sign_extend10(n_halfword) * p_n_quantize[0] };
		int n_count = 1;

		// each halfword moves the scan on by one at least, so a block
		// reads 64 of them at most
		int n_index = 0;
		for (;;)
		{
			n_halfword = ram.read_half(n_address);
			n_address += 2;
			if (n_halfword == END_OF_BLOCK)
				break;
			n_index += (n_halfword >> 10) + 1;
			if (n_index > 63)
				break;
			const int n_value = sign_extend10(n_halfword) * p_n_quantize[n_index] * n_scale / 8;
			if (n_value != 0)
				p_n_coefficients[n_count++] = psxmdec_coefficient{ m_p_n_mdec_zigzag[n_index], n_value };
		}
		mdec_idct(p_n_coefficients, n_count, m_blocks->p_n_unpacked[n_block]);
	}
	return n_address;
}


//**************************************************************************
//  COLOUR
//**************************************************************************

inline u16 psxmdec_device::mdec_clamp8(int n_value) const { return p_n_clamp8[clamp_index(n_value)]; }
inline u16 psxmdec_device::mdec_clamp_r5(int n_value) const { return p_n_r5[clamp_index(n_value)]; }
inline u16 psxmdec_device::mdec_clamp_g5(int n_value) const { return p_n_g5[clamp_index(n_value)]; }
inline u16 psxmdec_device::mdec_clamp_b5(int n_value) const { return p_n_b5[clamp_index(n_value)]; }

// the two pixels at p_n_y share one chroma sample: its three colour terms
inline void psxmdec_device::mdec_makergb15(u8 *p_n_pixels, int n_r, int n_g, int n_b, const int *p_n_y, u16 n_stp) const
{
	for (int n_pixel = 0; n_pixel < 2; n_pixel++)
	{
		const int n_y = p_n_y[n_pixel];
		const u16 n_colour = mdec_clamp_r5(n_y + n_r) | mdec_clamp_g5(n_y + n_g) | mdec_clamp_b5(n_y + n_b) | n_stp;
		p_n_pixels[2 * n_pixel] = u8(n_colour);
		p_n_pixels[2 * n_pixel + 1] = u8(n_colour >> 8);
	}
}

inline void psxmdec_device::mdec_makergb24(u8 *p_n_pixels, int n_r, int n_g, int n_b, const int *p_n_y) const
{
	for (int n_pixel = 0; n_pixel < 2; n_pixel++)
	{
		const int n_y = p_n_y[n_pixel];
		p_n_pixels[3 * n_pixel] = u8(mdec_clamp8(n_y + n_r));
		p_n_pixels[3 * n_pixel + 1] = u8(mdec_clamp8(n_y + n_g));
		p_n_pixels[3 * n_pixel + 2] = u8(mdec_clamp8(n_y + n_b));
	}
}

namespace {

// the colour terms of one chroma sample, which covers 2x2 pixels
struct chroma_terms
{
	int r;
	int g;
	int b;
};

// Calls row(n_y, the row's 8 chroma terms, its 16 Y values) for each row
// from the top. Rows are built in locals and copied out whole, so that
// byte stores do not make the compiler reload the blocks and tables.
template <typename Row>
inline void for_each_row(const int (&p_n_unpacked)[6][64], Row &&row)
{
	chroma_terms terms[64];
	for (int n_sample = 0; n_sample < 64; n_sample++)
	{
		const int n_cr = p_n_unpacked[0][n_sample];
		const int n_cb = p_n_unpacked[1][n_sample];
		terms[n_sample] = chroma_terms{ (n_cr * 1435) >> 10, ((n_cb * -351) >> 10) + ((n_cr * -731) >> 10), (n_cb * 1814) >> 10 };
	}

	for (int n_y = 0; n_y < 16; n_y++)
	{
		// Y1 top left, Y2 top right, Y3 bottom left, Y4 bottom right
		int p_n_luma[16];
		std::memcpy(&p_n_luma[0], &p_n_unpacked[2 + ((n_y >> 3) << 1)][(n_y & 7) * 8], 8 * sizeof(int));
		std::memcpy(&p_n_luma[8], &p_n_unpacked[3 + ((n_y >> 3) << 1)][(n_y & 7) * 8], 8 * sizeof(int));
		row(n_y, &terms[(n_y >> 1) * 8], p_n_luma);
	}
}

} // anonymous namespace

void psxmdec_device::mdec_yuv2_to_rgb15()
{
	const u16 n_stp = (n_0_command & COMMAND_STP) ? 0x8000 : 0;
	for_each_row(m_blocks->p_n_unpacked, [this, n_stp] (int n_y, const chroma_terms *p_terms, const int *p_n_luma)
	{
		u8 p_n_row[16 * 2];
		for (int n_x = 0; n_x < 16; n_x += 2)
		{
			const chroma_terms &terms = p_terms[n_x >> 1];
			mdec_makergb15(&p_n_row[n_x * 2], terms.r, terms.g, terms.b, &p_n_luma[n_x], n_stp);
		}
		std::memcpy(&m_blocks->p_n_output[n_y * sizeof(p_n_row)], p_n_row, sizeof(p_n_row));
	});
	n_decoded = 128;
}

void psxmdec_device::mdec_yuv2_to_rgb24()
{
	for_each_row(m_blocks->p_n_unpacked, [this] (int n_y, const chroma_terms *p_terms, const int *p_n_luma)
	{
		u8 p_n_row[16 * 3];
		for (int n_x = 0; n_x < 16; n_x += 2)
		{
			const chroma_terms &terms = p_terms[n_x >> 1];
			mdec_makergb24(&p_n_row[n_x * 3], terms.r, terms.g, terms.b, &p_n_luma[n_x]);
		}
		std::memcpy(&m_blocks->p_n_output[n_y * sizeof(p_n_row)], p_n_row, sizeof(p_n_row));
	});
	n_decoded = 192;
}


//**************************************************************************
//  DMA
//**************************************************************************

void psxmdec_device::dma_write(const psxdma_ram &ram, u32 n_address, u32 n_size)
{
	VEXO_ASSERT(!ram.empty(), "main RAM is handed over before the first transfer");

	switch (command_of(n_0_command))
	{
	case 0x3:
		n_0_address = n_address;
		n_0_size = n_size * 4;
		n_1_status |= STATUS_DATA;
		break;

	case 0x4:
		// 16 words set the luminance table, 32 both
		for (u32 n_word = 0; n_word < std::min(n_size, TABLE_WORDS); n_word++)
		{
			const u32 n_data = ram.read_word(n_address + 4 * n_word);
			for (int n_byte = 0; n_byte < 4; n_byte++)
			{
				const u32 n_entry = 4 * n_word + u32(n_byte);
				int *const p_n_table = (n_entry < 64) ? m_blocks->p_n_quantize_y : m_blocks->p_n_quantize_uv;
				p_n_table[n_entry & 63] = int((n_data >> (8 * n_byte)) & 0xff);
			}
		}
		break;

	case 0x6:
		// words past the table's 64 entries are dropped
		for (u32 n_word = 0; n_word < std::min(n_size, TABLE_WORDS); n_word++)
		{
			const u32 n_data = ram.read_word(n_address + 4 * n_word);
			m_blocks->p_n_cos[2 * n_word] = s16(n_data);
			m_blocks->p_n_cos[2 * n_word + 1] = s16(n_data >> 16);
		}
		mdec_cos_precalc();
		break;

	default:
		if (machine().allow_logging())
			logerror("%s: %s", machine().describe_context(),
					util::string_format("mdec unknown command %08x %08x %08x\n", n_0_command, n_address, n_size));
		break;
	}
}

void psxmdec_device::dma_read(const psxdma_ram &ram, u32 n_address, u32 n_size)
{
	VEXO_ASSERT(!ram.empty(), "main RAM is handed over before the first transfer");

	if (!(n_0_command & COMMAND_DATA) || n_0_size == 0)
	{
		osd_printf_debug("mdec1_read no conversion :%08x:%08x:\n", n_0_command, n_0_size);
		if (s32(n_0_size) <= 0)
			n_1_status &= ~STATUS_DATA;
		return;
	}

	while (n_size > 0)
	{
		if (n_decoded == 0)
		{
			if (s32(n_0_size) <= 0)
			{
				osd_printf_debug("ran out of data %08x\n", n_size);
				n_0_size = 0;
				n_1_status &= ~STATUS_DATA;
				return;
			}

			const u32 n_end = mdec_unpack(ram, n_0_address);
			n_0_size -= n_end - n_0_address;
			n_0_address = n_end;
			if (n_0_command & COMMAND_RGB15)
				mdec_yuv2_to_rgb15();
			else
				mdec_yuv2_to_rgb24();
			n_offset = 0;

			// skipping filler ends with the data: a size already overrun
			// would otherwise walk RAM until it wrapped round to 0
			while (s32(n_0_size) > 0 && ram.read_half(n_0_address) == END_OF_BLOCK)
			{
				n_0_address += 2;
				n_0_size -= 2;
			}
		}

		const u32 n_words = std::min(n_decoded, n_size);
		for (u32 n_word = 0; n_word < n_words; n_word++)
		{
			// the output bytes are in the guest's little-endian order
			u32 n_data;
			std::memcpy(&n_data, &m_blocks->p_n_output[n_offset + 4 * n_word], sizeof(n_data));
			if constexpr (std::endian::native == std::endian::big)
				n_data = __builtin_bswap32(n_data);
			ram.write_word(n_address + 4 * n_word, n_data);
		}
		n_decoded -= n_words;
		n_offset += 4 * n_words;
		n_address += 4 * n_words;
		n_size -= n_words;
	}

	if (s32(n_0_size) < 0)
		osd_printf_debug("ran out of data %d\n", s32(n_0_size));
	if (s32(n_0_size) <= 0)
		n_1_status &= ~STATUS_DATA;
}

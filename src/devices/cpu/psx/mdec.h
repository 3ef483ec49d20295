// The motion decoder of the PSX CPU: run-length coded DCT macroblocks from
// main RAM to 16x16 pixels of 15-bit or 24-bit RGB, both ways over DMA.
#ifndef VEXO_DEVICES_CPU_PSX_MDEC_H
#define VEXO_DEVICES_CPU_PSX_MDEC_H

#include "cpu/psx/dma.h"

#include "device/device.h"
#include "memory/emumem.h"

#include <memory>

DECLARE_DEVICE_TYPE(PSX_MDEC, psxmdec_device)

// one coefficient of a block that is not zero: natural position and value
struct psxmdec_coefficient
{
	int position;
	int value;
};

// The product table column by column from the 64 basis values (entry
// 8f + p: frequency f at position p).
void psxmdec_product_columns(const int *p_n_cos, int *p_n_columns);

// The inverse transform of one block from the columns of the product table
// (64 outputs for each natural coefficient position) of its non-zero
// coefficients; each output is the 32-bit sum shifted right by 23.
void psxmdec_idct_columns(const int *p_n_columns, const psxmdec_coefficient *p_n_coefficients, int n_count, int *p_n_output_block);

class psxmdec_device : public device_t
{
public:
	psxmdec_device(const machine_config &mconfig, const char *tag, device_t *owner, u32 clock);

	u32 read(address_space &space, offs_t offset, u32 mem_mask = ~0U);
	void write(address_space &space, offs_t offset, u32 data, u32 mem_mask = ~0U);

	// DMA channel 0 (RAM to decoder) and channel 1 (decoder to RAM), with
	// main RAM, a byte address and a word count; every word the transfers
	// touch is addressed modulo RAM's size
	void dma_write(const psxdma_ram &ram, u32 n_address, u32 n_size);
	void dma_read(const psxdma_ram &ram, u32 n_address, u32 n_size);

protected:
	void device_start() override;
	void device_reset() override;
	void device_post_load() override;

private:

	void mdec_cos_precalc();
	void mdec_idct(const psxmdec_coefficient *p_n_coefficients, int n_count, int *p_n_output_block);
	u32 mdec_unpack(const psxdma_ram &ram, u32 n_address);
	void mdec_yuv2_to_rgb15();
	void mdec_yuv2_to_rgb24();
	u16 mdec_clamp8(int n_value) const;
	u16 mdec_clamp_r5(int n_value) const;
	u16 mdec_clamp_g5(int n_value) const;
	u16 mdec_clamp_b5(int n_value) const;
	void mdec_makergb15(u8 *p_n_pixels, int n_r, int n_g, int n_b, const int *p_n_y, u16 n_stp) const;
	void mdec_makergb24(u8 *p_n_pixels, int n_r, int n_g, int n_b, const int *p_n_y) const;

	static const int m_p_n_mdec_zigzag[64];

	u32 n_0_command;
	u32 n_0_address;
	u32 n_0_size;
	u32 n_1_command;
	u32 n_1_status;

	// the tables a program loads and the macroblock being decoded and
	// delivered (about 3 KB), made at start, as the product and clamp tables
	// are, so that a configuration, which never decodes, does not carry them
	struct blocks
	{
		int p_n_quantize_y[64] = {};
		int p_n_quantize_uv[64] = {};
		int p_n_cos[64] = {};
		int p_n_unpacked[6][64] = {};
		u8 p_n_output[768] = {};
	};
	std::unique_ptr<blocks> m_blocks;

	// the product table, column by column: the 64 outputs one coefficient
	// adds to lie next to each other; allocated at start, as are the clamp
	// tables
	std::unique_ptr<int[]> p_n_cos_precalc;

	u32 n_decoded;
	u32 n_offset;

	std::unique_ptr<u16[]> p_n_clamp8;
	std::unique_ptr<u16[]> p_n_r5;
	std::unique_ptr<u16[]> p_n_g5;
	std::unique_ptr<u16[]> p_n_b5;
};

#endif // VEXO_DEVICES_CPU_PSX_MDEC_H

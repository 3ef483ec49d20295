// What the motion decoder's tests and benchmarks build on: the standard
// zig-zag, the DCT basis as a cosine load sends it, libjpeg's encoder and
// decoder for pictures in memory, and a JPEG's coefficients as a stream.
#ifndef VEXO_TESTS_DEVICES_CPU_PSX_MDEC_REFERENCE_H
#define VEXO_TESTS_DEVICES_CPU_PSX_MDEC_REFERENCE_H

#include "coretypes.h"

#include <cstdio> // jpeglib.h names FILE without declaring it
#include <jpeglib.h>

#include <array>
#include <cmath>
#include <cstdlib>
#include <numbers>
#include <vector>

namespace mdec_reference {

// natural position of each scan index
inline constexpr int ZIGZAG[64] = {
	 0,  1,  8, 16,  9,  2,  3, 10, 17, 24, 32, 25, 18, 11,  4,  5,
	12, 19, 26, 33, 40, 48, 41, 34, 27, 20, 13,  6,  7, 14, 21, 28,
	35, 42, 49, 56, 57, 50, 43, 36, 29, 22, 15, 23, 30, 37, 44, 51,
	58, 59, 52, 45, 38, 31, 39, 46, 53, 60, 61, 54, 47, 55, 62, 63 };

// entry 8f + p: frequency f at position p, in 1.15 fixed point
inline std::array<int, 64> cosine_table()
{
	std::array<int, 64> table{};
	for (int f = 0; f < 8; f++)
	{
		const double scale = (f == 0) ? std::sqrt(0.5) : 1.0;
		for (int p = 0; p < 8; p++)
			table[8 * f + p] = int(std::lround(32768.0 * scale * std::cos((2 * p + 1) * f * std::numbers::pi / 16.0)));
	}
	return table;
}

// the table as the cosine load's 32 words
inline std::vector<u32> cosine_words()
{
	const std::array<int, 64> cosines = cosine_table();
	std::vector<u32> words(32);
	for (int k = 0; k < 32; k++)
		words[k] = (u32(cosines[2 * k]) & 0xffff) | (u32(cosines[2 * k + 1]) << 16);
	return words;
}

// RGB rows to a baseline JPEG at quality 75, chroma halved both ways
inline std::vector<u8> jpeg_encode(const std::vector<u8> &rgb, int width, int height)
{
	jpeg_compress_struct cinfo{};
	jpeg_error_mgr error{};
	cinfo.err = jpeg_std_error(&error);
	jpeg_create_compress(&cinfo);
	unsigned char *buffer = nullptr;
	unsigned long size = 0;
	jpeg_mem_dest(&cinfo, &buffer, &size);
	cinfo.image_width = JDIMENSION(width);
	cinfo.image_height = JDIMENSION(height);
	cinfo.input_components = 3;
	cinfo.in_color_space = JCS_RGB;
	jpeg_set_defaults(&cinfo);
	jpeg_set_quality(&cinfo, 75, TRUE);
	cinfo.comp_info[0].h_samp_factor = cinfo.comp_info[0].v_samp_factor = 2;
	cinfo.comp_info[1].h_samp_factor = cinfo.comp_info[1].v_samp_factor = 1;
	cinfo.comp_info[2].h_samp_factor = cinfo.comp_info[2].v_samp_factor = 1;
	jpeg_start_compress(&cinfo, TRUE);
	while (cinfo.next_scanline < cinfo.image_height)
	{
		JSAMPROW row = const_cast<u8 *>(&rgb[size_t(cinfo.next_scanline) * width * 3]);
		jpeg_write_scanlines(&cinfo, &row, 1);
	}
	jpeg_finish_compress(&cinfo);
	std::vector<u8> jpeg(buffer, buffer + size);
	jpeg_destroy_compress(&cinfo);
	std::free(buffer);
	return jpeg;
}

// a decompressor over a JPEG in memory, its header read
inline void open_decompress(jpeg_decompress_struct &cinfo, jpeg_error_mgr &error, const std::vector<u8> &jpeg)
{
	cinfo.err = jpeg_std_error(&error);
	jpeg_create_decompress(&cinfo);
	jpeg_mem_src(&cinfo, jpeg.data(), (unsigned long)jpeg.size());
	jpeg_read_header(&cinfo, TRUE);
}

// A JPEG's quantised coefficients as one MDEC stream, its macroblocks in
// rows from the top left (scale 8, so that the AC values are the JPEG's
// levels times their table entries), and the tables in scan order as the
// quantisation load wants them. The picture's sides are multiples of 16.
struct mdec_material
{
	std::vector<u16> stream;
	std::array<u8, 64> quant_y;
	std::array<u8, 64> quant_uv;
};

inline mdec_material jpeg_to_mdec(const std::vector<u8> &jpeg)
{
	jpeg_decompress_struct cinfo{};
	jpeg_error_mgr error{};
	open_decompress(cinfo, error, jpeg);
	jvirt_barray_ptr *const arrays = jpeg_read_coefficients(&cinfo);

	mdec_material result;
	for (int k = 0; k < 64; k++)
	{
		result.quant_y[k] = u8(cinfo.comp_info[0].quant_table->quantval[ZIGZAG[k]]);
		result.quant_uv[k] = u8(cinfo.comp_info[1].quant_table->quantval[ZIGZAG[k]]);
	}

	auto emit = [&result] (const JCOEF *block)
	{
		result.stream.push_back(u16((8 << 10) | (block[0] & 0x3ff)));
		int run = 0;
		for (int index = 1; index < 64; index++)
		{
			const int level = block[ZIGZAG[index]];
			if (level == 0)
			{
				run++;
				continue;
			}
			result.stream.push_back(u16((run << 10) | (level & 0x3ff)));
			run = 0;
		}
		result.stream.push_back(0xfe00);
	};

	const j_common_ptr common = reinterpret_cast<j_common_ptr>(&cinfo);
	const int columns = int(cinfo.image_width / 16);
	const int rows = int(cinfo.image_height / 16);
	for (int my = 0; my < rows; my++)
	{
		for (int mx = 0; mx < columns; mx++)
		{
			for (int component : { 2, 1 })
				emit((*cinfo.mem->access_virt_barray)(common, arrays[component], JDIMENSION(my), 1, FALSE)[0][mx]);
			for (int row = 0; row < 2; row++)
			{
				JBLOCKARRAY luma = (*cinfo.mem->access_virt_barray)(common, arrays[0], JDIMENSION(2 * my + row), 1, FALSE);
				for (int column = 0; column < 2; column++)
					emit(luma[0][2 * mx + column]);
			}
		}
	}

	jpeg_finish_decompress(&cinfo);
	jpeg_destroy_decompress(&cinfo);
	return result;
}

// A JPEG back to RGB rows into rgb (width x height x 3): with exact, by the
// float transform and without smoothing the chroma; else libjpeg's defaults.
inline void jpeg_decode(const std::vector<u8> &jpeg, bool exact, std::vector<u8> &rgb)
{
	jpeg_decompress_struct cinfo{};
	jpeg_error_mgr error{};
	open_decompress(cinfo, error, jpeg);
	cinfo.out_color_space = JCS_RGB;
	if (exact)
	{
		cinfo.dct_method = JDCT_FLOAT;
		cinfo.do_fancy_upsampling = FALSE;
	}
	jpeg_start_decompress(&cinfo);
	rgb.resize(size_t(cinfo.output_width) * cinfo.output_height * 3);
	while (cinfo.output_scanline < cinfo.output_height)
	{
		JSAMPROW row = &rgb[size_t(cinfo.output_scanline) * cinfo.output_width * 3];
		jpeg_read_scanlines(&cinfo, &row, 1);
	}
	jpeg_finish_decompress(&cinfo);
	jpeg_destroy_decompress(&cinfo);
}

} // namespace mdec_reference

#endif // VEXO_TESTS_DEVICES_CPU_PSX_MDEC_REFERENCE_H

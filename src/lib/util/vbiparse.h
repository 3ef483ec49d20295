// Laserdisc VBI decoding: the line 11 white flag and the Manchester-coded
// 24-bit words of lines 16 to 18, and the 16-byte record that stores them.
#ifndef VEXO_LIB_UTIL_VBIPARSE_H
#define VEXO_LIB_UTIL_VBIPARSE_H

#include "coretypes.h"

struct vbi_metadata
{
	u8 white_flag;
	u32 line16_code;        // low 24 bits; 0 when none
	u32 line17_code;
	u32 line18_code;
	u32 line17_18_code;     // the best of lines 17 and 18
};

constexpr int VBI_PACKED_BYTES = 16;
constexpr int VBI_MAX_LINE_WIDTH = 1024;

// Samples are 16-bit; their luminance is (sample >> shift) & 0xff.
// Fills result[0 .. expected_bits - 1] with 2 * confidence + data bit and
// returns expected_bits, or 0 when the line does not decode.
int vbi_parse_manchester_code(const u16 *source, int width, int shift, int expected_bits, u32 *result);
bool vbi_parse_white_flag(const u16 *source, int width, int shift);
// Line n of the frame starts at sample n * row_samples.
void vbi_parse_all(const u16 *source, int row_samples, int width, int shift, vbi_metadata *vbi);

void vbi_metadata_pack(u8 *dest, u32 frame_number, const vbi_metadata *vbi);
// frame_number may be null.
void vbi_metadata_unpack(vbi_metadata *vbi, u32 *frame_number, const u8 *source);

#endif // VEXO_LIB_UTIL_VBIPARSE_H

// Laserdisc VBI lines as a capture delivers them. Input: the luminance shift,
// the number of bits a Manchester line is expected to hold, then 16-bit
// little-endian samples, read as one line and as a frame of 19 rows. The
// packed record must carry what it is given both ways.
#include "fuzz_support.h"

#include "vbiparse.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

constexpr int FRAME_ROWS = 19;

bool same(const vbi_metadata &a, const vbi_metadata &b)
{
	return (a.white_flag == b.white_flag) && (a.line16_code == b.line16_code) && (a.line17_code == b.line17_code) &&
			(a.line18_code == b.line18_code) && (a.line17_18_code == b.line17_18_code);
}

void check_packing(const vbi_metadata &vbi, u32 frame)
{
	u8 packed[VBI_PACKED_BYTES];
	vbi_metadata_pack(packed, frame, &vbi);
	vbi_metadata back;
	u32 back_frame = 0;
	vbi_metadata_unpack(&back, &back_frame, packed);
	VEXO_FUZZ_CHECK(same(vbi, back) && (back_frame == (frame & 0xffffff)));
}

} // anonymous namespace


extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
	vexo_fuzz::input_cursor input(data, size);
	const int shift = input.take_u8();
	const int expected_bits = input.take_u8();
	std::vector<u16> samples(input.remaining() / 2);
	for (u16 &sample : samples)
		sample = input.take_u16();
	if (samples.empty())
		return 0;
	const int count = int(std::min<std::size_t>(samples.size(), VBI_MAX_LINE_WIDTH * FRAME_ROWS));

	std::vector<u32> bits(std::max(expected_bits, 1));
	const int line = std::min(count, VBI_MAX_LINE_WIDTH);
	const int decoded = vbi_parse_manchester_code(samples.data(), line, shift, expected_bits, bits.data());
	VEXO_FUZZ_CHECK((decoded == 0) || (decoded == expected_bits));
	(void)vbi_parse_white_flag(samples.data(), count, shift);

	const int row = count / FRAME_ROWS;
	if (row > 0)
	{
		vbi_metadata vbi;
		vbi_parse_all(samples.data(), row, row, shift, &vbi);
		VEXO_FUZZ_CHECK(((vbi.line16_code | vbi.line17_code | vbi.line18_code | vbi.line17_18_code) >> 24) == 0);
		check_packing(vbi, u32(size));
	}

	if (size >= VBI_PACKED_BYTES)
	{
		vbi_metadata unpacked;
		u32 frame = 0;
		vbi_metadata_unpack(&unpacked, &frame, data);
		u8 repacked[VBI_PACKED_BYTES];
		vbi_metadata_pack(repacked, frame, &unpacked);
		VEXO_FUZZ_CHECK(!std::memcmp(repacked, data, VBI_PACKED_BYTES));
	}
	return 0;
}

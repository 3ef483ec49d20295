// The Huffman YUV decoder as movie readers reach it: the input supplies the
// frame size, the codec's header bytes and tables and one compressed frame,
// which go into a minimal AVI file around them; the file is then opened and
// its frame decoded.
//
// Input: width u16, height u16, predictor u8, bits per pixel u8, table
// length u16, the tables, then the frame (all little-endian).
#include "fuzz_support.h"

#include "aviio.h"

#include <algorithm>
#include <string_view>
#include <vector>

namespace {

// Frames larger than this are skipped: the caller allocates the bitmap.
constexpr u64 MAX_FRAME_PIXELS = u64(1) << 20;

class riff_writer
{
public:
	void fourcc(const char (&text)[5]) { m_data.insert(m_data.end(), text, text + 4); }
	void u32le(u32 value)
	{
		for (int i = 0; i < 4; i++)
			m_data.push_back(u8(value >> (8 * i)));
	}
	void u16le(u16 value)
	{
		m_data.push_back(u8(value));
		m_data.push_back(u8(value >> 8));
	}
	void bytes(std::string_view data) { m_data.insert(m_data.end(), data.begin(), data.end()); }
	void zeros(std::size_t count) { m_data.insert(m_data.end(), count, 0); }

	// Both return the position of the size field, patched by close().
	std::size_t open(const char (&type)[5])
	{
		fourcc(type);
		const std::size_t size_at = m_data.size();
		u32le(0);
		return size_at;
	}
	std::size_t open_list(const char (&type)[5], const char (&listtype)[5])
	{
		const std::size_t size_at = open(type);
		fourcc(listtype);
		return size_at;
	}
	void close(std::size_t size_at)
	{
		if (m_data.size() & 1)
			m_data.push_back(0);
		const u32 size = u32(m_data.size() - size_at - 4);
		for (int i = 0; i < 4; i++)
			m_data[size_at + i] = u8(size >> (8 * i));
	}

	std::size_t size() const { return m_data.size(); }
	const std::vector<u8> &data() const { return m_data; }

private:
	std::vector<u8> m_data;
};

std::vector<u8> build_movie(u16 width, u16 height, u8 predictor, u8 bits, std::string_view tables, std::string_view frame)
{
	riff_writer avi;
	const std::size_t riff = avi.open_list("RIFF", "AVI ");
	const std::size_t hdrl = avi.open_list("LIST", "hdrl");

	const std::size_t avih = avi.open("avih");
	avi.u32le(33333);
	avi.zeros(12);
	avi.u32le(1);           // frames
	avi.u32le(0);
	avi.u32le(1);           // streams
	avi.u32le(0);
	avi.u32le(width);
	avi.u32le(height);
	avi.zeros(16);
	avi.close(avih);

	const std::size_t strl = avi.open_list("LIST", "strl");
	const std::size_t strh = avi.open("strh");
	avi.fourcc("vids");
	avi.fourcc("hfyu");
	avi.zeros(12);
	avi.u32le(1);           // scale
	avi.u32le(30);          // rate
	avi.u32le(0);
	avi.u32le(1);           // length
	avi.zeros(20);
	avi.close(strh);

	const std::size_t strf = avi.open("strf");
	avi.u32le(u32(40 + 4 + tables.size()));
	avi.u32le(width);
	avi.u32le(height);
	avi.u16le(1);
	avi.u16le(16);
	avi.fourcc("HFYU");
	avi.u32le(u32(frame.size()));
	avi.zeros(16);
	avi.bytes(std::string_view(reinterpret_cast<const char *>(&predictor), 1));
	avi.bytes(std::string_view(reinterpret_cast<const char *>(&bits), 1));
	avi.zeros(2);
	avi.bytes(tables);
	avi.close(strf);
	avi.close(strl);
	avi.close(hdrl);

	const std::size_t movi = avi.open_list("LIST", "movi");
	const std::size_t movi_type = movi + 4;
	const std::size_t frame_at = avi.size();
	const std::size_t chunk = avi.open("00dc");
	avi.bytes(frame);
	avi.close(chunk);
	avi.close(movi);

	const std::size_t idx1 = avi.open("idx1");
	avi.fourcc("00dc");
	avi.u32le(0x10);
	avi.u32le(u32(frame_at - movi_type));
	avi.u32le(u32(frame.size()));
	avi.close(idx1);
	avi.close(riff);
	return avi.data();
}

} // anonymous namespace


extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
	vexo_fuzz::silence_diagnostics();
	vexo_fuzz::input_cursor input(data, size);
	const u16 width = input.take_u16();
	const u16 height = input.take_u16();
	const u8 predictor = input.take_u8();
	const u8 bits = input.take_u8();
	const std::string_view tables = input.take_bytes(input.take_u16());
	const std::string_view frame = input.rest();
	if (u64(width) * height > MAX_FRAME_PIXELS)
		return 0;

	const std::vector<u8> movie_data = build_movie(width, height, predictor, bits, tables, frame);
	const std::string path = vexo_fuzz::write_scratch_file("input.avi", movie_data.data(), movie_data.size());
	avi_file::ptr movie;
	if (avi_file::open(path, movie) != avi_file::error::NONE)
		return 0;

	bitmap_yuy16 bitmap(std::max<s32>(width, 1), std::max<s32>(height, 1));
	(void)movie->read_video_frame(0, bitmap);
	return 0;
}

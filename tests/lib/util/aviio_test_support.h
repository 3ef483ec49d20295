// Test support for AVI files: building RIFF trees by hand, listing the chunks
// of a file, and running ffmpeg and ffprobe on them.
#ifndef VEXO_TESTS_LIB_UTIL_AVIIO_TEST_SUPPORT_H
#define VEXO_TESTS_LIB_UTIL_AVIIO_TEST_SUPPORT_H

#include "aviio.h"

#include "test_command.h"
#include "test_tempdir.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace avitest {

using bytes = std::vector<u8>;
using vexo_test::quote;
using vexo_test::run_command;
using scratch_dir = vexo_test::temp_dir;

// The first character lands in the lowest byte, so put32 writes the code back in reading order:
// "RIFF" gives 0x46464952. The text needs at least four characters.
inline u32 fourcc(const char *text)
{
	return u32(u8(text[0])) | (u32(u8(text[1])) << 8) | (u32(u8(text[2])) << 16) | (u32(u8(text[3])) << 24);
}

inline u16 le16(const u8 *p) { return u16(p[0] | (p[1] << 8)); }
inline u32 le32(const u8 *p) { return u32(p[0]) | (u32(p[1]) << 8) | (u32(p[2]) << 16) | (u32(p[3]) << 24); }
inline u64 le64(const u8 *p) { return u64(le32(p)) | (u64(le32(p + 4)) << 32); }

inline void put16(bytes &out, u32 value)
{
	out.push_back(u8(value));
	out.push_back(u8(value >> 8));
}

inline void put32(bytes &out, u32 value)
{
	put16(out, value);
	put16(out, value >> 16);
}

inline void put64(bytes &out, u64 value)
{
	put32(out, u32(value));
	put32(out, u32(value >> 32));
}

inline void put_text(bytes &out, const char *text)
{
	out.insert(out.end(), text, text + std::strlen(text));
}

inline void append(bytes &out, const bytes &more)
{
	out.insert(out.end(), more.begin(), more.end());
}

// One chunk with its pad byte.
inline bytes chunk(const char *type, const bytes &data)
{
	bytes out;
	put_text(out, type);
	// The size field counts the data alone, without the pad byte: three bytes of data record size
	// 3 and take 12 bytes in the file.
	put32(out, u32(data.size()));
	append(out, data);
	if (data.size() & 1)
		out.push_back(0);
	return out;
}

// The recorded size covers the four bytes of listtype plus the children, so a list without
// children has size 4. Children must come already padded, as chunk() returns them, because no pad
// is added here.
inline bytes list(const char *type, const char *listtype, const std::vector<bytes> &children)
{
	bytes body;
	put_text(body, listtype);
	for (const bytes &child : children)
		append(body, child);
	bytes out;
	put_text(out, type);
	put32(out, u32(body.size()));
	append(out, body);
	return out;
}

inline bytes read_file(const std::string &path)
{
	std::ifstream in(path, std::ios::binary);
	return bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline void write_file(const std::string &path, const bytes &data)
{
	std::ofstream(path, std::ios::binary | std::ios::trunc).write(reinterpret_cast<const char *>(data.data()), std::streamsize(data.size()));
}

// Every chunk of a RIFF file, depth first, as the test reads the layout.
struct listed_chunk
{
	// Position of the chunk's header, counted from the start of the whole file even for nested
	// chunks.
	u64 offset;
	u32 size;
	std::string type;
	std::string listtype;
	int depth;
};

inline void list_chunks(const bytes &file, u64 start, u64 end, int depth, std::vector<listed_chunk> &out)
{
	u64 pos = start;
	while (pos + 8 <= end)
	{
		listed_chunk c;
		c.offset = pos;
		c.type.assign(reinterpret_cast<const char *>(&file[pos]), 4);
		c.size = le32(&file[pos + 4]);
		c.depth = depth;
		const bool is_list = (c.type == "RIFF") || (c.type == "LIST");
		if (is_list)
			c.listtype.assign(reinterpret_cast<const char *>(&file[pos + 8]), 4);
		out.push_back(c);
		// Children start after the 12 bytes of type, size and list type. Their end is cut at the
		// file's size, so an oversized size field does not carry the loop bound past the data.
		if (is_list)
			list_chunks(file, pos + 12, std::min<u64>(pos + 8 + c.size, file.size()), depth + 1, out);
		// Size 5 advances 8 + 5 + 1 = 14 bytes, stepping over the pad byte that the size leaves
		// out.
		pos += 8 + u64(c.size) + (c.size & 1);
	}
}

inline std::vector<listed_chunk> list_chunks(const bytes &file)
{
	std::vector<listed_chunk> out;
	list_chunks(file, 0, file.size(), 0, out);
	return out;
}

inline bool have_ffmpeg()
{
	return !run_command("command -v ffmpeg 2>/dev/null").empty() && !run_command("command -v ffprobe 2>/dev/null").empty();
}

// GTEST_FAIL returns from the calling function, so this belongs directly in a test body or another
// function returning void. Missing tools fail the test instead of skipping it.
#define AVITEST_REQUIRE_FFMPEG() \
	do { if (!avitest::have_ffmpeg()) { GTEST_FAIL() << "ffmpeg and ffprobe are needed"; } } while (0)

// One ffprobe entry of one stream ("v:0", "a:1"), without its name.
inline std::string probe(const std::string &path, const std::string &stream, const std::string &entry, bool count_frames = false)
{
	// Error output is merged into the result, so a failed probe shows ffprobe's message where the
	// test compares the value.
	std::string out = run_command("ffprobe -v error " + std::string(count_frames ? "-count_frames " : "") +
			"-select_streams " + stream + " -show_entries stream=" + entry + " -of default=nw=1:nk=1 " + quote(path) + " 2>&1");
	while (!out.empty() && ((out.back() == '\n') || (out.back() == '\r')))
		out.pop_back();
	return out;
}

// ffmpeg's decode of one stream into raw bytes of the given format.
inline bytes ffmpeg_raw(const std::string &path, const std::string &map, const std::string &format_args)
{
	// Stdout carries the raw media bytes here, so error text is discarded rather than mixed into
	// them.
	const std::string out = run_command("ffmpeg -v error -nostdin -i " + quote(path) + " -map " + map + " " + format_args + " - 2>/dev/null");
	return bytes(out.begin(), out.end());
}

inline avi_file::movie_info movie(u32 fourcc, u32 width, u32 height, u32 depth, u32 rate, u32 scale,
		u32 channels = 0, u32 samplerate = 0)
{
	avi_file::movie_info info{};
	info.video_fourcc = fourcc;
	info.video_rate = rate;
	info.video_scale = scale;
	info.video_width = width;
	info.video_height = height;
	info.video_depth = depth;
	info.audio_channels = channels;
	info.audio_bits = 16;
	info.audio_rate = samplerate;
	info.audio_scale = 1;
	info.audio_sample_rate = samplerate;
	return info;
}

// A picture that differs in every pixel and every frame.
inline u32 test_pixel(u32 frame, u32 x, u32 y)
{
	// The xor-shifts and the odd multiplier are reversible in 32 bits, so this mixing never merges
	// two different starting values.
	u32 h = frame * 0x9e3779b9U ^ (x * 0x85ebca6bU) ^ (y * 0xc2b2ae35U);
	h ^= h >> 15;
	h *= 0x2c1b3c6dU;
	h ^= h >> 12;
	return h;
}

inline s16 test_sample(int channel, u32 index)
{
	// The sample index takes the frame's place and the channel takes x; the upper 16 bits become
	// the signed sample.
	return s16(test_pixel(index, u32(channel), 77) >> 16);
}

} // namespace avitest

#endif // VEXO_TESTS_LIB_UTIL_AVIIO_TEST_SUPPORT_H

// Shared helpers of the PNG reader and writer tests: running netpbm tools and
// pngfix, chunk surgery on PNG bytes, and decoding netpbm output.
#ifndef VEXO_TESTS_LIB_UTIL_PNG_TEST_SUPPORT_H
#define VEXO_TESTS_LIB_UTIL_PNG_TEST_SUPPORT_H

#include "coretypes.h"

#include "test_command.h"

#include <zlib.h>

#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace png_test {

using vexo_test::quote;

// Exit status and standard output of a shell command.
inline std::pair<int, std::string> run(const std::string &command)
{
	vexo_test::command_result result = vexo_test::run(command);
	return { result.status, std::move(result.output) };
}

// A path that cannot be opened gives an empty vector, just as an empty file does, so a caller
// checks the size before indexing.
inline std::vector<u8> read_bytes(const std::string &path)
{
	std::ifstream in(path, std::ios::binary);
	return std::vector<u8>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline void write_bytes(const std::string &path, const std::vector<u8> &data)
{
	std::ofstream out(path, std::ios::binary | std::ios::trunc);
	out.write(reinterpret_cast<const char *>(data.data()), std::streamsize(data.size()));
}

inline void write_text(const std::string &path, const std::string &text)
{
	std::ofstream out(path, std::ios::binary | std::ios::trunc);
	out << text;
}

// Reads four bytes without a bounds check, so the caller makes sure they exist. Each byte is
// widened to u32 before its shift, which keeps a top byte of 0x80 or more out of a signed int. For
// example 00 00 01 2c gives 300.
inline u32 be32(const u8 *p)
{
	return (u32(p[0]) << 24) | (u32(p[1]) << 16) | (u32(p[2]) << 8) | u32(p[3]);
}

inline void put_be32(std::vector<u8> &out, u32 value)
{
	out.push_back(u8(value >> 24));
	out.push_back(u8(value >> 16));
	out.push_back(u8(value >> 8));
	out.push_back(u8(value));
}

inline const std::vector<u8> png_signature = { 0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a };

struct chunk
{
	// Written out as it is, so it must be exactly four characters for the bytes to form a chunk.
	std::string type;
	std::vector<u8> data;
	// Filled in by parse_chunks; a chunk built by hand keeps 0.
	std::size_t offset = 0;   // of its length field, in a parsed file
	// The 12 bytes around the data are the length, the type and the CRC, four each.
	std::size_t size() const { return 12 + data.size(); }
};

// The chunks after the 8-byte signature; stops at a chunk that does not fit.
inline std::vector<chunk> parse_chunks(const std::vector<u8> &file)
{
	std::vector<chunk> result;
	// The signature is skipped without a look at its bytes, so the same function also splits MNG
	// files, whose signature has eight bytes too.
	std::size_t pos = 8;
	while (pos + 12 <= file.size())
	{
		const u32 length = be32(&file[pos]);
		// The loop condition keeps this subtraction from going below zero, and comparing the
		// remainder with the length avoids a sum that a huge length could overflow. The CRC is not
		// compared here; the tests leave that to pngfix.
		if (file.size() - pos - 12 < length)
			break;
		chunk c;
		c.type.assign(reinterpret_cast<const char *>(&file[pos + 4]), 4);
		c.data.assign(file.begin() + pos + 8, file.begin() + pos + 8 + length);
		c.offset = pos;
		result.push_back(std::move(c));
		pos += 12 + length;
	}
	return result;
}

// One chunk with a correct CRC (from zlib).
inline void append_chunk(std::vector<u8> &out, const chunk &c)
{
	put_be32(out, u32(c.data.size()));
	out.insert(out.end(), c.type.begin(), c.type.end());
	out.insert(out.end(), c.data.begin(), c.data.end());
	uLong crc = crc32(0, reinterpret_cast<const Bytef *>(c.type.data()), 4);
	crc = crc32(crc, c.data.data(), uInt(c.data.size()));
	put_be32(out, u32(crc));
}

inline std::vector<u8> build_png(const std::vector<chunk> &chunks)
{
	std::vector<u8> out = png_signature;
	for (const chunk &c : chunks)
		append_chunk(out, c);
	return out;
}

// The parameters run from the most to the least often changed, while the bytes go out in file
// order, with interlace last. Nothing is validated.
inline chunk make_ihdr(u32 width, u32 height, u8 depth, u8 type, u8 interlace = 0, u8 compression = 0, u8 filter = 0)
{
	chunk c{ "IHDR", { } };
	put_be32(c.data, width);
	put_be32(c.data, height);
	c.data.insert(c.data.end(), { depth, type, compression, filter, interlace });
	return c;
}

// The zlib stream of filtered rows, made by zlib itself.
inline std::vector<u8> zlib_compress(const std::vector<u8> &raw)
{
	// Goes in as the worst-case capacity and comes back from compress2 as the real size, to which
	// the buffer is then cut.
	uLongf length = compressBound(uLong(raw.size()));
	std::vector<u8> out(length);
	if (compress2(out.data(), &length, raw.data(), uLong(raw.size()), Z_BEST_COMPRESSION) != Z_OK)
		return { };
	out.resize(length);
	return out;
}

// The caller supplies the filter byte at the head of each row; none is added here.
inline chunk make_idat(const std::vector<u8> &raw)
{
	return chunk{ "IDAT", zlib_compress(raw) };
}

// A netpbm image decoded to ARGB pixels (alpha 255 where there is none);
// samples above 8 bits give their high byte.
struct netpbm_image
{
	int width = 0;
	int height = 0;
	std::vector<u32> pixels;
	// Set only after every pixel is decoded. A failed decode may still carry a width and height,
	// so check this first.
	bool valid = false;
};

inline netpbm_image decode_pam(const std::string &data)
{
	netpbm_image image;
	std::istringstream in(data);
	std::string magic;
	std::getline(in, magic);
	if (magic != "P7")
		return image;
	int depth = 0;
	unsigned maxval = 0;
	std::string line;
	while (std::getline(in, line) && line != "ENDHDR")
	{
		std::istringstream fields(line);
		std::string key;
		fields >> key;
		if (key == "WIDTH")
			fields >> image.width;
		else if (key == "HEIGHT")
			fields >> image.height;
		else if (key == "DEPTH")
			fields >> depth;
		else if (key == "MAXVAL")
			fields >> maxval;
	}
	// The last getline consumed the newline after ENDHDR, so the stream position is the offset of
	// the first sample.
	const std::size_t start = std::size_t(in.tellg());
	const int sample_bytes = (maxval > 255) ? 2 : 1;
	const std::size_t count = std::size_t(image.width) * image.height;
	if (maxval == 0 || depth < 1 || depth > 4 || data.size() < start + count * depth * sample_bytes)
		return image;
	// Brings a sample to 8 bits: with a maxval of 15, 7 becomes 7 * 255 / 15 = 119, and the two
	// bytes ab cd become ab.
	auto sample = [&] (std::size_t index) -> u32
	{
		const u8 *const p = reinterpret_cast<const u8 *>(data.data()) + start + index * sample_bytes;
		const u32 value = (sample_bytes == 2) ? ((u32(p[0]) << 8) | p[1]) : p[0];
		return (sample_bytes == 2) ? (value >> 8) : (value * 255 / maxval);
	};
	for (std::size_t i = 0; i < count; i++)
	{
		const std::size_t base = i * depth;
		u32 r, g, b, a = 255;
		// The channel count alone picks the layout: 1 is grey, 2 grey and alpha, 3 RGB, 4 RGB and
		// alpha.
		if (depth <= 2)
		{
			r = g = b = sample(base);
			if (depth == 2)
				a = sample(base + 1);
		}
		else
		{
			r = sample(base);
			g = sample(base + 1);
			b = sample(base + 2);
			if (depth == 4)
				a = sample(base + 3);
		}
		image.pixels.push_back((a << 24) | (r << 16) | (g << 8) | b);
	}
	image.valid = true;
	return image;
}

// pngtopam's reading of a PNG file, transparency included.
inline netpbm_image pngtopam(const std::string &path)
{
	// The -alphapam option puts colour and alpha in one P7 image, the only format decode_pam
	// accepts.
	const auto [status, output] = run("pngtopam -alphapam " + quote(path) + " 2>/dev/null");
	if (status != 0)
		return netpbm_image();
	return decode_pam(output);
}

} // namespace png_test

#endif // VEXO_TESTS_LIB_UTIL_PNG_TEST_SUPPORT_H

// PNG decoding of a 1920x1080 RGBA image, plain and Adam7, and PNG writing of
// the same bitmap. Throughput counts the image's 4 bytes per pixel.
#include "png.h"

#include "corefile.h"

#include <benchmark/benchmark.h>

#include <zlib.h>

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace {

constexpr int PNG_WIDTH = 1920;
constexpr int PNG_HEIGHT = 1080;
// 8294400 bytes. The cast comes first so that the whole product is computed as size_t.
constexpr std::size_t IMAGE_BYTES = std::size_t(PNG_WIDTH) * PNG_HEIGHT * 4;

// Smooth gradients with some shapes and a little noise: compresses like a
// screenshot rather than like either a flat fill or pure noise.
const bitmap_argb32 &source_bitmap()
{
	// Built once, on the first call, which the benchmarks make before their timed loops. The fixed
	// seed makes the noise repeatable.
	static const bitmap_argb32 bitmap = []
	{
		bitmap_argb32 result(PNG_WIDTH, PNG_HEIGHT);
		std::mt19937 rng(7);
		for (int y = 0; y < PNG_HEIGHT; y++)
		{
			for (int x = 0; x < PNG_WIDTH; x++)
			{
				// Noise of 0 to 7 flips only the low three bits, so red and green, at most 254
				// before it, stay within 8 bits and don't spill into the next channel.
				const u32 noise = rng() & 0x07;
				u32 r = (x * 255 / PNG_WIDTH) ^ noise;
				u32 g = (y * 255 / PNG_HEIGHT) ^ noise;
				u32 b = (((x / 64) + (y / 64)) & 1) ? 0xc0 : 0x30;
				// A disc of radius 300 around the centre is half transparent and the rest opaque,
				// so the alpha channel carries real content.
				const u32 a = ((x - 960) * (x - 960) + (y - 540) * (y - 540) < 300 * 300) ? 0x80 : 0xff;
				result.pix(y, x) = (a << 24) | (r << 16) | (g << 8) | b;
			}
		}
		return result;
	}();
	return bitmap;
}

void put_be32(std::vector<u8> &out, u32 value)
{
	// Most significant byte first, as PNG stores its integers: 1920 is 0x780 and comes out as 00
	// 00 07 80.
	for (int shift = 24; shift >= 0; shift -= 8)
		out.push_back(u8(value >> shift));
}

void put_chunk(std::vector<u8> &out, const char *type, const std::vector<u8> &data)
{
	// The length counts the data alone, while the CRC below runs over type and data but not the
	// length.
	put_be32(out, u32(data.size()));
	out.insert(out.end(), type, type + 4);
	out.insert(out.end(), data.begin(), data.end());
	uLong crc = crc32(0, reinterpret_cast<const Bytef *>(type), 4);
	crc = crc32(crc, data.data(), uInt(data.size()));
	put_be32(out, u32(crc));
}

// Picks the neighbour closest to a + b - c, with ties going to a, then b. For a = 10, b = 20, c =
// 12 the estimate is 18, the distances are 8, 2 and 6, and b wins.
u8 paeth(int a, int b, int c)
{
	const int p = a + b - c;
	const int pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
	return u8((pa <= pb && pa <= pc) ? a : (pb <= pc) ? b : c);
}

// An RGBA PNG of the source bitmap whose rows cycle through all five filter
// types, interlaced or not, split into 64 KiB IDAT chunks.
std::vector<u8> encode(bool interlaced)
{
	// Adam7 start offsets and steps per pass; together the seven passes visit each pixel once.
	// Pass 0 takes every eighth pixel of every eighth row, 240 x 135 here.
	static constexpr int x_offs[7] = { 0, 4, 0, 2, 0, 1, 0 };
	static constexpr int y_offs[7] = { 0, 0, 4, 0, 2, 0, 1 };
	static constexpr int x_step[7] = { 8, 8, 4, 4, 2, 2, 1 };
	static constexpr int y_step[7] = { 8, 8, 8, 4, 4, 2, 2 };
	const bitmap_argb32 &bitmap = source_bitmap();

	std::vector<u8> raw;
	const int passes = interlaced ? 7 : 1;
	for (int p = 0; p < passes; p++)
	{
		const int x0 = interlaced ? x_offs[p] : 0, y0 = interlaced ? y_offs[p] : 0;
		const int dx = interlaced ? x_step[p] : 1, dy = interlaced ? y_step[p] : 1;
		// Fresh for each pass, because a pass is filtered like an image of its own: its first row
		// is predicted from a row of zeros.
		std::vector<u8> prev, row;
		int index = 0;
		for (int y = y0; y < PNG_HEIGHT; y += dy, index++)
		{
			row.clear();
			for (int x = x0; x < PNG_WIDTH; x += dx)
			{
				const u32 pixel = bitmap.pix(y, x);
				// Turns the packed ARGB word into the file's byte order of red, green, blue,
				// alpha.
				row.insert(row.end(), { u8(pixel >> 16), u8(pixel >> 8), u8(pixel), u8(pixel >> 24) });
			}
			if (prev.empty())
				prev.assign(row.size(), 0);
			const u8 filter = u8(index % 5);
			raw.push_back(filter);
			for (std::size_t i = 0; i < row.size(); i++)
			{
				// The left neighbour is the same channel one pixel, or 4 bytes, back; it counts as
				// 0 for the first pixel.
				const int a = (i >= 4) ? row[i - 4] : 0, b = prev[i], c = (i >= 4) ? prev[i - 4] : 0;
				const int predictor = (filter == 0) ? 0 : (filter == 1) ? a : (filter == 2) ? b : (filter == 3) ? (a + b) / 2 : paeth(a, b, c);
				// The difference wraps modulo 256, which a decoder undoes by adding: 5 - 10 is
				// stored as 251.
				raw.push_back(u8(row[i] - predictor));
			}
			prev = row;
		}
	}

	// Starts as the worst-case size for the buffer; compress2 overwrites it with the real one, to
	// which z is then cut.
	uLongf zlength = compressBound(uLong(raw.size()));
	std::vector<u8> z(zlength);
	compress2(z.data(), &zlength, raw.data(), uLong(raw.size()), 6);
	z.resize(zlength);

	std::vector<u8> png = { 0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a };
	std::vector<u8> ihdr;
	put_be32(ihdr, PNG_WIDTH);
	put_be32(ihdr, PNG_HEIGHT);
	// 8 bits per channel, colour type 6 for RGBA, the standard compression and filter methods,
	// then the interlace flag.
	ihdr.insert(ihdr.end(), { 8, 6, 0, 0, u8(interlaced ? 1 : 0) });
	put_chunk(png, "IHDR", ihdr);
	// The last chunk takes what is left: 150000 bytes would split into 65536, 65536 and 18928.
	for (std::size_t pos = 0; pos < z.size(); pos += 65536)
		put_chunk(png, "IDAT", std::vector<u8>(z.begin() + pos, z.begin() + std::min(z.size(), pos + 65536)));
	put_chunk(png, "IEND", { });
	return png;
}

void decode(benchmark::State &state, bool interlaced)
{
	const std::vector<u8> png = encode(interlaced);
	bitmap_argb32 bitmap;
	for (auto _ : state)
	{
		util::core_file::ptr file;
		// Reopened in each pass so that reading starts at the signature again; png must stay alive
		// as long as the file.
		if (util::core_file::open_ram(png.data(), png.size(), OPEN_FLAG_READ, file) != osd_file::error::NONE)
		{
			state.SkipWithError("cannot open the image");
			return;
		}
		if (png_read_bitmap(*file, bitmap) != png_error::NONE)
		{
			state.SkipWithError("cannot decode the image");
			return;
		}
		benchmark::DoNotOptimize(bitmap.pix(PNG_HEIGHT - 1, PNG_WIDTH - 1));
	}
	state.SetBytesProcessed(state.iterations() * IMAGE_BYTES);
	state.counters["png_bytes"] = double(png.size());
}

void BM_PngDecodePlain(benchmark::State &state)
{
	decode(state, false);
}

void BM_PngDecodeAdam7(benchmark::State &state)
{
	decode(state, true);
}

void BM_PngWrite(benchmark::State &state)
{
	const char *const base = std::getenv("TMPDIR");
	// An empty TMPDIR counts as unset. mkstemp then fills in the X characters in place, leaving
	// the real name in pattern.
	std::string pattern = std::string((base && *base) ? base : "/tmp") + "/png-bench-XXXXXX";
	const int fd = mkstemp(pattern.data());
	if (fd < 0)
	{
		state.SkipWithError("cannot make a scratch file");
		return;
	}
	::close(fd);

	const bitmap_argb32 &bitmap = source_bitmap();
	util::core_file::ptr file;
	if (util::core_file::open(pattern, OPEN_FLAG_WRITE, file) == osd_file::error::NONE)
	{
		for (auto _ : state)
		{
			// Rewinding makes each pass overwrite the last, so the file doesn't grow and tell()
			// after the loop gives the size of one image.
			file->seek(0, SEEK_SET);
			if (png_write_bitmap(*file, nullptr, bitmap, 0, nullptr) != png_error::NONE)
			{
				state.SkipWithError("cannot write the image");
				break;
			}
		}
		state.counters["png_bytes"] = double(file->tell());
		file.reset();
	}
	else
	{
		state.SkipWithError("cannot open the scratch file");
	}
	std::remove(pattern.c_str());
	state.SetBytesProcessed(state.iterations() * IMAGE_BYTES);
}

} // anonymous namespace

BENCHMARK(BM_PngDecodePlain)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PngDecodeAdam7)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PngWrite)->Unit(benchmark::kMillisecond);

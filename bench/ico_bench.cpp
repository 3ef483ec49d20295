// The icon loader on the selection lists' icons. A 256x256 32-bit DIB entry
// against a plain loop that reads the same header, rows and mask from a RAM
// file and stores the same ARGB words; a 256x256 PNG entry against the PNG
// reader alone on the same stream; icons per second for each size and depth.
#include "ui/icorender.h"

#include "corefile.h"
#include "png.h"

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace {

// Builds icon files in memory and times their decoding. directory makes the 22-byte front part;
// dib_icon and png_stream supply the image behind it, and load_icons runs the loader on the result
// through a RAM file. The two reference benchmarks decode the same kinds of data without the
// loader. put_u16 and put_u32 write the low byte first, the order the icon format uses.
void put_u16(std::vector<u8> &out, unsigned v) { out.push_back(u8(v)); out.push_back(u8(v >> 8)); }
void put_u32(std::vector<u8> &out, u32 v) { put_u16(out, v & 0xffff); put_u16(out, v >> 16); }

// Rows are padded to whole 32-bit words: 48 pixels at 1 bit give (48 + 31) / 32 = 2 words, or 8
// bytes.
std::size_t row_bytes(unsigned bpp, unsigned width) { return (bpp * width + 31) / 32 * 4; }

std::vector<u8> directory(unsigned size, unsigned bpp, std::size_t data_bytes)
{
	std::vector<u8> out;
	put_u16(out, 0);
	put_u16(out, 1);
	put_u16(out, 1);
	// A size of 256 does not fit a byte and is stored as 0, which the format reads as 256.
	out.push_back(u8(size));
	out.push_back(u8(size));
	out.push_back(0);
	out.push_back(0);
	put_u16(out, 1);
	put_u16(out, bpp);
	put_u32(out, u32(data_bytes));
	// Offset of the image data: 6 bytes of file header and one 16-byte entry.
	put_u32(out, 22);
	return out;
}

// A DIB with an AND mask: noisy pixels, a palette for the indexed depths and
// every eighth pixel masked.
std::vector<u8> dib_icon(unsigned size, unsigned bpp)
{
	std::vector<u8> dib;
	put_u32(dib, 40);
	put_u32(dib, size);
	// The height counts the colour rows and the mask rows together, so it is twice the icon's.
	put_u32(dib, size * 2);
	put_u16(dib, 1);
	put_u16(dib, bpp);
	// Six zero words complete the 40-byte header; zero compression means plain rows.
	for (int i = 0; i < 6; ++i)
		put_u32(dib, 0);
	// Seeded from depth and size, so each combination gets the same pixels on every run.
	std::mt19937 random(bpp * 1000 + size);
	if (bpp <= 8)
		for (unsigned i = 0; i < (1U << bpp); ++i)
			put_u32(dib, random() & 0xffffff);
	for (std::size_t i = 0; i < row_bytes(bpp, size) * size; ++i)
		dib.push_back(u8(random()));
	// 0x80 sets the leftmost bit, so pixels 0, 8, 16 and so on are masked in each row.
	for (std::size_t i = 0; i < row_bytes(1, size) * size; ++i)
		dib.push_back(0x80);
	std::vector<u8> file = directory(size, bpp, dib.size());
	file.insert(file.end(), dib.begin(), dib.end());
	return file;
}

std::vector<u8> png_stream(unsigned size)
{
	bitmap_argb32 bitmap(size, size);
	for (unsigned y = 0; y < size; ++y)
		for (unsigned x = 0; x < size; ++x)
			bitmap.pix(y, x) = ((x ^ y) << 24) | (x << 16) | (y << 8) | ((x * y) & 0xff);
	const char *const base = std::getenv("TMPDIR");
	std::string pattern = std::string((base && *base) ? base : "/tmp") + "/ico-bench-XXXXXX";
	// mkstemp creates the file and writes its name into pattern. The descriptor is closed because
	// core_file opens the file by name.
	int const fd = mkstemp(pattern.data());
	std::vector<u8> out;
	if (fd < 0)
		return out;
	::close(fd);
	util::core_file::ptr file;
	if (util::core_file::open(pattern, OPEN_FLAG_WRITE | OPEN_FLAG_READ, file) == osd_file::error::NONE
			&& png_write_bitmap(*file, nullptr, bitmap, 0, nullptr) == png_error::NONE)
	{
		// After writing, the position equals the length of the stream. The second resize trims the
		// buffer to what was really read; on failure the result stays empty.
		out.resize(std::size_t(file->tell()));
		file->seek(0, SEEK_SET);
		out.resize(file->read(out.data(), u32(out.size())));
	}
	// Closes the file before it is deleted.
	file.reset();
	std::remove(pattern.c_str());
	return out;
}

util::core_file::ptr ram_file(const std::vector<u8> &data)
{
	util::core_file::ptr file;
	if (util::core_file::open_ram(data.data(), data.size(), OPEN_FLAG_READ, file) != osd_file::error::NONE)
		file.reset();
	return file;
}

void load_icons(benchmark::State &state, const std::vector<u8> &data, std::size_t pixels)
{
	util::core_file::ptr file = ram_file(data);
	bitmap_argb32 bitmap;
	for (auto _ : state)
	{
		ui::render_load_ico(*file, 0, bitmap);
		benchmark::DoNotOptimize(bitmap.pix(0));
	}
	// The loader's failure shows as an invalid bitmap, checked once after the loop.
	if (!bitmap.valid())
		state.SkipWithError("the icon did not load");
	state.counters["icons/s"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
	// Counts decoded output, four bytes per pixel, whatever the depth of the source.
	state.SetBytesProcessed(state.iterations() * pixels * 4);
}

void BM_IcoDib(benchmark::State &state)
{
	unsigned const size = unsigned(state.range(0));
	load_icons(state, dib_icon(size, unsigned(state.range(1))), std::size_t(size) * size);
}
BENCHMARK(BM_IcoDib)->ArgsProduct({ { 16, 32, 48, 256 }, { 1, 4, 8, 24, 32 } })->ArgNames({ "size", "bpp" });

// What the 32-bit decode cannot beat by much: the same reads from the same
// RAM file, a word per pixel and the mask applied.
void BM_IcoPlainLoop32(benchmark::State &state)
{
	unsigned const size = 256;
	std::vector<u8> const data = dib_icon(size, 32);
	util::core_file::ptr file = ram_file(data);
	bitmap_argb32 bitmap;
	// 1024 bytes, enough for a colour row; the 32-byte mask rows reuse it.
	std::vector<u8> row(row_bytes(32, size));
	for (auto _ : state)
	{
		u8 header[40];
		// Skips the directory. With no palette at 32 bits, the rows follow the header directly and
		// are read in sequence.
		file->seek(22, SEEK_SET);
		file->read(header, sizeof(header));
		bitmap.allocate(size, size);
		for (unsigned r = 0; r < size; ++r)
		{
			file->read(row.data(), u32(row.size()));
			u32 *const dest = &bitmap.pix(size - 1 - r);
			for (unsigned x = 0; x < size; ++x)
			{
				u32 v;
				// Copies the stored blue, green, red, alpha bytes as one word, which is ARGB on a
				// little-endian machine.
				std::memcpy(&v, &row[4 * x], 4);
				dest[x] = 0xff000000U | v;
			}
		}
		// The mask comes after all the colour rows, so it needs a second pass, which clears the
		// alpha of masked pixels and keeps their colour.
		for (unsigned r = 0; r < size; ++r)
		{
			file->read(row.data(), u32(row_bytes(1, size)));
			u32 *const dest = &bitmap.pix(size - 1 - r);
			for (unsigned x = 0; x < size; ++x)
				if (row[x / 8] & (0x80 >> (x % 8)))
					dest[x] &= 0x00ffffffU;
		}
		benchmark::DoNotOptimize(bitmap.pix(0));
	}
	state.SetBytesProcessed(state.iterations() * size * size * 4);
}
BENCHMARK(BM_IcoPlainLoop32);

void BM_IcoPng256(benchmark::State &state)
{
	std::vector<u8> const png = png_stream(256);
	// The same stream that the PNG reader gets alone below, so the difference in time is the
	// loader's share.
	std::vector<u8> data = directory(256, 32, png.size());
	data.insert(data.end(), png.begin(), png.end());
	load_icons(state, data, 256 * 256);
}
BENCHMARK(BM_IcoPng256);

void BM_PngAlone256(benchmark::State &state)
{
	std::vector<u8> const png = png_stream(256);
	util::core_file::ptr file = ram_file(png);
	bitmap_argb32 bitmap;
	for (auto _ : state)
	{
		// Reading moves the position, so each pass must rewind first.
		file->seek(0, SEEK_SET);
		if (png_read_bitmap(*file, bitmap) != png_error::NONE)
		{
			state.SkipWithError("the PNG did not load");
			break;
		}
		benchmark::DoNotOptimize(bitmap.pix(0));
	}
	state.SetBytesProcessed(state.iterations() * 256 * 256 * 4);
}
BENCHMARK(BM_PngAlone256);

} // anonymous namespace

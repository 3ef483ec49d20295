// Helpers of the floppy format tests: a file held in memory behind the image
// handle, and level buffers packed into the bit streams the readers take.
#ifndef VEXO_TESTS_LIB_FORMATS_FLOPPY_TEST_SUPPORT_H
#define VEXO_TESTS_LIB_FORMATS_FLOPPY_TEST_SUPPORT_H

#include "flopimg.h"
#include "flopimg_legacy.h"
#include "test_command.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace floppy_test {

using memory_file = io_memory_file;
inline const io_procs &memory_procs = memory_ioprocs;

// a handle over its own file, with the floppy formats' filler
struct memory_io
{
	memory_file file;
	io_generic io{ &memory_procs, &file, 0xff };

	memory_io() = default;
	explicit memory_io(std::vector<u8> bytes) { file.bytes = std::move(bytes); }
	memory_io(const memory_io &) = delete;
	memory_io &operator=(const memory_io &) = delete;
};

// a handler of no format of its own, for the track builders and readers of
// the base class
class plain_format : public floppy_image_format_t
{
public:
	int identify(io_generic *, u32) override { return 0; }
	bool load(io_generic *, u32, floppy_image *) override { return false; }
	const char *name() const override { return "plain"; }
	const char *description() const override { return "Plain tracks"; }
	const char *extensions() const override { return "trk"; }
	bool supports_save() const override { return false; }
};

// the level cells as bits, MG_1 a 1, packed most significant first
inline std::vector<u8> pack_levels(const std::vector<u32> &levels)
{
	std::vector<u8> bits((levels.size() + 7) / 8, 0);
	for (std::size_t i = 0; i < levels.size(); ++i)
		if ((levels[i] & floppy_image::MG_MASK) == floppy_image::MG_1)
			bits[i / 8] |= u8(0x80 >> (i % 8));
	return bits;
}

// The level bits of a track built of n cells: every 1 is a transition at the
// middle of its cell. The first cell may have been inverted to even the count.
inline std::string track_bits(floppy_image &image, int track, int head, int cell_count)
{
	std::string bits(std::size_t(cell_count), '0');
	const std::vector<u32> &cells = image.get_track_cells(track, head);
	for (std::size_t i = 1; i < cells.size(); ++i)
		bits[(u64(cells[i] & floppy_image::TIME_MASK) * u64(cell_count)) / floppy_image::REVOLUTION_UNITS] = '1';
	return bits;
}

// the cells of a revolution from the shortest flux interval of a track: 2
// cells in MFM, 1 in FM; the intervals at the revolution's ends may be cut
inline int revolution_cells(floppy_image &image, int track, int head, int cells_per_shortest)
{
	const std::vector<u32> &cells = image.get_track_cells(track, head);
	u32 shortest = ~0U;
	for (std::size_t i = 2; (i + 1) < cells.size(); ++i)
		shortest = std::min(shortest, (cells[i] & floppy_image::TIME_MASK) - (cells[i - 1] & floppy_image::TIME_MASK));
	return int((2.0 * floppy_image::REVOLUTION_UNITS * cells_per_shortest / shortest + 1) / 2);
}

inline int stream_bit(const std::vector<u8> &bits, int i) { return (bits[i / 8] >> (7 - (i % 8))) & 1; }

// the byte i of sector `sector` of a track of the PC disks below
inline u8 pc_byte(int track, int head, int sector, std::size_t i) { return u8((sector * 31) + (i * 7) + track + (head * 101)); }

// an IBM PC MFM disk of 512-byte sectors 1 to sector_count on every track
inline void build_pc_disk(floppy_image &image, int tracks, int heads, int cell_count, int sector_count)
{
	plain_format format;
	std::vector<std::vector<u8> > data(std::size_t(sector_count), std::vector<u8>(512));
	std::vector<floppy_image_format_t::desc_pc_sector> sectors(static_cast<std::size_t>(sector_count));
	for (int t = 0; t < tracks; ++t)
		for (int h = 0; h < heads; ++h)
		{
			for (int s = 0; s < sector_count; ++s)
			{
				for (std::size_t i = 0; i < 512; ++i)
					data[s][i] = pc_byte(t, h, s + 1, i);
				sectors[s] = { u8(t), u8(h), u8(s + 1), 2, 512, data[s].data(), false, false };
			}
			format.build_pc_track_mfm(t, h, &image, cell_count, sector_count, sectors.data(), 84, 80, 50, 22);
		}
}

// how many sectors of the disk above read back whole at the cell size
inline int pc_sectors_kept(floppy_image &image, int tracks, int heads, int cell_size, int sector_count)
{
	int kept = 0;
	std::vector<u8> data(std::size_t(512 * sector_count));
	for (int t = 0; t < tracks; ++t)
		for (int h = 0; h < heads; ++h)
		{
			floppy_image_format_t::get_track_data_mfm_pc(t, h, &image, cell_size, 512, sector_count, data.data());
			for (int s = 0; s < sector_count; ++s)
			{
				bool same = true;
				for (std::size_t i = 0; same && (i < 512); ++i)
					same = data[(512 * s) + i] == pc_byte(t, h, s + 1, i);
				kept += same ? 1 : 0;
			}
		}
	return kept;
}

inline void save_bytes(const std::string &path, const std::vector<u8> &bytes)
{
	std::FILE *const file = std::fopen(path.c_str(), "wb");
	if (file)
	{
		if (!bytes.empty())
			std::fwrite(bytes.data(), 1, bytes.size(), file);
		std::fclose(file);
	}
}

inline std::vector<u8> load_bytes(const std::string &path)
{
	std::vector<u8> bytes;
	std::FILE *const file = std::fopen(path.c_str(), "rb");
	if (file)
	{
		u8 chunk[65536];
		for (std::size_t got; (got = std::fread(chunk, 1, sizeof(chunk), file)) != 0; )
			bytes.insert(bytes.end(), chunk, chunk + got);
		std::fclose(file);
	}
	return bytes;
}

// The file a python3 writer makes from its arguments (words already quoted
// for the shell), and what the writer printed.
struct written_file
{
	std::vector<u8> bytes;
	std::string output;
};

inline written_file run_writer(const std::string &dir, const char *script, const std::string &arguments)
{
	save_bytes(dir + "/writer.py", std::vector<u8>(script, script + std::strlen(script)));
	const std::string out = dir + "/written";
	written_file result;
	result.output = vexo_test::run_command("python3 " + vexo_test::quote(dir + "/writer.py") + " " + vexo_test::quote(out) + " " + arguments + " 2>&1");
	result.bytes = load_bytes(out);
	return result;
}

// the file of a writer that prints nothing when it succeeds
inline std::vector<u8> written(const std::string &dir, const char *script, const std::string &arguments)
{
	written_file file = run_writer(dir, script, arguments);
	EXPECT_EQ("", file.output);
	return std::move(file.bytes);
}

// The format claims a 5.25" file as its own and loads it as the variant into
// image; the legacy reader opens the same bytes, held in legacy_file, through
// the rows. Called under ASSERT_NO_FATAL_FAILURE.
inline void load_both_ways(floppy_image_format_t &format, const std::vector<u8> &file, u32 variant, floppy_image &image,
		const char *extension, const FloppyFormat *rows, memory_file &legacy_file, floppy_image_legacy *&legacy)
{
	memory_io io(file);
	EXPECT_EQ(100, format.identify(&io.io, floppy_image::FORM_525));
	ASSERT_TRUE(format.load(&io.io, floppy_image::FORM_525, &image));
	EXPECT_EQ(variant, image.get_variant());
	legacy_file.bytes = file;
	ASSERT_EQ(FLOPERR_SUCCESS, floppy_open_choices(&legacy_file, &memory_procs, extension, rows, 0, &legacy));
}

} // namespace floppy_test

#endif // VEXO_TESTS_LIB_FORMATS_FLOPPY_TEST_SUPPORT_H

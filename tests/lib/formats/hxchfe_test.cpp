// HFE track images: files written by python3 from the format's layout, PC
// disks carried through MFI and HFE, and our files read by a python3 reader.
#include "hxchfe.h"
#include "mfi_dsk.h"

#include "floppy_test_support.h"
#include "osd_output_capture.h"
#include "test_command.h"
#include "test_tempdir.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace hfe_test {

// writes an HFE file: python3 hfe.py out tracks sides encoding rate revision length [mode]
const char *const WRITER =
	"import struct, sys\n"
	"out, tracks, sides, enc, rate, rev, length, mode = sys.argv[1], *map(int, (sys.argv[2:] + ['7'])[:7])\n"
	"h = b'HXCPICFE' + struct.pack('<BBBBHHBBHBBBBBB', rev, tracks, sides, enc, rate, 0, mode, 0, 1, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff)\n"
	"h += b'\\xff' * (512 - len(h))\n"
	"blocks = (length + 511) // 512\n"
	"lst = b''.join(struct.pack('<HH', 2 + blocks * i, length) for i in range(tracks))\n"
	"lst += b'\\xff' * (1024 - len(lst))\n"
	"data = b''\n"
	"for i in range(tracks):\n"
	"    area = bytearray(blocks * 512)\n"
	"    area[0] = 0x01; area[256] = 0x80\n"
	"    data += bytes(area)\n"
	"open(out, 'wb').write(h + lst[:512] + data)\n";

// The result of one load together with the text it printed, so a test can check that a refused
// file gives its error and an accepted one at most a warning.
struct loaded
{
	bool ok;
	std::string errors;
	std::string warnings;
};

// Loads from a private copy of the bytes, starting at position 0, so the same file can be loaded
// again without rewinding.
loaded load_file(hfe_format &format, const std::vector<u8> &file, floppy_image &image)
{
	// Has to exist before the load, or messages would miss it, and stays alive until both texts
	// are copied into the result.
	osd_output_capture capture(osd_output_capture::channel_bit(OSD_OUTPUT_CHANNEL_ERROR) | osd_output_capture::channel_bit(OSD_OUTPUT_CHANNEL_WARNING));
	floppy_test::memory_io io(file);
	const bool ok = format.load(&io.io, floppy_image::FORM_35, &image);
	return { ok, capture.text(OSD_OUTPUT_CHANNEL_ERROR), capture.text(OSD_OUTPUT_CHANNEL_WARNING) };
}

TEST(HfeFormat, HeaderChecksAndTrackCounts)
{
	vexo_test::temp_dir dir;
	// The arguments are tracks, sides, encoding, bit rate, revision and track length, then an
	// optional interface mode that defaults to 7. The pairs around a limit matter: 82 tracks are
	// cut to 80 with a warning while 83 are refused, and 40, half the drive's tracks, are refused
	// while 41 load.
	struct { const char *what; std::string args; int drive_tracks; bool ok; const char *error; const char *warning; } cases[] = {
		{ "revision 1", "82 2 0 250 1 25024", 80, false, "hxchfe: Invalid format revision. Expected 0, got 1.\n", "" },
		{ "83 tracks", "83 2 0 250 0 25024", 80, false, "hxchfe: Floppy disk has too many tracks for this drive (floppy tracks=83, drive tracks=80).\n", "" },
		{ "82 tracks", "82 2 0 250 0 25024", 80, true, "", "hxchfe: Floppy disk has a slight excess of tracks for this drive that will be discarded (floppy tracks=82, drive tracks=80).\n" },
		{ "40 tracks", "40 2 0 250 0 25024", 80, false, "hxchfe: Double stepping not yet supported (floppy tracks=40, drive tracks=80).\n", "" },
		{ "41 tracks", "41 2 0 250 0 25024", 80, true, "", "" },
		{ "encoding 4", "80 2 4 250 0 25024", 80, false, "hxchfe: Unknown track encoding 4.\n", "" },
		{ "501 kbit/s", "80 2 0 501 0 25024", 80, false, "hxchfe: Unsupported bit rate 501.\n", "" },
		{ "0 kbit/s", "80 2 0 0 0 25024", 80, false, "hxchfe: Unsupported bit rate 0.\n", "" },
		{ "interface mode 14", "80 2 0 250 0 25024 14", 80, false, "hxchfe: Unknown interface mode 14.\n", "" },
		{ "short tracks", "80 2 0 250 0 500", 80, false, "hxchfe: Invalid track length 500 for cylinder 0.\n", "" },
	};
	for (const auto &c : cases)
	{
		hfe_format format;
		floppy_image image(c.drive_tracks, 2, floppy_image::FORM_35);
		const loaded result = load_file(format, floppy_test::written(dir.path(), WRITER, c.args), image);
		EXPECT_EQ(c.ok, result.ok) << c.what;
		EXPECT_EQ(c.error, result.errors) << c.what;
		EXPECT_EQ(c.warning, result.warnings) << c.what;
		if (c.ok)
		{
			int tracks, heads;
			image.get_actual_geometry(tracks, heads);
			// The writer puts one transition on each side of every track, enough for a track to
			// count as used. The 82-track file therefore reports 80, its excess having been
			// dropped, and the 41-track file reports 41.
			EXPECT_EQ(std::string(c.what) == "41 tracks" ? 41 : 80, tracks) << c.what;
			EXPECT_EQ(floppy_image::DSDD, image.get_variant()) << c.what;
		}
	}

	// one side: SSDD; the interface mode byte of 7 is kept for the save
	hfe_format format;
	// The load and the save below have to use the same handler, because the mode is remembered
	// there and not in the image.
	floppy_image image(80, 2, floppy_image::FORM_35);
	ASSERT_TRUE(load_file(format, floppy_test::written(dir.path(), WRITER, "80 1 0 250 0 25024"), image).ok);
	EXPECT_EQ(floppy_image::SSDD, image.get_variant());
	EXPECT_TRUE(image.get_track_cells(0, 1).empty());
	floppy_test::memory_io out;
	ASSERT_TRUE(format.save(&out.io, &image));
	// Offset 16 follows the 8-byte signature, four single bytes and two 16-bit fields.
	EXPECT_EQ(7, out.file.bytes[16]);

	// a two-sided file in a one-head drive loads side 0
	floppy_image single(80, 1, floppy_image::FORM_35);
	// Head 1 does not exist in this image, so the second side must be skipped rather than stored.
	EXPECT_TRUE(load_file(format, floppy_test::written(dir.path(), WRITER, "80 2 0 250 0 25024"), single).ok);
}

TEST(HfeFormat, BitsBecomeTransitionsAtTheirCellTimes)
{
	vexo_test::temp_dir dir;
	hfe_format format;
	floppy_image image(80, 2, floppy_image::FORM_35);
	ASSERT_TRUE(load_file(format, floppy_test::written(dir.path(), WRITER, "80 2 0 250 0 25024"), image).ok);
	// The writer sets byte 0 to 0x01 and byte 256 to 0x80; the sides alternate in blocks of 256
	// bytes, so each side gets a single 1.
	for (int head = 0; head < 2; ++head)
	{
		const std::vector<u32> &cells = image.get_track_cells(5, head);
		ASSERT_EQ(2U, cells.size()) << head;
		EXPECT_EQ(floppy_image::MG_A, cells[0]);
		// Bits are taken lowest first and a cell at 250 kbit/s lasts 2,000 units, with the
		// transition at three quarters of it. Bit 0 gives 1,500 and bit 7 gives 7 x 2,000 + 1,500
		// = 15,500.
		EXPECT_EQ(floppy_image::MG_B | (head ? 15'500U : 1'500U), cells[1]);
	}

	// the last byte read starts at 199,999,500: its bits give no transition
	std::vector<u8> track(1024, 0xff);
	// Side 0 has only 512 of these bytes, or 4,096 cells, yet a revolution takes 100,000. The
	// reader therefore has to carry on after its input runs out, until the revolution is full.
	format.generate_track_from_hfe_bitstream(0, 0, 2000, track.data(), 1024, &image);
	const std::vector<u32> &cells = image.get_track_cells(0, 0);
	// One starting cell plus 100,000 transitions; the last is at 99,999 x 2,000 + 1,500.
	EXPECT_EQ(100'001U, cells.size());
	EXPECT_EQ(199'999'500U, cells.back() & floppy_image::TIME_MASK);
}

TEST(HfeFormat, SavesTheFixedLayoutAndTheHandlersHeader)
{
	vexo_test::temp_dir dir;
	floppy_image image(84, 2, floppy_image::FORM_35);
	floppy_test::build_pc_disk(image, 3, 2, 100'000, 9);
	hfe_format format;
	floppy_test::memory_io out;
	ASSERT_TRUE(format.save(&out.io, &image));
	const std::string path = dir.path() + "/saved.hfe";
	floppy_test::save_bytes(path, out.file.bytes);

	// Separates the sides by their 256-byte blocks, reverses the bits of each byte back into track
	// order and counts the triple sync words. A failed assertion prints to the error stream, which
	// the command merges into the output, so it shows up in the comparison below.
	const std::string script =
		"import struct, sys\n"
		"d = open(sys.argv[1], 'rb').read()\n"
		"assert d[:8] == b'HXCPICFE'\n"
		"rev, tracks, sides, enc, rate, rpm, mode, res, lst, wr, step, f0, e0, f1, e1 = struct.unpack_from('<BBBBHHBBHBBBBBB', d, 8)\n"
		"assert d[26:512] == b'\\xff' * 486\n"
		"print(rev, tracks, sides, enc, rate, rpm, mode, lst, wr, step, f0, e0, f1, e1)\n"
		"for i in range(tracks):\n"
		"    pos, length = struct.unpack_from('<HH', d, 512 + 4 * i)\n"
		"    area = d[512 * pos:512 * pos + length]\n"
		"    marks = []\n"
		"    for side in range(sides):\n"
		"        b = bytes(area[k] for k in range(len(area)) if (k // 256) % 2 == side)\n"
		"        bits = ''.join(format(x, '08b')[::-1] for x in b)\n"
		"        marks.append(bits.count('0100010010001001' * 3))\n"
		"    print(512 * pos, length, *marks)\n"
		"assert d[512 + 4 * tracks:1024] == b'\\xff' * (512 - 4 * tracks)\n";
	floppy_test::save_bytes(dir.path() + "/read.py", std::vector<u8>(script.begin(), script.end()));
	// 9 ID and 9 data marks per side
	EXPECT_EQ("0 3 2 0 250 0 254 1 255 255 255 255 255 255\n"
		"1024 25024 18 18\n"
		"26112 25024 18 18\n"
		"51200 25024 18 18\n",
		vexo_test::run_command("python3 " + vexo_test::quote(dir.path() + "/read.py") + " " + vexo_test::quote(path) + " 2>&1"));
}

TEST(HfeFormat, PcDisksGoThroughMfiAndHfeWithEverySector)
{
	// Cell size times cell count is one revolution of 200,000,000 units, and 500,000 divided by
	// the cell size is the bit rate expected in the header.
	struct { int cell_count, cell_size, sectors; } cases[] = {
		{ 100'000, 2000, 9 },    // 250 kbit/s
		{ 200'000, 1000, 18 },   // 500 kbit/s
	};
	for (const auto &c : cases)
	{
		floppy_image built(84, 2, floppy_image::FORM_35);
		// 43 tracks are just more than half of the 84 the drive has. Half as many would be refused
		// on loading, as with 40 of 80 in the header checks.
		floppy_test::build_pc_disk(built, 43, 2, c.cell_count, c.sectors);
		mfi_format mfi;
		floppy_test::memory_io mfi_file;
		ASSERT_TRUE(mfi.save(&mfi_file.io, &built));
		floppy_image image(84, 2, floppy_image::FORM_35);
		// The save moved the position of this file, so the load needs it set back to the start.
		mfi_file.file.position = 0;
		ASSERT_TRUE(mfi.load(&mfi_file.io, floppy_image::FORM_35, &image));

		hfe_format format;
		floppy_test::memory_io hfe_file;
		ASSERT_TRUE(format.save(&hfe_file.io, &image));
		floppy_image back(84, 2, floppy_image::FORM_35);
		// A second handler reads the file, so nothing remembered by the one that saved it can help
		// the load.
		hfe_format reader;
		const loaded result = load_file(reader, hfe_file.file.bytes, back);
		ASSERT_TRUE(result.ok) << result.errors;
		EXPECT_EQ(86 * c.sectors, floppy_test::pc_sectors_kept(back, 43, 2, c.cell_size, c.sectors)) << c.cell_size;
		// The rate is a little-endian 16-bit field at offset 12: 250 for cells of 2,000 units and
		// 500 for cells of 1,000.
		EXPECT_EQ(500'000 / c.cell_size, hfe_file.file.bytes[12] | (hfe_file.file.bytes[13] << 8));
	}
}

TEST(HfeFormat, AnUnformattedSideIsZeroedAndTheOtherKept)
{
	floppy_image image(84, 2, floppy_image::FORM_35);
	floppy_test::build_pc_disk(image, 1, 1, 100'000, 9);
	hfe_format format;
	// The 0x33 filler tells bytes that were written as zero from bytes that were never touched.
	std::vector<u8> buffer(hfe_format::CYLINDER_BUFFER_BYTES, 0x33);
	int cell_size = 2000;
	hfe_format::encoding_t encoding = hfe_format::UNKNOWN_ENCODING;
	// The encoding and the cell size go in as variables and are checked afterwards: this first
	// call works out the encoding from the track, and the call for the blank side starts from
	// those results.
	format.generate_hfe_bitstream_from_track(0, 0, cell_size, encoding, buffer.data(), 0, &image);
	EXPECT_EQ(hfe_format::ISOIBM_MFM_ENCODING, encoding);
	EXPECT_EQ(2000, cell_size);
	const std::vector<u8> side0 = buffer;
	format.generate_hfe_bitstream_from_track(0, 1, cell_size, encoding, buffer.data(), 0, &image);
	int zeroed = 0;
	for (std::size_t k = 0; k < buffer.size(); ++k)
	{
		// Even 256-byte blocks belong to side 0 and must be identical to the copy taken before the
		// second call; odd blocks belong to side 1.
		if ((k / 256) % 2 == 0)
			ASSERT_EQ(side0[k], buffer[k]) << k;
		else
			zeroed += buffer[k] == 0;
	}
	// A revolution of 100,000 cells is 12,500 bytes. The rest of side 1's blocks lies past the end
	// of the track and is not counted as zeroed.
	EXPECT_EQ(12'500, zeroed);
}

TEST(HfeFormat, EveryCylinderStartsFromAClearBuffer)
{
	// cylinder 0 fast enough to fill its area to the end, cylinder 1 blank,
	// cylinder 2 a plain track
	floppy_image image(84, 2, floppy_image::FORM_35);
	floppy_test::build_pc_disk(image, 3, 1, 105'000, 9);
	image.get_track_cells(1, 0).clear();
	floppy_test::build_pc_disk(image, 1, 1, 100'000, 9);
	hfe_format format;
	floppy_test::memory_io out;
	ASSERT_TRUE(format.save(&out.io, &image));
	const std::vector<u8> &file = out.file.bytes;
	// The header and the track list take 1,024 bytes, and each cylinder takes 49 blocks of 512, or
	// 25,088 bytes, the blank one included.
	ASSERT_EQ(1024U + (3 * 25'088), file.size());
	std::size_t nonzero = 0;
	// Covers the area of cylinder 1 alone. Anything left in the buffer from cylinder 0 would
	// appear here as nonzero bytes.
	for (std::size_t k = 1024 + 25'088; k < 1024 + (2 * 25'088); ++k)
		nonzero += file[k] != 0;
	EXPECT_EQ(0U, nonzero);
}

} // namespace hfe_test

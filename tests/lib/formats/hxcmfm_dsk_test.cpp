// HxC MFM images: files written by python3 from the format's layout, and PC
// disks saved and read back by us and by a python3 reader.
#include "hxcmfm_dsk.h"

#include "floppy_test_support.h"
#include "test_command.h"
#include "test_tempdir.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace hxcmfm_test {

// python3 mfm.py out tracks sides seventh: track t's stream holds 2t + 2
// single transitions, then zeros up to 12,500 bytes
const char *const WRITER =
	"import struct, sys\n"
	"out, tracks, sides, seventh = sys.argv[1], *map(int, sys.argv[2:])\n"
	"h = b'HXCMFM' + struct.pack('<BHBHHBI', seventh, tracks, sides, 300, 500, 7, 19)\n"
	"table = b''; data = b''; base = 19 + 11 * tracks * sides\n"
	"for t in range(tracks):\n"
	"    for s in range(sides):\n"
	"        stream = b'\\x80' * (2 * t + 2) + bytes(12500 - 2 * t - 2)\n"
	"        table += struct.pack('<HBII', 999, 9, len(stream), base + len(data))\n"
	"        data += stream\n"
	"open(out, 'wb').write(h + table + data)\n";

TEST(HxcMfmFormat, IdentifyAndTrackPlacement)
{
	vexo_test::temp_dir dir;
	mfm_format format;
	{
		// The arguments ask for one track, one side and a 5 in the byte after the six letters, so
		// the full score must not depend on that byte being zero.
		floppy_test::memory_io io(floppy_test::written(dir.path(), WRITER, "1 1 5"));
		EXPECT_EQ(100, format.identify(&io.io, 0));
		// Here the byte after the letters is zero but the sixth letter is wrong, which must bring
		// the score to 0.
		floppy_test::memory_io other(std::vector<u8>{ 'H', 'X', 'C', 'M', 'F', 'X', 0 });
		EXPECT_EQ(0, format.identify(&other.io, 0));
	}

	// the transitions of a track tell which file track it came from
	struct { const char *what; std::string args; int drive_tracks, drive_heads, tracks, step, heads; } cases[] = {
		{ "80 tracks, 40-track drive", "80 2 0", 40, 2, 40, 2, 2 },
		{ "80 tracks, 80-track drive", "80 2 0", 80, 2, 80, 1, 2 },
		{ "two sides, one head", "42 2 0", 84, 1, 42, 1, 1 },
		{ "more tracks than the drive", "60 1 0", 50, 2, 50, 1, 1 },
	};
	for (const auto &c : cases)
	{
		floppy_image image(c.drive_tracks, c.drive_heads, floppy_image::FORM_525);
		floppy_test::memory_io io(floppy_test::written(dir.path(), WRITER, c.args));
		ASSERT_TRUE(format.load(&io.io, floppy_image::FORM_525, &image)) << c.what;
		int tracks, heads;
		image.get_actual_geometry(tracks, heads);
		EXPECT_EQ(c.tracks, tracks) << c.what;
		EXPECT_EQ(c.heads, heads) << c.what;
		// At step 2, drive track 3 comes from file track 6 and must hold 2 x 2 x 3 + 2 = 14
		// transitions. The cell list is one longer than that, hence the minus 1. Both sides of a
		// file track hold the same stream, so one formula serves each head.
		for (int t = 0; t < tracks; ++t)
			for (int h = 0; h < heads; ++h)
				ASSERT_EQ(std::size_t((2 * c.step * t) + 2), image.get_track_cells(t, h).size() - 1) << c.what << " track " << t;
		EXPECT_EQ(floppy_image::DSDD, image.get_variant());
	}

	// The image starts as DSHD, so the DSDD found at the end can only come from the load. With no
	// tracks the file is a bare 19-byte header, and that still counts as a successful load.
	floppy_image empty(84, 2, floppy_image::FORM_35);
	empty.set_variant(floppy_image::DSHD);
	floppy_test::memory_io io(floppy_test::written(dir.path(), WRITER, "0 2 0"));
	EXPECT_TRUE(format.load(&io.io, floppy_image::FORM_35, &empty));
	int tracks, heads;
	empty.get_actual_geometry(tracks, heads);
	EXPECT_EQ(0, tracks);
	EXPECT_EQ(floppy_image::DSDD, empty.get_variant());
}

TEST(HxcMfmFormat, PcDisksRoundTripAndReadInPython)
{
	vexo_test::temp_dir dir;
	floppy_image image(84, 2, floppy_image::FORM_35);
	floppy_test::build_pc_disk(image, 3, 2, 100'000, 9);
	mfm_format format;
	floppy_test::memory_io saved;
	ASSERT_TRUE(format.save(&saved.io, &image));

	floppy_image back(84, 2, floppy_image::FORM_35);
	// Load reads the memory file that save has just written, so the position goes back to the
	// start first.
	saved.file.position = 0;
	ASSERT_TRUE(format.load(&saved.io, floppy_image::FORM_35, &back));
	EXPECT_EQ(54, floppy_test::pc_sectors_kept(back, 3, 2, 2000, 9));

	const std::string path = dir.path() + "/saved.mfm";
	floppy_test::save_bytes(path, saved.file.bytes);
	// The reader checks that the track data lies back to back: the first stream starts at 19 + 11
	// x 6 = 85, each next one where the last ended, and the final one ends with the file. It then
	// counts runs of three 0x4489 words, the MFM sync form of A1.
	const std::string script =
		"import struct, sys\n"
		"d = open(sys.argv[1], 'rb').read()\n"
		"assert d[:7] == b'HXCMFM\\0'\n"
		"tracks, sides, rpm, rate, kind, table = struct.unpack_from('<HBHHBI', d, 7)\n"
		"print(tracks, sides, rpm, rate, kind, table)\n"
		"end = 19 + 11 * tracks * sides\n"
		"for i in range(tracks * sides):\n"
		"    t, s, size, off = struct.unpack_from('<HBII', d, table + 11 * i)\n"
		"    assert off == end, (off, end); end += size\n"
		"    bits = ''.join(format(x, '08b') for x in d[off:off + size])\n"
		"    print(t, s, bits.count('0100010010001001' * 3))\n"
		"assert end == len(d)\n";
	floppy_test::save_bytes(dir.path() + "/read.py", std::vector<u8>(script.begin(), script.end()));
	// Each track shows 18 sync runs, one before the ID and one before the data of its 9 sectors.
	// Python's errors join the output, so a failed assertion shows up in the comparison.
	EXPECT_EQ("3 2 0 250 4 19\n0 0 18\n0 1 18\n1 0 18\n1 1 18\n2 0 18\n2 1 18\n",
		vexo_test::run_command("python3 " + vexo_test::quote(dir.path() + "/read.py") + " " + vexo_test::quote(path) + " 2>&1"));
}

} // namespace hxcmfm_test

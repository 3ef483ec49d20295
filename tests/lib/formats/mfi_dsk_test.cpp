// The MFI format: identify, save and load over a file in memory, files read
// by a Python reader of our own, damaged files, and FAT disks made by
// dosfstools and mtools carried through MFI and back to the same bytes.
#include "mfi_dsk.h"

#include "floppy_test_support.h"
#include "test_command.h"
#include "test_tempdir.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

using floppy_test::memory_io;

// Stores value low byte first and grows the vector when the four bytes would not fit. That lets
// the same call patch a header field and append to the end: put32(raw, raw.size(), x) adds one
// word.
void put32(std::vector<u8> &bytes, std::size_t at, u32 value)
{
	// Only ever grows the vector. New bytes are zero, so fields not yet written read as 0.
	if (bytes.size() < (at + 4))
		bytes.resize(at + 4);
	for (int i = 0; i < 4; ++i)
		bytes[at + i] = u8(value >> (8 * i));
}

// Reads back what put32 wrote. There is no range check, so at + 4 must not exceed the size. Each
// byte is widened to u32 before the shift, because a byte of 0x80 or more shifted by 24 would not
// fit a signed int.
u32 get32(const std::vector<u8> &bytes, std::size_t at)
{
	return u32(bytes[at]) | (u32(bytes[at + 1]) << 8) | (u32(bytes[at + 2]) << 16) | (u32(bytes[at + 3]) << 24);
}

// Gives the 32 bytes before the track table: 16 of signature, then four words. The first word
// holds the cylinders in its low 30 bits and the resolution in the top two, so 84 cylinders at
// resolution 2 become 0x80000054.
std::vector<u8> mfi_header(u32 cylinders, u32 resolution, u32 heads, u32 form_factor, u32 variant = 0)
{
	std::vector<u8> bytes(mfi_format::sign, mfi_format::sign + 16);
	put32(bytes, 16, cylinders | (resolution << 30));
	put32(bytes, 20, heads);
	put32(bytes, 24, form_factor);
	put32(bytes, 28, variant);
	return bytes;
}

// a file of one cylinder, one head, whole tracks: one track of these lengths
std::vector<u8> one_track_file(const std::vector<u32> &lengths, u32 stored_size = 0)
{
	std::vector<u8> bytes = mfi_header(1, 0, 1, floppy_image::FORM_35);
	std::vector<u8> raw;
	// Each word is the distance to the next cell, not a position. Values below 0x10000000 leave
	// the four type bits at 0, which loads as MG_A.
	for (const u32 length : lengths)
		put32(raw, raw.size(), length);
	std::vector<u8> packed(compressBound(uLong(raw.size())));
	// In and out: the room available before compress, the bytes really used after it.
	// compressBound gives the worst case, so the slack behind packed_size must not reach the file.
	uLongf packed_size = uLongf(packed.size());
	EXPECT_EQ(Z_OK, compress(packed.data(), &packed_size, raw.data(), uLong(raw.size())));
	// The single table entry fills bytes 32 to 47: offset, packed size, unpacked size, splice. The
	// track data therefore starts at 48.
	put32(bytes, 32, 48);
	put32(bytes, 36, u32(packed_size));
	// A stored_size of 0 means the true size. Another value lets a caller claim a size that the
	// packed stream does not have.
	put32(bytes, 40, stored_size ? stored_size : u32(raw.size()));
	put32(bytes, 44, 1234);
	bytes.insert(bytes.end(), packed.begin(), packed.begin() + packed_size);
	return bytes;
}

// cells of a track with n transitions, every kind of cell among them
std::vector<u32> sample_cells(int n, u32 seed)
{
	std::vector<u32> cells;
	u32 position = 0;
	for (int i = 0; i < n; ++i)
	{
		// The N test comes first and wins where both match: 5 and 22 are N, 7 and 30 are D, and
		// 260, which satisfies both, is N. The rest alternate between A and B.
		const u32 type = (i % 17 == 5) ? floppy_image::MG_N : (i % 23 == 7) ? floppy_image::MG_D : (i & 1) ? floppy_image::MG_B : floppy_image::MG_A;
		cells.push_back(type | position);
		// Steps run from 1 to 2 * (units / n) - 2, so positions strictly rise and average just
		// under units / n. With n = 500 a step is 1 to 799,998. units / n must be above 1, or the
		// modulus is 0.
		position += 1 + ((seed * 2654435761U + u32(i) * 40503U) % (2 * (floppy_image::REVOLUTION_UNITS / u32(n)) - 2));
		// The steps are uneven, so the end of the revolution can come before n cells are made.
		// Callers get at most n, with the first one at position 0.
		if (position >= floppy_image::REVOLUTION_UNITS)
			break;
	}
	return cells;
}

// Saves into memory. A failed save marks the test as failed but does not stop it, and the bytes
// written so far are still returned.
std::vector<u8> saved(floppy_image &image)
{
	mfi_format format;
	memory_io out;
	EXPECT_TRUE(format.save(&out.io, &image));
	return out.file.bytes;
}

// A file that cannot be opened gives an empty vector, so callers notice it through their size or
// content checks.
std::vector<u8> file_bytes(const std::string &path)
{
	std::ifstream in(path, std::ios::binary);
	return std::vector<u8>(std::istreambuf_iterator<char>(in), {});
}

// The stream is a temporary, closed at the end of the statement, so the bytes are on disk before
// an outside tool is started on the path.
void write_file(const std::string &path, const std::vector<u8> &bytes)
{
	std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char *>(bytes.data()), std::streamsize(bytes.size()));
}

} // anonymous namespace

TEST(MfiFormat, IdentifyChecksTheSignatureTheLimitsAndTheFormFactor)
{
	// 84 cylinders, resolution 2 and 2 heads are the largest values accepted; one more of each
	// scores 0. A form factor of 0, either in the file or in the question, matches anything, while
	// two different non-zero ones score 0.
	struct { std::vector<u8> header; u32 form_factor; int score; } const cases[] = {
		{ mfi_header(84, 2, 2, floppy_image::FORM_35), floppy_image::FORM_35, 100 },
		{ mfi_header(85, 0, 2, floppy_image::FORM_35), floppy_image::FORM_35, 0 },
		{ mfi_header(40, 3, 2, floppy_image::FORM_35), floppy_image::FORM_35, 0 },
		{ mfi_header(40, 0, 3, floppy_image::FORM_35), floppy_image::FORM_35, 0 },
		{ mfi_header(40, 0, 2, floppy_image::FORM_35), 0, 100 },
		{ mfi_header(40, 0, 2, 0), floppy_image::FORM_525, 100 },
		{ mfi_header(40, 0, 2, floppy_image::FORM_35), floppy_image::FORM_525, 0 },
		{ std::vector<u8>(mfi_format::sign, mfi_format::sign + 15), 0, 0 },   // cut short: filler bytes
	};
	mfi_format format;
	for (const auto &c : cases)
	{
		memory_io io(c.header);
		// The 15-byte header has no word at offset 16, so 20 zero bytes take its place when the
		// failure message is built.
		EXPECT_EQ(c.score, format.identify(&io.io, c.form_factor)) << get32(c.header.size() >= 20 ? c.header : std::vector<u8>(20, 0), 16);
	}
	memory_io wrong(mfi_header(40, 0, 2, 0));
	wrong.file.bytes[0] = 'z';
	EXPECT_EQ(0, format.identify(&wrong.io, 0));

	EXPECT_STREQ("mfi", format.name());
	EXPECT_STREQ("Zarn floppy image", format.description());
	EXPECT_STREQ("mfi", format.extensions());
	EXPECT_TRUE(format.supports_save());
	// Compared as 16 raw bytes, since the closing zero is part of the signature and a string
	// compare would stop before it.
	EXPECT_EQ(0, std::memcmp("ZARNFLOPPYIMAGE\0", mfi_format::sign, 16));
	std::unique_ptr<floppy_image_format_t> made(FLOPPY_MFI_FORMAT());
	EXPECT_STREQ("mfi", made->name());
}

TEST(MfiFormat, SaveThenLoadKeepsEveryCellAndSpliceAtEachResolution)
{
	// The subtrack in use decides the resolution the file needs: 0 fits whole tracks, 2 needs half
	// tracks (1), and 1 or 3 need quarter tracks (2).
	struct { int subtrack; u32 resolution; } const cases[] = { { 0, 0 }, { 2, 1 }, { 1, 2 }, { 3, 2 } };
	for (const auto &c : cases)
	{
		floppy_image image(80, 2, floppy_image::FORM_35);
		image.set_variant(floppy_image::DSDD);
		for (int track = 0; track < 40; track += 3)
			for (int head = 0; head < 2; ++head)
			{
				// Length and seed differ from track to track and head to head, so a track stored
				// in the wrong place shows up in the comparison below.
				image.get_track_cells(track, head) = sample_cells(500 + (track * 50), u32(track * 2 + head));
				image.set_write_splice(track, head, u32(track * 1000 + head));
			}
		// 38 is not a multiple of 3, so this is the only content of that cylinder. The highest one
		// used stays 39, which makes the count in the file 40.
		image.get_track_cells(38, 1, c.subtrack) = sample_cells(3000, 99);
		image.set_write_splice(38, 1, 4321, c.subtrack);

		const std::vector<u8> file = saved(image);
		EXPECT_EQ(40U | (c.resolution << 30), get32(file, 16)) << c.subtrack;
		EXPECT_EQ(2U, get32(file, 20));
		EXPECT_EQ(floppy_image::FORM_35, get32(file, 24));
		EXPECT_EQ(floppy_image::DSDD, get32(file, 28));
		// the entries behind the last cylinder are never filled
		const std::size_t entries = (std::size_t(40) << c.resolution) * 2;
		// At resolution 2 there are 160 * 2 = 320 entries and the last 6, subtracks 1 to 3 of
		// cylinder 39 on both heads, must be zero. At resolution 0 the loop does not run.
		for (std::size_t e = entries - 2 * ((1U << c.resolution) - 1); e < entries; ++e)
			EXPECT_EQ(std::vector<u8>(16, 0), std::vector<u8>(file.begin() + 32 + e * 16, file.begin() + 48 + e * 16));

		mfi_format format;
		memory_io in(file);
		floppy_image loaded(80, 2, floppy_image::FORM_35);
		ASSERT_TRUE(format.load(&in.io, floppy_image::FORM_35, &loaded));
		EXPECT_EQ(floppy_image::DSDD, loaded.get_variant());
		// Walks empty tracks and unused subtracks too, so cells that land where none were saved
		// are caught.
		for (int track = 0; track < 80; ++track)
			for (int head = 0; head < 2; ++head)
				for (int sub = 0; sub < 4; ++sub)
				{
					EXPECT_EQ(image.get_track_cells(track, head, sub), loaded.get_track_cells(track, head, sub)) << track << "." << sub << " head " << head;
					EXPECT_EQ(image.get_write_splice(track, head, sub), loaded.get_write_splice(track, head, sub)) << track << "." << sub;
				}
		EXPECT_EQ(file, saved(loaded)) << "a second save differs";
	}
}

// With no cells anywhere the cylinder count is 0 and no table follows the 32 header bytes. The
// head count is still that of the image, and such a file must identify and load.
TEST(MfiFormat, AnEmptyImageSavesAHeaderAlone)
{
	floppy_image image(80, 2, floppy_image::FORM_35);
	const std::vector<u8> file = saved(image);
	ASSERT_EQ(32U, file.size());
	EXPECT_EQ(0U, get32(file, 16));
	EXPECT_EQ(2U, get32(file, 20));
	mfi_format format;
	memory_io in(file);
	EXPECT_EQ(100, format.identify(&in.io, floppy_image::FORM_35));
	floppy_image loaded(80, 2, floppy_image::FORM_35);
	EXPECT_TRUE(format.load(&in.io, floppy_image::FORM_35, &loaded));
	int tracks = -1, heads = -1;
	loaded.get_actual_geometry(tracks, heads);
	EXPECT_EQ(0, tracks);
}

TEST(MfiFormat, APythonReaderWalksTheTableAndEveryTrackSumsToOneRevolution)
{
	floppy_image image(80, 2, floppy_image::FORM_35);
	// Fills tracks 0, 7, up to 77, which is 12 tracks, with odd ones on head 1. The half track at
	// 12 below makes 13 and raises the resolution to 1.
	for (int track = 0; track < 80; track += 7)
		image.get_track_cells(track, track & 1) = sample_cells(2000 + track, u32(track));
	image.get_track_cells(12, 0, 2) = sample_cells(1000, 5);
	vexo_test::temp_dir dir;
	const std::string path = dir.path() + "/disk.mfi";
	write_file(path, saved(image));

	// Shares no code with the loader, so a mistake made alike in save and load would still show.
	// It adds the low 28 bits of each word, and a track must come to exactly 200,000,000.
	const std::string script =
		"import struct, sys, zlib\n"
		"d = open(sys.argv[1], 'rb').read()\n"
		"assert d[:16] == b'ZARNFLOPPYIMAGE\\0', d[:16]\n"
		"cyl, heads, ff, var = struct.unpack_from('<IIII', d, 16)\n"
		"r = cyl >> 30; cyl &= 0x3fffffff\n"
		"tracks = 0\n"
		"for e in range((cyl << r) * heads):\n"
		"    off, csize, usize, splice = struct.unpack_from('<IIII', d, 32 + 16 * e)\n"
		"    if usize == 0: continue\n"
		"    raw = zlib.decompress(d[off:off + csize])\n"
		"    assert len(raw) == usize\n"
		"    total = sum(w & 0x0fffffff for w in struct.unpack('<%dI' % (usize // 4), raw))\n"
		"    assert total == 200000000, total\n"
		"    tracks += 1\n"
		"print(cyl, r, heads, tracks)\n";
	write_file(dir.path() + "/read.py", std::vector<u8>(script.begin(), script.end()));
	// 78 cylinders because 77 is the last in use. Error output is merged in, so a failed Python
	// assertion appears in the mismatch message.
	EXPECT_EQ("78 1 2 13\n", vexo_test::run_command("python3 " + vexo_test::quote(dir.path() + "/read.py") + " " + vexo_test::quote(path) + " 2>&1"));
}

TEST(MfiFormat, DamagedTracksFailTheLoad)
{
	const u32 rest = floppy_image::REVOLUTION_UNITS - 1000;
	// In the wrapping row sixteen lengths of 0x0fffffff add up to 0xfffffff0, and 0x0bebc210 more
	// gives 0x10bebc200, whose low 32 bits are exactly 200,000,000. A 32-bit sum would accept it.
	// The last three rows claim 7, 12 and 0x08000000 bytes for a stream that unpacks to 8.
	struct { const char *what; std::vector<u8> file; bool loads; } cases[] = {
		{ "lengths of one revolution", one_track_file({ 1000, rest }), true },
		{ "one unit short", one_track_file({ 1000, rest - 1 }), false },
		{ "one unit over", one_track_file({ 1000, rest + 1 }), false },
		{ "a start past the revolution", one_track_file({ floppy_image::REVOLUTION_UNITS, 0 }), false },
		{ "lengths whose 32-bit sum wraps to one revolution", one_track_file({ floppy_image::TIME_MASK, 0x0fffffff, 0x0fffffff, 0x0fffffff, 0x0fffffff, 0x0fffffff, 0x0fffffff, 0x0fffffff, 0x0fffffff, 0x0fffffff, 0x0fffffff, 0x0fffffff, 0x0fffffff, 0x0fffffff, 0x0fffffff, 0x0fffffff, 0x0bebc210 }), false },
		{ "a size of no whole cells", one_track_file({ 1000, rest }, 7), false },
		{ "a size above the stream's", one_track_file({ 1000, rest }, 12), false },
		{ "a size far beyond a track", one_track_file({ 1000, rest }, 0x08000000), false },
	};
	// a corrupt stream, and one cut short
	std::vector<u8> corrupt = one_track_file({ 1000, rest });
	// The packed data starts at 48 with the two-byte zlib header, so this inverts the first byte
	// behind that header.
	corrupt[50] ^= 0xff;
	std::vector<u8> cut = one_track_file({ 1000, rest });
	// Takes three of the four checksum bytes that end a zlib stream, while the table entry still
	// claims the full packed size.
	cut.resize(cut.size() - 3);

	mfi_format format;
	auto load = [&format] (std::vector<u8> file, floppy_image &image) {
		memory_io io(std::move(file));
		return format.load(&io.io, floppy_image::FORM_35, &image);
	};
	for (auto &c : cases)
	{
		// A new image for each case, so cells from the case that loads cannot hide or fake the
		// result of a later one.
		floppy_image image(1, 1, floppy_image::FORM_35);
		EXPECT_EQ(c.loads, load(c.file, image)) << c.what;
		if (c.loads)
		{
			// Positions are the running sum of the lengths: 0, then 1000. The last length only
			// closes the revolution and adds no cell.
			EXPECT_EQ((std::vector<u32>{ floppy_image::MG_A | 0, floppy_image::MG_A | 1000 }), image.get_track_cells(0, 0));
			EXPECT_EQ(1234U, image.get_write_splice(0, 0));
		}
		else
		{
			// A refused track must leave nothing behind, even where the first length was good.
			EXPECT_TRUE(image.get_track_cells(0, 0).empty()) << c.what;
		}
	}
	floppy_image image(1, 1, floppy_image::FORM_35);
	EXPECT_FALSE(load(corrupt, image));
	EXPECT_FALSE(load(cut, image));
}

TEST(MfiFormat, TracksAndHeadsBeyondTheImageAreLeftOut)
{
	floppy_image big(84, 2, floppy_image::FORM_525);
	for (int track = 0; track < 84; ++track)
		for (int head = 0; head < 2; ++head)
			big.get_track_cells(track, head) = sample_cells(100, u32(track + head));
	const std::vector<u8> file = saved(big);
	EXPECT_EQ(84U, get32(file, 16));

	mfi_format format;
	memory_io in(file);
	// Fewer tracks and heads than the file is no error: the load succeeds, and cylinders 40 to 83
	// and head 1 are dropped.
	floppy_image small(40, 1, floppy_image::FORM_525);
	ASSERT_TRUE(format.load(&in.io, floppy_image::FORM_525, &small));
	for (int track = 0; track < 40; ++track)
		EXPECT_EQ(big.get_track_cells(track, 0), small.get_track_cells(track, 0));
	EXPECT_TRUE(small.get_track_cells(40, 0).empty());
	int tracks = 0, heads = 0;
	small.get_actual_geometry(tracks, heads);
	EXPECT_EQ(40, tracks);
	EXPECT_EQ(1, heads);
}

namespace {

// One disk layout. cells and cell_size describe the same density from two sides, and their product
// is one revolution: 100,000 * 2,000 = 200,000 * 1,000 = 200,000,000. kib must equal 80 * 2 *
// sectors / 2.
struct fat_disk
{
	const char *what;
	int kib;
	int sectors;
	int cells;
	int cell_size;
	u32 variant;
};

using mfi_pc_disk = floppy_test::plain_format;

} // anonymous namespace

TEST(MfiFormat, FatDisksOfDosfstoolsComeBackByteForByteThroughMfi)
{
	for (const char *tool : { "mkfs.fat", "mcopy", "mtype", "fsck.fat" })
		ASSERT_TRUE(vexo_test::have_command(tool)) << tool << " is missing";

	const fat_disk disks[] = {
		{ "720 KiB", 720, 9, 100'000, 2'000, floppy_image::DSDD },
		{ "1,440 KiB", 1440, 18, 200'000, 1'000, floppy_image::DSHD },
	};
	for (const fat_disk &disk : disks)
	{
		vexo_test::temp_dir dir;
		const std::string original = dir.path() + "/original.img";
		const std::string rebuilt = dir.path() + "/rebuilt.img";
		const std::string hello = dir.path() + "/hello.txt";
		const std::string noise = dir.path() + "/noise.bin";
		write_file(hello, std::vector<u8>{ 'h', 'e', 'l', 'l', 'o', ' ', 'f', 'l', 'o', 'p', 'p', 'y', '\n' });
		std::vector<u8> noise_bytes(150'000);
		// The low byte of i * 131 repeats every 256 bytes, so the sector index is mixed in.
		// Neighbouring sectors then differ, and a misplaced one is noticed.
		for (std::size_t i = 0; i < noise_bytes.size(); ++i)
			noise_bytes[i] = u8((i * 131) ^ (i >> 9));
		write_file(noise, noise_bytes);
		ASSERT_TRUE(vexo_test::run("mkfs.fat -C " + vexo_test::quote(original) + " " + std::to_string(disk.kib) + " >/dev/null 2>&1"
			+ " && mcopy -i " + vexo_test::quote(original) + " " + vexo_test::quote(hello) + " " + vexo_test::quote(noise) + " ::/").ok()) << disk.what;
		const std::vector<u8> bytes = file_bytes(original);
		// The sector pointers below run up to the last byte of this buffer, so its size has to be
		// right before they are formed.
		ASSERT_EQ(std::size_t(disk.kib) * 1024, bytes.size());

		// 80 x 2 tracks of sectors 1 to n
		mfi_pc_disk pc;
		floppy_image image(80, 2, floppy_image::FORM_35);
		image.set_variant(disk.variant);
		for (int track = 0; track < 80; ++track)
			for (int head = 0; head < 2; ++head)
			{
				std::vector<floppy_image_format_t::desc_pc_sector> sectors(std::size_t(disk.sectors));
				for (int s = 0; s < disk.sectors; ++s)
				{
					// Image files run by track, then head, then sector. With 9 sectors, track 1
					// head 0 starts at 2 * 9 * 512 = 9,216.
					const std::size_t offset = (std::size_t((track * 2) + head) * std::size_t(disk.sectors) + std::size_t(s)) * 512;
					// IDs count from 1 although s counts from 0. Size code 2 stands for 128 << 2 =
					// 512 bytes. The data pointer refers into bytes, which has to stay alive while
					// the track is built.
					sectors[s] = { u8(track), u8(head), u8(s + 1), 2, 512, bytes.data() + offset, false, false };
				}
				pc.build_pc_track_mfm(track, head, &image, disk.cells, disk.sectors, sectors.data(), 84, 80, 50, 22);
			}

		const std::string mfi = dir.path() + "/disk.mfi";
		write_file(mfi, saved(image));
		mfi_format format;
		memory_io in(file_bytes(mfi));
		ASSERT_EQ(100, format.identify(&in.io, floppy_image::FORM_35));
		floppy_image loaded(80, 2, floppy_image::FORM_35);
		ASSERT_TRUE(format.load(&in.io, floppy_image::FORM_35, &loaded));

		int tracks = 0, heads = 0, sector_count = 0;
		// The geometry is worked out from the loaded flux, so it also proves that the sector IDs
		// survived.
		floppy_image_format_t::get_geometry_mfm_pc(&loaded, disk.cell_size, tracks, heads, sector_count);
		EXPECT_EQ(80, tracks);
		EXPECT_EQ(2, heads);
		EXPECT_EQ(disk.sectors, sector_count);
		std::vector<u8> back(bytes.size());
		for (int track = 0; track < 80; ++track)
			for (int head = 0; head < 2; ++head)
				floppy_image_format_t::get_track_data_mfm_pc(track, head, &loaded, disk.cell_size, 512, disk.sectors,
					back.data() + std::size_t((track * 2) + head) * std::size_t(disk.sectors) * 512);
		write_file(rebuilt, back);

		EXPECT_TRUE(vexo_test::run("cmp " + vexo_test::quote(original) + " " + vexo_test::quote(rebuilt)).ok()) << disk.what;
		EXPECT_TRUE(vexo_test::run("fsck.fat -n " + vexo_test::quote(rebuilt) + " >/dev/null 2>&1").ok()) << disk.what;
		EXPECT_EQ("hello floppy\n", vexo_test::run_command("mtype -i " + vexo_test::quote(rebuilt) + " ::/hello.txt")) << disk.what;
		// The exit status of a pipe is that of its last command, so this succeeds only when cmp
		// finds the two streams equal.
		EXPECT_TRUE(vexo_test::run("mtype -i " + vexo_test::quote(rebuilt) + " ::/noise.bin | cmp - " + vexo_test::quote(noise)).ok()) << disk.what;
	}
}

// The densest track a real disk holds round-trips; a denser one, a splice
// outside the revolution and more cells than a real disk holds are refused.
TEST(MfiFormat, TracksAndImagesBeyondARealDiskAreRefused)
{
	const std::size_t most = floppy_image::max_track_cells(floppy_image::FORM_35);
	EXPECT_EQ(200'002U, most);
	EXPECT_EQ(100'002U, floppy_image::max_track_cells(floppy_image::FORM_525));
	mfi_format format;
	auto load = [&format] (const std::vector<u8> &file, floppy_image &loaded) {
		memory_io in(file);
		return format.load(&in.io, floppy_image::FORM_35, &loaded);
	};

	floppy_image image(1, 1, floppy_image::FORM_35);
	// A reference into image: the cells added and removed further down go straight into the next
	// saved(image).
	std::vector<u32> &cells = image.get_track_cells(0, 0);
	for (u32 i = 0; i < most; ++i)
		cells.push_back(((i & 1) ? floppy_image::MG_B : floppy_image::MG_A) | u32((u64(i) * floppy_image::REVOLUTION_UNITS) / most));
	image.set_write_splice(0, 0, floppy_image::REVOLUTION_UNITS - 1);
	floppy_image loaded(1, 1, floppy_image::FORM_35);
	ASSERT_TRUE(load(saved(image), loaded));
	EXPECT_EQ(cells, loaded.get_track_cells(0, 0));
	EXPECT_EQ(floppy_image::REVOLUTION_UNITS - 1, loaded.get_write_splice(0, 0));

	// a 5.25-inch drive takes half as many
	floppy_image five(1, 1, floppy_image::FORM_525);
	memory_io five_in(saved(image));
	EXPECT_FALSE(format.load(&five_in.io, floppy_image::FORM_525, &five));
	EXPECT_TRUE(five.get_track_cells(0, 0).empty());

	// The last even position is 199,999,000, so this cell still keeps the order and lies inside
	// the revolution. Only the count, now 200,003, is too high.
	cells.push_back(floppy_image::MG_A | (floppy_image::REVOLUTION_UNITS - 1));
	floppy_image denser(1, 1, floppy_image::FORM_35);
	EXPECT_FALSE(load(saved(image), denser));
	// Back to the accepted count, so that the splice patched in below is the only reason left to
	// refuse the file.
	cells.pop_back();

	// a splice of 0x7fffffff overflowed the reader that starts there
	std::vector<u8> splice = saved(image);
	// The splice is the fourth word of the first table entry, hence 12 bytes past the 32-byte
	// header.
	put32(splice, 32 + 12, 0x7fffffff);
	floppy_image spliced(1, 1, floppy_image::FORM_35);
	EXPECT_FALSE(load(splice, spliced));
}

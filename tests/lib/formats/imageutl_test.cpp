// The image file handle over a recording proc table (which shows the calls
// the handle makes) and over core files, and the extension-list helpers.
#include "imageutl.h"

#include "corefile.h"
#include "openflags.h"

#include "test_command.h"
#include "test_tempdir.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

// a file in memory that logs each read and write with its offset and length
struct recording_file
{
	std::vector<u8> bytes;
	// May lie past the end: a read there delivers nothing and a write grows the file.
	u64 position = 0;
	// An entry such as "read 96 16" gives the position at the call and the length asked for, not
	// the length delivered. Seeks and size queries leave no entry.
	std::vector<std::string> calls;
};

recording_file &rec(void *file) { return *static_cast<recording_file *>(file); }

// The entries go by position: after the empty first one come seek, read, write and size. The tests
// over this table never close their handle.
const io_procs recording_procs = {
	nullptr,
	[] (void *file, s64 offset, int whence) {
		recording_file &f = rec(file);
		const s64 base = (whence == SEEK_SET) ? 0 : (whence == SEEK_CUR) ? s64(f.position) : s64(f.bytes.size());
		f.position = u64(base + offset);
		return 0;
	},
	[] (void *file, void *buffer, std::size_t length) {
		recording_file &f = rec(file);
		f.calls.push_back("read " + std::to_string(f.position) + " " + std::to_string(length));
		std::size_t count = 0;
		// Stops at the end of the bytes and returns the short count, leaving the rest of the
		// buffer untouched, so any filler found there was put in by the handle.
		for ( ; (count < length) && (f.position < f.bytes.size()); ++count)
			static_cast<u8 *>(buffer)[count] = f.bytes[f.position++];
		return count;
	},
	[] (void *file, const void *buffer, std::size_t length) {
		recording_file &f = rec(file);
		f.calls.push_back("write " + std::to_string(f.position) + " " + std::to_string(length));
		// Growing the vector adds zeros, so a gap that the handle did not fill itself would read 0
		// and not its filler 0xe5.
		if (f.bytes.size() < f.position + length)
			f.bytes.resize(f.position + length);
		for (std::size_t i = 0; i < length; ++i)
			f.bytes[f.position++] = static_cast<const u8 *>(buffer)[i];
		return length;
	},
	[] (void *file) { return u64(rec(file).bytes.size()); }
};

struct handle
{
	recording_file file;
	// Points at the file member of the same object, so a handle must stay where it was built: a
	// copy would still work on the first one's file.
	io_generic io{ &recording_procs, &file, 0xe5 };

	explicit handle(std::size_t size)
	{
		// Each byte holds its own offset modulo 256, so in files of up to 256 bytes a value read
		// back tells where it came from.
		for (std::size_t i = 0; i < size; ++i)
			file.bytes.push_back(u8(i));
	}
};

} // anonymous namespace

TEST(ImageIo, ReadsPastTheEndGiveTheFillerWithoutAskingTheFile)
{
	handle h(100);
	std::vector<u8> buffer(16);
	// Only offsets 96 to 99 exist. The handle asks for all 16 bytes in one call and pads the 12
	// that do not arrive.
	io_generic_read(&h.io, buffer.data(), 96, buffer.size());
	EXPECT_EQ((std::vector<u8>{ 96, 97, 98, 99, 0xe5, 0xe5, 0xe5, 0xe5, 0xe5, 0xe5, 0xe5, 0xe5, 0xe5, 0xe5, 0xe5, 0xe5 }), buffer);
	EXPECT_EQ((std::vector<std::string>{ "read 96 16" }), h.file.calls);

	h.file.calls.clear();
	// Offset 100 is exactly the end of the file and 5000 is far beyond it; neither may lead to a
	// read call.
	io_generic_read(&h.io, buffer.data(), 100, 4);
	io_generic_read(&h.io, buffer.data() + 4, 5000, 4);
	EXPECT_EQ(std::vector<u8>(8, 0xe5), std::vector<u8>(buffer.begin(), buffer.begin() + 8));
	EXPECT_TRUE(h.file.calls.empty());
}

TEST(ImageIo, WritesBeyondTheEndFillTheGapInKilobytePieces)
{
	handle h(100);
	const char data[] = "0123456789";
	// The gap from 100 to 3100 is 3,000 bytes, written as 1,024 + 1,024 + 952 before the ten bytes
	// of data.
	io_generic_write(&h.io, data, 100 + 3000, 10);
	EXPECT_EQ((std::vector<std::string>{ "write 100 1024", "write 1124 1024", "write 2148 952", "write 3100 10" }), h.file.calls);
	ASSERT_EQ(3110U, h.file.bytes.size());
	EXPECT_EQ(0xe5, h.file.bytes[100]);
	EXPECT_EQ(0xe5, h.file.bytes[3099]);
	EXPECT_EQ('0', h.file.bytes[3100]);

	// an empty write still extends the file up to its offset, but not inside it
	h.file.calls.clear();
	// From the end at 3110 up to 4000 there are 890 bytes to fill. Offset 50 lies inside the file,
	// so the second call writes nothing.
	io_generic_write(&h.io, data, 4000, 0);
	io_generic_write(&h.io, data, 50, 0);
	EXPECT_EQ((std::vector<std::string>{ "write 3110 890" }), h.file.calls);
	EXPECT_EQ(4000U, h.file.bytes.size());
}

TEST(ImageIo, FillerWritesGoInHalfKilobytePiecesAndTheGapTakesTheHandlesFiller)
{
	handle h(10);
	// The gap from 10 to 20 gets the handle's 0xe5 and only the requested range gets 0x4e. The
	// 1,300 bytes go out as 512 + 512 + 276 and end at 1320.
	io_generic_write_filler(&h.io, 0x4e, 20, 1300);
	EXPECT_EQ((std::vector<std::string>{ "write 10 10", "write 20 512", "write 532 512", "write 1044 276" }), h.file.calls);
	EXPECT_EQ(0xe5, h.file.bytes[15]);
	EXPECT_EQ(0x4e, h.file.bytes[20]);
	EXPECT_EQ(0x4e, h.file.bytes[1319]);

	h.file.calls.clear();
	// Unlike an empty io_generic_write, an empty filler write does not extend the file up to its
	// offset.
	io_generic_write_filler(&h.io, 0x4e, 5000, 0);
	EXPECT_TRUE(h.file.calls.empty());
	EXPECT_EQ(1320U, h.file.bytes.size());
}

TEST(ImageIo, CoreFileProcsKeepThePositionAndCloseOnlyWhenTheyOwnTheFile)
{
	vexo_test::temp_dir dir;
	const std::string path = dir.path() + "/image.bin";
	// The temporary stream closes at the end of this statement, so the ten bytes are in the file
	// before it is opened again.
	std::ofstream(path, std::ios::binary) << "ABCDEFGHIJ";

	util::core_file::ptr file;
	ASSERT_EQ(osd_file::error::NONE, util::core_file::open(path, OPEN_FLAG_READ | OPEN_FLAG_WRITE, file));
	// Moves off the start so that the check after the size query can tell a restored position from
	// one left at 0 or at the end.
	file->seek(3, SEEK_SET);
	io_generic io{ &corefile_ioprocs_noclose, file.get(), 0xff };
	EXPECT_EQ(10U, io_generic_size(&io));
	EXPECT_EQ(3U, file->tell());

	char buffer[4];
	io_generic_read(&io, buffer, 8, 4);
	EXPECT_EQ(std::string("IJ\xff\xff", 4), std::string(buffer, 4));
	// The file ends at 10, so bytes 10 and 11 become 0xff and the size grows to 12 + 2 = 14.
	io_generic_write(&io, "xy", 12, 2);
	EXPECT_EQ(14U, io_generic_size(&io));
	io_generic_close(&io);   // the file stays open
	EXPECT_EQ(14U, file->size());

	// the owning table destroys the file; with none it does nothing
	io_generic owner{ &corefile_ioprocs, file.release(), 0xff };
	// The pointer was released to this handle, so closing it is what destroys the core file,
	// before the path is read back below.
	io_generic_close(&owner);
	io_generic none{ &corefile_ioprocs, nullptr, 0xff };
	io_generic_close(&none);
	std::ifstream in(path, std::ios::binary);
	EXPECT_EQ(std::string("ABCDEFGHIJ\xff\xffxy", 14), std::string(std::istreambuf_iterator<char>(in), {}));
}

TEST(ImageExtensions, FindIgnoresCaseAndOneLeadingDot)
{
	// Entries match whole, so neither a shorter "d8" nor a longer "d888" finds d88, and a text
	// with a comma cannot span two entries. An empty extension matches an empty entry at the front
	// of a list but not one after a trailing comma.
	struct { const char *list; const char *ext; bool found; } const cases[] = {
		{ "d77,d88,1dd", ".D88", true },
		{ "d77,d88,1dd", "1dd", true },
		{ "d77,d88,1dd", "d8", false },
		{ "d77,d88,1dd", "d888", false },
		{ "d77,d88,1dd", "d77,d88", false },
		{ "d77,d88,1dd", "..d88", false },
		{ "mfi", "MFI", true },
		{ "mfi", "mfi2", false },
		{ "a,,b", "b", true },
		{ ",a", "", true },
		{ "a,", "", false },
		{ "a", "", false },
	};
	for (const auto &c : cases)
		EXPECT_EQ(c.found, image_find_extension(c.list, c.ext)) << c.list << " / " << c.ext;
}

TEST(ImageExtensions, MergingAddsEachNewEntryOnceInFirstSeenOrderWithinTheBuffer)
{
	char buffer[256] = "dsk,mfi";
	// The buffer is both input and result. MFI is already there in another case, so only hfe is
	// added.
	image_specify_extension(buffer, sizeof(buffer), "MFI,hfe");
	EXPECT_STREQ("dsk,mfi,hfe", buffer);
	image_specify_extension(buffer, sizeof(buffer), "");
	image_specify_extension(buffer, sizeof(buffer), nullptr);
	EXPECT_STREQ("dsk,mfi,hfe", buffer);

	char empty[256] = "";
	// The empty entry and the second img are dropped, and IMA keeps the case it came in.
	image_specify_extension(empty, sizeof(empty), "img,,IMA,img");
	EXPECT_STREQ("img,IMA", empty);

	// never beyond the buffer, the NUL included
	char small[8] = "abc";
	// Eight bytes leave room for seven characters: "abc," takes four, so defgh is cut to three
	// letters and ij is left out.
	image_specify_extension(small, sizeof(small), "defgh,ij");
	EXPECT_STREQ("abc,def", small);
}

TEST(ImageUtilities, Log2OfPowersOfTwoAndMinusOneForTheRest)
{
	// 12 is even but no power of two, so looking at the lowest bit alone would not be enough to
	// reject it.
	struct { int value; int expected; } const cases[] = {
		{ 1, 0 }, { 2, 1 }, { 8, 3 }, { 1024, 10 }, { 1 << 30, 30 },
		{ 0, -1 }, { 3, -1 }, { 6, -1 }, { 12, -1 }, { -4, 0 },
	};
	for (const auto &c : cases)
		EXPECT_EQ(c.expected, compute_log2(c.value)) << c.value;
}

TEST(ImageUtilities, CcittCrcAgreesWithPythonsCrcHqx)
{
	// The last input needs its explicit length, as building it from the bare literal would stop at
	// the first NUL.
	const std::vector<std::string> inputs = { "123456789", "", "\xa1\xa1\xa1\xfe", std::string(1000, '\x4e'), std::string("\0\xff\0", 3) };
	const u16 starts[] = { 0xffff, 0, 0x1d0f };
	std::string arguments;
	for (const std::string &input : inputs)
	{
		std::string hex = "x";   // an empty input stays one argument
		for (const char ch : input)
		{
			static const char digits[] = "0123456789abcdef";
			// Without the cast, a byte such as 0xa1 would be negative where char is signed and
			// would index before the table.
			hex += digits[u8(ch) >> 4];
			hex += digits[u8(ch) & 15];
		}
		arguments += " " + hex;
	}
	// one line per start value, each the CRCs of all inputs
	std::istringstream expected(vexo_test::run_command("python3 -c 'import binascii,sys\n"
		"for s in (0xffff, 0, 0x1d0f): print(*(binascii.crc_hqx(bytes.fromhex(a[1:]), s) for a in sys.argv[1:]))'" + arguments));
	// The numbers are taken from one stream in the order Python printed them, so start values must
	// stay in the outer loop, in the same order as in the script, and inputs in the inner one.
	for (const u16 start : starts)
	{
		for (const std::string &input : inputs)
		{
			unsigned long value = ~0UL;
			ASSERT_TRUE(expected >> value) << "python3 gave too little";
			const u8 *const bytes = reinterpret_cast<const u8 *>(input.data());
			EXPECT_EQ(value, ccitt_crc16(start, bytes, input.size())) << input.size() << " bytes from " << start;

			u16 crc = start;
			for (std::size_t i = 0; i < input.size(); ++i)
				crc = ccitt_crc16_one(crc, bytes[i]);
			EXPECT_EQ(value, crc);
		}
	}
	const u8 digits[] = { '1', '2', '3', '4', '5', '6', '7', '8', '9' };
	EXPECT_EQ(0x29b1, ccitt_crc16(0xffff, digits, sizeof(digits)));
	EXPECT_EQ(0x31c3, ccitt_crc16(0, digits, sizeof(digits)));
}

TEST(ImageIo, StdioProcsPadAndExtendLikeTheCoreFileOnes)
{
	vexo_test::temp_dir dir;
	const std::string path = dir.path() + "/image.bin";
	std::ofstream(path, std::ios::binary) << "ABCD";
	// The mode r+b allows reading and writing without emptying the file, so ABCD survives the
	// open.
	std::FILE *const file = std::fopen(path.c_str(), "r+b");
	ASSERT_NE(nullptr, file);
	io_generic io{ &stdio_ioprocs_noclose, file, 0xff };
	char buffer[6];
	io_generic_read(&io, buffer, 2, sizeof(buffer));
	EXPECT_EQ(std::string("CD\xff\xff\xff\xff", 6), std::string(buffer, sizeof(buffer)));
	io_generic_write(&io, "z", 6, 1);
	EXPECT_EQ(7U, io_generic_size(&io));
	io_generic_close(&io);
	io_generic owner{ &stdio_ioprocs, file, 0xff };
	// This close goes through the owning table and flushes what stdio still buffers; without it
	// the read back below could miss the last write.
	io_generic_close(&owner);
	std::ifstream in(path, std::ios::binary);
	EXPECT_EQ(std::string("ABCD\xff\xffz", 7), std::string(std::istreambuf_iterator<char>(in), {}));
}

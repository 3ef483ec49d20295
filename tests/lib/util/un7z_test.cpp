// Tests of the 7-Zip reader against archives made and listed by 7zz at test
// time, plus a few hand-built archives for what 7zz never writes.

#include "un7z.h"

#include "corestr.h"

#include "osd_output_capture.h"
#include "test_command.h"
#include "test_memory.h"
#include "test_tempdir.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <fcntl.h>
#include <unistd.h>

#include <zlib.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Counts matches that do not overlap, since the search resumes past the end of each hit: "aa"
// occurs once in "aaa". The part must not be empty, or the search would resume at the same place
// without end.
std::size_t count_of(const std::string &text, const std::string &part)
{
	std::size_t count = 0;
	for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size()))
		count++;
	return count;
}
namespace un7z_checks {

namespace fs = std::filesystem;
using util::archive_file;
using vexo_test::quote;

// Channel masks for captures that look at one kind of message, so that an exact comparison of the
// captured text is not upset by output on other channels.
constexpr unsigned ERRORS = osd_output_capture::channel_bit(OSD_OUTPUT_CHANNEL_ERROR);
constexpr unsigned VERBOSE = osd_output_capture::channel_bit(OSD_OUTPUT_CHANNEL_VERBOSE);


//-------------------------------------------------
//  helpers
//-------------------------------------------------

// Output and exit status of a shell command, its errors among the output.
vexo_test::command_result run(const std::string &command)
{
	return vexo_test::run(command + " 2>&1");
}

// The static local runs the command on the first call only, so a whole test run starts 7zz once to
// find out, however many fixtures ask.
bool have_7zz()
{
	static const bool available = run("7zz i").ok();
	return available;
}

// Binary mode keeps the bytes as stored. A file that cannot be opened reads as an empty string,
// the same as an empty file, so a comparison against non-empty expected data still fails.
std::string read_file(const fs::path &path)
{
	std::ifstream in(path, std::ios::binary);
	std::ostringstream data;
	data << in.rdbuf();
	return data.str();
}

// Creates missing parent directories and replaces the old content. The stream is closed on return,
// so a command or reader started next sees the full file.
void write_file(const fs::path &path, const std::string &data)
{
	fs::create_directories(path.parent_path());
	std::ofstream out(path, std::ios::binary | std::ios::trunc);
	out.write(data.data(), std::streamsize(data.size()));
}

// The standard fixes the output sequence of mt19937, so a seed gives the same bytes in every run.
// Each byte is the low eight bits of one generated value, which leaves data that hardly
// compresses.
std::string random_bytes(std::size_t size, unsigned seed)
{
	std::mt19937 gen(seed);
	std::string data(size, '\0');
	for (char &ch : data)
		ch = char(gen());
	return data;
}

// The content depends on the line count alone, so a test can call this again with the same count
// to get the expected bytes or their CRC instead of keeping a copy.
std::string text_bytes(std::size_t lines)
{
	std::string data;
	for (std::size_t i = 0; i < lines; ++i)
		data += "line " + std::to_string(i) + " of a compressible text file\n";
	return data;
}

// Little-endian 16-bit samples of a slow ramp: what delta filters are for.
std::string ramp_bytes(std::size_t samples)
{
	std::string data;
	for (std::size_t i = 0; i < samples; ++i)
	{
		// Sample 100 is 3700 + 1000 = 4700, or 0x125c, and is stored as 5c 12. The mask wraps
		// larger values to 16 bits, and every sample takes two bytes, so 40000 samples make 80000
		// bytes.
		const unsigned v = unsigned((i * 37) + (i / 100) * 1000) & 0xffff;
		data += char(v & 0xff);
		data += char(v >> 8);
	}
	return data;
}

struct listed_entry
{
	// The defaults of these fields stand for keys the listing leaves out. An empty crc tells the
	// comparison to skip the check instead of comparing with zero.
	std::string path;
	u64 size = 0;
	std::string crc;    // upper-case hex, empty when not stored
	bool is_dir = false;
};

// The entries of 7zz l -slt, in archive order.
std::vector<listed_entry> list_archive(const fs::path &archive)
{
	const vexo_test::command_result listing = run("7zz l -slt " + quote(archive.string()));
	EXPECT_EQ(0, listing.status) << listing.output;
	std::vector<listed_entry> entries;
	std::istringstream in(listing.output);
	std::string line;
	bool items = false;
	while (std::getline(in, line))
	{
		// The block before the dashes describes the archive itself and has a Path line too.
		// Without waiting for this line the archive would be taken for its own first entry and
		// shift every index by one.
		if (line == "----------")
		{
			items = true;
			continue;
		}
		if (!items)
			continue;
		// Splitting at the first separator keeps a later " = " inside the value, as in a file
		// named "a = b". A line without a separator becomes a key with no value and matches none
		// of the names below.
		const std::size_t eq = line.find(" = ");
		const std::string key = line.substr(0, (eq == std::string::npos) ? line.size() : eq);
		const std::string value = (eq == std::string::npos) ? std::string() : line.substr(eq + 3);
		if (key == "Path")
		{
			// A Path line starts a new entry, and the keys after it fill in that entry until the
			// next Path line. This is why the order of the lines matters and why keys met before
			// any Path are passed over.
			entries.emplace_back();
			entries.back().path = value;
		}
		else if (entries.empty())
			continue;
		else if (key == "Size")
			entries.back().size = std::stoull(value);
		else if (key == "CRC")
			entries.back().crc = value;
		else if (key == "Attributes")
			entries.back().is_dir = !value.empty() && (value[0] == 'D');
	}
	return entries;
}

std::string hex_crc(u32 crc)
{
	// Eight digits and the terminating NUL. Padding with zeros and upper case make the text
	// comparable with the listing: 0x1a2b becomes 00001A2B.
	char buffer[9];
	std::snprintf(buffer, sizeof(buffer), "%08X", crc);
	return buffer;
}

u32 crc_of(const std::string &data)
{
	// zlib's CRC-32 is the checksum the 7z format stores, so the result serves both for searching
	// by CRC and for filling in the fields of hand-built archives.
	return u32(crc32(0, reinterpret_cast<const Bytef *>(data.data()), uInt(data.size())));
}

// Keeps the file's modification time across a rewrite of its bytes.
void overwrite_keeping_time(const fs::path &path, std::size_t offset, const std::string &bytes)
{
	// The times are read before the write changes them. A failed assertion here leaves only this
	// helper, not the test that called it.
	struct stat st;
	ASSERT_EQ(0, ::stat(path.c_str(), &st));
	{
		// Opening for both input and output keeps the rest of the file instead of truncating it.
		// The inner scope closes the stream before the times are set back; a flush after that
		// would give the file a new modification time.
		std::fstream f(path, std::ios::binary | std::ios::in | std::ios::out);
		f.seekp(std::streamoff(offset));
		f.write(bytes.data(), std::streamsize(bytes.size()));
	}
	const struct timespec times[2] = { st.st_atim, st.st_mtim };
	ASSERT_EQ(0, ::utimensat(AT_FDCWD, path.c_str(), times, 0));
}

std::string decompress_current(archive_file &archive, archive_file::error &err)
{
	// Needs a current entry, set by a walk or a search. The buffer takes the length the archive
	// declares, and it is returned whatever the outcome, so its content means something only when
	// err is NONE.
	std::string data(std::size_t(archive.current_uncompressed_length()), '\0');
	err = archive.decompress(data.data(), u32(data.size()));
	return data;
}


//-------------------------------------------------
//  hand-built archives (Copy coder, plain header)
//-------------------------------------------------

void put_number(std::string &out, u64 value)
{
	// shortest form: n extra bytes hold the low part, the first byte the rest
	for (int extra = 0; extra < 8; ++extra)
	{
		// With n extra bytes the number has 7 * (n + 1) bits: below 128 it fits in one byte, below
		// 16384 in two.
		const u64 limit = u64(1) << (7 * (extra + 1));
		if (value < limit)
		{
			// The prefix has one leading set bit for each extra byte, and the bits left over hold
			// the top of the value. For 300 one extra byte is needed: the prefix is 0x80, 300 >> 8
			// is 1, and the output is 81 2c.
			const u8 prefix = u8(0xff00 >> extra);
			out += char(prefix | u8(value >> (8 * extra)));
			for (int i = 0; i < extra; ++i)
				out += char(u8(value >> (8 * i)));
			return;
		}
	}
	// Values of 2^56 and more leave no room in the first byte, which is then all ones and followed
	// by the full eight bytes.
	out += char(0xff);
	for (int i = 0; i < 8; ++i)
		out += char(u8(value >> (8 * i)));
}

// Writes the lowest byte first and drops whatever lies above the requested width, so the value has
// to fit in that many bytes.
void put_le(std::string &out, u64 value, int bytes)
{
	for (int i = 0; i < bytes; ++i)
		out += char(u8(value >> (8 * i)));
}

struct built_entry
{
	std::u16string name;
	std::string data;   // every entry has a stream
};

std::string build_copy_archive(const std::vector<built_entry> &entries)
{
	// All entries share one packed stream and so one block. The Copy coder stores the bytes
	// unchanged, which puts the first entry's data at offset 32 and lets tests damage a chosen
	// byte of a chosen entry.
	std::string pack;
	for (const built_entry &e : entries)
		pack += e.data;

	std::string h;
	h += char(0x01);                            // header
	h += char(0x04);                            // main streams info
	h += char(0x06);                            // pack info
	put_number(h, 0);
	put_number(h, 1);
	h += char(0x09);
	put_number(h, pack.size());
	h += char(0x00);
	h += char(0x07);                            // unpack info
	h += char(0x0b);
	put_number(h, 1);
	h += char(0x00);
	put_number(h, 1);                           // one coder: Copy
	h += char(0x01);
	h += char(0x00);
	h += char(0x0c);
	put_number(h, pack.size());
	h += char(0x00);
	h += char(0x08);                            // substreams
	h += char(0x0d);
	put_number(h, entries.size());
	h += char(0x09);
	// The last length is not written, since it is what remains of the block. For entries of 11 and
	// 12 bytes the block has 23, only 11 is stored, and the reader works out 23 - 11 = 12. With a
	// single entry no length is stored here at all.
	for (std::size_t i = 0; i + 1 < entries.size(); ++i)
		put_number(h, entries[i].data.size());
	h += char(0x0a);
	h += char(0x01);
	for (const built_entry &e : entries)
		put_le(h, crc_of(e.data), 4);
	h += char(0x00);
	h += char(0x00);
	h += char(0x05);                            // files info
	put_number(h, entries.size());
	// The names block opens with one zero byte, which counts towards its size. Each name follows
	// as 16-bit units with a 16-bit zero after it, so "one" alone gives 1 + 6 + 2 = 9 bytes. Units
	// are copied unchecked, so a lone surrogate can be written on purpose.
	std::string names(1, '\0');
	for (const built_entry &e : entries)
	{
		for (char16_t unit : e.name)
			put_le(names, unit, 2);
		put_le(names, 0, 2);
	}
	h += char(0x11);
	put_number(h, names.size());
	h += names;
	h += char(0x00);
	h += char(0x00);

	// These 20 bytes give the header's distance from byte 32, its length and its CRC. The distance
	// equals the pack size because the header is placed straight after the packed data.
	std::string start;
	put_le(start, pack.size(), 8);
	put_le(start, h.size(), 8);
	put_le(start, crc_of(h), 4);
	// The explicit length is needed because the literal contains a NUL byte that would otherwise
	// end it. Eight bytes here, four of CRC and the 20 of start make the 32 bytes that precede the
	// packed data.
	std::string archive("7z\xbc\xaf\x27\x1c\x00\x04", 8);
	put_le(archive, crc_of(start), 4);
	return archive + start + pack + h;
}

// Makes the signature header's CRCs match a modified archive again; with
// resize, the header is taken to run to the end of the file.
void fix_crcs(std::string &archive, bool resize = false)
{
	// Anything shorter than the signature header has no fields to correct and is left as it is.
	if (archive.size() < 32)
		return;
	auto get = [&archive] (std::size_t pos, int bytes)
	{
		u64 v = 0;
		for (int i = 0; i < bytes; ++i)
			v |= u64(u8(archive[pos + i])) << (8 * i);
		return v;
	};
	// Offsets into the signature header: 8 holds the CRC of bytes 12 to 31, 12 the header's offset
	// counted from byte 32, 20 its size and 28 its CRC.
	const u64 offset = get(12, 8);
	if (resize && (offset <= archive.size() - 32))
	{
		std::string size;
		put_le(size, archive.size() - 32 - offset, 8);
		archive.replace(20, 8, size);
	}
	const u64 size = get(20, 8);
	// The offset is tested first, so the subtraction in the second test cannot wrap below zero.
	// When damage makes the range point outside the file, the header CRC stays as it was and only
	// the start CRC is renewed.
	if ((offset <= archive.size() - 32) && (size <= archive.size() - 32 - offset))
	{
		const std::string header = archive.substr(32 + offset, size);
		std::string crc;
		put_le(crc, crc_of(header), 4);
		archive.replace(28, 4, crc);
	}
	// This has to come last: the 20 bytes it covers include the header size and header CRC that
	// may just have been replaced.
	std::string crc;
	put_le(crc, crc_of(archive.substr(12, 20)), 4);
	archive.replace(8, 4, crc);
}

// Opens whatever the bytes are and reads every entry: the archive does not
// open, or each entry gives an error or the bytes of one of the files it was
// made from. Not necessarily its own: with the header CRCs made to match,
// damage to the header can hand a file's stream to another name, and nothing
// in the archive can tell. Gives how many entries read as the file of their
// name.
int expect_errors_or_originals(const fs::path &path, const std::map<std::string, std::string> &originals, const std::string &what)
{
	archive_file::ptr archive;
	if (archive_file::open_7z(path.string(), archive) != archive_file::error::NONE)
	{
		// A failed open must also leave the pointer empty, so that a caller cannot go on with an
		// archive that was refused.
		EXPECT_FALSE(archive) << what;
		return 0;
	}
	int read_by_name = 0;
	// far beyond every original, so a damaged length cannot make the test allocate gigabytes
	constexpr u64 LIMIT = u64(1) << 20;
	for (int i = archive->first_file(); i >= 0; i = archive->next_file())
	{
		const std::string name = archive->current_name();
		(void)archive->current_last_modified();
		// A longer declared length gets a buffer of LIMIT bytes and must then be answered with an
		// error. Were such an entry reported as read, the comparison with the originals below
		// would fail, since none of them is that long.
		std::string data(std::size_t(std::min(archive->current_uncompressed_length(), LIMIT)), '\0');
		if (archive->decompress(data.data(), u32(data.size())) != archive_file::error::NONE)
			continue;
		const auto known = originals.find(name);
		// The name and the content must both agree to be counted. An entry under an unknown name,
		// or with another file's data, goes on to the looser check that the bytes belong to some
		// original.
		if ((known != originals.end()) && (known->second == data))
		{
			++read_by_name;
			continue;
		}
		const bool some_original = std::any_of(originals.begin(), originals.end(), [&data] (const auto &file) { return file.second == data; });
		EXPECT_TRUE(some_original) << what << ": " << name << " read " << data.size() << " bytes that no archived file holds";
	}
	// The results do not matter here. The searches are made so that the lookup by CRC and by name
	// also runs over whatever a damaged header produced.
	archive->search(0);
	archive->search("a", true);
	// The archive is let go before the cache is emptied, because releasing it is what puts it into
	// the cache. In the other order the next damaged file at the same path could meet the state of
	// this one.
	archive.reset();
	archive_file::cache_clear();
	return read_by_name;
}


//-------------------------------------------------
//  fixtures made by 7zz
//-------------------------------------------------

class Un7zArchiveTest : public ::testing::Test
{
protected:
	void SetUp() override
	{
		// A skip in SetUp also keeps the test body from running, so the tests need no check of
		// their own.
		if (!have_7zz())
			GTEST_SKIP() << "7zz is not installed";
		ASSERT_FALSE(m_dir.path().empty());
		// The source tree is a subdirectory beside the archives that make() writes, so that an
		// archive never takes in itself or an earlier one.
		m_src = m_dir / "src";
		write_file(m_src / "random.bin", random_bytes(150000, 1));
		write_file(m_src / "text.txt", text_bytes(8000));
		write_file(m_src / "ramp.pcm", ramp_bytes(40000));
		write_file(m_src / "empty.txt", std::string());
		write_file(m_src / "sub" / "deep" / "Nested.TXT", "nested\n");
		write_file(m_src / "sub" / "also.bin", random_bytes(3000, 2));
		// U+1D11E lies outside the 16-bit range, so its name is stored as a surrogate pair and
		// checks that the reader joins the two halves.
		write_file(m_src / u8"\u00fcnic\u00f8de \U0001d11e.txt", "unicode name\n");
		// A directory without files can be known only from its own entry, which checks that such
		// entries are listed as directories.
		fs::create_directories(m_src / "emptydir");

		// real x86 code for the branch converters to work on
		if (fs::exists("/bin/true"))
			write_file(m_src / "tool.elf", read_file("/bin/true"));
	}

	void TearDown() override
	{
		// The cache outlives the archive objects, so it is emptied before the temporary directory
		// goes away and the next test starts without archives from this one.
		archive_file::cache_clear();
	}

	// Running 7zz inside the source tree and adding "." gives entry names relative to that tree.
	// The command a updates an archive that already exists, so a caller that wants a fresh one
	// under the same name has to remove the old file first.
	fs::path make(const std::string &name, const std::string &switches)
	{
		const fs::path archive = m_dir / name;
		const std::string command = "cd " + quote(m_src.string()) + " && 7zz a -bd -mmt=1 " + switches + " " + quote(archive.string()) + " .";
		const vexo_test::command_result made = run(command);
		EXPECT_EQ(0, made.status) << command << "\n" << made.output;
		return archive;
	}

	fs::path extract(const fs::path &archive)
	{
		// The output directory carries the archive's full name, so extracting several archives in
		// one test does not mix their files.
		const fs::path out = m_dir / (archive.filename().string() + ".out");
		const vexo_test::command_result extracted = run("7zz x -bd -y -o" + quote(out.string()) + " " + quote(archive.string()));
		EXPECT_EQ(0, extracted.status) << extracted.output;
		return out;
	}

	vexo_test::temp_dir m_dir;
	fs::path m_src;
};


struct method_case
{
	// Serves both as the archive's file name and as the end of the test's name, so it must be
	// unique in its list and keep to letters, digits and underscores.
	const char *name;
	const char *switches;
};

// The fixture already derives from ::testing::Test, so only the parameter interface is added here;
// TestWithParam would bring in that base a second time.
class Un7zMethodTest : public Un7zArchiveTest, public ::testing::WithParamInterface<method_case>
{
};

// Every entry lists like 7zz l -slt and extracts like 7zz x.
TEST_P(Un7zMethodTest, MatchesReferenceTool)
{
	const fs::path path = make(std::string(GetParam().name) + ".7z", GetParam().switches);
	const std::vector<listed_entry> listed = list_archive(path);
	const fs::path out = extract(path);
	ASSERT_FALSE(listed.empty());

	archive_file::ptr archive;
	ASSERT_EQ(archive_file::error::NONE, archive_file::open_7z(path.string(), archive));
	std::size_t count = 0;
	for (int index = archive->first_file(); index >= 0; index = archive->next_file(), ++count)
	{
		// Stops the test before the listing is read past its end, should the reader find more
		// entries than 7zz does. The opposite case, a walk that ends early, is caught by the
		// comparison of the counts after the loop.
		ASSERT_LT(count, listed.size());
		const listed_entry &ref = listed[count];
		EXPECT_EQ(int(count), index);
		EXPECT_EQ(ref.path, archive->current_name());
		EXPECT_EQ(ref.is_dir, archive->current_is_directory()) << ref.path;
		EXPECT_EQ(ref.size, archive->current_uncompressed_length()) << ref.path;
		if (!ref.crc.empty())
		{
			EXPECT_EQ(ref.crc, hex_crc(archive->current_crc())) << ref.path;
		}
		if (ref.is_dir)
			continue;

		archive_file::error err;
		const std::string data = decompress_current(*archive, err);
		EXPECT_EQ(archive_file::error::NONE, err) << ref.path;
		// Compared inside EXPECT_TRUE so that a mismatch reports the path and not two whole binary
		// files.
		EXPECT_TRUE(data == read_file(out / ref.path)) << ref.path;
	}
	EXPECT_EQ(listed.size(), count);
}

// Each row varies the coder, the filter before it, the block layout or the header packing, with
// the same source files throughout. Delta:2 matches the two-byte samples of ramp.pcm, and
// plain_header is the row that turns header compression off.
INSTANTIATE_TEST_SUITE_P(Un7z, Un7zMethodTest, ::testing::Values(
		method_case{ "lzma", "-m0=LZMA" },
		method_case{ "lzma2", "-m0=LZMA2" },
		method_case{ "bcj_lzma2", "-mf=BCJ -m0=LZMA2" },
		method_case{ "bcj_lzma", "-mf=BCJ -m0=LZMA" },
		method_case{ "arm_lzma2", "-mf=ARM -m0=LZMA2" },
		method_case{ "delta", "-mf=Delta:2 -m0=LZMA2" },
		method_case{ "delta_only", "-m0=Delta:4" },
		method_case{ "copy", "-mx0" },
		method_case{ "solid", "-ms=on -m0=LZMA2" },
		method_case{ "non_solid", "-ms=off -m0=LZMA" },
		method_case{ "plain_header", "-mhc=off" }),
		[] (const ::testing::TestParamInfo<method_case> &info) { return std::string(info.param.name); });


TEST_F(Un7zArchiveTest, SearchesAndAccessors)
{
	const fs::path path = make("search.7z", "-m0=LZMA2");
	archive_file::ptr archive;
	ASSERT_EQ(archive_file::error::NONE, archive_file::open_7z(path.string(), archive));

	// nothing is current before the first walk or search
	EXPECT_EQ(-1, archive->next_file());

	// With false the whole path must match, with true the part after any slash is enough; letter
	// case is ignored in both. So NESTED.txt is found as a tail, while ested.txt is not because no
	// slash stands before it.
	const int nested = archive->search("sub/deep/nested.txt", false);
	ASSERT_GE(nested, 0);
	EXPECT_EQ("sub/deep/Nested.TXT", archive->current_name());
	EXPECT_EQ(nested, archive->search("NESTED.txt", true));
	EXPECT_EQ(-1, archive->search("ested.txt", true));
	EXPECT_EQ(-1, archive->search("nested.txt", false));

	// directories are never found, and a failed search keeps the current entry
	EXPECT_EQ(-1, archive->search("emptydir", false));
	EXPECT_EQ(-1, archive->search("deep", true));
	EXPECT_EQ("sub/deep/Nested.TXT", archive->current_name());

	const u32 text_crc = crc_of(text_bytes(8000));
	// With a CRC and a name given, both must match. Flipping one bit of the CRC therefore makes
	// the search fail although the name is right.
	const int text = archive->search(text_crc);
	ASSERT_GE(text, 0);
	EXPECT_EQ("text.txt", archive->current_name());
	EXPECT_EQ(text, archive->search(text_crc, "TEXT.TXT", false));
	EXPECT_EQ(-1, archive->search(text_crc ^ 1, "text.txt", false));

	// the empty file stores no CRC, so a zero CRC does not find it
	EXPECT_EQ(-1, archive->search(0));
	const int empty = archive->search("empty.txt", false);
	ASSERT_GE(empty, 0);
	EXPECT_EQ(0U, archive->current_uncompressed_length());
	archive_file::error err;
	decompress_current(*archive, err);
	EXPECT_EQ(archive_file::error::NONE, err);

	// buffer sizes
	ASSERT_EQ(text, archive->search("text.txt", false));
	const std::string expected = text_bytes(8000);
	// The 16 extra bytes are a guard: a buffer larger than the entry is allowed, but the bytes
	// past the entry's length must still be '#' afterwards.
	std::string buffer(expected.size() + 16, '#');
	{
		osd_output_capture capture(ERRORS);
		EXPECT_EQ(archive_file::error::BUFFER_TOO_SMALL, archive->decompress(buffer.data(), u32(expected.size() - 1)));
		EXPECT_EQ("un7z: buffer too small to decompress text.txt from " + path.string() + "\n", capture.text(OSD_OUTPUT_CHANNEL_ERROR));
	}
	EXPECT_EQ(archive_file::error::NONE, archive->decompress(buffer.data(), u32(buffer.size())));
	EXPECT_TRUE(buffer.substr(0, expected.size()) == expected);
	EXPECT_EQ(std::string(16, '#'), buffer.substr(expected.size()));

	// stored modification times come back to the 100 ns
	struct stat st;
	ASSERT_EQ(0, ::stat((m_src / "text.txt").c_str(), &st));
	// The division and multiplication drop what a 100 ns unit cannot hold: 123456789 ns becomes
	// 123456700 ns, the value expected back from the archive.
	const auto ns = std::chrono::seconds(st.st_mtim.tv_sec) + std::chrono::nanoseconds(st.st_mtim.tv_nsec / 100 * 100);
	EXPECT_EQ(std::chrono::system_clock::time_point(std::chrono::duration_cast<std::chrono::system_clock::duration>(ns)), archive->current_last_modified());
}


TEST_F(Un7zArchiveTest, MissingTimesReadAsEpoch)
{
	const fs::path path = make("notimes.7z", "-mtm=off -mtc=off -mta=off");
	archive_file::ptr archive;
	ASSERT_EQ(archive_file::error::NONE, archive_file::open_7z(path.string(), archive));
	int count = 0;
	for (int i = archive->first_file(); i >= 0; i = archive->next_file(), ++count)
		EXPECT_EQ(std::chrono::system_clock::time_point(), archive->current_last_modified()) << archive->current_name();
	// Without this check a walk that found no entries would pass without comparing a single time.
	EXPECT_GT(count, 0);
}


struct unsupported_case
{
	const char *name;
	const char *switches;
	// True when the archive cannot even be opened because its header is unreadable; false when it
	// opens and lists its entries and the refusal comes only on decompressing one.
	bool at_open;
};

class Un7zUnsupportedTest : public Un7zArchiveTest, public ::testing::WithParamInterface<unsupported_case>
{
};

TEST_P(Un7zUnsupportedTest, RefusedWithMessage)
{
	const fs::path path = make(std::string(GetParam().name) + ".7z", GetParam().switches);
	osd_output_capture capture(ERRORS);
	archive_file::ptr archive;
	const archive_file::error err = archive_file::open_7z(path.string(), archive);
	if (GetParam().at_open)
	{
		EXPECT_EQ(archive_file::error::UNSUPPORTED, err);
		EXPECT_FALSE(archive);
		EXPECT_EQ("un7z: error opening " + path.string() + " as 7z archive (4): it uses a method or feature this reader does not support, or is not the volume that holds the header\n", capture.text(OSD_OUTPUT_CHANNEL_ERROR));
		return;
	}
	ASSERT_EQ(archive_file::error::NONE, err);
	// The name can still be found here because only the entry's data uses the unsupported method;
	// the header was read normally.
	ASSERT_GE(archive->search("text.txt", false), 0);
	archive_file::error decode_err;
	decompress_current(*archive, decode_err);
	EXPECT_EQ(archive_file::error::UNSUPPORTED, decode_err);
	EXPECT_EQ("un7z: error decompressing text.txt from " + path.string() + " (4): it uses a method or feature this reader does not support, or is not the volume that holds the header\n", capture.text(OSD_OUTPUT_CHANNEL_ERROR));
}

// The two encrypted rows differ in reach: a password alone encrypts the file data, and -mhe=on
// encrypts the header as well, which moves the refusal forward to the open.
INSTANTIATE_TEST_SUITE_P(Un7z, Un7zUnsupportedTest, ::testing::Values(
		unsupported_case{ "ppmd", "-m0=PPMd", false },
		unsupported_case{ "bcj2", "-mf=BCJ2", false },
		unsupported_case{ "encrypted", "-psecret", false },
		unsupported_case{ "encrypted_header", "-psecret -mhe=on", true }),
		[] (const ::testing::TestParamInfo<unsupported_case> &info) { return std::string(info.param.name); });


TEST_F(Un7zArchiveTest, MultiVolumeRefused)
{
	// The Copy coder keeps the 150000 random bytes at full size, so volumes of 20 KB are sure to
	// give several. The header follows the packed data, which leaves the first volume with the
	// signature but not the header. 7zz adds .001 to the name, so the path make() returns is not
	// used.
	make("volumes.7z", "-v20k -m0=Copy");
	const fs::path first = m_dir / "volumes.7z.001";
	ASSERT_TRUE(fs::exists(first));
	osd_output_capture capture(ERRORS);
	archive_file::ptr archive;
	EXPECT_EQ(archive_file::error::UNSUPPORTED, archive_file::open_7z(first.string(), archive));
	EXPECT_EQ("un7z: error opening " + first.string() + " as 7z archive (4): it uses a method or feature this reader does not support, or is not the volume that holds the header\n", capture.text(OSD_OUTPUT_CHANNEL_ERROR));
}


// The block decoded for one entry serves the others of the same block, also
// after the archive went through the cache: once the pack data on disk is
// destroyed only the kept block can still produce them.
TEST_F(Un7zArchiveTest, SolidBlockDecodedOnce)
{
	// One solid block holds all the files that have data, and the plain header keeps the list of
	// entries independent of the packed data.
	const fs::path path = make("solid_once.7z", "-ms=on -m0=LZMA2 -mhc=off");
	const std::vector<listed_entry> listed = list_archive(path);
	const fs::path out = extract(path);

	archive_file::ptr archive;
	ASSERT_EQ(archive_file::error::NONE, archive_file::open_7z(path.string(), archive));
	ASSERT_GE(archive->search("random.bin", false), 0);
	archive_file::error err;
	EXPECT_TRUE(decompress_current(*archive, err) == read_file(out / "random.bin"));
	ASSERT_EQ(archive_file::error::NONE, err);

	// Byte 32 is where the packed data starts, so the signature header stays valid. The old
	// modification time has to stay too, or the cache would take the file for a changed one and
	// read it again.
	overwrite_keeping_time(path, 32, std::string(4096, '\0'));

	ASSERT_GE(archive->search("text.txt", false), 0);
	EXPECT_TRUE(decompress_current(*archive, err) == read_file(out / "text.txt"));
	EXPECT_EQ(archive_file::error::NONE, err);

	{
		osd_output_capture capture(VERBOSE);
		// Releasing the archive moves it into the cache, and the verbose message shows that the
		// next open took it from there instead of reading the file.
		archive.reset();
		ASSERT_EQ(archive_file::error::NONE, archive_file::open_7z(path.string(), archive));
		EXPECT_NE(std::string::npos, capture.text(OSD_OUTPUT_CHANNEL_VERBOSE).find("un7z: found " + path.string() + " in cache\n"));
	}
	ASSERT_GE(archive->search("ramp.pcm", false), 0);
	EXPECT_TRUE(decompress_current(*archive, err) == read_file(out / "ramp.pcm"));
	EXPECT_EQ(archive_file::error::NONE, err);

	// without the kept block the damage shows
	archive.reset();
	archive_file::cache_clear();
	ASSERT_EQ(archive_file::error::NONE, archive_file::open_7z(path.string(), archive));
	ASSERT_GE(archive->search("ramp.pcm", false), 0);
	osd_output_capture capture(ERRORS);
	decompress_current(*archive, err);
	EXPECT_EQ(archive_file::error::DECOMPRESS_ERROR, err);
	// A position of 0 means the message begins with this text; the reason given after the path is
	// left open.
	EXPECT_EQ(0U, capture.text(OSD_OUTPUT_CHANNEL_ERROR).find("un7z: error decompressing ramp.pcm from "));
}


TEST_F(Un7zArchiveTest, CacheReadsChangedFileAgain)
{
	const fs::path path = make("changing.7z", "-m0=LZMA2");
	archive_file::ptr archive;
	ASSERT_EQ(archive_file::error::NONE, archive_file::open_7z(path.string(), archive));
	ASSERT_GE(archive->search("text.txt", false), 0);
	archive.reset();

	// same size, other time
	struct stat st;
	ASSERT_EQ(0, ::stat(path.c_str(), &st));
	struct timespec times[2] = { st.st_atim, st.st_mtim };
	// Moving only the modification time back by 1000 seconds shows that an equal path and size are
	// not enough for the cache to reuse an entry.
	times[1].tv_sec -= 1000;
	ASSERT_EQ(0, ::utimensat(AT_FDCWD, path.c_str(), times, 0));
	{
		osd_output_capture capture(VERBOSE);
		ASSERT_EQ(archive_file::error::NONE, archive_file::open_7z(path.string(), archive));
		EXPECT_EQ(std::string::npos, capture.text(OSD_OUTPUT_CHANNEL_VERBOSE).find("in cache"));
		EXPECT_NE(std::string::npos, capture.text(OSD_OUTPUT_CHANNEL_VERBOSE).find("un7z: opened archive file " + path.string() + "\n"));
	}
	archive.reset();

	// new content
	fs::remove(path);
	// The added file is the mark of the new archive: finding late.txt proves that the entries were
	// read from the new content and not taken from the cache.
	write_file(m_src / "late.txt", "added later\n");
	make("changing.7z", "-m0=LZMA2");
	ASSERT_EQ(archive_file::error::NONE, archive_file::open_7z(path.string(), archive));
	EXPECT_GE(archive->search("late.txt", false), 0);
	archive.reset();

	// unchanged: straight from the cache
	osd_output_capture capture(VERBOSE);
	ASSERT_EQ(archive_file::error::NONE, archive_file::open_7z(path.string(), archive));
	EXPECT_EQ("un7z: found " + path.string() + " in cache\n", capture.text(OSD_OUTPUT_CHANNEL_VERBOSE));
}


TEST_F(Un7zArchiveTest, CacheKeepsEightNewest)
{
	std::vector<fs::path> paths;
	for (int i = 0; i < 9; ++i)
		paths.push_back(make("c" + std::to_string(i) + ".7z", "-mx0 -ms=off"));
	osd_output_capture capture(VERBOSE);
	for (const fs::path &p : paths)
	{
		// Declared inside the loop so that each archive is released, and so cached, before the
		// next one is opened. The ninth release has to push out the first archive, as the oldest.
		archive_file::ptr archive;
		ASSERT_EQ(archive_file::error::NONE, archive_file::open_7z(p.string(), archive));
	}
	EXPECT_NE(std::string::npos, capture.text(OSD_OUTPUT_CHANNEL_VERBOSE).find("un7z: removing " + paths[0].string() + " from cache to make space\n"));
	capture.clear();

	archive_file::ptr archive;
	ASSERT_EQ(archive_file::error::NONE, archive_file::open_7z(paths[8].string(), archive));
	EXPECT_NE(std::string::npos, capture.text(OSD_OUTPUT_CHANNEL_VERBOSE).find("in cache"));
	archive.reset();
	capture.clear();
	ASSERT_EQ(archive_file::error::NONE, archive_file::open_7z(paths[0].string(), archive));
	EXPECT_EQ(std::string::npos, capture.text(OSD_OUTPUT_CHANNEL_VERBOSE).find("in cache"));
}


// Thousands of entries, with names repeated in several directories and
// letter cases: every search agrees with a plain walk in directory order.
TEST_F(Un7zArchiveTest, IndexedSearchMatchesLinearWalk)
{
	const fs::path tree = m_dir / "many";
	std::vector<std::string> queries;
	for (int d = 0; d < 12; ++d)
	{
		const std::string dir = "dir" + std::to_string(d) + ((d % 3) ? "/inner" : "");
		// For f = 95 the name is 1file5.bin with content 15. The leading f / 90 keeps names unique
		// within a directory, while each base name returns in all 12 directories and only 40
		// contents exist, so most searches have several candidates and must give the first.
		for (int f = 0; f < 250; ++f)
		{
			const std::string base = "file" + std::to_string(f % 90) + ((f % 7) ? ".bin" : ".BIN");
			const std::string name = dir + "/" + std::to_string(f / 90) + base;
			write_file(tree / name, "content " + std::to_string(f % 40));
			if (!(f % 17))
				queries.push_back(name);
			queries.push_back(std::to_string(f / 90) + base);
		}
	}
	// Edge cases: a tail of two path components, a path that does not exist because dir3 has no
	// inner, an unknown name, an empty one, a lone slash, a directory, and a tail that starts in
	// the middle of a name.
	queries.insert(queries.end(), { "inner/0file1.bin", "DIR3/INNER/1FILE5.BIN", "missing", "", "/", "dir0", "ile1.bin" });
	const fs::path path = m_dir / "many.7z";
	const vexo_test::command_result made = run("cd " + quote(tree.string()) + " && 7zz a -bd " + quote(path.string()) + " .");
	ASSERT_EQ(0, made.status) << made.output;

	archive_file::ptr archive;
	ASSERT_EQ(archive_file::error::NONE, archive_file::open_7z(path.string(), archive));
	struct walked { std::string name; bool is_dir; u32 crc; };
	std::vector<walked> entries;
	for (int i = archive->first_file(); i >= 0; i = archive->next_file())
		entries.push_back({ archive->current_name(), archive->current_is_directory(), archive->current_crc() });
	ASSERT_GT(entries.size(), 3000U);

	auto name_matches = [] (const std::string &name, const std::string &query, bool partial)
	{
		if (!core_stricmp(name.c_str(), query.c_str()))
			return true;
		if (!partial || (name.size() <= query.size()))
			return false;
		// The length test above makes tail at least 1, so the character before it exists. For
		// "dir1/inner/0file1.bin" and "inner/0file1.bin" the tail starts at 21 - 16 = 5, and the
		// slash at 4 makes it a match.
		const std::size_t tail = name.size() - query.size();
		return (name[tail - 1] == '/') && !core_stricmp(name.c_str() + tail, query.c_str());
	};
	// A null query or CRC means that the condition is not asked for. The first match in directory
	// order wins, directories are skipped, and -1 means none, which are the rules the archive's
	// own searches are held to.
	auto reference = [&] (const std::string *query, const u32 *crc, bool partial)
	{
		for (std::size_t i = 0; i < entries.size(); ++i)
		{
			if (entries[i].is_dir)
				continue;
			if (crc && (entries[i].crc != *crc))
				continue;
			if (query && !name_matches(entries[i].name, *query, partial))
				continue;
			return int(i);
		}
		return -1;
	};

	for (const std::string &q : queries)
	{
		for (bool partial : { false, true })
		{
			EXPECT_EQ(reference(&q, nullptr, partial), archive->search(q, partial)) << q << " " << partial;
			const u32 crc = crc_of("content 7");
			EXPECT_EQ(reference(&q, &crc, partial), archive->search(crc, q, partial)) << q << " " << partial;
		}
	}
	// Only contents 0 to 39 exist, so the last five CRCs have to find nothing.
	for (int c = 0; c < 45; ++c)
	{
		const u32 crc = crc_of("content " + std::to_string(c));
		EXPECT_EQ(reference(nullptr, &crc, false), archive->search(crc)) << c;
	}

	// the index survives the cache
	archive.reset();
	ASSERT_EQ(archive_file::error::NONE, archive_file::open_7z(path.string(), archive));
	EXPECT_EQ(reference(&queries[5], nullptr, true), archive->search(queries[5], true));
}


TEST_F(Un7zArchiveTest, CorruptedBytesGiveErrors)
{
	// a small solid archive with a plain header and one with a packed header
	fs::remove_all(m_src);
	// The directory d is listed with empty data because it has an entry of its own that reads as
	// zero bytes. That makes five entries, the count the undamaged archive must give.
	const std::map<std::string, std::string> originals = {
		{ "a.txt", text_bytes(40) }, { "b.bin", random_bytes(100, 3) }, { "d/c.txt", "c" }, { "e.txt", "" }, { "d", "" } };
	for (const auto &[name, data] : originals)
	{
		if (name != "d")
			write_file(m_src / name, data);
	}
	for (const char *switches : { "-m0=LZMA -mhc=off", "-mf=BCJ -m0=LZMA2" })
	{
		SCOPED_TRACE(switches);
		const fs::path path = make("fuzz_source.7z", switches);
		const std::string original = read_file(path);
		// Removed once read, so that the second set of switches builds a new archive instead of
		// updating the first.
		fs::remove(path);
		ASSERT_GT(original.size(), 32U);
		const fs::path victim = m_dir / "victim.7z";

		write_file(victim, original);
		// Proves first that the checker recognises every entry of the intact archive; otherwise
		// the loops below could pass although nothing was ever read correctly.
		ASSERT_EQ(int(originals.size()), expect_errors_or_originals(victim, originals, "undamaged"));

		// The header lies at the end of the file, so every shorter prefix lacks part of it and
		// must fail to open, down to the empty file.
		for (std::size_t length = 0; length < original.size(); ++length)
		{
			write_file(victim, original.substr(0, length));
			osd_output_capture capture;
			archive_file::ptr archive;
			EXPECT_NE(archive_file::error::NONE, archive_file::open_7z(victim.string(), archive)) << length;
			archive_file::cache_clear();
		}

		for (std::size_t offset = 0; offset < original.size(); ++offset)
		{
			// The masks flip the lowest bit, the highest bit and all bits. Each damaged byte is
			// tried as it is and again with matching CRCs, which makes six archives for every
			// offset.
			for (const u8 mask : { u8(0x01), u8(0x80), u8(0xff) })
			{
				std::string damaged = original;
				damaged[offset] = char(damaged[offset] ^ mask);
				osd_output_capture capture;
				const std::string what = "offset " + std::to_string(offset) + " mask " + std::to_string(mask);
				write_file(victim, damaged);
				(void)expect_errors_or_originals(victim, originals, what);

				// the same with the header CRCs made to match, so the parser sees the damage
				fix_crcs(damaged);
				write_file(victim, damaged);
				(void)expect_errors_or_originals(victim, originals, what + " with CRCs fixed");
			}
		}
	}
}


//-------------------------------------------------
//  hand-built archives
//-------------------------------------------------

class Un7zBuiltTest : public ::testing::Test
{
protected:
	// This fixture has no check for 7zz, since its archives are built in memory; the tests also
	// run where the tool is not installed.
	void TearDown() override { archive_file::cache_clear(); }

	fs::path write(const std::string &name, const std::string &data)
	{
		const fs::path path = m_dir / name;
		write_file(path, data);
		return path;
	}

	vexo_test::temp_dir m_dir;
};

TEST_F(Un7zBuiltTest, NamesConvertFromUtf16)
{
	const std::vector<built_entry> entries = {
		{ u"", "no name" },
		{ std::u16string(u"a") + char16_t(0xd800) + u"b", "lone surrogate" },
		{ u"pair \U0001f600", "surrogate pair" },
		{ u"plain.txt", "plain" } };
	const fs::path path = write("names.7z", build_copy_archive(entries));

	archive_file::ptr archive;
	ASSERT_EQ(archive_file::error::NONE, archive_file::open_7z(path.string(), archive));
	// The lone surrogate becomes U+FFFD, and the pair becomes one four-byte character. The literal
	// is split before "b" because a hex escape would otherwise take that letter as another digit.
	const std::vector<std::string> expected = { "", "a\xef\xbf\xbd" "b", "pair \xf0\x9f\x98\x80", "plain.txt" };
	std::size_t i = 0;
	for (int index = archive->first_file(); index >= 0; index = archive->next_file(), ++i)
	{
		ASSERT_LT(i, expected.size());
		EXPECT_EQ(expected[i], archive->current_name());
		EXPECT_FALSE(archive->current_is_directory());
		EXPECT_EQ(crc_of(entries[i].data), archive->current_crc());
		archive_file::error err;
		EXPECT_EQ(entries[i].data, decompress_current(*archive, err));
		EXPECT_EQ(archive_file::error::NONE, err);
	}
	EXPECT_EQ(expected.size(), i);
	EXPECT_EQ(2, archive->search("PAIR \xf0\x9f\x98\x80", false));
}

TEST_F(Un7zBuiltTest, NotAnArchive)
{
	// At 45 bytes the text is longer than a signature header, so it is refused for its missing
	// signature and not for its length.
	const fs::path path = write("plain.7z", "this is not a 7-Zip archive at all, only text");
	osd_output_capture capture(ERRORS);
	archive_file::ptr archive;
	EXPECT_EQ(archive_file::error::FILE_ERROR, archive_file::open_7z(path.string(), archive));
	EXPECT_FALSE(archive);
	EXPECT_EQ("un7z: error opening " + path.string() + " as 7z archive (17): it is not a 7z archive (no signature at its start)\n",
			capture.text(OSD_OUTPUT_CHANNEL_ERROR));
	// searched again for the next file of a set: refused as before, said once
	EXPECT_EQ(archive_file::error::FILE_ERROR, archive_file::open_7z(path.string(), archive));
	// Counted before the missing file is tried, so the number covers just the two opens of the
	// same bad file.
	EXPECT_EQ(1U, count_of(capture.text(OSD_OUTPUT_CHANNEL_ERROR), "un7z: error opening"));
	EXPECT_EQ(archive_file::error::FILE_ERROR, archive_file::open_7z(m_dir / "missing.7z", archive));
}

TEST_F(Un7zBuiltTest, DamageIsReported)
{
	const std::string good = build_copy_archive({ { u"one", "first entry" }, { u"two", "second entry" } });

	// header CRC, data CRC, data cut short
	std::string bad_header = good;
	bad_header[bad_header.size() - 3] ^= 1;
	std::string bad_data = good;
	// Offset 34 is the third byte of "first entry". The second entry starts at 32 + 11 = 43, and
	// the Copy coder does not spread damage, so it must still read correctly from the same block.
	bad_data[32 + 2] ^= 1;

	osd_output_capture capture(ERRORS);
	archive_file::ptr archive;
	EXPECT_EQ(archive_file::error::FILE_ERROR, archive_file::open_7z(write("h.7z", bad_header).string(), archive));
	EXPECT_NE(std::string::npos, capture.text(OSD_OUTPUT_CHANNEL_ERROR).find("(3): a checksum does not match its data\n"));
	EXPECT_EQ(archive_file::error::FILE_TRUNCATED, archive_file::open_7z(write("t.7z", good.substr(0, good.size() - 1)).string(), archive));

	ASSERT_EQ(archive_file::error::NONE, archive_file::open_7z(write("d.7z", bad_data).string(), archive));
	ASSERT_EQ(0, archive->search("one", false));
	archive_file::error err;
	decompress_current(*archive, err);
	EXPECT_EQ(archive_file::error::DECOMPRESS_ERROR, err);
	ASSERT_EQ(1, archive->search("two", false));
	EXPECT_EQ("second entry", decompress_current(*archive, err));
	EXPECT_EQ(archive_file::error::NONE, err);
}

// A count far beyond what the header holds is refused before anything is
// sized by it.
TEST_F(Un7zBuiltTest, HugeCountsRefused)
{
	const std::string good = build_copy_archive({ { u"one", "first entry" } });
	// The signature header takes 32 bytes and "first entry" takes 11, so the header starts at byte
	// 43.
	const std::size_t header = 32 + 11;
	// Finds the end of the stream information followed by the files section with its count of one.
	// The count is the third byte of this pattern, hence the files + 2 below.
	const std::size_t files = good.find(std::string("\x00\x05\x01\x11", 4), header);
	ASSERT_NE(std::string::npos, files);

	struct patch { std::size_t offset; std::string bytes; };
	const std::vector<patch> patches = {
		{ files + 2, std::string("\xfe\xff\xff\xff\xff\xff\xff\x0f", 8) },   // entries
		{ header + 4, std::string("\xf0\xff\xff\xff\x0f", 5) } };              // pack streams
	for (const patch &p : patches)
	{
		// One count byte is replaced by a longer number, 2^52 - 1 entries or 268435455 pack
		// streams. The header grows by that, so fix_crcs has to renew its size as well as the CRCs
		// for the parser to get as far as the count.
		std::string damaged = good.substr(0, p.offset) + p.bytes + good.substr(p.offset + 1);
		fix_crcs(damaged, true);
		osd_output_capture capture(ERRORS);
		archive_file::ptr archive;
		EXPECT_EQ(archive_file::error::FILE_ERROR, archive_file::open_7z(write("huge.7z", damaged).string(), archive)) << p.offset;
		EXPECT_NE(std::string::npos, capture.text(OSD_OUTPUT_CHANNEL_ERROR).find("(16): its header is damaged\n")) << capture.text(OSD_OUTPUT_CHANNEL_ERROR);
		archive_file::cache_clear();
	}
}

// An entry longer than its block's packed bytes could ever decode to is
// refused before a buffer is sized by it: the caller asks first, and a
// decompress given only a few bytes writes none of them.
TEST_F(Un7zBuiltTest, LengthsBeyondThePackedDataAreRefused)
{
	const std::string good = build_copy_archive({ { u"one", "first entry" } });
	const std::string coder("\x0b\x01\x00\x01\x01\x00\x0c", 7);
	// The byte after this pattern is the block's unpacked size, 11. With a single entry no
	// separate length is stored, so changing the block's size also changes the length the entry
	// declares.
	const std::size_t size_at = good.find(coder) + coder.size();
	ASSERT_NE(std::string::npos, good.find(coder));
	// The first value lies just under the 32-bit limit. The second is 196608 bytes for 11 packed
	// ones, a modest size that must be refused as impossible all the same.
	for (const u64 declared : { u64(0xfffffff0), u64(11) * 16'384 + 16'384 })
	{
		SCOPED_TRACE(declared);
		std::string lying;
		put_number(lying, declared);
		lying = good.substr(0, size_at) + lying + good.substr(size_at + 1);
		fix_crcs(lying, true);
		archive_file::ptr archive;
		ASSERT_EQ(archive_file::error::NONE, archive_file::open_7z(write("lying.7z", lying).string(), archive));
		ASSERT_EQ(0, archive->search("one", false));
		EXPECT_EQ(declared, archive->current_uncompressed_length());
		EXPECT_FALSE(archive->current_length_possible());
		std::string buffer(64, 'x');
		osd_output_capture capture(ERRORS);
		// The call claims the full declared size for a buffer of 64 bytes, so the refusal must
		// come before the first byte is written. The unchanged 'x' bytes confirm it.
		EXPECT_EQ(archive_file::error::FILE_CORRUPT, archive->decompress(buffer.data(), u32(declared)));
		EXPECT_EQ(std::string(64, 'x'), buffer);
		EXPECT_NE(std::string::npos, capture.text(OSD_OUTPUT_CHANNEL_ERROR).find("declares " + std::to_string(declared) + " bytes")) << capture.text(OSD_OUTPUT_CHANNEL_ERROR);
		archive_file::cache_clear();
	}

	archive_file::ptr archive;
	ASSERT_EQ(archive_file::error::NONE, archive_file::open_7z(write("honest.7z", good).string(), archive));
	ASSERT_EQ(0, archive->search("one", false));
	EXPECT_TRUE(archive->current_length_possible());
}

// One empty file named a/a/.../x, 256 KB of name, beside one whose name is as
// long without a slash: indexing every tail of the deep name costs time and
// memory as the plain one does, where a key for each tail took the square.
TEST_F(Un7zBuiltTest, DeepNamesIndexInTheirLength)
{
	constexpr std::size_t DEPTH = 131072;
	// Both names come to 2 * 131072 + 1 = 262145 units, so they differ only in having slashes and
	// their costs can be compared directly.
	std::u16string deep, plain(2 * DEPTH, u'a');
	for (std::size_t i = 0; i < DEPTH; ++i)
		deep += u"a/";
	deep += u'x';
	plain += u'x';
	struct row { const char *what; std::u16string name; int tail_found; std::size_t held; double seconds; };
	row rows[] = { { "plain", plain, -1, 0, 0 }, { "deep", deep, 0, 0, 0 } };
	for (row &r : rows)
	{
		const fs::path path = write(std::string(r.what) + ".7z", build_copy_archive({ { r.name, "" } }));
		// Taken before the open, while the second reading is made with the archive still open
		// after its searches, so that the index is part of the difference.
		const std::size_t before = vexo_test::memory_held();
		const auto start = std::chrono::steady_clock::now();
		archive_file::ptr archive;
		ASSERT_EQ(archive_file::error::NONE, archive_file::open_7z(path.string(), archive)) << r.what;
		EXPECT_EQ(r.tail_found, archive->search("a/A/x", true)) << r.what;
		EXPECT_EQ(0, archive->search(std::string(r.name.begin(), r.name.end()), false)) << r.what;
		// No name ends in a slash, so this tail must fail for both, although the deep name holds
		// many slashes.
		EXPECT_EQ(-1, archive->search("a/x/", true)) << r.what;
		r.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
		// The smaller of the two readings is subtracted, so memory that shrank in the meantime
		// gives zero and not a huge unsigned number.
		r.held = vexo_test::memory_held() - std::min(before, vexo_test::memory_held());
		archive.reset();
		archive_file::cache_clear();
	}
	// 16 bytes of index for each tail beside the names themselves
	EXPECT_LT(rows[1].held, rows[0].held + (32 * DEPTH) + (1 << 20));
	// The added second keeps timing noise from failing the test when the plain name takes almost
	// no time.
	EXPECT_LT(rows[1].seconds, (4 * rows[0].seconds) + 1.0);
}

} // namespace un7z_checks
} // anonymous namespace

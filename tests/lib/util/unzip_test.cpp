#include "unzip.h"

#include "corestr.h"
#include "hashing.h"

#include "osd_output_capture.h"
#include "test_command.h"
#include "test_memory.h"
#include "test_tempdir.h"
#include "unzip_test_fixtures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>

namespace {
namespace unzip_checks {

using util::archive_file;
using error = util::archive_file::error;
using bytes = std::vector<u8>;
using vexo_test::quote;
using vexo_test::run_command;
using vexo_test::temp_dir;

bytes read_file(const std::string &path)
{
	std::ifstream in(path, std::ios::binary);
	return bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void write_file(const std::string &path, const void *data, std::size_t length)
{
	std::ofstream(path, std::ios::binary | std::ios::trunc).write(static_cast<const char *>(data), std::streamsize(length));
}

void write_file(const std::string &path, const std::string &text)
{
	write_file(path, text.data(), text.size());
}

u32 crc_of(const void *data, std::size_t length)
{
	util::crc32_creator crc;
	crc.append(data, length);
	return crc.finish();
}

// What unzip's own listing says of one central directory record.
struct listed_entry
{
	std::string name;       // as stored, a directory with its slash
	u32 crc = 0;
	u64 compressed = 0;
	u64 uncompressed = 0;
	std::string method;
	std::string dos_time;   // "2019 Jul 14 13:45:30"
};

std::string after_colon(const std::string &line)
{
	const std::size_t colon = line.find(':');
	std::string value = line.substr(colon + 1);
	strtrimspace(value);
	return value;
}

std::vector<listed_entry> zipinfo(const std::string &zip)
{
	std::vector<listed_entry> entries;
	std::istringstream in(run_command("unzip -Z -v " + quote(zip)));
	std::string line;
	bool want_name = false;
	while (std::getline(in, line))
	{
		if (line.starts_with("Central directory entry #"))
		{
			entries.emplace_back();
			want_name = true;
			continue;
		}
		if (entries.empty())
			continue;
		listed_entry &e = entries.back();
		if (want_name)
		{
			// zipinfo notes gaps between entries before the name
			if (line.find("bytes preceding this file") != std::string::npos)
				continue;
			if (line.starts_with("  ") && (line.find_first_not_of(' ') != std::string::npos))
			{
				e.name = line.substr(2);
				want_name = false;
			}
			continue;
		}
		if (line.find("32-bit CRC value (hex):") != std::string::npos)
			e.crc = u32(std::stoul(after_colon(line), nullptr, 16));
		else if (line.find("  compressed size:") != std::string::npos)
			e.compressed = std::stoull(after_colon(line));
		else if (line.find("uncompressed size:") != std::string::npos)
			e.uncompressed = std::stoull(after_colon(line));
		else if (line.find("compression method:") != std::string::npos)
			e.method = after_colon(line);
		else if (line.find("file last modified on (DOS date/time):") != std::string::npos)
		{
			e.dos_time = line.substr(line.find("):") + 2);
			strtrimspace(e.dos_time);
		}
	}
	return entries;
}

// This host's unzip has no LZMA; 7-Zip extracts those entries instead.
std::string extracted_by_tool(const std::string &zip, const std::string &name, const std::string &method)
{
	if (method == "LZMA-ed")
		return run_command("7zz e -so " + quote(zip) + " " + quote(name) + " 2>/dev/null");
	return run_command("unzip -p " + quote(zip) + " " + quote(name));
}

std::string local_time_text(std::chrono::system_clock::time_point when)
{
	const std::time_t seconds = std::chrono::system_clock::to_time_t(when);
	std::tm broken;
	localtime_r(&seconds, &broken);
	char text[64];
	std::strftime(text, sizeof(text), "%Y %b %d %H:%M:%S", &broken);
	return text;
}

// The current entry's bytes, or empty with the error.
error extract(archive_file &zip, bytes &data)
{
	data.assign(std::size_t(zip.current_uncompressed_length()), 0);
	return zip.decompress(data.data(), u32(data.size()));
}

std::string as_string(const bytes &data)
{
	return std::string(data.begin(), data.end());
}

void set_mtime(const std::string &path, std::time_t seconds, long nanoseconds)
{
	const timespec times[2] = { { seconds, nanoseconds }, { seconds, nanoseconds } };
	ASSERT_EQ(0, ::utimensat(AT_FDCWD, path.c_str(), times, 0)) << path;
}

std::chrono::system_clock::time_point mtime_of(const std::string &path)
{
	struct stat st;
	if (::stat(path.c_str(), &st) != 0)
		return {};
	return std::chrono::system_clock::time_point(std::chrono::seconds(st.st_mtim.tv_sec) + std::chrono::nanoseconds(st.st_mtim.tv_nsec));
}


//**************************************************************************
//  ARCHIVES MADE BY REAL TOOLS
//**************************************************************************

struct tool_case
{
	const char *label;
	const char *command;        // run in the source directory, writes ../out.zip
	bool ntfs_times;
	bool zip64;
};

class UnzipToolArchives : public ::testing::TestWithParam<tool_case>
{
protected:
	void SetUp() override
	{
		archive_file::cache_clear();
		const std::string src = m_dir / "src";
		std::filesystem::create_directories(src + "/sub/dir");
		std::filesystem::create_directories(src + "/emptydir");
		// numbers compress well; base64 of random bytes compresses to about
		// three quarters, so it stays well over 16 KiB compressed
		run_command("seq 1 30000 > " + quote(src + "/text.txt"));
		// seeded, so that a failure replays with the same archive
		const std::string random_bytes = "python3 -c 'import random, sys; sys.stdout.buffer.write(random.Random(int(sys.argv[1])).randbytes(int(sys.argv[2])))'";
		run_command(random_bytes + " 1 60000 | base64 > " + quote(src + "/random.b64"));
		run_command(random_bytes + " 2 5000 > " + quote(src + "/random.bin"));
		write_file(src + "/empty.txt", std::string());
		write_file(src + "/sub/dir/nested.txt", std::string("nested\n"));
		long ns = 123'456'700;
		for (const char *name : { "text.txt", "random.b64", "random.bin", "empty.txt", "sub/dir/nested.txt" })
		{
			set_mtime(src + "/" + name, 1'600'000'000 + ns / 1000, ns);
			ns += 100'000'300;
		}
		run_command(std::string("cd ") + quote(src) + " && " + GetParam().command + " >/dev/null 2>&1");
		m_zip = m_dir / "out.zip";
		ASSERT_TRUE(std::filesystem::exists(m_zip)) << GetParam().command;
	}

	temp_dir m_dir;
	std::string m_zip;
};

TEST_P(UnzipToolArchives, EntriesMatchUnzip)
{
	const std::vector<listed_entry> expected = zipinfo(m_zip);
	ASSERT_GE(expected.size(), 7U);

	osd_output_capture capture;
	archive_file::ptr zip;
	ASSERT_EQ(error::NONE, archive_file::open_zip(m_zip, zip));
	EXPECT_EQ(GetParam().zip64, capture.text(OSD_OUTPUT_CHANNEL_VERBOSE).find("unzip: found " + m_zip + " ZIP64 ECD\n") != std::string::npos);

	std::size_t index = 0;
	for (int found = zip->first_file(); found == 0; found = zip->next_file(), ++index)
	{
		ASSERT_LT(index, expected.size());
		const listed_entry &e = expected[index];
		const bool is_dir = e.name.ends_with('/');
		SCOPED_TRACE(e.name);
		EXPECT_EQ(is_dir ? e.name.substr(0, e.name.size() - 1) : e.name, zip->current_name());
		EXPECT_EQ(is_dir, zip->current_is_directory());
		EXPECT_EQ(e.crc, zip->current_crc());
		EXPECT_EQ(e.uncompressed, zip->current_uncompressed_length());
		if (is_dir)
			continue;

		bytes data;
		ASSERT_EQ(error::NONE, extract(*zip, data));
		EXPECT_TRUE(as_string(data) == extracted_by_tool(m_zip, e.name, e.method));

		if (GetParam().ntfs_times)
		{
			EXPECT_EQ(mtime_of(m_dir / ("src/" + e.name)), zip->current_last_modified());
		}
		else
		{
			EXPECT_EQ(e.dos_time, local_time_text(zip->current_last_modified()));
		}
	}
	EXPECT_EQ(expected.size(), index);
	EXPECT_EQ(0, capture.count(OSD_OUTPUT_CHANNEL_ERROR)) << capture.text(OSD_OUTPUT_CHANNEL_ERROR);
}

// An LZMA entry compressed past one 16 KiB read decodes in one piece.
TEST_P(UnzipToolArchives, LargeEntriesFoundByName)
{
	const std::vector<listed_entry> expected = zipinfo(m_zip);
	archive_file::ptr zip;
	ASSERT_EQ(error::NONE, archive_file::open_zip(m_zip, zip));
	for (const char *name : { "random.b64", "text.txt" })
	{
		const auto e = std::find_if(expected.begin(), expected.end(), [name] (const listed_entry &l) { return l.name == name; });
		ASSERT_NE(expected.end(), e);
		if (GetParam().ntfs_times)
		{
			EXPECT_EQ("LZMA-ed", e->method);
		}
		if (std::string(name) == "random.b64")
		{
			EXPECT_GT(e->compressed, 16'384U);
		}

		ASSERT_EQ(0, zip->search(e->crc, name, false));
		bytes data;
		ASSERT_EQ(error::NONE, extract(*zip, data));
		EXPECT_TRUE(as_string(data) == as_string(read_file(m_dir / ("src/" + std::string(name)))));
	}
}

const tool_case TOOL_CASES[] = {
	{ "Stored", "zip -q -r -0 ../out.zip text.txt random.b64 random.bin empty.txt sub emptydir", false, false },
	{ "Deflate", "zip -q -r -9 ../out.zip text.txt random.b64 random.bin empty.txt sub emptydir", false, false },
	{ "Zip64", "zip -q -r -fz ../out.zip text.txt random.b64 random.bin empty.txt sub emptydir", false, true },
	{ "Lzma", "7zz a -tzip -mm=LZMA -mtc=on ../out.zip text.txt random.b64 random.bin empty.txt sub emptydir", true, false },
};

INSTANTIATE_TEST_SUITE_P(, UnzipToolArchives, ::testing::ValuesIn(TOOL_CASES),
		[] (const ::testing::TestParamInfo<tool_case> &info) { return std::string(info.param.label); });

TEST(UnzipToolRefusals, EncryptedAndBzip2EntriesAreUnsupported)
{
	temp_dir dir;
	std::string secret;
	for (int i = 0; i < 200; ++i)
		secret += "not for you\n";
	write_file(dir / "secret.txt", secret);
	run_command("cd " + quote(dir.path()) + " && zip -q -P secret enc.zip secret.txt && zip -q -Z bzip2 bz.zip secret.txt");

	const struct { const char *zip; const char *message; } cases[] = {
		{ "enc.zip", "unzip: secret.txt in %s is encrypted\n" },
		{ "bz.zip", "unzip: secret.txt in %s uses unsupported compression method 12\n" },
	};
	for (const auto &c : cases)
	{
		const std::string path = dir / c.zip;
		archive_file::ptr zip;
		ASSERT_EQ(error::NONE, archive_file::open_zip(path, zip)) << c.zip;
		ASSERT_EQ(0, zip->search("secret.txt", false));
		osd_output_capture capture;
		bytes data;
		EXPECT_EQ(error::UNSUPPORTED, extract(*zip, data));
		EXPECT_EQ(util::string_format(c.message, path), capture.text(OSD_OUTPUT_CHANNEL_ERROR));
	}
}


//**************************************************************************
//  HAND-BUILT ARCHIVES
//**************************************************************************

const std::string FIXTURE_TEXT = [] ()
{
	std::string text;
	for (int i = 0; i < 20; ++i)
		text += "The quick brown fox jumps over the lazy dog.\n";
	return text;
}();

class UnzipEdgeCases : public ::testing::Test
{
protected:
	static void SetUpTestSuite()
	{
		s_dir = std::make_unique<temp_dir>();
		const std::string script = *s_dir / "fixtures.py";
		write_file(script, unzip_test::FIXTURE_SCRIPT);
		run_command("python3 " + quote(script) + " " + quote(s_dir->path()));
	}

	static void TearDownTestSuite()
	{
		archive_file::cache_clear();
		s_dir.reset();
	}

	void SetUp() override
	{
		archive_file::cache_clear();
	}

	static std::string path(const std::string &name) { return *s_dir / name; }

	static archive_file::ptr open(const std::string &name)
	{
		archive_file::ptr zip;
		EXPECT_EQ(error::NONE, archive_file::open_zip(path(name), zip)) << name;
		return zip;
	}

	static std::unique_ptr<temp_dir> s_dir;
};

std::unique_ptr<temp_dir> UnzipEdgeCases::s_dir;

TEST_F(UnzipEdgeCases, OpenFailures)
{
	const struct { const char *file; error result; const char *message; } cases[] = {
		{ "tiny.bin", error::BAD_SIGNATURE, "unzip: %s: no end-of-central-directory record: not a zip file or truncated\n" },
		{ "empty.bin", error::BAD_SIGNATURE, "unzip: %s: no end-of-central-directory record: not a zip file or truncated\n" },
		{ "far_ecd.zip", error::BAD_SIGNATURE, "unzip: %s: no end-of-central-directory record in its last 64 KiB: not a zip file or truncated\n" },
		{ "cd_beyond.zip", error::FILE_TRUNCATED, "unzip: %s: the central directory runs past the end of the file: truncated\n" },
		{ "zip64_huge_cd.zip", error::FILE_TRUNCATED, "unzip: %s: the central directory runs past the end of the file: truncated\n" },
		{ "zip64_small.zip", error::UNSUPPORTED, "unzip: %s ZIP64 ECD appears to be too small\n" },
		{ "zip64_version.zip", error::UNSUPPORTED, "unzip: %s ZIP64 ECD requires unsupported version 6.4\n" },
		{ "missing.zip", error::FILE_ERROR, "" },
	};
	for (const auto &c : cases)
	{
		SCOPED_TRACE(c.file);
		osd_output_capture capture;
		archive_file::ptr zip;
		EXPECT_EQ(c.result, archive_file::open_zip(path(c.file), zip));
		EXPECT_FALSE(zip);
		EXPECT_EQ(util::string_format(c.message, path(c.file)), capture.text(OSD_OUTPUT_CHANNEL_ERROR));
	}
}

// An end record whose directory offset lies past the file is read as the
// directory that stands right before it, whole, as unzip reads it.
TEST_F(UnzipEdgeCases, ADirectoryOffsetPastTheEndIsSoughtBeforeTheEndRecord)
{
	osd_output_capture capture;
	archive_file::ptr zip = open("cd_offset_beyond.zip");
	ASSERT_TRUE(zip);
	ASSERT_EQ(0, zip->search("a.txt", false));
	std::vector<u8> data(zip->current_uncompressed_length());
	EXPECT_EQ(error::NONE, zip->decompress(data.data(), u32(data.size())));
	EXPECT_EQ("", capture.text(OSD_OUTPUT_CHANNEL_ERROR));
}

TEST_F(UnzipEdgeCases, EcdSearchSkipsRecordsThatDoNotFit)
{
	// fake_ecd.zip's comment holds an ECD whose own comment runs past the
	// end; mid_ecd.zip's real ECD sits 40 KiB from the end
	for (const char *file : { "fake_ecd.zip", "mid_ecd.zip", "zip64_ok.zip" })
	{
		SCOPED_TRACE(file);
		osd_output_capture capture;
		archive_file::ptr zip = open(file);
		ASSERT_TRUE(zip);
		ASSERT_EQ(0, zip->first_file());
		EXPECT_EQ("a.txt", zip->current_name());
		bytes data;
		ASSERT_EQ(error::NONE, extract(*zip, data));
		EXPECT_EQ(FIXTURE_TEXT, as_string(data));
		EXPECT_EQ(std::string(file) == "zip64_ok.zip", capture.text(OSD_OUTPUT_CHANNEL_VERBOSE).find("unzip: found " + path(file) + " ZIP64 ECD\n") != std::string::npos);
	}
}

TEST_F(UnzipEdgeCases, ExtraFields)
{
	archive_file::ptr zip = open("unicode.zip");
	ASSERT_TRUE(zip);
	// a matching Unicode path replaces the name; a wrong CRC or a name that
	// is already UTF-8 keeps the stored one
	const std::string expected[] = { "café.txt", "bad\x82.txt", "flag.txt" };
	int found = zip->first_file();
	for (const std::string &name : expected)
	{
		ASSERT_EQ(0, found);
		EXPECT_EQ(name, zip->current_name());
		found = zip->next_file();
	}
	EXPECT_EQ(-1, found);

	zip = open("zip64_fields.zip");
	ASSERT_TRUE(zip);
	ASSERT_EQ(0, zip->first_file());
	EXPECT_EQ("short.bin", zip->current_name());
	EXPECT_EQ(0xffffffffU, zip->current_uncompressed_length()) << "a block too short for its fields is ignored";
	ASSERT_EQ(0, zip->next_file());
	EXPECT_EQ("full.bin", zip->current_name());
	EXPECT_EQ(FIXTURE_TEXT.size(), zip->current_uncompressed_length());
	bytes data;
	ASSERT_EQ(error::NONE, extract(*zip, data));
	EXPECT_EQ(FIXTURE_TEXT, as_string(data));

	zip = open("checks.zip");
	ASSERT_TRUE(zip);
	ASSERT_EQ(0, zip->search("ntfs.bin", false));
	using namespace std::chrono;
	using ntfs_ticks = duration<s64, std::ratio<1, 10'000'000> >;
	const ntfs_ticks ticks(132'000'000'000'000'000LL + 1'234'567);
	const ntfs_ticks unix_epoch = duration_cast<ntfs_ticks>(sys_days(year(1970) / 1 / 1) - sys_days(year(1601) / 1 / 1));
	EXPECT_EQ(system_clock::time_point(duration_cast<nanoseconds>(ticks - unix_epoch)), zip->current_last_modified());

	ASSERT_EQ(0, zip->search("v63.bin", false));
	std::tm broken{};
	broken.tm_year = 2019 - 1900;
	broken.tm_mon = 6;
	broken.tm_mday = 14;
	broken.tm_hour = 13;
	broken.tm_min = 45;
	broken.tm_sec = 30;
	broken.tm_isdst = -1;
	EXPECT_EQ(system_clock::from_time_t(std::mktime(&broken)), zip->current_last_modified());
}

TEST_F(UnzipEdgeCases, DecompressResults)
{
	const std::string zip_path = path("checks.zip");
	const u32 text_crc = crc_of(FIXTURE_TEXT.data(), FIXTURE_TEXT.size());
	const struct { const char *name; error result; std::string message; } cases[] = {
		{ "v64.bin", error::UNSUPPORTED, "unzip: v64.bin in %s requires unsupported version 6.4\n" },
		{ "v63.bin", error::NONE, "" },
		{ "badcrc_stored.bin", error::FILE_CORRUPT, util::string_format("unzip: badcrc_stored.bin in %%s has a CRC mismatch (expected %08x, got %08x)\n", text_crc ^ 1, text_crc) },
		{ "badcrc_deflate.bin", error::FILE_CORRUPT, util::string_format("unzip: badcrc_deflate.bin in %%s has a CRC mismatch (expected %08x, got %08x)\n", text_crc ^ 0x80000000, text_crc) },
		{ "stored_longer.bin", error::DECOMPRESS_ERROR, "*" },
		{ "stored_shorter.bin", error::DECOMPRESS_ERROR, "*" },
		{ "other_disk.bin", error::UNSUPPORTED, "unzip: other_disk.bin does not reside in segment %s\n" },
		{ "patch.bin", error::UNSUPPORTED, "unzip: patch.bin in %s is compressed patch data\n" },
		{ "strong.bin", error::UNSUPPORTED, "unzip: strong.bin in %s is encrypted\n" },
		{ "deflate.bin", error::NONE, "" },
		{ "ntfs.bin", error::NONE, "" },
	};
	archive_file::ptr zip = open("checks.zip");
	ASSERT_TRUE(zip);
	for (const auto &c : cases)
	{
		SCOPED_TRACE(c.name);
		ASSERT_EQ(0, zip->search(c.name, false));
		// guard bytes after the entry show any write past the buffer
		const std::size_t length = std::size_t(zip->current_uncompressed_length());
		bytes buffer(length + 64, 0xa5);
		osd_output_capture capture;
		EXPECT_EQ(c.result, zip->decompress(buffer.data(), u32(length)));
		EXPECT_TRUE(std::all_of(buffer.begin() + length, buffer.end(), [] (u8 b) { return b == 0xa5; }));
		const std::string errors = capture.text(OSD_OUTPUT_CHANNEL_ERROR);
		if (c.message == "*")
		{
			EXPECT_TRUE(errors.starts_with("unzip: ") && errors.ends_with("\n")) << errors;
		}
		else
		{
			EXPECT_EQ(util::string_format(c.message, zip_path), errors);
		}
		if (c.result == error::NONE)
		{
			EXPECT_EQ(FIXTURE_TEXT, std::string(buffer.begin(), buffer.begin() + length));
		}
	}

	for (const char *name : { "empty.bin", "empty_deflate.bin" })
	{
		ASSERT_EQ(0, zip->search(name, false)) << name;
		EXPECT_EQ(error::NONE, zip->decompress(nullptr, 0)) << name;
	}
}

// A length no data of the entry could decode to is refused before any buffer
// is sized by it; entries whose data overlap are refused, as each would
// decode the shared stream again. Only a few bytes of buffer are ever given:
// a refusal must come before anything is written.
TEST_F(UnzipEdgeCases, LyingSizesAndSharedData)
{
	const struct { const char *archive, *name; bool possible; error result; const char *message; } cases[] = {
		{ "lying.zip", "deflate_huge.bin", false, error::FILE_CORRUPT, "declares 4294967280 bytes, more than its " },
		{ "lying.zip", "stored_huge.bin", false, error::DECOMPRESS_ERROR, "has differing compressed and uncompressed lengths" },
		{ "lying.zip", "zip64_huge.bin", false, error::FILE_CORRUPT, "declares 4294967294 bytes, more than its " },
		{ "lying.zip", "lzma_huge.bin", false, error::FILE_CORRUPT, "declares 4294967280 bytes, more than its " },
		{ "lying.zip", "packed_beyond.bin", false, error::FILE_CORRUPT, "declares 900 bytes, more than its 2147483632 bytes" },
		{ "lying.zip", "dense.bin", true, error::NONE, "" },
		{ "shared.zip", "one.bin", true, error::FILE_CORRUPT, "the data of one.bin overlaps another entry's" },
		{ "shared.zip", "two.bin", true, error::FILE_CORRUPT, "the data of two.bin overlaps another entry's" },
		{ "shared.zip", "long.bin", true, error::FILE_CORRUPT, "the data of long.bin overlaps another entry's" },
		{ "shared.zip", "after.bin", true, error::NONE, "" },
	};
	for (const auto &c : cases)
	{
		SCOPED_TRACE(c.name);
		archive_file::ptr zip = open(c.archive);
		ASSERT_TRUE(zip);
		ASSERT_EQ(0, zip->search(c.name, false));
		EXPECT_EQ(c.possible, zip->current_length_possible());
		const u64 length = zip->current_uncompressed_length();
		bytes buffer(c.possible ? std::size_t(length) : 64, 0xa5);
		osd_output_capture capture;
		EXPECT_EQ(c.result, zip->decompress(buffer.data(), u32(length)));
		const std::string errors = capture.text(OSD_OUTPUT_CHANNEL_ERROR);
		EXPECT_NE(std::string::npos, errors.find(c.message)) << errors;
		if (!c.possible)
		{
			EXPECT_TRUE(std::all_of(buffer.begin(), buffer.end(), [] (u8 b) { return b == 0xa5; }));
		}
	}
}

TEST_F(UnzipEdgeCases, BufferSizes)
{
	archive_file::ptr zip = open("checks.zip");
	ASSERT_TRUE(zip);
	const std::string zip_path = path("checks.zip");
	for (const char *name : { "v63.bin", "deflate.bin" })
	{
		SCOPED_TRACE(name);
		ASSERT_EQ(0, zip->search(name, false));
		bytes buffer(FIXTURE_TEXT.size() + 1);
		osd_output_capture capture;
		EXPECT_EQ(error::BUFFER_TOO_SMALL, zip->decompress(buffer.data(), u32(FIXTURE_TEXT.size() - 1)));
		EXPECT_EQ(util::string_format("unzip: buffer too small to decompress %s from %s\n", name, zip_path), capture.text(OSD_OUTPUT_CHANNEL_ERROR));
	}

	// deflate must fill the buffer exactly; stored data does not care
	ASSERT_EQ(0, zip->search("deflate.bin", false));
	bytes buffer(FIXTURE_TEXT.size() + 1);
	osd_output_capture capture;
	EXPECT_EQ(error::DECOMPRESS_ERROR, zip->decompress(buffer.data(), u32(buffer.size())));
	EXPECT_EQ(util::string_format("unzip: inflation of deflate.bin from %s doesn't appear to have completed correctly\n", zip_path), capture.text(OSD_OUTPUT_CHANNEL_ERROR));
	ASSERT_EQ(0, zip->search("v63.bin", false));
	EXPECT_EQ(error::NONE, zip->decompress(buffer.data(), u32(buffer.size())));
}

TEST_F(UnzipEdgeCases, DecompressBeforeAnyEntryIsAnError)
{
	archive_file::ptr zip = open("checks.zip");
	ASSERT_TRUE(zip);
	osd_output_capture capture;
	bytes buffer(4096);
	EXPECT_EQ(error::FILE_ERROR, zip->decompress(buffer.data(), u32(buffer.size())));
	EXPECT_EQ(1, capture.count(OSD_OUTPUT_CHANNEL_ERROR));
	EXPECT_EQ(0U, zip->current_crc());
}

TEST_F(UnzipEdgeCases, SearchesByNameAndCrc)
{
	archive_file::ptr zip = open("names.zip");
	ASSERT_TRUE(zip);

	// the listing sees the directory, without its slash
	std::vector<std::pair<std::string, bool> > listing;
	for (int found = zip->first_file(); found == 0; found = zip->next_file())
		listing.emplace_back(zip->current_name(), zip->current_is_directory());
	const std::vector<std::pair<std::string, bool> > expected_listing = {
		{ "seta.bin", false }, { "set/a.bin", false }, { "roms", true }, { "A.Bin", false }, { "x/set/a.bin", false }, { "empty.dat", false } };
	EXPECT_EQ(expected_listing, listing);

	const u32 set_a = crc_of("set/a", 5);
	const struct { u32 crc; const char *name; bool by_crc, by_name, partial; const char *found; } cases[] = {
		{ 0, "a.bin", false, true, true, "set/a.bin" },
		{ 0, "a.bin", false, true, false, "A.Bin" },
		{ 0, "SET/A.BIN", false, true, false, "set/a.bin" },
		{ 0, "set/a.bin", false, true, true, "set/a.bin" },
		{ 0, "t/a.bin", false, true, true, nullptr },
		{ 0, "roms", false, true, false, nullptr },
		{ 0, "roms", false, true, true, nullptr },
		{ 0, "", false, false, false, "empty.dat" },            // CRC 0: the directory is skipped
		{ set_a, "", true, false, false, "set/a.bin" },
		{ set_a, "x/set/a.bin", true, true, false, "x/set/a.bin" },
		{ set_a, "A.BIN", true, true, false, nullptr },
		{ set_a, "a.bin", true, true, true, "set/a.bin" },
		{ 0x12345678, "", true, false, false, nullptr },
	};
	for (const auto &c : cases)
	{
		SCOPED_TRACE(std::string(c.name) + (c.partial ? " partial" : ""));
		const int result = (c.by_crc && c.by_name) ? zip->search(c.crc, c.name, c.partial) : c.by_name ? zip->search(c.name, c.partial) : zip->search(c.crc);
		if (c.found)
		{
			ASSERT_EQ(0, result);
			EXPECT_EQ(c.found, zip->current_name());
			EXPECT_FALSE(zip->current_is_directory());
		}
		else
		{
			// the walk ran to the end: the last record, and nothing after it
			ASSERT_EQ(-1, result);
			EXPECT_EQ("empty.dat", zip->current_name());
			EXPECT_EQ(-1, zip->next_file());
		}
	}

	// a search leaves the walk just after the entry it found
	ASSERT_EQ(0, zip->search("set/a.bin", false));
	ASSERT_EQ(0, zip->next_file());
	EXPECT_EQ("roms", zip->current_name());
	EXPECT_TRUE(zip->current_is_directory());
}

// Sixteen entries of 65,000-character names a/a/.../xN beside sixteen as
// long without a slash: indexing every tail of the deep names costs time and
// memory as the plain ones do, where hashing each tail anew took the square.
TEST_F(UnzipEdgeCases, DeepNamesIndexInTheirLength)
{
	temp_dir dir;
	struct row { const char *what; const char *part; int found; std::size_t held; double seconds; };
	row rows[] = { { "plain", "aa", -1, 0, 0 }, { "deep", "a/", 0, 0, 0 } };
	for (row &r : rows)
	{
		const std::string zip_path = dir / (std::string(r.what) + ".zip");
		run_command("python3 -c " + quote(
			"import zipfile, sys\n"
			"z = zipfile.ZipFile(sys.argv[1], 'w')\n"
			"for i in range(16):\n"
			"    z.writestr(sys.argv[2] * 32495 + 'x%d' % i, b'')\n"
			"z.close()\n") + " " + quote(zip_path) + " " + quote(r.part));
		const std::size_t before = vexo_test::memory_held();
		const auto start = std::chrono::steady_clock::now();
		archive_file::ptr zip;
		ASSERT_EQ(error::NONE, archive_file::open_zip(zip_path, zip)) << r.what;
		EXPECT_EQ(r.found, zip->search("A/x15", true)) << r.what;
		std::string name;
		for (int i = 0; i < 32495; ++i)
			name += r.part;
		EXPECT_EQ(0, zip->search(name + "x3", false)) << r.what;
		EXPECT_EQ("x3", zip->current_name().substr(name.size())) << r.what;
		r.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
		r.held = vexo_test::memory_held() - std::min(before, vexo_test::memory_held());
		zip.reset();
		archive_file::cache_clear();
	}
	// 16 bytes of index for each tail
	EXPECT_LT(rows[1].held, rows[0].held + (16 * 16 * 32495 * 2) + (1 << 20));
	EXPECT_LT(rows[1].seconds, (4 * rows[0].seconds) + 1.0);
}

// Reference answers come from walking the listing with the matching rules.
TEST_F(UnzipEdgeCases, IndexedSearchesAgreeWithTheListing)
{
	temp_dir dir;
	const std::string zip_path = dir / "many.zip";
	run_command("python3 -c " + quote(
		"import zipfile, sys\n"
		"z = zipfile.ZipFile(sys.argv[1], 'w')\n"
		"for i in range(400):\n"
		"    folder = ['', 'a/', 'A/b/', 'set/', 'x//y/'][i % 5]\n"
		"    name = folder + 'f%d.BIN' % (i % 37) if i % 3 else folder + 'F%d.bin' % (i % 23)\n"
		"    z.writestr(name, b'%d' % (i % 29))\n"
		"    if i % 50 == 0: z.writestr(folder + 'd%d/' % i, b'')\n"
		"z.close()\n") + " " + quote(zip_path) + " 2>/dev/null");

	archive_file::ptr zip;
	ASSERT_EQ(error::NONE, archive_file::open_zip(zip_path, zip));
	struct record { std::string name; u32 crc; bool dir; };
	std::vector<record> records;
	for (int found = zip->first_file(); found == 0; found = zip->next_file())
		records.push_back({ zip->current_name(), zip->current_crc(), zip->current_is_directory() });
	ASSERT_GT(records.size(), 400U);

	const auto name_match = [] (const std::string &name, const std::string &query, bool partial)
	{
		if (!core_stricmp(name.c_str(), query.c_str()))
			return true;
		const std::size_t tail = name.size() - query.size();
		return partial && (name.size() > query.size()) && (name[tail - 1] == '/') && !core_stricmp(name.c_str() + tail, query.c_str());
	};

	std::vector<std::string> queries = { "f1.bin", "F1.BIN", "b/f2.bin", "y/F3.bin", "/f3.bin", "x//y/f4.bin", "set/f5.bin", "nothing", "" };
	for (const record &r : records)
		queries.push_back(r.name);
	std::vector<u32> crcs = { 0, 0xdeadbeef };
	for (int i = 0; i < 29; ++i)
	{
		const std::string text = std::to_string(i);
		crcs.push_back(crc_of(text.data(), text.size()));
	}

	int checked = 0;
	for (const bool partial : { false, true })
	{
		for (const std::string &query : queries)
		{
			for (const int crc_choice : { -1, 0, 1 })
			{
				const bool by_crc = crc_choice >= 0;
				const u32 crc = by_crc ? crcs[(query.size() + crc_choice) % crcs.size()] : 0;
				std::size_t want = records.size();
				for (std::size_t i = 0; i < records.size(); ++i)
				{
					if (!records[i].dir && (!by_crc || (records[i].crc == crc)) && name_match(records[i].name, query, partial))
					{
						want = i;
						break;
					}
				}
				const int result = by_crc ? zip->search(crc, query, partial) : zip->search(query, partial);
				SCOPED_TRACE(query);
				ASSERT_EQ((want < records.size()) ? 0 : -1, result);
				const std::size_t now = (want < records.size()) ? want : (records.size() - 1);
				EXPECT_EQ(records[now].name, zip->current_name());
				const int next = zip->next_file();
				if (want + 1 < records.size())
				{
					ASSERT_EQ(0, next);
					EXPECT_EQ(records[want + 1].name, zip->current_name());
				}
				else
				{
					EXPECT_EQ(-1, next);
				}
				++checked;
			}
		}
	}

	for (std::size_t i = 0; i < crcs.size(); ++i)
	{
		std::size_t want = records.size();
		for (std::size_t j = 0; (j < records.size()) && (want == records.size()); ++j)
			if (!records[j].dir && (records[j].crc == crcs[i]))
				want = j;
		ASSERT_EQ((want < records.size()) ? 0 : -1, zip->search(crcs[i]));
		if (want < records.size())
		{
			EXPECT_EQ(records[want].name, zip->current_name());
		}
	}
}


//**************************************************************************
//  CACHE
//**************************************************************************

class UnzipCache : public ::testing::Test
{
protected:
	void SetUp() override
	{
		archive_file::cache_clear();
		const std::string script = m_dir / "fixtures.py";
		write_file(script, unzip_test::FIXTURE_SCRIPT);
		m_fixtures = m_dir / "fx";
		std::filesystem::create_directories(m_fixtures);
		run_command("python3 " + quote(script) + " " + quote(m_fixtures));
	}

	void TearDown() override
	{
		archive_file::cache_clear();
	}

	// Opens and closes path, returning what the reader printed.
	static std::string open_close(const std::string &path)
	{
		osd_output_capture capture;
		archive_file::ptr zip;
		EXPECT_EQ(error::NONE, archive_file::open_zip(path, zip)) << path;
		zip.reset();
		return capture.text(OSD_OUTPUT_CHANNEL_VERBOSE);
	}

	static bool read_file_again(const std::string &log, const std::string &path)
	{
		return log.find("unzip: opened archive file " + path + "\n") != std::string::npos;
	}

	temp_dir m_dir;
	std::string m_fixtures;
};

TEST_F(UnzipCache, SecondOpenReadsNothing)
{
	const std::string path = m_fixtures + "/names.zip";
	EXPECT_TRUE(read_file_again(open_close(path), path));

	osd_output_capture capture;
	archive_file::ptr zip;
	ASSERT_EQ(error::NONE, archive_file::open_zip(path, zip));
	EXPECT_EQ("unzip: found " + path + " in cache\n", capture.text(OSD_OUTPUT_CHANNEL_VERBOSE));

	// the file itself is reopened only to read data
	capture.clear();
	ASSERT_EQ(0, zip->search("seta.bin", false));
	EXPECT_EQ("", capture.text(OSD_OUTPUT_CHANNEL_VERBOSE));
	bytes data;
	ASSERT_EQ(error::NONE, extract(*zip, data));
	EXPECT_EQ("seta", as_string(data));
	EXPECT_EQ("unzip: opened archive file " + path + "\n", capture.text(OSD_OUTPUT_CHANNEL_VERBOSE));
	zip.reset();
	EXPECT_EQ("unzip: closing archive file " + path + " and sending to cache\n", capture.text(OSD_OUTPUT_CHANNEL_VERBOSE).substr(capture.text(OSD_OUTPUT_CHANNEL_VERBOSE).find("unzip: closing")));
}

TEST_F(UnzipCache, KeyIsTheExactPath)
{
	const std::string path = m_fixtures + "/names.zip";
	const std::string other_case = m_fixtures + "/NAMES.zip";
	std::filesystem::create_symlink(path, other_case);
	EXPECT_TRUE(read_file_again(open_close(path), path));
	EXPECT_TRUE(read_file_again(open_close(other_case), other_case));
	EXPECT_FALSE(read_file_again(open_close(path), path));
	EXPECT_FALSE(read_file_again(open_close(other_case), other_case));
}

TEST_F(UnzipCache, NinthArchiveDropsTheOldest)
{
	std::vector<std::string> paths;
	for (int i = 0; i < 9; ++i)
	{
		paths.push_back(m_fixtures + "/copy" + std::to_string(i) + ".zip");
		std::filesystem::copy_file(m_fixtures + "/names.zip", paths.back());
	}
	std::string log;
	for (const std::string &p : paths)
		log = open_close(p);
	EXPECT_NE(std::string::npos, log.find("unzip: removing " + paths[0] + " from cache to make space\n")) << log;

	EXPECT_TRUE(read_file_again(open_close(paths[0]), paths[0]));
	// reading copy0 back pushed copy1 out; copies 2 to 8 stay
	for (int i = 8; i >= 2; --i)
		EXPECT_FALSE(read_file_again(open_close(paths[i]), paths[i])) << i;
	EXPECT_TRUE(read_file_again(open_close(paths[1]), paths[1]));
}

TEST_F(UnzipCache, ChangedFileIsReadAgain)
{
	const std::string path = m_dir / "changing.zip";
	std::filesystem::copy_file(m_fixtures + "/names.zip", path);
	EXPECT_TRUE(read_file_again(open_close(path), path));

	std::filesystem::copy_file(m_fixtures + "/unicode.zip", path, std::filesystem::copy_options::overwrite_existing);
	osd_output_capture capture;
	archive_file::ptr zip;
	ASSERT_EQ(error::NONE, archive_file::open_zip(path, zip));
	EXPECT_TRUE(read_file_again(capture.text(OSD_OUTPUT_CHANNEL_VERBOSE), path));
	ASSERT_EQ(0, zip->first_file());
	EXPECT_EQ("café.txt", zip->current_name());
	bytes data;
	EXPECT_EQ(error::NONE, extract(*zip, data));
}

TEST_F(UnzipCache, ClearEmptiesTheCache)
{
	const std::string path = m_fixtures + "/names.zip";
	open_close(path);
	EXPECT_FALSE(read_file_again(open_close(path), path));
	archive_file::cache_clear();
	EXPECT_TRUE(read_file_again(open_close(path), path));
}

TEST_F(UnzipCache, CachedArchiveKeepsItsPosition)
{
	const std::string path = m_fixtures + "/names.zip";
	archive_file::ptr zip;
	ASSERT_EQ(error::NONE, archive_file::open_zip(path, zip));
	ASSERT_EQ(0, zip->search("A.Bin", false));
	ASSERT_EQ(error::NONE, archive_file::open_zip(path, zip));  // the old one goes to the cache first
	EXPECT_EQ("A.Bin", zip->current_name());
	ASSERT_EQ(0, zip->next_file());
	EXPECT_EQ("x/set/a.bin", zip->current_name());
}


// Archives made by zip, then cut short or damaged: the message names the
// archive and says what is wrong, and an archive that cannot be opened is
// reported once however many files are looked for in it.
class UnzipDamagedByTool : public ::testing::Test
{
protected:
	void SetUp() override
	{
		if (!vexo_test::have_command("zip"))
			GTEST_SKIP() << "zip is not installed";
		archive_file::cache_clear();
		run_command("seq 1 20000 > " + quote(m_dir / "a.bin"));
		run_command("cd " + quote(m_dir.path()) + " && zip -q -9 good.zip a.bin");
		m_good = read_file(m_dir / "good.zip");
		ASSERT_GT(m_good.size(), 100U);
	}
	void TearDown() override { archive_file::cache_clear(); }

	std::string write(const std::string &name, const bytes &data)
	{
		const std::string path = m_dir / name;
		write_file(path, data.data(), data.size());
		return path;
	}

	static std::string open_errors(const std::string &path, error expected)
	{
		osd_output_capture capture;
		archive_file::ptr zip;
		EXPECT_EQ(expected, archive_file::open_zip(path, zip));
		return capture.text(OSD_OUTPUT_CHANNEL_ERROR);
	}

	temp_dir m_dir;
	bytes m_good;
};

TEST_F(UnzipDamagedByTool, ATruncatedArchiveIsReportedOnceUntilItChangesOrTheCacheIsCleared)
{
	const std::string path = write("cut.zip", bytes(m_good.begin(), m_good.begin() + m_good.size() / 2));
	const std::string message = "unzip: " + path + ": no end-of-central-directory record: not a zip file or truncated\n";
	EXPECT_EQ(message, open_errors(path, error::BAD_SIGNATURE));
	for (int again = 0; again < 3; ++again)
		EXPECT_EQ("", open_errors(path, error::BAD_SIGNATURE)) << again;

	// another archive is reported on its own
	const std::string other = write("other.zip", bytes(m_good.begin(), m_good.begin() + 10));
	EXPECT_EQ("unzip: " + other + ": no end-of-central-directory record: not a zip file or truncated\n", open_errors(other, error::BAD_SIGNATURE));

	// cut elsewhere it is another file, and a cleared cache forgets what was reported
	write("cut.zip", bytes(m_good.begin(), m_good.begin() + m_good.size() / 3));
	EXPECT_EQ(message, open_errors(path, error::BAD_SIGNATURE));
	archive_file::cache_clear();
	EXPECT_EQ(message, open_errors(path, error::BAD_SIGNATURE));

	// once whole it opens, and a later fault is reported again
	write("cut.zip", m_good);
	EXPECT_EQ("", open_errors(path, error::NONE));
	archive_file::cache_clear();
	write("cut.zip", bytes(m_good.begin(), m_good.begin() + m_good.size() / 2));
	EXPECT_EQ(message, open_errors(path, error::BAD_SIGNATURE));
}

TEST_F(UnzipDamagedByTool, DamagedMembersSayWhatIsWrongWithWhichFile)
{
	// the deflate data starts after the 30-byte local header, its name and its extra field
	const std::size_t data_start = 30 + (m_good[26] | (m_good[27] << 8)) + (m_good[28] | (m_good[29] << 8));
	bytes bad_block = m_good;
	bad_block[data_start] = 0xff;   // a final block of the reserved type
	bytes bad_header = m_good;
	bad_header[0] ^= 0xff;
	const struct { const char *file; bytes data; error result; const char *message; } cases[] = {
		{ "block.zip", bad_block, error::DECOMPRESS_ERROR, "unzip: %s: the compressed data of a.bin is damaged (invalid block type)\n" },
		{ "header.zip", bad_header, error::BAD_SIGNATURE, "unzip: %s: the local header of a.bin is damaged (signature 4034baf)\n" },
	};
	for (const auto &c : cases)
	{
		SCOPED_TRACE(c.file);
		const std::string path = write(c.file, c.data);
		archive_file::ptr zip;
		ASSERT_EQ(error::NONE, archive_file::open_zip(path, zip));
		ASSERT_EQ(0, zip->search("a.bin", false));
		osd_output_capture capture;
		bytes data;
		EXPECT_EQ(c.result, extract(*zip, data));
		EXPECT_EQ(util::string_format(c.message, path), capture.text(OSD_OUTPUT_CHANNEL_ERROR));
	}
}


//**************************************************************************
//  DAMAGED ARCHIVES
//**************************************************************************

// Everything a caller may do with an archive; only error codes may come back.
void exercise(const std::string &path)
{
	archive_file::ptr zip;
	const error err = archive_file::open_zip(path, zip);
	ASSERT_LE(int(err), int(error::BUFFER_TOO_SMALL));
	ASSERT_EQ(err == error::NONE, bool(zip));
	if (!zip)
		return;

	bytes data;
	int entries = 0;
	for (int found = zip->first_file(); (found == 0) && (entries < 64); found = zip->next_file(), ++entries)
	{
		(void)zip->current_last_modified();
		const u64 length = zip->current_uncompressed_length();
		if (length <= (1U << 20))
		{
			data.assign(std::size_t(length), 0);
			const error result = zip->decompress(data.data(), u32(length));
			ASSERT_LE(int(result), int(error::BUFFER_TOO_SMALL));
			if (result == error::NONE)
			{
				EXPECT_EQ(zip->current_crc(), crc_of(data.data(), data.size()));
			}
		}
		else
		{
			u8 small[16];
			EXPECT_EQ(error::BUFFER_TOO_SMALL, zip->decompress(small, sizeof(small)));
		}
	}
	const int by_name = zip->search("s.txt", true);
	EXPECT_TRUE((by_name == 0) || (by_name == -1));
	if (by_name == 0)
	{
		data.assign(std::size_t(std::min<u64>(zip->current_uncompressed_length(), 1U << 20)), 0);
		const error result = zip->decompress(data.data(), u32(data.size()));
		EXPECT_LE(int(result), int(error::BUFFER_TOO_SMALL));
	}
	const int by_crc = zip->search(0);
	EXPECT_TRUE((by_crc == 0) || (by_crc == -1));
}

TEST_F(UnzipEdgeCases, DamageAtEveryOffsetGivesErrorCodes)
{
	const bytes original = read_file(path("small.zip"));
	ASSERT_GT(original.size(), 200U);
	temp_dir dir;
	const std::string damaged = dir / "damaged.zip";
	osd_output_capture quiet;

	exercise(path("small.zip"));
	{
		archive_file::ptr zip = open("small.zip");
		int count = 0;
		for (int found = zip->first_file(); found == 0; found = zip->next_file())
		{
			bytes data;
			EXPECT_EQ(error::NONE, extract(*zip, data)) << zip->current_name();
			++count;
		}
		EXPECT_EQ(4, count);
	}

	for (std::size_t length = 0; length < original.size(); ++length)
	{
		archive_file::cache_clear();
		write_file(damaged, original.data(), length);
		ASSERT_NO_FATAL_FAILURE(exercise(damaged)) << "truncated to " << length;
	}
	for (const u8 flip : { u8(0xff), u8(0x01), u8(0x80) })
	{
		for (std::size_t offset = 0; offset < original.size(); ++offset)
		{
			archive_file::cache_clear();
			bytes copy = original;
			copy[offset] ^= flip;
			write_file(damaged, copy.data(), copy.size());
			ASSERT_NO_FATAL_FAILURE(exercise(damaged)) << "byte " << offset << " ^ " << int(flip);
		}
	}
	archive_file::cache_clear();
}

} // namespace unzip_checks
} // anonymous namespace

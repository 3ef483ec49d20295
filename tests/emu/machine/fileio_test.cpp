// Files along search paths: candidate order, archives made by zip and 7zz at
// test time standing in for directories, lookups by CRC (checked against
// Python's zlib and unzip's listing), the media-path restriction, deferred
// decompression and what a hostile archive directory may ask for.
#include "machine/fileio.h"

#include "fatal_error_capture.h"
#include "osd_output_capture.h"
#include "test_command.h"
#include "test_tempdir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include <sys/resource.h>
#include <unistd.h>

// AddressSanitizer, as GCC says it and as Clang does
#if defined(__SANITIZE_ADDRESS__)
#define FILEIO_TEST_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define FILEIO_TEST_ASAN 1
#endif
#endif

namespace {

namespace fs = std::filesystem;
using vexo_test::quote;
using vexo_test::run_command;
using error = osd_file::error;

struct member
{
	std::string name;
	std::string contents;
};

class EmuFileTest : public ::testing::Test
{
protected:
	~EmuFileTest() override { util::archive_file::cache_clear(); }

	std::string path(const std::string &name) const { return m_dir / name; }

	std::string put(const std::string &name, const std::string &contents) const
	{
		fs::path const full = path(name);
		fs::create_directories(full.parent_path());
		std::ofstream(full, std::ios::binary | std::ios::trunc) << contents;
		return full.string();
	}

	// an archive made by the tool itself from loose files
	void archive(const std::string &name, const std::vector<member> &members) const
	{
		vexo_test::temp_dir stage("emufile-stage");
		std::string names;
		for (const member &m : members)
		{
			fs::path const full = stage / m.name;
			fs::create_directories(full.parent_path());
			std::ofstream(full, std::ios::binary | std::ios::trunc) << m.contents;
			names += ' ' + quote(m.name);
		}
		std::string const target = path(name);
		fs::create_directories(fs::path(target).parent_path());
		std::string const tool = name.ends_with(".7z") ? "7zz a -bd -bso0 -bsp0 " : "zip -q -X ";
		vexo_test::command_result const made = vexo_test::run("cd " + quote(stage.path()) + " && " + tool + quote(target) + names + " 2>&1");
		ASSERT_TRUE(made.ok()) << made.output;
		util::archive_file::cache_clear();
	}

	// an archive whose one stored entry claims to be far longer than it is
	// A stored entry of four bytes that claims more; with packed, a deflated
	// one of that many bytes (a hole in the file), enough for the claim.
	void archive_claiming(const std::string &name, unsigned long long claimed, unsigned long long packed = 0) const
	{
		static const char script[] = R"PY(
import struct, sys
path, claimed, packed = sys.argv[1], int(sys.argv[2]), int(sys.argv[3])
name, data = b'big.bin', b'tiny'
method, size = (8, packed) if packed else (0, len(data))
local = struct.pack('<IHHHHHIIIHH', 0x04034b50, 45, 0, method, 0, 0x5821, 0, size, 0xffffffff, len(name), 0) + name
extra = struct.pack('<HHQ', 1, 8, claimed)
central = struct.pack('<IHHHHHHIIIHHHHHII', 0x02014b50, 0x031e, 45, 0, method, 0, 0x5821, 0, size, 0xffffffff,
                      len(name), len(extra), 0, 0, 0, 0, 0) + name + extra
end = struct.pack('<IHHHHIIH', 0x06054b50, 0, 0, 1, 1, len(central), len(local) + size, 0)
with open(path, 'wb') as f:
    f.write(local)
    if packed:
        f.seek(size, 1)
    else:
        f.write(data)
    f.write(central + end)
)PY";
		std::string const target = path(name);
		fs::create_directories(fs::path(target).parent_path());
		std::string const scriptfile = m_dir / "claim.py";
		std::ofstream(scriptfile) << script;
		vexo_test::command_result const made = vexo_test::run("python3 " + quote(scriptfile) + ' ' + quote(target) + ' ' + std::to_string(claimed) + ' ' + std::to_string(packed) + " 2>&1");
		ASSERT_TRUE(made.ok()) << made.output;
		util::archive_file::cache_clear();
	}

	static std::string contents(emu_file &file)
	{
		std::string data(std::size_t(file.size()), '\0');
		data.resize(file.read(data.data(), u32(data.size())));
		return data;
	}

	vexo_test::temp_dir m_dir{ "emufile" };
};


TEST(PathIterator, YieldsTheElementsWithTheNameAppended)
{
	struct iterator_case
	{
		path_iterator path;
		const char *name;
		std::vector<std::string> elements;
	};
	iterator_case cases[] =
	{
		{ path_iterator(""), nullptr, { "" } },
		{ path_iterator("a;b"), nullptr, { "a", "b" } },
		{ path_iterator(";a"), nullptr, { "", "a" } },
		{ path_iterator("a;"), nullptr, { "a" } },
		{ path_iterator("a/;b;"), "x", { "a/x", "b/x", } },
		{ path_iterator(""), "x", { "x" } },
		{ path_iterator(std::vector<std::string>{ "a;b", "c" }), nullptr, { "a;b", "c" } },
	};
	for (iterator_case &c : cases)
	{
		std::vector<std::string> seen;
		std::string element;
		while (c.path.next(element, c.name))
			seen.push_back(element);
		EXPECT_EQ(c.elements, seen);
		EXPECT_FALSE(c.path.next(element));

		// a copy goes on from where the original stood
		c.path.reset();
		ASSERT_TRUE(c.path.next(element, c.name));
		path_iterator copy(c.path);
		EXPECT_EQ(copy.next(element, c.name), c.elements.size() > 1);
	}
}

TEST_F(EmuFileTest, EnumeratorWalksEveryDirectoryItCanOpen)
{
	put("one/a.txt", "");
	put("two/b.txt", "");
	put("two/c.txt", "");
	file_enumerator files(path("one") + ";" + path("missing") + ";" + path("two"));
	std::vector<std::string> names;
	while (const osd::directory::entry *const entry = files.next())
	{
		if (entry->type == osd::directory::entry::entry_type::FILE)
			names.emplace_back(entry->name);
	}
	// one directory after the other, each in the host's order
	ASSERT_EQ(3U, names.size());
	std::sort(names.begin() + 1, names.end());
	EXPECT_EQ((std::vector<std::string>{ "a.txt", "b.txt", "c.txt" }), names);
	EXPECT_EQ(nullptr, files.next());
}

TEST_F(EmuFileTest, CandidatesTurnTheFirstSearchPathFastest)
{
	struct order_case
	{
		std::vector<std::string> present;
		std::vector<std::string> expected;
	};
	order_case const cases[] =
	{
		{ { "p1/s1/x", "p2/s1/x", "p1/s2/x", "p2/s2/x" }, { "p1/s1/x", "p2/s1/x", "p1/s2/x", "p2/s2/x" } },
		{ { "p1/s2/x", "p2/s1/x" }, { "p2/s1/x", "p1/s2/x" } },
	};
	for (const order_case &c : cases)
	{
		for (const std::string &name : c.present)
			put(name, name);
		emu_file file(path("p1") + ';' + path("p2") + '/', std::string("s1;s2"), OPEN_FLAG_READ);
		std::vector<std::string> seen;
		for (error err = file.open("x"); err == error::NONE; err = file.open_next())
		{
			std::string const found = contents(file);
			EXPECT_EQ(path(found), file.fullpath());
			seen.push_back(found);
		}
		EXPECT_EQ(c.expected, seen);
		EXPECT_FALSE(file.is_open());
		EXPECT_EQ(error::NOT_FOUND, file.open_next());
		fs::remove_all(path("p1"));
		fs::remove_all(path("p2"));
	}

	// one search path; no search path at all takes the name as it is
	put("a/x", "in a");
	put("b/x", "in b");
	emu_file along(path("a") + ';' + path("b"), OPEN_FLAG_READ);
	ASSERT_EQ(error::NONE, along.open("x"));
	EXPECT_EQ(path("a/x"), along.fullpath());
	ASSERT_EQ(error::NONE, along.open_next());
	EXPECT_EQ("in b", contents(along));
	EXPECT_EQ(error::NOT_FOUND, along.open_next());

	emu_file bare(emu_file::empty_t(), OPEN_FLAG_READ);
	ASSERT_EQ(error::NONE, bare.open(path("b/x")));
	EXPECT_EQ("in b", contents(bare));
	EXPECT_EQ(error::NOT_FOUND, bare.open_next());
}

TEST_F(EmuFileTest, SetArchiveStandsInForItsFolderOnReadOnlyOpens)
{
	archive("roms/set.zip", { { "f.bin", "zipped f" } });

	emu_file file(path("roms"), OPEN_FLAG_READ);
	ASSERT_EQ(error::NONE, file.open("set/f.bin"));
	EXPECT_EQ(path("roms/set.zip"), file.fullpath());
	EXPECT_EQ("zipped f", contents(file));
	file.close();
	EXPECT_EQ("", file.fullpath());

	for (u32 const flags : { OPEN_FLAG_WRITE, OPEN_FLAG_READ | OPEN_FLAG_WRITE, OPEN_FLAG_WRITE | OPEN_FLAG_CREATE })
	{
		SCOPED_TRACE(flags);
		emu_file writer(path("roms"), flags);
		EXPECT_NE(error::NONE, writer.open("set/f.bin"));
		EXPECT_FALSE(writer.is_open());
	}
	EXPECT_TRUE(fs::exists(path("roms/set.zip")));
}

// A folder by the name opens as the candidate it is; passing over it takes
// that candidate's archive next, then the candidates after it.
TEST_F(EmuFileTest, PassingOverAFolderTakesItsCandidatesArchiveFirst)
{
	archive("roms/set.zip", { { "f.bin", "zipped f" } });
	put("other/set/f.bin", "other f");
	fs::create_directories(path("roms/set/f.bin"));

	emu_file file(path("roms") + ';' + path("other"), OPEN_FLAG_READ);
	ASSERT_EQ(error::NONE, file.open("set/f.bin"));
	EXPECT_EQ(path("roms/set/f.bin"), file.fullpath());
	EXPECT_EQ("a folder", special_file_kind(file.fullpath()));
	ASSERT_EQ(error::NONE, file.open_past_plain());
	EXPECT_EQ(path("roms/set.zip"), file.fullpath());
	EXPECT_EQ("zipped f", contents(file));
	ASSERT_EQ(error::NONE, file.open_past_plain());
	EXPECT_EQ("other f", contents(file));
	EXPECT_EQ(error::NOT_FOUND, file.open_past_plain());

	// without the archive, the next candidate
	fs::remove(path("roms/set.zip"));
	util::archive_file::cache_clear();
	ASSERT_EQ(error::NONE, file.open("set/f.bin"));
	ASSERT_EQ(error::NONE, file.open_past_plain());
	EXPECT_EQ(path("other/set/f.bin"), file.fullpath());
}

// A user's file (ui.ini, plugin.ini) whose name a folder takes: said, and the
// archive standing for the folder searched holds it ahead of the next folder.
TEST_F(EmuFileTest, AUserFilePassesOverAFolderToItsArchive)
{
	archive("ini1.zip", { { "ui.ini", "zipped" } });
	put("ini2/ui.ini", "second");
	fs::create_directories(path("ini1/ui.ini"));

	osd_output_capture capture(osd_output_capture::channel_bit(OSD_OUTPUT_CHANNEL_ERROR));
	emu_file file(path("ini1") + ';' + path("ini2"), OPEN_FLAG_READ);
	ASSERT_TRUE(open_user_file(file, "ui.ini"));
	EXPECT_EQ("zipped", contents(file));
	EXPECT_EQ(path("ini1/ui.ini") + " is a folder, not a file\n", capture.text(OSD_OUTPUT_CHANNEL_ERROR));
}

TEST_F(EmuFileTest, ArchiveLevelsGoOutwardsZipBefore7z)
{
	std::vector<std::pair<std::string, std::string> > const levels =
	{
		{ "roms/set/sub.zip", "f.bin" },
		{ "roms/set.zip", "sub/f.bin" },
		{ "roms.zip", "set/sub/f.bin" },
		{ "roms/set/sub.7z", "f.bin" },
		{ "roms/set.7z", "sub/f.bin" },
		{ "roms.7z", "set/sub/f.bin" },
	};
	for (const auto &[name, inner] : levels)
		archive(name, { { inner, name } });

	emu_file file(m_dir.path(), OPEN_FLAG_READ);
	for (const auto &[name, inner] : levels)
	{
		SCOPED_TRACE(name);
		ASSERT_EQ(error::NONE, file.open("roms/set/sub/f.bin"));
		EXPECT_EQ(name, contents(file));
		EXPECT_EQ(path(name), file.fullpath());
		file.close();
		fs::remove(path(name));
		util::archive_file::cache_clear();
	}
	EXPECT_EQ(error::NOT_FOUND, file.open("roms/set/sub/f.bin"));
}

TEST_F(EmuFileTest, RestrictionKeepsArchivesBelowTheMediaPath)
{
	archive("roms.zip", { { "set/f.bin", "outer" } });
	struct restriction_case
	{
		int restriction;
		error result;
	};
	restriction_case const cases[] = { { 0, error::NONE }, { 1, error::NOT_FOUND }, { -1, error::NOT_FOUND }, { 2, error::NOT_FOUND } };
	for (const restriction_case &c : cases)
	{
		SCOPED_TRACE(c.restriction);
		emu_file file(path("roms"), OPEN_FLAG_READ);
		file.set_restrict_to_mediapath(c.restriction);
		EXPECT_EQ(c.result, file.open("set/f.bin"));
	}

	// the loader's shape: the media path, then the set names as a second path
	archive("roms/set.zip", { { "f.bin", "inner" } });
	emu_file loader(path("roms") + ";" + path("other"), std::string("set;parent"), OPEN_FLAG_READ);
	loader.set_restrict_to_mediapath(1);
	ASSERT_EQ(error::NONE, loader.open("f.bin"));
	EXPECT_EQ("inner", contents(loader));
	EXPECT_EQ(error::NOT_FOUND, loader.open_next());
	EXPECT_TRUE(loader.part_of_mediapath(path("other") + "/parent"));
	EXPECT_FALSE(loader.part_of_mediapath(path("roms")));
	EXPECT_FALSE(loader.part_of_mediapath(path("set")));

	// below every search path: each combination of their elements
	loader.set_restrict_to_mediapath(-1);
	EXPECT_TRUE(loader.part_of_mediapath(path("other") + "/parent/sub"));
	EXPECT_TRUE(loader.part_of_mediapath(path("roms") + "/set/sub"));
	EXPECT_FALSE(loader.part_of_mediapath(path("roms") + "/set"));
	EXPECT_FALSE(loader.part_of_mediapath(path("other") + "/sub/parent"));
}

// Below the media path means below it in whole components once "." and ".."
// are taken as they are meant, not a text that begins the same.
TEST_F(EmuFileTest, TheMediaPathIsComparedComponentByComponent)
{
	struct path_case { std::string path; bool inside; };
	std::string const roms = path("roms");
	path_case const cases[] = {
		{ roms + "/set", true },
		{ roms + "/./set", true },
		{ roms + "//set", true },
		{ roms + "/../roms/set", true },
		{ roms, false },
		{ roms + "/set/..", false },
		{ roms + "/../outside", false },
		{ roms + "/set/../../outside", false },
		{ roms + "2/set", false },
	};
	emu_file loader(roms, std::string("set"), OPEN_FLAG_READ);
	loader.set_restrict_to_mediapath(1);
	for (const path_case &c : cases)
		EXPECT_EQ(c.inside, loader.part_of_mediapath(c.path)) << c.path;

	// an empty element is the working folder: what climbs out of it is not below it
	emu_file here(std::string(), OPEN_FLAG_READ);
	here.set_restrict_to_mediapath(1);
	EXPECT_TRUE(here.part_of_mediapath("set/f.bin"));
	EXPECT_FALSE(here.part_of_mediapath("../f.bin"));
	EXPECT_FALSE(here.part_of_mediapath("set/../../f.bin"));
	EXPECT_FALSE(here.part_of_mediapath("/f.bin"));

	// a name climbing out reaches no archive beside the media path
	archive("outside.zip", { { "x.bin", "outside" } });
	put("roms/set/keep.bin", "inside");
	EXPECT_EQ(error::NOT_FOUND, loader.open("../../outside/x.bin"));
}

TEST_F(EmuFileTest, RememberedMissingDirectoriesSkipOnlyThePlainProbe)
{
	archive("roms/set.zip", { { "f.bin", "zipped f" } });
	put("roms/parent/g.bin", "plain g");
	emu_file file(path("roms"), std::string("set;parent"), OPEN_FLAG_READ);
	file.set_restrict_to_mediapath(1);
	file.remember_missing_directories(true);

	// roms/set is not there, yet its archive still answers
	ASSERT_EQ(error::NONE, file.open("f.bin"));
	EXPECT_EQ(path("roms/set.zip"), file.fullpath());
	ASSERT_EQ(error::NONE, file.open("g.bin"));
	EXPECT_EQ(path("roms/parent/g.bin"), file.fullpath());
	EXPECT_EQ("plain g", contents(file));
	EXPECT_EQ(error::NOT_FOUND, file.open("h.bin"));

	// a folder made since is seen once the file is told to look again
	put("roms/set/f.bin", "plain f");
	put("roms/set/h.bin", "plain h");
	EXPECT_EQ(error::NONE, file.open("f.bin"));
	EXPECT_EQ(path("roms/set.zip"), file.fullpath());
	EXPECT_EQ(error::NOT_FOUND, file.open("h.bin"));
	file.remember_missing_directories(true);
	ASSERT_EQ(error::NONE, file.open("f.bin"));
	EXPECT_EQ("plain f", contents(file));
	ASSERT_EQ(error::NONE, file.open("h.bin"));
	EXPECT_EQ(path("roms/set/h.bin"), file.fullpath());

	// without it every candidate is probed, as always
	fs::remove_all(path("roms/set"));
	file.remember_missing_directories(false);
	EXPECT_EQ(error::NOT_FOUND, file.open("h.bin"));
	put("roms/set/h.bin", "plain h");
	EXPECT_EQ(error::NONE, file.open("h.bin"));
}

TEST_F(EmuFileTest, CrcFindsRenamedEntriesAndANameMatchKeepsItsOwnCrc)
{
	std::string const wanted = "the wanted bytes";
	std::string const other = "some other bytes";
	archive("roms/set.zip", { { "renamed.bin", wanted }, { "f.bin", other } });

	// the CRCs as Python's zlib has them, and as unzip lists them
	std::string const script = "import sys, zlib; print(' '.join('%08x' % zlib.crc32(a.encode()) for a in sys.argv[1:]))";
	std::istringstream python(run_command("python3 -c " + quote(script) + ' ' + quote(wanted) + ' ' + quote(other)));
	std::string wanted_hex, other_hex;
	python >> wanted_hex >> other_hex;
	ASSERT_EQ(8U, wanted_hex.size());
	std::string const listing = run_command("unzip -v " + quote(path("roms/set.zip")));
	EXPECT_NE(std::string::npos, listing.find(wanted_hex + "  renamed.bin")) << listing;
	EXPECT_NE(std::string::npos, listing.find(other_hex + "  f.bin")) << listing;
	u32 const wanted_crc = u32(std::stoul(wanted_hex, nullptr, 16));
	u32 const other_crc = u32(std::stoul(other_hex, nullptr, 16));

	struct crc_case
	{
		const char *name;
		u32 crc;
		const std::string &contents;
		u32 reported;
	};
	crc_case const cases[] =
	{
		{ "set/f.bin", wanted_crc, wanted, wanted_crc },        // CRC beats the name
		{ "set/lost.bin", other_crc, other, other_crc },
		{ "set/f.bin", wanted_crc ^ other_crc ^ 1, other, other_crc },     // name match, other CRC
	};
	emu_file file(path("roms"), OPEN_FLAG_READ);
	for (const crc_case &c : cases)
	{
		SCOPED_TRACE(c.name);
		ASSERT_EQ(error::NONE, file.open(c.name, c.crc));
		EXPECT_EQ(c.contents, contents(file));
		u32 crc = 0;
		EXPECT_TRUE(file.hashes(util::hash_collection::HASH_TYPES_CRC).crc(crc));
		EXPECT_EQ(c.reported, crc);
	}

	// the plain open forgets the CRC of the last one
	ASSERT_EQ(error::NONE, file.open("set/f.bin"));
	EXPECT_EQ(other, contents(file));
	EXPECT_EQ(0U, file.openflags() & OPEN_FLAG_HAS_CRC);
}

TEST_F(EmuFileTest, HashesOfPlainAndMemoryFiles)
{
	std::string const data = "hash me";
	std::string const script = "import sys, zlib, hashlib; d = sys.argv[1].encode(); print('%08x' % zlib.crc32(d), hashlib.sha1(d).hexdigest())";
	std::istringstream python(run_command("python3 -c " + quote(script) + ' ' + quote(data)));
	std::string crc_hex, sha1_hex;
	python >> crc_hex >> sha1_hex;

	put("plain.bin", data);
	emu_file plain(m_dir.path(), OPEN_FLAG_READ);
	ASSERT_EQ(error::NONE, plain.open("plain.bin"));
	emu_file ram(OPEN_FLAG_READ);
	ASSERT_EQ(error::NONE, ram.open_ram(data.data(), u32(data.size())));
	EXPECT_EQ("RAM", ram.filename());
	for (emu_file *const file : { &plain, &ram })
	{
		util::hash_collection const &hashes = file->hashes(util::hash_collection::HASH_TYPES_ALL);
		EXPECT_EQ("R" + crc_hex + "S" + sha1_hex, hashes.internal_string());
	}
}

TEST_F(EmuFileTest, NoPreloadDefersDecompressionButReportsTheSize)
{
	archive("roms/set.7z", { { "f.bin", std::string(3000, 'z') } });
	emu_file file(path("roms"), OPEN_FLAG_READ | OPEN_FLAG_NO_PRELOAD);
	ASSERT_EQ(error::NONE, file.open("set/f.bin"));
	EXPECT_TRUE(file.is_open());
	EXPECT_EQ(3000U, file.size());
	EXPECT_EQ(std::string(3000, 'z'), contents(file));
	EXPECT_EQ(3000U, file.tell());
}

// A length past what one file can be read into is refused by its records,
// at once, however the entry is opened: a deferred open would only size a
// buffer by it later. Deflated data enough to hold the claim, or a stored
// entry of differing lengths, alike.
TEST_F(EmuFileTest, DeclaredLengthsBeyond4GibAreRefusedBeforeAllocating)
{
	struct claim_case
	{
		unsigned long long claimed;
		unsigned long long packed;
	};
	claim_case const cases[] =
	{
		{ 5ULL << 30, 10ULL << 20 },
		{ 1ULL << 32, 8ULL << 20 },
		{ ~0ULL, 0 },
	};
	for (const claim_case &c : cases)
	{
		SCOPED_TRACE(c.claimed);
		archive_claiming("roms/set.zip", c.claimed, c.packed);
		for (u32 const flags : { OPEN_FLAG_READ, OPEN_FLAG_READ | OPEN_FLAG_NO_PRELOAD })
		{
			emu_file file(path("roms"), flags);
			EXPECT_EQ(error::INVALID_DATA, file.open("set/big.bin"));
			EXPECT_FALSE(file.is_open());
		}
	}

	// deferred, a length one file can take: found, sized from the claim, and
	// refused at first use when its data does not decompress
	archive_claiming("roms/set.zip", 64ULL << 20, 1ULL << 20);
	emu_file deferred(path("roms"), OPEN_FLAG_READ | OPEN_FLAG_NO_PRELOAD);
	ASSERT_EQ(error::NONE, deferred.open("set/big.bin"));
	EXPECT_EQ(64ULL << 20, deferred.size());
	char byte;
	EXPECT_EQ(0U, deferred.read(&byte, 1));
	EXPECT_EQ(-1, deferred.getc());
	EXPECT_EQ(1, deferred.seek(0, SEEK_SET));
	EXPECT_FALSE(deferred.is_open());
}

// The death test's child: opens the long entry and exits with the result.
[[noreturn]] void open_long_entry_and_exit(const std::string &roms)
{
#if !defined(FILEIO_TEST_ASAN)
	// a gigabyte beyond what the process already maps
	unsigned long long pages = 0;
	std::ifstream("/proc/self/statm") >> pages;
	rlim_t const bytes = rlim_t(pages) * rlim_t(::sysconf(_SC_PAGESIZE)) + (rlim_t(1) << 30);
	rlimit const limit{ bytes, bytes };
	::setrlimit(RLIMIT_AS, &limit);
#endif
	emu_file file(roms, OPEN_FLAG_READ);
	std::_Exit(int(file.open("set/big.bin")));
}

// Under a memory limit the allocation for a long entry fails; the open says
// so instead of ending the process. The limit is set in a child process. The
// entry's 4 MiB of deflated data could hold the 4 GiB it claims.
TEST_F(EmuFileTest, FailedAllocationIsOutOfMemory)
{
	archive_claiming("roms/set.zip", 0xfffffff0ULL, 0xfffffff0ULL / 1024);
	GTEST_FLAG_SET(death_test_style, "threadsafe");

#if defined(FILEIO_TEST_ASAN)
	// the child starts afresh and takes its allocator settings from here
	const char *const saved = std::getenv("ASAN_OPTIONS");
	std::string const previous = saved ? saved : "";
	std::string const limited = previous + (previous.empty() ? "" : ":") + "allocator_may_return_null=1:max_allocation_size_mb=1024";
	::setenv("ASAN_OPTIONS", limited.c_str(), 1);
#endif

	std::string const roms = path("roms");
	EXPECT_EXIT(open_long_entry_and_exit(roms), ::testing::ExitedWithCode(int(error::OUT_OF_MEMORY)), "");

#if defined(FILEIO_TEST_ASAN)
	if (saved)
		::setenv("ASAN_OPTIONS", previous.c_str(), 1);
	else
		::unsetenv("ASAN_OPTIONS");
#endif
}

TEST_F(EmuFileTest, RemoveOnCloseDeletesTheHostFileOnly)
{
	emu_file writer(m_dir.path(), OPEN_FLAG_WRITE | OPEN_FLAG_CREATE);
	ASSERT_EQ(error::NONE, writer.open("scratch.tmp"));
	EXPECT_EQ(5U, writer.write("bytes", 5));
	writer.remove_on_close();
	EXPECT_TRUE(fs::exists(path("scratch.tmp")));
	writer.close();
	EXPECT_FALSE(fs::exists(path("scratch.tmp")));

	// the flag does not outlive the close
	ASSERT_EQ(error::NONE, writer.open("kept.tmp"));
	writer.close();
	EXPECT_TRUE(fs::exists(path("kept.tmp")));

	archive("roms/set.zip", { { "f.bin", "zipped" } });
	emu_file reader(path("roms"), OPEN_FLAG_READ);
	ASSERT_EQ(error::NONE, reader.open("set/f.bin"));
	reader.remove_on_close();
	reader.close();
	EXPECT_TRUE(fs::exists(path("roms/set.zip")));
}

TEST_F(EmuFileTest, FatalErrors)
{
	EXPECT_EQ("Attempted to open a file for write with OPEN_FLAG_HAS_CRC",
			vexo_test::fatal_text([] { emu_file file(OPEN_FLAG_WRITE | OPEN_FLAG_HAS_CRC); }));
	EXPECT_EQ("Attempted to open a file for write with OPEN_FLAG_HAS_CRC",
			vexo_test::fatal_text([] { emu_file file(std::string("a"), std::string("b"), OPEN_FLAG_READ | OPEN_FLAG_WRITE | OPEN_FLAG_HAS_CRC); }));

	// a deferred entry whose data does not decompress
	archive_claiming("roms/set.zip", 64ULL << 20, 1ULL << 20);
	emu_file file(path("roms"), OPEN_FLAG_READ | OPEN_FLAG_NO_PRELOAD);
	ASSERT_EQ(error::NONE, file.open("set/big.bin"));
	EXPECT_EQ("operator core_file & used on invalid file",
			vexo_test::fatal_text([&file] { static_cast<void>(static_cast<util::core_file &>(file)); }));

	emu_file closed(OPEN_FLAG_READ);
	EXPECT_EQ("operator core_file & used on invalid file",
			vexo_test::fatal_text([&closed] { static_cast<void>(static_cast<util::core_file &>(closed)); }));
}

TEST_F(EmuFileTest, OpenNextDropsAPendingEntry)
{
	archive("a/set.zip", { { "f.bin", "from a" } });
	archive("b/set.zip", { { "f.bin", "from b" } });
	emu_file file(path("a") + ";" + path("b"), OPEN_FLAG_READ | OPEN_FLAG_NO_PRELOAD);

	// neither entry is ever read: each next candidate lets the last one go
	ASSERT_EQ(error::NONE, file.open("set/f.bin"));
	EXPECT_EQ(path("a/set.zip"), file.fullpath());
	ASSERT_EQ(error::NONE, file.open_next());
	EXPECT_EQ(path("b/set.zip"), file.fullpath());
	EXPECT_EQ(error::NOT_FOUND, file.open_next());
	EXPECT_FALSE(file.is_open());
	EXPECT_EQ(0U, file.size());
	char byte;
	EXPECT_EQ(0U, file.read(&byte, 1));

	ASSERT_EQ(error::NONE, file.open("set/f.bin"));
	ASSERT_EQ(error::NONE, file.open_next());
	EXPECT_EQ("from b", contents(file));
}

} // anonymous namespace

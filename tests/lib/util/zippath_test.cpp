/*
 * Checks how paths that lead into zip and 7z archives are split, joined, listed and opened. The
 * fixture writes a small tree of files and packs it with the zip command, and the expected sizes
 * and bytes come from the same constants the tree was written from. Listings go through list(),
 * which turns a lister into comparable tuples. Opening goes through zippath_fopen(), where the
 * error, the file pointer and the revised path are checked together, as a failure must reset the
 * last two. Tests that need other archives build them beside the fixture's own, so the zip and 7zz
 * commands must be installed.
 */
#include "zippath.h"

#include "corefile.h"

#include "test_command.h"
#include "test_tempdir.h"

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <tuple>
#include <vector>

namespace {
namespace zippath_checks {

using util::core_file;
using vexo_test::quote;
using vexo_test::run;
using util::zippath_directory;
using entry_type = osd::directory::entry::entry_type;

// every scratch directory of this file starts with its name
class temp_dir : public vexo_test::temp_dir
{
public:
	temp_dir() : vexo_test::temp_dir("zippath") { }
};

// Creates the parent folders first, since opening a stream for output does not, and replaces a
// file that already exists.
void write_text(const std::string &path, const std::string &text)
{
	std::filesystem::create_directories(std::filesystem::path(path).parent_path());
	std::ofstream out(path, std::ios::binary | std::ios::trunc);
	out << text;
}

// Reads from the current position until a read returns nothing. The 5000 bytes of B_BIN take four
// full blocks, one of 904 bytes and a last empty read.
std::string read_all(core_file &file)
{
	std::string result;
	char buffer[1024];
	for (u32 got; (got = file.read(buffer, sizeof(buffer))) != 0; )
		result.append(buffer, got);
	return result;
}

using listing = std::vector<std::tuple<std::string, entry_type, u64>>;

// Every entry of the listing, in order; empty when it cannot be opened.
listing list(const std::string &path, osd_file::error expected = osd_file::error::NONE, int archive = -1)
{
	// The error is checked with EXPECT, so the caller carries on after a mismatch and gets an
	// empty listing if there is no lister.
	listing result;
	zippath_directory::ptr dir;
	EXPECT_EQ(zippath_directory::open(path, dir), expected) << path;
	if (!dir)
		return result;
	// The default of -1 leaves this check out; 0 asks for a host directory and 1 for an archive.
	if (archive >= 0)
	{
		EXPECT_EQ(dir->is_archive(), archive != 0) << path;
	}
	// The bound keeps a lister that never reports its end from hanging the test.
	for (int guard = 0; guard < 10000; guard++)
	{
		const osd::directory::entry *const entry = dir->readdir();
		if (!entry)
			break;
		// The name is copied into a string here, so the listing can outlive the lister.
		result.emplace_back(entry->name, entry->type, entry->size);
	}
	return result;
}

const std::string A_BIN = "contents of a.bin\n";
// Longer than the 1024-byte block of read_all(), so reading it back takes more than one read.
const std::string B_BIN = std::string(5000, 'b');
const std::string C_BIN = "c";
const std::string TOP_TXT = "top level text\n";


TEST(ZipPathArithmetic, ParentBasenameAndCombine)
{
	// Trailing separators belong to the last part and go with it, so "a/b/" gives "a/". Those in
	// front of it stay, so "a//b" gives "a//". The root is its own parent, and backslashes count
	// as separators too.
	const std::pair<const char *, const char *> parents[] = {
		{ "", "" }, { "a", "" }, { "a/b", "a/" }, { "a/b/", "a/" }, { "a//b", "a//" },
		{ "/a", "/" }, { "/", "/" }, { "/games/a.zip/dir", "/games/a.zip/" },
		{ "a\\b", "a\\" }, { "c:\\x\\y\\", "c:\\x\\" }, { "a/", "" },
	};
	for (const auto &[path, parent] : parents)
	{
		EXPECT_EQ(util::zippath_parent(path), parent) << path;
		// Filled beforehand to show that the result replaces the old text and is not appended to
		// it.
		std::string dst = "junk";
		util::zippath_parent(dst, path);
		EXPECT_EQ(dst, parent) << path;
	}

	// Despite the name, this yields the last part of the path itself: trailing separators are
	// skipped, so "a/b/" gives "b", and a path made only of separators gives nothing.
	const std::pair<const char *, const char *> basenames[] = {
		{ "", "" }, { "/games/a.zip/", "a.zip" }, { "a/b/", "b" }, { "a", "a" }, { "a//", "a" },
		{ "///", "" }, { "x\\y.bin", "y.bin" }, { "/games/a.zip/dir//", "dir" },
	};
	for (const auto &[path, base] : basenames)
	{
		EXPECT_EQ(util::zippath_parent_basename(path), base) << path;
		std::string dst = "junk";
		util::zippath_parent_basename(dst, path);
		EXPECT_EQ(dst, base) << path;
	}

	// A separator is added only where the first path lacks one. An absolute second path, or one
	// starting with "./", replaces the first; ".." goes to the parent and "." keeps the first path
	// as it is.
	const std::tuple<const char *, const char *, const char *> combines[] = {
		{ "/games", "a.zip", "/games/a.zip" },
		{ "/games/", "a.zip", "/games/a.zip" },
		{ "/games/x", "..", "/games/" },
		{ "/games", "/etc", "/etc" },
		{ "/games", "./a", "./a" },
		{ "/games", ".", "/games" },
		{ "", "a", "a" },
		{ "c:\\games\\", "a.7z", "c:\\games\\a.7z" },
	};
	for (const auto &[path1, path2, combined] : combines)
	{
		EXPECT_EQ(util::zippath_combine(path1, path2), combined) << path1 << " + " << path2;
		// The same string is input and output here, so the function must not overwrite it before
		// it has finished reading the first path.
		std::string dst = path1;
		util::zippath_combine(dst, dst, path2);
		EXPECT_EQ(dst, combined) << path1 << " + " << path2 << " in place";
	}
}


// googletest builds a new fixture for each test, so changes one test makes to the tree or the
// archive do not reach another.
class ZipPath : public ::testing::Test
{
protected:
	void SetUp() override
	{
		ASSERT_TRUE(m_dir.valid());
		write_text(m_dir.file("src/dir/a.bin"), A_BIN);
		write_text(m_dir.file("src/dir/sub/b.bin"), B_BIN);
		write_text(m_dir.file("src/dir/sub/c.bin"), C_BIN);
		write_text(m_dir.file("src/top.txt"), TOP_TXT);
		m_zip = m_dir.file("games.zip");
		// The names are given one by one and -D leaves out folder entries, so dir and dir/sub
		// exist only as parts of file names. The order matters too: dir/a.bin comes first, which
		// the test that opens the bare archive relies on. The cd keeps the stored names relative
		// to src.
		ASSERT_TRUE(run("cd " + quote(m_dir.file("src")) + " && zip -q -X -D " + quote(m_zip) + " dir/a.bin dir/sub/b.bin dir/sub/c.bin top.txt").ok());
	}

	temp_dir m_dir;
	std::string m_zip;
};


TEST_F(ZipPath, ListsArchiveFolders)
{
	// Three entries lie below dir, yet it is listed once. The ".." comes first even at the top of
	// the archive, as it leads back to the host folder.
	EXPECT_EQ(list(m_zip, osd_file::error::NONE, 1), (listing{
			{ "..", entry_type::DIR, 0 }, { "dir", entry_type::DIR, 0 }, { "top.txt", entry_type::FILE, TOP_TXT.size() } }));
	EXPECT_EQ(list(m_zip + "/", osd_file::error::NONE, 1), list(m_zip));

	const listing dir{ { "..", entry_type::DIR, 0 }, { "a.bin", entry_type::FILE, A_BIN.size() }, { "sub", entry_type::DIR, 0 } };
	// The three spellings, plain, with doubled trailing slashes and with a backslash, must give
	// the same listing.
	EXPECT_EQ(list(m_zip + "/dir", osd_file::error::NONE, 1), dir);
	EXPECT_EQ(list(m_zip + "/dir//", osd_file::error::NONE, 1), dir);
	EXPECT_EQ(list(m_zip + "\\dir", osd_file::error::NONE, 1), dir);

	EXPECT_EQ(list(m_zip + "/dir/sub"), (listing{
			{ "..", entry_type::DIR, 0 }, { "b.bin", entry_type::FILE, B_BIN.size() }, { "c.bin", entry_type::FILE, C_BIN.size() } }));

	// files and missing folders cannot be listed
	list(m_zip + "/top.txt", osd_file::error::NOT_FOUND);
	list(m_zip + "/dir/a.bin", osd_file::error::NOT_FOUND);
	list(m_zip + "/nothing", osd_file::error::NOT_FOUND);
	list(m_zip + "/dir/nothing/deeper", osd_file::error::NOT_FOUND);
}

TEST_F(ZipPath, ListsFolderEntriesOnce)
{
	// with entries of their own for dir/ and dir/sub/
	const std::string zip = m_dir.file("withdirs.zip");
	// With -r and no -D, zip stores entries for the folders as well. Each folder is then known
	// twice, from its own entry and from the names below it, and must still be listed once.
	ASSERT_TRUE(run("cd " + quote(m_dir.file("src")) + " && zip -q -X -r " + quote(zip) + " dir top.txt").ok());
	const std::vector<std::pair<std::string, listing>> cases = {
		{ zip, { { "..", entry_type::DIR, 0 }, { "dir", entry_type::DIR, 0 }, { "top.txt", entry_type::FILE, TOP_TXT.size() } } },
		{ zip + "/dir/", { { "..", entry_type::DIR, 0 }, { "a.bin", entry_type::FILE, A_BIN.size() }, { "sub", entry_type::DIR, 0 } } },
		{ zip + "/dir/sub", { { "..", entry_type::DIR, 0 }, { "b.bin", entry_type::FILE, B_BIN.size() }, { "c.bin", entry_type::FILE, C_BIN.size() } } },
	};
	for (const auto &[path, expected] : cases)
	{
		listing got = list(path);
		ASSERT_FALSE(got.empty()) << path;
		// The order in which zip walks a folder is not fixed, so everything behind the leading
		// ".." is sorted before comparing. The step past the first element needs a listing that is
		// not empty, hence the assertion above.
		std::sort(got.begin() + 1, got.end());
		EXPECT_EQ(got, expected) << path;
	}
}

TEST_F(ZipPath, ListsHostDirectories)
{
	write_text(m_dir.file("host/x.bin"), "12345");
	// Neither this file nor the empty z.7z is a real archive, yet both are expected as folders of
	// size 0: the listing goes by the extension, in either case, and not by the content.
	write_text(m_dir.file("host/y.ZIP"), "not really an archive");
	write_text(m_dir.file("host/z.7z"), "");
	std::filesystem::create_directories(m_dir.file("host/sub"));

	listing got = list(m_dir.file("host"), osd_file::error::NONE, 0);
	ASSERT_FALSE(got.empty());
	EXPECT_EQ(got.front(), std::make_tuple(std::string(".."), entry_type::DIR, u64(0)));
	std::sort(got.begin() + 1, got.end());
	// The size of a real folder depends on the file system, so it is taken from the listing
	// itself; after sorting, sub stands at index 1. The other sizes are fixed.
	EXPECT_EQ(got, (listing{
			{ "..", entry_type::DIR, 0 }, { "sub", entry_type::DIR, std::get<2>(got[1]) }, { "x.bin", entry_type::FILE, 5 },
			{ "y.ZIP", entry_type::DIR, 0 }, { "z.7z", entry_type::DIR, 0 } }));
	EXPECT_EQ(list(m_dir.file("host/")), list(m_dir.file("host")));

	// the root has no parent to offer
	const listing root = list("/", osd_file::error::NONE, 0);
	EXPECT_FALSE(root.empty());
	for (const auto &entry : root)
	{
		EXPECT_NE(std::get<0>(entry), "..");
		EXPECT_NE(std::get<0>(entry), ".");
	}

	// plain files and things that do not exist
	list(m_dir.file("host/x.bin"), osd_file::error::NOT_FOUND);
	list(m_dir.file("host/nothing"), osd_file::error::NOT_FOUND);
	list(m_dir.file("host/x.bin/deeper"), osd_file::error::NOT_FOUND);
	// The name has the right extension but there is no archive behind it, so the walk up ends in
	// not found and not in an error about bad data.
	list(m_dir.file("host/y.ZIP/inside"), osd_file::error::NOT_FOUND);
	list("/no-such-directory-for-zippath/x", osd_file::error::NOT_FOUND);

	// a failed open leaves the old lister alone
	zippath_directory::ptr dir;
	// Must succeed, as the comparison below is only worth something if dir holds a lister before
	// the failing call.
	ASSERT_EQ(zippath_directory::open(m_zip, dir), osd_file::error::NONE);
	zippath_directory *const old = dir.get();
	EXPECT_EQ(zippath_directory::open(m_dir.file("host/x.bin"), dir), osd_file::error::NOT_FOUND);
	EXPECT_EQ(dir.get(), old);
}


TEST_F(ZipPath, OpensFilesThroughArchives)
{
	// Resolves symbolic links, since the revised path of an archive entry is expected to start
	// with the archive's resolved full path.
	const std::string full = std::filesystem::canonical(m_zip).string();

	core_file::ptr file;
	std::string revised = "stale";
	ASSERT_EQ(util::zippath_fopen(m_zip + "/DIR/A.BIN", OPEN_FLAG_READ, file, revised), osd_file::error::NONE);
	ASSERT_TRUE(file);
	// Entries are found whatever the case of the letters, but the revised path keeps the spelling
	// that was asked for, not the one stored in the archive.
	EXPECT_EQ(revised, full + "/DIR/A.BIN");
	EXPECT_EQ(file->size(), A_BIN.size());
	EXPECT_EQ(read_all(*file), A_BIN);
	EXPECT_TRUE(file->eof());

	// a deeper entry, with backslashes and doubled separators; the walk up
	// rebuilds the part inside the archive with single slashes
	ASSERT_EQ(util::zippath_fopen(m_zip + "\\dir//sub\\b.bin", OPEN_FLAG_READ, file, revised), osd_file::error::NONE);
	EXPECT_EQ(revised, full + "/dir/sub/b.bin");
	ASSERT_NE(file->buffer(), nullptr);
	EXPECT_EQ(std::string(static_cast<const char *>(file->buffer()), file->size()), B_BIN);
	// Seeking from the end relies on the size of the unpacked data, so the last of the 5000 bytes
	// is the one read next.
	EXPECT_EQ(file->seek(-1, SEEK_END), 0);
	EXPECT_EQ(file->getc(), 'b');

	// the bare archive gives its first entry
	ASSERT_EQ(util::zippath_fopen(m_zip, OPEN_FLAG_READ, file, revised), osd_file::error::NONE);
	// This is the entry named first in the zip command of SetUp(), with its stored path added to
	// that of the archive.
	EXPECT_EQ(revised, full + "/dir/a.bin");
	EXPECT_EQ(read_all(*file), A_BIN);

	// a plain host file
	ASSERT_EQ(util::zippath_fopen(m_dir.file("src/top.txt"), OPEN_FLAG_READ, file, revised), osd_file::error::NONE);
	// No archive is involved, so the path comes back just as it was given.
	EXPECT_EQ(revised, m_dir.file("src/top.txt"));
	EXPECT_EQ(read_all(*file), TOP_TXT);
}

// Gives the error the host reports for a path that runs through a file as if it were a folder. The
// expectation is taken from there because the exact error is up to the platform.
osd_file::error plain_open_error(const std::string &path, u32 flags)
{
	core_file::ptr file;
	return core_file::open(path, flags, file);
}

TEST_F(ZipPath, RefusesWritesAndMissingEntries)
{
	struct failure { std::string path; u32 flags; osd_file::error expected; };
	const failure cases[] = {
		// inside an archive: the walk stops after the plain open, with its error
		{ m_zip + "/dir/a.bin", OPEN_FLAG_READ | OPEN_FLAG_WRITE, plain_open_error(m_zip + "/dir/a.bin", OPEN_FLAG_READ | OPEN_FLAG_WRITE) },
		{ m_zip + "/dir/a.bin", OPEN_FLAG_WRITE | OPEN_FLAG_CREATE, plain_open_error(m_zip + "/dir/a.bin", OPEN_FLAG_WRITE | OPEN_FLAG_CREATE) },
		{ m_zip, OPEN_FLAG_READ | OPEN_FLAG_WRITE, osd_file::error::ACCESS_DENIED },
		{ m_zip, OPEN_FLAG_WRITE | OPEN_FLAG_CREATE, osd_file::error::ACCESS_DENIED },
		{ m_zip + "/dir/missing.bin", OPEN_FLAG_READ, osd_file::error::NOT_FOUND },
		{ m_dir.file("src/missing.txt"), OPEN_FLAG_READ, osd_file::error::NOT_FOUND },
		{ "", OPEN_FLAG_READ, osd_file::error::NOT_FOUND },
	};
	// Guards the two expectations obtained by a real open: had that succeeded, the cases below
	// would ask for success instead of a refusal.
	EXPECT_NE(cases[0].expected, osd_file::error::NONE);
	EXPECT_NE(cases[1].expected, osd_file::error::NONE);
	for (const failure &c : cases)
	{
		core_file::ptr file;
		// Starts each case with an open file in the pointer, so the check below shows that a
		// failed open clears it. This differs from zippath_directory::open(), which keeps the old
		// lister on failure.
		ASSERT_EQ(core_file::open_ram("x", 1, OPEN_FLAG_READ, file), osd_file::error::NONE);
		std::string revised = "stale";
		EXPECT_EQ(util::zippath_fopen(c.path, c.flags, file, revised), c.expected) << c.path;
		EXPECT_FALSE(file) << c.path;
		EXPECT_TRUE(revised.empty()) << c.path;
	}

	// the archive itself is untouched by the refused write
	core_file::ptr file;
	std::string revised;
	EXPECT_EQ(util::zippath_fopen(m_zip + "/top.txt", OPEN_FLAG_READ, file, revised), osd_file::error::NONE);
	ASSERT_TRUE(file);
	EXPECT_EQ(read_all(*file), TOP_TXT);
}

TEST_F(ZipPath, UndecodableEntriesAreInvalidData)
{
	// bzip2 (method 12) is not one the reader handles
	const std::string zip = m_dir.file("bzip2.zip");
	// The 5000 equal bytes shrink well, so zip really uses bzip2 here; data that does not get
	// smaller is stored uncompressed, and the reader could then handle it.
	ASSERT_TRUE(run("cd " + quote(m_dir.file("src")) + " && zip -q -X -Z bzip2 " + quote(zip) + " dir/sub/b.bin").ok());
	core_file::ptr file;
	std::string revised;
	// The entry exists, so the error is about its data and not about a missing file.
	EXPECT_EQ(util::zippath_fopen(zip + "/dir/sub/b.bin", OPEN_FLAG_READ, file, revised), osd_file::error::INVALID_DATA);
	EXPECT_FALSE(file);
	EXPECT_TRUE(revised.empty());
}

// Exits with the result of opening path when the process may map only a
// gigabyte more than it does already.
[[noreturn]] void open_with_a_gigabyte_to_spare(const std::string &path)
{
	// The first number in statm is the size of the process's address space in pages. Multiplied by
	// the page size and raised by 1 << 30, it gives a limit that fits whatever the test program
	// already uses.
	unsigned long long pages = 0;
	std::ifstream("/proc/self/statm") >> pages;
	const rlim_t bytes = rlim_t(pages) * rlim_t(::sysconf(_SC_PAGESIZE)) + (rlim_t(1) << 30);
	const rlimit limit{ bytes, bytes };
	::setrlimit(RLIMIT_AS, &limit);
	core_file::ptr file;
	std::string revised;
	// Leaves at once, without running exit handlers or static destructors under the tight limit,
	// and hands the error to the parent as the exit code.
	std::_Exit(int(util::zippath_fopen(path, OPEN_FLAG_READ, file, revised)));
}

// Under a memory limit the claim could not be allocated; refused unallocated,
// the open reports the archive as corrupt. The limit is set in a child.
TEST_F(ZipPath, EntryClaimingMoreThanItsArchiveCouldHoldIsRefusedUnallocated)
{
	std::ifstream in(m_zip, std::ios::binary);
	std::string data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
	const std::size_t record = data.find(std::string("PK\x01\x02", 4));
	ASSERT_NE(record, std::string::npos);
	// The fixed part of a central directory record takes 46 bytes and the name follows, so this
	// makes sure the change hits dir/a.bin. The uncompressed size is stored low byte first at
	// offset 24, which makes byte 27 its top one: 0xc0 there turns 18 into 0xc0000012.
	ASSERT_EQ(data.compare(record + 46, 9, "dir/a.bin"), 0);
	// 3 GiB uncompressed, from a few hundred bytes
	data[record + 27] = char(0xc0);
	const std::string claims = m_dir.file("claims.zip");
	write_text(claims, data);

	// Runs the call in a child process, so the limit does not stay on for the tests that follow.
	// The parent compares the exit code with the same cast of the error.
	EXPECT_EXIT(open_with_a_gigabyte_to_spare(claims + "/dir/a.bin"), ::testing::ExitedWithCode(int(osd_file::error::INVALID_DATA)), "");
}

TEST_F(ZipPath, ArchivesInsideHostFoldersAndRelativeNames)
{
	// an archive in a host folder is found by walking up from the entry
	std::filesystem::create_directories(m_dir.file("nest/deeper"));
	// The copy has an upper-case extension, so both opening through it and listing its folder
	// depend on the extension being matched in either case.
	std::filesystem::copy_file(m_zip, m_dir.file("nest/deeper/Set.ZIP"));
	core_file::ptr file;
	std::string revised;
	ASSERT_EQ(util::zippath_fopen(m_dir.file("nest/deeper/Set.ZIP/dir/sub/c.bin"), OPEN_FLAG_READ, file, revised), osd_file::error::NONE);
	EXPECT_EQ(read_all(*file), C_BIN);
	EXPECT_EQ(revised, m_dir.file("nest/deeper/Set.ZIP") + "/dir/sub/c.bin");

	listing got = list(m_dir.file("nest/deeper"), osd_file::error::NONE, 0);
	// No sorting is needed with a single name behind the "..". The archive appears as a folder but
	// keeps the case of its name.
	EXPECT_EQ(got, (listing{ { "..", entry_type::DIR, 0 }, { "Set.ZIP", entry_type::DIR, 0 } }));
	EXPECT_EQ(list(m_dir.file("nest/deeper/Set.ZIP/dir/sub")).size(), 3u);
}

TEST_F(ZipPath, SevenZipArchivesWorkTheSameWay)
{
	const std::string flat = m_dir.file("games.7z");
	const std::string withdirs = m_dir.file("withdirs.7Z");
	// Only files are named here, so the archive has no folder entries, while the next command
	// packs dir as a whole and stores them. Both must give the same listings, and the second also
	// covers an upper-case extension.
	ASSERT_TRUE(run("cd " + quote(m_dir.file("src")) + " && 7zz a -bd -bso0 -y " + quote(flat) + " dir/a.bin dir/sub/b.bin dir/sub/c.bin top.txt").ok());
	ASSERT_TRUE(run("cd " + quote(m_dir.file("src")) + " && 7zz a -bd -bso0 -y " + quote(withdirs) + " dir top.txt").ok());

	for (const std::string &archive : { flat, withdirs })
	{
		const std::vector<std::pair<std::string, listing>> cases = {
			{ archive, { { "..", entry_type::DIR, 0 }, { "dir", entry_type::DIR, 0 }, { "top.txt", entry_type::FILE, TOP_TXT.size() } } },
			{ archive + "/dir", { { "..", entry_type::DIR, 0 }, { "a.bin", entry_type::FILE, A_BIN.size() }, { "sub", entry_type::DIR, 0 } } },
			{ archive + "/dir/sub/", { { "..", entry_type::DIR, 0 }, { "b.bin", entry_type::FILE, B_BIN.size() }, { "c.bin", entry_type::FILE, C_BIN.size() } } },
		};
		for (const auto &[path, expected] : cases)
		{
			listing got = list(path, osd_file::error::NONE, 1);
			ASSERT_FALSE(got.empty()) << path;
			// The order of entries inside a 7z archive is left to the packer, so it is taken out
			// of the comparison.
			std::sort(got.begin() + 1, got.end());
			EXPECT_EQ(got, expected) << path;
		}
		list(archive + "/top.txt", osd_file::error::NOT_FOUND);

		const std::string full = std::filesystem::canonical(archive).string();
		core_file::ptr file;
		std::string revised;
		ASSERT_EQ(util::zippath_fopen(archive + "/DIR/SUB/B.BIN", OPEN_FLAG_READ, file, revised), osd_file::error::NONE) << archive;
		EXPECT_EQ(revised, full + "/DIR/SUB/B.BIN");
		EXPECT_EQ(read_all(*file), B_BIN);

		ASSERT_EQ(util::zippath_fopen(archive + "/top.txt", OPEN_FLAG_READ, file, revised), osd_file::error::NONE) << archive;
		EXPECT_EQ(read_all(*file), TOP_TXT);

		// the bare archive opens whatever entry comes first
		ASSERT_EQ(util::zippath_fopen(archive, OPEN_FLAG_READ, file, revised), osd_file::error::NONE) << archive;
		// Which entry comes first is not known here, so only the shape is checked: the archive's
		// path, a slash and at least one more character. The size check also has to come before
		// the substr() below.
		ASSERT_GT(revised.size(), full.size() + 1);
		EXPECT_EQ(revised.substr(0, full.size() + 1), full + "/");

		// The pointer and the revised path still hold the result of the open before, so this also
		// shows that a refused write resets both.
		EXPECT_EQ(util::zippath_fopen(archive, OPEN_FLAG_READ | OPEN_FLAG_WRITE, file, revised), osd_file::error::ACCESS_DENIED);
		EXPECT_FALSE(file);
		EXPECT_TRUE(revised.empty());
	}
}

} // namespace zippath_checks
} // anonymous namespace

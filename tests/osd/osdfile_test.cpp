// Plain host files, path creation, removal and the errno mapping.
#include "osdfile.h"
#include "posixfile.h"

#include "osdfile_test_support.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>

#include <sys/stat.h>
#include <unistd.h>

namespace {

using vexo_test::temp_dir;
using error = osd_file::error;

// The position in the table is the errno value itself, so the entries must stay in numeric order;
// inserting or dropping one shifts the expectation of each entry after it. For example, index 20
// is ENOTDIR and expects NOT_FOUND, the same result as ENOENT at index 2.
TEST(OsdFileErrno, MapsLinuxNumbers)
{
	// errno value -> result, as the host's numbering gives them
	const error table[31] = {
		error::NONE,           // 0
		error::ACCESS_DENIED,  // EPERM
		error::NOT_FOUND,      // ENOENT
		error::FAILURE,        // ESRCH
		error::FAILURE,        // EINTR
		error::FAILURE,        // EIO
		error::FAILURE,        // ENXIO
		error::FAILURE,        // E2BIG
		error::FAILURE,        // ENOEXEC
		error::FAILURE,        // EBADF
		error::FAILURE,        // ECHILD
		error::FAILURE,        // EAGAIN
		error::FAILURE,        // ENOMEM
		error::ACCESS_DENIED,  // EACCES
		error::FAILURE,        // EFAULT
		error::FAILURE,        // ENOTBLK
		error::FAILURE,        // EBUSY
		error::ACCESS_DENIED,  // EEXIST
		error::FAILURE,        // EXDEV
		error::FAILURE,        // ENODEV
		error::NOT_FOUND,      // ENOTDIR
		error::ACCESS_DENIED,  // EISDIR
		error::ACCESS_DENIED,  // EINVAL
		error::TOO_MANY_FILES, // ENFILE
		error::TOO_MANY_FILES, // EMFILE
		error::FAILURE,        // ENOTTY
		error::ACCESS_DENIED,  // ETXTBSY
		error::FAILURE,        // EFBIG
		error::FAILURE,        // ENOSPC
		error::FAILURE,        // ESPIPE
		error::ACCESS_DENIED,  // EROFS
	};
	for (int value = 0; value < 31; ++value)
		EXPECT_EQ(table[value], errno_to_file_error(value)) << "errno " << value << " (" << std::strerror(value) << ")";

	// Numbers past the table's end, and a negative one, fall back to FAILURE. 111 is ECONNREFUSED
	// on Linux, yet the socket tests expect ACCESS_DENIED for a refused connection, so that result
	// cannot come from passing 111 through this mapping.
	for (const int value : { 31, 32, 98, 111, 133, 4095, -1 })
		EXPECT_EQ(error::FAILURE, errno_to_file_error(value)) << "errno " << value;
}

// Pins the numeric values, so that reordering the enum or renumbering the flags shows up here.
TEST(OsdFileErrno, EnumValues)
{
	EXPECT_EQ(0, int(error::NONE));
	EXPECT_EQ(3, int(error::NOT_FOUND));
	EXPECT_EQ(4, int(error::ACCESS_DENIED));
	EXPECT_EQ(8, int(error::INVALID_ACCESS));
	// The four flags together must fill exactly the low four bits, 0xF; the check is on their
	// union, not on which flag holds which bit.
	EXPECT_EQ(0x1u | 0x2u | 0x4u | 0x8u, OPEN_FLAG_READ | OPEN_FLAG_WRITE | OPEN_FLAG_CREATE | OPEN_FLAG_CREATE_PATHS);
	EXPECT_EQ(0x100u, OPEN_FLAG_NO_BOM);
}

// The framework builds a new fixture object for each test, so each test gets its own temp_dir and
// can reuse short names such as "a.bin" without meeting another test's files.
class OsdFilePlain : public ::testing::Test
{
protected:
	temp_dir m_dir;
};

TEST_F(OsdFilePlain, WriteReadPositionalAndTruncate)
{
	osd_file::ptr file;
	// Starts at a value the new file cannot have, so the 0 checked below must have been stored by
	// open.
	u64 size = 99;
	ASSERT_EQ(error::NONE, osd_file::open(m_dir / "a.bin", OPEN_FLAG_READ | OPEN_FLAG_WRITE | OPEN_FLAG_CREATE, file, size));
	ASSERT_TRUE(file);
	EXPECT_EQ(0u, size);

	u32 actual = 0;
	// The second half goes in first: writing at offset 5 of an empty file leaves a gap of five
	// bytes, which the next write at offset 0 fills. This shows that the offset argument decides
	// the place, not the order of calls.
	ASSERT_EQ(error::NONE, file->write("world", 5, 5, actual));
	EXPECT_EQ(5u, actual);
	ASSERT_EQ(error::NONE, file->write("hello", 0, 5, actual));
	EXPECT_EQ(error::NONE, file->flush());

	char buffer[16] = { };
	// Asks for 16 bytes where 10 exist. A short read counts as success, and actual tells how much
	// of the buffer is valid.
	ASSERT_EQ(error::NONE, file->read(buffer, 0, sizeof(buffer), actual));
	EXPECT_EQ(10u, actual);
	EXPECT_EQ(std::string("helloworld"), std::string(buffer, actual));
	// In "helloworld" offset 3 is the second l, so four bytes from there are l, o, w, o.
	ASSERT_EQ(error::NONE, file->read(buffer, 3, 4, actual));
	EXPECT_EQ(std::string("lowo"), std::string(buffer, actual));

	// The odd starting value shows that a read at end of file succeeds and stores 0, unlike a
	// failed call, which leaves actual alone.
	actual = 1234;
	ASSERT_EQ(error::NONE, file->read(buffer, 10, 4, actual));
	EXPECT_EQ(0u, actual) << "end of file reads nothing";

	ASSERT_EQ(error::NONE, file->truncate(7));
	// Drops the object before the contents are checked through a separate stream.
	file.reset();
	EXPECT_EQ("hellowo", osdfile_test::read_file(m_dir / "a.bin"));

	// reopening reports the size; CREATE truncates an existing file
	ASSERT_EQ(error::NONE, osd_file::open(m_dir / "a.bin", OPEN_FLAG_READ, file, size));
	EXPECT_EQ(7u, size);
	// The pointer still holds the read-only object here; a successful open replaces it. The size
	// reported is the one after truncation, 0 and not 7.
	ASSERT_EQ(error::NONE, osd_file::open(m_dir / "a.bin", OPEN_FLAG_WRITE | OPEN_FLAG_CREATE, file, size));
	EXPECT_EQ(0u, size);
}

// a file past the limit is refused by its size, unread; a device that
// never ends is refused when it passes the limit
TEST_F(OsdFilePlain, ReadWholeRefusesWhatPassesItsLimit)
{
	std::string text;
	{
		osd_file::ptr file;
		u64 size = 0;
		ASSERT_EQ(error::NONE, osd_file::open(m_dir / "big", OPEN_FLAG_WRITE | OPEN_FLAG_CREATE, file, size));
		// Truncating upwards extends the file to 1 GiB without writing any data, which makes a
		// huge file cheap to create.
		ASSERT_EQ(error::NONE, file->truncate(u64(1) << 30));
	}
	// Cleared first so that the EFBIG below must come from this call.
	errno = 0;
	EXPECT_FALSE(osd_file::read_whole(m_dir / "big", text, 0, 4096));
	EXPECT_EQ(EFBIG, errno);
	EXPECT_TRUE(text.empty());

	osd_file::ptr file;
	u64 size = 0;
	u32 actual = 0;
	ASSERT_EQ(error::NONE, osd_file::open(m_dir / "small", OPEN_FLAG_WRITE | OPEN_FLAG_CREATE, file, size));
	ASSERT_EQ(error::NONE, file->write("12345", 0, 5, actual));
	file.reset();
	// The limit is inclusive: five bytes pass a limit of 5 and are refused by a limit of 4.
	EXPECT_TRUE(osd_file::read_whole(m_dir / "small", text, 0, 5));
	EXPECT_EQ("12345", text);
	EXPECT_FALSE(osd_file::read_whole(m_dir / "small", text, 0, 4));
	EXPECT_EQ(EFBIG, errno);

	errno = 0;
	EXPECT_FALSE(osd_file::read_whole("/dev/zero", text, OPEN_FLAG_DEVICE, 10000));
	EXPECT_EQ(EFBIG, errno);
	// The string held "12345" after the accepted read, so a refusal since then must have emptied
	// it rather than left old or partial data.
	EXPECT_TRUE(text.empty());
}

TEST_F(OsdFilePlain, AccessModes)
{
	std::ofstream(m_dir / "ro.txt") << "data";
	osd_file::ptr file;
	u64 size = 0;
	char buffer[8];
	u32 actual = 77;

	// At least one of READ and WRITE is required, and CREATE alone does not stand in for them.
	EXPECT_EQ(error::INVALID_ACCESS, osd_file::open(m_dir / "ro.txt", 0, file, size));
	EXPECT_EQ(error::INVALID_ACCESS, osd_file::open(m_dir / "ro.txt", OPEN_FLAG_CREATE, file, size));
	EXPECT_FALSE(file);

	// read-only: writes fail with the mapped EBADF
	ASSERT_EQ(error::NONE, osd_file::open(m_dir / "ro.txt", OPEN_FLAG_READ, file, size));
	EXPECT_EQ(4u, size);
	// The object opens fine and the refusal comes from the write itself: EBADF is 9, which the
	// errno table maps to FAILURE.
	EXPECT_EQ(error::FAILURE, file->write("x", 0, 1, actual));
	EXPECT_EQ(77u, actual) << "actual is written only on success";

	// write-only without CREATE keeps the contents and cannot read
	ASSERT_EQ(error::NONE, osd_file::open(m_dir / "ro.txt", OPEN_FLAG_WRITE, file, size));
	EXPECT_EQ(4u, size);
	EXPECT_EQ(error::FAILURE, file->read(buffer, 0, 4, actual));
	// Overwrites one byte in place, turning "data" into "Data"; the other three survive because
	// WRITE without CREATE does not truncate.
	ASSERT_EQ(error::NONE, file->write("D", 0, 1, actual));
	file.reset();
	EXPECT_EQ("Data", osdfile_test::read_file(m_dir / "ro.txt"));

	// read-only CREATE of a missing file does not create it
	EXPECT_EQ(error::NOT_FOUND, osd_file::open(m_dir / "none.txt", OPEN_FLAG_READ | OPEN_FLAG_CREATE, file, size));
	EXPECT_FALSE(std::filesystem::exists(m_dir / "none.txt"));

	// a directory cannot be opened for writing
	EXPECT_EQ(error::ACCESS_DENIED, osd_file::open(m_dir.path(), OPEN_FLAG_WRITE, file, size));
}

// A failed open must leave both output arguments as they were: the caller keeps its earlier
// object, still owned by the same pointer, and its earlier size.
TEST_F(OsdFilePlain, FailedOpenKeepsPreviousObject)
{
	osd_file::ptr file;
	u64 size = 0;
	ASSERT_EQ(error::NONE, osd_file::open(m_dir / "keep", OPEN_FLAG_WRITE | OPEN_FLAG_CREATE, file, size));
	osd_file *const before = file.get();
	size = 42;
	EXPECT_EQ(error::NOT_FOUND, osd_file::open(m_dir / "missing", OPEN_FLAG_READ, file, size));
	EXPECT_EQ(before, file.get());
	EXPECT_EQ(42u, size);
}

// Making a file in a missing folder needs CREATE and CREATE_PATHS together. Each is tried alone
// first, and neither may leave a partly built folder chain behind.
TEST_F(OsdFilePlain, CreatePaths)
{
	osd_file::ptr file;
	u64 size = 0;
	const std::string deep = m_dir / "x/y/z/file.txt";

	EXPECT_EQ(error::NOT_FOUND, osd_file::open(m_dir / "missing.txt", OPEN_FLAG_READ, file, size));
	EXPECT_EQ(error::NOT_FOUND, osd_file::open(deep, OPEN_FLAG_WRITE | OPEN_FLAG_CREATE, file, size));
	// Without CREATE the open may not make the file, so the folders must not be made either; the
	// check for "x" after this proves it.
	EXPECT_EQ(error::NOT_FOUND, osd_file::open(deep, OPEN_FLAG_WRITE | OPEN_FLAG_CREATE_PATHS, file, size));
	EXPECT_FALSE(std::filesystem::exists(m_dir / "x"));

	ASSERT_EQ(error::NONE, osd_file::open(deep, OPEN_FLAG_WRITE | OPEN_FLAG_CREATE | OPEN_FLAG_CREATE_PATHS, file, size));
	EXPECT_TRUE(std::filesystem::is_directory(m_dir / "x/y/z"));
	EXPECT_TRUE(std::filesystem::is_regular_file(deep));

	// a plain file standing where a directory is needed: the reason is the
	// folder's, not the file's absence
	std::ofstream(m_dir / "plain") << "x";
	errno = 0;
	EXPECT_EQ(error::NOT_FOUND, osd_file::open(m_dir / "plain/sub/f", OPEN_FLAG_WRITE | OPEN_FLAG_CREATE | OPEN_FLAG_CREATE_PATHS, file, size));
	// ENOENT and ENOTDIR both map to NOT_FOUND, so the result alone cannot tell the two cases
	// apart; errno carries the difference and has to survive until open returns.
	EXPECT_EQ(ENOTDIR, errno) << std::strerror(errno);
}

TEST_F(OsdFilePlain, CreatePathRecursiveKeepsExisting)
{
	EXPECT_EQ(error::NONE, create_path_recursive(m_dir / "p/q"));
	EXPECT_TRUE(std::filesystem::is_directory(m_dir / "p/q"));
	// Repeating the call on an existing path succeeds, so callers need not check for the folder
	// first.
	EXPECT_EQ(error::NONE, create_path_recursive(m_dir / "p/q"));

	std::ofstream(m_dir / "f") << "x";
	EXPECT_EQ(error::NONE, create_path_recursive(m_dir / "f")) << "anything by that name will do";
	// Here the plain file "f" would have to act as a parent folder, which fails, whereas the same
	// file as the last component is accepted.
	EXPECT_EQ(error::NOT_FOUND, create_path_recursive(m_dir / "f/g"));
}

TEST_F(OsdFilePlain, HomeAndVariablesExpand)
{
	// The guards put the old values back when the test ends. They have to be set before the first
	// open, because the names below are expanded from the environment.
	osdfile_test::env_guard home("HOME", m_dir.path().c_str());
	osdfile_test::env_guard sub("OSDFILE_TEST_SUB", "sub");
	// The open of "y" below passes no CREATE_PATHS, so its folder has to exist already.
	std::filesystem::create_directory(m_dir / "sub");

	osd_file::ptr file;
	u64 size = 0;
	u32 actual = 0;
	ASSERT_EQ(error::NONE, osd_file::open("~/x.txt", OPEN_FLAG_WRITE | OPEN_FLAG_CREATE, file, size));
	ASSERT_EQ(error::NONE, file->write("tilde", 0, 5, actual));
	file.reset();
	EXPECT_EQ("tilde", osdfile_test::read_file(m_dir / "x.txt"));

	ASSERT_EQ(error::NONE, osd_file::open("$HOME/x.txt", OPEN_FLAG_READ, file, size));
	EXPECT_EQ(5u, size);
	// Both variables are replaced within one name, giving the path of "sub/y" under the temporary
	// directory.
	ASSERT_EQ(error::NONE, osd_file::open("${HOME}/${OSDFILE_TEST_SUB}/y", OPEN_FLAG_WRITE | OPEN_FLAG_CREATE, file, size));
	EXPECT_TRUE(std::filesystem::exists(m_dir / "sub/y"));
}

// A name counts as a socket when a colon and port follow the host; with the prefix alone it is an
// ordinary file name.
TEST_F(OsdFilePlain, SocketPrefixWithoutColonIsPlainFile)
{
	// The prefix must be the very start of the name, so no directory can be put in front of it.
	// Changing the working directory keeps the file inside the temporary one.
	osdfile_test::cwd_guard cwd(m_dir.path());
	osd_file::ptr file;
	u64 size = 0;
	u32 actual = 0;
	ASSERT_EQ(error::NONE, osd_file::open("socket.example", OPEN_FLAG_READ | OPEN_FLAG_WRITE | OPEN_FLAG_CREATE, file, size));
	ASSERT_EQ(error::NONE, file->write("plain", 0, 5, actual));
	file.reset();
	EXPECT_EQ("plain", osdfile_test::read_file(m_dir / "socket.example"));
}

TEST_F(OsdFilePlain, Remove)
{
	std::ofstream(m_dir / "gone") << "x";
	EXPECT_EQ(error::NONE, osd_file::remove(m_dir / "gone"));
	EXPECT_FALSE(std::filesystem::exists(m_dir / "gone"));
	EXPECT_EQ(error::NOT_FOUND, osd_file::remove(m_dir / "gone"));
	EXPECT_EQ(error::NOT_FOUND, osd_file::remove(m_dir / "nodir/gone"));

	// unlink refuses directories, whoever asks
	std::filesystem::create_directory(m_dir / "dir");
	// Linux reports EISDIR for unlink on a directory; that is 21, which the errno table maps to
	// ACCESS_DENIED.
	EXPECT_EQ(error::ACCESS_DENIED, osd_file::remove(m_dir / "dir"));
}

TEST_F(OsdFilePlain, SyncAndCloseReachTheHost)
{
	osd_file::ptr file;
	u64 size = 0;
	ASSERT_EQ(error::NONE, osd_file::open(m_dir / "a.bin", OPEN_FLAG_WRITE | OPEN_FLAG_CREATE, file, size));
	u32 actual = 0;
	ASSERT_EQ(error::NONE, file->write("kept", 0, 4, actual));
	EXPECT_EQ(error::NONE, file->sync());
	// Closes the descriptor but keeps the object, so the calls further down can test what a closed
	// object answers.
	EXPECT_EQ(error::NONE, file->close());
	EXPECT_EQ("kept", osdfile_test::read_file(m_dir / "a.bin"));

	// the descriptor went with the close, and nothing else gets it
	errno = 0;
	// Every later operation on the closed object must fail with EBADF, including a second close,
	// instead of acting on a descriptor number the system may since have given to something else.
	EXPECT_EQ(error::FAILURE, file->sync());
	EXPECT_EQ(EBADF, errno);
	EXPECT_EQ(error::FAILURE, file->close());
	EXPECT_EQ(error::FAILURE, file->write("more", 4, 4, actual));
}

TEST_F(OsdFilePlain, SyncsTheDirectoryHoldingAPath)
{
	std::filesystem::create_directory(m_dir / "sub");
	std::ofstream(m_dir / "plain") << "x";
	osdfile_test::cwd_guard const cwd(m_dir.path());
	// One path with its expected result; a host_error of 0 means that errno is not examined.
	struct sync_case
	{
		std::string path;
		error expected;
		int host_error;
	};
	// The last component "entry" exists in none of these cases, because only the directory holding
	// it matters. A bare "entry" stands for the current directory and "/entry" for the root. The
	// two failures share NOT_FOUND and differ in errno.
	sync_case const cases[] = {
		{ m_dir / "sub/entry", error::NONE, 0 },
		{ "sub/entry", error::NONE, 0 },
		{ "entry", error::NONE, 0 },
		{ "/entry", error::NONE, 0 },
		{ "missing/entry", error::NOT_FOUND, ENOENT },
		{ "plain/entry", error::NOT_FOUND, ENOTDIR },
	};
	for (const sync_case &c : cases)
	{
		errno = 0;
		EXPECT_EQ(c.expected, osd_file::sync_directory_of(c.path)) << c.path;
		if (c.host_error)
		{
			EXPECT_EQ(c.host_error, errno) << c.path;
		}
	}
}

TEST_F(OsdFilePlain, RemoveFromReadOnlyDirectoryIsDenied)
{
	if (::geteuid() == 0)
		GTEST_SKIP() << "permissions do not bind the superuser";
	std::filesystem::create_directory(m_dir / "ro");
	std::ofstream(m_dir / "ro/file") << "x";
	::chmod((m_dir / "ro").c_str(), 0555);
	// Removing a name needs write permission on the directory, not on the file. The check is an
	// EXPECT so that a failure still reaches the chmod below, which makes the directory writable
	// again.
	EXPECT_EQ(error::ACCESS_DENIED, osd_file::remove(m_dir / "ro/file"));
	::chmod((m_dir / "ro").c_str(), 0755);
}

TEST(OsdFileGeometry, NotSupported)
{
	// Four different values show that a refused query writes to none of its outputs, and a mix-up
	// between them would be visible too.
	u32 c = 1, h = 2, s = 3, b = 4;
	EXPECT_FALSE(osd_get_physical_drive_geometry("/dev/sda", &c, &h, &s, &b));
	EXPECT_EQ(1u, c);
	EXPECT_EQ(2u, h);
	EXPECT_EQ(3u, s);
	EXPECT_EQ(4u, b);
}

} // anonymous namespace

// Files replaced through a temporary file and a rename: a commit that
// finishes the file itself, and writes the host refuses (in a child under a
// file size limit), which keep the previous target and name the file and the
// host's reason; targets that are no regular file or are read-only, refused
// and left alone; links, modes, things left in the folder and two writers at
// once; and a search path through an environment variable, as the default
// INI folder "$HOME/.vexo" is.
#include "machine/replacefile.h"

#include "limited_child.h"
#include "temporaries.h"
#include "test_tempdir.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include <unistd.h>

namespace {

constexpr rlim_t LIMIT_BYTES = 4096;

std::string file_bytes(const std::string &path)
{
	std::ifstream in(path, std::ios::binary);
	return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// bytes deflate cannot shrink, so that the deflated stream is as long
std::string noise(std::size_t length)
{
	std::minstd_rand next(7);
	std::string result(length, '\0');
	for (char &c : result)
		c = char(next() >> 8);
	return result;
}

std::string inflated(const std::string &path)
{
	emu_file in(OPEN_FLAG_READ);
	if ((in.open(path) != osd_file::error::NONE) || (in.compress(6) != osd_file::error::NONE))
		return "unreadable";
	std::string result;
	char buffer[1024];
	for (u32 got; (got = in.read(buffer, sizeof(buffer))) != 0; )
		result.append(buffer, got);
	return result;
}

using vexo_test::temporaries_beside;
std::vector<std::string> const &NONE_LEFT = vexo_test::NO_TEMPORARIES;

struct write_case
{
	const char *what;
	void (*write)(emu_file &file);
};

// each passes the limit; the last is refused only when commit ends the stream
write_case const s_refused_writes[] = {
	{ "write", [] (emu_file &file) { std::string const bytes = noise(4 * LIMIT_BYTES); (void)file.write(bytes.data(), u32(bytes.size())); } },
	{ "text", [] (emu_file &file) { (void)file.puts(std::string(4 * LIMIT_BYTES, 'x').c_str()); } },
	{ "deflated", [] (emu_file &file) { std::string const bytes = noise(4 * LIMIT_BYTES); (void)file.compress(6); (void)file.write(bytes.data(), u32(bytes.size())); } },
	{ "deflated, refused at its end", [] (emu_file &file) { std::string const bytes = noise(LIMIT_BYTES); (void)file.compress(6); (void)file.write(bytes.data(), u32(bytes.size())); } },
};

TEST(ReplacingFile, WritesTheHostRefusesKeepThePreviousFileAndSayWhy)
{
	for (const write_case &c : s_refused_writes)
	{
		vexo_test::temp_dir dir("replacefile");
		std::string const target = dir.write("target.bin", "the previous contents");
		emu_test::child_report const report = emu_test::run_with_file_size_limit(LIMIT_BYTES, [&dir, &c] {
			replacing_file out(dir.path().c_str());
			if (out.open("target.bin") != osd_file::error::NONE)
				return std::string("not opened");
			c.write(out.file());
			bool const committed = out.commit();
			return std::string(committed ? "committed: " : "refused: ") + out.error();
		});
		ASSERT_TRUE(report.exited) << c.what << ": " << report.text;
		EXPECT_EQ("refused: Error writing " + target + ": " + std::strerror(EFBIG), report.text) << c.what;
		EXPECT_EQ("the previous contents", file_bytes(target)) << c.what;
		EXPECT_EQ(NONE_LEFT, temporaries_beside(target)) << c.what;
	}
}

// Every name the folder takes is saved, the longest whose temporary name
// would not fit among them; the previous file is replaced and nothing is left.
TEST(ReplacingFile, NamesUpToTheLongestTheFolderTakesAreSaved)
{
	for (std::size_t const length : { std::size_t(1), std::size_t(242), std::size_t(243), std::size_t(250), std::size_t(255) })
	{
		SCOPED_TRACE(length);
		vexo_test::temp_dir dir("replacefile");
		std::string const name(length, 'n');
		std::string const target = dir.write(name, "the previous contents");
		replacing_file out(dir.path().c_str());
		ASSERT_EQ(osd_file::error::NONE, out.open(name)) << out.error();
		ASSERT_EQ(4U, out.file().write("new!", 4));
		ASSERT_TRUE(out.commit()) << out.error();
		EXPECT_EQ("new!", file_bytes(target));
		EXPECT_EQ(NONE_LEFT, temporaries_beside(target));
	}
	// a name the folder does not take is refused with the host's reason
	vexo_test::temp_dir dir("replacefile");
	replacing_file out(dir.path().c_str());
	EXPECT_NE(osd_file::error::NONE, out.open(std::string(256, 'n')));
	EXPECT_NE(std::string::npos, out.error().find(std::strerror(ENAMETOOLONG))) << out.error();
}

TEST(ReplacingFile, ACommitEndsADeflatedStreamAndReplacesTheFile)
{
	vexo_test::temp_dir dir("replacefile");
	std::string const target = dir.write("target.bin", "the previous contents");
	std::string const bytes = noise(3 * LIMIT_BYTES) + std::string(LIMIT_BYTES, 'z');
	replacing_file out(dir.path().c_str());
	ASSERT_EQ(osd_file::error::NONE, out.open("target.bin"));
	ASSERT_EQ(osd_file::error::NONE, out.file().compress(6));
	ASSERT_EQ(bytes.size(), out.file().write(bytes.data(), u32(bytes.size())));
	ASSERT_TRUE(out.commit()) << out.error();
	EXPECT_EQ("", out.error());
	EXPECT_EQ(bytes, inflated(target));
	EXPECT_EQ(NONE_LEFT, temporaries_beside(target));
}

// A folder or a pipe under the target's name is refused before anything is
// written, and so is one that takes the name while the file is written: a
// rename would put a plain file in its place.
TEST(ReplacingFile, ATargetThatIsNoRegularFileIsRefusedAndLeftAsItWas)
{
	struct odd_case { const char *what; const char *said; bool (*make)(const std::string &path); bool (*still)(const std::string &path); };
	const odd_case cases[] = {
		{ "folder", "a folder", [] (const std::string &path) { return std::filesystem::create_directory(path); },
				[] (const std::string &path) { return std::filesystem::is_directory(path); } },
		{ "pipe", "a FIFO", [] (const std::string &path) { return ::mkfifo(path.c_str(), 0600) == 0; },
				[] (const std::string &path) { return std::filesystem::is_fifo(path); } },
	};
	for (const odd_case &c : cases)
	{
		for (bool const late : { false, true })
		{
			SCOPED_TRACE(std::string(c.what) + (late ? " made while writing" : " there at the open"));
			vexo_test::temp_dir dir("replacefile");
			std::string const target = dir / "target.bin";
			replacing_file out(dir.path().c_str());
			if (!late)
			{
				ASSERT_TRUE(c.make(target));
				EXPECT_NE(osd_file::error::NONE, out.open("target.bin"));
			}
			else
			{
				ASSERT_EQ(osd_file::error::NONE, out.open("target.bin"));
				ASSERT_EQ(4U, out.file().write("new!", 4));
				ASSERT_TRUE(c.make(target));
				EXPECT_FALSE(out.commit());
			}
			EXPECT_EQ("Error replacing " + target + ": it is not a regular file (" + c.said + ")", out.error());
			EXPECT_TRUE(c.still(target));
			EXPECT_EQ(NONE_LEFT, temporaries_beside(target));
		}
	}
}

// A text file the program reads and writes back is replaced only when it
// reads whole: one with a line the reader passes over is left byte for byte,
// said with the line and why; one that reads whole, in any shape, is replaced.
TEST(ReplacingFile, ATextFileThatDoesNotReadWholeIsLeftAsItIs)
{
	struct text_case { const char *what; std::string bytes; const char *said; };
	const text_case cases[] = {
		{ "UTF-16 without its mark", std::string("a\0 \0b\0\n\0", 8), "line 1 holds a NUL byte and is ignored" },
		{ "a NUL in the second line", std::string("a 1\nb\0 2\nc 3\n", 14), "line 2 holds a NUL byte and is ignored" },
		{ "a line past the limit", "a 1\n" + std::string(5 << 20, 'x') + "\nc 3\n", "line 2 is longer than 4194304 bytes and is ignored" },
		{ "CR LF, a mark and no last line end", "\xef\xbb\xbf" "a 1\r\nb 2", nullptr },
		{ "UTF-16 with its mark", std::string("\xff\xfe" "a\0 \0b\0\n\0", 10), nullptr },
	};
	for (const text_case &c : cases)
	{
		SCOPED_TRACE(c.what);
		vexo_test::temp_dir dir("replacefile");
		std::string const target = dir / "kept.ini";
		std::ofstream(target, std::ios::binary) << c.bytes;
		std::string error;
		bool const written = replacing_file::write_text(dir.path().c_str(), OPEN_FLAG_WRITE | OPEN_FLAG_CREATE | OPEN_FLAG_NO_BOM, "kept.ini", "new\n", error, true);
		EXPECT_EQ(!c.said, written) << error;
		EXPECT_EQ(c.said ? c.bytes : std::string("new\n"), file_bytes(target));
		if (c.said)
		{
			EXPECT_EQ("Error replacing " + target + ": it does not read whole: " + c.said + "; it is left as it is", error);
		}
		EXPECT_EQ(NONE_LEFT, temporaries_beside(target));
	}
}

// Asked for, a device takes the file in place: the null device all of it, the
// full device none, said with the host's reason.
TEST(ReplacingFile, ADeviceAskedForIsWrittenInPlace)
{
	if (!std::filesystem::is_character_file("/dev/null") || !std::filesystem::is_character_file("/dev/full"))
		GTEST_SKIP() << "no /dev/null or /dev/full";
	u32 const flags = OPEN_FLAG_WRITE | OPEN_FLAG_CREATE | OPEN_FLAG_CREATE_PATHS | OPEN_FLAG_DEVICE;
	replacing_file null_out("", flags);
	ASSERT_EQ(osd_file::error::NONE, null_out.open("/dev/null"));
	EXPECT_TRUE(null_out.in_place());
	ASSERT_EQ(4U, null_out.file().write("new!", 4));
	EXPECT_TRUE(null_out.commit()) << null_out.error();
	EXPECT_TRUE(std::filesystem::is_character_file("/dev/null"));

	replacing_file full_out("", flags);
	ASSERT_EQ(osd_file::error::NONE, full_out.open("/dev/full"));
	(void)full_out.file().write("new!", 4);
	EXPECT_FALSE(full_out.commit());
	EXPECT_EQ("Error writing /dev/full: No space left on device", full_out.error());
	EXPECT_EQ("No space left on device", full_out.reason());
}

bool write_and_commit(replacing_file &out, const std::string &name, const std::string &bytes)
{
	return (out.open(name) == osd_file::error::NONE) && (out.file().write(bytes.data(), u32(bytes.size())) == bytes.size()) && out.commit();
}

// What another program or a user left under the name a temporary file once
// had is neither written through nor removed.
TEST(ReplacingFile, NothingFoundInTheFolderIsWrittenThrough)
{
	struct found_case { const char *what; bool (*make)(const std::string &path, const std::string &victim); };
	const found_case cases[] = {
		{ "a link to another file", [] (const std::string &path, const std::string &victim) { return ::symlink(victim.c_str(), path.c_str()) == 0; } },
		{ "a hard link to another file", [] (const std::string &path, const std::string &victim) { return ::link(victim.c_str(), path.c_str()) == 0; } },
		{ "a pipe", [] (const std::string &path, const std::string &) { return ::mkfifo(path.c_str(), 0600) == 0; } },
		{ "a folder", [] (const std::string &path, const std::string &) { return std::filesystem::create_directory(path); } },
	};
	for (const found_case &c : cases)
	{
		SCOPED_TRACE(c.what);
		vexo_test::temp_dir dir("replacefile");
		std::string const target = dir.write("target.cfg", "old");
		std::string const victim = dir.write("victim.txt", "someone else's");
		std::string const found = target + replacing_file::TEMP_SUFFIX;
		ASSERT_TRUE(c.make(found, victim));
		replacing_file out(dir.path().c_str());
		ASSERT_TRUE(write_and_commit(out, "target.cfg", "new")) << out.error();
		EXPECT_EQ("new", file_bytes(target));
		EXPECT_FALSE(std::filesystem::is_symlink(target));
		EXPECT_EQ("someone else's", file_bytes(victim));
		EXPECT_EQ(std::vector<std::string>{ "target.cfg.tmp" }, temporaries_beside(target));
	}
}

// The link stays and the file it names, wherever it is, takes the contents;
// the temporary file is made beside that file.
TEST(ReplacingFile, ALinkedTargetHasTheFileItNamesReplaced)
{
	struct link_case { const char *what; const char *links; const char *destination; bool exists; };
	const link_case cases[] = {
		{ "a link beside it", "real.cfg", "cfg/real.cfg", true },
		{ "a link into another folder", "../keep/target.cfg", "keep/target.cfg", true },
		{ "a link to a link", "second.cfg", "keep/target.cfg", true },
		{ "a link to a file not made yet", "../keep/new.cfg", "keep/new.cfg", false },
	};
	for (const link_case &c : cases)
	{
		SCOPED_TRACE(c.what);
		vexo_test::temp_dir dir("replacefile");
		std::filesystem::create_directory(dir / "cfg");
		std::filesystem::create_directory(dir / "keep");
		if (c.exists)
			dir.write(c.destination, "old");
		std::filesystem::create_symlink(c.links, dir / "cfg/target.cfg");
		std::filesystem::create_symlink("../keep/target.cfg", dir / "cfg/second.cfg");
		replacing_file out((dir / "cfg").c_str());
		ASSERT_TRUE(write_and_commit(out, "target.cfg", "new")) << out.error();
		EXPECT_TRUE(std::filesystem::is_symlink(dir / "cfg/target.cfg"));
		EXPECT_EQ("new", file_bytes(dir / c.destination));
		EXPECT_FALSE(std::filesystem::is_symlink(dir / c.destination));
		EXPECT_EQ(NONE_LEFT, temporaries_beside(dir / "cfg/target.cfg"));
		EXPECT_EQ(NONE_LEFT, temporaries_beside(dir / c.destination));
	}
}

TEST(ReplacingFile, ALoopOfLinksIsSaidAndLeftAlone)
{
	vexo_test::temp_dir dir("replacefile");
	std::filesystem::create_symlink("other.cfg", dir / "target.cfg");
	std::filesystem::create_symlink("target.cfg", dir / "other.cfg");
	replacing_file out(dir.path().c_str());
	EXPECT_NE(osd_file::error::NONE, out.open("target.cfg"));
	EXPECT_EQ("Error following the link " + (dir / "target.cfg") + ": " + std::strerror(ELOOP), out.error());
	EXPECT_TRUE(std::filesystem::is_symlink(dir / "target.cfg"));
	EXPECT_EQ(NONE_LEFT, temporaries_beside(dir / "target.cfg"));
}

// A new file takes the mode of the one it replaces, or of a file made
// plainly; one the user made read-only is not replaced at all.
TEST(ReplacingFile, TheModeIsKeptAndAReadOnlyTargetRefused)
{
	mode_t const mask = ::umask(022);
	::umask(mask);
	for (mode_t const mode : { 0600, 0640, 0755, 0666 })
	{
		vexo_test::temp_dir dir("replacefile");
		std::string const target = dir.write("target.nv", "old");
		ASSERT_EQ(0, ::chmod(target.c_str(), mode));
		replacing_file out(dir.path().c_str());
		ASSERT_TRUE(write_and_commit(out, "target.nv", "new")) << out.error();
		struct stat info;
		ASSERT_EQ(0, ::stat(target.c_str(), &info));
		EXPECT_EQ(mode, info.st_mode & 07777) << std::oct << mode;
	}
	{
		vexo_test::temp_dir dir("replacefile");
		replacing_file out(dir.path().c_str());
		ASSERT_TRUE(write_and_commit(out, "fresh.nv", "new")) << out.error();
		struct stat info;
		ASSERT_EQ(0, ::stat((dir / "fresh.nv").c_str(), &info));
		EXPECT_EQ(0666U & ~mask, info.st_mode & 07777);
	}
	for (bool const late : { false, true })
	{
		SCOPED_TRACE(late ? "made read-only while writing" : "read-only at the open");
		vexo_test::temp_dir dir("replacefile");
		std::string const target = dir.write("target.nv", "old");
		replacing_file out(dir.path().c_str());
		if (!late)
		{
			ASSERT_EQ(0, ::chmod(target.c_str(), 0444));
		}
		bool const opened = out.open("target.nv") == osd_file::error::NONE;
		EXPECT_EQ(late, opened);
		if (late)
		{
			ASSERT_EQ(0, ::chmod(target.c_str(), 0444));
			EXPECT_FALSE(out.commit());
		}
		EXPECT_EQ("Error replacing " + target + ": it is read-only", out.error());
		EXPECT_EQ("old", file_bytes(target));
		EXPECT_EQ(NONE_LEFT, temporaries_beside(target));
	}
}

// two programs saving one file at once: both succeed, the last to finish wins
TEST(ReplacingFile, TwoWritersAtOnceNeverShareATemporaryFile)
{
	vexo_test::temp_dir dir("replacefile");
	std::string const target = dir.write("default.cfg", "old");
	replacing_file first(dir.path().c_str());
	replacing_file second(dir.path().c_str());
	ASSERT_EQ(osd_file::error::NONE, first.open("default.cfg"));
	ASSERT_EQ(osd_file::error::NONE, second.open("default.cfg"));
	EXPECT_NE(first.file().fullpath(), second.file().fullpath());
	ASSERT_EQ(5U, first.file().write("first", 5));
	ASSERT_EQ(6U, second.file().write("second", 6));
	EXPECT_TRUE(second.commit()) << second.error();
	EXPECT_TRUE(first.commit()) << first.error();
	EXPECT_EQ("first", file_bytes(target));
	EXPECT_EQ(NONE_LEFT, temporaries_beside(target));
}

// The file is opened under the variable's value; the commit renames it there
// and a discard deletes it there, leaving no temporary file in either case.
TEST(ReplacingFile, ASearchPathThroughAVariableIsTheHostsFolder)
{
	struct variable_case { const char *what; bool commit; const char *left; };
	const variable_case cases[] = {
		{ "committed", true, "new contents" },
		{ "discarded", false, "the previous contents" },
	};
	for (const variable_case &c : cases)
	{
		vexo_test::temp_dir dir("replacefile");
		ASSERT_EQ(0, ::setenv("VEXO_REPLACE_FOLDER", dir.path().c_str(), 1));
		std::filesystem::create_directory(dir / "ini");
		std::string const target = dir.write("ini/target.ini", "the previous contents");
		replacing_file out("$VEXO_REPLACE_FOLDER/ini");
		ASSERT_EQ(osd_file::error::NONE, out.open("target.ini")) << c.what;
		ASSERT_EQ(12U, out.file().write("new contents", 12)) << c.what;
		if (c.commit)
			EXPECT_TRUE(out.commit()) << c.what << ": " << out.error();
		else
			out.discard();
		EXPECT_EQ("", out.error()) << c.what;
		EXPECT_EQ(c.left, file_bytes(target)) << c.what;
		EXPECT_EQ(NONE_LEFT, temporaries_beside(target)) << c.what;
		::unsetenv("VEXO_REPLACE_FOLDER");
	}
}

} // anonymous namespace

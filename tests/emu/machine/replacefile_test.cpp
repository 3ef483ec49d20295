// Files replaced through a temporary file and a rename: a commit that
// finishes the file itself, and writes the host refuses (in a child under a
// file size limit), which keep the previous target and name the file and the
// host's reason; targets that are no regular file, refused and left alone;
// and a search path through an environment variable, as the default INI
// folder "$HOME/.vexo" is.
#include "machine/replacefile.h"

#include "limited_child.h"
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
		EXPECT_FALSE(std::filesystem::exists(target + replacing_file::TEMP_SUFFIX)) << c.what;
	}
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
	EXPECT_FALSE(std::filesystem::exists(target + replacing_file::TEMP_SUFFIX));
}

// A folder or a pipe under the target's name is refused before anything is
// written, and so is one that takes the name while the file is written: a
// rename would put a plain file in its place.
TEST(ReplacingFile, ATargetThatIsNoRegularFileIsRefusedAndLeftAsItWas)
{
	struct odd_case { const char *what; bool (*make)(const std::string &path); bool (*still)(const std::string &path); };
	const odd_case cases[] = {
		{ "folder", [] (const std::string &path) { return std::filesystem::create_directory(path); },
				[] (const std::string &path) { return std::filesystem::is_directory(path); } },
		{ "pipe", [] (const std::string &path) { return ::mkfifo(path.c_str(), 0600) == 0; },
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
			EXPECT_EQ("Error replacing " + target + ": it is not a regular file", out.error());
			EXPECT_TRUE(c.still(target));
			EXPECT_FALSE(std::filesystem::exists(target + replacing_file::TEMP_SUFFIX));
		}
	}
}

// a link to a regular file is replaced as the file would be
TEST(ReplacingFile, ALinkToARegularFileIsReplaced)
{
	vexo_test::temp_dir dir("replacefile");
	std::string const real = dir.write("real.bin", "old");
	std::string const link = dir / "link.bin";
	std::filesystem::create_symlink(real, link);
	replacing_file out(dir.path().c_str());
	ASSERT_EQ(osd_file::error::NONE, out.open("link.bin"));
	ASSERT_EQ(3U, out.file().write("new", 3));
	EXPECT_TRUE(out.commit()) << out.error();
	EXPECT_EQ("new", file_bytes(link));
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
		EXPECT_FALSE(std::filesystem::exists(target + replacing_file::TEMP_SUFFIX)) << c.what;
		::unsetenv("VEXO_REPLACE_FOLDER");
	}
}

} // anonymous namespace

// Files replaced through a temporary file and a rename: a commit that
// finishes the file itself, and writes the host refuses (in a child under a
// file size limit) or a rename it refuses, which keep the previous target
// and name the file and the host's reason; and a search path through an
// environment variable, as the default INI folder "$HOME/.vexo" is.
#include "machine/replacefile.h"

#include "limited_child.h"
#include "test_tempdir.h"

#include <gtest/gtest.h>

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

TEST(ReplacingFile, ARefusedRenameLeavesTheTargetAndNoTemporaryFile)
{
	vexo_test::temp_dir dir("replacefile");
	std::string const target = dir / "target.bin";
	std::filesystem::create_directory(target);
	std::string const kept = dir.write("target.bin/kept", "kept");
	replacing_file out(dir.path().c_str());
	ASSERT_EQ(osd_file::error::NONE, out.open("target.bin"));
	ASSERT_EQ(4U, out.file().write("new!", 4));
	EXPECT_FALSE(out.commit());
	EXPECT_EQ("Error renaming " + target + ".tmp to " + target + ": " + std::strerror(EISDIR), out.error());
	EXPECT_EQ("kept", file_bytes(kept));
	EXPECT_FALSE(std::filesystem::exists(target + replacing_file::TEMP_SUFFIX));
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

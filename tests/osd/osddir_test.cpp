// Directory listing, path status, absolute paths, variable expansion, the
// file-name character rules and the process services.
#include "osdfile.h"

#include "osdfile_test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using vexo_test::temp_dir;
using entry_type = osd::directory::entry::entry_type;
using std::chrono::system_clock;

// Expands into a fresh string, so each check sees the result of a single call.
std::string subst(const std::string &src)
{
	std::string dst;
	osd_subst_env(dst, src);
	return dst;
}

TEST(OsdSubstEnv, Cases)
{
	// A guard given a value sets the variable for the test; one given nullptr makes sure it is
	// unset, whatever the caller's environment holds.
	osdfile_test::env_guard home("HOME", "/home/u");
	osdfile_test::env_guard a("A", "1");
	osdfile_test::env_guard b("B", nullptr);
	osdfile_test::env_guard a_b("A_B", "under");
	osdfile_test::env_guard brace("}x", nullptr);
	// The value itself holds a reference and a tilde, to show that inserted text is left as it is.
	osdfile_test::env_guard c("C", "$A~");

	// A tilde counts only at the start, followed by a slash or the end. A dollar sign with no name
	// after it is kept, so in "$$A" the first stays and the second starts $A, giving "$1". Without
	// braces the longest name wins: "$A_B" reads A_B, while the dot ends the name in "$A.B". An
	// unclosed brace leaves the text alone, and "${}" is such a case, as its brace is taken into
	// the name.
	const std::pair<const char *, const char *> cases[] = {
		{ "~", "/home/u" },
		{ "~/roms", "/home/u/roms" },
		{ "~x/roms", "~x/roms" },
		{ "a~b", "a~b" },
		{ "/x/~", "/x/~" },
		{ "", "" },
		{ "plain/text", "plain/text" },
		{ "$", "$" },
		{ "a$", "a$" },
		{ "a$-b", "a$-b" },
		{ "$$A", "$1" },
		{ "${A", "${A" },
		{ "x${A", "x${A" },
		{ "${", "${" },
		{ "${}", "${}" },
		{ "$A_B", "under" },
		{ "$A.B", "1.B" },
		{ "${A}${A_B}$A", "1under1" },
		{ "~/$A", "/home/u/1" },
		{ "$C", "$A~" },           // values are not scanned again
		{ "pre$A/post", "pre1/post" },
	};
	for (const auto &[src, want] : cases)
	{
		// None of the cases expands an unset name, so each must also stay silent.
		testing::internal::CaptureStderr();
		EXPECT_EQ(want, subst(src)) << src;
		EXPECT_EQ("", testing::internal::GetCapturedStderr()) << src;
	}
}

TEST(OsdSubstEnv, UnsetNamesWarnOncePerReference)
{
	osdfile_test::env_guard a("A", "1");
	osdfile_test::env_guard b("B", nullptr);
	osdfile_test::env_guard brace("}x", nullptr);

	testing::internal::CaptureStderr();
	// B yields nothing but its slashes remain, so the parts 1, empty and 1x join to "1//1x".
	EXPECT_EQ("1//1x", subst("$A/$B/${A}x"));
	EXPECT_EQ("Warning: osd_subst_env variable B not found.\n", testing::internal::GetCapturedStderr());

	// the first character after the brace always belongs to the name
	testing::internal::CaptureStderr();
	// The name starts with the first closing brace, goes on with x and ends at the second brace,
	// so the variable looked up is "}x".
	EXPECT_EQ("", subst("${}x}"));
	EXPECT_EQ("Warning: osd_subst_env variable }x not found.\n", testing::internal::GetCapturedStderr());

	testing::internal::CaptureStderr();
	// Both forms of the reference warn, and an earlier warning does not silence a later one.
	EXPECT_EQ("[]-[]", subst("[$B]-[${B}]"));
	EXPECT_EQ("Warning: osd_subst_env variable B not found.\nWarning: osd_subst_env variable B not found.\n", testing::internal::GetCapturedStderr());
}

TEST(OsdSubstEnv, TildeWithoutHomeIsText)
{
	// Unlike an unset $NAME, which vanishes with a warning, a tilde without HOME stays in the text
	// and says nothing.
	osdfile_test::env_guard home("HOME", nullptr);
	testing::internal::CaptureStderr();
	EXPECT_EQ("~/roms", subst("~/roms"));
	EXPECT_EQ("~", subst("~"));
	EXPECT_EQ("", testing::internal::GetCapturedStderr());
}

TEST(OsdSubstEnv, DestinationMayBeSource)
{
	// Far longer than the two characters it replaces: a result written straight over the source
	// would destroy the closing bracket before it was read.
	osdfile_test::env_guard a("A", "a longer value than the reference");
	std::string text = "<$A>";
	osd_subst_env(text, text);
	EXPECT_EQ("<a longer value than the reference>", text);
}

TEST(OsdSubstEnv, AgreesWithEnvsubst)
{
	// The shell prints where it finds the command; no output means it is absent, and there is
	// nothing to compare with.
	if (vexo_test::run_command("command -v envsubst").empty())
		GTEST_SKIP() << "envsubst is not installed";

	temp_dir dir;
	osdfile_test::env_guard a("A", "1");
	osdfile_test::env_guard b("B", nullptr);
	osdfile_test::env_guard a_b("A_B", nullptr);
	osdfile_test::env_guard c("C", "$A");
	osdfile_test::env_guard u("_u9", "under score");
	osdfile_test::env_guard sp("SP", " spaced  value ");

	// Tilde cases are left out, as envsubst does not expand them. The bytes \xc3\xa9 are a letter
	// outside ASCII, which cannot start a name, and in "$A{x}" the brace ends the name, giving
	// "1{x}".
	const char *const inputs[] = {
		"$A/$B/${A}x", "a$", "a$-b", "$", "${A", "$A_B", "$A.B", "$$A", "${A}${A}", "x${A_B}y", "$C",
		"$\xc3\xa9", "${_u9}/$_u9!", "$SP|${SP}", "a/b/c", "$A$A$A", "{$A}", "${A}}", "$A{x}", "$}",
	};
	for (const char *input : inputs)
	{
		const std::string file = dir / "in.txt";
		// The temporary stream is destroyed at the end of the statement, so the file is complete
		// and closed before envsubst reads it. No newline is added, and the outputs are compared
		// byte for byte.
		std::ofstream(file, std::ios::binary) << input;
		const std::string expected = vexo_test::run_command("envsubst < " + vexo_test::quote(file));
		// B and A_B are unset and cause warnings that envsubst does not print; they are captured
		// and thrown away, since the expanded text is what is compared.
		testing::internal::CaptureStderr();
		EXPECT_EQ(expected, subst(input)) << input;
		testing::internal::GetCapturedStderr();
	}
}

TEST(OsdPath, IsAbsolute)
{
	// A lone dot and a leading "./" count as absolute here, but "../x" and ".x" do not. The path
	// is judged as written, so a tilde or variable is not expanded first.
	const std::pair<const char *, bool> cases[] = {
		{ "/x", true }, { "/", true }, { ".", true }, { "./x", true }, { "../x", false },
		{ ".x", false }, { "", false }, { "x/y", false }, { "~/x", false }, { "$HOME", false },
	};
	for (const auto &[path, want] : cases)
		EXPECT_EQ(want, osd_is_absolute_path(path)) << '"' << path << '"';
}

TEST(OsdPath, FullPathMatchesRealpath)
{
	temp_dir dir;
	std::filesystem::create_directories(dir / "a/b");
	std::ofstream(dir / "a/b/f") << "x";
	// With the link, "link/../b/./f" tells resolving from mere text editing: link leads to a/b,
	// its parent is a, and the result is a/b/f. Dropping "link/.." as text would give b/f beside
	// a, which does not exist.
	std::filesystem::create_symlink(dir / "a/b", dir / "link");
	// Relative paths start from a, for the tested function as well as for the realpath command,
	// which inherits the working directory.
	osdfile_test::cwd_guard cwd(dir / "a");

	for (const std::string &path : { std::string("."), std::string(".."), std::string("b/../b/f"), dir / "link/f",
			dir / "link/../b/./f", std::string("/"), std::string("b//f"), dir / "a/" })
	{
		std::string full;
		ASSERT_EQ(osd_file::error::NONE, osd_get_full_path(full, path)) << path;
		std::string expected = vexo_test::run_command("realpath -- " + vexo_test::quote(path));
		// The command ends its answer with a newline that is not part of the path.
		if (!expected.empty() && (expected.back() == '\n'))
			expected.pop_back();
		EXPECT_EQ(expected, full) << path;
	}

	// paths that do not exist yet are made absolute without normalising them
	std::string full;
	ASSERT_EQ(osd_file::error::NONE, osd_get_full_path(full, "missing/../file"));
	EXPECT_EQ(dir / "a/missing/../file", full);
	ASSERT_EQ(osd_file::error::NONE, osd_get_full_path(full, "/no/such/./path"));
	EXPECT_EQ("/no/such/./path", full);

	// One string serves as input and output, so the path must not be lost when the result is
	// stored.
	std::string same = "b/f";
	ASSERT_EQ(osd_file::error::NONE, osd_get_full_path(same, same));
	EXPECT_EQ(dir / "a/b/f", same);
}

TEST(OsdPath, FullPathOfMissingWorkingDirectory)
{
	temp_dir dir;
	std::filesystem::create_directory(dir / "gone");
	osdfile_test::cwd_guard cwd(dir / "gone");
	// The process now stands in a directory that no longer exists, so a relative path has nothing
	// to be joined to. The call must report this and leave the output string untouched.
	std::filesystem::remove(dir / "gone");
	std::string full = "unchanged";
	EXPECT_EQ(osd_file::error::NOT_FOUND, osd_get_full_path(full, "rel"));
	EXPECT_EQ("unchanged", full);
}

// Builds a directory with one entry of each kind: a file, a directory, links to both, a link to
// nothing, a fifo and a name with a space. A new fixture is made for every test, so changes in one
// do not reach the next.
class OsdDirectory : public ::testing::Test
{
protected:
	temp_dir m_dir;

	void SetUp() override
	{
		std::ofstream(m_dir / "file.txt") << "12345";
		std::filesystem::create_directory(m_dir / "sub");
		std::filesystem::create_symlink(m_dir / "nowhere", m_dir / "dangling");
		// A relative target is looked up from the directory of the link, so the working directory
		// does not matter.
		std::filesystem::create_symlink("file.txt", m_dir / "tofile");
		std::filesystem::create_symlink("sub", m_dir / "todir");
		// A fifo is neither a regular file nor a directory; it is there for the cases where the
		// kinds are told apart.
		ASSERT_EQ(0, ::mkfifo((m_dir / "fifo").c_str(), 0600));
		std::ofstream(m_dir / "with space") << "";

		// a time with a fraction, to see it dropped
		const timespec times[2] = { { 1000000000, 0 }, { 1234567890, 987654321 } };
		// The first time is for access, the second for modification. This must come after the file
		// is written, as writing would set the modification time again.
		ASSERT_EQ(0, ::utimensat(AT_FDCWD, (m_dir / "file.txt").c_str(), times, 0));
	}

	// The -a option includes "." and "..", and -1 puts each name on its own line, so reading by
	// lines keeps "with space" in one piece.
	static std::set<std::string> ls_names(const std::string &dir)
	{
		std::istringstream lines(vexo_test::run_command("ls -a1 -- " + vexo_test::quote(dir)));
		std::set<std::string> names;
		for (std::string line; std::getline(lines, line); )
			names.insert(line);
		return names;
	}
};

TEST_F(OsdDirectory, ListsLikeLs)
{
	osd::directory::ptr dir = osd::directory::open(m_dir.path());
	ASSERT_TRUE(dir);

	// Names are stored as strings and entries copied inside the loop, so the checks below do not
	// depend on how long the pointer from read() stays valid.
	std::map<std::string, osd::directory::entry> entries;
	std::set<std::string> names;
	while (const osd::directory::entry *e = dir->read())
	{
		names.insert(e->name);
		entries.emplace(e->name, *e);
	}
	EXPECT_EQ(nullptr, dir->read()) << "stays exhausted";
	EXPECT_EQ(ls_names(m_dir.path()), names);
	// The seven entries made by SetUp, plus "." and "..".
	ASSERT_EQ(9u, names.size());

	const auto &file = entries.at("file.txt");
	EXPECT_EQ(entry_type::FILE, file.type);
	EXPECT_EQ(5u, file.size);
	// Whole seconds: the 987654321 ns set on the file must be gone.
	EXPECT_EQ(system_clock::time_point(std::chrono::seconds(1234567890)), file.last_modified);

	EXPECT_EQ(entry_type::DIR, entries.at(".").type);
	EXPECT_EQ(entry_type::DIR, entries.at("..").type);
	EXPECT_EQ(entry_type::DIR, entries.at("sub").type);
	EXPECT_EQ(entry_type::OTHER, entries.at("fifo").type);

	// links take the type and size of what they name
	EXPECT_EQ(entry_type::FILE, entries.at("tofile").type);
	EXPECT_EQ(5u, entries.at("tofile").size);
	EXPECT_EQ(file.last_modified, entries.at("tofile").last_modified);
	EXPECT_EQ(entry_type::DIR, entries.at("todir").type);

	// A link to nothing is still listed, as OTHER, with size zero and the default time, so that
	// one bad link does not end the listing.
	const auto &dangling = entries.at("dangling");
	EXPECT_EQ(entry_type::OTHER, dangling.type);
	EXPECT_EQ(0u, dangling.size);
	EXPECT_EQ(system_clock::time_point(), dangling.last_modified);
}

TEST_F(OsdDirectory, OpenExpandsAndFails)
{
	osdfile_test::env_guard var("OSDDIR_TEST", m_dir.path().c_str());
	osd::directory::ptr dir = osd::directory::open("${OSDDIR_TEST}/sub");
	ASSERT_TRUE(dir);
	std::set<std::string> names;
	while (const osd::directory::entry *e = dir->read())
		names.insert(e->name);
	// An empty directory still lists these two names.
	EXPECT_EQ((std::set<std::string>{ ".", ".." }), names);

	// A missing path, a plain file and an empty path all give a null pointer.
	EXPECT_FALSE(osd::directory::open(m_dir / "missing"));
	EXPECT_FALSE(osd::directory::open(m_dir / "file.txt"));
	EXPECT_FALSE(osd::directory::open(""));
}

TEST_F(OsdDirectory, StatOnePath)
{
	// The detour through sub shows that the path is neither shortened for the name nor cut to its
	// last part, as it is in a listing.
	const std::string path = m_dir / "sub/../file.txt";
	std::unique_ptr<osd::directory::entry> e = osd_stat(path);
	ASSERT_TRUE(e);
	EXPECT_STREQ(path.c_str(), e->name) << "the whole path, as given";
	EXPECT_EQ(entry_type::FILE, e->type);
	EXPECT_EQ(5u, e->size);
	EXPECT_EQ(system_clock::time_point(std::chrono::seconds(1234567890)), e->last_modified);

	e = osd_stat(m_dir / "todir");
	ASSERT_TRUE(e);
	EXPECT_EQ(entry_type::DIR, e->type);
	e = osd_stat(m_dir / "fifo");
	ASSERT_TRUE(e);
	// Differs from a listing, which reports the same fifo as OTHER.
	EXPECT_EQ(entry_type::FILE, e->type) << "anything not a directory";

	// The link is followed and its target is missing, so there is no entry at all, whereas a
	// listing does show the link.
	EXPECT_FALSE(osd_stat(m_dir / "dangling"));
	EXPECT_FALSE(osd_stat(m_dir / "missing"));

	// HOME is set to the directory that really holds file.txt, so a null result can only mean that
	// the tilde was taken literally.
	osdfile_test::env_guard home("HOME", m_dir.path().c_str());
	EXPECT_FALSE(osd_stat("~/file.txt")) << "no expansion";
}

TEST(OsdFileNameChars, Rules)
{
	// Includes the space and the tilde, 0x20 and 0x7e, the two ends of the accepted range.
	for (const char32_t c : { U'a', U' ', U'~', U'Z', U'0', U'.', U'-' })
	{
		EXPECT_TRUE(osd_is_valid_filename_char(c)) << unsigned(c);
		EXPECT_TRUE(osd_is_valid_filepath_char(c)) << unsigned(c);
	}
	// Separators and the colon may stand in a path but not in a single name, the one point where
	// the two rules differ.
	for (const char32_t c : { U'/', U'\\', U':' })
	{
		EXPECT_FALSE(osd_is_valid_filename_char(c)) << unsigned(c);
		EXPECT_TRUE(osd_is_valid_filepath_char(c)) << unsigned(c);
	}
	// Values just outside the range, 0x1f and 0x7f, then letters beyond ASCII, a surrogate, and
	// numbers too large to be a character.
	for (const char32_t c : { char32_t(0x00), char32_t(0x1f), char32_t(0x7f), char32_t(0xe9), char32_t(0x20ac), char32_t(0xd800), char32_t(0x110000), char32_t(0xffffffff) })
	{
		EXPECT_FALSE(osd_is_valid_filename_char(c)) << unsigned(c);
		EXPECT_FALSE(osd_is_valid_filepath_char(c)) << unsigned(c);
	}

	// the whole printable ASCII range and nothing else
	for (char32_t c = 0; c < 0x400; ++c)
		EXPECT_EQ((c >= 0x20) && (c <= 0x7e), osd_is_valid_filepath_char(c)) << unsigned(c);
}

TEST(OsdHost, VolumesAndSeparator)
{
	EXPECT_STREQ("/", osd_get_volume_name(0));
	// There is a single volume; an index past it or below zero gives a null pointer.
	EXPECT_EQ(nullptr, osd_get_volume_name(1));
	EXPECT_EQ(nullptr, osd_get_volume_name(-1));
	EXPECT_EQ('/', PATHSEPCH);
}

TEST(OsdProcess, EnvironmentAndPid)
{
	osdfile_test::env_guard guard("OSDPROC_TEST", nullptr);
	EXPECT_EQ(nullptr, osd_getenv("OSDPROC_TEST"));
	EXPECT_EQ(0, osd_setenv("OSDPROC_TEST", "one", 1));
	EXPECT_STREQ("one", osd_getenv("OSDPROC_TEST"));
	// With a last argument of 0 an existing value is kept, and the call still reports success.
	EXPECT_EQ(0, osd_setenv("OSDPROC_TEST", "two", 0));
	EXPECT_STREQ("one", osd_getenv("OSDPROC_TEST"));
	// An equals sign cannot be part of a variable name, so the call is refused.
	EXPECT_EQ(-1, osd_setenv("BAD=NAME", "x", 1));
	EXPECT_EQ(int(::getpid()), osd_getpid());
}

TEST(OsdProcess, KillEndsTheProcess)
{
	// The kill must happen in a child, as it would otherwise end the test program itself.
	const pid_t child = ::fork();
	ASSERT_GE(child, 0);
	if (child == 0)
	{
		osd_process_kill();
	}
	int status = 0;
	ASSERT_EQ(child, ::waitpid(child, &status, 0));
	// The signal number has a meaning only if a signal ended the child, so this is asserted before
	// it is read.
	ASSERT_TRUE(WIFSIGNALED(status));
	EXPECT_EQ(SIGKILL, WTERMSIG(status));
}

TEST(OsdProcess, ExecutableMemory)
{
	void *const block = osd_alloc_executable(4096);
	ASSERT_NE(nullptr, block);
	// Fills the block and reads back its last byte, index 4095, so the memory must be readable and
	// writable to its end; nothing in it is run.
	std::memset(block, 0xc3, 4096);
	EXPECT_EQ(0xc3, static_cast<unsigned char *>(block)[4095]);
	osd_free_executable(block, 4096);

	// failure is nullptr, never the all-ones mapping failure value
	EXPECT_EQ(nullptr, osd_alloc_executable(0));
	// The largest multiple of 4096 that fits in size_t. Rounding it up to a page does not wrap to
	// zero, so the request itself has to fail.
	EXPECT_EQ(nullptr, osd_alloc_executable(~std::size_t(0) - 4095));
	osd_free_executable(nullptr, 4096);
}

TEST(OsdProcess, DebuggerMessageGoesToStandardError)
{
	testing::internal::CaptureStdout();
	testing::internal::CaptureStderr();
	osd_break_into_debugger("bad thing");
	// A null message prints as empty text after the same prefix.
	osd_break_into_debugger(nullptr);
	const std::string err = testing::internal::GetCapturedStderr();
	EXPECT_EQ("", testing::internal::GetCapturedStdout());
	EXPECT_EQ("Ignoring VEXO exception: bad thing\nIgnoring VEXO exception: \n", err);
}

TEST(OsdProcess, ClipboardHook)
{
	// With no hook set the clipboard reads as empty text.
	EXPECT_EQ("", osd_get_clipboard_text());
	osd_set_clipboard_text_hook([] { return std::string("pasted \xc3\xa9"); });
	EXPECT_EQ("pasted \xc3\xa9", osd_get_clipboard_text());
	// Removes the hook again, as it would otherwise stay in force for later tests in the same
	// process.
	osd_set_clipboard_text_hook(nullptr);
	EXPECT_EQ("", osd_get_clipboard_text());
}

} // anonymous namespace

// The about menu's notices against the program as ldd and dpkg see it: the
// product's notice first, then, for each package holding a library the
// program links, its copyright file line by line under the package's name.
#include "menu_steps.h"

#include "ui/about.h"

#include "test_command.h"
#include "test_tempdir.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

using ui_test::marked_row_texts;
using ui_test::run_menu_steps;
using ui_test::ui_run;

std::vector<std::string> lines_of(const std::string &text)
{
	std::vector<std::string> lines;
	std::istringstream in(text);
	for (std::string line; std::getline(in, line); )
		lines.push_back(line);
	while (!lines.empty() && lines.back().empty())
		lines.pop_back();
	return lines;
}

bool read_file(const std::string &path, std::string &text)
{
	std::ifstream in(path, std::ios::binary);
	if (!in)
		return false;
	std::ostringstream data;
	data << in.rdbuf();
	text = data.str();
	return true;
}

// well-formed UTF-8 without carriage returns: shown byte for byte
bool plain_utf8(const std::string &text)
{
	for (std::size_t i = 0; i < text.size(); )
	{
		const unsigned char c = text[i];
		if (c == '\r')
			return false;
		const int extra = (c < 0x80) ? 0 : ((c & 0xe0) == 0xc0) ? 1 : ((c & 0xf0) == 0xe0) ? 2 : ((c & 0xf8) == 0xf0) ? 3 : -1;
		if (extra < 0)
			return false;
		for (int k = 1; k <= extra; ++k)
			if ((i + k >= text.size()) || ((static_cast<unsigned char>(text[i + k]) & 0xc0) != 0x80))
				return false;
		i += 1 + extra;
	}
	return true;
}

// the packages holding the program's shared libraries, by ldd and dpkg -S;
// a file is looked up as named, resolved, and across the merged /usr
std::vector<std::string> linked_packages()
{
	const std::string command =
			"ldd " + vexo_test::quote(VEXO_PROGRAM) +
			" | sed -n -e 's/.*=> \\(\\/[^ ]*\\) .*/\\1/p' -e 's/^[[:space:]]*\\(\\/[^ ]*\\) (.*/\\1/p'"
			" | while read -r p; do printf '%s\\n' \"$p\" \"$(realpath \"$p\")\" \"/usr$p\" \"${p#/usr}\"; done"
			" | sort -u | xargs dpkg -S 2>/dev/null | sed -e 's/[:,].*//' | sort -u";
	const vexo_test::command_result result = vexo_test::run(command);
	EXPECT_TRUE(result.ok()) << command;
	return lines_of(result.output);
}

TEST(AboutMenu, product_notice_then_each_linked_package_copyright)
{
	if (!vexo_test::have_command("ldd") || !vexo_test::have_command("dpkg"))
		GTEST_SKIP() << "needs ldd and dpkg";

	ui_run run("uitest");
	std::vector<std::string> rows;
	EXPECT_TRUE(run_menu_steps<ui::menu_about>(run, { [&] (ui::menu &top) { rows = marked_row_texts(top); } }));
	ASSERT_GE(rows.size(), 2U);
	EXPECT_EQ("---", rows[rows.size() - 2]);
	rows.resize(rows.size() - 2);

	std::string notice;
	ASSERT_TRUE(read_file(std::string(VEXO_UI_TEST_DIR) + "/../../../src/frontend/ui/about_notice.txt", notice));
	const std::vector<std::string> notice_lines = lines_of(notice);
	ASSERT_GE(rows.size(), notice_lines.size());
	EXPECT_EQ(notice_lines, std::vector<std::string>(rows.begin(), rows.begin() + notice_lines.size()));

	// each package's heading names it, alone or beside packages sharing its
	// file, between empty lines
	std::map<std::string, int> headings;
	for (std::size_t i = 2; i + 1 < rows.size(); ++i)
	{
		if (!rows[i - 2].empty() || !rows[i - 1].empty() || rows[i].empty() || !rows[i + 1].empty())
			continue;
		std::istringstream names(rows[i]);
		for (std::string name; std::getline(names, name, ','); )
			if (const std::size_t start = name.find_first_not_of(' '); start != std::string::npos)
				headings.emplace(name.substr(start), int(i));
	}
	const auto heading_of = [&headings] (const std::string &package) {
		const auto found = headings.find(package);
		return (found != headings.end()) ? found->second : -1;
	};

	const std::vector<std::string> packages = linked_packages();
	// at least the C library and the C++ runtime
	EXPECT_GE(packages.size(), 2U);
	int compared = 0;
	for (const std::string &package : packages)
	{
		std::string text;
		if (!read_file("/usr/share/doc/" + package + "/copyright", text))
			continue;
		const int heading = heading_of(package);
		ASSERT_GE(heading, 0) << package;
		if (!plain_utf8(text))
			continue;
		const std::vector<std::string> expected = lines_of(text);
		ASSERT_LE(heading + 2 + expected.size(), rows.size()) << package;
		EXPECT_EQ(expected, std::vector<std::string>(rows.begin() + heading + 2, rows.begin() + heading + 2 + expected.size())) << package;
		++compared;
	}
	EXPECT_GE(compared, 1);
}

// The generator over a stand-in ldd that reports a library no package holds
// beside the C library, then over one that fails: the unknown library and
// the failed tool are left out with a note, and the build goes on.
TEST(AboutNotices, generator_leaves_out_what_it_cannot_find)
{
	if (!vexo_test::have_command("dpkg") || !vexo_test::have_command("python3"))
		GTEST_SKIP() << "needs dpkg and python3";
	vexo_test::temp_dir dir("about");
	const std::vector<std::string> libc = lines_of(vexo_test::run_command(
			"ldd " + vexo_test::quote(VEXO_PROGRAM) + " | sed -n 's/.*libc\\.so\\.6 => \\(\\/[^ ]*\\) .*/\\1/p'"));
	ASSERT_FALSE(libc.empty());
	dir.write("libnowhere.so.1", "");
	const std::string notice = dir.write("notice.txt", "Product\nline two\n");
	const std::string script = std::string(VEXO_UI_TEST_DIR) + "/../../../scripts/mkcopying.py";

	struct gen_case { std::string ldd; bool has_libc; const char *note; };
	const gen_case cases[] = {
		{ "echo '\tlibnowhere.so.1 => " + dir.path() + "/libnowhere.so.1 (0x1)'\necho '\tlibc.so.6 => " + libc[0] + " (0x2)'\n", true, "no package holds" },
		{ "echo 'not a dynamic executable' >&2\nexit 1\n", false, "ldd failed" },
	};
	for (const gen_case &c : cases)
	{
		const std::string fake = dir.write("ldd", "#!/bin/sh\n" + c.ldd);
		ASSERT_TRUE(vexo_test::run("chmod +x " + vexo_test::quote(fake)).ok());
		const std::string out = dir.file("copying.cpp");
		std::remove(out.c_str());
		const vexo_test::command_result result = vexo_test::run("PATH=" + vexo_test::quote(dir.path()) + ":\"$PATH\" python3 "
				+ vexo_test::quote(script) + " " + vexo_test::quote(out) + " " + vexo_test::quote(notice) + " /bin/true 2>&1");
		EXPECT_TRUE(result.ok()) << result.output;
		std::string text;
		ASSERT_TRUE(read_file(out, text)) << result.output;
		EXPECT_NE(std::string::npos, text.find("\t\"Product\",\n\t\"line two\",\n")) << text.substr(0, 400);
		EXPECT_EQ(std::string::npos, text.find("libnowhere"));
		EXPECT_EQ(c.has_libc, text.find("\t\"libc6\",\n") != std::string::npos) << c.note;
		EXPECT_NE(std::string::npos, result.output.find(c.note)) << result.output;
	}
}

} // anonymous namespace

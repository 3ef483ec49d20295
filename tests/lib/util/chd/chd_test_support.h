// What the image tests share: a scratch folder, Python over the test folder's
// scripts, whole files as bytes, and an image whose entry writers are open.
#ifndef VEXO_TESTS_LIB_UTIL_CHD_CHD_TEST_SUPPORT_H
#define VEXO_TESTS_LIB_UTIL_CHD_CHD_TEST_SUPPORT_H

#include "chd.h"

#include "test_command.h"
#include "test_source.h"
#include "test_tempdir.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace vexo_chd_test {

inline std::vector<u8> read_file(const std::string &path)
{
	std::ifstream in(path, std::ios::binary);
	return std::vector<u8>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline void write_file(const std::string &path, const void *data, std::size_t length)
{
	std::ofstream out(path, std::ios::binary | std::ios::trunc);
	out.write(static_cast<const char *>(data), std::streamsize(length));
}

inline void write_file(const std::string &path, const std::vector<u8> &data) { write_file(path, data.data(), data.size()); }

// the output of a shell command run in the folder, which must succeed
inline std::string sh_in(const std::string &dir, const std::string &command)
{
	vexo_test::command_result const result = vexo_test::run("cd " + vexo_test::quote(dir) + " && " + command + " 2>&1");
	EXPECT_TRUE(result.ok()) << command << "\n" << result.output;
	return result.output;
}

inline std::string writer() { return "python3 " + vexo_test::quote(vexo_test::source_file("chd_writer.py")); }

inline std::string trimmed(std::string text)
{
	while (!text.empty() && (text.back() == '\n' || text.back() == '\r'))
		text.pop_back();
	return text;
}

// an image whose hunk-entry writers and appends the tests call directly
class open_chd : public chd_file
{
public:
	using chd_file::compress_v5_map;
	using chd_file::file_append;
	using chd_file::hunk_copy_from_parent;
	using chd_file::hunk_copy_from_self;
	using chd_file::hunk_write_compressed;
};

} // namespace vexo_chd_test

#endif // VEXO_TESTS_LIB_UTIL_CHD_CHD_TEST_SUPPORT_H

// A scratch directory for one test, under $VEXO_TEST_TMPDIR (or /tmp), removed
// with everything in it when the test ends.
#ifndef VEXO_TESTS_SUPPORT_TEST_TEMPDIR_H
#define VEXO_TESTS_SUPPORT_TEST_TEMPDIR_H

#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

#include <stdlib.h>

namespace vexo_test {

class temp_dir
{
public:
	explicit temp_dir(const char *prefix = "vexo")
	{
		const char *const base = std::getenv("VEXO_TEST_TMPDIR");
		const std::filesystem::path root = (base && *base) ? base : "/tmp";
		std::error_code ec;
		std::filesystem::create_directories(root, ec);
		std::string pattern = (root / (std::string(prefix) + "-XXXXXX")).string();
		if (mkdtemp(pattern.data()))
			m_path = std::filesystem::canonical(pattern, ec);
	}

	~temp_dir()
	{
		std::error_code ec;
		if (!m_path.empty())
			std::filesystem::remove_all(m_path, ec);
	}

	temp_dir(const temp_dir &) = delete;
	temp_dir &operator=(const temp_dir &) = delete;

	bool valid() const { return !m_path.empty(); }
	const std::filesystem::path &path() const { return m_path; }
	std::string file(const std::string &name) const { return (m_path / name).string(); }

private:
	std::filesystem::path m_path;
};

} // namespace vexo_test

#endif // VEXO_TESTS_SUPPORT_TEST_TEMPDIR_H

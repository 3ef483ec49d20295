// Test support: a fresh directory under $VEXO_TEST_TMPDIR (or /tmp), removed
// with everything in it when the object goes.
#ifndef VEXO_TESTS_EMU_SCRATCH_DIR_H
#define VEXO_TESTS_EMU_SCRATCH_DIR_H

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <system_error>
#include <vector>

#include <unistd.h>

namespace emu_test {

class scratch_dir
{
public:
	explicit scratch_dir(const char *prefix = "vexo-emu")
	{
		char const *const base = std::getenv("VEXO_TEST_TMPDIR");
		std::filesystem::path root = (base && *base) ? base : "/tmp";
		std::error_code ec;
		std::filesystem::create_directories(root, ec);
		std::string pattern = (root / (std::string(prefix) + "-XXXXXX")).string();
		std::vector<char> buffer(pattern.begin(), pattern.end());
		buffer.push_back('\0');
		if (!mkdtemp(buffer.data()))
			throw std::runtime_error("scratch_dir: mkdtemp failed for " + pattern);
		m_path = buffer.data();
	}

	scratch_dir(const scratch_dir &) = delete;
	scratch_dir &operator=(const scratch_dir &) = delete;

	~scratch_dir()
	{
		std::error_code ec;
		std::filesystem::remove_all(m_path, ec);
	}

	const std::string &path() const { return m_path; }
	std::string operator/(const std::string &name) const { return m_path + '/' + name; }

	// writes a file below the directory and gives its full path
	std::string write(const std::string &name, const std::string &contents) const
	{
		std::string const full = *this / name;
		std::ofstream(full, std::ios::binary) << contents;
		return full;
	}

private:
	std::string m_path;
};

} // namespace emu_test

#endif // VEXO_TESTS_EMU_SCRATCH_DIR_H

/*
 * Makes a uniquely named directory with mkdtemp and deletes its tree in the destructor, where
 * errors are dropped because nothing may be thrown there.
 */
#include "test_tempdir.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <system_error>

#include <stdlib.h>

namespace vexo_test {

temp_dir::temp_dir(const char *prefix)
{
	const char *const base = std::getenv("VEXO_TEST_TMPDIR");
	const std::filesystem::path root = (base && *base) ? base : "/tmp";
	std::error_code ec;
	// An error here is left to mkdtemp, which fails on a missing root and is reported.
	std::filesystem::create_directories(root, ec);
	std::string pattern = (root / (std::string(prefix) + "-XXXXXX")).string();
	if (!mkdtemp(pattern.data()))
		throw std::runtime_error("temp_dir: cannot make " + pattern + ": " + std::strerror(errno));
	// Symbolic links in the root are resolved, so path() may differ from the configured one; if
	// that fails, the name from mkdtemp is kept.
	m_path = std::filesystem::canonical(pattern, ec).string();
	if (ec)
		m_path = pattern;
}

temp_dir::~temp_dir()
{
	// tests take permissions away to provoke errors; give them back so all goes
	std::error_code ec;
	std::filesystem::permissions(m_path, std::filesystem::perms::owner_all, std::filesystem::perm_options::add, ec);
	std::filesystem::remove_all(m_path, ec);
}

std::string temp_dir::write(const std::string &name, const std::string &contents) const
{
	const std::string full = file(name);
	std::ofstream(full, std::ios::binary | std::ios::trunc) << contents;
	return full;
}

} // namespace vexo_test

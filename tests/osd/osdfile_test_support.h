// Test support for host files: environment and working directory guards, and
// Python peers run beside a test.
#ifndef VEXO_OSD_OSDFILE_TEST_SUPPORT_H
#define VEXO_OSD_OSDFILE_TEST_SUPPORT_H

#include "osdfile.h"

#include "test_command.h"
#include "test_tempdir.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <thread>

#include <unistd.h>

namespace osdfile_test {

// Sets (or with nullptr unsets) a variable, restoring the old value after.
class env_guard
{
public:
	env_guard(const char *name, const char *value) : m_name(name)
	{
		const char *const old = std::getenv(name);
		if (old)
			m_old = old;
		if (value)
			::setenv(name, value, 1);
		else
			::unsetenv(name);
	}

	~env_guard()
	{
		if (m_old)
			::setenv(m_name.c_str(), m_old->c_str(), 1);
		else
			::unsetenv(m_name.c_str());
	}

private:
	std::string m_name;
	std::optional<std::string> m_old;
};

class cwd_guard
{
public:
	explicit cwd_guard(const std::string &dir) : m_old(std::filesystem::current_path())
	{
		std::filesystem::current_path(dir);
	}
	~cwd_guard()
	{
		std::error_code ec;
		std::filesystem::current_path(m_old, ec);
	}

private:
	std::filesystem::path m_old;
};

// A Python script, written into the directory, running beside the test.
class python_peer : public vexo_test::running_command
{
public:
	python_peer(const vexo_test::temp_dir &dir, const std::string &script, const std::string &args = std::string())
		: running_command("exec python3 " + vexo_test::quote(dir.write("peer.py", script)) + " " + args)
	{
	}
};

// Retries an operation that reports FAILURE while nothing is pending.
template <typename Op>
osd_file::error poll_until_ready(Op &&op, std::chrono::milliseconds limit = std::chrono::milliseconds(60000))
{
	const auto deadline = std::chrono::steady_clock::now() + limit;
	osd_file::error err;
	while (((err = op()) == osd_file::error::FAILURE) && (std::chrono::steady_clock::now() < deadline))
		std::this_thread::sleep_for(std::chrono::milliseconds(5));
	return err;
}

inline std::string read_file(const std::string &path)
{
	std::ifstream in(path, std::ios::binary);
	return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

} // namespace osdfile_test

#endif // VEXO_OSD_OSDFILE_TEST_SUPPORT_H

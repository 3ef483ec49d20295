// Test support for host files: scratch directories, environment and working
// directory guards, and Python peers run beside a test.
#ifndef VEXO_OSD_OSDFILE_TEST_SUPPORT_H
#define VEXO_OSD_OSDFILE_TEST_SUPPORT_H

#include "osdfile.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <thread>

#include <unistd.h>

namespace osdfile_test {

// A fresh directory under $VEXO_TEST_TMPDIR (or /tmp), removed with its contents.
class scratch_dir
{
public:
	scratch_dir()
	{
		const char *const base = std::getenv("VEXO_TEST_TMPDIR");
		std::filesystem::path root = (base && *base) ? base : "/tmp";
		std::filesystem::create_directories(root);
		std::string pattern = (root / "osdfile-XXXXXX").string();
		if (!::mkdtemp(pattern.data()))
			throw std::runtime_error("mkdtemp failed");
		m_path = std::filesystem::canonical(pattern).string();
	}

	~scratch_dir()
	{
		std::error_code ec;
		std::filesystem::permissions(m_path, std::filesystem::perms::owner_all, std::filesystem::perm_options::add, ec);
		std::filesystem::remove_all(m_path, ec);
	}

	const std::string &path() const { return m_path; }
	std::string operator/(const std::string &name) const { return m_path + "/" + name; }

private:
	std::string m_path;
};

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

inline std::string quote(const std::string &text)
{
	std::string result = "'";
	for (const char c : text)
		result += (c == '\'') ? std::string("'\\''") : std::string(1, c);
	return result + "'";
}

// Runs a shell command to completion and returns its standard output.
inline std::string run_command(const std::string &command)
{
	std::string output;
	FILE *const pipe = ::popen(command.c_str(), "r");
	if (!pipe)
		return output;
	char buffer[4096];
	std::size_t got;
	while ((got = std::fread(buffer, 1, sizeof(buffer), pipe)) > 0)
		output.append(buffer, got);
	::pclose(pipe);
	return output;
}

// A Python script running beside the test; its standard output is read
// line by line while it runs and whole at the end.
class python_peer
{
public:
	python_peer(const scratch_dir &dir, const std::string &script, const std::string &args = std::string())
	{
		const std::string file = dir / "peer.py";
		std::ofstream(file) << script;
		m_pipe = ::popen(("exec python3 " + quote(file) + " " + args).c_str(), "r");
	}

	~python_peer() { finish(); }

	bool running() const { return m_pipe != nullptr; }

	std::string line()
	{
		char buffer[1024];
		if (!m_pipe || !std::fgets(buffer, sizeof(buffer), m_pipe))
			return std::string();
		std::string result(buffer);
		while (!result.empty() && (result.back() == '\n'))
			result.pop_back();
		return result;
	}

	// the rest of the output, and the exit status
	std::string finish()
	{
		std::string output;
		if (!m_pipe)
			return output;
		char buffer[4096];
		std::size_t got;
		while ((got = std::fread(buffer, 1, sizeof(buffer), m_pipe)) > 0)
			output.append(buffer, got);
		m_status = ::pclose(m_pipe);
		m_pipe = nullptr;
		return output;
	}

	int status() const { return m_status; }

private:
	FILE *m_pipe = nullptr;
	int m_status = -1;
};

// Retries an operation that reports FAILURE while nothing is pending.
template <typename Op>
osd_file::error poll_until_ready(Op &&op, std::chrono::milliseconds limit = std::chrono::milliseconds(10000))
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

// Every test has a home folder of its own while it runs: the program's
// default ini path starts at $HOME/.vexo, so a test that starts the machine
// manager, or runs the program, would otherwise read and write the user's
// settings, or another test's. Under CTest (which names the scratch folder)
// the program makes one at start-up and removes it at exit, and since a
// process runs a group of tests, each test gets another, empty at its start
// and removed at its end.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

#include <stdlib.h>
#include <unistd.h>

namespace {

// a new folder below $VEXO_TEST_TMPDIR, or nothing outside CTest
std::string new_home()
{
	const char *const base = std::getenv("VEXO_TEST_TMPDIR");
	if (!base || !*base)
		return std::string();
	std::error_code ec;
	std::filesystem::create_directories(base, ec);
	std::string pattern = std::string(base) + "/home-XXXXXX";
	if (!mkdtemp(pattern.data()))
		return std::string();
	return pattern;
}

class test_home : public testing::EmptyTestEventListener
{
public:
	test_home() : m_path(new_home()), m_owner(getpid())
	{
		if (!m_path.empty())
			setenv("HOME", m_path.c_str(), 1);
	}

	~test_home()
	{
		// a forked child leaves the folder to the process that made it
		if (!m_path.empty() && (getpid() == m_owner))
		{
			std::error_code ec;
			std::filesystem::remove_all(m_path, ec);
		}
	}

	void OnTestStart(const testing::TestInfo &) override
	{
		m_test_path = new_home();
		if (!m_test_path.empty())
			setenv("HOME", m_test_path.c_str(), 1);
	}

	void OnTestEnd(const testing::TestInfo &) override
	{
		if (m_test_path.empty() || (getpid() != m_owner))
			return;
		std::error_code ec;
		std::filesystem::remove_all(m_test_path, ec);
		m_test_path.clear();
		setenv("HOME", m_path.c_str(), 1);
	}

private:
	std::string m_path;
	std::string m_test_path;
	pid_t m_owner;
};

// the framework owns the listener once it is appended, and deletes it when
// the program ends
const bool the_home = [] {
	testing::UnitTest::GetInstance()->listeners().Append(new test_home);
	return true;
}();

} // anonymous namespace

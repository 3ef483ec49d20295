// Every test program has a home folder of its own while it runs: the
// program's default ini path starts at $HOME/.vexo, so a test that starts the
// machine manager, or runs the program, would otherwise read and write the
// user's settings, or another test's. Under CTest (which names the scratch
// folder) the folder is made at start-up and removed at exit.
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

#include <stdlib.h>
#include <unistd.h>

namespace {

class test_home
{
public:
	test_home()
	{
		const char *const base = std::getenv("VEXO_TEST_TMPDIR");
		if (!base || !*base)
			return;
		std::error_code ec;
		std::filesystem::create_directories(base, ec);
		std::string pattern = std::string(base) + "/home-XXXXXX";
		if (!mkdtemp(pattern.data()))
			return;
		m_path = pattern;
		m_owner = getpid();
		setenv("HOME", m_path.c_str(), 1);
	}

	~test_home()
	{
		// a forked child leaves the folder to the process that made it
		if (m_path.empty() || (getpid() != m_owner))
			return;
		std::error_code ec;
		std::filesystem::remove_all(m_path, ec);
	}

private:
	std::string m_path;
	pid_t m_owner = 0;
};

const test_home the_home;

} // anonymous namespace

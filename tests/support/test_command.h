// Shell commands run from tests: the tools and scripts that make fixtures and
// compute expected values.
#ifndef VEXO_TESTS_SUPPORT_TEST_COMMAND_H
#define VEXO_TESTS_SUPPORT_TEST_COMMAND_H

#include <cstdio>
#include <string>

namespace vexo_test {

// the text as one single-quoted shell word
std::string quote(const std::string &text);

// What a command printed on standard output, and how it ended: its exit code,
// or -1 when it could not start or was killed.
struct command_result
{
	int status = -1;
	std::string output;

	bool ok() const { return status == 0; }
};

command_result run(const std::string &command);

// standard output only, for commands whose output says whether they worked
std::string run_command(const std::string &command);

// whether the shell finds a program of that name
bool have_command(const std::string &name);

// A command running beside the test: its output is read line by line while it
// runs, and the rest at the end.
class running_command
{
public:
	explicit running_command(const std::string &command);
	~running_command();

	running_command(const running_command &) = delete;
	running_command &operator=(const running_command &) = delete;

	bool running() const { return m_pipe != nullptr; }

	// the next line without its newline; "" at the end of the output
	std::string line();

	// waits for the command to end and gives the rest of its output
	std::string finish();
	int status() const { return m_status; }

private:
	std::FILE *m_pipe = nullptr;
	int m_status = -1;
};

} // namespace vexo_test

#endif // VEXO_TESTS_SUPPORT_TEST_COMMAND_H

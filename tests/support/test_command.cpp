/*
 * Runs shell commands through popen, either to their end in one call or beside the caller; both
 * ways drain the pipe before pclose waits for the exit status.
 */
#include "test_command.h"

#include <sys/wait.h>

namespace vexo_test {

namespace {

std::string read_all(std::FILE *pipe)
{
	std::string output;
	char buffer[4096];
	for (std::size_t got; (got = std::fread(buffer, 1, sizeof(buffer), pipe)) > 0; )
		output.append(buffer, got);
	return output;
}

int exit_code(int status)
{
	// A pclose that failed gives -1, which is no wait status, so it is ruled out before the macros
	// decode it.
	return (status != -1 && WIFEXITED(status)) ? WEXITSTATUS(status) : -1;
}

} // anonymous namespace

std::string quote(const std::string &text)
{
	std::string result = "'";
	for (const char c : text)
	{
		// Nothing can be escaped inside single quotes, so the word is closed, an escaped quote
		// added and the word reopened: it's becomes 'it'\''s'.
		if (c == '\'')
			result += "'\\''";
		else
			result += c;
	}
	return result + "'";
}

command_result run(const std::string &command)
{
	command_result result;
	std::FILE *const pipe = ::popen(command.c_str(), "r");
	if (!pipe)
		return result;
	result.output = read_all(pipe);
	result.status = exit_code(::pclose(pipe));
	return result;
}

std::string run_command(const std::string &command)
{
	return run(command).output;
}

bool have_command(const std::string &name)
{
	return run("command -v " + quote(name) + " >/dev/null 2>&1").ok();
}

running_command::running_command(const std::string &command)
	: m_pipe(::popen(command.c_str(), "r"))
{
}

running_command::~running_command()
{
	finish();
}

std::string running_command::line()
{
	std::string result;
	if (!m_pipe)
		return result;
	for (int c; ((c = std::fgetc(m_pipe)) != EOF) && (c != '\n'); )
		result += char(c);
	return result;
}

std::string running_command::finish()
{
	if (!m_pipe)
		return std::string();
	std::string output = read_all(m_pipe);
	m_status = exit_code(::pclose(m_pipe));
	// A later call, the destructor's included, then returns at once and leaves m_status alone.
	m_pipe = nullptr;
	return output;
}

} // namespace vexo_test

// A forked child that writes under a file size limit, so that the limit
// never reaches the test runner; what the child found comes back as text.
#ifndef VEXO_TESTS_EMU_LIMITED_CHILD_H
#define VEXO_TESTS_EMU_LIMITED_CHILD_H

#include "file_size_limit.h"

#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <exception>
#include <string>
#include <utility>

namespace emu_test {

struct child_report
{
	bool exited = false;    // the body returned and its text arrived whole
	std::string text;
};

// Runs body in a child with files limited to bytes; the child never returns
// into the test runner, so nothing of the parent's runs twice.
template <typename Body>
child_report run_with_file_size_limit(rlim_t bytes, Body &&body)
{
	int pipe_fds[2];
	if (::pipe(pipe_fds) != 0)
		return { false, "no pipe" };
	pid_t const child = ::fork();
	if (child < 0)
	{
		::close(pipe_fds[0]);
		::close(pipe_fds[1]);
		return { false, "no child" };
	}

	if (child == 0)
	{
		::close(pipe_fds[0]);
		int status = 0;
		std::string text;
		try
		{
			file_size_limit const limit(bytes);
			text = body();
		}
		catch (const std::exception &e)
		{
			text = e.what();
			status = 1;
		}
		for (std::size_t done = 0; done < text.size(); )
		{
			ssize_t const written = ::write(pipe_fds[1], text.data() + done, text.size() - done);
			if ((written < 0) && (errno == EINTR))
				continue;
			if (written <= 0)
			{
				status = 2;
				break;
			}
			done += std::size_t(written);
		}
		::_exit(status);
	}

	::close(pipe_fds[1]);
	std::string text;
	char buffer[512];
	for (;;)
	{
		ssize_t const got = ::read(pipe_fds[0], buffer, sizeof(buffer));
		if ((got < 0) && (errno == EINTR))
			continue;
		if (got <= 0)
			break;
		text.append(buffer, std::size_t(got));
	}
	::close(pipe_fds[0]);
	int status = -1;
	while ((::waitpid(child, &status, 0) < 0) && (errno == EINTR))
		;
	return { WIFEXITED(status) && (WEXITSTATUS(status) == 0), std::move(text) };
}

} // namespace emu_test

#endif // VEXO_TESTS_EMU_LIMITED_CHILD_H

// The exit signals while the frontend works outside a machine's run: the
// plugins' start, and the verbs that write files.
#ifndef VEXO_FRONTEND_EXITSCOPE_H
#define VEXO_FRONTEND_EXITSCOPE_H

#include "osdexit.h"

#include <csignal>

// While it lives, the first SIGINT or SIGTERM asks for the exit, as it does
// in a run, and the second ends the process by its signal; the handlers
// that were there come back after it.
class exit_signal_scope
{
public:
	exit_signal_scope()
	{
		struct sigaction action = {};
		action.sa_handler = osd_exit_signal;
		sigemptyset(&action.sa_mask);
		action.sa_flags = SA_RESTART;
		sigaction(SIGINT, &action, &m_interrupt);
		sigaction(SIGTERM, &action, &m_terminate);
	}
	~exit_signal_scope()
	{
		sigaction(SIGINT, &m_interrupt, nullptr);
		sigaction(SIGTERM, &m_terminate, nullptr);
	}
	exit_signal_scope(const exit_signal_scope &) = delete;
	exit_signal_scope &operator=(const exit_signal_scope &) = delete;

private:
	struct sigaction m_interrupt = {};
	struct sigaction m_terminate = {};
};

#endif // VEXO_FRONTEND_EXITSCOPE_H

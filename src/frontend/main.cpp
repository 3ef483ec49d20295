// Program entry: one option set and one OS interface for the whole process,
// then the frontend, whose result is the exit status.
#include "osdsdl.h"
#include "osdplaceholders.h"
#include "diagnostics.h"

#include "emuinfo.h"

#include "osdconsole.h"
#include "osdcore.h"

#include <fontconfig/fontconfig.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <string>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

namespace {

// A standard stream the caller closed is held by a descriptor that takes no
// writes: otherwise the next file the program opened would get its number and
// receive everything printed, and a write there still fails, so it is said.
void hold_closed_standard_streams()
{
	for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd)
	{
		if (::fcntl(fd, F_GETFD) != -1)
			continue;
		const int held = ::open("/dev/null", O_RDONLY);
		if ((held >= 0) && (held != fd))
		{
			::dup2(held, fd);
			::close(held);
		}
	}
}

} // anonymous namespace

int main(int argc, char **argv)
{
	// a write past the file-size limit then fails with EFBIG, which every
	// writer says, instead of ending the program with nothing said
	std::signal(SIGXFSZ, SIG_IGN);
	hold_closed_standard_streams();
	std::vector<std::string> args = osd_get_command_line(argc, argv);

	std::setvbuf(stdout, nullptr, _IONBF, 0);
	std::setvbuf(stderr, nullptr, _IONBF, 0);
	std::streambuf *const standard_buffer = std::cout.rdbuf(&osd_stdout_buffer());

	(void)diagnostics_module::get_instance()->init_crash_diagnostics();

	sdl_entered_debugger = 0;
	FcInit();

	int result;
	{
		sdl_options options;
		sdl_osd_interface osd(options);
		osd.register_options();
		result = emulator_info::start_frontend(options, osd, args);
	}

	// a debugger that waited for the user may still hold fontconfig objects
	if (!sdl_entered_debugger)
		FcFini();

	std::cout.flush();
	std::cout.rdbuf(standard_buffer);
	std::exit(result);
}

// The console sink at the bottom of the output stack.
#include "osdconsole.h"

#include <cstdio>
#include <string>

osd_console_output::osd_console_output(bool verbose) : m_verbose(verbose)
{
	osd_output::push(this);
}

osd_console_output::~osd_console_output()
{
	osd_output::pop(this);
}

void osd_console_output::output_callback(osd_output_channel channel, const util::detail::format_argument_pack<std::ostream> &args)
{
	std::FILE *destination = nullptr;
	switch (channel)
	{
	case OSD_OUTPUT_CHANNEL_ERROR:
	case OSD_OUTPUT_CHANNEL_WARNING:
		destination = stderr;
		break;
	case OSD_OUTPUT_CHANNEL_INFO:
	case OSD_OUTPUT_CHANNEL_LOG:
		destination = stdout;
		break;
	case OSD_OUTPUT_CHANNEL_VERBOSE:
		if (verbose())
			destination = stdout;
		break;
	case OSD_OUTPUT_CHANNEL_DEBUG:
	default:
		break;
	}
	if (!destination)
		return;

	// one write per message, so that lines from several threads do not interleave
	const std::string text = util::string_format(args);
	std::fwrite(text.data(), 1, text.size(), destination);
}

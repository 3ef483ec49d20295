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

std::FILE *osd_console_destination(osd_output_channel channel, bool verbose) noexcept
{
	switch (channel)
	{
	case OSD_OUTPUT_CHANNEL_ERROR:
	case OSD_OUTPUT_CHANNEL_WARNING:
		return stderr;
	case OSD_OUTPUT_CHANNEL_INFO:
	case OSD_OUTPUT_CHANNEL_LOG:
		return stdout;
	case OSD_OUTPUT_CHANNEL_VERBOSE:
		return verbose ? stdout : nullptr;
	case OSD_OUTPUT_CHANNEL_DEBUG:
	default:
		return nullptr;
	}
}

void osd_console_write(std::FILE *destination, const util::detail::format_argument_pack<std::ostream> &args)
{
	const std::string text = util::string_format(args);
	std::fwrite(text.data(), 1, text.size(), destination);
}

void osd_console_output::output_callback(osd_output_channel channel, const util::detail::format_argument_pack<std::ostream> &args)
{
	std::FILE *const destination = osd_console_destination(channel, verbose());
	if (destination)
		osd_console_write(destination, args);
}

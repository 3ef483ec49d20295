// The output handler of the tests, made once rather than in every test that
// holds one.
#include "osd_output_capture.h"

osd_output_capture::osd_output_capture(unsigned channels) : m_channels(channels)
{
	osd_output::push(this);
}

osd_output_capture::~osd_output_capture()
{
	osd_output::pop(this);
}

void osd_output_capture::output_callback(osd_output_channel channel, const util::detail::format_argument_pack<std::ostream> &args)
{
	if ((channel < 0) || (channel >= OSD_OUTPUT_CHANNEL_COUNT) || !(m_channels & channel_bit(channel)))
	{
		pass_down(channel, args);
		return;
	}
	std::string formatted = util::string_format(args);
	std::lock_guard<std::mutex> lock(m_mutex);
	m_text[channel] += formatted;
	++m_count[channel];
}

// The validity checker's output handling and device pass.
#include "validity.h"

#include "device.h"

validity_checker::validity_checker() = default;

validity_checker::~validity_checker()
{
	end_run();
}

void validity_checker::begin_run()
{
	if (m_pushed)
		return;
	osd_output::push(this);
	m_pushed = true;
}

void validity_checker::end_run()
{
	if (!m_pushed)
		return;
	osd_output::pop(this);
	m_pushed = false;
}

void validity_checker::validate_devices(device_t &root)
{
	for (device_t &device : device_iterator(root))
	{
		device.findit(true);
		device.validity_check(*this);
	}
}

u32 validity_checker::region_length(const std::string &tag) const
{
	auto const found = m_region_map.find(tag);
	return (found != m_region_map.end()) ? found->second : 0;
}

void validity_checker::output_callback(osd_output_channel channel, const util::detail::format_argument_pack<std::ostream> &args)
{
	switch (channel)
	{
	case OSD_OUTPUT_CHANNEL_ERROR:
		++m_errors;
		m_report += util::string_format(args);
		break;
	case OSD_OUTPUT_CHANNEL_WARNING:
		++m_warnings;
		m_report += util::string_format(args);
		break;
	case OSD_OUTPUT_CHANNEL_VERBOSE:
		if (m_print_verbose)
			m_report += util::string_format(args);
		else
			pass_down(channel, args);
		break;
	default:
		pass_down(channel, args);
		break;
	}
}

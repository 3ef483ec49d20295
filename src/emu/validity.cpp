// The validity checker's output handling and device pass.
#include "validity.h"

#include "device.h"
#include "drivenum.h"
#include "emucore.h"
#include "gamedrv.h"
#include "mconfig.h"

#include <cctype>
#include <cstring>
#include <string_view>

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
	// cleared on the way out, a throwing check included: the devices may not outlive the pass
	struct current_device_reset
	{
		const device_t *&current;
		~current_device_reset() { current = nullptr; }
	} const reset{ m_current_device };

	m_share_map.clear();
	for (device_t &device : device_iterator(root))
	{
		m_current_device = &device;
		device.findit(true);
		device.validity_check(*this);
	}
}

void validity_checker::check_system(emu_options &options, const game_driver &driver)
{
	const int errors = m_errors;
	const int warnings = m_warnings;
	m_report.clear();
	m_region_map.clear();
	begin_run();
	{
		machine_config config(driver, options);
		validate_devices(config.root_device());
	}
	end_run();
	if ((m_errors > errors) || (m_warnings > warnings) || (m_print_verbose && !m_report.empty()))
	{
		osd_printf_error("Driver %s (file %s): %d errors, %d warnings\n", driver.name, driver.type.source(), m_errors - errors, m_warnings - warnings);
		osd_printf_error("%s", m_report);
	}
}

bool validity_checker::check_all_matching(emu_options &options, const char *pattern)
{
	bool matched = false;
	for (std::size_t index = 0; index < driver_list::total(); ++index)
	{
		const game_driver &driver = driver_list::driver(index);
		if (!driver_list::matches(pattern, driver.name))
			continue;
		matched = true;
		check_system(options, driver);
	}
	if (!matched && pattern)
		throw emu_fatalerror(5, util::make_format_argument_pack("No matching systems found for '%s'", pattern));
	return m_errors == 0;
}

void validity_checker::check_shared_source(emu_options &options, const game_driver &driver)
{
	for (std::size_t index = 0; index < driver_list::total(); ++index)
	{
		const game_driver &other = driver_list::driver(index);
		if (std::strcmp(other.type.source(), driver.type.source()) == 0)
			check_system(options, other);
	}
}

void validity_checker::validate_tag(const char *tag)
{
	static const char *const s_reserved[] = { "main", "audio", "sound", "left", "right" };
	static const char s_valid_chars[] = "abcdefghijklmnopqrstuvwxyz0123456789_.:^$";

	std::string_view const text(tag);
	for (const char *reserved : s_reserved)
	{
		if (text == reserved)
			osd_printf_error("Invalid generic tag '%s' used\n", tag);
	}

	for (char const ch : text)
	{
		unsigned char const byte = static_cast<unsigned char>(ch);
		if (std::tolower(byte) != byte)
		{
			osd_printf_error("Tag '%s' contains upper-case characters\n", tag);
			break;
		}
		if (ch == ' ')
		{
			osd_printf_error("Tag '%s' contains spaces\n", tag);
			break;
		}
		if (!std::strchr(s_valid_chars, ch))
		{
			osd_printf_error("Tag '%s' contains invalid character '%c'\n", tag, ch);
			break;
		}
	}

	std::string_view::size_type const colon = text.rfind(':');
	std::string_view const last = (colon == std::string_view::npos) ? text : text.substr(colon + 1);
	if (last.empty())
	{
		osd_printf_error("Found 0-length tag\n");
		osd_printf_error("Tag '%s' is too short (must be at least %d characters)\n", tag, 1);
	}
}

u32 validity_checker::region_length(const std::string &tag) const
{
	auto const found = m_region_map.find(tag);
	return (found != m_region_map.end()) ? found->second : 0;
}

// The root device is the system itself and needs no name of its own.
std::string validity_checker::output_prefix() const
{
	if (!m_current_device || !m_current_device->owner())
		return std::string();
	const char *tag = m_current_device->tag();
	if (*tag == ':')
		++tag;
	return util::string_format("%s device '%s': ", m_current_device->name(), tag);
}

void validity_checker::output_callback(osd_output_channel channel, const util::detail::format_argument_pack<std::ostream> &args)
{
	switch (channel)
	{
	case OSD_OUTPUT_CHANNEL_ERROR:
		++m_errors;
		m_report += output_prefix();
		m_report += util::string_format(args);
		break;
	case OSD_OUTPUT_CHANNEL_WARNING:
		++m_warnings;
		m_report += output_prefix();
		m_report += util::string_format(args);
		break;
	case OSD_OUTPUT_CHANNEL_VERBOSE:
		if (m_print_verbose)
		{
			m_report += output_prefix();
			m_report += util::string_format(args);
		}
		else
			pass_down(channel, args);
		break;
	default:
		pass_down(channel, args);
		break;
	}
}

// Host displays and the part of monitor discovery every host shares.
#include "monitor_common.h"

#include "osdoptions.h"

#include "osdcore.h"
#include "strformat.h"

#include <cstdio>
#include <cstring>

// Never null; the pointer into m_name holds only while the monitor lives and its name is
// unchanged.
const char *osd_monitor_info::devicename() const
{
	static const std::string s_unknown("UNKNOWN");
	return m_name.empty() ? s_unknown.c_str() : m_name.c_str();
}

// Repeated calls return 0 without a second discovery, which would list the monitors twice. A
// failure leaves the flag clear, so init can be tried again.
int monitor_module_base::init(const osd_options &options)
{
	if (m_initialized)
		return 0;
	const int result = init_internal(options);
	if (result == 0)
		m_initialized = true;
	return result;
}

// Drops only the module's own references: a monitor that a window still holds lives on.
void monitor_module_base::exit()
{
	m_monitors.clear();
	m_monitor_index.clear();
	m_initialized = false;
}

std::shared_ptr<osd_monitor_info> monitor_module_base::monitor_from_handle(std::uint64_t handle)
{
	if (!m_initialized)
		return nullptr;
	const auto found = m_monitor_index.find(handle);
	return (found != m_monitor_index.end()) ? found->second : nullptr;
}

// The window's own value wins unless it is "auto", which falls back to the general one. Sides of 4
// and 3 give 1.333.
float monitor_module_base::get_aspect(const char *defdata, const char *data, int report)
{
	if (!std::strcmp(data, "auto"))
	{
		if (!std::strcmp(defdata, "auto"))
			return 0;
		data = defdata;
	}
	// read whole, as the options check it: a zero or negative side would give
	// an infinite, NaN or negative aspect to a monitor every window shares
	int num = 0, den = 1;
	if (!osd_parse_aspect(data, num, den))
	{
		if (report)
			osd_printf_error("Illegal aspect ratio value = %s\n", data);
		return 0;
	}
	return float(num) / float(den);
}

// An index of 1 reads the general aspect option and the one with "1" appended. The override is
// written to the shared monitor object, so the last window picked with one sets it for all.
std::shared_ptr<osd_monitor_info> monitor_module_base::pick_monitor(osd_options &options, int index)
{
	const std::string aspect_name = util::string_format("%s%d", OSDOPTION_ASPECT, index);
	const float aspect = get_aspect(options.value(OSDOPTION_ASPECT), options.value(aspect_name.c_str()), true);
	std::shared_ptr<osd_monitor_info> monitor = pick_monitor_internal(options, index);
	if (monitor && aspect != 0)
		monitor->set_aspect(aspect);
	return monitor;
}

std::shared_ptr<osd_monitor_info> monitor_module_base::pick_monitor_internal(osd_options &options, int index)
{
	const std::string screen_name = util::string_format("%s%d", OSDOPTION_SCREEN, index);
	const char *name = options.value(OSDOPTION_SCREEN);
	const char *const per_screen = options.value(screen_name.c_str());
	if (per_screen && std::strcmp(per_screen, "auto"))
		name = per_screen;

	if (name && *name)
	{
		for (const auto &monitor : m_monitors)
		{
			if (!std::strcmp(monitor->devicename(), name))
				return monitor;
		}
		if (std::strcmp(name, "auto"))
			osd_printf_warning("No screen named '%s' (option %s): window %d goes on the screen it would choose\n", name, (per_screen && std::strcmp(per_screen, "auto")) ? screen_name : std::string(OSDOPTION_SCREEN), index);
	}
	// with no display there is nothing to pick, and no modulo by 0
	if (m_monitors.empty())
		return nullptr;
	// Windows beyond the number of monitors wrap round: with two monitors, index 3 gives 3 % 2 =
	// 1, the second.
	return m_monitors[unsigned(index) % m_monitors.size()];
}

// Both containers hold the same object. If a handle comes twice, the list keeps both monitors and
// the index the later one.
void monitor_module_base::add_monitor(std::shared_ptr<osd_monitor_info> monitor)
{
	m_monitors.push_back(monitor);
	m_monitor_index[monitor->oshandle()] = monitor;
}

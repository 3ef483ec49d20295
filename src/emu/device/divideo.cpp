// The video interface: finding the screen at configuration, validation and
// start, and waiting for it to start.
#include "divideo.h"

#include "dipalette.h"
#include "emucore.h"
#include "machine/machine.h"
#include "mconfig.h"
#include "video/screen.h"

#include "osdcore.h"

#include <cstring>

namespace {

// the first screen below the root, parents before children, and how many there are
struct screen_search
{
	screen_device *first;
	int count;
};

screen_search find_screens(device_t &root)
{
	device_type_iterator<screen_device> const screens(root);
	return screen_search{ screens.first(), screens.count() };
}

} // anonymous namespace

device_video_interface::device_video_interface(const machine_config &mconfig, device_t &device, bool screen_required)
	: device_interface(device, "video")
	, m_screen_required(screen_required)
	, m_screen_base(&device)
	, m_screen_tag(s_unconfigured_screen_tag)
	, m_screen(nullptr)
{
	(void)mconfig;
}

device_video_interface::~device_video_interface() = default;

void device_video_interface::set_screen(const char *tag)
{
	// outside any device's configuration the tag is the device's own
	device_t *const current = device().mconfig().current_device();
	m_screen_base = current ? current : &device();
	m_screen_tag = tag;
}

bool device_video_interface::screen_unconfigured() const
{
	return m_screen_tag && !std::strcmp(m_screen_tag, s_unconfigured_screen_tag);
}

// A device of another type under the tag is no screen: using it as one would
// read a screen that is not there.
screen_device *device_video_interface::lookup_screen() const
{
	return m_screen_base->subdevice<screen_device>(m_screen_tag);
}

void device_video_interface::interface_config_complete()
{
	if (m_screen_tag && !screen_unconfigured())
		m_screen = lookup_screen();
}

void device_video_interface::interface_validity_check(validity_checker &valid) const
{
	(void)valid;
	const screen_device *screen = nullptr;
	if (m_screen_tag && !screen_unconfigured())
	{
		screen = lookup_screen();
		if (!screen)
			osd_printf_error("Screen '%s' not found, explicitly set for device '%s'\n", m_screen_tag, device().tag());
	}
	else if (m_screen_tag)
	{
		screen_search const found = find_screens(device().mconfig().root_device());
		if (found.count > 1)
			osd_printf_error("No screen specified for device '%s', but multiple screens found\n", device().tag());
		screen = found.first;
	}

	if (!screen && m_screen_required)
		osd_printf_error("Device '%s' requires a screen\n", device().tag());
}

void device_video_interface::interface_pre_start()
{
	if (m_screen_tag && !screen_unconfigured())
	{
		m_screen = lookup_screen();
		if (!m_screen)
			throw emu_fatalerror("Screen '%s' not found, explicitly set for device '%s'", m_screen_tag, device().tag());
	}
	else if (m_screen_tag)
	{
		screen_search const found = find_screens(device().machine().root_device());
		m_screen = found.first;
		if (found.count > 1)
			throw emu_fatalerror("No screen specified for device '%s', but multiple screens found", device().tag());
	}

	if (!m_screen)
	{
		if (m_screen_required)
			throw emu_fatalerror("Device '%s' requires a screen", device().tag());
		return;
	}
	if (m_screen->started())
		return;

	// A palette device may be the screen's own palette, which the screen
	// needs before it starts; any other device waits for the screen.
	device_palette_interface *palette = nullptr;
	if (!device().interface(palette))
		throw device_missing_dependencies();
	if (m_screen->has_palette() && (&m_screen->palette() != palette))
		throw emu_fatalerror("Device '%s' cannot control screen '%s' with palette '%s'", device().tag(), m_screen_tag, m_screen->palette().device().tag());
}

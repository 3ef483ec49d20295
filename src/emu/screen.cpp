// The emulated screen: its configuration, its palette and its VBLANK callbacks.
#include "screen.h"

#include "dipalette.h"

#include <algorithm>

DEFINE_DEVICE_TYPE(SCREEN, screen_device, "screen", "Video Screen")

screen_device::screen_device(const machine_config &mconfig, const char *tag, device_t *owner, u32 clock)
	: device_t(mconfig, SCREEN, tag, owner, clock)
	, m_type(SCREEN_TYPE_RASTER)
	, m_width(100)
	, m_height(100)
	, m_visarea(0, 99, 0, 99)
	, m_refresh(0)
	, m_screen_update_rgb32(*this)
	, m_palette(*this)
{
}

screen_device::~screen_device() = default;

void screen_device::register_vblank_callback(vblank_state_delegate callback)
{
	if (std::find(m_callback_list.begin(), m_callback_list.end(), callback) != m_callback_list.end())
		return;
	m_callback_list.push_back(std::move(callback));
}

void screen_device::vblank_begin()
{
	notify_vblank(true);
}

void screen_device::vblank_end()
{
	notify_vblank(false);
}

void screen_device::device_start()
{
	m_screen_update_rgb32.resolve();
}

void screen_device::notify_vblank(bool vblank_state)
{
	// a callback may register another one; index, so growing the list is safe
	for (std::size_t i = 0; i < m_callback_list.size(); ++i)
		m_callback_list[i](*this, vblank_state);
}

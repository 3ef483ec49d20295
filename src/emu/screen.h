// The emulated screen, as far as the device interfaces meet it: its type, its
// optional palette, and the callbacks told when vertical blanking starts and
// ends. Timing, bitmaps and updates come with the video core.
#ifndef VEXO_EMU_SCREEN_H
#define VEXO_EMU_SCREEN_H

#include "devfind.h"
#include "device.h"

#include "delegate.h"

#include <vector>

class device_palette_interface;
class screen_device;

DECLARE_DEVICE_TYPE(SCREEN, screen_device)

class screen_device : public device_t
{
public:
	// called with (screen, true) when VBLANK starts and (screen, false) when it ends
	using vblank_state_delegate = delegate<void (screen_device &, bool)>;

	screen_device(const machine_config &mconfig, const char *tag, device_t *owner, u32 clock = 0);
	~screen_device() override;

	// configuration: the palette device the screen draws with
	void set_palette(const char *tag) { m_palette.set_tag(tag); }
	void set_palette(device_t &base, const char *tag) { m_palette.set_tag(base, tag); }

	// the palette, once found; has_palette() is false when none was configured
	bool has_palette() const { return m_palette.found(); }
	device_palette_interface &palette() const { return *m_palette.target(); }
	const optional_device<device_palette_interface> &palette_finder() const { return m_palette; }

	// A callback equal to one already held (same function, same object) is
	// ignored, so a device that registers at every reset is told only once.
	void register_vblank_callback(vblank_state_delegate callback);

	// Vertical blanking starts or ends: every callback hears it, in
	// registration order.
	void vblank_begin();
	void vblank_end();

protected:
	void device_start() override;

private:
	void notify_vblank(bool vblank_state);

	optional_device<device_palette_interface> m_palette;
	std::vector<vblank_state_delegate> m_callback_list;
};

#endif // VEXO_EMU_SCREEN_H

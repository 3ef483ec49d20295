// The emulated screen, as far as the device interfaces and the drivers meet
// it: its type, its configured raster and update function, its optional
// palette, and the callbacks told when vertical blanking starts and ends.
// Timing, bitmaps and updates come with the video core.
#ifndef VEXO_EMU_SCREEN_H
#define VEXO_EMU_SCREEN_H

#include "devdelegate.h"
#include "devfind.h"
#include "device.h"

#include "bitmap.h"
#include "delegate.h"

#include <vector>

class device_palette_interface;
class screen_device;

enum screen_type_enum
{
	SCREEN_TYPE_INVALID = 0,
	SCREEN_TYPE_RASTER,
	SCREEN_TYPE_VECTOR,
	SCREEN_TYPE_LCD,
	SCREEN_TYPE_SVG
};

// draws the clip area of a frame into a 32-bit RGB bitmap
using screen_update_rgb32_delegate = emu::device_delegate<u32 (screen_device &, bitmap_rgb32 &, const rectangle &)>;

DECLARE_DEVICE_TYPE(SCREEN, screen_device)

class screen_device : public device_t
{
public:
	// called with (screen, true) when VBLANK starts and (screen, false) when it ends
	using vblank_state_delegate = delegate<void (screen_device &, bool)>;

	screen_device(const machine_config &mconfig, const char *tag, device_t *owner, u32 clock = 0);
	~screen_device() override;

	// configuration: the raster, in pixels and lines with blanking, the
	// visible part of it and the frame rate
	void set_screen_type(screen_type_enum type) { m_type = type; }
	void set_total_size(int width, int height) { m_width = width; m_height = height; }
	void set_default_visible_area(s32 minx, s32 maxx, s32 miny, s32 maxy) { m_visarea.set(minx, maxx, miny, maxy); }
	void set_refresh_rate(u32 hz) { m_refresh = hz ? (ATTOSECONDS_PER_SECOND / hz) : 0; }

	// The update function, a member of the device being configured.
	template <typename Function>
	void set_screen_update(Function &&function, const char *name) { m_screen_update_rgb32.set(DEVICE_SELF, std::forward<Function>(function), name); }

	screen_type_enum screen_type() const { return m_type; }
	int width() const { return m_width; }
	int height() const { return m_height; }
	const rectangle &visible_area() const { return m_visarea; }
	attoseconds_t refresh_attoseconds() const { return m_refresh; }
	// bound to its device once the screen starts
	const screen_update_rgb32_delegate &screen_update_rgb32() const { return m_screen_update_rgb32; }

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

	screen_type_enum m_type;
	int m_width;
	int m_height;
	rectangle m_visarea;
	attoseconds_t m_refresh;
	screen_update_rgb32_delegate m_screen_update_rgb32;
	optional_device<device_palette_interface> m_palette;
	std::vector<vblank_state_delegate> m_callback_list;
};

#endif // VEXO_EMU_SCREEN_H

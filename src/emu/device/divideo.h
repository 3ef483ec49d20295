// The video interface: binds a device that draws or controls video to its
// screen, named by tag, taken as the machine's only screen, or none at all.
#ifndef VEXO_EMU_DIVIDEO_H
#define VEXO_EMU_DIVIDEO_H

#include "device.h"

class screen_device;

class device_video_interface : public device_interface
{
public:
	// the tag of a device whose configuration named no screen; compared as text
	static constexpr char s_unconfigured_screen_tag[] = "!!UNCONFIGURED!!";

	device_video_interface(const machine_config &mconfig, device_t &device, bool screen_required = true);
	~device_video_interface() override;

	// Configuration: the tag is relative to the device being configured, the
	// empty tag names that device itself, and nullptr says there is no screen.
	void set_screen(const char *tag);

	// final from pre-start on; null when the device has no screen
	screen_device *screen() const { return m_screen; }
	bool has_screen() const { return m_screen != nullptr; }
	const char *screen_tag() const { return m_screen_tag; }

protected:
	void interface_config_complete() override;
	void interface_validity_check(validity_checker &valid) const override;
	void interface_pre_start() override;

	bool m_screen_required;
	device_t *m_screen_base;
	const char *m_screen_tag;
	screen_device *m_screen;

private:
	bool screen_unconfigured() const;
	screen_device *lookup_screen() const;
};

#endif // VEXO_EMU_DIVIDEO_H

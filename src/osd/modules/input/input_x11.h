// Light guns, tablets and touch screens of the X server, read through the X
// Input extension: up to eight of them, named by option, become light guns.
#ifndef VEXO_OSD_MODULES_INPUT_INPUT_X11_H
#define VEXO_OSD_MODULES_INPUT_INPUT_X11_H

#include "input_common.h"
#include "input_x11_creator.h"
#include "sdlevents.h"

#include <X11/Xlib.h>
#include <X11/extensions/XInput.h>

#include <array>
#include <string>

class x11_event_handler
{
public:
	virtual ~x11_event_handler() = default;
	virtual void handle_event(XEvent &event) = 0;
};

// The one reader of the X server's events; its display stays open for the process.
class x11_event_manager : public event_manager_t<x11_event_handler>
{
public:
	static x11_event_manager &instance();

	// opens the default display on first use; null when there is no X server
	Display *initialize();
	Display *display() const { return m_display; }

	void process_events(running_machine &machine) override;

private:
	x11_event_manager() = default;

	Display *m_display = nullptr;
};

// The X Input event types of device motion and buttons, known once a device is opened.
struct x11_lightgun_event_types
{
	static inline int motion_type = 0;
	static inline int button_press_type = 0;
	static inline int button_release_type = 0;
};

class x11_lightgun_device : public event_based_device<XEvent>
{
public:
	static constexpr std::size_t BUTTON_COUNT = 32;

	x11_lightgun_device(running_machine &machine, std::string &&name, std::string &&id, input_module &module);
	~x11_lightgun_device() override;

	void reset() override;

	// a device range onto -65536 to 65536, clamped; an empty range passes the raw value
	static int normalize_axis(int value, int min, int max);

	XID m_x11_id = 0;
	// open while the device lives: closing it ends its events
	XDevice *m_x11_device = nullptr;
	int m_max_x = 0, m_max_y = 0, m_min_x = 0, m_min_y = 0;
	s32 m_pos_x = 0, m_pos_y = 0;
	std::array<s32, BUTTON_COUNT> m_buttons{};

protected:
	void process_event(XEvent &event) override;
	int event_slot(const XEvent &event) const override;
};

// The device of the list that a mapping option names: all digits select by X
// device id, anything else by the name without white space; a later match of
// the same name warns and loses. des_use leaves out the core pointer and keyboard.
const XDeviceInfo *find_device_info(const XDeviceInfo *devices, int count, const char *name, bool des_use);

class x11_lightgun_module : public input_module_base, public x11_event_handler
{
public:
	static constexpr int MAX_MAPPED_DEVICES = 8;

	x11_lightgun_module();

	bool probe() override;
	void input_init(running_machine &machine) override;
	void handle_event(XEvent &event) override;

protected:
	bool should_poll_devices(running_machine &machine) override;
	void before_poll(running_machine &machine) override;

private:
	struct device_map_entry
	{
		std::string name;
		int physical = -1;
	};

	void read_device_map();
	void add_device(running_machine &machine, int index, const std::string &name);

	std::array<device_map_entry, 16> m_device_map;
	std::array<int, 16> m_logical_ids{};
	int m_initialized = 0;
	Display *m_display = nullptr;
};

#endif // VEXO_OSD_MODULES_INPUT_INPUT_X11_H

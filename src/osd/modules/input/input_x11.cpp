// The X11 light guns: devices found by option, their valuators and buttons as
// items, and their X Input events queued until the input system polls.
#include "input_x11.h"

#include "osdoptions.h"

#include "input/inputdev.h"
#include "machine/machine.h"

#include "osdcore.h"
#include "strformat.h"

#include <cctype>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <memory>

namespace {

// the X Input device events share their leading fields, the device id among them
XDeviceMotionEvent as_device_event(const XEvent &event)
{
	// The copy reads a whole motion record out of the XEvent, so that record must fit inside it.
	// The equal offsets let handle_event take the device id of a button event through the motion
	// layout as well.
	static_assert(sizeof(XDeviceMotionEvent) <= sizeof(XEvent));
	static_assert(sizeof(XDeviceButtonEvent) <= sizeof(XEvent));
	static_assert(offsetof(XDeviceMotionEvent, deviceid) == offsetof(XDeviceButtonEvent, deviceid));
	XDeviceMotionEvent result;
	std::memcpy(&result, &event, sizeof(result));
	return result;
}

// Names are compared with their whitespace removed on both sides: read_device_map strips the
// option's value and find_device_info strips the listed name, so "Light Gun" and "LightGun" are
// the same device. Case still counts.
std::string without_spaces(const char *text)
{
	std::string result;
	for (const char *p = text; *p; ++p)
		if (!std::isspace(static_cast<unsigned char>(*p)))
			result.push_back(*p);
	return result;
}

// True for an empty string too, so a caller that takes digits for an id must have a non-empty
// name. The cast to unsigned char is needed because isdigit is undefined for negative char values.
bool all_digits(const char *text)
{
	for (const char *p = text; *p; ++p)
		if (!std::isdigit(static_cast<unsigned char>(*p)))
			return false;
	return true;
}

// the next class record of a listed device; each gives its own length
const XAnyClassInfo *next_class(const XAnyClassInfo *info)
{
	// Records differ in size by class, so the step is in bytes, not in XAnyClassInfo elements. The
	// result may only be read while the class count has not run out.
	return reinterpret_cast<const XAnyClassInfo *>(reinterpret_cast<const char *>(info) + info->length);
}

// Lets a unique_ptr own the list, so that each return of add_device frees it with the call Xlib
// requires.
struct device_list_deleter
{
	void operator()(XDeviceInfo *list) const { XFreeDeviceList(list); }
};

// the X Input macros fill a class from the opened device's event type bases
constexpr int MAX_EVENT_CLASSES = 8;

} // anonymous namespace


//**************************************************************************
//  THE X EVENT MANAGER
//**************************************************************************

x11_event_manager &x11_event_manager::instance()
{
	static x11_event_manager s_instance;
	return s_instance;
}

// Opens the connection once and hands the same one to later callers. A failed open leaves
// m_display null, so the next call tries again. A lacking X Input extension is only logged, and
// the display is still returned.
Display *x11_event_manager::initialize()
{
	std::lock_guard<std::mutex> lock(m_lock);
	if (m_display)
		return m_display;
	m_display = XOpenDisplay(nullptr);
	if (!m_display)
	{
		osd_printf_verbose("Unable to connect to X server\n");
		return nullptr;
	}
	XExtensionVersion *const version = XGetExtensionVersion(m_display, "XInputExtension");
	// NoSuchExtension is a marker value cast to a pointer, not an allocation, so it must not reach
	// XFree.
	if (!version || (version == reinterpret_cast<XExtensionVersion *>(NoSuchExtension)))
		osd_printf_verbose("xinput extension not available!\n");
	else
		XFree(version);
	return m_display;
}

// Handlers run with m_lock held. The mutex is not recursive, so a handler that calls initialize or
// process_events would lock up.
void x11_event_manager::process_events(running_machine &machine)
{
	(void)machine;
	std::lock_guard<std::mutex> lock(m_lock);
	if (!m_display)
		return;
	XEvent event;
	// XNextEvent blocks on an empty queue, so XPending is asked before each read and the poll
	// never waits for input.
	while (XPending(m_display))
	{
		XNextEvent(m_display, &event);
		// An event type without subscribers gives an empty range, and its event is simply dropped.
		const auto range = m_subscribers.equal_range(event.type);
		for (auto it = range.first; it != range.second; ++it)
			it->second->handle_event(event);
	}
}


//**************************************************************************
//  DEVICES
//**************************************************************************

x11_lightgun_device::x11_lightgun_device(running_machine &machine, std::string &&name, std::string &&id, input_module &module) :
	event_based_device<XEvent>(machine, std::move(name), std::move(id), DEVICE_CLASS_LIGHTGUN, module)
{
}

// The device handle belongs to the manager's connection, which must therefore still be open when
// the device is destroyed.
x11_lightgun_device::~x11_lightgun_device()
{
	if (m_x11_device)
		XCloseDevice(x11_event_manager::instance().display(), m_x11_device);
}

// Zero is the centre of the normalized range. The axis ranges stay, as add_device reads them only
// once.
void x11_lightgun_device::reset()
{
	m_pos_x = m_pos_y = 0;
	m_buttons.fill(0);
}

// Maps min..max onto -65536..65536 with the middle at 0. With 0..1000 the centre is 500: 250 gives
// 250 * 65536 / 500 = 32768, returned as -32768, and 1100 gives 78643.2, which is clamped to
// INPUT_ABSOLUTE_MAX.
int x11_lightgun_device::normalize_axis(int value, int min, int max)
{
	// An empty or reversed range would divide by zero or flip the sign below, so the raw value
	// passes through.
	if (max <= min)
		return value;
	const double centre = (double(max) + double(min)) * 0.5;
	if (value < centre)
	{
		const double r = (centre - value) * 65536.0 / (centre - min);
		return (r > 65536.0) ? INPUT_ABSOLUTE_MIN : -int(r);
	}
	const double r = (value - centre) * 65536.0 / (max - centre);
	return (r > 65536.0) ? INPUT_ABSOLUTE_MAX : int(r);
}

void x11_lightgun_device::process_event(XEvent &event)
{
	// The event types are numbers learned at run time, when add_device opens a device, so they are
	// compared one by one and cannot be switch labels.
	if (event.type == x11_lightgun_event_types::motion_type)
	{
		const XDeviceMotionEvent motion = as_device_event(event);
		if (motion.axes_count < 1)
			return;
		// axis_data starts at first_axis: an event that starts at axis 1 carries y in entry 0. An
		// axis missing from the event keeps its last position, and events starting at axis 2 or
		// later change nothing.
		if (motion.first_axis == 0)
		{
			m_pos_x = normalize_axis(motion.axis_data[0], m_min_x, m_max_x);
			if (motion.axes_count >= 2)
				m_pos_y = normalize_axis(motion.axis_data[1], m_min_y, m_max_y);
		}
		else if (motion.first_axis == 1)
		{
			m_pos_y = normalize_axis(motion.axis_data[0], m_min_y, m_max_y);
		}
		return;
	}

	const bool press = (event.type == x11_lightgun_event_types::button_press_type);
	if (!press && (event.type != x11_lightgun_event_types::button_release_type))
		return;
	XDeviceButtonEvent button;
	std::memcpy(&button, &event, sizeof(button));
	// Keeps the index within m_buttons. Button 0 would wrap round, as the number is unsigned.
	if ((button.button < 1) || (button.button > BUTTON_COUNT))
		return;
	// the X middle and right buttons are the third and the second
	const unsigned index = (button.button == 2) ? 2 : (button.button == 3) ? 1 : (button.button - 1);
	// X button 1 sets entry 0, 3 sets entry 1, 2 sets entry 2, and 4 onwards sets the number less
	// one. Item B1 thus reads X button 3.
	m_buttons[index] = press ? 0x80 : 0;
}

// Gives -1 for the events process_event would ignore, so the two must change together. An event
// with x alone has a slot apart from one with both axes, since it says nothing of y.
int x11_lightgun_device::event_slot(const XEvent &event) const
{
	if (event.type == x11_lightgun_event_types::motion_type)
	{
		const XDeviceMotionEvent motion = as_device_event(event);
		if (motion.axes_count < 1)
			return -1;
		// x and y, x alone, y alone
		if (motion.first_axis == 0)
			return (motion.axes_count >= 2) ? 0 : 1;
		return (motion.first_axis == 1) ? 2 : -1;
	}
	if ((event.type != x11_lightgun_event_types::button_press_type) && (event.type != x11_lightgun_event_types::button_release_type))
		return -1;
	XDeviceButtonEvent button;
	std::memcpy(&button, &event, sizeof(button));
	if ((button.button < 1) || (button.button > BUTTON_COUNT))
		return -1;
	// A button's press and release share one slot. Button 1 gets 4, clear of the motion slots 0 to
	// 2.
	return 3 + int(button.button);
}


//**************************************************************************
//  DEVICE LOOK-UP
//**************************************************************************

const XDeviceInfo *find_device_info(const XDeviceInfo *devices, int count, const char *name, bool des_use)
{
	// A name made only of digits is always taken as a device id, so a device that is itself named
	// so can be found only by its id.
	const bool by_id = all_digits(name);
	const long id = by_id ? std::strtol(name, nullptr, 10) : 0;
	const XDeviceInfo *found = nullptr;
	for (int i = 0; i < count; ++i)
	{
		const XDeviceInfo &device = devices[i];
		const char *const device_name = device.name ? device.name : "";
		osd_printf_verbose("Evaluating device with name: %s\n", device_name);
		// With des_use set, the core pointer and keyboard are passed over, as their use values are
		// the lowest.
		if (des_use && (device.use <= IsXKeyboard))
			continue;
		const bool match = by_id ? (long(device.id) == id) : (without_spaces(device_name) == name);
		if (!match)
			continue;
		// The first match wins. The loop runs on only to warn about further ones.
		if (found)
			osd_printf_verbose("Warning: There are multiple devices named \"%s\".\nTo ensure the correct one is selected, please use the device ID instead.\n\n", name);
		else
			found = &device;
	}
	// The result points into the caller's list, or is null, and is valid only until that list is
	// freed.
	return found;
}


//**************************************************************************
//  THE MODULE
//**************************************************************************

x11_lightgun_module::x11_lightgun_module() : input_module_base("lightgunprovider", "x11")
{
}

// Uses a connection of its own and closes it again, so probing leaves the shared event manager
// untouched.
bool x11_lightgun_module::probe()
{
	Display *const display = XOpenDisplay(nullptr);
	if (!display)
		return false;
	XCloseDisplay(display);
	return true;
}

void x11_lightgun_module::read_device_map()
{
	// Starts from an empty map, so that nothing from an earlier initialization lingers.
	for (device_map_entry &entry : m_device_map)
		entry = device_map_entry();
	m_logical_ids.fill(-1);
	m_initialized = 0;

	for (int n = 1; n <= MAX_MAPPED_DEVICES; ++n)
	{
		// Option numbers start at 1 and map entries at 0: lightgun_index3 fills entry 2. An unset,
		// empty or "auto" option leaves its entry's name empty, and input_init makes no device for
		// it.
		const std::string option = util::string_format("%s%d", "lightgun_index", n);
		const char *const value = options() ? options()->value(option.c_str()) : nullptr;
		if (!value || !*value || !std::strcmp(value, "auto"))
			continue;
		m_device_map[n - 1].name = without_spaces(value);
		osd_printf_verbose("%s: Logical id %d: %s\n", "Lightgun mapping", n, m_device_map[n - 1].name);
		m_initialized = 1;
	}
}

void x11_lightgun_module::input_init(running_machine &machine)
{
	osd_printf_verbose("Lightgun: Begin initialization\n");
	read_device_map();

	m_display = x11_event_manager::instance().initialize();
	if (m_display)
	{
		for (int k = 0; k < MAX_MAPPED_DEVICES; ++k)
			if (!m_device_map[k].name.empty())
				add_device(machine, k, m_device_map[k].name);
		// the selections reach the server now, not with the first poll's read
		XSync(m_display, False);
	}
	osd_printf_verbose("Lightgun: End initialization\n");
}

void x11_lightgun_module::add_device(running_machine &machine, int index, const std::string &name)
{
	// The device is created before the look-up, so a configured gun that is not found still stands
	// in the device list, but without items.
	x11_lightgun_device *const device = devicelist().create_device<x11_lightgun_device>(machine, name.c_str(), name.c_str(), *this);
	osd_printf_verbose("%d: %s\n", index, name);

	int count = 0;
	// info and its class records point into this list, so it has to live until the function's end.
	std::unique_ptr<XDeviceInfo, device_list_deleter> const list(XListInputDevices(m_display, &count));
	const XDeviceInfo *const info = find_device_info(list.get(), list ? count : 0, name.c_str(), false);
	if (!info)
	{
		osd_printf_verbose("Can't find device %s!\n", name);
		return;
	}

	// items: the buttons, then the first two valuators' ranges and the two axes
	unsigned buttons = 0;
	const XAnyClassInfo *cls = info->inputclassinfo;
	for (int c = 0; c < info->num_classes; ++c, cls = next_class(cls))
	{
		if (cls->c_class == ButtonClass)
		{
			const auto *const button_info = reinterpret_cast<const XButtonInfo *>(cls);
			// a second button class goes on from the first's last, so that no item id comes twice
			for (int b = 0; (b < button_info->num_buttons) && (buttons < x11_lightgun_device::BUTTON_COUNT); ++b, ++buttons)
				device->device()->add_item(util::string_format("B%d", buttons), input_item_id(ITEM_ID_BUTTON1 + buttons), &generic_button_get_state<s32>, &device->m_buttons[buttons]);
		}
		else if (cls->c_class == ValuatorClass)
		{
			const auto *const valuators = reinterpret_cast<const XValuatorInfo *>(cls);
			if (valuators->num_axes > 0)
			{
				device->m_min_x = valuators->axes[0].min_value;
				device->m_max_x = valuators->axes[0].max_value;
			}
			if (valuators->num_axes > 1)
			{
				device->m_min_y = valuators->axes[1].min_value;
				device->m_max_y = valuators->axes[1].max_value;
			}
		}
	}
	device->device()->add_item(util::string_format("X %s", device->name()), ITEM_ID_XAXIS, &generic_axis_get_state<s32>, &device->m_pos_x);
	device->device()->add_item(util::string_format("Y %s", device->name()), ITEM_ID_YAXIS, &generic_axis_get_state<s32>, &device->m_pos_y);
	device->m_x11_id = info->id;

	// the events to hear: by the classes of the opened device
	XEventClass classes[MAX_EVENT_CLASSES];
	int class_count = 0;
	const auto add_class = [&classes, &class_count] (XEventClass event_class)
	{
		// One class each of keys, buttons and valuators takes five entries. Any beyond the array's
		// eight are dropped.
		if (class_count < MAX_EVENT_CLASSES)
			classes[class_count++] = event_class;
	};
	XDevice *const opened = XOpenDevice(m_display, info->id);
	device->m_x11_device = opened;
	if (!opened)
	{
		osd_printf_verbose("unable to open device %s\n", name);
	}
	else
	{
		int type = 0;
		XEventClass event_class = 0;
		for (int i = 0; (i < info->num_classes) && (i < opened->num_classes); ++i)
		{
			switch (opened->classes[i].input_class)
			{
			case KeyClass:
				// The key types go into a local, as only the motion, press and release types are
				// subscribed to below.
				DeviceKeyPress(opened, type, event_class);
				add_class(event_class);
				DeviceKeyRelease(opened, type, event_class);
				add_class(event_class);
				break;
			case ButtonClass:
				// The macro fills in both the event class, for the selection, and the event type,
				// which is shared by all guns and tells process_event what it has been given.
				DeviceButtonPress(opened, x11_lightgun_event_types::button_press_type, event_class);
				add_class(event_class);
				DeviceButtonRelease(opened, x11_lightgun_event_types::button_release_type, event_class);
				add_class(event_class);
				break;
			case ValuatorClass:
				DeviceMotionNotify(opened, x11_lightgun_event_types::motion_type, event_class);
				add_class(event_class);
				osd_printf_verbose("Motion = %d\n", x11_lightgun_event_types::motion_type);
				break;
			default:
				osd_printf_verbose("unknown class\n");
				break;
			}
		}
	}

	if (XSelectExtensionEvent(m_display, RootWindow(m_display, DefaultScreen(m_display)), classes, class_count) != Success)
	{
		osd_printf_verbose("error selecting extended events\n");
		// Only the count in the log message below depends on this.
		class_count = 0;
	}

	osd_printf_verbose("Device %d: Registered %d events.\n", int(info->id), class_count);
	osd_printf_verbose("Events types to register: motion:%d, press:%d, release:%d\n",
			x11_lightgun_event_types::motion_type, x11_lightgun_event_types::button_press_type, x11_lightgun_event_types::button_release_type);
	const int event_types[] = { x11_lightgun_event_types::motion_type, x11_lightgun_event_types::button_press_type, x11_lightgun_event_types::button_release_type };
	x11_event_manager::instance().subscribe(event_types, int(std::size(event_types)), this);
}

void x11_lightgun_module::handle_event(XEvent &event)
{
	// The type test must come first, because the device id is at that offset only in X Input
	// device events.
	if ((event.type != x11_lightgun_event_types::motion_type) && (event.type != x11_lightgun_event_types::button_press_type) && (event.type != x11_lightgun_event_types::button_release_type))
		return;
	const XID deviceid = as_device_event(event).deviceid;
	for (std::size_t i = 0; i < devicelist().size(); ++i)
	{
		auto *const device = static_cast<x11_lightgun_device *>(devicelist().at(i));
		// All guns share the same event types, so the id alone tells them apart. The first device
		// with it takes the event, which waits in its queue.
		if (device->m_x11_id == deviceid)
		{
			device->queue_events(&event, 1);
			return;
		}
	}
}

// Focus is known to the SDL event manager, though the gun events arrive over the separate X
// connection.
bool x11_lightgun_module::should_poll_devices(running_machine &machine)
{
	(void)machine;
	return sdl_event_manager::instance().has_focus();
}

void x11_lightgun_module::before_poll(running_machine &machine)
{
	if (!should_poll_devices(machine))
		return;
	x11_event_manager::instance().process_events(machine);
	sdl_event_manager::instance().process_events(machine);
}

const osd_module_creator LIGHTGUN_X11 = &module_creator<x11_lightgun_module>;

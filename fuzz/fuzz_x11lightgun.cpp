// What reaches the X11 light guns from outside: a mapping option's name,
// looked for in a device list, and the X server's device events. Input: four
// 32-bit valuator bounds (min X, max X, min Y, max Y), a length byte and that
// many bytes of name, then event records the size of an X event, whose first
// byte picks motion, press, release or another type. Whatever they hold, a
// found device is one the name selects, buttons read pressed or released, and
// positions over a real range stay within the absolute range.
#include "fuzz_emu_support.h"
#include "fuzz_support.h"

#include "osdcore.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <string>

// last: the X headers' macros would reach the emulator's headers
#include "input_x11.h"

namespace {

constexpr int MOTION = 70, PRESS = 71, RELEASE = 72;

// the verbose lines of the look-up are not the point
class silent_output : public osd_output
{
public:
	void output_callback(osd_output_channel, const util::detail::format_argument_pack<std::ostream> &) override { }
};

std::string stripped(const char *text)
{
	std::string result;
	for (; *text; ++text)
		if (!std::isspace(static_cast<unsigned char>(*text)))
			result.push_back(*text);
	return result;
}

void check_lookup(const std::string &name)
{
	char names[][16] = { "Light Gun", "12", "Pen\tTablet", "Light Gun" };
	XDeviceInfo devices[4]{};
	for (int i = 0; i < 4; ++i)
		devices[i] = { XID(5 + i), 0, names[i], 0, (i == 1) ? IsXPointer : IsXExtensionPointer, nullptr };

	const XDeviceInfo *const found = find_device_info(devices, 4, name.c_str(), (name.size() % 2) != 0);
	if (!found)
		return;
	VEXO_FUZZ_CHECK((found >= devices) && (found < devices + 4));
	bool digits = true;
	for (char c : name)
		digits = digits && std::isdigit(static_cast<unsigned char>(c));
	if (digits)
		VEXO_FUZZ_CHECK(long(found->id) == std::strtol(name.c_str(), nullptr, 10));
	else
		VEXO_FUZZ_CHECK(stripped(found->name) == name);
}

} // anonymous namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
	static vexo_fuzz::empty_machine s_machine;
	static x11_lightgun_module s_module;
	static silent_output s_silent;
	static const bool s_quiet = [] { osd_output::push(&s_silent); return true; }();
	(void)s_quiet;

	if (size < 17)
		return 0;
	std::int32_t bounds[4];
	std::memcpy(bounds, data, sizeof(bounds));
	std::size_t pos = sizeof(bounds);
	const std::size_t name_length = std::min<std::size_t>(data[pos], size - pos - 1);
	++pos;
	const std::string name(reinterpret_cast<const char *>(data + pos), name_length);
	pos += name_length;
	if (name.find('\0') == std::string::npos)
		check_lookup(name);

	x11_lightgun_event_types::motion_type = MOTION;
	x11_lightgun_event_types::button_press_type = PRESS;
	x11_lightgun_event_types::button_release_type = RELEASE;
	x11_lightgun_device device(*s_machine.machine, "gun", "gun", s_module);
	device.m_min_x = bounds[0];
	device.m_max_x = bounds[1];
	device.m_min_y = bounds[2];
	device.m_max_y = bounds[3];
	static constexpr int s_types[] = { MOTION, PRESS, RELEASE, MotionNotify };
	while (pos < size)
	{
		XEvent event{};
		const std::size_t length = std::min(sizeof(event), size - pos);
		std::memcpy(&event, data + pos, length);
		event.type = s_types[data[pos] % 4];
		pos += length;
		device.queue_events(&event, 1);
		device.poll();
		for (s32 state : device.m_buttons)
			VEXO_FUZZ_CHECK((state == 0) || (state == 0x80));
		if (device.m_max_x > device.m_min_x)
			VEXO_FUZZ_CHECK((device.m_pos_x >= INPUT_ABSOLUTE_MIN) && (device.m_pos_x <= INPUT_ABSOLUTE_MAX));
		if (device.m_max_y > device.m_min_y)
			VEXO_FUZZ_CHECK((device.m_pos_y >= INPUT_ABSOLUTE_MIN) && (device.m_pos_y <= INPUT_ABSOLUTE_MAX));
	}
	return 0;
}

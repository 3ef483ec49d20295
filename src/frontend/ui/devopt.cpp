#include "ui/devopt.h"

#include "ui/ui.h"

#include "language.h"

#include "diexec.h"
#include "diimage.h"
#include "disound.h"
#include "inputtype.h"
#include "ioport.h"
#include "ioport_field.h"
#include "machine.h"
#include "mconfig.h"
#include "render.h"
#include "romentry.h"
#include "screen.h"

#include "strformat.h"

#include <cstring>
#include <set>
#include <string>
#include <utility>

namespace ui {

namespace {

// the clock in Hz with the largest unit that keeps it at least 1, trailing
// zeros of the fraction dropped
std::pair<std::string, const char *> format_clock(u32 clock)
{
	std::string text = std::to_string(clock);
	unsigned digits = 0;
	const char *unit = "Hz";
	if (clock >= 1'000'000'000)
	{
		digits = 9;
		unit = "GHz";
	}
	else if (clock >= 1'000'000)
	{
		digits = 6;
		unit = "MHz";
	}
	else if (clock >= 1000)
	{
		digits = 3;
		unit = "kHz";
	}
	if (digits)
	{
		text.insert(text.length() - digits, 1, '.');
		text.erase(text.find_last_not_of('0') + 1);
		if (text.back() == '.')
			text.pop_back();
	}
	return { std::move(text), lang_translate(unit) };
}

// one line for a group of like processors or sound chips
void append_group(std::string &text, unsigned count, const device_t &device)
{
	if (!device.clock())
	{
		text += (count > 1) ? util::string_format("  %1$d\u00d7%2$s\n", count, device.name()) : util::string_format("  %1$s\n", device.name());
		return;
	}
	const auto [clock, unit] = format_clock(device.clock());
	if (count > 1)
		text += util::string_format("  %1$d\u00d7%2$s %3$s\u00a0%4$s\n", count, device.name(), clock, unit);
	else
		text += util::string_format("  %1$s %2$s\u00a0%3$s\n", device.name(), clock, unit);
}

// 60.000000 becomes 60 and 57.500000 becomes 57.5
std::string refresh_text(attoseconds_t period)
{
	std::string text = util::string_format("%f", float(ATTOSECONDS_PER_SECOND) / float(period));
	text.erase(text.find_last_not_of('0') + 1);
	if (!text.empty() && (text.back() == '.'))
		text.pop_back();
	return text;
}

// the setting a switch or configuration field starts with, by name
void append_setting_line(std::string &text, const ioport_field &field)
{
	for (const ioport_setting &setting : field.settings())
	{
		if (setting.value() == field.defvalue())
		{
			text += util::string_format(TR("  %1$s    [default: %2$s]\n"), field.name(), setting.name());
			return;
		}
	}
	text += util::string_format(TR("  %1$s\n"), field.name());
}

// removes the added card on every way out of building the text
class added_device_guard
{
public:
	added_device_guard(machine_config &config, const char *tag) noexcept : m_config(config), m_tag(tag) { }
	added_device_guard(const added_device_guard &) = delete;
	added_device_guard &operator=(const added_device_guard &) = delete;
	~added_device_guard() { m_config.device_remove(m_tag); }

private:
	machine_config &m_config;
	const char *m_tag;
};

} // anonymous namespace

menu_device_config::menu_device_config(vexo_ui_manager &mui, render_container &container, device_slot_interface *slot, device_slot_interface::slot_option const *option)
	: menu(mui, container)
	, m_slot(slot)
	, m_option(option)
	, m_mounted(false)
{
	// the slot may belong to the configuration the next reset builds: the
	// card counts as mounted when the running system's slot holds it
	device_t *const running = machine().root_device().subdevice(slot->device().tag());
	const device_t &owner = running ? *running : slot->device();
	m_mounted = owner.subdevices().find(option->name()) || owner.subdevice(option->name());
}

void menu_device_config::populate(float &, float &)
{
	machine_config &config = const_cast<machine_config &>(machine().config());
	const machine_config::token configuring = config.begin_configuration(config.root_device());
	device_t &dev = config.device_add(m_option->name(), m_option->devtype(), 0);
	const added_device_guard guard(config, m_option->name());
	config.complete_subtree(dev);

	std::string text = util::string_format(
			m_mounted
				? TR("[This option is currently mounted in the running system]\n\nOption: %1$s\nDevice: %2$s\n\nThe selected option enables the following items:\n")
				: TR("[This option is NOT currently mounted in the running system]\n\nOption: %1$s\nDevice: %2$s\n\nIf you select this option, the following items will be enabled:\n"),
			m_option->name(), dev.name());

	// processors: one line per type, name and clock
	unsigned cpus = 0;
	std::set<std::string> reported;
	for (device_execute_interface &exec : device_interface_iterator<device_execute_interface>(dev))
	{
		if (!cpus++)
			text += TR("* CPU:\n");
		if (!reported.insert(exec.device().tag()).second)
			continue;
		unsigned count = 1;
		for (device_execute_interface &other : device_interface_iterator<device_execute_interface>(dev))
		{
			const device_t &od = other.device();
			if ((od.type() == exec.device().type()) && !std::strcmp(od.name(), exec.device().name()) && (od.clock() == exec.device().clock())
					&& reported.insert(od.tag()).second)
				++count;
		}
		append_group(text, count, exec.device());
	}

	// screens
	unsigned screens = 0;
	for (screen_device &screen : device_type_iterator<screen_device>(dev))
	{
		if (!screens++)
			text += TR("* Video:\n");
		if (screen.screen_type() == SCREEN_TYPE_VECTOR)
		{
			text += util::string_format(TR("  Screen '%1$s': Vector\n"), screen.tag());
			continue;
		}
		const rectangle &visarea = screen.visible_area();
		text += util::string_format(
				(screen.orientation() & ORIENTATION_SWAP_XY) ? TR("  Screen '%1$s': %2$d \u00d7 %3$d (V) %4$s\u00a0Hz\n") : TR("  Screen '%1$s': %2$d \u00d7 %3$d (H) %4$s\u00a0Hz\n"),
				screen.tag(), visarea.max_x - visarea.min_x + 1, visarea.max_y - visarea.min_y + 1, refresh_text(screen.frame_period_attoseconds()));
	}

	// sound chips: by type and clock, whatever their names
	unsigned sounds = 0;
	reported.clear();
	for (device_sound_interface &sound : device_interface_iterator<device_sound_interface>(dev))
	{
		if (!sounds++)
			text += TR("* Sound:\n");
		if (!sound.issound() || !reported.insert(sound.device().tag()).second)
			continue;
		unsigned count = 1;
		for (device_sound_interface &other : device_interface_iterator<device_sound_interface>(dev))
		{
			const device_t &od = other.device();
			if ((od.type() == sound.device().type()) && (od.clock() == sound.device().clock()) && reported.insert(od.tag()).second)
				++count;
		}
		append_group(text, count, sound.device());
	}

	// system BIOS choices of the card itself
	unsigned bioses = 0;
	if (const tiny_rom_entry *rom = dev.rom_region())
	{
		const char *default_name = nullptr;
		for (const tiny_rom_entry *entry = rom; rom_entry_type(entry->flags) != ROMENTRYTYPE_END; ++entry)
		{
			if (rom_entry_type(entry->flags) == ROMENTRYTYPE_DEFAULT_BIOS)
				default_name = entry->name;
			else if (rom_entry_type(entry->flags) == ROMENTRYTYPE_SYSTEM_BIOS)
				++bioses;
		}
		if (bioses)
		{
			const char *shown = default_name ? default_name : "";
			if (default_name)
			{
				for (const tiny_rom_entry *entry = rom; rom_entry_type(entry->flags) != ROMENTRYTYPE_END; ++entry)
				{
					if ((rom_entry_type(entry->flags) == ROMENTRYTYPE_SYSTEM_BIOS) && !std::strcmp(entry->name, default_name))
					{
						shown = entry->hashdata;
						break;
					}
				}
			}
			text += util::string_format(TR("* BIOS settings:\n  %1$d options    [default: %2$s]\n"), bioses, shown);
		}
	}

	// inputs, by kind
	enum { USER, MAHJONG, HANAFUDA, GAMBLING, ANALOG, ADJUSTER, KEYPAD, KEYBOARD, KINDS };
	unsigned inputs[KINDS] = { };
	unsigned dips = 0, confs = 0;
	std::string diptext, conftext;
	ioport_list ports;
	std::string errors;
	for (device_t &each : device_iterator(dev))
		ports.append(each, errors);
	for (const auto &port : ports)
	{
		for (const ioport_field &field : port.second->fields())
		{
			const ioport_type type = field.type();
			if ((type > IPT_MAHJONG_FIRST) && (type < IPT_MAHJONG_LAST))
				++inputs[MAHJONG];
			else if ((type > IPT_HANAFUDA_FIRST) && (type < IPT_HANAFUDA_LAST))
				++inputs[HANAFUDA];
			else if ((type > IPT_GAMBLING_FIRST) && (type < IPT_GAMBLING_LAST))
				++inputs[GAMBLING];
			else if ((type > IPT_ANALOG_FIRST) && (type < IPT_ANALOG_LAST))
				++inputs[ANALOG];
			else if (type == IPT_ADJUSTER)
				++inputs[ADJUSTER];
			else if (type == IPT_KEYPAD)
				++inputs[KEYPAD];
			else if (type == IPT_KEYBOARD)
				++inputs[KEYBOARD];
			else if ((type >= IPT_START1) && (type < IPT_UI_FIRST))
				++inputs[USER];
			else if (type == IPT_DIPSWITCH)
			{
				++dips;
				append_setting_line(diptext, field);
			}
			else if (type == IPT_CONFIG)
			{
				++confs;
				append_setting_line(conftext, field);
			}
		}
	}
	if (dips)
		text += TR("* DIP switch settings:\n") + diptext;
	if (confs)
		text += TR("* Configuration settings:\n") + conftext;
	static const char *const input_lines[KINDS] = {
		"  User inputs    [%1$d inputs]\n", "  Mahjong inputs    [%1$d inputs]\n", "  Hanafuda inputs    [%1$d inputs]\n",
		"  Gambling inputs    [%1$d inputs]\n", "  Analog inputs    [%1$d inputs]\n", "  Adjuster inputs    [%1$d inputs]\n",
		"  Keypad inputs    [%1$d inputs]\n", "  Keyboard inputs    [%1$d inputs]\n" };
	bool any_input = false;
	for (unsigned kind = 0; kind < KINDS; ++kind)
	{
		if (!inputs[kind])
			continue;
		if (!any_input)
			text += TR("* Input device(s):\n");
		any_input = true;
		text += util::string_format(lang_translate(input_lines[kind]), inputs[kind]);
	}

	// media and slots
	unsigned images = 0;
	for (device_image_interface &image : device_interface_iterator<device_image_interface>(dev))
	{
		if (!images++)
			text += TR("* Media Options:\n");
		text += util::string_format(TR("  %1$s    [tag: %2$s]\n"), device_image_interface::device_typename(image.image_type()), image.device().tag());
	}
	unsigned slots = 0;
	for (device_slot_interface &slot : device_interface_iterator<device_slot_interface>(dev))
	{
		if (!slots++)
			text += TR("* Slot Options:\n");
		text += util::string_format(TR("  %1$s    [default: %2$s]\n"), slot.device().tag(), slot.default_option() ? slot.default_option() : "----");
	}

	if (!cpus && !screens && !sounds && !images && !slots && !bioses && !dips && !confs && !any_input)
		text += TR("[None]\n");

	item_append(std::move(text), std::string(), FLAG_MULTILINE, nullptr);
}

void menu_device_config::handle()
{
	process(0);
}

} // namespace ui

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

#include <charconv>
#include <cstring>
#include <cstddef>
#include <initializer_list>
#include <memory_resource>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace ui {

namespace {

// A number as text without allocating, to hand to append_format.
class number_text
{
public:
	explicit number_text(long long value) noexcept : m_length(std::to_chars(m_text, m_text + sizeof(m_text), value).ptr - m_text) { }
	operator std::string_view() const noexcept { return std::string_view(m_text, m_length); }

private:
	char m_text[24];
	std::size_t m_length;
};

// Appends a translated format with its arguments, given as text: "%1$s" and
// "%1$d" take the numbered one, a plain "%s" or "%d" the next, "%%" is one
// '%'; anything else is copied as it stands. The text is built for every
// populate, so this stays clear of streams and locales.
void append_format(std::string &text, const char *format, std::initializer_list<std::string_view> args)
{
	const std::string_view *const arg = args.begin();
	std::size_t next = 0;
	for (const char *p = format; *p; )
	{
		const char *const percent = std::strchr(p, '%');
		if (!percent)
		{
			text.append(p);
			break;
		}
		text.append(p, percent - p);
		const char *q = percent + 1;
		if (*q == '%')
		{
			text.push_back('%');
			p = q + 1;
			continue;
		}
		std::size_t index = next;
		if ((*q >= '1') && (*q <= '9'))
		{
			std::size_t number = 0;
			const char *r = q;
			while ((*r >= '0') && (*r <= '9'))
				number = number * 10 + std::size_t(*r++ - '0');
			if (*r == '$')
			{
				index = number - 1;
				q = r + 1;
			}
		}
		if (((*q == 's') || (*q == 'd')) && (index < args.size()))
		{
			text.append(arg[index]);
			next = index + 1;
			p = q + 1;
		}
		else
		{
			text.push_back('%');
			p = percent + 1;
		}
	}
}

// the clock in Hz with the largest unit that keeps it at least 1, trailing
// zeros of the fraction dropped
void append_clock(std::string &text, u32 clock)
{
	char digits[16];
	std::size_t length = std::to_chars(digits, digits + 10, clock).ptr - digits;
	unsigned places = 0;
	const char *unit = "Hz";
	if (clock >= 1'000'000'000)
	{
		places = 9;
		unit = "GHz";
	}
	else if (clock >= 1'000'000)
	{
		places = 6;
		unit = "MHz";
	}
	else if (clock >= 1000)
	{
		places = 3;
		unit = "kHz";
	}
	if (places)
	{
		std::memmove(digits + length - places + 1, digits + length - places, places);
		digits[length - places] = '.';
		++length;
		while (digits[length - 1] == '0')
			--length;
		if (digits[length - 1] == '.')
			--length;
	}
	text.append(digits, length);
	// a no-break space keeps the unit with its number
	text.append("\u00a0");
	text.append(lang_translate(unit));
}

// one line for a group of like processors or sound chips
void append_group(std::string &text, unsigned count, const device_t &device)
{
	text.append("  ");
	if (count > 1)
	{
		text.append(number_text(count));
		text.append("\u00d7");
	}
	text.append(device.name());
	if (device.clock())
	{
		text.push_back(' ');
		append_clock(text, device.clock());
	}
	text.push_back('\n');
}

// 60.000000 becomes 60 and 57.500000 becomes 57.5
std::string_view refresh_text(char (&buffer)[64], attoseconds_t period)
{
	const float rate = float(ATTOSECONDS_PER_SECOND) / float(period);
	// a whole rate, the common case, has no fraction to write
	if ((rate >= 0.0f) && (rate < 16'777'216.0f) && (rate == float(u32(rate))))
		return std::string_view(buffer, std::size_t(std::to_chars(buffer, buffer + sizeof(buffer), u32(rate)).ptr - buffer));
	const std::to_chars_result written = std::to_chars(buffer, buffer + sizeof(buffer), double(rate), std::chars_format::fixed, 6);
	std::string_view text(buffer, (written.ec == std::errc()) ? std::size_t(written.ptr - buffer) : 0);
	text = text.substr(0, text.find_last_not_of('0') + 1);
	if (!text.empty() && (text.back() == '.'))
		text.remove_suffix(1);
	return text;
}

// the setting a switch or configuration field starts with, by name
void append_setting_line(std::string &text, const ioport_field &field)
{
	for (const ioport_setting &setting : field.settings())
	{
		if (setting.value() == field.defvalue())
		{
			append_format(text, TR("  %1$s    [default: %2$s]\n"), { field.name(), setting.name() });
			return;
		}
	}
	append_format(text, TR("  %1$s\n"), { field.name() });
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

	std::string text;
	text.reserve(1024);
	append_format(text,
			m_mounted
				? TR("[This option is currently mounted in the running system]\n\nOption: %1$s\nDevice: %2$s\n\nThe selected option enables the following items:\n")
				: TR("[This option is NOT currently mounted in the running system]\n\nOption: %1$s\nDevice: %2$s\n\nIf you select this option, the following items will be enabled:\n"),
			{ m_option->name(), dev.name() });

	// one walk gathers the mix-ins every section below lists, in walk order,
	// into lists kept on the stack while a card's subtree is of common size
	std::byte scratch[4096];
	std::pmr::monotonic_buffer_resource arena(scratch, sizeof(scratch));
	std::pmr::vector<device_execute_interface *> execs(&arena);
	std::pmr::vector<screen_device *> screen_list(&arena);
	std::pmr::vector<device_sound_interface *> sound_list(&arena);
	std::pmr::vector<device_image_interface *> image_list(&arena);
	std::pmr::vector<device_slot_interface *> slot_list(&arena);
	// the devices with input ports of their own, the few the ports are built from
	std::pmr::vector<device_t *> port_owners(&arena);
	// room for a common card from the start, so that the lists do not grow
	port_owners.reserve(8);
	execs.reserve(8);
	screen_list.reserve(4);
	sound_list.reserve(8);
	slot_list.reserve(4);
	for (device_t &each : device_iterator(dev))
	{
		if (each.input_ports())
			port_owners.push_back(&each);
		// the type record, not the class's type information, whose
		// comparison may come down to comparing names
		if (each.type() == SCREEN)
			screen_list.push_back(static_cast<screen_device *>(&each));
		if (device_execute_interface *const exec = each.interfaces().execute())
			execs.push_back(exec);
		for (device_interface *intf = each.interfaces().first(); intf; intf = intf->interface_next())
		{
			// the first two letters part the kinds listed here from the
			// others ("state", "execute", "memory" and so on) without a
			// comparison of the whole name
			const char *const kind = intf->interface_type();
			if (kind[0] == 's')
			{
				if ((kind[1] == 'o') && !std::strcmp(kind, "sound"))
					sound_list.push_back(static_cast<device_sound_interface *>(intf));
				else if ((kind[1] == 'l') && !std::strcmp(kind, "slot"))
					slot_list.push_back(static_cast<device_slot_interface *>(intf));
			}
			else if ((kind[0] == 'i') && (kind[1] == 'm') && !std::strcmp(kind, "image"))
				image_list.push_back(static_cast<device_image_interface *>(intf));
		}
	}

	// processors: one line per type, name and clock; a device matching an
	// earlier one was reported with it
	std::pmr::vector<bool> reported(execs.size(), false, &arena);
	if (!execs.empty())
		text += TR("* CPU:\n");
	for (std::size_t i = 0; i < execs.size(); ++i)
	{
		if (reported[i])
			continue;
		const device_t &first = execs[i]->device();
		unsigned count = 1;
		for (std::size_t j = i + 1; j < execs.size(); ++j)
		{
			const device_t &other = execs[j]->device();
			if (!reported[j] && (other.type() == first.type()) && (other.clock() == first.clock()) && !std::strcmp(other.name(), first.name()))
			{
				reported[j] = true;
				++count;
			}
		}
		append_group(text, count, first);
	}

	// screens
	if (!screen_list.empty())
		text += TR("* Video:\n");
	for (screen_device *screen : screen_list)
	{
		if (screen->screen_type() == SCREEN_TYPE_VECTOR)
		{
			append_format(text, TR("  Screen '%1$s': Vector\n"), { screen->tag() });
			continue;
		}
		const rectangle &visarea = screen->visible_area();
		char rate[64];
		append_format(text,
				(screen->orientation() & ORIENTATION_SWAP_XY) ? TR("  Screen '%1$s': %2$d \u00d7 %3$d (V) %4$s\u00a0Hz\n") : TR("  Screen '%1$s': %2$d \u00d7 %3$d (H) %4$s\u00a0Hz\n"),
				{ screen->tag(), number_text(visarea.max_x - visarea.min_x + 1), number_text(visarea.max_y - visarea.min_y + 1), refresh_text(rate, screen->frame_period_attoseconds()) });
	}

	// sound chips: by type and clock, whatever their names; the ones that
	// make no sound are not listed, yet still gather with the ones that do
	reported.assign(sound_list.size(), false);
	if (!sound_list.empty())
		text += TR("* Sound:\n");
	for (std::size_t i = 0; i < sound_list.size(); ++i)
	{
		if (reported[i] || !sound_list[i]->issound())
			continue;
		reported[i] = true;
		const device_t &first = sound_list[i]->device();
		unsigned count = 1;
		for (std::size_t j = 0; j < sound_list.size(); ++j)
		{
			const device_t &other = sound_list[j]->device();
			if (!reported[j] && (other.type() == first.type()) && (other.clock() == first.clock()))
			{
				reported[j] = true;
				++count;
			}
		}
		append_group(text, count, first);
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
			append_format(text, TR("* BIOS settings:\n  %1$d options    [default: %2$s]\n"), { number_text(bioses), shown });
		}
	}

	// inputs, by kind
	enum { USER, MAHJONG, HANAFUDA, GAMBLING, ANALOG, ADJUSTER, KEYPAD, KEYBOARD, KINDS };
	unsigned inputs[KINDS] = { };
	unsigned dips = 0, confs = 0;
	ioport_list ports;
	std::string errors;
	for (device_t *each : port_owners)
		ports.append(*each, errors);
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
				if (!dips++)
					text.append(TR("* DIP switch settings:\n"));
				append_setting_line(text, field);
			}
			else if (type == IPT_CONFIG)
			{
				++confs;
			}
		}
	}
	// the configuration settings after all the switches
	if (confs)
	{
		text.append(TR("* Configuration settings:\n"));
		for (const auto &port : ports)
			for (const ioport_field &field : port.second->fields())
				if (field.type() == IPT_CONFIG)
					append_setting_line(text, field);
	}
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
		append_format(text, lang_translate(input_lines[kind]), { number_text(inputs[kind]) });
	}

	// media and slots
	if (!image_list.empty())
		text += TR("* Media Options:\n");
	for (device_image_interface *image : image_list)
		append_format(text, TR("  %1$s    [tag: %2$s]\n"), { device_image_interface::device_typename(image->image_type()), image->device().tag() });
	if (!slot_list.empty())
		text += TR("* Slot Options:\n");
	for (device_slot_interface *slot : slot_list)
		append_format(text, TR("  %1$s    [default: %2$s]\n"), { slot->device().tag(), slot->default_option() ? slot->default_option() : "----" });

	if (execs.empty() && screen_list.empty() && sound_list.empty() && image_list.empty() && slot_list.empty() && !bioses && !dips && !confs && !any_input)
		text += TR("[None]\n");

	item_append(std::move(text), std::string(), FLAG_MULTILINE, nullptr);
}

void menu_device_config::handle()
{
	process(0);
}

} // namespace ui

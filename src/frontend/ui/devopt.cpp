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

#include <algorithm>
#include <charconv>
#include <cstring>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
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
	explicit number_text(long long value) noexcept
	{
		// counts are mostly one digit
		if ((value >= 0) && (value < 10))
		{
			m_text[0] = char('0' + value);
			m_length = 1;
		}
		else
			m_length = std::to_chars(m_text, m_text + sizeof(m_text), value).ptr - m_text;
	}
	operator std::string_view() const noexcept { return std::string_view(m_text, m_length); }

private:
	char m_text[24];
	std::size_t m_length;
};

// A list that keeps its first N entries in place and moves to the heap only
// past them: a card's subtree seldom needs more.
template <class T, std::size_t N>
class short_list
{
public:
	void push_back(T item)
	{
		if (m_size < N)
		{
			m_inline[m_size++] = item;
			return;
		}
		if (m_heap.empty())
			m_heap.assign(m_inline, m_inline + N);
		m_heap.push_back(item);
		++m_size;
	}
	T *begin() noexcept { return m_heap.empty() ? m_inline : m_heap.data(); }
	T *end() noexcept { return begin() + m_size; }
	std::size_t size() const noexcept { return m_size; }
	bool empty() const noexcept { return !m_size; }
	T &operator[](std::size_t index) noexcept { return begin()[index]; }

private:
	T m_inline[N] = { };
	std::vector<T> m_heap;
	std::size_t m_size = 0;
};

// which entries of a list were reported already; the bits of one word for
// a list of common size
class reported_set
{
public:
	explicit reported_set(std::size_t size) : m_more((size > 64) ? size : 0, false) { }
	bool test(std::size_t index) const noexcept { return m_more.empty() ? ((m_bits >> index) & 1) : m_more[index]; }
	void set(std::size_t index) noexcept
	{
		if (m_more.empty())
			m_bits |= std::uint64_t(1) << index;
		else
			m_more[index] = true;
	}

private:
	std::uint64_t m_bits = 0;
	std::vector<bool> m_more;
};

// The view's text, written into a string made long enough up front, so that
// each piece is one copy with no test of the string's room beyond a compare;
// the string is cut to what was written when it is taken.
class text_writer
{
public:
	explicit text_writer(std::size_t room) : m_text(room, '\0') { }

	// kept in line: most pieces are a few bytes, and a call would cost more
	// than the copy
	[[gnu::always_inline]] void put(const char *data, std::size_t length)
	{
		if (length > m_text.size() - m_length)
			return put_growing(data, length);
		std::memcpy(m_text.data() + m_length, data, length);
		m_length += length;
	}
	void put(std::string_view text) { put(text.data(), text.size()); }
	[[gnu::always_inline]] void put(const char *text) { put(text, std::strlen(text)); }
	void put(char ch) { put(&ch, 1); }
	// a text fixed at compile time, copied without measuring it
	template <std::size_t N> void put_fixed(const char (&text)[N]) { put(text, N - 1); }

	std::string take()
	{
		m_text.resize(m_length);
		return std::move(m_text);
	}

private:
	void put_growing(const char *data, std::size_t length)
	{
		m_text.resize(std::max(m_text.size() * 2, m_length + length));
		std::memcpy(m_text.data() + m_length, data, length);
		m_length += length;
	}

	std::string m_text;
	std::size_t m_length = 0;
};

// Appends a translated format with its arguments, given as text: "%1$s" and
// "%1$d" take the numbered one, a plain "%s" or "%d" the next, "%%" is one
// '%'; anything else is copied as it stands. The text is built for every
// populate, so this stays clear of streams and locales.
void append_format(text_writer &text, const char *format, std::initializer_list<std::string_view> args)
{
	const std::string_view *const arg = args.begin();
	std::size_t next = 0;
	for (const char *p = format; *p; )
	{
		const char *const percent = std::strchr(p, '%');
		if (!percent)
		{
			text.put(p);
			break;
		}
		text.put(p, percent - p);
		const char *q = percent + 1;
		if (*q == '%')
		{
			text.put('%');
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
			text.put(arg[index]);
			next = index + 1;
			p = q + 1;
		}
		else
		{
			text.put('%');
			p = percent + 1;
		}
	}
}

// the clock in Hz with the largest unit that keeps it at least 1, trailing
// zeros of the fraction dropped
void append_clock(text_writer &text, u32 clock)
{
	static constexpr u32 unit_scales[] = { 1, 1'000, 1'000'000, 1'000'000'000 };
	static constexpr const char *unit_names[] = { "Hz", "kHz", "MHz", "GHz" };
	const unsigned unit = (clock >= 1'000'000'000) ? 3 : (clock >= 1'000'000) ? 2 : (clock >= 1'000) ? 1 : 0;
	char digits[24];
	char *end = std::to_chars(digits, digits + 10, clock / unit_scales[unit]).ptr;
	if (u32 fraction = clock % unit_scales[unit])
	{
		unsigned places = 3 * unit;
		while (!(fraction % 10))
		{
			fraction /= 10;
			--places;
		}
		// the fraction's digits, its leading zeros included
		*end++ = '.';
		for (char *digit = end + places; digit != end; fraction /= 10)
			*--digit = char('0' + (fraction % 10));
		end += places;
	}
	text.put(digits, end - digits);
	// a no-break space keeps the unit with its number
	text.put_fixed("\u00a0");
	text.put(lang_translate(unit_names[unit]));
}

// one line for a group of like processors or sound chips
void append_group(text_writer &text, unsigned count, const device_t &device)
{
	text.put_fixed("  ");
	if (count > 1)
	{
		text.put(number_text(count));
		text.put_fixed("\u00d7");
	}
	text.put(device.name());
	if (device.clock())
	{
		text.put(' ');
		append_clock(text, device.clock());
	}
	text.put('\n');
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
void append_setting_line(text_writer &text, const ioport_field &field)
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

	// room for a card of common size, so that the text seldom grows
	text_writer text(1024);
	append_format(text,
			m_mounted
				? TR("[This option is currently mounted in the running system]\n\nOption: %1$s\nDevice: %2$s\n\nThe selected option enables the following items:\n")
				: TR("[This option is NOT currently mounted in the running system]\n\nOption: %1$s\nDevice: %2$s\n\nIf you select this option, the following items will be enabled:\n"),
			{ m_option->name(), dev.name() });

	// one walk gathers the mix-ins every section below lists, in walk order,
	// into lists kept on the stack while a card's subtree is of common size
	short_list<device_execute_interface *, 8> execs;
	short_list<screen_device *, 4> screen_list;
	short_list<device_sound_interface *, 8> sound_list;
	short_list<device_image_interface *, 4> image_list;
	short_list<device_slot_interface *, 4> slot_list;
	// the devices with input ports of their own, the few the ports are built from
	short_list<device_t *, 8> port_owners;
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
	reported_set reported(execs.size());
	if (!execs.empty())
		text.put(TR("* CPU:\n"));
	for (std::size_t i = 0; i < execs.size(); ++i)
	{
		if (reported.test(i))
			continue;
		const device_t &first = execs[i]->device();
		unsigned count = 1;
		for (std::size_t j = i + 1; j < execs.size(); ++j)
		{
			const device_t &other = execs[j]->device();
			if (!reported.test(j) && (other.type() == first.type()) && (other.clock() == first.clock()) && !std::strcmp(other.name(), first.name()))
			{
				reported.set(j);
				++count;
			}
		}
		append_group(text, count, first);
	}

	// screens
	if (!screen_list.empty())
		text.put(TR("* Video:\n"));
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
	reported_set sound_reported(sound_list.size());
	if (!sound_list.empty())
		text.put(TR("* Sound:\n"));
	for (std::size_t i = 0; i < sound_list.size(); ++i)
	{
		if (sound_reported.test(i) || !sound_list[i]->issound())
			continue;
		sound_reported.set(i);
		const device_t &first = sound_list[i]->device();
		unsigned count = 1;
		for (std::size_t j = 0; j < sound_list.size(); ++j)
		{
			const device_t &other = sound_list[j]->device();
			if (!sound_reported.test(j) && (other.type() == first.type()) && (other.clock() == first.clock()))
			{
				sound_reported.set(j);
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
					text.put(TR("* DIP switch settings:\n"));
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
		text.put(TR("* Configuration settings:\n"));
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
			text.put(TR("* Input device(s):\n"));
		any_input = true;
		append_format(text, lang_translate(input_lines[kind]), { number_text(inputs[kind]) });
	}

	// media and slots
	if (!image_list.empty())
		text.put(TR("* Media Options:\n"));
	for (device_image_interface *image : image_list)
		append_format(text, TR("  %1$s    [tag: %2$s]\n"), { device_image_interface::device_typename(image->image_type()), image->device().tag() });
	if (!slot_list.empty())
		text.put(TR("* Slot Options:\n"));
	for (device_slot_interface *slot : slot_list)
		append_format(text, TR("  %1$s    [default: %2$s]\n"), { slot->device().tag(), slot->default_option() ? slot->default_option() : "----" });

	if (execs.empty() && screen_list.empty() && sound_list.empty() && image_list.empty() && slot_list.empty() && !bioses && !dips && !confs && !any_input)
		text.put(TR("[None]\n"));

	item_append(text.take(), std::string(), FLAG_MULTILINE, nullptr);
}

void menu_device_config::handle()
{
	process(0);
}

} // namespace ui

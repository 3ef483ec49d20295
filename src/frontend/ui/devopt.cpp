#include "ui/devopt.h"

#include "ui/ui.h"

#include "language.h"

#include "device/diexec.h"
#include "device/diimage.h"
#include "device/disound.h"
#include "device/mconfig.h"
#include "input/inputtype.h"
#include "input/ioport.h"
#include "input/ioport_field.h"
#include "machine/machine.h"
#include "media/romentry.h"
#include "render/render.h"
#include "video/screen.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>
#include <utility>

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
			write(value);
	}
	operator std::string_view() const noexcept { return std::string_view(m_text, m_length); }

private:
	// one copy of the conversion for every number written, out of the way
	// of the one-digit path
	[[gnu::noinline]] void write(long long value) noexcept
	{
		m_length = std::to_chars(m_text, m_text + sizeof(m_text), value).ptr - m_text;
	}

	char m_text[24];
	std::size_t m_length;
};

// A list that keeps its first N entries in place and moves to the heap only
// past them: a card's subtree seldom needs more.
template <class T, std::size_t N>
class short_list
{
public:
	short_list() noexcept = default;
	short_list(const short_list &) = delete;
	short_list &operator=(const short_list &) = delete;

	void push_back(T item)
	{
		if (m_size == m_room)
			grow();
		m_data[m_size++] = item;
	}
	T *begin() noexcept { return m_data; }
	T *end() noexcept { return m_data + m_size; }
	std::size_t size() const noexcept { return m_size; }
	bool empty() const noexcept { return !m_size; }
	T &operator[](std::size_t index) noexcept { return m_data[index]; }

private:
	// out of the way of the common path
	[[gnu::cold, gnu::noinline]] void grow()
	{
		std::unique_ptr<T []> grown(new T[m_room * 2]);
		std::copy(m_data, m_data + m_size, grown.get());
		m_heap = std::move(grown);
		m_data = m_heap.get();
		m_room *= 2;
	}

	// left uncleared: only the entries pushed are read
	T m_inline[N];
	std::unique_ptr<T []> m_heap;
	T *m_data = m_inline;
	std::size_t m_room = N;
	std::size_t m_size = 0;
};

// which entries of a list were reported already, one bit each; the bits of
// one word in place for a list of common size
class reported_set
{
public:
	explicit reported_set(std::size_t size)
	{
		if (size > 64)
		{
			m_heap.reset(new std::uint64_t[(size + 63) / 64]());
			m_words = m_heap.get();
		}
	}
	reported_set(const reported_set &) = delete;
	reported_set &operator=(const reported_set &) = delete;

	bool test(std::size_t index) const noexcept { return (m_words[index >> 6] >> (index & 63)) & 1; }
	void set(std::size_t index) noexcept { m_words[index >> 6] |= std::uint64_t(1) << (index & 63); }

private:
	std::uint64_t m_word = 0;
	std::unique_ptr<std::uint64_t []> m_heap;
	std::uint64_t *m_words = &m_word;
};

// The view's text, written into room on the stack that holds a card of
// common size, so that each piece is one copy with no test beyond a compare
// and the room is neither allocated nor cleared for every populate; a longer
// text moves to the heap. The string is made once, when the text is taken.
class text_writer
{
public:
	text_writer() noexcept = default;
	text_writer(const text_writer &) = delete;
	text_writer &operator=(const text_writer &) = delete;

	// kept in line: most pieces are a few bytes, and a call would cost more
	// than the copy
	[[gnu::always_inline]] void put(const char *data, std::size_t length)
	{
		if (length > std::size_t(m_limit - m_end))
			return put_growing(data, length);
		std::memcpy(m_end, data, length);
		m_end += length;
	}
	void put(std::string_view text) { put(text.data(), text.size()); }
	[[gnu::always_inline]] void put(const char *text) { put(text, std::strlen(text)); }
	void put(char ch) { put(&ch, 1); }

	std::string take() const { return std::string(m_begin, m_end); }

private:
	[[gnu::cold, gnu::noinline]] void put_growing(const char *data, std::size_t length)
	{
		const std::size_t used = std::size_t(m_end - m_begin);
		const std::size_t room = std::max(std::size_t(m_limit - m_begin) * 2, used + length);
		std::unique_ptr<char []> grown(new char[room]);
		std::memcpy(grown.get(), m_begin, used);
		std::memcpy(grown.get() + used, data, length);
		m_heap = std::move(grown);
		m_begin = m_heap.get();
		m_end = m_begin + used + length;
		m_limit = m_begin + room;
	}

	// left uncleared: only what was written is read
	char m_room[1024];
	std::unique_ptr<char []> m_heap;
	char *m_begin = m_room;
	char *m_end = m_room;
	char *m_limit = m_room + sizeof(m_room);
};

// Appends a translated format with its arguments, given as text: "%1$s" and
// "%1$d" take the numbered one, a plain "%s" or "%d" the next, "%%" is one
// '%'; anything else is copied as it stands. The text is built for every
// populate, so this stays clear of streams and locales; only a translation
// comes here, so it is kept apart from the common path's code.
[[gnu::cold, gnu::noinline]] void append_format(text_writer &text, const char *format, std::initializer_list<std::string_view> args)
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

// A format fixed when the program is built, split then into its literal runs
// and the numbered arguments after them, so that a text no translation
// replaces is written piece by piece without parsing its format again. The
// formats here take numbered arguments only.
class fixed_format
{
public:
	struct piece
	{
		std::uint16_t offset, length;
		std::int8_t argument; // the argument after the run, or -1
	};

	template <std::size_t N>
	consteval fixed_format(const char (&format)[N]) : m_format(format)
	{
		std::size_t start = 0;
		for (std::size_t i = 0; i < N - 1; ++i)
		{
			if (format[i] != '%')
				continue;
			// a numbered argument, "%1$s" or "%1$d"; anything else does
			// not build
			if ((format[i + 1] < '1') || (format[i + 1] > '9') || (format[i + 2] != '$') || ((format[i + 3] != 's') && (format[i + 3] != 'd')))
				throw "fixed_format: a numbered argument is expected after '%'";
			add_piece(start, i - start, format[i + 1] - '1');
			i += 3;
			start = i + 1;
		}
		add_piece(start, N - 1 - start, -1);
	}

	const char *text() const noexcept { return m_format; }
	const piece *begin() const noexcept { return m_pieces; }
	const piece *end() const noexcept { return m_pieces + m_count; }
	std::size_t arguments() const noexcept { return m_arguments; }

private:
	consteval void add_piece(std::size_t offset, std::size_t length, int argument)
	{
		if (m_count == std::size(m_pieces))
			throw "fixed_format: too many arguments";
		m_pieces[m_count++] = piece{ std::uint16_t(offset), std::uint16_t(length), std::int8_t(argument) };
		m_arguments = std::max<std::size_t>(m_arguments, std::size_t(argument + 1));
	}

	const char *m_format;
	piece m_pieces[6] = { };
	std::size_t m_count = 0;
	std::size_t m_arguments = 0;
};

// A fixed format written as FIXED_FORMAT(TR("...")), so that the catalogue's
// extractor still finds the text by its TR: the pasting turns TR into the
// name of the macro below, which gives the format to split.
#define FIXED_FORMAT(tr_call) FIXED_FORMAT_##tr_call
#define FIXED_FORMAT_TR(text) fixed_format(text)

// A fixed format through its translation: as split when it has none,
// else parsed as the translation has it.
void append_format(text_writer &text, const fixed_format &format, std::initializer_list<std::string_view> args)
{
	const char *const translated = lang_translate(format.text());
	if ((translated != format.text()) || (format.arguments() > args.size()))
		return append_format(text, translated, args);
	for (const fixed_format::piece &piece : format)
	{
		text.put(format.text() + piece.offset, piece.length);
		if (piece.argument >= 0)
			text.put(args.begin()[piece.argument]);
	}
}

// The clock in Hz with the largest unit that keeps it at least 1, trailing
// zeros of the fraction dropped, a no-break space and the unit after it and
// the line's end: written into out, which has room for 32 bytes, and the
// unit left out when a translation replaces it. Gives the end of what was
// written and the unit's translation or nullptr.
std::pair<char *, const char *> write_clock(char *out, u32 clock)
{
	static constexpr u32 unit_scales[] = { 1, 1'000, 1'000'000, 1'000'000'000 };
	static constexpr const char *unit_names[] = { "Hz", "kHz", "MHz", "GHz" };
	const unsigned unit = (clock >= 1'000'000'000) ? 3 : (clock >= 1'000'000) ? 2 : (clock >= 1'000) ? 1 : 0;
	char *end = std::to_chars(out, out + 10, clock / unit_scales[unit]).ptr;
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
	// a no-break space keeps the unit with its number
	*end++ = '\xc2';
	*end++ = '\xa0';
	const char *const translated = lang_translate(unit_names[unit]);
	if (translated != unit_names[unit])
		return { end, translated };
	const std::size_t length = std::strlen(unit_names[unit]);
	std::memcpy(end, unit_names[unit], length);
	end[length] = '\n';
	return { end + length + 1, nullptr };
}

// One line for a group of like processors or sound chips: the fixed pieces
// around the name are gathered first, so that the line is a few copies.
void append_group(text_writer &text, unsigned count, const device_t &device)
{
	char head[16];
	head[0] = head[1] = ' ';
	char *end = head + 2;
	if (count > 1)
	{
		end = std::to_chars(end, end + 10, count).ptr;
		// the multiplication sign
		*end++ = '\xc3';
		*end++ = '\x97';
	}
	text.put(head, end - head);
	text.put(device.name());
	if (!device.clock())
		return text.put('\n');
	char tail[32];
	tail[0] = ' ';
	const auto [tail_end, translated_unit] = write_clock(tail + 1, device.clock());
	text.put(tail, tail_end - tail);
	if (translated_unit)
	{
		text.put(translated_unit);
		text.put('\n');
	}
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
			static constexpr fixed_format named_default = FIXED_FORMAT(TR("  %1$s    [default: %2$s]\n"));
			append_format(text, named_default, { field.name(), setting.name() });
			return;
		}
	}
	static constexpr fixed_format name_alone = FIXED_FORMAT(TR("  %1$s\n"));
	append_format(text, name_alone, { field.name() });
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

	text_writer text;
	static constexpr fixed_format mounted_header = FIXED_FORMAT(TR("[This option is currently mounted in the running system]\n\nOption: %1$s\nDevice: %2$s\n\nThe selected option enables the following items:\n"));
	static constexpr fixed_format unmounted_header = FIXED_FORMAT(TR("[This option is NOT currently mounted in the running system]\n\nOption: %1$s\nDevice: %2$s\n\nIf you select this option, the following items will be enabled:\n"));
	append_format(text, m_mounted ? mounted_header : unmounted_header, { m_option->name(), dev.name() });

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
			static constexpr fixed_format vector_screen = FIXED_FORMAT(TR("  Screen '%1$s': Vector\n"));
			append_format(text, vector_screen, { screen->tag() });
			continue;
		}
		const rectangle &visarea = screen->visible_area();
		char rate[64];
		static constexpr fixed_format upright_screen = FIXED_FORMAT(TR("  Screen '%1$s': %2$d \u00d7 %3$d (V) %4$s\u00a0Hz\n"));
		static constexpr fixed_format level_screen = FIXED_FORMAT(TR("  Screen '%1$s': %2$d \u00d7 %3$d (H) %4$s\u00a0Hz\n"));
		append_format(text,
				(screen->orientation() & ORIENTATION_SWAP_XY) ? upright_screen : level_screen,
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
			static constexpr fixed_format bios_line = FIXED_FORMAT(TR("* BIOS settings:\n  %1$d options    [default: %2$s]\n"));
			append_format(text, bios_line, { number_text(bioses), shown });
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
	static constexpr fixed_format input_lines[KINDS] = {
		FIXED_FORMAT(TR("  User inputs    [%1$d inputs]\n")), FIXED_FORMAT(TR("  Mahjong inputs    [%1$d inputs]\n")),
		FIXED_FORMAT(TR("  Hanafuda inputs    [%1$d inputs]\n")), FIXED_FORMAT(TR("  Gambling inputs    [%1$d inputs]\n")),
		FIXED_FORMAT(TR("  Analog inputs    [%1$d inputs]\n")), FIXED_FORMAT(TR("  Adjuster inputs    [%1$d inputs]\n")),
		FIXED_FORMAT(TR("  Keypad inputs    [%1$d inputs]\n")), FIXED_FORMAT(TR("  Keyboard inputs    [%1$d inputs]\n")) };
	bool any_input = false;
	for (unsigned kind = 0; kind < KINDS; ++kind)
	{
		if (!inputs[kind])
			continue;
		if (!any_input)
			text.put(TR("* Input device(s):\n"));
		any_input = true;
		append_format(text, input_lines[kind], { number_text(inputs[kind]) });
	}

	// media and slots
	if (!image_list.empty())
		text.put(TR("* Media Options:\n"));
	for (device_image_interface *image : image_list)
	{
		static constexpr fixed_format media_line = FIXED_FORMAT(TR("  %1$s    [tag: %2$s]\n"));
		append_format(text, media_line, { device_image_interface::device_typename(image->image_type()), image->device().tag() });
	}
	if (!slot_list.empty())
		text.put(TR("* Slot Options:\n"));
	for (device_slot_interface *slot : slot_list)
	{
		static constexpr fixed_format slot_line = FIXED_FORMAT(TR("  %1$s    [default: %2$s]\n"));
		append_format(text, slot_line, { slot->device().tag(), slot->default_option() ? slot->default_option() : "----" });
	}

	if (execs.empty() && screen_list.empty() && sound_list.empty() && image_list.empty() && slot_list.empty() && !bioses && !dips && !confs && !any_input)
		text.put(TR("[None]\n"));

	item_append(text.take(), std::string(), FLAG_MULTILINE, nullptr);
}

void menu_device_config::handle()
{
	process(0);
}

} // namespace ui

#include "ui/info.h"

#include "language.h"
#include "ui/moptions.h"
#include "ui/ui.h"

#include "diexec.h"
#include "disound.h"
#include "ioport.h"
#include "ioport_field.h"
#include "machine.h"
#include "mconfig.h"
#include "render.h"
#include "romentry.h"
#include "screen.h"

#include "corefile.h"
#include "strformat.h"

#include <set>

namespace ui {

namespace {

bool has_system_bios(const tiny_rom_entry *entry)
{
	for ( ; entry && (entry->type() != ROMENTRYTYPE_END); ++entry)
	{
		if (entry->type() == ROMENTRYTYPE_SYSTEM_BIOS)
			return true;
	}
	return false;
}

// the clock in the largest unit that leaves an integer part, trailing zeros cut
std::pair<std::string, const char *> clock_text(u32 clock)
{
	int const decimals = (clock >= 1'000'000'000) ? 9 : (clock >= 1'000'000) ? 6 : (clock >= 1'000) ? 3 : 0;
	std::string text = std::to_string(clock);
	if (decimals > 0)
	{
		std::string::size_type const point = text.size() - decimals;
		text.insert(point, 1, '.');
		std::string::size_type last = text.find_last_not_of('0');
		if (last == point)
			--last;
		text.resize(last + 1);
	}
	static const char *const units[] = { "Hz", "kHz", "MHz", "GHz" };
	return { std::move(text), TR(units[decimals / 3]) };
}

// One line for each distinct type and clock among the devices that pass,
// with the count of like devices.
template <typename Interface, typename Predicate>
void append_chips(std::string &buffer, device_t &root, const char *heading, Predicate &&counts)
{
	std::set<std::string> reported;
	bool first = true;
	for (Interface &chip : device_interface_iterator<Interface>(root))
	{
		device_t &device = chip.device();
		if (!counts(chip) || !reported.insert(device.tag()).second)
			continue;
		int count = 1;
		for (Interface &other : device_interface_iterator<Interface>(root))
		{
			device_t &like = other.device();
			if (counts(other) && (like.type() == device.type()) && (like.clock() == device.clock()) && reported.insert(like.tag()).second)
				++count;
		}
		if (first && heading)
			buffer += TR(heading);
		first = false;

		u32 const clock = device.clock();
		auto const [text, unit] = clock_text(clock);
		char const *const name = device.type().fullname();
		if (count > 1)
			buffer += clock ? util::string_format("%1$d\u00d7%2$s %3$s\u00a0%4$s\n", count, name, text, unit) : util::string_format("%1$d\u00d7%2$s\n", count, name);
		else
			buffer += clock ? util::string_format("%2$s %3$s\u00a0%4$s\n", count, name, text, unit) : util::string_format("%2$s\n", count, name);
	}
}

std::string refresh_text(attoseconds_t period)
{
	std::string text = util::string_format("%f", float(1e18 / double(period)));
	std::string::size_type last = text.find_last_not_of('0');
	if (text[last] == '.')
		--last;
	text.resize(last + 1);
	return text;
}

} // anonymous namespace


machine_static_info::machine_static_info(const ui_options &options, const machine_config &config)
	: machine_static_info(options, config, nullptr)
{
}

machine_static_info::machine_static_info(const ui_options &options, const machine_config &config, const ioport_list &ports)
	: machine_static_info(options, config, &ports)
{
}

machine_static_info::machine_static_info(const ui_options &options, const machine_config &config, const ioport_list *ports)
	: m_options(options)
	, m_flags(config.gamedrv().flags)
	, m_unemulated_features(config.gamedrv().type.unemulated_features())
	, m_imperfect_features(config.gamedrv().type.imperfect_features())
{
	ioport_list own_ports;
	std::string errors;
	u32 unemulated = m_unemulated_features;
	u32 imperfect = m_imperfect_features;
	for (device_t &device : device_iterator(config.root_device()))
	{
		device_sound_interface *sound;
		if (device.interface(sound))
			m_flags = machine_flags::type(m_flags & ~machine_flags::NO_SOUND_HW);
		unemulated |= device.type().unemulated_features();
		imperfect |= device.type().imperfect_features();
		if (!m_has_bioses && has_system_bios(device.rom_region()))
			m_has_bioses = true;
		if (!ports)
			own_ports.append(device, errors);
	}
	m_unemulated_features = device_feature::type(unemulated);
	m_imperfect_features = device_feature::type(imperfect & ~unemulated);

	for (const auto &port : ports ? *ports : own_ports)
	{
		for (const ioport_field &field : port.second->fields())
		{
			switch (field.type())
			{
			case IPT_DIPSWITCH: m_has_dips = true; break;
			case IPT_CONFIG: m_has_configs = true; break;
			case IPT_KEYBOARD: m_has_keyboard = true; break;
			case IPT_SERVICE: m_has_test_switch = true; break;
			default: m_has_analog = m_has_analog || field.is_analog(); break;
			}
		}
	}
}

const rgb_t *machine_static_info::problem_color() const
{
	u32 const features = m_unemulated_features | m_imperfect_features;
	if ((m_flags & (machine_flags::NOT_WORKING | machine_flags::MECHANICAL)) || (features & device_feature::PROTECTION))
		return &RED_COLOR;
	if (features || (m_flags & (machine_flags::NO_COCKTAIL | machine_flags::REQUIRES_ARTWORK)))
		return &YELLOW_COLOR;
	return nullptr;
}

rgb_t machine_static_info::status_color() const
{
	rgb_t const *const problem = problem_color();
	return problem ? *problem : GREEN_COLOR;
}

rgb_t machine_static_info::warnings_color() const
{
	rgb_t const *const problem = problem_color();
	return problem ? *problem : m_options.rgb_value("ui_bg_color");
}


machine_info::machine_info(running_machine &machine)
	: machine_static_info(static_cast<vexo_ui_manager &>(*machine.ui()).options(), machine.config(), machine.ioport().ports())
	, m_machine(machine)
{
}

std::string machine_info::game_info_string() const
{
	game_driver const &system = m_machine.system();
	std::string buffer = util::string_format(
			TR("%1$s\n%2$s %3$s\nDriver: %4$s\n\nCPU:\n"),
			system.type.fullname(),
			system.year,
			system.manufacturer,
			core_filename_extract_base(system.type.source()));

	device_t &root = m_machine.root_device();
	append_chips<device_execute_interface>(buffer, root, nullptr, [] (device_execute_interface &) { return true; });
	append_chips<device_sound_interface>(buffer, root, "\nSound:\n", [] (device_sound_interface &sound) { return sound.issound(); });

	buffer += TR("\nVideo:\n");
	int screens = 0;
	for (screen_device &screen : device_type_iterator<screen_device>(root))
	{
		(void)screen;
		++screens;
	}
	if (!screens)
		buffer += TR("None\n");
	for (screen_device &screen : device_type_iterator<screen_device>(root))
	{
		std::string detail;
		if (screen.screen_type() == SCREEN_TYPE_VECTOR)
		{
			detail = TR("Vector");
		}
		else
		{
			rectangle const &visible = screen.visible_area();
			detail = util::string_format(
					"%d \u00d7 %d (%s) %s\u00a0Hz",
					visible.width(),
					visible.height(),
					(screen.orientation() & ORIENTATION_SWAP_XY) ? "V" : "H",
					refresh_text(screen.frame_period_attoseconds()));
		}
		buffer += util::string_format((screens > 1) ? TR("%1$s: %2$s\n") : TR("%2$s\n"), get_screen_desc(screen), detail);
	}
	return buffer;
}

std::string machine_info::get_screen_desc(screen_device &screen) const
{
	int screens = 0;
	for (screen_device &each : device_type_iterator<screen_device>(m_machine.root_device()))
	{
		(void)each;
		if (++screens > 1)
			return util::string_format(TR("Screen '%1$s'"), screen.tag());
	}
	return TR("Screen");
}

} // namespace ui

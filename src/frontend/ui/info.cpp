/*
 * Gathers facts about a system from its machine configuration and turns them into colours and
 * text. The machine_static_info constructor makes one pass over the devices and one over the input
 * ports, and the colours are later worked out from what it stored. machine_info adds the texts for
 * a running machine, built anew at each call: the warnings from the stored flags and features, the
 * ROM loader's counts and the driver list, the system information from the device tree. The
 * helpers at the top format clocks, chips, features and refresh rates. Headings and table texts
 * pass through TR where they are used, so the code holds them untranslated.
 */
#include "ui/info.h"

#include "language.h"
#include "ui/moptions.h"
#include "ui/ui.h"

#include "device/diexec.h"
#include "machine/drivenum.h"
#include "device/disound.h"
#include "input/ioport.h"
#include "input/ioport_field.h"
#include "machine/machine.h"
#include "device/mconfig.h"
#include "render/render.h"
#include "media/romentry.h"
#include "media/romload.h"
#include "video/screen.h"

#include "corefile.h"
#include "strformat.h"

#include <set>

namespace ui {

namespace {

struct feature_name { device_feature::type feature; const char *text; };

// The order of the rows is the order of the names in a warning. A new feature bit needs a row
// here, or the warning shows its heading without naming it.
const feature_name FEATURE_NAMES[] = {
	{ device_feature::PROTECTION, "protection" },
	{ device_feature::TIMING, "timing" },
	{ device_feature::GRAPHICS, "graphics" },
	{ device_feature::PALETTE, "color palette" },
	{ device_feature::SOUND, "sound" },
	{ device_feature::CAPTURE, "capture hardware" },
	{ device_feature::CAMERA, "camera" },
	{ device_feature::MICROPHONE, "microphone" },
	{ device_feature::CONTROLS, "controls" },
	{ device_feature::KEYBOARD, "keyboard" },
	{ device_feature::MOUSE, "mouse" },
	{ device_feature::MEDIA, "media" },
	{ device_feature::DISK, "disk" },
	{ device_feature::PRINTER, "printer" },
	{ device_feature::TAPE, "magnetic tape" },
	{ device_feature::PUNCH, "punch tape" },
	{ device_feature::DRUM, "magnetic drum" },
	{ device_feature::ROM, "solid state storage" },
	{ device_feature::COMMS, "communications" },
	{ device_feature::LAN, "LAN" },
	{ device_feature::WAN, "WAN" } };

// Walks the entries up to the end marker; a null pointer gives false.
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
	// The number of decimals also picks the unit, as decimals / 3 is the index into the table
	// below. A clock of 3'579'545 gives 6, hence the text 3.579545 and MHz. Below 1'000 no point
	// is inserted and no zero is cut, so 500 stays 500 Hz.
	int const decimals = (clock >= 1'000'000'000) ? 9 : (clock >= 1'000'000) ? 6 : (clock >= 1'000) ? 3 : 0;
	std::string text = std::to_string(clock);
	if (decimals > 0)
	{
		std::string::size_type const point = text.size() - decimals;
		text.insert(point, 1, '.');
		// The point stops the search, so zeros of the integer part are not cut. For 10'000'000 the
		// text is 10.000000, the last character other than 0 is the point itself, and dropping
		// that too leaves 10.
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
	// Holds the tags already written or counted. A device counted as a like one is in the set when
	// the outer loop reaches it, and so gets no line of its own.
	std::set<std::string> reported;
	bool first = true;
	for (Interface &chip : device_interface_iterator<Interface>(root))
	{
		device_t &device = chip.device();
		if (!counts(chip) || !reported.insert(device.tag()).second)
			continue;
		int count = 1;
		// This pass starts from the root again, but passing devices before this one are already in
		// the set, so only later ones add to the count. Three chips of one type and clock give a
		// single line that starts with 3.
		for (Interface &other : device_interface_iterator<Interface>(root))
		{
			device_t &like = other.device();
			if (counts(other) && (like.type() == device.type()) && (like.clock() == device.clock()) && reported.insert(like.tag()).second)
				++count;
		}
		// The heading waits for the first line, so a system without such devices gets no empty
		// section. A null heading means the caller has written its own.
		if (first && heading)
			buffer += TR(heading);
		first = false;

		u32 const clock = device.clock();
		auto const [text, unit] = clock_text(clock);
		char const *const name = device.type().fullname();
		// A clock of zero leaves out the clock text. The arguments are numbered, which lets a
		// format skip the count, and the no-break space keeps number and unit together.
		if (count > 1)
			buffer += clock ? util::string_format("%1$d\u00d7%2$s %3$s\u00a0%4$s\n", count, name, text, unit) : util::string_format("%1$d\u00d7%2$s\n", count, name);
		else
			buffer += clock ? util::string_format("%2$s %3$s\u00a0%4$s\n", count, name, text, unit) : util::string_format("%2$s\n", count, name);
	}
}

// Adds nothing when no bit is set, else one line: the bits for graphics and sound give the heading
// followed by "graphics, sound".
void append_features(std::string &buffer, const char *heading, u32 features)
{
	if (!features)
		return;
	buffer += TR(heading);
	bool first = true;
	for (feature_name const &row : FEATURE_NAMES)
	{
		if (features & row.feature)
		{
			buffer += util::string_format(first ? TR("%s") : TR(", %s"), TR(row.text));
			first = false;
		}
	}
	buffer += '\n';
}

// what leads the search for working clones: a system that does not work,
// or whose own device type leaves protection unemulated or imperfect
bool troubled(const game_driver &system)
{
	// Only the driver's own device type is asked, while the constructor below gathers features
	// from all devices of a configuration. This way a driver from the list can be judged without a
	// configuration being built for it.
	u32 const features = system.type.unemulated_features() | system.type.imperfect_features();
	return (system.flags & (machine_flags::NOT_WORKING | machine_flags::MECHANICAL)) || (features & device_feature::PROTECTION);
}

std::string refresh_text(attoseconds_t period)
{
	// The period is in attoseconds, 10^18 to the second: 20'000'000'000'000'000 gives 50.000000,
	// which is cut to 50. For a finite rate "%f" writes a decimal point, so the cut never reaches
	// the integer part.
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

// Does the work for both public constructors. With null ports the list is built here, device by
// device, during the same walk that collects the features.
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
		// One device with a sound interface is enough to clear the flag, whatever the driver
		// declares.
		if (device.interface(sound))
			m_flags = machine_flags::type(m_flags & ~machine_flags::NO_SOUND_HW);
		unemulated |= device.type().unemulated_features();
		imperfect |= device.type().imperfect_features();
		if (!m_with_bios && has_system_bios(device.rom_region()))
			m_with_bios = true;
		if (!ports)
			own_ports.append(device, errors);
	}
	m_unemulated_features = device_feature::type(unemulated);
	// A feature that one device lacks and another has imperfectly counts as unemulated alone. With
	// unemulated bits 0x3 and imperfect bits 0x6, only 0x4 stays imperfect.
	m_imperfect_features = device_feature::type(imperfect & ~unemulated);

	// Must follow the device walk, as own_ports is complete only after it.
	for (const auto &port : ports ? *ports : own_ports)
	{
		for (const ioport_field &field : port.second->fields())
		{
			switch (field.type())
			{
			case IPT_DIPSWITCH: m_with_dips = true; break;
			case IPT_CONFIG: m_with_configs = true; break;
			case IPT_KEYBOARD: m_with_keyboard = true; break;
			case IPT_SERVICE: m_with_test_switch = true; break;
			// Fields of the types above are not asked whether they are analog. Once set, the
			// answer stays true for the remaining fields.
			default: m_with_analog = m_with_analog || field.is_analog(); break;
			}
		}
	}
}

// The worst case is tested first and decides. Trouble with protection is red even when it is only
// imperfect; other features, like missing cocktail support or needed artwork, give yellow. The
// pointers lead to static constants and so stay valid.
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


// The base class is built before m_machine, so its arguments come from the parameter. The
// machine's UI must exist by then and be a vexo_ui_manager, as the cast checks nothing.
machine_info::machine_info(running_machine &machine)
	: machine_static_info(static_cast<vexo_ui_manager &>(*machine.ui()).options(), machine.config(), machine.ioport().ports())
	, m_machine(machine)
{
}

// The blocks are added from top to bottom, and some line breaks depend on what the buffer already
// holds, so their order matters. The closing prompt goes only to a text that is not empty.
std::string machine_info::warnings_string() const
{
	// Every flag with a line of its own below belongs in this mask; otherwise its line could
	// appear without the heading about known problems.
	constexpr u32 WARNING_FLAGS = machine_flags::NOT_WORKING | machine_flags::NO_COCKTAIL | machine_flags::REQUIRES_ARTWORK
			| machine_flags::NO_SOUND_HW | machine_flags::MECHANICAL | machine_flags::IS_INCOMPLETE;
	rom_load_manager const &roms = m_machine.rom_load();
	machine_flags::type const flags = this->flags();
	std::string buffer;

	if (roms.warning_count() > 0)
		buffer += TR("One or more ROMs/CHDs for this machine are incorrect. The machine may not run correctly.\n");
	buffer += roms.software_warning_text();

	if ((roms.known_bad_count() > 0) || (flags & WARNING_FLAGS) || unemulated_features() || imperfect_features())
	{
		if (!buffer.empty())
			buffer += '\n';
		buffer += TR("There are known problems with this machine\n\n");
		if (roms.known_bad_count() > 0)
			buffer += TR("One or more ROMs/CHDs for this machine have not been correctly dumped.\n");
	}
	append_features(buffer, "Completely unemulated features: ", unemulated_features());
	append_features(buffer, "Imperfectly emulated features: ", imperfect_features());

	if (flags & machine_flags::NO_COCKTAIL)
		buffer += TR("Screen flipping in cocktail mode is not supported.\n");
	if (flags & machine_flags::REQUIRES_ARTWORK)
		buffer += TR("This machine requires external artwork files.\n");
	if (flags & machine_flags::IS_INCOMPLETE)
		buffer += TR("This machine was never completed. It may exhibit strange behavior or missing elements that are not bugs in the emulation.\n");
	if (flags & machine_flags::NO_SOUND_HW)
		buffer += TR("This machine has no sound hardware, VEXO will produce no sounds, this is expected behaviour.\n");
	if (flags & machine_flags::NOT_WORKING)
		buffer += TR("\nTHIS MACHINE DOESN'T WORK. The emulation for this machine is not yet complete. There is nothing you can do to fix this problem except wait for the developers to improve the emulation.\n");
	if (flags & machine_flags::MECHANICAL)
		buffer += TR("\nElements of this machine cannot be emulated as they require physical interaction or consist of mechanical devices. It is not possible to fully experience this machine.\n");

	game_driver const &system = m_machine.system();
	if ((flags & (machine_flags::NOT_WORKING | machine_flags::MECHANICAL)) || troubled(system))
	{
		// a clone searches among its parent's clones, unless the parent is a BIOS root
		int main_index = driver_list::find(system.name);
		// find() gives a negative index for a name that is not in the list, so a system without a
		// listed parent keeps its own index as the head of the family.
		int const parent = driver_list::find(system.parent);
		if ((parent >= 0) && !(driver_list::driver(parent).flags & machine_flags::IS_BIOS_ROOT))
			main_index = parent;

		bool found = false;
		driver_enumerator drivers(m_machine.options());
		while (drivers.next())
		{
			game_driver const &candidate = drivers.driver();
			// Lets through the head of the family and its direct clones: with main_index 10,
			// driver 10 and those whose parent is found at 10. A negative main_index has to be
			// caught first, or it would equal the failed parent search of each system without a
			// parent.
			if ((main_index < 0) || ((drivers.current() != main_index) && (driver_list::find(candidate.parent) != main_index)))
				continue;
			// This also drops the running system, which is itself troubled whenever this block is
			// entered.
			if (troubled(candidate))
				continue;
			buffer += util::string_format(found ? TR(", %s") : TR("\n\nThere are working clones of this machine: %s"), candidate.name);
			found = true;
		}
		if (found)
			buffer += '\n';
	}

	if (!buffer.empty())
		buffer += TR("\n\nPress any key to continue");
	return buffer;
}

// The CPU heading is part of the opening format, so append_chips() gets none for it. The sound
// section vanishes when it has no entries, while the video section then says None.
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
	// Having the sound interface is not enough for a line here; issound() decides.
	append_chips<device_sound_interface>(buffer, root, "\nSound:\n", [] (device_sound_interface &sound) { return sound.issound(); });

	buffer += TR("\nVideo:\n");
	// Counted ahead, because the first line already depends on the total: a single screen is
	// listed without its name.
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
			// Width and height are taken from the visible area as they are, and the letter alone
			// tells of swapped axes: an area of 256 by 224 with swapped axes reads 256 × 224 (V).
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
		// The second screen settles the matter, so the walk ends there. The tag is shown only
		// where there are several screens to tell apart.
		if (++screens > 1)
			return util::string_format(TR("Screen '%1$s'"), screen.tag());
	}
	return TR("Screen");
}

} // namespace ui

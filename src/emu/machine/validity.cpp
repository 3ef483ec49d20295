// The validity checker's runs, its capture of what the checks print, and
// the blocks it prints for each system with findings.
#include "validity.h"

#include "device/device.h"
#include "emucore.h"
#include "device/gamedrv.h"
#include "device/dislot.h"
#include "device/disound.h"
#include "input/ioport.h"
#include "input/ioport_field.h"
#include "device/mconfig.h"

#include "corefile.h"
#include "corestr.h"
#include "strformat.h"

#include "hash.h"
#include "intmath.h"
#include "unicode.h"

#include <algorithm>
#include <array>
#include <bit>

#include <cctype>
#include <cstdint>
#include <cstring>
#include <exception>
#include <memory>
#include <optional>
#include <string_view>
#include <typeinfo>
#include <utility>
#include <vector>

namespace {

constexpr int DEFAULT_STRING_TOKEN_END = 120;
// the frontend's exit code for a pattern that names no system
constexpr int NO_SUCH_SYSTEM_EXIT_CODE = 5;

using device_type_record = emu::detail::device_type_impl_base;

std::string source_file_name(const game_driver &driver)
{
	return core_filename_extract_base(driver.type.source());
}

// whether one of the device's mix-ins gives itself this name
bool names_mixin(const device_t &device, const char *name) noexcept
{
	for (const device_interface *each = device.interfaces().first(); each; each = each->interface_next())
	{
		const char *const type = each->interface_type();
		if ((*type == *name) && !std::strcmp(type, name))
			return true;
	}
	return false;
}

// Most devices define no ROMs and configure no BIOS: nothing to check.
bool has_rom_definitions(const device_t &device)
{
	const tiny_rom_entry *const first = device.rom_region();
	return (first && (first->type() != ROMENTRYTYPE_END)) || !device.default_bios_tag().empty();
}

// Tags kept sorted by length first, so that most comparisons read no text.
bool tag_before(std::string_view a, std::string_view b) noexcept
{
	return (a.size() != b.size()) ? (a.size() < b.size()) : (a < b);
}

// false, leaving the list as it is, when the tag is already there
bool insert_sorted_tag(std::vector<std::string_view> &tags, std::string_view tag)
{
	auto const place = std::lower_bound(tags.begin(), tags.end(), tag, tag_before);
	if ((place != tags.end()) && (*place == tag))
		return false;
	tags.insert(place, tag);
	return true;
}

bool holds_sorted_tag(const std::vector<std::string_view> &tags, std::string_view tag)
{
	return std::binary_search(tags.begin(), tags.end(), tag, tag_before);
}

// The device's slot, where one of its mix-ins names itself a slot: most
// devices have none, and so need no cast.
device_slot_interface *slot_of(device_t &device) noexcept
{
	return names_mixin(device, "slot") ? dynamic_cast<device_slot_interface *>(&device) : nullptr;
}

// The characters a kind of name may hold, as a table built at compile time:
// a name is checked with one lookup per character.
class character_set
{
public:
	constexpr explicit character_set(const char *allowed) noexcept
	{
		for (; *allowed; ++allowed)
			m_allowed[u8(*allowed)] = true;
	}

	// true when every character of the text is one of the allowed ones
	bool holds_all_of(const char *text) const noexcept
	{
		for (; *text; ++text)
		{
			if (!m_allowed[u8(*text)])
				return false;
		}
		return true;
	}

private:
	std::array<bool, 256> m_allowed{};
};

constexpr character_set SHORT_NAME_CHARACTERS("abcdefghijklmnopqrstuvwxyz0123456789_");
constexpr character_set YEAR_CHARACTERS("0123456789?+");
constexpr character_set BIOS_NAME_CHARACTERS("abcdefghijklmnopqrstuvwxyz0123456789._-");
constexpr character_set ROM_LABEL_CHARACTERS("abcdefghijklmnopqrstuvwxyz0123456789 @.,_-+=");

// a class's name as the type information gives it, a leading '*' dropped
std::string class_name(const std::type_info &type)
{
	const char *const name = type.name();
	return (*name == '*') ? name + 1 : name;
}

// a card in the slot's device, as the option configures it
device_t &plug_card(machine_config &config, device_t &slotdev, const device_slot_interface::slot_option &option)
{
	device_t *card;
	{
		const machine_config::token tok(config.begin_configuration(slotdev));
		card = &config.device_add(option.name(), option.devtype(), option.clock());
	}
	if (option.default_bios())
		card->set_default_bios_tag(option.default_bios());
	if (option.machine_config())
	{
		const machine_config::token tok(config.begin_configuration(*card));
		option.machine_config()(card);
	}
	return *card;
}

// The checker whose validate_devices pass runs on this thread, for the
// look-ups of its configuration's ROM regions.
thread_local validity_checker *s_devices_checker = nullptr;

// The parent index of each listed system, looked up once for the program:
// the list is constant, and every system checked asks for its parent and
// grandparent.
int listed_parent_index(const game_driver &driver)
{
	static const std::unordered_map<const game_driver *, int> parents = []
	{
		std::unordered_map<const game_driver *, int> result;
		for (std::size_t index = 0; index < driver_list::total(); ++index)
		{
			const game_driver &listed = driver_list::driver(index);
			result.emplace(&listed, driver_list::find(listed.parent));
		}
		return result;
	}();
	auto const found = parents.find(&driver);
	return (found != parents.end()) ? found->second : driver_list::find(driver.parent);
}

// The index of each default string by its text, the lowest for equal texts:
// the table is constant, and its texts are static, so it is made once for
// the program.
const std::unordered_map<std::string_view, int> &default_string_indices()
{
	static const std::unordered_map<std::string_view, int> indices = []
	{
		std::unordered_map<std::string_view, int> result;
		for (int token = 1; token < DEFAULT_STRING_TOKEN_END; ++token)
		{
			const char *const text = ioport_configurer::string_from_token(reinterpret_cast<const char *>(std::uintptr_t(token)));
			if (text && (reinterpret_cast<std::uintptr_t>(text) >= std::uintptr_t(DEFAULT_STRING_TOKEN_END)))
				result.try_emplace(text, token);
		}
		return result;
	}();
	return indices;
}

// The same indices by the texts' addresses: nearly every setting of a system
// names its default string by the table's own pointer, which is found without
// reading the text. Each address keeps the index its text has above.
const std::unordered_map<const char *, int> &default_string_addresses()
{
	static const std::unordered_map<const char *, int> addresses = []
	{
		std::unordered_map<const char *, int> result;
		const auto &indices = default_string_indices();
		for (int token = 1; token < DEFAULT_STRING_TOKEN_END; ++token)
		{
			const char *const text = ioport_configurer::string_from_token(reinterpret_cast<const char *>(std::uintptr_t(token)));
			if (text && (reinterpret_cast<std::uintptr_t>(text) >= std::uintptr_t(DEFAULT_STRING_TOKEN_END)))
				result.try_emplace(text, indices.find(std::string_view(text))->second);
		}
		return result;
	}();
	return addresses;
}

// The options the systems are configured with: none at all. Building a
// configuration only reads them, so each thread keeps one set for all its
// checkers instead of making a new one for every check at a system start.
emu_options &blank_options()
{
	thread_local emu_options options;
	return options;
}

} // anonymous namespace


validity_checker::validity_checker(emu_options &options)
	: m_drivlist(options)
	, m_blank_options(blank_options())
	, m_print_verbose(options.int_value(OPTION_VERBOSE) != 0)
	, m_count_leading_zeros(&count_leading_zeros)
{
}

validity_checker::~validity_checker()
{
	validate_end();
}

void validity_checker::validate_begin()
{
	// a second begin must not leave the checker on the stack twice
	osd_output::pop(this);
	osd_output::push(this);
	m_names_map.clear();
	m_descriptions_map.clear();
	m_region_map.clear();
	m_names_seen.clear();
	m_errors = 0;
	m_warnings = 0;
}

void validity_checker::validate_end()
{
	osd_output::pop(this);
}

bool validity_checker::check_all_matching(const char *pattern)
{
	validate_begin();

	m_error_text.clear();
	m_warning_text.clear();
	m_verbose_text.clear();
	validate_core();
	validate_inlines();
	validate_rgb();
	if ((m_errors > 0) || (m_warnings > 0) || !m_verbose_text.empty())
		output_block("Core: ", m_errors, m_warnings);

	bool matched = false;
	m_drivlist.reset();
	while (m_drivlist.next())
	{
		const game_driver &driver = m_drivlist.driver();
		if (!driver_list::matches(pattern, driver.name))
			continue;
		matched = true;
		validate_one(driver);
	}

	if (!pattern)
		validate_device_types();

	validate_end();
	if (pattern && !matched)
		throw emu_fatalerror(NO_SUCH_SYSTEM_EXIT_CODE, util::make_format_argument_pack("No matching systems found for '%s'", pattern));
	return (m_errors <= 0) && (m_warnings <= 0);
}

void validity_checker::check_shared_source(const game_driver &driver)
{
	validate_begin();
	m_drivlist.reset();
	while (m_drivlist.next())
	{
		const game_driver &other = m_drivlist.driver();
		if (std::strcmp(other.type.source(), driver.type.source()) == 0)
			validate_one(other);
	}
	validate_end();
}

void validity_checker::check_driver(const game_driver &driver)
{
	validate_begin();
	validate_one(driver);
	validate_end();
}

void validity_checker::validate_one(const game_driver &driver)
{
	if (m_print_verbose)
		output_below(util::string_format("Validating driver %s (%s)...\n", driver.name, source_file_name(driver)));

	m_current_driver = &driver;
	m_current_config = nullptr;
	m_rom_regions_of = nullptr;
	m_current_device = nullptr;
	m_current_ioport = nullptr;
	m_region_map.clear();

	int const errors = m_errors;
	int const warnings = m_warnings;
	m_error_text.clear();
	m_warning_text.clear();
	m_verbose_text.clear();

	// outside the guard, so that its devices still name themselves in the message
	std::unique_ptr<machine_config> config;
	try
	{
		config = std::make_unique<machine_config>(driver, m_blank_options);
		m_current_config = config.get();
		validate_driver();
		validate_roms(config->root_device());
		validate_inputs();
		validate_devices(config->root_device());
		m_current_config = nullptr;
	}
	catch (const emu_fatalerror &error)
	{
		m_current_device = m_thrown_device;
		osd_printf_error("Fatal error %s", error.what());
	}
	m_current_config = nullptr;
	m_current_device = nullptr;
	m_thrown_device = nullptr;
	m_current_ioport = nullptr;

	if ((m_errors > errors) || (m_warnings > warnings) || !m_verbose_text.empty())
	{
		std::string heading;
		if (!m_print_verbose)
			heading = util::string_format("Driver %s (file %s): ", driver.name, source_file_name(driver));
		output_block(heading, m_errors - errors, m_warnings - warnings);
	}

	config.reset();
	m_rom_regions_of = nullptr;
	m_current_driver = nullptr;
}

// the counts, then each channel's captured text under its header
void validity_checker::output_block(const std::string &heading, int errors, int warnings)
{
	output_below(util::string_format("%s%d errors, %d warnings\n", heading, errors, warnings));
	if (errors > 0)
		output_indented_errors(m_error_text, "Errors");
	if (warnings > 0)
		output_indented_errors(m_warning_text, "Warnings");
	if (!m_verbose_text.empty())
		output_indented_errors(m_verbose_text, "Messages");
	output_below("\n");
}

void validity_checker::output_indented_errors(std::string &text, const char *header)
{
	if (!text.empty() && (text.back() == '\n'))
		text.pop_back();
	strreplace(text, "\n", "\n   ");
	output_below(util::string_format("%s:\n   %s\n", header, text));
}

void validity_checker::output_below(const std::string &text)
{
	pass_down(OSD_OUTPUT_CHANNEL_ERROR, util::make_format_argument_pack("%s", text));
}

void validity_checker::validate_devices(device_t &root)
{
	// cleared on the way out, a throwing check included: the devices may not
	// outlive the pass; the one that threw is kept for the message about it
	struct current_device_reset
	{
		const device_t *&current;
		const device_t *&thrown;
		int const exceptions = std::uncaught_exceptions();
		~current_device_reset()
		{
			if (std::uncaught_exceptions() > exceptions)
				thrown = current;
			current = nullptr;
		}
	} const reset{ m_current_device, m_thrown_device };

	// the regions are looked up in this pass's configuration until it ends, a throwing check included
	struct region_lookup_scope
	{
		validity_checker &checker;
		validity_checker *const outer = s_devices_checker;
		const machine_config *const outer_config = checker.m_regions_config;
		region_lookup_scope(validity_checker &owner, const machine_config &config) : checker(owner)
		{
			s_devices_checker = &checker;
			checker.m_regions_config = &config;
		}
		~region_lookup_scope()
		{
			s_devices_checker = outer;
			checker.m_regions_config = outer_config;
			checker.m_rom_regions_of = nullptr;
		}
	} const regions{ *this, root.mconfig() };

	m_share_map.clear();
	// the tags stay with their devices for the whole pass
	// kept sorted: a system has tens of devices, and a node per tag costs more
	// than the moves; by length first, so that most comparisons read no text
	std::vector<std::string_view> device_tags;
	device_tags.reserve(64);
	for (device_t &device : device_iterator(root))
	{
		m_current_device = &device;
		device.findit(true);
		validate_tag(device.basetag());
		std::string_view const tag(device.tag());
		bool const duplicate = !insert_sorted_tag(device_tags, tag);
		if (duplicate)
			osd_printf_error("Multiple devices with the same tag defined\n");
		device.validity_check(*this);
		m_current_device = nullptr;

		// cards are tried in the configuration of a system being checked; their
		// regions come and go, so the devices' checks meanwhile walk the configuration
		device_slot_interface *const slot = (m_current_config && !duplicate) ? slot_of(device) : nullptr;
		if (slot && !slot->fixed())
		{
			m_regions_config = nullptr;
			validate_slot_cards(*slot);
			m_regions_config = &root.mconfig();
			m_rom_regions_of = nullptr;
		}
	}
}

const std::vector<validity_checker::rom_region_record> *validity_checker::checked_rom_regions(const machine_config &config)
{
	validity_checker *const checker = s_devices_checker;
	if (!checker || (checker->m_regions_config != &config))
		return nullptr;
	// the ROM checks of the whole configuration leave them behind
	if (checker->m_rom_regions_of != &config)
	{
		checker->m_rom_regions.clear();
		for (device_t &device : device_iterator(config.root_device()))
		{
			for (const tiny_rom_entry *entry = device.rom_region(); entry && (entry->type() != ROMENTRYTYPE_END); ++entry)
			{
				if ((entry->type() == ROMENTRYTYPE_REGION) && entry->name)
					checker->m_rom_regions.push_back(rom_region_record{ device.subtag(entry->name), &device, entry });
			}
		}
		checker->m_rom_regions_of = &config;
	}
	return &checker->m_rom_regions;
}

// Every card the slot offers besides its default, plugged in alone with the
// cards its own fixed slots take by default, then taken out again.
void validity_checker::validate_slot_cards(device_slot_interface &slot)
{
	machine_config &config = *m_current_config;
	const char *const default_option = slot.default_option();

	// the table is unordered: its options are tried in name order
	std::vector<const device_slot_interface::slot_option *> options;
	for (const auto &entry : slot.option_list())
	{
		if (!default_option || std::strcmp(entry.second->name(), default_option))
			options.push_back(entry.second.get());
	}
	std::sort(options.begin(), options.end(), [] (const auto *a, const auto *b) { return std::strcmp(a->name(), b->name()) < 0; });

	for (const device_slot_interface::slot_option *const option : options)
	{
		device_t &card = plug_card(config, slot.device(), *option);
		for (device_t &each : device_iterator(card))
		{
			device_slot_interface *inner;
			if (each.interface(inner) && inner->fixed() && inner->default_option())
			{
				if (const device_slot_interface::slot_option *const fixed = inner->option(inner->default_option()))
					plug_card(config, each, *fixed);
			}
		}
		for (device_t &each : device_iterator(card))
		{
			if (!each.configured())
				each.config_complete();
		}

		validate_roms(card);
		for (device_t &each : device_iterator(card))
		{
			m_current_device = &each;
			each.findit(true);
			each.validity_check(*this);
			m_current_device = nullptr;
		}

		const machine_config::token tok(config.begin_configuration(slot.device()));
		config.device_remove(option->name());
	}
}

void validity_checker::validate_driver()
{
	const game_driver &driver = *m_current_driver;

	// the first system of a name or description stays recorded
	auto const named = m_names_map.try_emplace(driver.name, &driver);
	if (!named.second)
		osd_printf_error("Driver name is a duplicate of %s(%s)\n", source_file_name(*named.first->second), named.first->second->name);
	auto const described = m_descriptions_map.try_emplace(driver.type.fullname(), &driver);
	if (!described.second)
		osd_printf_error("Driver description is a duplicate of %s(%s)\n", source_file_name(*described.first->second), described.first->second->name);

	bool is_clone = std::strcmp(driver.parent, "0") != 0;
	int const parent_index = listed_parent_index(driver);
	if (parent_index < 0)
	{
		if ((driver_list::total() > 100) && is_clone)
			osd_printf_error("Driver is a clone of nonexistent driver %s\n", driver.parent);
	}
	else
	{
		const game_driver &parent = driver_list::driver(std::size_t(parent_index));
		if (parent.flags & machine_flags::IS_BIOS_ROOT)
			is_clone = false;
		if (&parent == &driver)
			osd_printf_error("Driver is a clone of itself\n");
		int const grandparent = listed_parent_index(parent);
		if ((grandparent >= 0) && !(driver_list::driver(std::size_t(grandparent)).flags & machine_flags::IS_BIOS_ROOT))
			osd_printf_error("Driver is a clone of a clone\n");
	}

	if (std::strlen(driver.name) > MAX_DRIVER_NAME_CHARS)
		osd_printf_error(is_clone ? "Clone driver name must be 16 characters or less\n" : "Parent driver name must be 16 characters or less\n");
	if (!SHORT_NAME_CHARACTERS.holds_all_of(driver.name))
		osd_printf_error("Driver name contains invalid characters\n");
	if (!YEAR_CHARACTERS.holds_all_of(driver.year))
		osd_printf_error("Driver has an invalid year '%s'\n", driver.year);

	const auto names_system = [] (const char *name) { return name && std::strcmp(name, "0") && (driver_list::find(name) >= 0); };
	if (driver.compatible_with && std::strcmp(driver.compatible_with, "0"))
	{
		if (!names_system(driver.compatible_with))
			osd_printf_error("Driver is listed as compatible with nonexistent driver %s\n", driver.compatible_with);
		if (parent_index >= 0)
			osd_printf_error("Driver cannot be both a clone and listed as compatible with another system\n");
	}

	// a loop that does not come back here ends after as many steps as there are systems
	const game_driver *link = &driver;
	for (std::size_t steps = 0; (steps < driver_list::total()) && names_system(link->compatible_with); ++steps)
	{
		link = &driver_list::driver(std::size_t(driver_list::find(link->compatible_with)));
		if (link == &driver)
		{
			osd_printf_error("Driver is recursively compatible with itself\n");
			break;
		}
	}

	using feature = emu::detail::device_feature;
	u32 const unemulated = driver.type.unemulated_features();
	u32 const imperfect = driver.type.imperfect_features();
	if (!(driver.flags & (machine_flags::NO_SOUND_HW | machine_flags::IS_BIOS_ROOT)) && !(unemulated & feature::SOUND))
	{
		// only a device with a mix-in that names itself "sound" is cast for
		device_sound_interface *sound;
		bool has_sound = false;
		for (device_t &device : device_iterator(m_current_config->root_device()))
		{
			if (names_mixin(device, "sound") && device.interface(sound))
			{
				has_sound = true;
				break;
			}
		}
		if (!has_sound)
			osd_printf_error("Driver is missing MACHINE_NO_SOUND or MACHINE_NO_SOUND_HW flag\n");
	}
	check_feature_sets("Driver", unemulated, imperfect);
	if ((driver.flags & machine_flags::NO_SOUND_HW) && ((unemulated | imperfect) & feature::SOUND))
		osd_printf_error("Machine without sound hardware cannot have unemulated/imperfect sound\n");
}

// the texts name the checked thing: "Driver" or "Device"
void validity_checker::check_feature_sets(const char *what, u32 unemulated, u32 imperfect)
{
	constexpr u32 INVALID_FEATURES = ~u32(emu::detail::device_feature::ALL);
	if (unemulated & INVALID_FEATURES)
		osd_printf_error("%s has invalid unemulated feature flags (0x%08lX)\n", what, static_cast<unsigned long>(unemulated & INVALID_FEATURES));
	if (imperfect & INVALID_FEATURES)
		osd_printf_error("%s has invalid imperfect feature flags (0x%08lX)\n", what, static_cast<unsigned long>(imperfect & INVALID_FEATURES));
	if (unemulated & imperfect)
		osd_printf_error("%s cannot have features that are both unemulated and imperfect (0x%08lX)\n", what, static_cast<unsigned long>(unemulated & imperfect));
}

void validity_checker::validate_roms(device_t &root)
{
	// over a whole configuration, the named regions are kept for the device checks
	const machine_config &config = root.mconfig();
	bool const whole = &root == &config.root_device();
	if (whole)
	{
		m_rom_regions.clear();
		m_rom_regions_of = nullptr;
	}
	m_collect_rom_regions = whole;
	for (device_t &device : device_iterator(root))
	{
		// most have none, and setting up the check of one costs more than this test
		if (!has_rom_definitions(device))
			continue;
		m_current_device = &device;
		validate_device_roms(device);
		m_current_device = nullptr;
	}
	m_collect_rom_regions = false;
	if (whole)
		m_rom_regions_of = &config;
}

void validity_checker::validate_device_roms(device_t &device)
{
	if (!has_rom_definitions(device))
		return;
	const tiny_rom_entry *const first = device.rom_region();

	std::string last_region_name = "???";
	// the names are the definitions' own static texts
	const char *last_name = "???";
	u32 region_length = 0;
	int items_since_region = 1;
	int last_bios = 0;
	int max_file_bios = 0;
	std::string default_bios;
	std::unordered_map<std::string, int> bios_names;
	std::unordered_map<std::string, std::string> bios_descriptions;
	// one for every file: parsing a hash string starts by clearing it
	util::hash_collection hashes;

	const auto empty_region_warning = [&items_since_region, &last_region_name] ()
	{
		if (items_since_region == 0)
			osd_printf_warning("Empty ROM region '%s' (warning)\n", last_region_name);
	};

	for (const tiny_rom_entry *entry = first; entry && (entry->type() != ROMENTRYTYPE_END); ++entry)
	{
		u32 const type = entry->type();
		if (type == ROMENTRYTYPE_REGION)
		{
			empty_region_warning();
			items_since_region = (entry->flags & (REGION_ERASE | REGION_DISK_DATA)) ? 1 : 0;
			last_region_name = entry->name ? entry->name : "";
			if (!entry->name)
			{
				osd_printf_error("ROM_REGION tag with nullptr name\n");
				continue;
			}
			validate_tag(entry->name);
			std::string fulltag = device.subtag(entry->name);
			if (m_collect_rom_regions)
				m_rom_regions.push_back(rom_region_record{ fulltag, &device, entry });
			region_length = entry->length;
			// a key already there is left as it is, and so is the text
			auto const added = m_region_map.try_emplace(std::move(fulltag), entry->length);
			if (!added.second)
				osd_printf_error("Multiple ROM_REGIONs with the same tag '%s' defined\n", added.first->first);
			continue;
		}

		if (type == ROMENTRYTYPE_SYSTEM_BIOS)
		{
			const char *const name = entry->name ? entry->name : "";
			int const number = rom_entry_bios(entry->flags);
			if (number != last_bios + 1)
				osd_printf_error("Non-sequential BIOS %s (specified as %d, expected to be %d)\n", name, number - 1, last_bios);
			last_bios = number;
			if (std::strlen(name) > 16)
				osd_printf_error("BIOS name %s exceeds maximum 16 characters\n", name);
			if (!BIOS_NAME_CHARACTERS.holds_all_of(name))
				osd_printf_error("BIOS name %s contains invalid characters\n", name);
			auto const added = bios_names.try_emplace(name, number);
			if (!added.second)
				osd_printf_error("Duplicate BIOS name %s specified (%d and %d)\n", name, added.first->second - 1, number - 1);
			const char *const description = entry->hashdata ? entry->hashdata : "";
			auto const described = bios_descriptions.try_emplace(description, name);
			if (!described.second)
				osd_printf_error("BIOS %s has duplicate description '%s' (was %s)\n", name, description, described.first->second);
		}
		else if (type == ROMENTRYTYPE_DEFAULT_BIOS)
		{
			default_bios = entry->name ? entry->name : "";
		}
		else if (type == ROMENTRYTYPE_LOAD)
		{
			last_name = entry->name ? entry->name : "";
			max_file_bios = std::max<int>(max_file_bios, rom_file_bios(entry->flags));
			if (std::strlen(last_name) > 127)
				osd_printf_error("ROM label %s exceeds maximum 127 characters\n", last_name);
			if (!ROM_LABEL_CHARACTERS.holds_all_of(last_name))
				osd_printf_error("ROM label %s contains invalid characters\n", last_name);
			if (!hashes.from_internal_string(entry->hashdata))
				osd_printf_error("ROM '%s' has an invalid hash string '%s'\n", last_name, entry->hashdata ? entry->hashdata : "");
		}

		if ((type != ROMENTRYTYPE_PARAMETER) && (region_length != 0))
		{
			++items_since_region;
			// summed in 64 bits, so that a piece wrapping past 4 GB is still caught
			if ((type != ROMENTRYTYPE_IGNORE) && ((u64(entry->offset) + entry->length) > region_length))
				osd_printf_error("ROM '%s' extends past the defined memory region\n", last_name);
		}
	}

	empty_region_warning();
	if (!default_bios.empty() && !bios_names.count(default_bios))
		osd_printf_error("Default BIOS '%s' not found\n", default_bios);
	if (!device.default_bios_tag().empty() && !bios_names.count(device.default_bios_tag()))
		osd_printf_error("Configured BIOS '%s' not found\n", device.default_bios_tag());
	if (max_file_bios > last_bios)
		osd_printf_error("BIOS %d set on file is higher than maximum system BIOS number %d\n", max_file_bios - 1, last_bios - 1);
}

void validity_checker::validate_inputs()
{
	// every device's ports live to the end, so that the set can hold their tags as they stand
	std::vector<ioport_list> portlists;
	// kept sorted: a system has a few tens of ports, and a node per tag costs more than the moves
	std::vector<std::string_view> port_tags;
	port_tags.reserve(64);
	for (device_t &device : device_iterator(m_current_config->root_device()))
	{
		if (!device.input_ports())
			continue;
		m_current_device = &device;

		ioport_list &portlist = portlists.emplace_back();
		std::string errorbuf;
		portlist.append(device, errorbuf);
		if (!errorbuf.empty())
			osd_printf_error("I/O port error during construction:\n%s\n", errorbuf);

		for (const auto &port : portlist)
		{
			if (!insert_sorted_tag(port_tags, port.first))
				osd_printf_error("Multiple I/O ports with the same tag '%s' defined\n", port.first);
		}

		for (const auto &port : portlist)
		{
			m_current_ioport = port.second->tag();
			for (const ioport_field &field : port.second->fields())
				validate_input_field(device, field, port_tags);
			m_current_ioport = nullptr;
		}
		m_current_device = nullptr;
	}
}

void validity_checker::validate_input_field(device_t &device, const ioport_field &field, const std::vector<std::string_view> &port_tags)
{
	if (field.is_analog())
		validate_analog_input_field(field);
	if (field.type() == IPT_INVALID)
		osd_printf_error("Field has an invalid type (0); use IPT_OTHER instead\n");
	if (field.type() == IPT_SPECIAL)
		osd_printf_error("Field has an invalid type IPT_SPECIAL\n");
	if (field.type() == IPT_DIPSWITCH)
	{
		if (!field.specific_name())
			osd_printf_error("DIP switch has no specific name\n");
		validate_dip_settings(field);
	}
	if ((field.type() == IPT_CONFIG) && !field.specific_name())
		osd_printf_error("Config switch has no specific name\n");

	if (const char *const name = field.specific_name())
	{
		std::size_t const length = std::strlen(name);
		if (length == 0)
			osd_printf_error("Field name is an empty string\n");
		else if (name[length - 1] == ' ')
			osd_printf_error("Field '%s' has trailing spaces\n", name);
		if ((length != 0) && !utf8_is_valid_string(name))
			osd_printf_error("Field '%s' has invalid characters\n", name);
	}

	if (!field.condition().none())
		validate_condition(field.condition(), device, port_tags);
	for (const ioport_setting &setting : field.settings())
	{
		if (!setting.condition().none())
			validate_condition(setting.condition(), device, port_tags);
	}

	// the codes fill the four places in order: the first empty one ends them
	for (int which = 0; which < 4; ++which)
	{
		std::vector<char32_t> const codes = field.keyboard_codes(which);
		if (codes.empty())
			break;
		for (char32_t const code : codes)
		{
			if (!uchar_isvalid(code))
			{
				// a field without a name of its own shows its type's
				osd_printf_error("Field '%s' has non-character U+%04X in PORT_CHAR(%d)\n", field.specific_name() ? field.specific_name() : field.name(),
						static_cast<unsigned>(code), static_cast<int>(code));
			}
		}
	}
}

void validity_checker::validate_condition(const ioport_condition &condition, device_t &device, const std::vector<std::string_view> &port_tags)
{
	const char *const tag = condition.tag() ? condition.tag() : "";
	if (!holds_sorted_tag(port_tags, device.subtag(tag)))
		osd_printf_error("Condition referencing non-existent ioport tag '%s'\n", tag);
}

void validity_checker::validate_analog_input_field(const ioport_field &field)
{
	if (field.sensitivity() == 0)
		osd_printf_error("Analog port with zero sensitivity\n");
	if (field.defvalue() & ~field.mask())
		osd_printf_error("Analog port with a default value (%X) out of the bitmask range (%X)\n", field.defvalue(), field.mask());

	ioport_type const type = field.type();
	if ((type == IPT_POSITIONAL) || (type == IPT_POSITIONAL_V))
	{
		ioport_value const mask = field.mask();
		int const shift = mask ? std::countr_zero(mask) : 0;
		if (((mask >> shift) + 1) < field.maxval())
			osd_printf_error("Analog port with a positional port size bigger then the mask size\n");
		return;
	}

	if ((type >= IPT_AD_STICK_X) && (type <= IPT_LIGHTGUN_Y))
	{
		s32 const minimum = s32(field.minval());
		s32 const maximum = s32(field.maxval());
		s32 const value = s32(field.defvalue());
		bool in_range;
		if (minimum <= maximum)
		{
			in_range = (value >= minimum) && (value <= maximum);
		}
		else
		{
			// a range running through the sign change
			s64 const folded = (value <= maximum) ? s64(value) : -s64(value);
			in_range = (folded >= -s64(minimum)) && (folded <= maximum);
		}
		if (!in_range)
			osd_printf_error("Analog port with a default value (%X) out of PORT_MINMAX range (%X-%X)\n", field.defvalue(), field.minval(), field.maxval());
		if ((field.minval() | field.maxval()) & ~field.mask())
			osd_printf_error("Analog port with a PORT_MINMAX (%X-%X) value out of the bitmask range (%X)\n", field.minval(), field.maxval(), field.mask());
		if (field.analog_reset())
			osd_printf_error("Absolute analog port using PORT_RESET\n");
		if (field.analog_wraps())
			osd_printf_error("Absolute analog port using PORT_WRAPS\n");
		return;
	}

	if ((field.minval() != 0) || (field.maxval() != field.mask()))
		osd_printf_error("Relative port using PORT_MINMAX\n");
	if (field.defvalue() != 0)
		osd_printf_error("Relative port using non-0 default value\n");
	if (field.analog_wraps())
		osd_printf_error("Absolute analog port using PORT_WRAPS\n");
}

// the index of a default string's text, 0 for other texts
int validity_checker::default_string_index(const char *text) const
{
	if (!text)
		return 0;
	const auto &addresses = default_string_addresses();
	if (auto const known = addresses.find(text); known != addresses.end())
		return known->second;
	const auto &indices = default_string_indices();
	auto const found = indices.find(std::string_view(text));
	return (found != indices.end()) ? found->second : 0;
}

void validity_checker::validate_dip_settings(const ioport_field &field)
{
	constexpr int OFF = 1, ON = 2, NO = 3, YES = 4, DEMO_SOUNDS = 8, COINAGE_FIRST = 12, COINAGE_LAST = 45, UPRIGHT = 48, COCKTAIL = 49, FLIP_SCREEN = 50;
	const auto default_string = [] (int index) { return ioport_configurer::string_from_token(reinterpret_cast<const char *>(std::uintptr_t(index))); };
	const auto is_coinage = [] (int index) { return (index >= COINAGE_FIRST) && (index <= COINAGE_LAST); };
	const char *const field_name = field.name();
	bool const demo_sounds = field_name == default_string(DEMO_SOUNDS);
	bool const flip_screen = field_name == default_string(FLIP_SCREEN);

	// one bit for each coinage text met, by its index
	u64 coinages = 0;
	static_assert(COINAGE_LAST < 64);
	bool coin_error = false;
	for (const ioport_setting &setting : field.settings())
	{
		const char *const name = setting.name() ? setting.name() : "";
		int const index = default_string_index(setting.name());
		if (index && (setting.name() != default_string(index)))
			osd_printf_error("Must use DEF_STR( %s )\n", name);
		if (is_coinage(index))
			coinages |= u64(1) << index;
		if (demo_sounds && (index == ON) && (field.defvalue() != setting.value()))
			osd_printf_error("Demo Sounds must default to On\n");
		if ((index == NO) || (index == YES))
		{
			if (demo_sounds)
				osd_printf_error("Demo Sounds option must be Off/On, not %s\n", name);
			if (flip_screen)
				osd_printf_error("Flip Screen option must be Off/On, not %s\n", name);
		}

		const ioport_setting *const next = setting.next();
		if (!next)
			continue;
		int const next_index = default_string_index(next->name());
		if ((index == ON) && (next_index == OFF))
			osd_printf_error("%s option must have Off/On options in the order: Off, On\n", field_name);
		else if ((index == YES) && (next_index == NO))
			osd_printf_error("%s option must have Yes/No options in the order: No, Yes\n", field_name);
		else if ((index == COCKTAIL) && (next_index == UPRIGHT))
			osd_printf_error("%s option must have Upright/Cocktail options in the order: Upright, Cocktail\n", field_name);
		else if (is_coinage(index) && is_coinage(next_index) && (next_index <= index) && (setting.condition() == next->condition()))
		{
			osd_printf_error("%s option has unsorted coinage %s > %s\n", field_name, name, next->name());
			coin_error = true;
		}
	}

	if (coin_error)
	{
		output_below("   Note proper coin sort order should be:\n");
		for (int index = COINAGE_FIRST; index <= COINAGE_LAST; ++index)
		{
			if ((coinages >> index) & 1)
				output_below(util::string_format("      %s\n", default_string(index)));
		}
	}
}

void validity_checker::validate_device_types()
{
	int const errors = m_errors;
	int const warnings = m_warnings;
	m_error_text.clear();
	m_warning_text.clear();
	m_verbose_text.clear();

	int const empty_index = driver_list::find("___empty");
	if (empty_index < 0)
		throw emu_fatalerror("The empty system is not in this build\n");
	machine_config config(driver_list::driver(std::size_t(empty_index)), m_blank_options);
	const machine_config::token tok(config.begin_configuration(config.root_device()));

	std::unordered_map<std::string, const device_type_record *> shortnames;
	std::unordered_map<std::string, const device_type_record *> fullnames;
	for (const device_type_record &registered : registered_device_types)
	{
		device_t &device = config.device_add("_tmp", registered, 0);
		const device_type_record &type = device.type();

		std::string name = (type.shortname() && *type.shortname()) ? type.shortname() : class_name(registered.type());
		std::string const description = (type.source() && *type.source())
				? util::string_format("%s(%s)", core_filename_extract_base(type.source()), name)
				: name;
		if (m_print_verbose)
			output_below(util::string_format("Validating device %s...\n", description));

		// the source file and name of a system or an earlier type that already has the name, or nothing
		const auto holder = [&config] (const std::string &name_text, const std::unordered_map<std::string_view, const game_driver *> &systems,
				std::unordered_map<std::string, const device_type_record *> &types, const device_type_record &type) -> std::optional<std::pair<std::string, std::string> >
		{
			auto const system = systems.find(name_text);
			if (system != systems.end())
				return std::make_pair(source_file_name(*system->second), std::string(system->second->name));
			auto const earlier = types.try_emplace(name_text, &type);
			if (earlier.second)
				return std::nullopt;
			device_t &dup = config.device_add("_dup", *earlier.first->second, 0);
			auto result = std::make_pair(core_filename_extract_base(dup.type().source()), std::string(dup.type().shortname()));
			config.device_remove("_dup");
			return result;
		};

		if (!type.shortname() || !*type.shortname())
		{
			osd_printf_error("Device %s does not have short name defined\n", description);
		}
		else
		{
			std::size_t const length = std::strlen(type.shortname());
			if (length > 32)
				osd_printf_error("Device short name must be 32 characters or less\n");
			else if (!SHORT_NAME_CHARACTERS.holds_all_of(type.shortname()))
				osd_printf_error("Device %s short name contains invalid characters\n", description);
			if (auto const found = holder(type.shortname(), m_names_map, shortnames, type))
				osd_printf_error("Device %s short name is a duplicate of %s(%s)\n", description, found->first, found->second);
		}

		if (!type.fullname() || !*type.fullname())
			osd_printf_error("Device %s does not have name defined\n", description);
		else if (auto const found = holder(type.fullname(), m_descriptions_map, fullnames, type))
			osd_printf_error("Device %s name '%s' is a duplicate of %s(%s)\n", description, type.fullname(), found->first, found->second);

		if (!type.source() || !*type.source())
			osd_printf_error("Device %s does not have source defined\n", description);
		if (type.type() != registered.type())
			osd_printf_error("Device %s reports type '%s' (created with '%s')\n", description, class_name(type.type()), class_name(registered.type()));
		check_feature_sets("Device", type.unemulated_features(), type.imperfect_features());

		config.device_remove("_tmp");
	}

	if ((m_errors > errors) || (m_warnings > warnings) || !m_verbose_text.empty())
		output_block(std::string(), m_errors - errors, m_warnings - warnings);
}

void validity_checker::validate_tag(const char *tag)
{
	static const char s_valid_chars[] = "abcdefghijklmnopqrstuvwxyz0123456789_.:^$";

	// every system start checks every tag: valid bytes are looked up in a table
	static const auto s_valid = [] ()
	{
		std::array<bool, 256> valid{};
		for (const char *ch = s_valid_chars; *ch; ++ch)
			valid[static_cast<unsigned char>(*ch)] = true;
		return valid;
	}();

	// one pass finds the first byte not allowed and where the last part starts
	const char *invalid = nullptr;
	const char *last = tag;
	const char *end = tag;
	for ( ; *end; ++end)
	{
		unsigned char const byte = static_cast<unsigned char>(*end);
		if (byte == ':')
			last = end + 1;
		else if (!s_valid[byte] && !invalid)
			invalid = end;
	}

	// the reserved words are four and five letters long, and differ in their first
	std::string_view const text(tag, std::size_t(end - tag));
	if ((text.size() == 4) || (text.size() == 5))
	{
		const char *reserved = nullptr;
		switch (text.front())
		{
		case 'm': reserved = "main"; break;
		case 'a': reserved = "audio"; break;
		case 's': reserved = "sound"; break;
		case 'l': reserved = "left"; break;
		case 'r': reserved = "right"; break;
		default: break;
		}
		if (reserved && (text == reserved))
			osd_printf_error("Invalid generic tag '%s' used\n", tag);
	}

	if (invalid)
	{
		char const ch = *invalid;
		unsigned char const byte = static_cast<unsigned char>(ch);
		if (std::tolower(byte) != byte)
			osd_printf_error("Tag '%s' contains upper-case characters\n", tag);
		else if (ch == ' ')
			osd_printf_error("Tag '%s' contains spaces\n", tag);
		else
			osd_printf_error("Tag '%s' contains invalid character '%c'\n", tag, ch);
	}

	if (!*last)
	{
		osd_printf_error("Found 0-length tag\n");
		osd_printf_error("Tag '%s' is too short (must be at least %d characters)\n", tag, 1);
	}
}

u32 validity_checker::recorded_region_length(const char *fulltag) const
{
	auto const found = m_region_map.find(fulltag);
	return (found != m_region_map.end()) ? found->second : 0;
}

// The root device is the system itself and needs no name of its own.
std::string validity_checker::build_output_prefix(const device_t *device, const char *ioport)
{
	std::string prefix;
	if (device && device->owner())
	{
		const char *tag = device->tag();
		if (*tag == ':')
			++tag;
		prefix = util::string_format("%s device '%s': ", device->name(), tag);
	}
	if (ioport)
		prefix += util::string_format("ioport '%s': ", ioport);
	return prefix;
}

void validity_checker::output_callback(osd_output_channel channel, const util::detail::format_argument_pack<std::ostream> &args)
{
	switch (channel)
	{
	case OSD_OUTPUT_CHANNEL_ERROR:
		++m_errors;
		m_error_text += build_output_prefix(m_current_device, m_current_ioport);
		m_error_text += util::string_format(args);
		break;
	case OSD_OUTPUT_CHANNEL_WARNING:
		++m_warnings;
		m_warning_text += build_output_prefix(m_current_device, m_current_ioport);
		m_warning_text += util::string_format(args);
		break;
	case OSD_OUTPUT_CHANNEL_VERBOSE:
		if (m_print_verbose)
		{
			m_verbose_text += build_output_prefix(m_current_device, m_current_ioport);
			m_verbose_text += util::string_format(args);
		}
		break;
	default:
		pass_down(channel, args);
		break;
	}
}

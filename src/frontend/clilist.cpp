// The listing verbs: systems and device types as text, and the XML
// description on standard output.
#include "clifront.h"

#include "infoxml.h"

#include "device/device.h"
#include "device/diimage.h"
#include "device/dislot.h"
#include "device/gamedrv.h"
#include "device/mconfig.h"
#include "emucore.h"
#include "machine/drivenum.h"
#include "machine/emuopts.h"
#include "media/romentry.h"
#include "media/softlist_dev.h"
#include "sound/samples.h"

#include "osdcore.h"

#include "corefile.h"
#include "corestr.h"
#include "hash.h"
#include "xmlfile.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <functional>
#include <iostream>
#include <memory>
#include <set>
#include <string_view>
#include <unordered_set>
#include <vector>

namespace {

using device_type_record = emu::detail::device_type_impl_base;

// Every system, then every device type, whose short name a pattern matches;
// a single plain name stops at its first hit. The first pattern that matched
// nothing is reported once the rest is listed.
void for_each_match(emu_options &options, const std::vector<std::string> &args,
		const std::function<void (const game_driver &system, bool first)> &system_action,
		const std::function<void (const device_type_record &type, bool first)> &device_action)
{
	// False means exactly one plain name was given, since no patterns, several, or a wildcard all
	// count as wild. Both loops below rely on this to stop at their first hit.
	const bool wild = cli_patterns_wild(args);
	std::vector<bool> matched(args.size(), false);
	// The scan does not stop at the first pattern that fits, because each one has to be marked as
	// used. With "ab*" and "abc", the name "abc" marks both; an early exit would leave "abc"
	// unmarked and report it as not found. core_strwildcmp returns zero for a match.
	const auto included = [&args, &matched] (const char *name)
	{
		// Without patterns every name is included, and the report at the end has nothing to check.
		bool result = args.empty();
		for (std::size_t index = 0; index < args.size(); ++index)
		{
			if (!core_strwildcmp(args[index].c_str(), name))
			{
				matched[index] = true;
				result = true;
			}
		}
		return result;
	};

	// Shared by both loops, so whichever action runs first, for a system or a device type, is told
	// to print the heading. While still true it also means that nothing has matched yet.
	bool first = true;
	driver_enumerator drivlist(options);
	while (drivlist.next())
	{
		if (!included(drivlist.driver().name))
			continue;
		system_action(drivlist.driver(), first);
		first = false;
		if (!wild)
			break;
	}

	// A plain name already found among the systems is not looked up among the device types.
	// Patterns that may match several names go through both lists.
	if (wild || first)
	{
		for (const device_type_record &type : registered_device_types)
		{
			if (!included(type.shortname()))
				continue;
			device_action(type, first);
			first = false;
			if (!wild)
				break;
		}
	}

	// This runs after the walk, so what did match has already been listed when the exception
	// leaves. Only the first unmatched pattern, in argument order, is named.
	for (std::size_t index = 0; index < args.size(); ++index)
	{
		if (!matched[index])
			throw emu_fatalerror(EMU_ERR_NO_SUCH_SYSTEM, util::make_format_argument_pack("No matching systems found for '%s'", args[index]));
	}
}

// The system whose configuration serves as the holder for device types examined on their own. A
// negative index from the search means it is absent, and nothing can be listed without it.
const game_driver &placeholder_system()
{
	const int index = driver_list::find("___empty");
	if (index < 0)
		throw emu_fatalerror("The empty system is not in this build\n");
	return driver_list::driver(std::size_t(index));
}

// A device of the type, tagged "_tmp" in the placeholder configuration, for
// the length of the action.
void with_temporary_device(machine_config &config, const device_type_record &type, const std::function<void (device_t &root)> &action)
{
	// The inner block ends the configuration token before the action runs, so the action sees a
	// device whose adding is complete. The pointer is declared outside the block because it has to
	// outlast that token.
	device_t *device;
	{
		const machine_config::token tok(config.begin_configuration(config.root_device()));
		device = &config.device_add("_tmp", type, 0);
	}
	action(*device);
	// Removal needs a configuration token of its own. The fixed tag has to be free again before
	// the next type is added, and the device is gone afterwards, so an action must not keep a
	// reference to it.
	const machine_config::token tok(config.begin_configuration(config.root_device()));
	config.device_remove("_tmp");
}

// The walk of for_each_match, giving the action the root of each system's
// configuration ("driver") or a device of each type ("device").
void for_each_match_root(emu_options &options, const std::vector<std::string> &args,
		const std::function<void (device_t &root, const char *kind, bool first)> &root_action)
{
	// One placeholder configuration is built here and reused for each device type, which is added
	// and taken out in turn. The enumerator beside it does not drive the walk; it only supplies
	// configurations for the systems that for_each_match finds with its own enumerator.
	machine_config config(placeholder_system(), options);
	driver_enumerator drivlist(options);
	for_each_match(options, args,
			[&options, &drivlist, &root_action] (const game_driver &system, bool first)
			{
				// The walk hands over a system, not a position, so its index is looked up again to
				// ask this enumerator for the configuration.
				root_action(drivlist.config(driver_list::find(system), options)->root_device(), "driver", first);
			},
			[&config, &root_action] (const device_type_record &type, bool first)
			{
				with_temporary_device(config, type, [&root_action, first] (device_t &root) { root_action(root, "device", first); });
			});
}

// the load flag a ROM entry is written with, from its skip, group and reversal
const char *softlist_load_flag(u32 flags)
{
	// Skips of 1 and 3 decide the flag alone, whatever the group or reversal. The other layouts
	// need a group of 2: with skip 6 the result is "load64_word", or "load64_word_swap" when
	// reversed. A null result means that no flag describes the entry, and the caller then leaves
	// the attribute out.
	const unsigned skip = rom_file_skip(flags);
	const unsigned group = rom_file_group(flags);
	const bool reversed = (flags & FILE_REVERSE) != 0;
	if (skip == 1)
		return "load16_byte";
	if (skip == 3)
		return "load32_byte";
	if (group != 2)
		return nullptr;
	if (skip == 2)
		return reversed ? "load32_word_swap" : "load32_word";
	if (skip == 6)
		return reversed ? "load64_word_swap" : "load64_word";
	if (skip == 0)
		return reversed ? "load16_word_swap" : "load32_dword";
	return nullptr;
}

// The result is overwritten by the next call, so it has to be used at once and not stored.
const char *escaped(const std::string &text)
{
	return util::xml::normalize_string(text.c_str());
}

// Null stands for no pattern. Arguments after the first are not looked at, and the pointer borrows
// from the vector, which has to stay unchanged while it is in use.
const char *pattern_of(const std::vector<std::string> &args)
{
	return args.empty() ? nullptr : args[0].c_str();
}

// the text a failed search names: a missing pattern is the empty one
const char *pattern_text(const char *pattern)
{
	return pattern ? pattern : "";
}

// A parent name that the driver list does not know gives a negative index, and so null: the system
// then counts as having no parent.
const game_driver *parent_of(const game_driver &system)
{
	const int index = driver_list::find(system.parent);
	return (index >= 0) ? &driver_list::driver(std::size_t(index)) : nullptr;
}

// a parent that a clone's ROMs may be merged into, which a BIOS root is not
const game_driver *clone_parent_of(const game_driver &system)
{
	const game_driver *const parent = parent_of(system);
	return (parent && !(parent->flags & machine_flags::IS_BIOS_ROOT)) ? parent : nullptr;
}

} // anonymous namespace


void cli_frontend::listxml(const std::vector<std::string> &args)
{
	info_xml_creator creator(m_options, m_options.int_value("dtd") != 0);
	creator.output(std::cout, args);
}

// The heading is printed together with the first match, so a search that finds nothing prints no
// heading before it fails.
void cli_frontend::listfull(const std::vector<std::string> &args)
{
	const auto list = [] (const char *shortname, const char *fullname, bool first)
	{
		if (first)
			osd_printf_info("Name:             Description:\n");
		osd_printf_info("%-17s \"%s\"\n", shortname, fullname);
	};
	for_each_match(m_options, args,
			[&list] (const game_driver &system, bool first) { list(system.name, system.type.fullname(), first); },
			[&list] (const device_type_record &type, bool first) { list(type.shortname(), type.fullname(), first); });
}

void cli_frontend::listsource(const std::vector<std::string> &args)
{
	const auto list = [] (const char *shortname, const char *source)
	{
		osd_printf_info("%-16s %s\n", shortname, core_filename_extract_base(source, false));
	};
	for_each_match(m_options, args,
			[&list] (const game_driver &system, bool) { list(system.name, system.type.source()); },
			[&list] (const device_type_record &type, bool) { list(type.shortname(), type.source()); });
}

// Works in three passes over one enumerator: widen the selection by parent, look for at least one
// clone, then print. For a pattern "foo" that matches a system foo with a clone foob, the first
// pass adds foob, and the last prints foob but not foo, which has no parent to show.
void cli_frontend::listclones(const std::vector<std::string> &args)
{
	const char *const pattern = pattern_of(args);
	driver_enumerator drivlist(m_options, pattern);
	// Taken before the loop below widens the selection. It later tells a pattern that matched no
	// system from one whose matches are simply not clones.
	const int original_count = drivlist.count();

	// a system whose parent matches is listed too
	while (drivlist.next_excluded())
	{
		const game_driver *const parent = clone_parent_of(drivlist.driver());
		if (parent && driver_list::matches(pattern, parent->name))
			drivlist.include(drivlist.current());
	}

	bool any_clone = false;
	// This pass only settles whether there is a line to print, so the heading never stands alone.
	// The enumerator was moved by the pass before, hence the reset here and again before printing.
	for (drivlist.reset(); !any_clone && drivlist.next(); )
		any_clone = clone_parent_of(drivlist.driver()) != nullptr;
	if (!any_clone)
	{
		// No match at all is a failure with its own exit code, while matches without clones are a
		// normal outcome with a message.
		if (original_count == 0)
			throw emu_fatalerror(EMU_ERR_NO_SUCH_SYSTEM, util::make_format_argument_pack("No matching systems found for '%s'", pattern_text(pattern)));
		osd_printf_info("Found %lu match(es) for '%s' but none were clones\n", static_cast<unsigned long>(original_count), pattern_text(pattern));
		return;
	}

	osd_printf_info("Name:            Clone of:\n");
	for (drivlist.reset(); drivlist.next(); )
	{
		if (const game_driver *const parent = clone_parent_of(drivlist.driver()))
			osd_printf_info("%-16s %s\n", drivlist.driver().name, parent->name);
	}
}

// Takes the source file of each matching system and selects all systems that come from the same
// file, the matching ones included. A second enumerator, emptied first, collects them, so the
// output follows its order and each system appears once.
void cli_frontend::listbrothers(const std::vector<std::string> &args)
{
	const char *const pattern = pattern_of(args);
	driver_enumerator initial(m_options, pattern);
	if (initial.count() == 0)
		throw emu_fatalerror(EMU_ERR_NO_SUCH_SYSTEM, util::make_format_argument_pack("No matching systems found for '%s'", pattern_text(pattern)));

	driver_enumerator drivlist(m_options);
	drivlist.exclude_all();
	while (initial.next())
	{
		// Systems are added a whole source file at a time, so one that is already included has had
		// its file handled. Skipping it saves another pass over the full driver list.
		if (drivlist.included(initial.current()))
			continue;
		const char *const source = initial.driver().type.source();
		for (std::size_t index = 0; index < driver_list::total(); ++index)
		{
			if (!std::strcmp(source, driver_list::driver(index).type.source()))
				drivlist.include(int(index));
		}
	}

	osd_printf_info("%-20s %-16s %s\n", "Source file:", "Name:", "Parent:");
	while (drivlist.next())
	{
		const game_driver &system = drivlist.driver();
		const std::string source = core_filename_extract_base(system.type.source(), false);
		// This uses the plain parent, so a BIOS root is shown here, although listclones would not
		// count it.
		if (const game_driver *const parent = parent_of(system))
			osd_printf_info("%-20s %-16s %s\n", source, system.name, parent->name);
		else
			osd_printf_info("%-20s %s\n", source, system.name);
	}
}


void cli_frontend::listcrc(const std::vector<std::string> &args)
{
	// a device type's own ROMs, met in every system that has the device, are
	// listed once: the lines would be the same to the letter
	std::set<std::pair<const tiny_rom_entry *, std::string_view>> listed;
	for_each_match_root(m_options, args, [&listed] (device_t &root, const char *, bool)
	{
		for (device_t &device : device_iterator(root))
		{
			// The key joins the ROM table's address with the short name, because two types may
			// share a table and still print different lines. emplace reports false for a pair seen
			// before. The view does not copy the name, so the text has to last as long as the set.
			if (!device.rom_region() || !listed.emplace(device.rom_region(), device.shortname()).second)
				continue;
			// The raw table is walked to its end marker without regard to regions, and only load
			// entries can give a line.
			for (const tiny_rom_entry *entry = device.rom_region(); entry->type() != ROMENTRYTYPE_END; ++entry)
			{
				if (entry->type() != ROMENTRYTYPE_LOAD)
					continue;
				u32 crc;
				// An entry without a CRC is left out, and crc holds a value only when this call
				// succeeds.
				if (util::hash_collection(entry->hashdata).crc(crc))
					osd_printf_info("%08x %-32s\t%-16s\t%s\n", crc, entry->name, device.shortname(), device.name());
			}
		}
	});
}

void cli_frontend::listroms(const std::vector<std::string> &args)
{
	for_each_match_root(m_options, args, [] (device_t &root, const char *kind, bool first)
	{
		// The blank line separates one system or device from the one before it, so none precedes
		// the first.
		if (!first)
			osd_printf_info("\n");
		// Regions may exist without files, so the heading waits for the first real file. If none
		// turns up, the closing message is printed in its place.
		bool any_file = false;
		for (device_t &device : device_iterator(root))
		{
			for (const rom_entry *region = rom_first_region(device); region; region = rom_next_region(region))
			{
				for (const rom_entry *file = rom_first_file(region); file; file = rom_next_file(file))
				{
					if (!any_file)
						osd_printf_info("ROMs required for %s \"%s\".\n%-32s %10s %s\n", kind, root.shortname(), "Name", "Size", "Checksum");
					any_file = true;
					osd_printf_info("%-32s ", file->name());
					// A disk has no size to show, so ten blanks keep the checksum column in line.
					if (region->flags() & REGION_DISK_DATA)
						osd_printf_info("%10s", "");
					else
						osd_printf_info("%10u", rom_file_size(file));
					const util::hash_collection hashes(file->hashdata().c_str());
					// A file with no known dump gets this note in place of checksums. A bad dump
					// still shows them, with "BAD" in front.
					if (hashes.flag(util::hash_collection::FLAG_NO_DUMP))
					{
						osd_printf_info(" NO GOOD DUMP KNOWN");
					}
					else
					{
						if (hashes.flag(util::hash_collection::FLAG_BAD_DUMP))
							osd_printf_info(" BAD");
						osd_printf_info(" %s", hashes.macro_string());
					}
					osd_printf_info("\n");
				}
			}
		}
		if (!any_file)
			osd_printf_info("No ROMs required for %s \"%s\".\n", kind, root.shortname());
	});
}

namespace {

// the systems a pattern (the first argument, or none) matches; none is a failure
std::unique_ptr<driver_enumerator> matching_systems(emu_options &options, const std::vector<std::string> &args)
{
	// Unlike for_each_match, this looks at the first argument alone and never at device types. It
	// throws before the caller has printed anything.
	const char *const pattern = pattern_of(args);
	auto drivlist = std::make_unique<driver_enumerator>(options, pattern);
	if (drivlist->count() == 0)
		throw emu_fatalerror(EMU_ERR_NO_SUCH_SYSTEM, util::make_format_argument_pack("No matching systems found for '%s'", pattern_text(pattern)));
	return drivlist;
}

// Tags compare byte by byte with ':' taken as a blank, so that a tag's end
// sorts before its children and ':' before the printable characters.
bool tag_sorts_before(const char *a, const char *b)
{
	// Skips the common beginning; the first difference, or the end of the shorter tag, decides.
	for (; *a && (*a == *b); ++a, ++b) { }
	// For ":cpu", ":cpu:ram" and ":cpu2" the deciding characters are the end (0), ':' taken as a
	// blank (32) and '2' (50), so the child follows its parent directly. With its own value of 58,
	// ':' would sort after '2' and ":cpu2" would come between them. The cast fixes the signedness,
	// which plain char leaves to the platform.
	const auto key = [] (char c) { return static_cast<signed char>((c == ':') ? ' ' : c); };
	return key(*a) < key(*b);
}

// The header, then each matching system's lines; a system without any gets "(none)".
void list_each_system(emu_options &options, const std::vector<std::string> &args, const std::string &header,
		const std::function<bool (const driver_enumerator &drivlist)> &print_lines)
{
	// The search comes before the heading, so a pattern without a match fails with no output.
	std::unique_ptr<driver_enumerator> drivlist = matching_systems(options, args);
	cli_printf("%s", header.c_str());
	while (drivlist->next())
	{
		// The callback returns whether it printed a line for the current system, and has to do so
		// truthfully for "(none)" to appear in the right places.
		if (!print_lines(*drivlist))
			cli_printf("%-16s (none)\n", drivlist->driver().name);
	}
}

void print_clock(u32 clock)
{
	if (clock >= 1000000000)
		cli_printf(" @ %d.%02d GHz\n", int(clock / 1000000000), int((clock / 10000000) % 100));
	else if (clock >= 1000000)
		cli_printf(" @ %d.%02d MHz\n", int(clock / 1000000), int((clock / 10000) % 100));
	else if (clock >= 1000)
		cli_printf(" @ %d.%02d kHz\n", int(clock / 1000), int((clock / 10) % 100));
	else if (clock > 0)
		cli_printf(" @ %d Hz\n", int(clock));
	else
		cli_printf("\n");
}

} // anonymous namespace

void cli_frontend::listsamples(const std::vector<std::string> &args)
{
	std::unique_ptr<driver_enumerator> drivlist = matching_systems(m_options, args);
	bool first = true;
	while (drivlist->next())
	{
		device_t &root = drivlist->config()->root_device();
		device_type_iterator<samples_device> samples(root);
		// A system without sample devices is passed over in silence, and first stays as it is, so
		// no stray blank line appears before the next one.
		if (samples.begin() == samples.end())
			continue;
		if (!first)
			osd_printf_info("\n");
		first = false;
		osd_printf_info("Samples required for driver \"%s\".\n", drivlist->driver().name);
		for (samples_device &device : samples)
		{
			// The list may be null, which prints nothing, and otherwise ends at a null pointer.
			const char *const *const names = device.sample_names();
			// a first name beginning with '*' names the shared set, not a sample
			for (const char *const *name = names; name && *name; ++name)
			{
				if ((name != names) || (**name != '*'))
					osd_printf_info("%s\n", *name);
			}
		}
	}
}

void cli_frontend::listdevices(const std::vector<std::string> &args)
{
	std::unique_ptr<driver_enumerator> drivlist = matching_systems(m_options, args);
	bool first = true;
	while (drivlist->next())
	{
		if (!first)
			cli_printf("\n");
		first = false;
		cli_printf("Driver %s (%s):\n", drivlist->driver().name, drivlist->driver().type.fullname());

		// The devices are gathered as pointers because the iterator yields them in its own order,
		// and sorting needs an array. They are used only within this turn of the loop, while the
		// system's configuration is current.
		std::vector<device_t *> devices;
		for (device_t &device : device_iterator(drivlist->config()->root_device()))
			devices.push_back(&device);
		std::stable_sort(devices.begin(), devices.end(), [] (const device_t *a, const device_t *b) { return tag_sorts_before(a->tag(), b->tag()); });

		for (const device_t *const device : devices)
		{
			const char *tag = device->tag();
			// Dropping the leading colon leaves the root device, tagged ":", with an empty text,
			// which is how it is recognised below.
			if (*tag == ':')
				++tag;
			int depth = 0;
			const char *name = "<root>";
			if (*tag)
			{
				// Depth is one more than the colons left. For ":a:b" the text is "a:b", so the
				// depth is 2 and the name shown is "b".
				depth = 1 + int(std::count(tag, tag + std::strlen(tag), ':'));
				const char *const colon = std::strrchr(tag, ':');
				name = colon ? colon + 1 : tag;
			}
			// The indent and the name field share 30 columns, so the device names line up: depth 2
			// gives 4 blanks and a field of 26. The line is left open for the clock.
			cli_printf("   %*s%-*s %s", 2 * depth, "", 30 - 2 * depth, name, device->name());
			print_clock(device->clock());
		}
	}
}

void cli_frontend::listslots(const std::vector<std::string> &args)
{
	const std::string header = util::string_format("%-16s %-16s %-16s %s\n", "SYSTEM", "SLOT NAME", "SLOT OPTIONS", "SLOT DEVICE NAME")
			+ util::string_format("%s %s %s %s\n", std::string(16, '-'), std::string(16, '-'), std::string(16, '-'), std::string(28, '-'));
	list_each_system(m_options, args, header, [] (const driver_enumerator &drivlist)
	{
		bool first = true;
		for (device_slot_interface &slot : device_interface_iterator<device_slot_interface>(drivlist.config()->root_device()))
		{
			// Fixed slots offer the user no choice. A system with no other kind prints nothing
			// here and is reported as "(none)".
			if (slot.fixed())
				continue;
			std::vector<const device_slot_interface::slot_option *> options;
			for (const auto &entry : slot.option_list())
			{
				if (entry.second->selectable())
					options.push_back(entry.second.get());
			}
			// Sorting by name makes the listing independent of the order in which the slot keeps
			// its options.
			std::sort(options.begin(), options.end(), [] (const auto *a, const auto *b) { return std::strcmp(a->name(), b->name()) < 0; });

			// The system's name appears on its first row alone. Adding 1 to the tag steps over the
			// leading colon.
			cli_printf("%-16s %-16s ", first ? drivlist.driver().name : "", slot.device().tag() + 1);
			first = false;
			if (options.empty())
				cli_printf("%-16s %s\n", "[none]", "No options available");
			for (std::size_t index = 0; index < options.size(); ++index)
			{
				// The first option completes the row begun above. Later ones start a row of their
				// own, indented by 34 columns: two fields of 16, each with a blank after it.
				if (index == 0)
					cli_printf("%-16s %s\n", options[index]->name(), options[index]->devtype().fullname());
				else
					cli_printf("%-34s%-16s %s\n", "", options[index]->name(), options[index]->devtype().fullname());
			}
			cli_printf("\n");
		}
		return !first;
	});
}

void cli_frontend::listmedia(const std::vector<std::string> &args)
{
	const std::string header = util::string_format("%-16s %-16s %-10s %s\n", "SYSTEM", "MEDIA NAME", "(brief)", "IMAGE FILE EXTENSIONS SUPPORTED")
			+ util::string_format("%s %s-%s %s\n", std::string(16, '-'), std::string(16, '-'), std::string(10, '-'), std::string(31, '-'));
	list_each_system(m_options, args, header, [] (const driver_enumerator &drivlist)
	{
		bool first = true;
		for (device_image_interface &image : device_interface_iterator<device_image_interface>(drivlist.config()->root_device()))
		{
			if (!image.user_loadable())
				continue;
			// The parentheses are joined to the name first, so that the padding to ten columns
			// falls outside them.
			const std::string brief = util::string_format("(%s)", image.brief_instance_name());
			cli_printf("%-16s %-16s %-10s ", first ? drivlist.driver().name : "", image.instance_name().c_str(), brief.c_str());
			first = false;

			// every piece between commas, an empty one too
			std::string_view rest(image.file_extensions() ? image.file_extensions() : "");
			for (;;)
			{
				// For "bin,rom" the first turn prints "bin" and removes four characters, and the
				// second finds no comma, prints "rom" and stops. Without a comma, substr takes the
				// whole rest. A missing extension list becomes one empty piece, printed as a lone
				// dot with padding.
				const std::size_t comma = rest.find(',');
				const std::string piece(rest.substr(0, comma));
				cli_printf(".%-5s", piece.c_str());
				if (comma == std::string_view::npos)
					break;
				rest.remove_prefix(comma + 1);
			}
			cli_printf("\n");
		}
		return !first;
	});
}

// Written before the software lists when "dtd" is on.
const char cli_frontend::s_softlist_xml_dtd[] =
		"<?xml version=\"1.0\"?>\n"
		"<!DOCTYPE softwarelists [\n"
		"<!ELEMENT softwarelists (softwarelist*)>\n"
		"\t<!ELEMENT softwarelist (software+)>\n"
		"\t\t<!ATTLIST softwarelist name CDATA #REQUIRED>\n"
		"\t\t<!ATTLIST softwarelist description CDATA #IMPLIED>\n"
		"\t\t<!ELEMENT software (description, year, publisher, info*, sharedfeat*, part*)>\n"
		"\t\t\t<!ATTLIST software name CDATA #REQUIRED>\n"
		"\t\t\t<!ATTLIST software cloneof CDATA #IMPLIED>\n"
		"\t\t\t<!ATTLIST software supported (yes|partial|no) \"yes\">\n"
		"\t\t\t<!ELEMENT description (#PCDATA)>\n"
		"\t\t\t<!ELEMENT year (#PCDATA)>\n"
		"\t\t\t<!ELEMENT publisher (#PCDATA)>\n"
		"\t\t\t<!ELEMENT info EMPTY>\n"
		"\t\t\t\t<!ATTLIST info name CDATA #REQUIRED>\n"
		"\t\t\t\t<!ATTLIST info value CDATA #IMPLIED>\n"
		"\t\t\t<!ELEMENT sharedfeat EMPTY>\n"
		"\t\t\t\t<!ATTLIST sharedfeat name CDATA #REQUIRED>\n"
		"\t\t\t\t<!ATTLIST sharedfeat value CDATA #IMPLIED>\n"
		"\t\t\t<!ELEMENT part (feature*, dataarea*, diskarea*, dipswitch*)>\n"
		"\t\t\t\t<!ATTLIST part name CDATA #REQUIRED>\n"
		"\t\t\t\t<!ATTLIST part interface CDATA #REQUIRED>\n"
		"\t\t\t\t<!ELEMENT feature EMPTY>\n"
		"\t\t\t\t\t<!ATTLIST feature name CDATA #REQUIRED>\n"
		"\t\t\t\t\t<!ATTLIST feature value CDATA #IMPLIED>\n"
		"\t\t\t\t<!ELEMENT dataarea (rom*)>\n"
		"\t\t\t\t\t<!ATTLIST dataarea name CDATA #REQUIRED>\n"
		"\t\t\t\t\t<!ATTLIST dataarea size CDATA #REQUIRED>\n"
		"\t\t\t\t\t<!ATTLIST dataarea databits (8|16|32|64) \"8\">\n"
		"\t\t\t\t\t<!ATTLIST dataarea endian (big|little) \"little\">\n"
		"\t\t\t\t\t<!ELEMENT rom EMPTY>\n"
		"\t\t\t\t\t\t<!ATTLIST rom name CDATA #IMPLIED>\n"
		"\t\t\t\t\t\t<!ATTLIST rom size CDATA #IMPLIED>\n"
		"\t\t\t\t\t\t<!ATTLIST rom length CDATA #IMPLIED>\n"
		"\t\t\t\t\t\t<!ATTLIST rom crc CDATA #IMPLIED>\n"
		"\t\t\t\t\t\t<!ATTLIST rom sha1 CDATA #IMPLIED>\n"
		"\t\t\t\t\t\t<!ATTLIST rom offset CDATA #IMPLIED>\n"
		"\t\t\t\t\t\t<!ATTLIST rom value CDATA #IMPLIED>\n"
		"\t\t\t\t\t\t<!ATTLIST rom status (baddump|nodump|good) \"good\">\n"
		"\t\t\t\t\t\t<!ATTLIST rom loadflag (load16_byte|load16_word|load16_word_swap|load32_byte|load32_word|load32_word_swap|load32_dword|load64_word|load64_word_swap|reload|fill|continue|reload_plain) #IMPLIED>\n"
		"\t\t\t\t<!ELEMENT diskarea (disk*)>\n"
		"\t\t\t\t\t<!ATTLIST diskarea name CDATA #REQUIRED>\n"
		"\t\t\t\t\t<!ELEMENT disk EMPTY>\n"
		"\t\t\t\t\t\t<!ATTLIST disk name CDATA #REQUIRED>\n"
		"\t\t\t\t\t\t<!ATTLIST disk sha1 CDATA #IMPLIED>\n"
		"\t\t\t\t\t\t<!ATTLIST disk status (baddump|nodump|good) \"good\">\n"
		"\t\t\t\t\t\t<!ATTLIST disk writeable (yes|no) \"no\">\n"
		"\t\t\t\t<!ELEMENT dipswitch (dipvalue*)>\n"
		"\t\t\t\t\t<!ATTLIST dipswitch name CDATA #REQUIRED>\n"
		"\t\t\t\t\t<!ATTLIST dipswitch tag CDATA #REQUIRED>\n"
		"\t\t\t\t\t<!ATTLIST dipswitch mask CDATA #REQUIRED>\n"
		"\t\t\t\t\t<!ELEMENT dipvalue EMPTY>\n"
		"\t\t\t\t\t\t<!ATTLIST dipvalue name CDATA #REQUIRED>\n"
		"\t\t\t\t\t\t<!ATTLIST dipvalue value CDATA #REQUIRED>\n"
		"\t\t\t\t\t\t<!ATTLIST dipvalue default (yes|no) \"no\">\n"
		"]>\n"
		"\n";

// Each escaped text is written before the next is made: the escaper keeps
// its result in one buffer. "load32_dword" and "load64_word(_swap)" are
// written as the entry's layout asks, although the list parser reads them
// back as plain loads.
void cli_frontend::output_single_softlist(std::ostream &out, software_list_device &swlistdev)
{
	out << "\t<softwarelist name=\"" << swlistdev.list_name() << "\" description=\"" << escaped(swlistdev.description()) << "\">\n";
	for (const software_info &swinfo : swlistdev.items())
	{
		out << "\t\t<software name=\"" << escaped(swinfo.short_name()) << '"';
		if (!swinfo.parent().empty())
			out << " cloneof=\"" << escaped(swinfo.parent()) << '"';
		// Full support is the default in the document type, so the attribute is written only for
		// the other two states.
		if (swinfo.supported() == SUPPORT_PARTIAL)
			out << " supported=\"partial\"";
		else if (swinfo.supported() == SUPPORT_NO)
			out << " supported=\"no\"";
		out << ">\n";
		out << "\t\t\t<description>" << escaped(swinfo.long_name()) << "</description>\n";
		out << "\t\t\t<year>" << escaped(swinfo.year()) << "</year>\n";
		out << "\t\t\t<publisher>" << escaped(swinfo.publisher()) << "</publisher>\n";
		// names from the list file are escaped too, so that no name breaks the document
		for (const feature_list_item &flist : swinfo.info())
		{
			out << "\t\t\t<info name=\"" << escaped(flist.name()) << '"';
			out << " value=\"" << escaped(flist.value()) << "\"/>\n";
		}

		for (const software_part &part : swinfo.parts())
		{
			out << "\t\t\t<part name=\"" << escaped(part.name()) << '"';
			if (!part.interface().empty())
				out << " interface=\"" << escaped(part.interface()) << '"';
			out << ">\n";
			for (const feature_list_item &flist : part.features())
			{
				out << "\t\t\t\t<feature name=\"" << escaped(flist.name()) << '"';
				out << " value=\"" << escaped(flist.value()) << "\" />\n";
			}

			// front() must not be called on an empty vector, so a part without ROM entries is
			// closed here and the region walk is skipped.
			if (part.rom_entries().empty())
			{
				out << "\t\t\t</part>\n";
				continue;
			}
			for (const rom_entry *region = &part.rom_entries().front(); region; region = rom_next_region(region))
			{
				const bool is_disk = (region->flags() & REGION_DISK_DATA) != 0;
				if (is_disk)
					out << "\t\t\t\t<diskarea name=\"" << escaped(region->name()) << "\">\n";
				else
					out << "\t\t\t\t<dataarea name=\"" << escaped(region->name()) << "\" size=\"" << region->length() << "\">\n";

				// Stepping entry by entry, not file by file, also meets the reload and fill
				// entries that follow a file. The walk has to stop by itself at the next region, a
				// parameter or the end marker. Types not handled below are passed over without
				// output.
				for (const rom_entry *rom = rom_first_file(region); rom; ++rom)
				{
					const u32 type = rom->type();
					if ((type == ROMENTRYTYPE_REGION) || (type == ROMENTRYTYPE_END) || (type == ROMENTRYTYPE_PARAMETER))
						break;
					if (type == ROMENTRYTYPE_LOAD)
					{
						if (is_disk)
							out << "\t\t\t\t\t<disk name=\"" << escaped(rom->name()) << '"';
						else
							out << "\t\t\t\t\t<rom name=\"" << escaped(rom->name()) << "\" size=\"" << rom_file_size(rom) << '"';
						const util::hash_collection hashes(rom->hashdata().c_str());
						// An entry with no known dump carries the status in place of its hashes.
						if (hashes.flag(util::hash_collection::FLAG_NO_DUMP))
							out << " status=\"nodump\"";
						else
							out << ' ' << hashes.attribute_string();
						if (is_disk)
							out << " writeable=\"" << ((rom->flags() & DISK_READONLY) ? "no" : "yes") << '"';
						if (const char *const loadflag = softlist_load_flag(rom->flags()))
							out << " loadflag=\"" << loadflag << '"';
						out << "/>\n";
					}
					else if (type == ROMENTRYTYPE_RELOAD)
					{
						// Reloads and fills have no name or hashes of their own, so size, offset
						// and flag are all that is written.
						util::stream_format(out, "\t\t\t\t\t<rom size=\"%d\" offset=\"0x%x\" loadflag=\"reload\" />\n", rom->length(), rom->offset());
					}
					else if (type == ROMENTRYTYPE_FILL)
					{
						util::stream_format(out, "\t\t\t\t\t<rom size=\"%d\" offset=\"0x%x\" loadflag=\"fill\" />\n", rom->length(), rom->offset());
					}
				}
				out << (is_disk ? "\t\t\t\t</diskarea>\n" : "\t\t\t\t</dataarea>\n");
			}
			out << "\t\t\t</part>\n";
		}
		out << "\t\t</software>\n";
	}
	out << "\t</softwarelist>\n";
}

namespace {

// One list written at most once per run, and only when it holds items; the
// document type and the root element come before the first.
class softlist_writer
{
public:
	softlist_writer(std::ostream &out, bool dtd) : m_out(out), m_dtd(dtd) { }

	// the closing element, or the line saying that nothing was written
	void finish(const char *nothing_found)
	{
		// Pushes out the lists already streamed before cli_printf may write. Call this once, after
		// the last offer: it closes the root element, or prints the given message if none was
		// opened.
		m_out.flush();
		if (m_first)
			cli_printf("%s", nothing_found);
		else
			m_out << "</softwarelists>\n" << std::flush;
	}

	void offer(software_list_device &swlistdev)
	{
		// The name is recorded before the list is examined, so an empty list is also dismissed at
		// once when another system offers it again.
		if (!m_seen.insert(swlistdev.list_name()).second)
			return;
		// The document type asks for at least one software element in each list, so an empty list
		// may not be written.
		if (swlistdev.items().empty())
			return;
		// Opening the document waits until here, where content is certain to follow. A run that
		// finds no list therefore produces no XML at all.
		if (m_first)
		{
			if (m_dtd)
				m_out << cli_frontend::softlist_xml_dtd();
			m_out << "<softwarelists>\n";
			m_first = false;
		}
		cli_frontend::output_single_softlist(m_out, swlistdev);
	}

private:
	std::ostream &m_out;
	bool m_dtd;
	// True until the root element has been written; finish uses it to tell whether there is one to
	// close.
	bool m_first = true;
	// Names of the lists offered so far, whether or not they were written.
	std::unordered_set<std::string> m_seen;
};

} // anonymous namespace

// The patterns select systems and device types here, not lists. Many of these may share a list,
// and the writer reduces them to one copy of each.
void cli_frontend::listsoftware(const std::vector<std::string> &args)
{
	softlist_writer writer(std::cout, m_options.int_value("dtd") != 0);
	for_each_match_root(m_options, args,
			[&writer] (device_t &root, const char *, bool)
			{
				for (software_list_device &swlistdev : device_type_iterator<software_list_device>(root))
					writer.offer(swlistdev);
			});
	writer.finish("No software lists found for this system\n");
}

// The argument names software lists, not systems. A list may belong to any system or device type,
// so all of them are walked and each list found is compared with the pattern.
void cli_frontend::getsoftlist(const std::vector<std::string> &args)
{
	const std::string pattern = args.empty() ? std::string("*") : args[0];
	softlist_writer writer(std::cout, m_options.int_value("dtd") != 0);
	bool named = false;
	const auto offer_matching = [&pattern, &writer, &named] (device_t &root)
	{
		for (software_list_device &swlistdev : device_type_iterator<software_list_device>(root))
		{
			// a list device made alone has no list of its own, and no name
			if (!swlistdev.list_name().empty() && !core_strwildcmp(pattern.c_str(), swlistdev.list_name().c_str()))
			{
				// Set before the offer, so a list that exists but is empty, or was written
				// earlier, still counts as found.
				named = true;
				writer.offer(swlistdev);
			}
		}
	};

	// The devices examined below are placed in this one configuration in turn. The enumerator has
	// no pattern, so it visits every system.
	machine_config config(placeholder_system(), m_options);
	driver_enumerator drivlist(m_options);
	while (drivlist.next())
		offer_matching(drivlist.config()->root_device());
	for (const device_type_record &type : registered_device_types)
		with_temporary_device(config, type, offer_matching);

	// The output is finished before the failure is noted. The failure goes into the stored result
	// and is not thrown, so the message above remains the only one this verb prints.
	writer.finish("No such software lists found\n");
	// a list asked for by name that no system has is a failed search
	if (!args.empty() && !cli_pattern_wild(args[0]) && !named)
		m_result = EMU_ERR_NO_SUCH_SYSTEM;
}

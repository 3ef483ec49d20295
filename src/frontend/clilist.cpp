// The listing verbs: systems and device types as text, and the XML
// description on standard output.
#include "clifront.h"

#include "infoxml.h"

#include "device.h"
#include "drivenum.h"
#include "emucore.h"
#include "emuopts.h"
#include "gamedrv.h"

#include "osdcore.h"

#include "corefile.h"
#include "corestr.h"

#include <cstring>
#include <functional>
#include <iostream>

namespace {

using device_type_record = emu::detail::device_type_impl_base;

// Every system, then every device type, whose short name a pattern matches;
// a single plain name stops at its first hit. The first pattern that matched
// nothing is reported once the rest is listed.
void for_each_match(emu_options &options, const std::vector<std::string> &args,
		const std::function<void (const game_driver &system, bool first)> &system_action,
		const std::function<void (const device_type_record &type, bool first)> &device_action)
{
	const bool wild = (args.size() != 1) || core_iswildstr(args[0].c_str());
	std::vector<bool> matched(args.size(), false);
	const auto included = [&args, &matched] (const char *name)
	{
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

	for (std::size_t index = 0; index < args.size(); ++index)
	{
		if (!matched[index])
			throw emu_fatalerror(EMU_ERR_NO_SUCH_SYSTEM, util::make_format_argument_pack("No matching systems found for '%s'", args[index]));
	}
}

const char *pattern_of(const std::vector<std::string> &args)
{
	return args.empty() ? nullptr : args[0].c_str();
}

// the text a failed search names: a missing pattern is the empty one
const char *pattern_text(const char *pattern)
{
	return pattern ? pattern : "";
}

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

void cli_frontend::listclones(const std::vector<std::string> &args)
{
	const char *const pattern = pattern_of(args);
	driver_enumerator drivlist(m_options, pattern);
	const int original_count = drivlist.count();

	// a system whose parent matches is listed too
	while (drivlist.next_excluded())
	{
		const game_driver *const parent = clone_parent_of(drivlist.driver());
		if (parent && driver_list::matches(pattern, parent->name))
			drivlist.include(drivlist.current());
	}

	bool any_clone = false;
	for (drivlist.reset(); !any_clone && drivlist.next(); )
		any_clone = clone_parent_of(drivlist.driver()) != nullptr;
	if (!any_clone)
	{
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
		if (const game_driver *const parent = parent_of(system))
			osd_printf_info("%-20s %-16s %s\n", source, system.name, parent->name);
		else
			osd_printf_info("%-20s %s\n", source, system.name);
	}
}

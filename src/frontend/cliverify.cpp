// The verification verbs and the identification verb: the media the systems,
// device types and software lists of the build need, checked against the
// media paths without running anything.
#include "clifront.h"

#include "audit.h"
#include "mediaident.h"

#include "device/device.h"
#include "device/gamedrv.h"
#include "device/mconfig.h"
#include "emucore.h"
#include "machine/drivenum.h"
#include "machine/emuopts.h"
#include "machine/fileio.h"
#include "media/softlist_dev.h"

#include "osdcore.h"

#include "archive.h"
#include "corestr.h"
#include "strformat.h"
#include "vecstream.h"

#include "vexoopts.h"

#include <algorithm>
#include <functional>

#include <unordered_set>

namespace {

struct set_counts
{
	// Sets printed as good, best available or needing nothing. The verbs report good plus bad as
	// the number found, so missing sets stay out of every printed total.
	unsigned good = 0;
	unsigned bad = 0;
	unsigned missing = 0;
};

// One set's report and result line; sets not found are only counted.
void print_summary(const media_auditor &auditor, media_auditor::summary summary, bool show_none_needed,
		const char *kind, const char *name, const char *parent, set_counts &counts, util::ovectorstream &buffer)
{
	// Tested before any output, so a set that was not found leaves no line of its own. The verb
	// decides afterwards from the count whether that amounts to an error.
	if (summary == media_auditor::SUMMARY_NOT_FOUND)
	{
		++counts.missing;
		return;
	}
	// Such a set leaves no trace in the counts either, which is how verifyroms and verifysamples
	// can later tell "needs nothing" from "not found".
	if ((summary == media_auditor::SUMMARY_NONE_NEEDED) && !show_none_needed)
		return;

	// One stream serves all sets of a verb, so its state flags and its contents are both reset
	// here; otherwise this report would follow the text of the previous one.
	buffer.clear();
	buffer.vec(std::vector<char>());
	auditor.summarize(name, &buffer);
	// The terminator makes the vector readable as a C string, and it also guarantees one element,
	// so that taking element 0 below holds even for an empty report.
	buffer.put('\0');
	osd_printf_info("%s", &buffer.vec()[0]);

	osd_printf_info("%sset %s ", kind, name);
	if (parent)
		osd_printf_info("[%s] ", parent);

	switch (summary)
	{
	case media_auditor::SUMMARY_GOOD:
		osd_printf_info("is good\n");
		++counts.good;
		break;

	// SUMMARY_NONE_NEEDED gets this far only when the caller asked to see it, as verifyroms does
	// for systems. It then counts as good, so a system without ROMs raises the number of sets
	// found.
	case media_auditor::SUMMARY_NONE_NEEDED:
	case media_auditor::SUMMARY_BEST_AVAILABLE:
		osd_printf_info("is best available\n");
		++counts.good;
		break;

	case media_auditor::SUMMARY_BAD:
		osd_printf_info("is bad\n");
		++counts.bad;
		break;

	default:
		osd_printf_error("has unknown status (%u)\n", unsigned(summary));
		break;
	}
}

// Audits and prints every item of each software list with items the filter
// takes, a list met before skipped; gives the number of lists verified.
unsigned verify_lists(driver_enumerator &drivlist, const std::function<bool (const software_list_device &swlist)> &take,
		media_auditor &auditor, set_counts &counts, util::ovectorstream &buffer)
{
	std::unordered_set<std::string> verified;
	unsigned lists = 0;
	while (drivlist.next())
	{
		for (software_list_device &swlist : device_type_iterator<software_list_device>(drivlist.config()->root_device()))
		{
			// The filter is asked first, so that a refused list does not use up its name. If one
			// system has a list as compatible and a later one has it as original, verifysoftware
			// passes over the first and still audits the second.
			if (!take(swlist) || !verified.insert(swlist.list_name()).second)
				continue;
			const std::list<software_info> &items = swlist.items();
			// An empty list is remembered but not counted, so a result of zero means that no list
			// with items was taken.
			if (items.empty())
				continue;
			++lists;
			for (const software_info &item : items)
			{
				const media_auditor::summary summary = auditor.audit_software(swlist, item, util::hash_collection::HASH_TYPES_CRC);
				const std::string name = util::string_format("%s:%s", swlist.list_name(), item.short_name());
				print_summary(auditor, summary, false, "rom", name.c_str(), nullptr, counts, buffer);
			}
		}
	}
	return lists;
}

// the totals of the two software verbs; their success and failure texts differ
void software_result(const set_counts &counts, unsigned lists, const std::string &empty_message)
{
	// One bad set decides the outcome, however many are good: 7 good and 2 bad in 3 lists end in
	// an error reading "9 romsets found in 3 software lists, 7 were OK." Missing items do not
	// change the result.
	if (counts.bad)
		throw emu_fatalerror(EMU_ERR_MISSING_FILES, util::make_format_argument_pack("%u romsets found in %u software lists, %u were OK.\n", counts.good + counts.bad, lists, counts.good));
	if (counts.good)
	{
		osd_printf_info("%u romsets found in %u software lists, %u romsets were OK.\n", counts.good, lists, counts.good);
		return;
	}
	// The message holds the user's pattern, so it is passed as an argument and not as the format;
	// a percent sign in it is then printed as it stands.
	throw emu_fatalerror(EMU_ERR_MISSING_FILES, util::make_format_argument_pack("%s", empty_message));
}

} // anonymous namespace


void cli_frontend::verifyroms(const std::vector<std::string> &args)
{
	const bool wild = cli_patterns_wild(args);
	std::vector<bool> matched(args.size(), false);
	unsigned matches = 0;
	// Tells whether a name is wanted and notes which patterns wanted it. The loop goes on after a
	// hit so that every pattern the name fits is marked. A name that fits two patterns raises
	// matches by two, which does no harm as matches is only compared with zero.
	const auto included = [&args, &matched, &matches] (const char *name)
	{
		if (args.empty())
		{
			++matches;
			return true;
		}
		bool result = false;
		for (std::size_t index = 0; index < args.size(); ++index)
		{
			if (!core_strwildcmp(args[index].c_str(), name))
			{
				++matches;
				matched[index] = true;
				result = true;
			}
		}
		return result;
	};

	driver_enumerator drivlist(m_options);
	media_auditor auditor(drivlist);
	util::ovectorstream buffer;
	set_counts counts;

	while (drivlist.next())
	{
		if (!included(drivlist.driver().name))
			continue;
		const media_auditor::summary summary = auditor.audit_media(util::hash_collection::HASH_TYPES_CRC);
		const int parent = driver_list::find(drivlist.driver().parent);
		print_summary(auditor, summary, true, "rom", drivlist.driver().name,
				(parent >= 0) ? driver_list::driver(std::size_t(parent)).name : nullptr, counts, buffer);
		if (!wild)
			break;
	}

	// Device types are searched for a wildcard, or when no system had the name. A plain name that
	// belongs to a system therefore never reaches them, while the plain short name of a device
	// does.
	if (wild || !matches)
	{
		const int empty = driver_list::find("___empty");
		if (empty < 0)
			throw emu_fatalerror("The empty system is not in this build\n");
		machine_config config(driver_list::driver(std::size_t(empty)), m_options);
		for (const emu::detail::device_type_impl_base &type : registered_device_types)
		{
			if (!included(type.shortname()))
				continue;
			// A device type can be audited only as a device of some configuration, so each is
			// added to the empty system under "_tmp" and removed again before the next takes that
			// tag. The pointer ends with the removal, so the audit and its summary come in
			// between, and the break for a plain name comes after it.
			device_t *device;
			{
				const machine_config::token tok(config.begin_configuration(config.root_device()));
				device = &config.device_add("_tmp", type, 0);
			}
			const media_auditor::summary summary = auditor.audit_device(*device, util::hash_collection::HASH_TYPES_CRC);
			print_summary(auditor, summary, false, "rom", type.shortname(), nullptr, counts, buffer);
			{
				const machine_config::token tok(config.begin_configuration(config.root_device()));
				config.device_remove("_tmp");
			}
			if (!wild)
				break;
		}
	}

	util::archive_file::cache_clear();

	// a folder of the search that is not there explains sets not found
	std::string const rompath = m_options.media_path();
	std::string const folders = describe_search_folders(rompath);
	if (folders.find(" (no such folder)") != std::string::npos)
		osd_printf_error("Folders searched (rompath): %s\n", folders);

	// Without arguments the vector is empty and this is true, which is why the test below also
	// asks for exactly one argument.
	bool const all_matched = std::find(matched.begin(), matched.end(), false) == matched.end();
	// The one pattern matched something, yet nothing was good or bad. Either its sets were not
	// found, or they need no ROMs, as with a device type whose summary print_summary passed over.
	if (all_matched && (args.size() == 1) && matches && !counts.good && !counts.bad)
	{
		if (counts.missing)
			throw emu_fatalerror(EMU_ERR_MISSING_FILES, util::make_format_argument_pack("romset \"%s\" not found!\n", args[0]));
		throw emu_fatalerror(EMU_ERR_MISSING_FILES, util::make_format_argument_pack("romset \"%s\" has no roms!\n", args[0]));
	}

	// the totals go to standard output whatever the result, the status says it
	osd_printf_info("%u romsets found, %u were OK.\n", counts.good + counts.bad, counts.good);
	for (std::size_t index = 0; index < args.size(); ++index)
	{
		if (!matched[index])
			throw emu_fatalerror(EMU_ERR_NO_SUCH_SYSTEM, util::make_format_argument_pack("No matching systems found for '%s'", args[index]));
	}
	// The result is stored and not thrown, as the totals have been printed already. Search folders
	// that are all missing fail the verb even without a bad set.
	if (counts.bad || search_folders_all_missing(rompath))
		m_result = EMU_ERR_MISSING_FILES;
}

void cli_frontend::verifysamples(const std::vector<std::string> &args)
{
	const std::string pattern = args.empty() ? "*" : args[0];
	driver_enumerator drivlist(m_options, pattern.c_str());
	media_auditor auditor(drivlist);
	util::ovectorstream buffer;
	set_counts counts;
	const int systems = drivlist.count();

	while (drivlist.next())
	{
		const media_auditor::summary summary = auditor.audit_samples();
		const int parent = driver_list::find(drivlist.driver().parent);
		print_summary(auditor, summary, false, "sample", drivlist.driver().name,
				(parent >= 0) ? driver_list::driver(std::size_t(parent)).name : nullptr, counts, buffer);
	}

	util::archive_file::cache_clear();

	if (!systems)
		throw emu_fatalerror(EMU_ERR_NO_SUCH_SYSTEM, util::make_format_argument_pack("No matching systems found for '%s'", pattern));
	// The order of these tests is the rank of the outcomes: bad, good, missing, not required. With
	// none bad or good and 3 missing the pattern is "not found"; with all three at zero no
	// matching system uses samples.
	if (counts.bad)
		throw emu_fatalerror(EMU_ERR_MISSING_FILES, util::make_format_argument_pack("%u samplesets found, %u were OK.\n", counts.good + counts.bad, counts.good));
	if (counts.good)
	{
		osd_printf_info("%u samplesets found, %u were OK.\n", counts.good, counts.good);
		return;
	}
	if (counts.missing)
		throw emu_fatalerror(EMU_ERR_MISSING_FILES, util::make_format_argument_pack("sampleset \"%s\" not found!\n", pattern));
	throw emu_fatalerror(EMU_ERR_MISSING_FILES, util::make_format_argument_pack("sampleset \"%s\" not required!\n", pattern));
}

void cli_frontend::verifysoftware(const std::vector<std::string> &args)
{
	const std::string pattern = args.empty() ? "*" : args[0];
	driver_enumerator drivlist(m_options, pattern.c_str());
	if (!drivlist.count())
		throw emu_fatalerror(EMU_ERR_NO_SUCH_SYSTEM, util::make_format_argument_pack("No matching systems found for '%s'", pattern));

	media_auditor auditor(drivlist);
	util::ovectorstream buffer;
	set_counts counts;
	// Lists marked compatible are refused here, so a system answers for the lists it declares as
	// its own originals.
	const unsigned lists = verify_lists(drivlist,
			[] (const software_list_device &swlist) { return swlist.list_type() == softlist_type::LIST_ORIGINAL; },
			auditor, counts, buffer);

	util::archive_file::cache_clear();

	software_result(counts, lists, util::string_format("romset \"%s\" has no software entries defined!\n", pattern));
}

void cli_frontend::verifysoftlist(const std::vector<std::string> &args)
{
	const std::string pattern = args.empty() ? "*" : args[0];
	// The pattern names lists and not systems, so the enumerator gets no filter and the lists of
	// all systems are looked through.
	driver_enumerator drivlist(m_options);
	media_auditor auditor(drivlist);
	util::ovectorstream buffer;
	set_counts counts;
	const unsigned lists = verify_lists(drivlist,
			[&pattern] (const software_list_device &swlist) { return !core_strwildcmp(pattern.c_str(), swlist.list_name().c_str()); },
			auditor, counts, buffer);

	util::archive_file::cache_clear();

	if (!lists)
		throw emu_fatalerror(EMU_ERR_NO_SUCH_SYSTEM, util::make_format_argument_pack("No matching software lists found for '%s'", pattern));
	software_result(counts, lists, util::string_format("no romsets found for software list \"%s\"!\n", pattern));
}

void cli_frontend::romident(const std::vector<std::string> &args)
{
	// The identifier works on a fresh option set that takes over the media path alone; the other
	// settings of this run do not reach it.
	emu_options options;
	options.set_value(OPTION_MEDIAPATH, m_options.media_path(), vexo_options::PRIORITY_CMDLINE);
	media_identifier ident(options);

	osd_printf_info("Identifying %s....\n", args[0]);
	ident.identify(args[0]);

	// nothing examined is nothing matched, not a full match
	if (ident.total() && (ident.matches() == ident.total()))
		return;
	// All files that are ROMs matched: of 10 files with 3 that are no ROMs, 10 - 3 equals 7
	// matches. Files that are all something else end here too, with 0 matched.
	if (ident.total() && (ident.total() - ident.nonroms() == ident.matches()))
		throw emu_fatalerror(EMU_ERR_IDENT_NONROMS, util::make_format_argument_pack("Out of %d files, %d matched, %d are not roms.\n", ident.total(), ident.matches(), ident.nonroms()));
	if (ident.matches())
		throw emu_fatalerror(EMU_ERR_IDENT_PARTIAL, util::make_format_argument_pack("Out of %d files, %d matched, %d did not match.\n", ident.total(), ident.matches(), ident.total() - ident.matches()));
	throw emu_fatalerror(EMU_ERR_IDENT_NONE, util::make_format_argument_pack("No roms matched.\n"));
}

// The configuration manager.
#include "config.h"

#include "device/gamedrv.h"
#include "drivenum.h"
#include "emucore.h"
#include "emuopts.h"
#include "fileio.h"
#include "machine.h"
#include "replacefile.h"
#include "standin.h"

#include "osdcore.h"
#include "problemtally.h"
#include "unicode.h"
#include "xmlfile.h"

#include "strformat.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace {

// The driver source's file name: after the last '/', else the last '\',
// else the last ':'.
std::string_view source_file_name(const char *path)
{
	std::string_view const source(path ? path : "");
	for (char const separator : { '/', '\\', ':' })
	{
		// A '/' is looked for through the whole path before any '\' is tried, so "a/b\c.cpp" gives
		// "b\c.cpp" and not "c.cpp".
		std::string_view::size_type const pos = source.rfind(separator);
		if (pos != std::string_view::npos)
			return source.substr(pos + 1);
	}
	return source;
}

// The XML writer does not report failed writes: a file cut short is no
// longer a well-formed document with its root. It is read back through its
// own descriptor, so that a save needs no second one.
bool written_whole(emu_file &file)
{
	util::core_file &out = file;
	// The flush must come first, so that the read from the start sees everything written, and a
	// write that fails at this late point is noticed.
	if ((out.flush() != osd_file::error::NONE) || (out.seek(0, SEEK_SET) != 0))
		return false;
	util::xml::file::ptr const root = util::xml::file::read(out, nullptr);
	return root && root->get_child(configuration_manager::ROOT_NAME);
}

} // anonymous namespace

configuration_manager::configuration_manager(running_machine &machine) : m_machine(machine)
{
	emu::standin::note("configuration_manager");
}

configuration_manager::~configuration_manager() = default;

bool configuration_manager::whole_attributes(const util::xml::data_node &node, const char *element, std::initializer_list<const char *> names) const
{
	// Stops at the first bad attribute, so an element gets one warning however many of its
	// attributes are wrong.
	for (const char *name : names)
	{
		std::string const problem = node.attribute_int_problem(name);
		if (problem.empty())
			continue;
		osd_printf_warning("Configuration file %s: line %d: %s %s; it is passed over\n", m_file_being_read, node.get_line(), element, utf8_escaped(problem));
		return false;
	}
	return true;
}

void configuration_manager::config_register(std::string_view name, load_delegate load, save_delegate save)
{
	// Only sections already in the list are called by a load or a save, so a service must register
	// before load_settings to get its settings.
	m_typelist.push_back(config_element{ std::string(name), std::move(load), std::move(save) });
}

bool configuration_manager::load_settings()
{
	emu::standin::note("configuration_manager::load_settings");
	// Every section gets this call with a null node, even when no file exists, and can go back to
	// its defaults here.
	for (const config_element &type : m_typelist)
		type.load(config_type::INIT, nullptr);

	const char *const controller = m_machine.options().ctrlr();
	// The controller file is read before the two user files, so a section that overwrites what it
	// holds ends up with the user's setting. A null or empty option skips this step.
	if (controller && *controller)
	{
		std::string const name = std::string(controller) + ".cfg";
		osd_printf_verbose("Attempting to parse: %s\n", name);
		emu_file file(m_machine.options().ctrlr_path(), OPEN_FLAG_READ);
		osd_file::error const err = file.open(name);
		// A missing file is told apart from other failures so that the message can name the
		// folders searched.
		if (err == osd_file::error::NOT_FOUND)
			throw emu_fatalerror("Could not load controller file %s: not found in the folders \"%s\" (ctrlrpath)", name, m_machine.options().ctrlr_path());
		if (err != osd_file::error::NONE)
			throw emu_fatalerror("Could not load controller file %s", open_failure_text(file));
		std::string problem;
		// load_xml can fail and leave the problem empty: the file is well formed but has no
		// "system" element at all. The fallback text covers that case.
		if (!load_xml(file, config_type::CONTROLLER, &problem))
			throw emu_fatalerror("Could not load controller file %s: %s", file.fullpath(),
					problem.empty() ? std::string("it holds settings for no system, where one for \"default\" or this system is read") : problem);
	}

	// The list belongs to one load. save_file consults it later, so a name left from an earlier
	// load would keep a good file from being written.
	m_unwritable.clear();
	(void)load_user_file("default.cfg", config_type::DEFAULT);
	// The system's file comes after the defaults and so has the last word. Its result alone is
	// returned; that of "default.cfg" is dropped.
	bool const loaded = load_user_file(m_machine.basename() + ".cfg", config_type::SYSTEM);

	// The FINAL calls have no file behind them, so a message made there must not name the last one
	// read.
	m_file_being_read.clear();
	for (const config_element &type : m_typelist)
		type.load(config_type::FINAL, nullptr);
	return loaded;
}

// A file that is there but does not load still holds the user's settings:
// it is said, and never written over.
bool configuration_manager::load_user_file(const std::string &name, config_type which)
{
	emu_file file(m_machine.options().cfg_directory(), OPEN_FLAG_READ);
	osd_file::error const err = file.open(name);
	osd_printf_verbose("Attempting to parse: %s\n", name);
	// A file that does not exist is not put in m_unwritable, so save_settings can create it.
	if (err == osd_file::error::NOT_FOUND)
		return false;
	if (err != osd_file::error::NONE)
	{
		osd_printf_error("Could not read configuration file %s; it is left as it is\n", open_failure_text(file));
		m_unwritable.push_back(name);
		return false;
	}
	// a folder opens, and reads as nothing: it is said as what it is, and kept
	if (std::string const kind = special_file_kind(file.fullpath()); !kind.empty())
	{
		osd_printf_error("Could not read configuration file %s: not a regular file (%s); it is left as it is\n", file.fullpath(), kind);
		m_unwritable.push_back(name);
		return false;
	}

	std::string problem;
	if (load_xml(file, which, &problem))
		return true;
	// No problem text means a well-formed file without any "system" element. It is neither set
	// aside nor marked unwritable, and the next save may replace it.
	if (problem.empty())
		return false;

	// The path is copied while the file is open, as it is needed for the messages and for
	// keep_aside after the close. The close comes before keep_aside because some hosts refuse to
	// rename an open file.
	std::string const path = file.fullpath();
	file.close();
	osd_printf_error("Configuration file %s is damaged: %s\n", path, problem);
	std::string kept;
	// The string "kept" has two uses: the new name on success, the reason on failure.
	if (replacing_file::keep_aside(path, kept))
	{
		osd_printf_error("Kept it as %s; a new %s is written at exit\n", kept, name);
		return false;
	}
	osd_printf_error("Could not keep it aside (%s); it is left as it is and not written\n", kept);
	m_unwritable.push_back(name);
	return false;
}

void configuration_manager::save_settings()
{
	emu::standin::note("configuration_manager::save_settings");
	// The INIT and FINAL calls stand around both files and pass a null node, so a section's save
	// callback has to accept null, as its load callback does.
	for (const config_element &type : m_typelist)
		type.save(config_type::INIT, nullptr);

	save_file("default.cfg", config_type::DEFAULT);
	save_file(m_machine.basename() + ".cfg", config_type::SYSTEM);

	for (const config_element &type : m_typelist)
		type.save(config_type::FINAL, nullptr);
}

void configuration_manager::save_file(const std::string &name, config_type which)
{
	// The match is on the bare name, so the names built in save_settings must stay the same as
	// those in load_settings; otherwise a file marked as unwritable would be written over.
	if (std::find(m_unwritable.begin(), m_unwritable.end(), name) != m_unwritable.end())
		return;
	// Read access is asked for along with write because written_whole reads the new file back
	// through this same handle.
	replacing_file out(m_machine.options().cfg_directory(), OPEN_FLAG_READ | OPEN_FLAG_WRITE | OPEN_FLAG_CREATE | OPEN_FLAG_CREATE_PATHS | OPEN_FLAG_NO_PRELOAD);
	std::string reason;
	if (out.open(name) == osd_file::error::NONE)
	{
		// Library calls do not reset errno, so it is cleared here to keep an older error out of
		// the messages below. save_xml returns false only when a node could not be made, hence
		// ENOMEM when errno is still 0.
		errno = 0;
		if (!save_xml(out.file(), which))
			reason = util::string_format("Error writing %s: %s", out.target(), std::strerror(errno ? errno : ENOMEM));
		else if (!written_whole(out.file()))
			reason = errno
					? util::string_format("Error reading back %s: %s", out.target(), std::strerror(errno))
					: util::string_format("Error writing %s: what was written does not read back whole", out.target());
		else if (out.commit())
			return;
	}
	// Every failure arrives here: open, build, read-back or commit. The build and read-back
	// branches fill in the reason; for the other two the text comes from out.error(), which is
	// also preferred when both exist.
	out.discard();
	osd_printf_warning("Could not write configuration file %s\n", name);
	osd_printf_error("%s\n", out.error().empty() ? reason : out.error());
}

bool configuration_manager::element_applies(const char *name, config_type which) const
{
	const game_driver &system = m_machine.system();
	switch (which)
	{
	case config_type::DEFAULT:
		return !std::strcmp(name, "default");
	case config_type::SYSTEM:
		return !std::strcmp(name, system.name);
	case config_type::CONTROLLER:
		{
			// Besides "default" and the system's own name, a controller element may name the
			// driver's source file: a source of "src/x/foo.cpp" answers to "foo.cpp".
			if (!std::strcmp(name, "default") || !std::strcmp(name, system.name) || (source_file_name(system.type.source()) == name))
				return true;
			// the parent, then the parent's parent
			const game_driver *driver = &system;
			// For a system "c" with parent "b", whose parent is "a", both "b" and "a" are
			// accepted, but a parent of "a" is not. The walk ends early when the list has no such
			// parent. The names are compared with case, although driver_list::find ignores it.
			for (int generation = 0; generation < 2; ++generation)
			{
				int const parent = driver_list::find(driver->parent);
				if (parent < 0)
					return false;
				driver = &driver_list::driver(std::size_t(parent));
				if (!std::strcmp(name, driver->name))
					return true;
			}
			return false;
		}
	default:
		return true;
	}
}

// Has three outcomes its callers tell apart: true when at least one "system" element applied,
// false with a problem text when the file is damaged or meant for another system, and false with
// the text left empty when it has no "system" element.
bool configuration_manager::load_xml(emu_file &file, config_type which, std::string *problem)
{
	util::xml::parse_error parseerr;
	util::xml::parse_options options;
	options.error = &parseerr;
	// Set before the sections run, since whole_attributes names this file in its warnings.
	m_file_being_read = file.fullpath();
	util::xml::file::ptr const root = util::xml::file::read(file, &options);
	if (!root)
	{
		if (problem)
			*problem = util::string_format("line %d: %s", parseerr.error_line, parseerr.error_message ? parseerr.error_message : "out of memory");
		return false;
	}
	const util::xml::data_node *const confignode = root->get_child(ROOT_NAME);
	if (!confignode)
	{
		if (problem)
		{
			const util::xml::data_node *const first = root->get_first_child();
			*problem = first
					? util::string_format("line %d: the root element is <%s>, not <%s>", first->get_line(), utf8_escaped(first->get_name()), ROOT_NAME)
					: std::string("no elements");
		}
		return false;
	}
	const char *const version = confignode->get_attribute_string("version", nullptr);
	// The version must be exactly CONFIG_VERSION. The last test refuses text that is not one whole
	// number, such as "10x", whose leading digits could otherwise pass for 10.
	if (!version || (confignode->get_attribute_int("version", 0) != CONFIG_VERSION) || !confignode->attribute_int_problem("version").empty())
	{
		if (problem)
		{
			*problem = version
					? util::string_format("line %d: version \"%s\", where %d is read", confignode->get_line(), utf8_escaped(version), CONFIG_VERSION)
					: util::string_format("line %d: no version", confignode->get_line());
		}
		return false;
	}

	if (which == config_type::CONTROLLER)
		say_unread_controller_elements(*confignode);

	int count = 0;
	const char *other = nullptr;
	for (const util::xml::data_node *systemnode = confignode->get_child("system"); systemnode; systemnode = systemnode->get_next_sibling("system"))
	{
		if (!element_applies(systemnode->get_attribute_string("name", ""), which))
		{
			// Keeps the first name that did not apply, for the message below if nothing else does.
			other = other ? other : systemnode->get_attribute_string("name", "");
			continue;
		}
		// A section absent from this element is still called, with a null node. When two elements
		// apply, as "default" and the system's own can in a controller file, each section is
		// called once for each, in file order.
		for (const config_element &type : m_typelist)
			type.load(which, systemnode->get_child(type.name.c_str()));
		++count;
	}
	// rewritten, the file would lose the other system's settings
	if (!count && other && problem)
		*problem = util::string_format("it holds settings for \"%s\" only, not for \"%s\"", utf8_escaped(other), (which == config_type::DEFAULT) ? "default" : m_machine.system().name);
	return count != 0;
}

// A controller file sets inputs alone: whatever else it holds is said, as
// no section reads it from there.
void configuration_manager::say_unread_controller_elements(const util::xml::data_node &confignode) const
{
	// The tally decides how many elements get a line of their own; the rest are summed up in one
	// line at the end.
	util::problem_tally tally;
	auto const say = [this, &tally] (const util::xml::data_node &node, const char *where)
	{
		if (tally.count())
		{
			osd_printf_warning("Controller file %s: line %d: <%s>%s is not read from a controller file; it is passed over\n",
					m_file_being_read, node.get_line(), utf8_escaped(node.get_name() ? node.get_name() : ""), where);
		}
	};
	for (const util::xml::data_node *child = confignode.get_first_child(); child; child = child->get_next())
	{
		if (!child->get_name() || std::strcmp(child->get_name(), "system"))
		{
			say(*child, "");
			continue;
		}
		// Elements for other systems are checked too, since this pass does not ask
		// element_applies.
		for (const util::xml::data_node *section = child->get_first_child(); section; section = section->get_next())
			if (!section->get_name() || std::strcmp(section->get_name(), CONTROLLER_SECTION))
				say(*section, util::string_format(" in <system name=\"%s\">", utf8_escaped(child->get_attribute_string("name", ""))).c_str());
	}
	if (tally.unsaid())
		osd_printf_warning("Controller file %s: %u more elements not read, not shown\n", m_file_being_read, tally.unsaid());
}

bool configuration_manager::save_xml(emu_file &file, config_type which)
{
	util::xml::file::ptr const root = util::xml::file::create();
	if (!root)
		return false;
	util::xml::data_node *const confignode = root->add_child(ROOT_NAME, nullptr);
	if (!confignode)
		return false;
	confignode->set_attribute_int("version", CONFIG_VERSION);
	util::xml::data_node *const systemnode = confignode->add_child("system", nullptr);
	if (!systemnode)
		return false;
	// This has to be the name element_applies looks for, or the file would not load again.
	systemnode->set_attribute("name", (which == config_type::DEFAULT) ? "default" : m_machine.system().name);

	for (const config_element &type : m_typelist)
	{
		util::xml::data_node *const curnode = systemnode->add_child(type.name.c_str(), nullptr);
		if (!curnode)
			return false;
		// Each section gets a fresh node to fill. The bookkeeping manager, for one, adds nothing
		// for "default.cfg", so its "counters" node is taken out again below.
		type.save(which, curnode);
		// attributes alone do not keep a section
		if (!curnode->get_first_child() && !*curnode->get_value())
			curnode->delete_node();
	}

	// True means only that the tree was built and handed to the writer; save_file relies on
	// written_whole to find a failed write.
	root->write(file);
	return true;
}

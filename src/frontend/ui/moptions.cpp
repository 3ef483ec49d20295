/*
 * Holds the table of UI options, decodes its colour texts and moves option sets to and from INI
 * files. Constructing ui_options registers the table, and ui_colors::refresh copies the decoded
 * colours out, so it has to run again after a colour option changes. For ui.ini, load lays the
 * file over the options and save writes the set out as it stands. The main INI takes a longer
 * path: save_main builds a fresh set, reads the existing file into it and puts the running values
 * on top before writing.
 */
#include "ui/moptions.h"

#include "emuinfo.h"
#include "machine/emuopts.h"
#include "machine/fileio.h"
#include "machine/replacefile.h"
#include "osdoptions.h"

#include "osdcore.h"

#include <cstdlib>
#include <cstring>
#include <string_view>
#include <utility>

// A name may carry its range in parentheses, which the accessors leave out: "font_rows(25-40)" is
// looked up as "font_rows". Colours are eight hexadecimal digits with alpha first. Since rgb_value
// falls back on the default without checking it, a new colour's default must itself be a full
// eight-digit value.
const options_entry ui_options::s_option_entries[] =
{
	{ nullptr, nullptr, option_type::HEADER, "UI SEARCH PATH OPTIONS" },
	{ "historypath", "history;dats;.", option_type::STRING, "path to history files" },
	{ "categorypath", "folders", option_type::STRING, "path to catagory ini files" },
	{ "cabinets_directory", "cabinets;cabdevs", option_type::STRING, "path to cabinets / devices image" },
	{ "cpanels_directory", "cpanel", option_type::STRING, "path to control panel image" },
	{ "pcbs_directory", "pcb", option_type::STRING, "path to pcbs image" },
	{ "flyers_directory", "flyers", option_type::STRING, "path to flyers image" },
	{ "titles_directory", "titles", option_type::STRING, "path to titles image" },
	{ "ends_directory", "ends", option_type::STRING, "path to ends image" },
	{ "marquees_directory", "marquees", option_type::STRING, "path to marquees image" },
	{ "artwork_preview_directory", "artwork preview;artpreview", option_type::STRING, "path to artwork preview image" },
	{ "bosses_directory", "bosses", option_type::STRING, "path to bosses image" },
	{ "logos_directory", "logo", option_type::STRING, "path to logos image" },
	{ "scores_directory", "scores", option_type::STRING, "path to scores image" },
	{ "versus_directory", "versus", option_type::STRING, "path to versus image" },
	{ "gameover_directory", "gameover", option_type::STRING, "path to gameover image" },
	{ "howto_directory", "howto", option_type::STRING, "path to howto image" },
	{ "select_directory", "select", option_type::STRING, "path to select image" },
	{ "icons_directory", "icons", option_type::STRING, "path to ICOns image" },
	{ "covers_directory", "covers", option_type::STRING, "path to software cover image" },
	{ "ui_path", "ui", option_type::STRING, "path to UI files" },
	{ nullptr, nullptr, option_type::HEADER, "UI MISC OPTIONS" },
	{ "remember_last", "1", option_type::BOOLEAN, "reselect in main menu last played game" },
	{ "enlarge_snaps", "1", option_type::BOOLEAN, "enlarge arts (snapshot, title, etc...) in right panel (keeping aspect ratio)" },
	{ "forced4x3", "1", option_type::BOOLEAN, "force the appearance of the snapshot in the list software to 4:3" },
	{ "use_background", "1", option_type::BOOLEAN, "enable background image in main view" },
	{ "skip_biosmenu", "0", option_type::BOOLEAN, "skip bios submenu, start with configured or default" },
	{ "skip_partsmenu", "0", option_type::BOOLEAN, "skip parts submenu, start with first part" },
	{ "last_used_filter", nullptr, option_type::STRING, "latest used filter" },
	{ "last_right_panel(0-1)", "0", option_type::INTEGER, "latest right panel focus" },
	{ "last_used_machine", nullptr, option_type::STRING, "latest used machine" },
	{ "info_audit_enabled", "0", option_type::BOOLEAN, "enable auto audit in the general info panel" },
	{ "hide_romless", "1", option_type::BOOLEAN, "hide romless machine from available list" },
	{ nullptr, nullptr, option_type::HEADER, "UI OPTIONS" },
	{ "infos_text_size(0.05-1.00)", "0.75", option_type::FLOAT, "UI right panel infos text size (0.05 - 1.00)" },
	{ "font_rows(25-40)", "30", option_type::INTEGER, "UI font lines per screen (25 - 40)" },
	{ "hide_main_panel(0-3)", "0", option_type::INTEGER, "UI hide left/right panel in main view (0 = Show all, 1 = hide left, 2 = hide right, 3 = hide both" },
	{ "ui_border_color", "ffffffff", option_type::STRING, "UI border color (ARGB)" },
	{ "ui_bg_color", "ef101030", option_type::STRING, "UI background color (ARGB)" },
	{ "ui_clone_color", "ff808080", option_type::STRING, "UI clone color (ARGB)" },
	{ "ui_dipsw_color", "ffffff00", option_type::STRING, "UI dipswitch color (ARGB)" },
	{ "ui_gfxviewer_color", "ef101030", option_type::STRING, "UI gfx viewer color (ARGB)" },
	{ "ui_mousedown_bg_color", "b0606000", option_type::STRING, "UI mouse down bg color (ARGB)" },
	{ "ui_mousedown_color", "ffffff80", option_type::STRING, "UI mouse down color (ARGB)" },
	{ "ui_mouseover_bg_color", "70404000", option_type::STRING, "UI mouse over bg color (ARGB)" },
	{ "ui_mouseover_color", "ffffff80", option_type::STRING, "UI mouse over color (ARGB)" },
	{ "ui_selected_bg_color", "ef808000", option_type::STRING, "UI selected bg color (ARGB)" },
	{ "ui_selected_color", "ffffff00", option_type::STRING, "UI selected color (ARGB)" },
	{ "ui_slider_color", "ffffffff", option_type::STRING, "UI slider color (ARGB)" },
	{ "ui_subitem_color", "ffffffff", option_type::STRING, "UI subitem color (ARGB)" },
	{ "ui_text_bg_color", "ef000000", option_type::STRING, "UI text bg color (ARGB)" },
	{ "ui_text_color", "ffffffff", option_type::STRING, "UI text color (ARGB)" },
	{ "ui_unavail_color", "ff404040", option_type::STRING, "UI unavailable color (ARGB)" },
	{ nullptr, nullptr, option_type::INVALID, nullptr }
};

namespace {

// ui.ini and the main INI are read at the priority of the main INI and
// running values written over them at the command line's
constexpr int PRIORITY_INI = 101;
// Higher than PRIORITY_INI, because the running values are applied after the file is parsed and
// have to win over it.
constexpr int PRIORITY_CMDLINE = 151;

// Writes the text to name in the first folder of the path that takes it; a
// failure is said on the terminal whatever else the caller shows.
bool write_ini(const char *inipath, const std::string &name, const std::string &text)
{
	// The folder may not exist yet, hence the flag that creates paths; the text is written without
	// a byte order mark.
	std::string error;
	if (replacing_file::write_text(inipath, OPEN_FLAG_WRITE | OPEN_FLAG_CREATE | OPEN_FLAG_CREATE_PATHS | OPEN_FLAG_NO_BOM, name, text, error, true))
		return true;
	osd_printf_error("Could not write INI file %s\n%s\n", name, error);
	return false;
}

// the running value into the fresh set when the two differ
void take_running_value(emu_options &fresh, const emu_options &running, const core_options::entry &entry)
{
	// Headers and commands are not settings, so there is no value to carry over.
	if ((entry.type() == core_options::option_type::HEADER) || (entry.type() == core_options::option_type::COMMAND))
		return;
	const std::string &name = entry.name();
	const char *const value = running.value(name.c_str());
	// The const view limits this to a lookup that cannot change the fresh set.
	const char *const current = std::as_const(fresh).value(name.c_str());
	// strcmp needs two strings, so an option with a null value on either side is left alone. An
	// equal value is not set again: with "1" in the file and "0" running, "0" is written over it,
	// while "1" on both sides changes nothing.
	if (value && current && std::strcmp(value, current))
		fresh.set_value(name, value, PRIORITY_CMDLINE);
}

} // anonymous namespace

ui_options::ui_options()
{
	add_entries(s_option_entries);
}

int ui_options::font_rows() const
{
	const int rows = int_value("font_rows");
	// A value out of range gives the default, not the nearest bound: 41 becomes 30, not 40.
	return (rows < FONT_ROWS_MIN || rows > FONT_ROWS_MAX) ? FONT_ROWS_DEFAULT : rows;
}

rgb_t ui_options::rgb_value(const char *name) const
{
	const std::shared_ptr<const entry> option = get_entry(name);
	// A name that is not in the table is a programming mistake, not a bad setting, so it throws
	// instead of yielding some colour.
	if (!option)
		throw options_error_exception("Unknown option: %s", name);
	const char *const current = option->value();
	// Only the length is tested here. A six-digit "101030" lacks the alpha and gives way to the
	// default, while "ef101030" is taken and decodes to alpha ef, red 10, green 10 and blue 30.
	const char *const text = (current && std::strlen(current) == 8) ? current : option->default_value().c_str();
	return rgb_t(u32(std::strtoul(text, nullptr, 16)));
}

// The names must match the table exactly: rgb_value throws on an unknown one, so a colour renamed
// there has to be renamed here too.
void ui_colors::refresh(const ui_options &options)
{
	m_border_color = options.rgb_value("ui_border_color");
	m_background_color = options.rgb_value("ui_bg_color");
	m_gfxviewer_bg_color = options.rgb_value("ui_gfxviewer_color");
	m_unavailable_color = options.rgb_value("ui_unavail_color");
	m_text_color = options.rgb_value("ui_text_color");
	m_text_bg_color = options.rgb_value("ui_text_bg_color");
	m_subitem_color = options.rgb_value("ui_subitem_color");
	m_clone_color = options.rgb_value("ui_clone_color");
	m_selected_color = options.rgb_value("ui_selected_color");
	m_selected_bg_color = options.rgb_value("ui_selected_bg_color");
	m_mouseover_color = options.rgb_value("ui_mouseover_color");
	m_mouseover_bg_color = options.rgb_value("ui_mouseover_bg_color");
	m_mousedown_color = options.rgb_value("ui_mousedown_color");
	m_mousedown_bg_color = options.rgb_value("ui_mousedown_bg_color");
	m_dipsw_color = options.rgb_value("ui_dipsw_color");
	m_slider_color = options.rgb_value("ui_slider_color");
}

namespace ui_ini {

void load(ui_options &options, const char *inipath)
{
	emu_file file(inipath, OPEN_FLAG_READ);
	if (!open_user_file(file, "ui.ini"))
		return;
	// The handler for warnings stands before the general one, as C++ takes the first handler that
	// matches.
	try
	{
		options.parse_ini_file(file, PRIORITY_INI, true, true);
	}
	catch (const options_warning_exception &warning)
	{
		// every value was read: only lines passed over are said
		osd_printf_warning("While parsing %s:\n%s\n", file.fullpath(), warning.what());
	}
	catch (const options_exception &error)
	{
		osd_printf_error("**Error loading ui.ini**\n");
		// which line, and why
		osd_printf_warning("While parsing %s:\n%s\n", file.fullpath(), error.what());
	}
}

bool save(const ui_options &options, const char *inipath)
{
	// The old file is not read first, so an edit made to ui.ini by hand since load is replaced.
	return write_ini(inipath, "ui.ini", options.output_ini());
}

// Works on a set of its own instead of writing the running one, which can also hold options that
// belong to a single system. The values go in three layers: the running ones, then the file's,
// then the running ones again wherever the file changed them.
main_result save_main(const emu_options &running)
{
	const std::string name = std::string(emulator_info::get_configname()) + ".ini";
	const char *const inipath = running.value(OPTION_INIPATH);

	emu_options fresh(emu_options::option_support::general_only);
	osd_setup_osd_specific_emu_options(fresh);
	// This comes before copy_from and the parse, so that the host's and the frontend's options
	// already have entries to receive their values.
	add_missing_options(fresh, running);
	fresh.copy_from(running);

	emu_file file(inipath, OPEN_FLAG_READ);
	// When no file opens, the parse is skipped and the INI is written from the running values
	// alone.
	if (file.open(name) == osd_file::error::NONE)
	{
		try
		{
			// An error ends the save, since rewriting the file would lose the settings the reader
			// never got to. Any other options exception falls into the empty handler, and the save
			// goes on with what was read.
			fresh.parse_ini_file(file, PRIORITY_INI, true, true);
		}
		catch (const options_error_exception &)
		{
			// an INI the reader refuses is never written over
			osd_printf_error("**Error loading %s**\n", name);
			return main_result::NOT_PARSED;
		}
		catch (const options_exception &)
		{
		}
		// Closed before write_ini, which may rename the new text over this same file; some systems
		// refuse that while it is open.
		file.close();
	}

	// The walk follows the entries of the fresh set, not the running one, so nothing that
	// add_missing_options passed over is brought in here.
	for (const core_options::entry::shared_ptr &entry : fresh.entries())
		take_running_value(fresh, running, *entry);

	return write_ini(inipath, name, fresh.output_ini()) ? main_result::SAVED : main_result::NOT_WRITTEN;
}

// Walks the running entries in order and holds each header back until an option beneath it proves
// to be missing, so no header is added for a section that lacks nothing. If a header is followed
// by options a, b and c and the target has only a, the header is added just before b, and c
// follows without a second one.
void add_missing_options(emu_options &to, const emu_options &running)
{
	const char *header = nullptr;
	const char *header_added = nullptr;
	for (const core_options::entry::shared_ptr &entry : running.entries())
	{
		if (entry->type() == core_options::option_type::HEADER)
		{
			header = entry->description();
			continue;
		}
		// slot and image options belong to one system, not to an INI of all
		const auto *const plain = dynamic_cast<const core_options::simple_entry *>(entry.get());
		// The cast gives null for entries that are not simple ones. Options the target already has
		// are skipped, so a repeated call adds nothing more.
		if (!plain || (entry->type() == core_options::option_type::COMMAND) || std::as_const(to).get_entry(entry->name()))
			continue;
		// Headers are told apart by address, not by text; the pointers are borrowed from the
		// running set's entries. Options ahead of the first header are added without one.
		if (header && (header != header_added))
		{
			to.add_header(header);
			header_added = header;
		}
		// Copied because add_entry consumes the vector, while the running set must keep its names.
		std::vector<std::string> names = entry->names();
		// The default is passed on here, not the current value; save_main brings that in
		// afterwards.
		to.add_entry(std::move(names), entry->description(), entry->type(), std::string(plain->default_value()),
				std::string(plain->minimum()), std::string(plain->maximum()));
	}
}

} // namespace ui_ini

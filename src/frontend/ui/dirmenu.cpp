/*
 * Lets the user view and edit the folder options from a stack of menus: the list of kinds, the
 * folders of one kind, and from there either a removal list or a folder browser. A kind is passed
 * down as its index into s_folders, which gives the label, the option name and whether a new
 * folder is added or replaces the old value. Options are read and written through
 * read_folder_option() and write_folder_option(), with split_folders() and join_folders() turning
 * the ';' separated text into a list and back. A child menu writes the option first, then resets
 * its parent and pops itself, so that the parent's populate() picks up the new value.
 */
#include "ui/dirmenu.h"

#include "ui/selector.h"
#include "ui/selmenu.h"
#include "ui/ui.h"
#include "ui/utf8edit.h"

#include "language.h"

#include "input/inputtype.h"
#include "machine/emuopts.h"
#include "machine/fileio.h"
#include "machine/machine.h"
#include "osdoptions.h"
#include "render/render.h"

#include "corestr.h"
#include "osdcore.h"
#include "osdfile.h"
#include "strformat.h"
#include "unicode.h"

#include <algorithm>
#include <cstdint>
#include <exception>
#include <utility>

namespace ui {

// The position in this table is the kind number used by the other menus, and menu_directory takes
// it straight from the selected row, so the rows and the table must keep the same order. The array
// size must follow the number of rows: one row too many does not compile, while one too few leaves
// an empty entry at the end that the loops would still visit.
const std::array<folder_kind, 29> s_folders = {{
	{ "ROMs", "rompath", folder_kind::ADDING },
	{ "Software Media", "swpath", folder_kind::CHANGE },
	{ "UI", "ui_path", folder_kind::CHANGE },
	{ "Language", "languagepath", folder_kind::CHANGE },
	{ "Samples", "samplepath", folder_kind::ADDING },
	{ "DATs", "historypath", folder_kind::ADDING },
	{ "INIs", "inipath", folder_kind::ADDING },
	{ "Category INIs", "categorypath", folder_kind::CHANGE },
	{ "Icons", "icons_directory", folder_kind::ADDING },
	{ "Cheats", "cheatpath", folder_kind::ADDING },
	{ "Snapshots", "snapshot_directory", folder_kind::ADDING },
	{ "Cabinets", "cabinets_directory", folder_kind::ADDING },
	{ "Flyers", "flyers_directory", folder_kind::ADDING },
	{ "Titles", "titles_directory", folder_kind::ADDING },
	{ "Ends", "ends_directory", folder_kind::ADDING },
	{ "PCBs", "pcbs_directory", folder_kind::ADDING },
	{ "Marquees", "marquees_directory", folder_kind::ADDING },
	{ "Controls Panels", "cpanels_directory", folder_kind::ADDING },
	{ "Crosshairs", "crosshairpath", folder_kind::ADDING },
	{ "Artworks", "artpath", folder_kind::ADDING },
	{ "Bosses", "bosses_directory", folder_kind::ADDING },
	{ "Artworks Preview", "artwork_preview_directory", folder_kind::ADDING },
	{ "Select", "select_directory", folder_kind::ADDING },
	{ "GameOver", "gameover_directory", folder_kind::ADDING },
	{ "HowTo", "howto_directory", folder_kind::ADDING },
	{ "Logos", "logos_directory", folder_kind::ADDING },
	{ "Scores", "scores_directory", folder_kind::ADDING },
	{ "Versus", "versus_directory", folder_kind::ADDING },
	{ "Covers", "covers_directory", folder_kind::ADDING },
}};

namespace {

constexpr rgb_t HEADER_FILL(0xef106010);
constexpr rgb_t FOOTER_FILL(0xf0601010);

// Menu items carry a pointer as their ref; here it holds a plain number and is not dereferenced.
// Zero becomes a null ref, which the handlers treat as a row that can't be chosen, so usable refs
// start at 1.
void *ref_of(std::uintptr_t ref) { return reinterpret_cast<void *>(ref); }

// a text's width when measured centred and cut to one line
float text_width(vexo_ui_manager &mui, render_container &container, const ui_colors &colors, const char *text,
		text_layout::word_wrapping wrap)
{
	float width = 0.0f;
	// With draw_mode::NONE the text is laid out but not drawn; the result comes back through the
	// width pointer.
	mui.draw_text_full(container, text, 0.0f, 0.0f, 1.0f, text_layout::text_justify::CENTER, wrap,
			vexo_ui_manager::draw_mode::NONE, colors.text_color(), colors.text_bg_color(), &width, nullptr);
	return width;
}

void draw_centred(vexo_ui_manager &mui, render_container &container, const ui_colors &colors, const char *text,
		text_layout::word_wrapping wrap, float left, float y, float width)
{
	mui.draw_text_full(container, text, left, y, width, text_layout::text_justify::CENTER, wrap,
			vexo_ui_manager::draw_mode::NORMAL, colors.text_color(), colors.text_bg_color(), nullptr, nullptr);
}

} // anonymous namespace


// The UI options are asked first and the machine's options serve names the UI set does not know.
// write_folder_option() must keep this same order, or a value would be written to one set and read
// from the other. The kind indexes the table unchecked, so it has to be a valid position.
std::string read_folder_option(vexo_ui_manager &mui, int kind)
{
	const char *const name = s_folders[kind].option;
	if (mui.options().get_entry(name))
		return mui.options().value(name);
	return mui.machine().options().value(name);
}

void write_folder_option(vexo_ui_manager &mui, int kind, const std::string &value)
{
	const char *const name = s_folders[kind].option;
	try
	{
		if (mui.options().get_entry(name))
		{
			// Command line priority is used for both sets of options, so that the choice is not
			// refused in favour of a value set earlier at a lower priority.
			mui.options().set_value(name, value, OPTION_PRIORITY_CMDLINE);
		}
		else
		{
			// The machine's options are touched only when the text differs, so confirming the same
			// folder again leaves the entry and its priority alone.
			emu_options &options = mui.machine().options();
			if (value != options.value(name))
				options.set_value(name, value, OPTION_PRIORITY_CMDLINE);
		}
	}
	catch (const options_exception &refused)
	{
		// a name an INI line could not hold keeps the folders as they were
		mui.machine().popmessage("%s", refused.what());
	}
}

// Folders keep the order they have in the option, and the positions in the result are what the
// removal menu uses as its refs.
std::vector<std::string> split_folders(const std::string &value)
{
	std::vector<std::string> folders;
	path_iterator path(value);
	std::string folder;
	while (path.next(folder))
		folders.push_back(folder);
	return folders;
}

// Puts ';' between entries only, not at the ends: "a" and "b" give "a;b", a single folder gives
// itself, and an empty list gives an empty string.
std::string join_folders(const std::vector<std::string> &folders)
{
	std::string joined;
	for (std::size_t i = 0; i < folders.size(); ++i)
	{
		if (i)
			joined.push_back(';');
		joined.append(folders[i]);
	}
	return joined;
}


//**************************************************************************
//  THE FOLDER KINDS
//**************************************************************************

menu_directory::menu_directory(vexo_ui_manager &mui, render_container &container)
	: menu(mui, container)
{
}

menu_directory::~menu_directory()
{
	// A destructor is noexcept by default, so an exception leaving it would end the program. A
	// failed save is therefore swallowed, and the reset flag below is set either way.
	try
	{
		ui().save_ui_options();
	}
	catch (const std::exception &)
	{
	}
	ui_globals::reset = true;
}

void menu_directory::populate(float &customtop, float &)
{
	// These rows must come first and match the table one to one, because handle() passes
	// selected_index() on as the kind. The ref only marks the row as selectable.
	for (const folder_kind &kind : s_folders)
		item_append(TR(kind.name), std::string(), 0, ref_of(std::uintptr_t(kind.action)));
	item_append(menu_item_type::SEPARATOR);

	customtop = ui().get_line_height() + (3.0f * ui().box_tb_border());
}

void menu_directory::handle()
{
	const event *const ev = process(0);
	if (ev && ev->itemref && (ev->iptkey == IPT_UI_SELECT))
		stack_push<menu_display_actual>(ui(), container(), selected_index());
}

void menu_directory::custom_render(void *, float top, float, float x1, float y1, float x2, float)
{
	draw_title_box(ui(), container(), colors(), TR("Folders Setup"), text_layout::word_wrapping::TRUNCATE, x1, x2,
			y1 - top, y1 - ui().box_tb_border(), y1 - top + ui().box_tb_border(), HEADER_FILL);
}


//**************************************************************************
//  THE FOLDERS OF ONE KIND
//**************************************************************************

menu_display_actual::menu_display_actual(vexo_ui_manager &mui, render_container &container, int kind)
	: menu(mui, container)
	, m_ref(kind)
{
}

menu_display_actual::~menu_display_actual() = default;

void menu_display_actual::populate(float &customtop, float &)
{
	// The heading and folder list are rebuilt here rather than in the constructor, so a reset from
	// a child menu is enough to show its change.
	m_heading = util::string_format(TR("Current %1$s Folders"), TR(s_folders[m_ref].name));
	m_searchpath = read_folder_option(ui(), m_ref);
	m_folders = split_folders(m_searchpath);

	item_append((s_folders[m_ref].action == folder_kind::CHANGE) ? TR("Change Folder") : TR("Add Folder"), std::string(), 0, ref_of(ADD_CHANGE));
	// Removal is offered only with two or more folders, so taking one away through this menu still
	// leaves at least one in the option.
	if (m_folders.size() > 1)
		item_append(TR("Remove Folder"), std::string(), 0, ref_of(REMOVE));
	item_append(menu_item_type::SEPARATOR);

	// Room for one heading line plus one line per folder, and six borders: two inside each box,
	// one between the boxes and one above the menu. Three folders need four line heights.
	// custom_render() places its boxes by the same sum, so the two must change together.
	customtop = (float(m_folders.size() + 1) * ui().get_line_height()) + (6.0f * ui().box_tb_border());
}

void menu_display_actual::handle()
{
	const event *const ev = process(0);
	if (!ev || !ev->itemref || (ev->iptkey != IPT_UI_SELECT))
		return;
	switch (reinterpret_cast<std::uintptr_t>(ev->itemref))
	{
	case ADD_CHANGE:
		stack_push<menu_add_change_folder>(ui(), container(), m_ref);
		break;
	case REMOVE:
		stack_push<menu_remove_folder>(ui(), container(), m_ref);
		break;
	default:
		break;
	}
}

void menu_display_actual::custom_render(void *, float top, float, float x1, float y1, float x2, float)
{
	using wrap = text_layout::word_wrapping;
	const float tb = ui().box_tb_border();
	const float lr = ui().box_lr_border(container());
	const float line_height = ui().get_line_height();

	// the folders in a box of their own just above the menu
	float list_width = x2 - x1;
	if (!m_folders.empty())
	{
		float widest = 0.0f;
		for (const std::string &folder : m_folders)
			widest = std::max(widest, text_width(ui(), container(), colors(), folder.c_str(), wrap::TRUNCATE));
		// The list is as wide as the menu or its longest folder, whichever is greater, plus a
		// border on each side.
		list_width = std::max(list_width, widest) + (2.0f * lr);
	}
	// Screen width is 1.0, so half of what is left over centres the box: a width of 0.6 starts at
	// 0.2.
	const float list_left = (1.0f - list_width) * 0.5f;
	// Counted upwards from the menu: one border of gap, two borders inside the box and a line per
	// folder. That leaves one border between this box and the heading box.
	const float list_top = y1 - (3.0f * tb) - (float(m_folders.size()) * line_height);
	ui().draw_outlined_box(container(), list_left, list_top, list_left + list_width, y1 - tb, colors().background_color());
	float y = list_top + tb;
	for (const std::string &folder : m_folders)
	{
		draw_centred(ui(), container(), colors(), folder.c_str(), wrap::TRUNCATE, list_left + lr, y, list_width - (2.0f * lr));
		y += line_height;
	}

	// the heading above it
	const float heading_width = std::max(text_width(ui(), container(), colors(), m_heading.c_str(), wrap::TRUNCATE) + (2.0f * lr), list_width);
	const float heading_left = (1.0f - heading_width) * 0.5f;
	const float heading_top = y1 - top;
	ui().draw_outlined_box(container(), heading_left, heading_top, heading_left + heading_width,
			heading_top + line_height + (2.0f * tb), HEADER_FILL);
	draw_centred(ui(), container(), colors(), m_heading.c_str(), wrap::TRUNCATE, heading_left + lr, heading_top + tb,
			heading_width - (2.0f * lr));
}


//**************************************************************************
//  REMOVING A FOLDER
//**************************************************************************

menu_remove_folder::menu_remove_folder(vexo_ui_manager &mui, render_container &container, int kind)
	: menu(mui, container)
	, m_searchpath(read_folder_option(mui, kind))
	, m_ref(kind)
	, m_folders(split_folders(m_searchpath))
{
}

menu_remove_folder::~menu_remove_folder() = default;

void menu_remove_folder::populate(float &customtop, float &)
{
	// Refs are the position plus one, since a ref of zero would make the first folder impossible
	// to select.
	for (std::size_t i = 0; i < m_folders.size(); ++i)
		item_append(m_folders[i], std::string(), 0, ref_of(i + 1));
	item_append(menu_item_type::SEPARATOR);

	customtop = ui().get_line_height() + (3.0f * ui().box_tb_border());
}

void menu_remove_folder::handle()
{
	const event *const ev = process(0);
	if (!ev || !ev->itemref || (ev->iptkey != IPT_UI_SELECT))
		return;

	// Undoes the plus one from populate(); the null ref was turned away above, so the subtraction
	// can't wrap round.
	const std::size_t position = reinterpret_cast<std::uintptr_t>(ev->itemref) - 1;
	if (position >= m_folders.size())
		return;
	m_folders.erase(m_folders.begin() + position);
	// The option has to be written before the parent is reset, because the parent reads its list
	// back from the option.
	write_folder_option(ui(), m_ref, join_folders(m_folders));

	if (menu *const folders = parent())
		folders->reset(reset_options::REMEMBER_REF);
	stack_pop();
}

void menu_remove_folder::custom_render(void *, float top, float, float x1, float y1, float x2, float)
{
	const std::string title = util::string_format(TR("Remove %1$s Folder"), TR(s_folders[m_ref].name));
	draw_title_box(ui(), container(), colors(), title.c_str(), text_layout::word_wrapping::TRUNCATE, x1, x2,
			y1 - top, y1 - ui().box_tb_border(), y1 - top + ui().box_tb_border(), HEADER_FILL);
}


//**************************************************************************
//  THE FOLDER BROWSER
//**************************************************************************

menu_add_change_folder::menu_add_change_folder(vexo_ui_manager &mui, render_container &container, int kind)
	: menu(mui, container)
	, m_ref(kind)
	, m_change(s_folders[kind].action == folder_kind::CHANGE)
	, m_folders(split_folders(read_folder_option(mui, kind)))
{
	// A full path gives ".." real levels to climb. With the fallback "." there is no slash to cut
	// at, so parent_path() returns it unchanged.
	std::string full;
	if (osd_get_full_path(full, ".") == osd_file::error::NONE)
		m_current_path = std::move(full);
	else
		m_current_path.assign(1, '.');
}

menu_add_change_folder::~menu_add_change_folder() = default;

// Keeps the slash that ends the parent: "/x/home" becomes "/x/", and "/x/" becomes "/". The root
// stays "/", because the loop leaves at least one character, and a path without a slash is
// returned as it is.
std::string menu_add_change_folder::parent_path(const std::string &path)
{
	// a trailing separator is not a level of its own: /x/home/ goes to /x/
	std::string::size_type end = path.size();
	while ((end > 1) && (path[end - 1] == '/'))
		--end;
	// For an empty path end - 1 wraps to the largest value, which rfind() accepts as a search from
	// the end; it finds nothing and the path comes back empty.
	const std::string::size_type slash = path.rfind('/', end - 1);
	if ((end == 0) || (slash == std::string::npos))
		return path;
	return path.substr(0, slash + 1);
}

void menu_add_change_folder::populate(float &customtop, float &custombottom)
{
	// One counter runs through drives and directories, so each of these rows has its own non-zero
	// ref and the separator is left without one.
	std::uintptr_t ref = 1;
	for (int index = 0; ; ++index)
	{
		const char *const volume = osd_get_volume_name(index);
		if (!volume)
			break;
		// The "[DRIVE]" text is also what handle() checks to tell a drive from a directory, so
		// both places must use the same untranslated string.
		item_append(volume, "[DRIVE]", 0, ref_of(ref++));
	}

	// one folder, kept whole even when its name holds a ';'
	file_enumerator path(path_iterator(std::vector<std::string>{ m_current_path }));
	for (const osd::directory::entry *dirent = path.next(); dirent; dirent = path.next())
	{
		// Only "." is dropped. The ".." entry stays in the list as the way up, and handle()
		// recognises it by name.
		if ((dirent->type == osd::directory::entry::entry_type::DIR) && (std::string_view(dirent->name) != "."))
			item_append(dirent->name, "[DIR]", 0, ref_of(ref++));
	}
	item_append(menu_item_type::SEPARATOR);

	customtop = (2.0f * ui().get_line_height()) + (3.0f * ui().box_tb_border());
	custombottom = ui().get_line_height() + (3.0f * ui().box_tb_border());
}

void menu_add_change_folder::handle()
{
	const event *const ev = process(0);
	if (!ev)
		return;

	// Tested before the ref, so that cancel clears the search whichever row is selected.
	if (ev->iptkey == IPT_UI_CANCEL)
	{
		// the framework closes the browser only once the search is empty
		m_search.clear();
	}
	else if (!ev->itemref)
	{
		return;
	}
	else if (ev->iptkey == IPT_UI_SELECT)
	{
		// This is a reference into m_items, so its text has to be used before reset() rebuilds the
		// list.
		const menu_item &item = m_items[selected_index()];
		if (item.text == "..")
			m_current_path = parent_path(m_current_path);
		else if (item.subtext == "[DRIVE]")
			m_current_path = item.text;
		else
		{
			// The separator is added only when missing, since the path may already end in one:
			// both "/x" and "/x/" with "home" give "/x/home".
			if (m_current_path.empty() || (m_current_path.back() != '/'))
				m_current_path.push_back('/');
			m_current_path.append(item.text);
		}
		// The search applied to the folder just left, so the new one starts with an empty search
		// and its first row.
		m_search.clear();
		reset(reset_options::SELECT_FIRST);
	}
	else if (ev->iptkey == IPT_SPECIAL)
	{
		const char32_t ch = ev->unichar;
		if (ch == 9)
		{
			// TAB takes the folder being shown, not the highlighted row; to set that row's folder
			// it must first be opened with select.
			commit();
			return;
		}
		if ((ch == 8) || (ch == 0x7f))
		{
			// Removes a whole UTF-8 character rather than a byte, so the search does not end in
			// half a character.
			if (!remove_last_utf8_char(m_search))
				return;
		}
		else if ((ch < 32) || !uchar_is_printable(ch))
		{
			return;
		}
		else
		{
			m_search.append(utf8_from_uchar(ch));
		}
		select_best_match();
	}
}

// Stores the current path and closes the browser. Changing replaces the whole option, while adding
// puts the path after the folders read by the constructor: "a;b" with "/x" becomes "a;b;/x". The
// browser closes even when the path was not stored.
void menu_add_change_folder::commit()
{
	// a folder whose name holds ';' would split the option into two
	if (m_current_path.find(';') == std::string::npos)
	{
		if (m_change)
		{
			write_folder_option(ui(), m_ref, m_current_path);
		}
		else
		{
			m_folders.push_back(m_current_path);
			write_folder_option(ui(), m_ref, join_folders(m_folders));
		}
	}

	if (menu *const folders = parent())
		folders->reset(reset_options::SELECT_FIRST);
	stack_pop();
}

// Moves the selection to the row sharing the longest beginning with the search, ignoring case. For
// "sav", "Samples" scores 2 and "saves" scores 3, so "saves" is chosen. If no row matches even the
// first byte, the selection stays where it is.
void menu_add_change_folder::select_best_match()
{
	if (m_search.empty())
		return;

	const int count = int(m_items.size());
	// The clamp keeps the start inside the list, and the inner max() keeps the upper bound from
	// dropping to -1 when the list is empty, as std::clamp needs low not above high.
	const int start = std::clamp(selected_index(), 0, std::max(count - 1, 0));
	std::size_t best = 0;
	int chosen = selected_index();
	const auto score = [this] (const menu_item &item) {
		std::size_t k = 0;
		// Tries each length and keeps the greatest that matches. Lengths are in bytes, not
		// characters.
		for (std::size_t n = 1; n <= m_search.size(); ++n)
			if (!core_strnicmp(item.text.c_str(), m_search.c_str(), n))
				k = n;
		return k;
	};
	const auto consider = [&] (int index) {
		const menu_item &item = m_items[index];
		if (!item.ref)
			return;
		const std::size_t k = score(item);
		// Strictly greater, so on a tie the first row looked at wins. The scan starts at the
		// selected row and wraps round, which keeps the selection still while it matches as well
		// as any other.
		if (k > best)
		{
			best = k;
			chosen = index;
		}
	};
	for (int index = start; index < count; ++index)
		consider(index);
	for (int index = 0; index < start; ++index)
		consider(index);

	set_selected_index(chosen);
	// Scrolls so that the chosen row sits about halfway down the visible lines.
	m_top_line = chosen - (m_visible_lines / 2);
}

void menu_add_change_folder::custom_render(void *, float top, float bottom, float x1, float y1, float x2, float y2)
{
	using wrap = text_layout::word_wrapping;
	const float tb = ui().box_tb_border();
	const float lr = ui().box_lr_border(container());

	// the title with the search, and the current path below it
	const std::string title = util::string_format(
			m_change ? TR("Change %1$s Folder - Search: %2$s_") : TR("Add %1$s Folder - Search: %2$s_"),
			TR(s_folders[m_ref].name), m_search);
	const std::string *const lines[] = { &title, &m_current_path };
	float width = x2 - x1;
	// Both lines are measured before the box is drawn, so one width fits the longer of them and
	// wrapping can stay off.
	for (const std::string *line : lines)
		width = std::max(width, text_width(ui(), container(), colors(), line->c_str(), wrap::NEVER) + (2.0f * lr));
	const float left = (1.0f - width) * 0.5f;
	ui().draw_outlined_box(container(), left, y1 - top, left + width, y1 - tb, HEADER_FILL);
	float y = y1 - top + tb;
	for (const std::string *line : lines)
	{
		draw_centred(ui(), container(), colors(), line->c_str(), wrap::NEVER, left + lr, y, width - (2.0f * lr));
		y += ui().get_line_height();
	}

	// The footer mirrors the header below the menu: one border of gap, then a box of one line and
	// two borders, which is the custombottom set in populate().
	draw_title_box(ui(), container(), colors(), TR("Press TAB to set"), wrap::TRUNCATE, x1, x2,
			y2 + tb, y2 + bottom, y2 + (2.0f * tb), FOOTER_FILL);
}

} // namespace ui

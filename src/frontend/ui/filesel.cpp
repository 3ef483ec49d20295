#include "ui/filesel.h"

#include "ui/ui.h"
#include "ui/utf8edit.h"

#include "language.h"

#include "device/diimage.h"
#include "emucore.h"
#include "input/inputtype.h"

#include "corestr.h"
#include "osdcore.h"
#include "strformat.h"
#include "unicode.h"
#include "zippath.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <utility>

namespace ui {

namespace {

constexpr float HEADER_ROOM_BORDERS = 3.0f;

// names compare by character code: UTF-8 bytes compared without sign order
// text as its code points do, which is what the classic locale's wide
// collation does with the converted names
bool name_less(const std::string &a, const std::string &b)
{
	return a.compare(b) < 0;
}

// how many of the first characters of name match text, ignoring case
std::size_t match_length(const std::string &name, const std::string &text)
{
	std::size_t best = 0;
	for (std::size_t i = 1; i <= text.size(); ++i)
	{
		if (core_strnicmp(name.c_str(), text.c_str(), i) != 0)
			break;
		best = i;
	}
	return best;
}

} // anonymous namespace

//-------------------------------------------------
//  the file selector
//-------------------------------------------------

menu_file_selector::menu_file_selector(vexo_ui_manager &mui, render_container &container, device_image_interface *image,
		std::string &current_directory, std::string &current_file, bool has_empty, bool has_softlist, bool has_create,
		result &result)
	: menu(mui, container)
	, m_image(image)
	, m_current_directory(current_directory)
	, m_current_file(current_file)
	, m_offer_empty(has_empty)
	, m_offer_software_list(has_softlist)
	, m_offer_create(has_create)
	, m_result(result)
{
	(void)m_image;
}

menu_file_selector::~menu_file_selector() = default;

menu_file_selector::file_selector_entry &menu_file_selector::append_entry(file_selector_entry_type type, const std::string &name, const std::string &full_path)
{
	return append_entry(type, std::string(name), std::string(full_path));
}

menu_file_selector::file_selector_entry &menu_file_selector::append_entry(file_selector_entry_type type, std::string &&name, std::string &&full_path)
{
	file_selector_entry &entry = m_entries.emplace_back();
	entry.type = type;
	entry.name = std::move(name);
	entry.full_path = std::move(full_path);
	return entry;
}

menu_file_selector::file_selector_entry *menu_file_selector::append_dirent_entry(const osd::directory::entry *dirent)
{
	file_selector_entry_type type;
	switch (dirent->type)
	{
	case osd::directory::entry::entry_type::FILE:
		type = file_selector_entry_type::ENTRY_FILE;
		break;
	case osd::directory::entry::entry_type::DIR:
		type = file_selector_entry_type::ENTRY_DIRECTORY;
		break;
	default:
		return nullptr;
	}
	std::string name(dirent->name);
	std::string full_path = util::zippath_combine(m_current_directory, name);
	return &append_entry(type, std::move(name), std::move(full_path));
}

void menu_file_selector::append_entry_menu_item(const file_selector_entry *entry)
{
	std::string text;
	std::string subtext;
	switch (entry->type)
	{
	case file_selector_entry_type::ENTRY_EMPTY_SLOT:
		text = TR("[empty slot]");
		break;
	case file_selector_entry_type::ENTRY_CREATE:
		text = TR("[create]");
		break;
	case file_selector_entry_type::ENTRY_SOFTWARE_LIST:
		text = TR("[software list]");
		break;
	case file_selector_entry_type::ENTRY_DRIVE:
		text = entry->name;
		subtext = "[DRIVE]";
		break;
	case file_selector_entry_type::ENTRY_DIRECTORY:
		text = entry->name;
		subtext = "[DIR]";
		break;
	case file_selector_entry_type::ENTRY_FILE:
		text = entry->name;
		subtext = "[FILE]";
		break;
	}
	item_append(std::move(text), std::move(subtext), 0, const_cast<file_selector_entry *>(entry));
}

void menu_file_selector::populate(float &customtop, float &)
{
	m_entries.clear();
	util::zippath_directory::ptr directory;
	const osd_file::error err = util::zippath_directory::open(m_current_directory, directory);

	// where the entry to preselect ends up: an index until the listing is
	// sorted, then found again by its path (names are unique in a folder)
	std::ptrdiff_t preselect = -1;
	if (m_offer_empty)
		append_entry(file_selector_entry_type::ENTRY_EMPTY_SLOT, std::string(), std::string());
	if (m_offer_create && directory && !directory->is_archive())
		append_entry(file_selector_entry_type::ENTRY_CREATE, std::string(), std::string());
	if (m_offer_software_list)
	{
		append_entry(file_selector_entry_type::ENTRY_SOFTWARE_LIST, std::string(), std::string());
		preselect = std::ptrdiff_t(m_entries.size()) - 1;
	}
	for (int volume = 0; const char *const name = osd_get_volume_name(volume); ++volume)
		append_entry(file_selector_entry_type::ENTRY_DRIVE, name, name);

	const std::size_t first_record = m_entries.size();
	if (!directory)
	{
		osd_printf_verbose("menu_file_selector::populate: error opening directory '%s' (%d)\n", m_current_directory, int(err));
	}
	else
	{
		while (const osd::directory::entry *const dirent = directory->readdir())
		{
			if (const file_selector_entry *const entry = append_dirent_entry(dirent))
			{
				const std::ptrdiff_t index = std::ptrdiff_t(m_entries.size()) - 1;
				if ((preselect < 0) && (entry->name != ".."))
					preselect = index;
				if (!m_current_file.empty() && ((core_stricmp(entry->name.c_str(), m_current_file.c_str()) == 0)
						|| (entry->full_path == m_current_file)))
					preselect = index;
			}
		}
		directory.reset();

		// ".." stays right after the volumes; a root's listing has none, and
		// then every record is sorted
		std::size_t first_sorted = first_record;
		if ((first_sorted < m_entries.size()) && (m_entries[first_sorted].name == ".."))
			++first_sorted;
		if (m_entries.size() - first_sorted > 1)
		{
			std::string preselected_path;
			const bool track = (preselect >= std::ptrdiff_t(first_sorted));
			if (track)
				preselected_path = m_entries[preselect].full_path;
			std::sort(m_entries.begin() + first_sorted, m_entries.end(),
					[] (const file_selector_entry &a, const file_selector_entry &b) { return name_less(a.name, b.name); });
			if (track)
			{
				for (std::size_t i = first_sorted; i < m_entries.size(); ++i)
					if (m_entries[i].full_path == preselected_path)
					{
						preselect = std::ptrdiff_t(i);
						break;
					}
			}
		}
	}

	for (const file_selector_entry &entry : m_entries)
		append_entry_menu_item(&entry);
	if (preselect >= 0)
		set_selection(&m_entries[preselect]);

	customtop = ui().get_line_height() + (HEADER_ROOM_BORDERS * ui().box_tb_border());
}

void menu_file_selector::handle()
{
	const event *const ev = process(0);
	if (!ev || !ev->itemref)
		return;
	if (ev->iptkey == IPT_UI_SELECT)
	{
		// the entry goes with the rows when a folder is entered
		const file_selector_entry entry = *static_cast<const file_selector_entry *>(ev->itemref);
		select_item(entry);
		m_search_text.clear();
	}
	else if (ev->iptkey == IPT_UI_CANCEL)
	{
		m_search_text.clear();
	}
	else if (ev->iptkey == IPT_SPECIAL)
	{
		type_search_char(ev->unichar);
	}
}

void menu_file_selector::select_item(const file_selector_entry &entry)
{
	switch (entry.type)
	{
	case file_selector_entry_type::ENTRY_EMPTY_SLOT:
		m_result = result::EMPTY_SLOT;
		stack_pop();
		break;
	case file_selector_entry_type::ENTRY_CREATE:
		m_result = result::CREATE_IMAGE;
		stack_pop();
		break;
	case file_selector_entry_type::ENTRY_SOFTWARE_LIST:
		m_result = result::SOFTWARE_LIST;
		stack_pop();
		break;
	case file_selector_entry_type::ENTRY_DRIVE:
	case file_selector_entry_type::ENTRY_DIRECTORY:
		{
			util::zippath_directory::ptr directory;
			if (util::zippath_directory::open(entry.full_path, directory) != osd_file::error::NONE)
			{
				ui().popup_time_string(1, util::string_format(TR("Error accessing %s"), entry.full_path));
				break;
			}
			m_current_directory = entry.full_path;
			reset(reset_options::SELECT_FIRST);
		}
		break;
	case file_selector_entry_type::ENTRY_FILE:
		m_current_file = entry.full_path;
		m_result = result::FILE_CHOSEN;
		stack_pop();
		break;
	}
}

void menu_file_selector::type_search_char(char32_t ch)
{
	if ((ch == 8) || (ch == 0x7f))
	{
		if (m_search_text.empty())
			return;
		remove_last_utf8_char(m_search_text);
	}
	else if ((ch < 32) || !uchar_is_printable(ch))
	{
		return;
	}
	else
	{
		m_search_text += utf8_from_uchar(ch);
	}
	ui().popup_time_string(5, util::string_format("%s", m_search_text));

	const void *const selected = get_selection_ref();
	if (selected)
	{
		const file_selector_entry &current = *static_cast<const file_selector_entry *>(selected);
		if (core_strnicmp(current.name.c_str(), m_search_text.c_str(), m_search_text.size()) == 0)
			return;
	}
	if (m_search_text.empty())
		return;

	const file_selector_entry *best = nullptr;
	std::size_t best_length = 0;
	for (const file_selector_entry &entry : m_entries)
	{
		const std::size_t length = match_length(entry.name, m_search_text);
		if (length > best_length)
		{
			best_length = length;
			best = &entry;
		}
	}
	if (best && (best != selected))
	{
		set_selection(const_cast<file_selector_entry *>(best));
		m_top_line = m_selected - (m_visible_lines / 2);
	}
}

void menu_file_selector::custom_render(void *, float top, float, float origx1, float origy1, float origx2, float)
{
	text_layout layout = ui().create_layout(container(), 1.0f, text_layout::text_justify::LEFT, text_layout::word_wrapping::WORD);
	text_layout::char_style style;
	style.fgcolor = rgb_t(0xffffffff);
	style.bgcolor = rgb_t(0);
	style.size = 1.0f;
	layout.add_text(m_current_directory.c_str(), style);

	float x1, y1, x2, y2;
	extra_text_position(origx1, origx2, origy1, top, layout, -1, x1, y1, x2, y2);
	ui().draw_outlined_box(container(), x1, y1, x2, y2, colors().background_color());
	const float text_x = x1 + ui().box_lr_border(container());
	const float text_y = y1 + ui().box_tb_border();

	m_hover_directory.clear();
	std::size_t start = 0;
	std::size_t span = 0;
	if (m_mouse_hit && layout.hit_test(m_mouse_x - text_x, m_mouse_y - text_y, start, span)
			&& (m_current_directory.compare(start, span, "/") != 0))
	{
		// the component under the mouse runs from the separator before it to
		// the one after it
		const std::string &path = m_current_directory;
		const std::size_t slash_before = path.rfind('/', start);
		const std::size_t first = (slash_before == std::string::npos) ? 0 : slash_before + 1;
		const std::size_t slash_after = path.find('/', start + span);
		const std::size_t last = (slash_after == std::string::npos) ? path.size() : slash_after;
		if (slash_after != std::string::npos)
			m_hover_directory = path.substr(0, slash_after + 1);
		if (last > first)
		{
			const rgb_t fg = colors().mouseover_color();
			const rgb_t bg = colors().mouseover_bg_color();
			layout.restyle(first, last - first, &fg, &bg);
		}
	}
	layout.emit(container(), text_x, text_y);
}

bool menu_file_selector::custom_mouse_down()
{
	if (m_hover_directory.empty())
		return false;
	m_current_directory = m_hover_directory;
	reset(reset_options::SELECT_FIRST);
	return true;
}

//-------------------------------------------------
//  the access-mode choice
//-------------------------------------------------

menu_select_rw::menu_select_rw(vexo_ui_manager &mui, render_container &container, bool offer_read_write, result &result)
	: menu(mui, container)
	, m_offer_read_write(offer_read_write)
	, m_result(result)
{
}

menu_select_rw::~menu_select_rw() = default;

void *menu_select_rw::itemref_from_result(result value)
{
	return reinterpret_cast<void *>(std::uintptr_t(unsigned(int(value))));
}

menu_select_rw::result menu_select_rw::result_from_itemref(void *itemref)
{
	return result(int(reinterpret_cast<std::uintptr_t>(itemref)));
}

void menu_select_rw::populate(float &, float &)
{
	item_append(TR("Select access mode"), std::string(), FLAG_DISABLED, nullptr);
	item_append(TR("Read-only"), std::string(), 0, itemref_from_result(result::READ_ONLY));
	if (m_offer_read_write)
		item_append(TR("Read-write"), std::string(), 0, itemref_from_result(result::READ_WRITE));
	item_append(TR("Read this image, write to another image"), std::string(), 0, itemref_from_result(result::WRITE_OTHER_IMAGE));
	item_append(TR("Read this image, write to diff"), std::string(), 0, itemref_from_result(result::WRITE_DIFF));
}

void menu_select_rw::handle()
{
	const event *const ev = process(0);
	if (ev && (ev->iptkey == IPT_UI_SELECT) && ev->itemref)
	{
		m_result = result_from_itemref(ev->itemref);
		stack_pop();
	}
}

} // namespace ui

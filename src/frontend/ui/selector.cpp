/*
 * Shows a list of strings, or while text is typed the closest matches, and hands the index of the
 * chosen string to a callback. Typing edits m_search in handle() and resets the menu; populate()
 * then lists the entries or has find_matches() rank them. Rows carry pointers into m_entries as
 * references, so index_of() can turn a row back into a position however the rows are ordered. That
 * holds because m_entries is not altered after construction.
 */
#include "ui/selector.h"

#include "ui/ui.h"

#include "language.h"

#include "input/inputtype.h"
#include "input/input.h"
#include "input/ioport.h"
#include "machine/machine.h"

#include "corestr.h"
#include "strformat.h"
#include "unicode.h"

#include <algorithm>
#include <utility>

namespace ui {

namespace {

// the form searches compare: canonical decomposition, case folded, as code points
std::u32string search_form(const char *text)
{
	return ustr_from_utf8(normalize_unicode(text, unicode_normalization_form::D, true));
}

} // anonymous namespace

void draw_title_box(vexo_ui_manager &mui, render_container &container, const ui_colors &colors, const char *text,
		text_layout::word_wrapping wrap, float x1, float x2, float y0, float y1, float texty, rgb_t fill)
{
	using draw_mode = vexo_ui_manager::draw_mode;
	const float lr = mui.box_lr_border(container);
	float width = 0.0f;
	mui.draw_text_full(container, text, 0.0f, 0.0f, 1.0f, text_layout::text_justify::CENTER, wrap, draw_mode::NONE,
			colors.text_color(), colors.text_bg_color(), &width, nullptr);
	// The box is never narrower than the menu: for text 0.3 wide, borders of 0.01 and a menu from
	// 0.2 to 0.8, the width is 0.6 and the left edge 0.2.
	const float box_width = std::max(width + (2.0f * lr), x2 - x1);
	const float left = (1.0f - box_width) * 0.5f;
	mui.draw_outlined_box(container, left, y0, left + box_width, y1, fill);
	mui.draw_text_full(container, text, left + lr, texty, box_width - (2.0f * lr), text_layout::text_justify::CENTER, wrap,
			draw_mode::NORMAL, colors.text_color(), colors.text_bg_color(), nullptr, nullptr);
}

menu_selector::menu_selector(vexo_ui_manager &mui, render_container &container, std::vector<std::string> &&sel, int initial,
		std::function<void (int)> &&handler)
	: menu(mui, container)
	, m_entries(std::move(sel))
	, m_handler(std::move(handler))
	, m_initial(initial)
{
	m_matches.fill(nullptr);
}

menu_selector::~menu_selector() = default;

void menu_selector::populate(float &customtop, float &custombottom)
{
	if (!m_search.empty())
	{
		find_matches(m_search.c_str());
		// The array has one slot more than MAX_MATCHES, which find_matches() leaves null, so this
		// loop ends even with a full 200 matches.
		for (int i = 0; m_matches[i]; ++i)
			item_append(*m_matches[i], std::string(), 0, const_cast<std::string *>(m_matches[i]));
	}
	else
	{
		for (std::size_t i = 0; i < m_entries.size(); ++i)
		{
			item_append(m_entries[i], std::string(), 0, &m_entries[i]);
			if ((m_initial >= 0) && (std::size_t(m_initial) == i))
				m_selected = int(i);
		}
	}
	item_append(menu_item_type::SEPARATOR);
	customtop = custombottom = ui().get_line_height() + (3.0f * ui().box_tb_border());
	// The initial choice counts once; later resets must not pull the selection back to it.
	m_initial = -1;
}

void menu_selector::handle()
{
	const event *const ev = process(0);
	if (!ev)
		return;

	// what is typed goes to the search whichever row is selected, the
	// closing one too when nothing matches
	if (ev->iptkey == IPT_UI_SELECT)
	{
		if (!ev->itemref)
			return;
		// The handler gets a position in m_entries, not a row number, and runs before the menu
		// leaves the stack.
		m_handler(index_of(ev->itemref));
		stack_pop();
	}
	else if (ev->iptkey == IPT_SPECIAL)
	{
		const char32_t c = ev->unichar;
		if ((c == 8) || (c == 127))
		{
			if (!m_search.empty())
			{
				// Removes the whole last character, which may be several UTF-8 bytes.
				m_search.erase(utf8_previous_char(m_search.c_str() + m_search.size()) - m_search.c_str());
				reset(reset_options::SELECT_FIRST);
			}
		}
		else if ((c >= 32) && uchar_is_printable(c))
		{
			m_search += utf8_from_uchar(c);
			reset(reset_options::SELECT_FIRST);
		}
	}
	else if ((ev->iptkey == IPT_UI_CANCEL) && !m_search.empty())
	{
		// the framework kept the menu open while a search was active
		m_search.clear();
		reset(reset_options::SELECT_FIRST);
	}
}

int menu_selector::index_of(const void *ref) const
{
	for (std::size_t i = 0; i < m_entries.size(); ++i)
		if (&m_entries[i] == ref)
			return int(i);
	return -1;
}

void menu_selector::find_matches(const char *str)
{
	m_entry_forms.reserve(m_entries.size());
	std::array<double, MAX_MATCHES> penalty;
	// A distance of 1.0 fails the strict test below, so entries that far off are not listed.
	penalty.fill(1.0);
	m_matches.fill(nullptr);

	const std::u32string key = search_form(str);
	for (std::size_t i = 0; i < m_entries.size(); ++i)
	{
		// Forms are made at the first search and kept; since entries are taken in order, form i
		// belongs to entry i.
		if (m_entry_forms.size() <= i)
			m_entry_forms.push_back(search_form(m_entries[i].c_str()));
		const double distance = util::edit_distance(key, m_entry_forms[i]);

		// into the slots kept in ascending distance, after its equals
		if (!(distance < penalty[MAX_MATCHES - 1]))
			continue;
		// Starts by overwriting the worst match and moves larger distances down: with 0.1, 0.4,
		// 0.4 at the front, a new 0.4 lands in slot 3 and a 0.2 in slot 1.
		int slot = MAX_MATCHES - 1;
		while ((slot > 0) && (distance < penalty[slot - 1]))
		{
			penalty[slot] = penalty[slot - 1];
			m_matches[slot] = m_matches[slot - 1];
			--slot;
		}
		penalty[slot] = distance;
		m_matches[slot] = &m_entries[i];
	}
}

void menu_selector::custom_render(void *, float top, float bottom, float x1, float y1, float x2, float y2)
{
	const float tb = ui().box_tb_border();
	const std::string header = std::string(TR("Selection List - Search: ")) + m_search + "_";
	draw_title_box(ui(), container(), colors(), header.c_str(), text_layout::word_wrapping::TRUNCATE, x1, x2,
			y1 - top, y1 - tb, y1 - top + tb, rgb_t(0xef106010));

	const input_seq &select = machine().ioport().type_seq(IPT_UI_SELECT, 0, SEQ_TYPE_STANDARD);
	const std::string footer = util::string_format(TR("Double click or press %1$s to select"), machine().input().seq_name(select));
	draw_title_box(ui(), container(), colors(), footer.c_str(), text_layout::word_wrapping::NEVER, x1, x2,
			y2 + tb, y2 + bottom, y2 + (2.0f * tb), rgb_t(0xf0601010));
}

} // namespace ui

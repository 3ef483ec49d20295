/*
 * Three menus fill their rows in populate and, in handle, write the user's choice through a
 * pointer or reference supplied by the caller. A row's reference is either a fixed marker or the
 * address of the object behind the row, so a selection is read back with a cast instead of a
 * lookup. Those addresses must stay valid while the rows are shown, which is why the entry vectors
 * get their final size and order before their rows are appended. The targets of the results have
 * to outlive the menu that writes them.
 */
#include "ui/swlist.h"

#include "ui/ui.h"
#include "ui/utf8edit.h"

#include "language.h"

#include "device/mconfig.h"
#include "input/inputtype.h"
#include "machine/machine.h"
#include "media/softlist.h"
#include "media/softlist_dev.h"

#include "corestr.h"
#include "strformat.h"
#include "unicode.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstring>
#include <utility>

namespace ui {

namespace {

// the reference of the ordering toggle
void *const ITEMREF_SWITCH_ITEM_ORDERING = reinterpret_cast<void *>(std::uintptr_t(1));

constexpr int SEARCH_POPUP_SECONDS = 5;

// a part fits a missing interface list whatever its own interface
bool part_fits(const software_part &part, const char *interface)
{
	return !interface || part.matches_interface(interface);
}

} // anonymous namespace

// The range test comes first because isalnum is defined only for unsigned char values and EOF. A
// space or a hyphen is refused too, so neither can become part of a search.
bool is_valid_softlist_part_char(char32_t ch)
{
	return (ch <= 127) && std::isalnum(int(ch));
}

//-------------------------------------------------
//  the part choice
//-------------------------------------------------

menu_software_parts::menu_software_parts(vexo_ui_manager &mui, render_container &container, const software_info *info, const char *interface,
		const software_part **part, bool offer_other_choices, result &result)
	: menu(mui, container)
	, m_info(info)
	, m_interface(interface)
	, m_selected_part(part)
	, m_offer_other_choices(offer_other_choices)
	, m_result(result)
{
}

menu_software_parts::~menu_software_parts() = default;

void menu_software_parts::populate(float &, float &)
{
	m_entries.clear();
	// This count has to use the same test as the loop that fills the rows. With two fitting parts
	// and the other choices offered it is 3 + 2 = 5; a count too small would let push_back move
	// the entries and leave earlier rows dangling.
	std::size_t count = m_offer_other_choices ? 3 : 0;
	for (const software_part &part : m_info->parts())
		if (part_fits(part, m_interface))
			++count;
	// the rows point into the entries, which therefore never move
	m_entries.reserve(count);

	if (m_offer_other_choices)
	{
		m_entries.push_back({ result::EMPTY_SLOT, nullptr });
		item_append(TR("[empty slot]"), std::string(), 0, &m_entries.back());
		m_entries.push_back({ result::FILE_MANAGER, nullptr });
		item_append(TR("[file manager]"), std::string(), 0, &m_entries.back());
		m_entries.push_back({ result::SOFTWARE_LIST, nullptr });
		item_append(TR("[software list]"), std::string(), 0, &m_entries.back());
	}
	for (const software_part &part : m_info->parts())
	{
		if (!part_fits(part, m_interface))
			continue;
		m_entries.push_back({ result::PART_CHOSEN, &part });
		std::string subtext = part.name();
		if (const char *const part_id = part.feature("part_id"))
			subtext.append(" (").append(part_id).append(")");
		item_append(m_info->short_name(), std::move(subtext), 0, &m_entries.back());
	}
}

// Only a selection writes the two outputs, so without one the caller's initial values stand. The
// three fixed rows store a null part, and the result value must be looked at before the part is
// used.
void menu_software_parts::handle()
{
	const event *const ev = process(0);
	if (ev && (ev->iptkey == IPT_UI_SELECT) && ev->itemref)
	{
		const part_entry &entry = *static_cast<const part_entry *>(ev->itemref);
		m_result = entry.value;
		*m_selected_part = entry.part;
		stack_pop();
	}
}

//-------------------------------------------------
//  the items of one list
//-------------------------------------------------

menu_software_list::menu_software_list(vexo_ui_manager &mui, render_container &container, software_list_device *swlist, const char *interface, std::string &result)
	: menu(mui, container)
	, m_swlist(swlist)
	, m_interface(interface)
	, m_result(result)
{
}

menu_software_list::~menu_software_list() = default;

// The byte comparison settles names that differ in case alone: "PONG" goes before "Pong" because
// 'O' is 0x4F and 'o' is 0x6F. Zero is returned only for identical strings.
int menu_software_list::compare_entries(const entry_info &e1, const entry_info &e2, bool shortname)
{
	const std::string &a = shortname ? e1.shortname : e1.description;
	const std::string &b = shortname ? e2.shortname : e2.description;
	const int result = core_stricmp(a.c_str(), b.c_str());
	return (result != 0) ? result : std::strcmp(a.c_str(), b.c_str());
}

bool menu_software_list::append_software_entry(const software_info &swinfo)
{
	for (const software_part &part : swinfo.parts())
	{
		// Both tests must pass on the same part, and the return after the first such part keeps an
		// item with several fitting parts to one row.
		if (part_fits(part, m_interface) && (m_swlist->is_compatible(part) == software_list_device::PART_COMPATIBLE))
		{
			m_entries.push_back({ swinfo.short_name(), swinfo.long_name() });
			return true;
		}
	}
	return false;
}

void menu_software_list::populate(float &, float &)
{
	m_entries.clear();
	const std::list<software_info> &items = m_swlist->items();
	m_entries.reserve(items.size());
	for (const software_info &swinfo : items)
		append_software_entry(swinfo);
	// an entry goes before the first one it compares less than, so equal
	// entries keep the list's order: a stable sort gives the same order
	const bool by_shortname = m_ordered_by_shortname;
	std::stable_sort(m_entries.begin(), m_entries.end(),
			[by_shortname] (const entry_info &a, const entry_info &b) { return compare_entries(a, b, by_shortname) < 0; });

	// Rows are appended only after the sort, since sorting moves entries between slots and would
	// make an earlier address stand for another item.
	item_append(TR("Switch Item Ordering"), std::string(), 0, ITEMREF_SWITCH_ITEM_ORDERING);
	for (entry_info &entry : m_entries)
		item_append(entry.shortname, entry.description, 0, &entry);
}

void menu_software_list::handle()
{
	const event *const ev = process(0);
	if (!ev || !ev->itemref)
		return;

	// The toggle's reference is a marker, not the address of an entry, so it has to be ruled out
	// before the cast in the next branch.
	if ((ev->iptkey == IPT_UI_SELECT) && (ev->itemref == ITEMREF_SWITCH_ITEM_ORDERING))
	{
		m_ordered_by_shortname = !m_ordered_by_shortname;
		m_search.clear();
		// The marker is the same value after the rows are rebuilt, unlike an entry's address, so
		// the selection can be restored to the toggle.
		reset(reset_options::REMEMBER_REF);
		machine().popmessage(TR("Switched Order: entries now ordered by %s"),
				m_ordered_by_shortname ? TR("shortname") : TR("description"));
	}
	else if (ev->iptkey == IPT_UI_SELECT)
	{
		// The short name is the result in either ordering, copied into the caller's string before
		// the menu goes.
		m_result = static_cast<const entry_info *>(ev->itemref)->shortname;
		stack_pop();
	}
	else if (ev->iptkey == IPT_SPECIAL)
	{
		const char32_t ch = ev->unichar;
		// Backspace and delete both shorten the search by a whole UTF-8 character. When nothing
		// was removed, the popup and the selection are left alone.
		if ((ch == 8) || (ch == 0x7f))
		{
			if (!remove_last_utf8_char(m_search))
				return;
		}
		else if ((ch < 32) || !is_valid_softlist_part_char(ch))
		{
			return;
		}
		else
		{
			m_search += utf8_from_uchar(ch);
		}
		ui().popup_time_string(SEARCH_POPUP_SECONDS, util::string_format("%s", m_search));

		// On the toggle row there is no current entry, and null makes the loop below pass over
		// none.
		const entry_info *const current = (ev->itemref == ITEMREF_SWITCH_ITEM_ORDERING) ? nullptr : static_cast<const entry_info *>(ev->itemref);
		const entry_info *best = nullptr;
		std::size_t best_length = 0;
		for (const entry_info &entry : m_entries)
		{
			if (&entry == current)
				continue;
			const std::string &name = m_ordered_by_shortname ? entry.shortname : entry.description;
			std::size_t length = 0;
			// The length becomes the longest prefix of the search that the name shares, ignoring
			// case. For the search "mar", "mach" scores 2 and "mario" 3. A name shorter than the
			// search stops at its terminator.
			for (std::size_t i = 1; i <= m_search.size(); ++i)
			{
				if (core_strnicmp(name.c_str(), m_search.c_str(), i) != 0)
					break;
				length = i;
			}
			// The strict comparison lets the first of equally good entries in display order win,
			// and a score of 0 never moves the selection.
			if (length > best_length)
			{
				best_length = length;
				best = &entry;
			}
		}
		if (best && (best != current))
		{
			set_selection(const_cast<entry_info *>(best));
			// Centres the match: row 30 with 20 visible lines puts row 20 at the top.
			m_top_line = m_selected - (m_visible_lines / 2);
		}
	}
	else if (ev->iptkey == IPT_UI_CANCEL)
	{
		m_search.clear();
		m_result = m_search;
	}
}

//-------------------------------------------------
//  the list choice
//-------------------------------------------------

menu_software::menu_software(vexo_ui_manager &mui, render_container &container, const char *interface, software_list_device **result)
	: menu(mui, container)
	, m_interface(interface)
	, m_result(result)
{
}

menu_software::~menu_software() = default;

void menu_software::populate(float &, float &)
{
	// Lists are parsed on first need. A missing interface offers no list here, whereas in
	// part_fits it accepts every part.
	const auto offers = [this] (software_list_device &swlist) {
		if (!swlist.parsed())
			swlist.parse();
		if (swlist.items().empty() || !m_interface)
			return false;
		for (const software_info &swinfo : swlist.items())
			for (const software_part &part : swinfo.parts())
				if (part.matches_interface(m_interface))
					return true;
		return false;
	};

	const machine_config &config = machine().config();
	for (software_list_device &swlist : device_type_iterator<software_list_device>(config.root_device()))
		if ((swlist.list_type() == LIST_ORIGINAL) && offers(swlist))
			item_append(swlist.description(), std::string(), 0, &swlist);

	bool have_compatible = false;
	// A second pass over the same devices puts the compatible lists after all the original ones.
	for (software_list_device &swlist : device_type_iterator<software_list_device>(config.root_device()))
	{
		if ((swlist.list_type() != LIST_COMPATIBLE) || !offers(swlist))
			continue;
		// The heading is added just before the first compatible list that qualifies, so it never
		// stands alone. Its null reference makes handle ignore it.
		if (!have_compatible)
			item_append(TR("[compatible lists]"), std::string(), FLAG_DISABLED, nullptr);
		have_compatible = true;
		item_append(swlist.description(), std::string(), 0, &swlist);
	}
}

void menu_software::handle()
{
	const event *const ev = process(0);
	if (ev && (ev->iptkey == IPT_UI_SELECT) && ev->itemref)
	{
		*m_result = static_cast<software_list_device *>(ev->itemref);
		stack_pop();
	}
}

} // namespace ui

/*
 * Decides which systems and software items a list shows, and turns that choice into text and back.
 * A filter answers apply for one record; choice filters compare it with an entry of a list held by
 * the data objects, which therefore must outlive them. Reading goes from a text line through
 * read_filter to create, which builds the class for the type; a custom filter calls back into
 * read_filter for its sub-filters, one indentation deeper. show_ui lets a menu change a filter and
 * then calls a handler. The service overrides and the line counter are shared static state without
 * locking.
 */
#include "ui/filter.h"

#include "ui/inifile.h"
// The benchmark and fuzz programs build the filters without the menus:
// their filters then call the handler at once.
#ifndef VEXO_UI_FILTERS_WITHOUT_MENUS
#include "ui/menu.h"
#include "ui/selector.h"
#include "ui/ui.h"
#endif
#include "ui/utils.h"
#include "language.h"
#include "vexomain.h"

#include "device/gamedrv.h"
#include "input/inputtype.h"
#include "machine/drivenum.h"
#include "machine/fileio.h"
#include "machine/replacefile.h"
#include "media/romentry.h"
#include "render/rendfont.h"

#include "corestr.h"
#include "osdcore.h"
#include "strformat.h"

#include <algorithm>
#include <cassert>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <unordered_set>
#include <utility>
#include <vector>

namespace ui {

namespace {

// Indexed by machine_filter::type, so the order must be that of the enumerators. The same strings
// are the keys that save_ini writes and read_filter compares, and the keys given to
// lang_translate: rewording one makes that kind unreadable in filter files saved before.
constexpr char const *MACHINE_FILTER_NAMES[machine_filter::COUNT] = {
		"Unfiltered",
		"Available",
		"Unavailable",
		"Working",
		"Not Working",
		"Mechanical",
		"Not Mechanical",
		"Category",
		"Favorites",
		"BIOS",
		"Not BIOS",
		"Parents",
		"Clones",
		"Manufacturer",
		"Year",
		"Save Supported",
		"Save Unsupported",
		"CHD Required",
		"No CHD Required",
		"Vertical Screen",
		"Horizontal Screen",
		"Custom Filter" };

// Indexed by software_filter::type, under the same contract. "Year" stands at index 6, so the line
// "Year = 1985" makes read_filter create type 6 with the value "1985".
constexpr char const *SOFTWARE_FILTER_NAMES[software_filter::COUNT] = {
		"Unfiltered",
		"Available",
		"Unavailable",
		"Favorites",
		"Parents",
		"Clones",
		"Year",
		"Publisher",
		"Supported",
		"Partially Supported",
		"Unsupported",
		"Release Region",
		"Device Type",
		"Software List",
		"Custom Filter" };

// region_of compares these as whole words without regard to case, so their order has no effect and
// a code must equal the full run of letters: "(Euro)" matches "euro", while "(Europe)" matches
// none. A code with a digit or a hyphen could never match, as the run holds letters only.
constexpr char const *SOFTWARE_REGIONS[] = {
		"arab", "arg", "asia", "aus", "aut",
		"bel", "blr", "bra",
		"can", "chi", "chn", "cze",
		"den",
		"ecu", "esp", "euro",
		"fin", "fra",
		"gbr", "ger", "gre",
		"hkg", "hun",
		"irl", "isr", "isv", "ita",
		"jpn",
		"kaz", "kor",
		"lat", "lux",
		"mex",
		"ned", "nld", "nor", "nzl",
		"pol",
		"rus",
		"slo", "spa", "sui", "swe",
		"tha", "tpe", "tw",
		"uk", "ukr", "usa" };

// Goes into the region list as an entry of its own, so that items without a known region can be
// chosen together. Views of it stay valid because a literal lives as long as the program.
constexpr std::string_view NO_REGION = "<none>";

// the item flags of the adjuster's arrows
constexpr u32 ARROW_LEFT = 0x001;
// The custom filter menu hands these to item_append unchanged, so both must equal the menu's own
// arrow flags. They are repeated here because the build without menus does not include the menu
// header but still compiles arrow_flags.
constexpr u32 ARROW_RIGHT = 0x002;

// The custom filter menu derives its item references from this: 1 to 8 for the filter rows, 9 to
// 16 for their settings, then 17 and 18 for the commands. refresh_types also marks slots as bits
// of a u32, so the limit cannot go past 32.
constexpr unsigned MAX_CUSTOM_FILTERS = 8;

// Set by set_filter_services; null means that the machine manager's object is used. The pointers
// are not owned, so whatever they point to must stay alive while filters use it.
inifile_manager *s_index_override = nullptr;
favorite_manager *s_favorites_override = nullptr;

// The drivers of one category group, as an open-addressed table of their
// addresses: a look-up is a multiply, a shift and, mostly, one slot read.
class driver_set
{
public:
	driver_set() { clear(); }

	void clear()
	{
		// One empty slot instead of none: contains reads a slot before it tests anything, and with
		// a mask of 0 the index is 0 for any address, so an empty set answers false without a
		// special case.
		m_slots.assign(1, nullptr);
		m_shift = 63;
		m_mask = 0;
	}

	void assign(const std::unordered_set<const game_driver *> &drivers)
	{
		// at most half full, so that probes stay short
		unsigned bits = 1;
		// Three drivers need 6 slots, so bits grows from 1 to 3, which gives 8 slots, a shift of
		// 61 and a mask of 7. An empty set gets 2 slots. At least half of the slots stay null, and
		// contains depends on that: a null slot ends its search for an absent driver.
		while ((std::size_t(1) << bits) < (drivers.size() * 2))
			++bits;
		m_slots.assign(std::size_t(1) << bits, nullptr);
		m_shift = 64 - bits;
		m_mask = (std::size_t(1) << bits) - 1;
		for (const game_driver *const driver : drivers)
		{
			std::size_t slot = home(driver);
			// Linear probing, wrapping at the end of the table. The source is a set, so no address
			// is placed twice, and as drivers are never removed singly, the way from a driver's
			// home slot to its place has no gaps.
			while (m_slots[slot])
				slot = (slot + 1) & m_mask;
			m_slots[slot] = driver;
		}
	}

	bool contains(const game_driver *driver) const
	{
		// There is no bound on the loop; the null slots that assign leaves end it. The driver must
		// not be null, since a null pointer would equal an empty slot and be reported as held.
		for (std::size_t slot = home(driver); ; slot = (slot + 1) & m_mask)
		{
			const game_driver *const held = m_slots[slot];
			if (held == driver)
				return true;
			if (!held)
				return false;
		}
	}

private:
	std::size_t home(const game_driver *driver) const
	{
		// Driver addresses are aligned and share their low bits, so the index comes from the high
		// bits of the product, where the multiplication mixes best. The mask matters in the
		// cleared state: a shift of 63 can still give 1, but there is one slot.
		return std::size_t((u64(std::uintptr_t(driver)) * 0x9e3779b97f4a7c15ULL) >> m_shift) & m_mask;
	}

	std::vector<const game_driver *> m_slots;
	unsigned m_shift = 63;
	std::size_t m_mask = 0;
};

inifile_manager *category_index()
{
	// The override comes first so that filters also work in a program without a machine manager.
	// With neither, the result is null, which category_file_count turns into 0 files.
	if (s_index_override)
		return s_index_override;
	vexo_machine_manager *const manager = vexo_machine_manager::instance();
	return manager ? manager->inifile() : nullptr;
}

favorite_manager *favorites()
{
	if (s_favorites_override)
		return s_favorites_override;
	vexo_machine_manager *const manager = vexo_machine_manager::instance();
	return manager ? manager->favorite() : nullptr;
}

std::size_t category_file_count(const inifile_manager *index)
{
	// Treats no index like an index without files, so callers need one test, and may use the index
	// pointer whenever the count is above 0.
	return index ? index->file_count() : 0;
}

// Lines read by the current top-level read, for the warnings; filters are
// read on the UI thread only.
unsigned s_filter_line = 0;

void warn_line(emu_file &file, const char *what)
{
	std::string const &path = file.fullpath();
	// An empty path is taken for the single line that load_last_used_filter opens from memory, so
	// the message names the setting instead of a file.
	osd_printf_warning("%s: line %u: %s\n", path.empty() ? std::string("\"last_used_filter\"") : path, s_filter_line, what);
}

void write_line(emu_file &file, unsigned indent, const char *name, const char *value)
{
	// Argument 1 is the field width for the empty string in argument 2, which prints as 2 * indent
	// spaces: none at level 0, two at level 1. read_filter relies on this indentation and on one
	// space on either side of the equals sign.
	file.printf("%2$*1$s%3$s = %4$s\n", 2 * indent, "", name, value);
}

// the first p - 1 characters when the first "(" is at p > 0
std::string_view cut_at_parenthesis(std::string_view text, bool whole_when_first)
{
	// The character before the parenthesis goes too, being taken for a space: in "Maker (Japan)"
	// the parenthesis is at 6 and the first 5 characters, "Maker", remain. matches_cut applies the
	// same rule without calling this in its short path, so the two must change together.
	std::size_t const found = text.find('(');
	if (found == std::string_view::npos)
		return text;
	// At position 0 the length found - 1 would wrap round and return everything, so the caller
	// decides: manufacturers keep the whole text, publishers become empty.
	if (!found)
		return whole_when_first ? text : std::string_view();
	return text.substr(0, found - 1);
}

// the region of a long name, in its own letter case, without copying it
std::string_view region_of(std::string_view longname)
{
	std::size_t const open = longname.find('(');
	if (open == std::string_view::npos)
		return NO_REGION;
	std::size_t end = open + 1;
	// Setting bit 0x20 maps ASCII capitals onto small letters, and no character other than a
	// letter lands between 'a' and 'z' that way. An unclosed parenthesis ends the run at the end
	// of the text.
	while ((end < longname.size()) && (((longname[end] | 0x20) >= 'a') && ((longname[end] | 0x20) <= 'z')))
		++end;
	std::size_t const length = end - open - 1;
	std::string_view const run = longname.substr(open + 1, length);
	for (char const *code : SOFTWARE_REGIONS)
	{
		// The lengths are compared first because the comparison covers just length characters: the
		// run "us" would otherwise match "usa". The run is returned as written, so "(USA)" and
		// "(usa)" become two entries in the region list.
		if ((std::strlen(code) == length) && !core_strnicmp(code, run.data(), length))
			return run;
	}
	return NO_REGION;
}

void insert_sorted(std::vector<std::string> &list, std::string_view text)
{
	// The list must be sorted on entry and stays so. Adding "1981" to "1980", "1982" puts it
	// between them; adding it again finds an equal entry and changes nothing. The comparison
	// respects letter case.
	auto const found = std::lower_bound(list.begin(), list.end(), text);
	if ((found == list.end()) || (*found != text))
		list.emplace(found, text);
}

bool is_parent(const game_driver &driver)
{
	// The text "0" in the parent field means that the driver has no parent.
	if (!std::strcmp(driver.parent, "0"))
		return true;
	// A system also counts as a parent when the name it gives is not in the driver list, or when
	// that driver is a BIOS set, because neither makes it a variant of another game.
	int const found = driver_list::find(driver.parent);
	return (found < 0) || (driver_list::driver(found).flags & machine_flags::IS_BIOS_ROOT);
}

bool include_clones_default(const std::string &name)
{
	// These two category files start with clones included, any other file without them; the user
	// can change it per file in the configuration menu.
	return !core_stricmp(name.c_str(), "category.ini") || !core_stricmp(name.c_str(), "alltime.ini");
}


// Opens a filter's configuration menu; without menus the handler runs at once.
template <class Menu, class Filter, class Family>
void show_configure(vexo_ui_manager &mui, render_container &container, Filter &filter, std::function<void(Family &)> &&handler)
{
#ifndef VEXO_UI_FILTERS_WITHOUT_MENUS
	menu::stack_push<Menu>(mui, container, filter, std::move(handler));
#else
	(void)mui;
	(void)container;
	handler(filter);
#endif
}

#ifndef VEXO_UI_FILTERS_WITHOUT_MENUS
// command items carry small numbers as their references
void *item_ref(std::uintptr_t n) { return reinterpret_cast<void *>(n); }
// The inverse of item_ref. Number 0 would be a null reference, which command_event drops, so the
// menus' references start at 1.
std::uintptr_t ref_number(const void *ref) { return reinterpret_cast<std::uintptr_t>(ref); }

// the arrows of a row stepping through count entries at index
u32 step_arrows(std::size_t index, std::size_t count)
{
	return ((index > 0) ? menu::FLAG_LEFT_ARROW : 0) | (((index + 1) < count) ? menu::FLAG_RIGHT_ARROW : 0);
}

// The configuration menus' common part: a header line in a box over the
// menu, at least as wide as the menu, and what closing the menu calls.
class configure_menu : public menu
{
protected:
	configure_menu(vexo_ui_manager &mui, render_container &container, const char *header, std::function<void()> &&on_close)
		: menu(mui, container)
		, m_header(header)
		, m_on_close(std::move(on_close))
	{
	}

	// the filter's handler with the filter; a missing handler is a programming error
	template <class Filter>
	static std::function<void()> handler_call(Filter &filter, std::function<void(Filter &)> &&handler)
	{
		// Where assertions are compiled out, the test inside the lambda still keeps an empty
		// handler from being called. That call would throw, and since closing happens in a
		// destructor, the throw would end the program.
		assert(handler);
		return [&filter, handler = std::move(handler)] () { if (handler) handler(filter); };
	}

	// The derived menus call this in their destructors, after storing their settings in the
	// filter, so the handler sees the new state. m_on_close belongs to this base class and is
	// still alive then.
	void close() { m_on_close(); }

	// ends the rows, leaving the header's space above them
	void end_items(float &customtop)
	{
		item_append(menu_item_type::SEPARATOR);
		// The space is one text line and three borders. custom_render puts the box from y1 - top
		// to y1 - tb, so the box takes the line with a border above and below it, and the third
		// border separates it from the menu.
		customtop = ui().get_line_height() + (3.0f * ui().box_tb_border());
	}

	// this frame's event, when it is one on a row with a reference
	const event *command_event()
	{
		event const *const ev = process(PROCESS_LR_REPEAT);
		return (ev && ev->itemref) ? ev : nullptr;
	}

	void custom_render(void *, float top, float, float x1, float y1, float x2, float) override
	{
		float const tb = ui().box_tb_border();
		draw_title_box(ui(), container(), ui().colors(), lang_translate(m_header), text_layout::word_wrapping::NEVER, x1, x2,
				y1 - top, y1 - tb, y1 - top + tb, rgb_t(0xef106010));
	}

private:
	const char *const m_header;
	std::function<void()> m_on_close;
};
#endif


//-------------------------------------------------
//  simple and choice filters
//-------------------------------------------------

template <class Base, typename Base::type Type>
class simple_filter_impl_base : public Base
{
public:
	const char *config_name() const override { return Base::config_name(Type); }
	const char *display_name() const override { return Base::display_name(Type); }
	const char *filter_text() const override { return nullptr; }

	void show_ui(vexo_ui_manager &, render_container &, std::function<void(Base &)> &&handler) override
	{
		// There is nothing to configure, so the handler runs before show_ui returns; for kinds
		// that open a menu it runs later, when a choice is made or the menu closes.
		handler(*this);
	}

	bool wants_adjuster() const override { return false; }
	const char *adjust_text() const override { return filter_text(); }
	u32 arrow_flags() const override { return 0; }
	bool adjust_left() override { return false; }
	bool adjust_right() override { return false; }

	void save_ini(emu_file &file, unsigned indent) const override
	{
		// The line needs a value because read_filter insists on the separator, but create ignores
		// the value for these kinds; the name alone restores the filter.
		file.printf("%2$*1$s%3$s = 1\n", 2 * indent, "", this->config_name());
	}

	typename Base::type get_type() const override { return Type; }

	std::string adorned_display_name(typename Base::type n) const override
	{
		std::string result;
		if (Type == n)
		{
			result = "_> ";
			convert_command_glyph(result);
		}
		result.append(Base::display_name(n));
		return result;
	}
};


template <class Base, typename Base::type Type>
class choice_filter_impl_base : public simple_filter_impl_base<Base, Type>
{
public:
	// Null when the selection is out of range, which covers an empty list too: selection 0 is not
	// below size 0. Callers must be ready for null.
	const char *filter_text() const override { return (m_selection < m_choices.size()) ? m_choices[m_selection].c_str() : nullptr; }
	const char *adjust_text() const override { return filter_text(); }

	void show_ui(vexo_ui_manager &mui, render_container &container, std::function<void(Base &)> &&handler) override
	{
		if (m_choices.empty())
		{
			handler(*this);
			return;
		}
#ifndef VEXO_UI_FILTERS_WITHOUT_MENUS
		// The selector gets its own copy of the choices, but the callback holds this filter by
		// address, so the filter must stay alive until the selector has closed.
		menu::stack_push<menu_selector>(
				mui,
				container,
				std::vector<std::string>(m_choices),
				int(m_selection),
				[this, handler = std::move(handler)] (int selection)
				{
					// A negative selection means that nothing was chosen. The selection and its
					// generation then stay as they are and the handler is not called.
					if (selection < 0)
						return;
					m_selection = unsigned(selection);
					++m_generation;
					handler(*this);
				});
#else
		(void)mui;
		(void)container;
		handler(*this);
#endif
	}

	bool wants_adjuster() const override { return !m_choices.empty(); }

	u32 arrow_flags() const override
	{
		if (m_choices.empty())
			return 0;
		u32 flags = 0;
		if (m_selection)
			flags |= ARROW_LEFT;
		if ((m_selection + 1) < m_choices.size())
			flags |= ARROW_RIGHT;
		return flags;
	}

	bool adjust_left() override
	{
		if (m_choices.empty() || !m_selection)
			return false;
		// Besides stepping down, this brings a selection beyond the end back into range: with
		// selection 9 and 4 choices, the smaller of 8 and 3 gives 3.
		m_selection = std::min<std::size_t>(m_selection - 1, m_choices.size() - 1);
		++m_generation;
		return true;
	}

	bool adjust_right() override
	{
		// The 1 is added on the left, as size() - 1 would wrap for an empty list and let the step
		// through.
		if ((m_selection + 1) >= m_choices.size())
			return false;
		++m_selection;
		++m_generation;
		return true;
	}

	void save_ini(emu_file &file, unsigned indent) const override
	{
		char const *const text = filter_text();
		write_line(file, indent, this->config_name(), text ? text : "");
	}

protected:
	choice_filter_impl_base(const std::vector<std::string> &choices, const char *value) : m_choices(choices)
	{
		// No value, or one that is not in the list, leaves the selection at 0, the first entry.
		// The comparison is exact, including letter case.
		if (!value)
			return;
		auto const found = std::find(m_choices.begin(), m_choices.end(), value);
		if (found != m_choices.end())
			m_selection = unsigned(found - m_choices.begin());
	}

	// the choice rule; an empty text never matches when empty_fails is set
	bool matches(std::string_view text, bool empty_fails) const
	{
		// The order of the tests is the rule: with no choices the filter has nothing to ask and
		// lets everything pass, while a selection outside a filled list passes nothing.
		if (m_choices.empty())
			return true;
		if (m_selection >= m_choices.size())
			return false;
		if (empty_fails && text.empty())
			return false;
		return m_choices[m_selection] == text;
	}

	// the choice rule for a text cut at its first parenthesis, without
	// measuring the text: only a text starting with the choice is cut
	bool matches_cut(const char *text, bool whole_when_first) const
	{
		if (m_choices.empty())
			return true;
		if (m_selection >= m_choices.size())
			return false;
		const std::string &choice = m_choices[m_selection];
		if (choice.empty())
			return false;
		char const *c = choice.c_str();
		char const *t = text;
		// With the choice "Maker", the text "Maker" stops at its end and passes, and "Maker
		// (Japan)" stops at the space with the parenthesis next and passes. "Makers Ltd" stops at
		// the "s" with a space next and fails.
		while (*c && (*c == *t))
		{
			++c;
			++t;
		}
		if (*c)
			return false;
		// A choice without "(" is the cut text only when the text ends here,
		// or its first "(" follows the one character after the choice; no
		// need to measure the rest of the text.
		if (!std::memchr(choice.data(), '(', choice.size()))
			return !*t || ((*t != '(') && (t[1] == '('));
		// A choice holding a parenthesis can come from a text that starts with one and was kept
		// whole. The short test does not cover that case, so the text is really cut and compared.
		return cut_at_parenthesis(text, whole_when_first) == choice;
	}

	bool selection_valid() const { return m_selection < m_choices.size(); }
	// counts the changes of the selection, so that answers kept for one
	// selection can tell they are stale
	unsigned generation() const { return m_generation; }
	unsigned selection() const { return m_selection; }
	// the chosen entry; the selection must be valid
	const std::string &chosen() const { return m_choices[m_selection]; }

private:
	// Refers to the list in the filter data and does not copy it, and the selection is just an
	// index into it. The data must outlive the filter, and an entry inserted before the selected
	// one would change what is selected.
	const std::vector<std::string> &m_choices;
	unsigned m_selection = 0;
	unsigned m_generation = 0;
};


//-------------------------------------------------
//  system filters
//-------------------------------------------------

template <machine_filter::type Type = machine_filter::UNFILTERED>
class inclusive_machine_filter_impl : public simple_filter_impl_base<machine_filter, Type>
{
public:
	bool apply(const ui_system_info &) const override { return true; }
};

// Type is a parameter, though the test is the same for any type, so that inverted_machine_filter
// can build on this class under the type of the inverse. The names and get_type then follow from
// Type without further overrides.
template <machine_filter::type Type = machine_filter::AVAILABLE>
class available_machine_filter_impl : public simple_filter_impl_base<machine_filter, Type>
{
public:
	bool apply(const ui_system_info &system) const override { return system.available; }
};

// passes the systems whose driver flags hold Flag
template <machine_filter::type Type, u32 Flag>
class flag_machine_filter_impl : public simple_filter_impl_base<machine_filter, Type>
{
public:
	bool apply(const ui_system_info &system) const override { return (system.driver->flags & Flag) != 0; }
};

template <machine_filter::type Type = machine_filter::WORKING>
class working_machine_filter_impl : public simple_filter_impl_base<machine_filter, Type>
{
public:
	bool apply(const ui_system_info &system) const override { return !(system.driver->flags & machine_flags::NOT_WORKING); }
};

template <machine_filter::type Type = machine_filter::MECHANICAL>
using mechanical_machine_filter_impl = flag_machine_filter_impl<Type, machine_flags::MECHANICAL>;
template <machine_filter::type Type = machine_filter::BIOS>
using bios_machine_filter_impl = flag_machine_filter_impl<Type, machine_flags::IS_BIOS_ROOT>;
template <machine_filter::type Type = machine_filter::SAVE_SUPPORTED>
using save_machine_filter_impl = flag_machine_filter_impl<Type, machine_flags::SUPPORTS_SAVE>;
template <machine_filter::type Type = machine_filter::VERTICAL_SCREEN>
using vertical_machine_filter_impl = flag_machine_filter_impl<Type, machine_flags::SWAP_XY>;

template <machine_filter::type Type = machine_filter::PARENTS>
class parents_machine_filter_impl : public simple_filter_impl_base<machine_filter, Type>
{
public:
	bool apply(const ui_system_info &system) const override { return is_parent(*system.driver); }
};

template <machine_filter::type Type = machine_filter::CHD_REQUIRED>
class chd_machine_filter_impl : public simple_filter_impl_base<machine_filter, Type>
{
public:
	bool apply(const ui_system_info &system) const override
	{
		// The test of entry catches a driver without a ROM table; a table itself ends at its END
		// entry. One region marked as disk data is enough, whatever files it lists.
		for (const tiny_rom_entry *entry = system.driver->rom; entry; ++entry)
		{
			u32 const kind = rom_entry_type(entry->flags);
			if (kind == ROMENTRYTYPE_END)
				return false;
			if ((kind == ROMENTRYTYPE_REGION) && (entry->flags & REGION_DISK_DATA))
				return true;
		}
		return false;
	}
};

template <template <machine_filter::type T> class Impl, machine_filter::type Type>
class inverted_machine_filter : public Impl<Type>
{
public:
	// The qualified name calls the base class's test directly. An unqualified call would be
	// virtual and come back here without end.
	bool apply(const ui_system_info &system) const override { return !Impl<Type>::apply(system); }
};


class manufacturer_machine_filter : public choice_filter_impl_base<machine_filter, machine_filter::MANUFACTURER>
{
public:
	manufacturer_machine_filter(const machine_filter_data &data, const char *value) : choice_filter_impl_base(data.manufacturers(), value) { }

	bool apply(const ui_system_info &system) const override
	{
		// Systems share their makers' texts, which live as long as the
		// program, so the answer for a text is kept, by the text's address,
		// for as long as the selection stays the same. The kept answer is
		// the short path; everything else is out of line. The record holds
		// its driver's text, so that a pass reads the list and not every
		// driver as well.
		char const *const maker = system.manufacturer ? system.manufacturer : system.driver->manufacturer;
		// Both generations start at 0, when the table is empty, so the first look-up already takes
		// this path and finds an empty slot. After a changed selection the numbers differ, and
		// answer_text empties the table before anything in it is used.
		if (m_answered_generation == generation()) [[likely]]
		{
			std::size_t slot = slot_of(maker);
			for (unsigned probe = 0; probe < PROBES; ++probe, slot = (slot + 1) & SLOT_MASK)
			{
				answer const &kept = m_answers[slot];
				// The addresses are compared, not the characters. Two equal texts at different
				// addresses just take two slots, each with its own correct answer.
				if (kept.text == maker)
					return kept.passes;
				if (!kept.text)
					break;
			}
		}
		return answer_text(maker);
	}

private:
	static constexpr unsigned ANSWER_BITS = 10;
	static constexpr std::size_t SLOT_MASK = (std::size_t(1) << ANSWER_BITS) - 1;
	// texts sharing a slot take the next ones, up to this many; past that
	// a new text takes its own slot from the one there
	static constexpr unsigned PROBES = 4;
	struct answer { const char *text = nullptr; bool passes = false; };

	static std::size_t slot_of(const char *text)
	{
		// Shifting by 54 leaves 10 bits, an index from 0 to 1023, so the home slot needs no mask;
		// the steps to the next slots do.
		return std::size_t((u64(std::uintptr_t(text)) * 0x9e3779b97f4a7c15ULL) >> (64 - ANSWER_BITS));
	}

	// a changed selection empties the kept answers; an invalid one keeps none
	[[gnu::noinline]] bool answer_text(const char *maker) const
	{
		if (m_answered_generation != generation())
		{
			std::fill(std::begin(m_answers), std::end(m_answers), answer());
			m_answered_generation = generation();
		}
		bool const passes = matches_cut(maker, true);
		// Without a valid selection the answer comes from the early exits of matches_cut, which
		// read no text, so there is nothing worth keeping.
		if (selection_valid())
		{
			std::size_t const home = slot_of(maker);
			std::size_t slot = home;
			unsigned probe = 0;
			while ((probe < PROBES) && m_answers[slot].text)
			{
				++probe;
				slot = (slot + 1) & SLOT_MASK;
			}
			// After four occupied slots the home slot is overwritten. That loses one kept answer,
			// which is worked out again when next asked for. Slots are replaced but not emptied
			// one by one, so a search may stop at the first empty slot.
			m_answers[(probe < PROBES) ? slot : home] = answer{ maker, passes };
		}
		return passes;
	}

	// Changed inside the const apply, so one filter object must not be applied from two threads at
	// the same time.
	mutable answer m_answers[1U << ANSWER_BITS];
	mutable unsigned m_answered_generation = 0;
};

class year_machine_filter : public choice_filter_impl_base<machine_filter, machine_filter::YEAR>
{
public:
	year_machine_filter(const machine_filter_data &data, const char *value) : choice_filter_impl_base(data.years(), value) { }

	bool apply(const ui_system_info &system) const override { return matches(system.driver->year, false); }
};


class category_machine_filter : public simple_filter_impl_base<machine_filter, machine_filter::CATEGORY>
{
public:
	explicit category_machine_filter(const char *value)
	{
		inifile_manager const *const index = category_index();
		std::size_t const files = category_file_count(index);
		if (value && files)
		{
			std::string_view const text(value);
			// The value has the form that set_label builds, the file name, a slash and the group
			// name. With "genre.ini/Maze" the file is looked up first and the group "Maze" within
			// it; without a slash the group stays at 0.
			std::size_t const split = text.find('/');
			std::string_view const file = text.substr(0, split);
			for (std::size_t i = 0; i < files; ++i)
			{
				if (index->file_name(i) != file)
					continue;
				// The file counts even when its group is not found afterwards: an unknown group
				// selects the first group of this file, an unknown file the first file.
				m_ini = u32(i);
				if (split != std::string_view::npos)
				{
					std::string_view const group = text.substr(split + 1);
					for (std::size_t j = 0; j < index->category_count(i); ++j)
					{
						if (index->category_name(i, j) == group)
						{
							m_group = u32(j);
							break;
						}
					}
				}
				break;
			}
		}
		if (m_ini < files)
			m_include_clones = include_clones_default(index->file_name(m_ini));
		set_label(index);
	}

	const char *filter_text() const override
	{
		inifile_manager const *const index = category_index();
		// Null unless a file and a group are really selected. The label may then be a message such
		// as "[no category INI files]", which adjust_text shows but which must not be saved as a
		// value.
		return valid(index) ? m_label.c_str() : nullptr;
	}

	bool apply(const ui_system_info &system) const override
	{
		// An index does not change once made: the checks passed for it
		// stand, and a checked index means a loaded cache.
		inifile_manager const *const index = category_index();
		// apply_unchecked sets m_checked_index as its last step after the checks and the loading,
		// so equality proves that the cache is filled. The null test is needed because
		// m_checked_index is null at first and would equal a null index.
		if ((index != m_checked_index) || !index) [[unlikely]]
			return apply_unchecked(index, system);
		if (m_cache.contains(system.driver))
			return true;
		return m_include_clones && parent_passes(*system.driver);
	}

	void show_ui(vexo_ui_manager &mui, render_container &container, std::function<void(machine_filter &)> &&handler) override
	{
		show_configure<menu_configure>(mui, container, *this, std::move(handler));
	}

	bool wants_adjuster() const override { return category_file_count(category_index()) > 0; }
	const char *adjust_text() const override { return m_label.c_str(); }

	void save_ini(emu_file &file, unsigned indent) const override
	{
		char const *const text = filter_text();
		write_line(file, indent, config_name(), text ? text : "");
	}

private:
	class menu_configure;
#ifndef VEXO_UI_FILTERS_WITHOUT_MENUS
	class menu_configure : public configure_menu
	{
	public:
		menu_configure(vexo_ui_manager &mui, render_container &container, category_machine_filter &parent, std::function<void(machine_filter &)> &&handler)
			: configure_menu(mui, container, "Select category:", handler_call<machine_filter>(parent, std::move(handler)))
			, m_parent(parent)
			, m_ini(parent.m_ini)
		{
			inifile_manager const *const index = category_index();
			std::size_t const files = category_file_count(index);
			// One pair of group and clone setting per file, so that stepping to another file and
			// back keeps what was chosen there. The current file starts with the filter's
			// settings, the others with their defaults.
			m_state.reserve(files);
			for (std::size_t i = 0; i < files; ++i)
			{
				if (i == m_ini)
					m_state.emplace_back(m_parent.m_group, m_parent.m_include_clones);
				else
					m_state.emplace_back(0U, include_clones_default(index->file_name(i)));
			}
		}

		~menu_configure() override
		{
			inifile_manager const *const index = category_index();
			bool const valid_file = m_ini < std::min(m_state.size(), category_file_count(index));
			u32 const group = valid_file ? m_state[m_ini].first : 0U;
			// The cache holds the drivers of one group of one file, so it is dropped when either
			// changes. The clone setting does not count here: it is looked at when a system is
			// tested and does not alter the cached set.
			if ((m_ini != m_parent.m_ini) || (group != m_parent.m_group))
			{
				m_parent.m_cache.clear();
				m_parent.m_cache_valid = false;
				m_parent.m_checked_index = nullptr;
			}
			m_parent.m_ini = m_ini;
			m_parent.m_group = group;
			m_parent.m_include_clones = valid_file && m_state[m_ini].second;
			// Must follow the three assignments, because it clamps the new indices and builds the
			// label from them, and must precede close, whose handler may read the label.
			m_parent.set_label(index);
			close();
		}

	private:
		enum : std::uintptr_t { REF_FILE = 1, REF_GROUP, REF_CLONES };

		void populate(float &customtop, float &) override
		{
			inifile_manager const *const index = category_index();
			std::size_t const files = std::min(m_state.size(), category_file_count(index));
			if (files)
			{
				// Clamped on each rebuild, so the index is valid for the calls below even if there
				// are fewer files than when the menu was opened.
				m_ini = std::min<u32>(m_ini, u32(files - 1));
				item_append(lang_translate("File"), index->file_name(m_ini), step_arrows(m_ini, files), item_ref(REF_FILE));
				std::size_t const groups = index->category_count(m_ini);
				if (groups)
				{
					// These are references into m_state, so the clamped group and the changes made
					// in handle go straight into the file's stored settings.
					auto &[group, clones] = m_state[m_ini];
					group = std::min<u32>(group, u32(groups - 1));
					item_append(lang_translate("Group"), index->category_name(m_ini, group), step_arrows(group, groups), item_ref(REF_GROUP));
					item_append(lang_translate("Include clones"), lang_translate(clones ? "Yes" : "No"), clones ? FLAG_LEFT_ARROW : FLAG_RIGHT_ARROW, item_ref(REF_CLONES));
				}
				else
				{
					item_append(lang_translate("No groups found in category file"), std::string(), FLAG_DISABLED, nullptr);
				}
			}
			else
			{
				item_append(lang_translate("No category INI files found"), std::string(), FLAG_DISABLED, nullptr);
			}
			end_items(customtop);
		}

		void handle() override
		{
			event const *const ev = command_event();
			if (!ev)
				return;
			inifile_manager const *const index = category_index();
			std::size_t const files = std::min(m_state.size(), category_file_count(index));
			if (m_ini >= files)
				return;
			auto &[group, clones] = m_state[m_ini];
			std::size_t const groups = index->category_count(m_ini);
			// Set only when a step was possible. At the first or last entry the key does nothing,
			// and the rows are not built again.
			bool changed = false;
			switch (ev->iptkey)
			{
			case IPT_UI_LEFT:
				switch (ref_number(ev->itemref))
				{
				case REF_FILE: changed = m_ini > 0; m_ini -= changed ? 1 : 0; break;
				case REF_GROUP: changed = group > 0; group -= changed ? 1 : 0; break;
				case REF_CLONES: changed = clones; clones = false; break;
				}
				break;
			case IPT_UI_RIGHT:
				switch (ref_number(ev->itemref))
				{
				case REF_FILE: changed = (m_ini + 1) < files; m_ini += changed ? 1 : 0; break;
				case REF_GROUP: changed = (group + 1) < groups; group += changed ? 1 : 0; break;
				case REF_CLONES: changed = !clones; clones = true; break;
				}
				break;
			case IPT_UI_SELECT:
				switch (ref_number(ev->itemref))
				{
				case REF_FILE:
					{
						std::vector<std::string> names;
						for (std::size_t i = 0; i < files; ++i)
							names.push_back(index->file_name(i));
						menu::stack_push<menu_selector>(ui(), container(), std::move(names), int(m_ini),
								[this] (int selection)
								{
									if ((selection >= 0) && (u32(selection) != m_ini))
									{
										m_ini = u32(selection);
										reset(reset_options::REMEMBER_REF);
									}
								});
					}
					break;
				case REF_GROUP:
					{
						std::vector<std::string> names;
						for (std::size_t i = 0; i < groups; ++i)
							names.push_back(index->category_name(m_ini, i));
						// The file index is captured by value, so the chosen group is stored for
						// the file whose groups were listed. An unchanged choice causes no
						// rebuild.
						menu::stack_push<menu_selector>(ui(), container(), std::move(names), int(group),
								[this, ini = m_ini] (int selection)
								{
									if ((selection >= 0) && (u32(selection) != m_state[ini].first))
									{
										m_state[ini].first = u32(selection);
										reset(reset_options::REMEMBER_REF);
									}
								});
					}
					break;
				case REF_CLONES:
					clones = !clones;
					changed = true;
					break;
				}
				break;
			}
			if (changed)
				reset(reset_options::REMEMBER_REF);
		}

		category_machine_filter &m_parent;
		std::vector<std::pair<u32, bool> > m_state;
		u32 m_ini;
	};
#endif

	bool valid(const inifile_manager *index) const
	{
		// The order matters: category_count may be asked only once the file index is known to be
		// in range, which also proves that index is not null.
		return (m_ini < category_file_count(index)) && (m_group < index->category_count(m_ini));
	}

	[[gnu::noinline]] bool apply_unchecked(const inifile_manager *index, const ui_system_info &system) const
	{
		// Without category files the filter lets everything pass instead of emptying the list;
		// with files but no valid group it passes nothing.
		if (!category_file_count(index))
			return true;
		if (!valid(index))
			return false;
		if (!m_cache_valid)
		{
			std::unordered_set<const game_driver *> drivers;
			// The group is read when the first system is tested, not when the filter is made, and
			// its drivers are then copied into the faster table. Later systems use the table.
			index->load_ini_category(m_ini, m_group, drivers);
			m_cache.assign(drivers);
			m_cache_valid = true;
		}
		m_checked_index = index;
		if (m_cache.contains(system.driver))
			return true;
		return m_include_clones && parent_passes(*system.driver);
	}

	// a clone passes through its parent
	[[gnu::noinline]] bool parent_passes(const game_driver &driver) const
	{
		if (!std::strcmp(driver.parent, "0"))
			return false;
		int const found = driver_list::find(driver.parent);
		// The table is searched by address, so the parent is first resolved to its entry in the
		// driver list. Only one level is followed: the parent's own parent is not tried.
		return (found >= 0) && m_cache.contains(&driver_list::driver(found));
	}

	void set_label(const inifile_manager *index)
	{
		std::size_t const files = category_file_count(index);
		// With no files the indices are left alone and just the message is set. Otherwise they are
		// clamped first, so a group index of 7 in a file with 3 groups becomes 2, and the label
		// names that group.
		if (!files)
		{
			m_label = lang_translate("[no category INI files]");
			return;
		}
		m_ini = std::min<u32>(m_ini, u32(files - 1));
		std::size_t const groups = index->category_count(m_ini);
		if (!groups)
		{
			m_label = lang_translate("[no groups in INI file]");
			return;
		}
		m_group = std::min<u32>(m_group, u32(groups - 1));
		m_label = index->file_name(m_ini) + '/' + index->category_name(m_ini, m_group);
	}

	u32 m_ini = 0;
	u32 m_group = 0;
	bool m_include_clones = false;
	std::string m_label;
	// Filled on demand from the const apply, together with the two members below. They belong
	// together: whoever clears the table must also reset the flag and the checked index, or apply
	// would take the empty table for the group.
	mutable driver_set m_cache;
	mutable bool m_cache_valid = false;
	mutable const inifile_manager *m_checked_index = nullptr;
};


//-------------------------------------------------
//  software filters
//-------------------------------------------------

template <software_filter::type Type, bool Available>
class availability_software_filter : public simple_filter_impl_base<software_filter, Type>
{
public:
	bool apply(const ui_software_info &info) const override { return info.available == Available; }
};
using all_software_filter_base = simple_filter_impl_base<software_filter, software_filter::UNFILTERED>;
class all_software_filter : public all_software_filter_base
{
public:
	bool apply(const ui_software_info &) const override { return true; }
};
using available_software_filter = availability_software_filter<software_filter::AVAILABLE, true>;
using unavailable_software_filter = availability_software_filter<software_filter::UNAVAILABLE, false>;

class favorite_software_filter : public simple_filter_impl_base<software_filter, software_filter::FAVORITES>
{
public:
	// The manager is fetched once, when the filter is made, so an override set later does not
	// reach it. Without a manager no item passes.
	favorite_software_filter() : m_manager(favorites()) { }

	bool apply(const ui_software_info &info) const override { return m_manager && m_manager->is_favorite_software(info); }

private:
	favorite_manager const *const m_manager;
};

template <software_filter::type Type, bool Parent>
class parentage_software_filter : public simple_filter_impl_base<software_filter, Type>
{
public:
	// An item without a parent name is a parent, so comparing the emptiness of the name with the
	// template flag serves both kinds.
	bool apply(const ui_software_info &info) const override { return info.parent_name.empty() == Parent; }
};
using parents_software_filter = parentage_software_filter<software_filter::PARENTS, true>;
using clones_software_filter = parentage_software_filter<software_filter::CLONES, false>;

template <software_filter::type Type, u8 Support>
class support_software_filter : public simple_filter_impl_base<software_filter, Type>
{
public:
	bool apply(const ui_software_info &info) const override { return info.support == Support; }
};
using supported_software_filter = support_software_filter<software_filter::SUPPORTED, 0>;
using partial_supported_software_filter = support_software_filter<software_filter::PARTIALLY_SUPPORTED, 1>;
using unsupported_software_filter = support_software_filter<software_filter::UNSUPPORTED, 2>;

class years_software_filter : public choice_filter_impl_base<software_filter, software_filter::YEAR>
{
public:
	years_software_filter(const software_filter_data &data, const char *value) : choice_filter_impl_base(data.years(), value) { }
	bool apply(const ui_software_info &info) const override { return matches(info.year, false); }
};

class publishers_software_filter : public choice_filter_impl_base<software_filter, software_filter::PUBLISHER>
{
public:
	publishers_software_filter(const software_filter_data &data, const char *value) : choice_filter_impl_base(data.publishers(), value) { }
	// The publisher is cut in the same way as when the list was filled, so both sides compare
	// alike. A text starting with a parenthesis is cut to nothing and then fails, even against an
	// empty choice.
	bool apply(const ui_software_info &info) const override { return matches(software_filter_data::extract_publisher(info.publisher), true); }
};

class region_software_filter : public choice_filter_impl_base<software_filter, software_filter::RELEASE_REGION>
{
public:
	region_software_filter(const software_filter_data &data, const char *value) : choice_filter_impl_base(data.regions(), value) { }
	// region_of is also what add_region puts into the list, so the stored spelling and the one
	// compared here come from the same rule.
	bool apply(const ui_software_info &info) const override { return matches(region_of(info.long_name), false); }
};

class device_type_software_filter : public choice_filter_impl_base<software_filter, software_filter::DEVICE_TYPE>
{
public:
	device_type_software_filter(const software_filter_data &data, const char *value) : choice_filter_impl_base(data.device_types(), value) { }
	bool apply(const ui_software_info &info) const override { return matches(info.device_type_name, false); }
};

class list_software_filter : public choice_filter_impl_base<software_filter, software_filter::SOFTWARE_LIST>
{
public:
	// The user sees and saves descriptions, while items carry list names. If two lists share a
	// description, restoring a saved value selects the first of them.
	list_software_filter(const software_filter_data &data, const char *value) : choice_filter_impl_base(data.list_descriptions(), value), m_data(data) { }

	bool apply(const ui_software_info &info) const override
	{
		if (m_data.list_descriptions().empty())
			return true;
		// The same index is used in both lists, so entry n of the names must belong to entry n of
		// the descriptions; the second test guards the look-up in the names.
		if (!selection_valid() || (selection() >= m_data.list_names().size()))
			return false;
		return info.list_name == m_data.list_names()[selection()];
	}

private:
	const software_filter_data &m_data;
};


//-------------------------------------------------
//  custom filters
//-------------------------------------------------

// The sub-filters of a custom filter that test one flag or small value
// each, tested together in one go instead of one call each. A value kept
// here is 0 when untested, or the required value plus one.
struct folded_tests
{
	u32 mask = 0;        // driver flag bits tested
	u32 want = 0;        // the values they must have
	u8 available = 0;
	u8 parent = 0;       // 2 for a record without parent, 1 for a clone
	u8 support = 0;
	bool never = false;  // two sub-filters ask for different values

	void require(u8 &field, unsigned value)
	{
		// Requiring support 2 stores 3. Requiring 2 again changes nothing, while requiring 0
		// afterwards meets 3 instead of 1 and sets never, which stays set. The offset of one is
		// what tells a required 0 from an untested field.
		never = never || (field && (field != (value + 1)));
		field = u8(value + 1);
	}

	void require_available(bool set) { require(available, set ? 1 : 0); }

	void require_flag(u32 bit, bool set)
	{
		// A bit already tested with the opposite value makes the whole set impossible. want holds
		// bits that are also in mask and no others; passes needs that, since a stray bit in want
		// could never be equalled.
		never = never || ((mask & bit) && (((want & bit) != 0) != set));
		mask |= bit;
		want = set ? (want | bit) : (want & ~bit);
	}

	static bool passes(u8 field, unsigned value) { return !field || ((value + 1) == field); }
	bool passes_available(bool value) const { return passes(available, value ? 1 : 0); }
};

template <class Base> struct custom_rules;

template <>
struct custom_rules<machine_filter>
{
	using type = machine_filter::type;

	// the kinds that test the availability flag or one driver flag bit
	static bool fold(type t, folded_tests &tests)
	{
		switch (t)
		{
		case machine_filter::AVAILABLE: tests.require_available(true); return true;
		case machine_filter::UNAVAILABLE: tests.require_available(false); return true;
		case machine_filter::WORKING: tests.require_flag(machine_flags::NOT_WORKING, false); return true;
		case machine_filter::NOT_WORKING: tests.require_flag(machine_flags::NOT_WORKING, true); return true;
		case machine_filter::MECHANICAL: tests.require_flag(machine_flags::MECHANICAL, true); return true;
		case machine_filter::NOT_MECHANICAL: tests.require_flag(machine_flags::MECHANICAL, false); return true;
		case machine_filter::BIOS: tests.require_flag(machine_flags::IS_BIOS_ROOT, true); return true;
		case machine_filter::NOT_BIOS: tests.require_flag(machine_flags::IS_BIOS_ROOT, false); return true;
		case machine_filter::SAVE_SUPPORTED: tests.require_flag(machine_flags::SUPPORTS_SAVE, true); return true;
		case machine_filter::SAVE_UNSUPPORTED: tests.require_flag(machine_flags::SUPPORTS_SAVE, false); return true;
		case machine_filter::VERTICAL_SCREEN: tests.require_flag(machine_flags::SWAP_XY, true); return true;
		case machine_filter::HORIZONTAL_SCREEN: tests.require_flag(machine_flags::SWAP_XY, false); return true;
		// The remaining kinds need more than a flag: the caller gets false and places them in the
		// list of sub-filters that are called one by one.
		default: return false;
		}
	}

	static bool passes(const folded_tests &tests, const ui_system_info &system)
	{
		if (tests.never || !tests.passes_available(system.available))
			return false;
		// With no flag asked for, the driver is not read at all. Otherwise one comparison covers
		// the flags together: working and vertical means that both bits are in mask but only the
		// one for the vertical screen is in want.
		return !tests.mask || ((u32(system.driver->flags) & tests.mask) == tests.want);
	}

	// Leaves out the unfiltered kind, favorites and the custom filter itself; a range test
	// suffices because those other two stand at the ends of the enumeration.
	static bool allowed(type t) { return (t >= machine_filter::AVAILABLE) && (t <= machine_filter::HORIZONTAL_SCREEN) && (t != machine_filter::FAVORITES); }

	static bool excludes(type a, type b)
	{
		// the pairs are a positive kind at an odd value and its inverse after it
		switch (a)
		{
		case machine_filter::AVAILABLE: case machine_filter::WORKING: case machine_filter::MECHANICAL: case machine_filter::BIOS:
		case machine_filter::PARENTS: case machine_filter::SAVE_SUPPORTED: case machine_filter::CHD_REQUIRED: case machine_filter::VERTICAL_SCREEN:
			return b == type(a + 1);
		case machine_filter::UNAVAILABLE: case machine_filter::NOT_WORKING: case machine_filter::NOT_MECHANICAL: case machine_filter::NOT_BIOS:
		case machine_filter::CLONES: case machine_filter::SAVE_UNSUPPORTED: case machine_filter::NO_CHD_REQUIRED: case machine_filter::HORIZONTAL_SCREEN:
			return b == type(a - 1);
		default:
			return false;
		}
	}

	// These kinds may be used several times as alternatives: two year filters let either year
	// through, where requiring both would pass nothing.
	static bool inclusion(type t) { return (t == machine_filter::CATEGORY) || (t == machine_filter::MANUFACTURER) || (t == machine_filter::YEAR); }
};

template <>
struct custom_rules<software_filter>
{
	using type = software_filter::type;

	static bool allowed(type t) { return (t >= software_filter::AVAILABLE) && (t <= software_filter::SOFTWARE_LIST); }

	static bool fold(type t, folded_tests &tests)
	{
		switch (t)
		{
		case software_filter::AVAILABLE: tests.require_available(true); return true;
		case software_filter::UNAVAILABLE: tests.require_available(false); return true;
		case software_filter::PARENTS: tests.require(tests.parent, 1); return true;
		case software_filter::CLONES: tests.require(tests.parent, 0); return true;
		case software_filter::SUPPORTED: tests.require(tests.support, 0); return true;
		case software_filter::PARTIALLY_SUPPORTED: tests.require(tests.support, 1); return true;
		case software_filter::UNSUPPORTED: tests.require(tests.support, 2); return true;
		default: return false;
		}
	}

	static bool passes(const folded_tests &tests, const ui_software_info &info)
	{
		return !tests.never
				&& tests.passes_available(info.available)
				&& folded_tests::passes(tests.parent, info.parent_name.empty() ? 1 : 0)
				&& folded_tests::passes(tests.support, info.support);
	}

	static bool excludes(type a, type b)
	{
		switch (a)
		{
		case software_filter::AVAILABLE: return b == software_filter::UNAVAILABLE;
		case software_filter::UNAVAILABLE: return b == software_filter::AVAILABLE;
		case software_filter::PARENTS: return b == software_filter::CLONES;
		case software_filter::CLONES: return b == software_filter::PARENTS;
		case software_filter::SUPPORTED: case software_filter::PARTIALLY_SUPPORTED: case software_filter::UNSUPPORTED:
			// The three support levels exclude one another, but a level does not exclude itself. A
			// second filter of the same level is allowed and folds into the same test.
			return (b != a) && (b >= software_filter::SUPPORTED) && (b <= software_filter::UNSUPPORTED);
		default:
			return false;
		}
	}

	static bool inclusion(type t)
	{
		return (t == software_filter::YEAR) || (t == software_filter::PUBLISHER) || (t == software_filter::RELEASE_REGION) || (t == software_filter::DEVICE_TYPE) || (t == software_filter::SOFTWARE_LIST);
	}
};

static_assert(machine_filter::COUNT <= 32 && software_filter::COUNT <= 32);

template <class Impl, class Base, typename Base::type Type>
class composite_filter_impl_base : public simple_filter_impl_base<Base, Type>
{
public:
	using type = typename Base::type;
	using rules = custom_rules<Base>;
	using data_type = typename Base::data_type;

	// Every sub-filter of an excluding kind must pass, and of each inclusive
	// kind present at least one sub-filter. The plan made by refresh_types
	// tests the flag and value kinds at once, then the inclusive kinds one
	// group per kind (their answers are kept or quick to find), and last
	// the other excluding kinds, which look further (a parent, the ROMs, the
	// favourites).
	template <typename Entry>
	bool apply_entry(const Entry &info) const
	{
		// The cheapest test comes first: for many records it settles the answer without a single
		// virtual call.
		if (!rules::passes(m_folded, info))
			return false;
		unsigned i = 0;
		for (unsigned group = 0; group < m_group_count; ++group)
		{
			// With two year filters and one manufacturer, m_any holds year, year, maker and the
			// group ends are 2 and 3. If the first year passes, i jumps to 2 and the maker is
			// tried; if neither does, i reaches 2 by itself and the record fails.
			unsigned const end = m_group_end[group];
			while ((i < end) && !m_any[i]->apply(info))
				++i;
			if (i == end)
				return false;
			i = end;
		}
		for (i = 0; i < m_must_count; ++i)
		{
			if (!m_must[i]->apply(info))
				return false;
		}
		return true;
	}

	bool wants_adjuster() const override { return true; }
	const char *adjust_text() const override { return lang_translate("<set up filters>"); }

	void show_ui(vexo_ui_manager &mui, render_container &container, std::function<void(Base &)> &&handler) override
	{
		show_configure<menu_configure>(mui, container, *this, std::move(handler));
	}

	void save_ini(emu_file &file, unsigned indent) const override
	{
		// The count goes first because the reader uses it to know how many indented lines belong
		// to the filter. With two sub-filters, "Custom Filter = 2" is followed by two lines
		// starting with two spaces.
		unsigned const count = used();
		file.printf("%2$*1$s%3$s = %4$d\n", 2 * indent, "", this->config_name(), int(count));
		for (unsigned i = 0; i < count; ++i)
			m_filters[i]->save_ini(file, indent + 1);
	}

	std::string adorned_display_name(type n) const override
	{
		std::string result;
		if (Type == n)
		{
			result = "_> ";
			convert_command_glyph(result);
		}
		else
		{
			// If a kind is used in several slots, its row shows the number of the first one. The
			// loop stops at the first empty slot, as used slots have no gaps.
			for (unsigned i = 0; (i < MAX_CUSTOM_FILTERS) && m_filters[i]; ++i)
			{
				if (m_filters[i]->get_type() == n)
				{
					result = "@custom" + std::to_string(i + 1) + ' ';
					convert_command_glyph(result);
					break;
				}
			}
		}
		result.append(Base::display_name(n));
		return result;
	}

	// the type may go into the slot: allowed in a custom filter, and
	// excluded by none of the other used slots
	bool check_type(unsigned index, type t) const
	{
		if (!rules::allowed(t))
			return false;
		for (unsigned i = 0; (i < MAX_CUSTOM_FILTERS) && m_filters[i]; ++i)
		{
			// The slot being changed is skipped, since its present type is about to go; otherwise
			// "Available" could not be switched to "Unavailable". For a new filter the index is
			// the first empty slot, and nothing is skipped.
			if ((i != index) && rules::excludes(m_filters[i]->get_type(), t))
				return false;
		}
		return true;
	}

	unsigned used() const
	{
		unsigned count = 0;
		while ((count < MAX_CUSTOM_FILTERS) && m_filters[count])
			++count;
		return count;
	}

	const Base *sub_filter(unsigned index) const { return (index < MAX_CUSTOM_FILTERS) ? m_filters[index].get() : nullptr; }

protected:
	class menu_configure;
#ifndef VEXO_UI_FILTERS_WITHOUT_MENUS
	class menu_configure : public configure_menu
	{
	public:
		menu_configure(vexo_ui_manager &mui, render_container &container, composite_filter_impl_base &parent, std::function<void(Base &)> &&handler)
			: configure_menu(mui, container, "Select custom filters:", handler_call<Base>(parent, std::move(handler)))
			, m_parent(parent)
		{
		}

		// the sub-filters set aside go with the menu
		~menu_configure() override { close(); }

	private:
		// REF_REMOVE is 17 and REF_ADD 18, just above the 16 references that the rows and their
		// settings can take.
		enum : std::uintptr_t { REF_REMOVE = 2 * MAX_CUSTOM_FILTERS + 1, REF_ADD };

		// the nearest type below (step -1) or above (step 1) that the slot may take
		bool find_type(unsigned slot, int step, type &result) const
		{
			// The counter is a signed int so that stepping below 0 ends the loop. Types that the
			// other slots exclude are jumped over, and there is no wrap at the ends.
			for (int t = int(m_parent.m_filters[slot]->get_type()) + step; (t >= 0) && (t < int(Base::COUNT)); t += step)
			{
				if (m_parent.check_type(slot, type(t)))
				{
					result = type(t);
					return true;
				}
			}
			return false;
		}

		// a sub-filter with settings is set aside, to come back with them
		void set_aside(unsigned slot)
		{
			typename Base::ptr &current = m_parent.m_filters[slot];
			// Filters without settings are not worth keeping, as create makes an equal one. The
			// key is read before the assignment moves the pointer, so get_type still has an object
			// to ask.
			if (current && current->wants_adjuster())
				m_saved[slot][current->get_type()] = std::move(current);
			current.reset();
		}

		void set_type(unsigned slot, type t)
		{
			// Setting aside comes before the look-up, so choosing the type that the slot already
			// has finds the filter just put away and brings it back with its settings.
			set_aside(slot);
			typename Base::ptr &current = m_parent.m_filters[slot];
			auto const found = m_saved[slot].find(t);
			if (found != m_saved[slot].end())
			{
				current = std::move(found->second);
				m_saved[slot].erase(found);
			}
			else
			{
				current = Base::create(t, m_parent.m_data, nullptr, nullptr, 0);
			}
			// The plan holds plain pointers to the sub-filters, and the old one may have been
			// destroyed above, so apply must not run before this call.
			m_parent.refresh_types();
		}

		void populate(float &customtop, float &) override
		{
			unsigned const count = m_parent.used();
			for (unsigned slot = 0; slot < count; ++slot)
			{
				Base &filter = *m_parent.m_filters[slot];
				type found;
				u32 const flags = (find_type(slot, -1, found) ? FLAG_LEFT_ARROW : 0) | (find_type(slot, 1, found) ? FLAG_RIGHT_ARROW : 0);
				item_append(util::string_format(lang_translate("Filter %1$u"), slot + 1), filter.display_name(), flags, item_ref(slot + 1));
				// After an addition this runs for each row in turn, and the last call wins, which
				// selects the new filter's row.
				if (m_added)
					set_selection(item_ref(slot + 1));
				if (filter.wants_adjuster())
				{
					std::string glyph("^!");
					convert_command_glyph(glyph);
					char const *const text = filter.adjust_text();
					item_append(std::move(glyph), text ? text : "", filter.arrow_flags(), item_ref(slot + 1 + MAX_CUSTOM_FILTERS));
				}
				item_append(menu_item_type::SEPARATOR);
			}
			m_added = false;
			// The last remaining filter cannot be removed, which keeps the rule that slot 0 is
			// always filled.
			if (count > 1)
				item_append(lang_translate("Remove last filter"), std::string(), 0, item_ref(REF_REMOVE));
			if (count < MAX_CUSTOM_FILTERS)
				item_append(lang_translate("Add filter"), std::string(), 0, item_ref(REF_ADD));
			end_items(customtop);
		}

		void handle() override
		{
			event const *const ev = command_event();
			if (!ev)
				return;
			m_added = false;
			std::uintptr_t const ref = ref_number(ev->itemref);
			unsigned const count = m_parent.used();
			// The reference tells the kind of row: with 3 filters, 1 to 3 are the filters and 9 to
			// 11 their settings. Comparing with the present count keeps a reference to an empty
			// slot from being used.
			if ((ref >= 1) && (ref <= count))
			{
				unsigned const slot = unsigned(ref - 1);
				if ((ev->iptkey == IPT_UI_LEFT) || (ev->iptkey == IPT_UI_RIGHT))
				{
					type t;
					if (find_type(slot, (ev->iptkey == IPT_UI_LEFT) ? -1 : 1, t))
					{
						set_type(slot, t);
						reset(reset_options::REMEMBER_REF);
					}
				}
				else if (ev->iptkey == IPT_UI_SELECT)
				{
					std::vector<std::string> names;
					std::vector<type> types;
					int current = -1;
					for (unsigned t = 0; t < Base::COUNT; ++t)
					{
						// names and types grow together, so the index chosen in the selector can
						// be used in types even though forbidden types were left out. types moves
						// into the callback, which runs after this method has returned.
						if (!m_parent.check_type(slot, type(t)))
							continue;
						if (type(t) == m_parent.m_filters[slot]->get_type())
							current = int(types.size());
						names.emplace_back(Base::display_name(type(t)));
						types.push_back(type(t));
					}
					menu::stack_push<menu_selector>(ui(), container(), std::move(names), current,
							[this, slot, types = std::move(types)] (int selection)
							{
								if ((selection >= 0) && (unsigned(selection) < types.size()))
								{
									set_type(slot, types[selection]);
									reset(reset_options::REMEMBER_REF);
								}
							});
				}
			}
			else if ((ref > MAX_CUSTOM_FILTERS) && (ref <= (MAX_CUSTOM_FILTERS + count)))
			{
				Base &filter = *m_parent.m_filters[ref - 1 - MAX_CUSTOM_FILTERS];
				// A changed setting needs no new plan, because the sub-filter stays the same
				// object. Category filters do not react to the arrows and are changed through
				// their own menu.
				if (((ev->iptkey == IPT_UI_LEFT) && filter.adjust_left()) || ((ev->iptkey == IPT_UI_RIGHT) && filter.adjust_right()))
					reset(reset_options::REMEMBER_REF);
				else if (ev->iptkey == IPT_UI_SELECT)
					filter.show_ui(ui(), container(), [this] (Base &) { reset(reset_options::REMEMBER_REF); });
			}
			else if ((ref == REF_REMOVE) && (ev->iptkey == IPT_UI_SELECT) && (count > 1))
			{
				set_aside(count - 1);
				m_parent.refresh_types();
				reset(reset_options::REMEMBER_REF);
			}
			else if ((ref == REF_ADD) && (ev->iptkey == IPT_UI_SELECT) && (count < MAX_CUSTOM_FILTERS))
			{
				// Takes the lowest type allowed beside the present ones, "Available" unless
				// "Unavailable" is in use. If this slot held that type before, set_type brings
				// back its earlier settings.
				for (unsigned t = 0; t < Base::COUNT; ++t)
				{
					if (m_parent.check_type(count, type(t)))
					{
						set_type(count, type(t));
						m_added = true;
						reset(reset_options::SELECT_FIRST);
						break;
					}
				}
			}
		}

		composite_filter_impl_base &m_parent;
		// Kept per slot, so two slots that both once held a year filter each get their own year
		// back. What is left here is destroyed with the menu.
		std::map<type, typename Base::ptr> m_saved[MAX_CUSTOM_FILTERS];
		bool m_added = false;
	};
#endif

	composite_filter_impl_base(const data_type &data, const char *value, emu_file *file, unsigned indent) : m_data(data)
	{
		if (value && file)
		{
			// A value that is no number reads as 0, and a larger count than 8 is cut to 8; the
			// lines beyond that are not read.
			long const announced = std::strtol(value, nullptr, 10);
			unsigned const count = (announced > 0) ? unsigned(std::min<long>(announced, MAX_CUSTOM_FILTERS)) : 0;
			for (unsigned i = 0; i < count; ++i)
			{
				typename Base::ptr filter = Base::create(*file, data, indent + 1);
				if (!filter)
					break;
				// Checked against the slots filled so far, before storing. Reading ends at the
				// first unreadable or conflicting line, and the sub-filters before it stay in use.
				if (!check_type(i, filter->get_type()))
				{
					warn_line(*file, "a filter that may not stand here ends the custom filter");
					break;
				}
				m_filters[i] = std::move(filter);
			}
		}
		// A custom filter has at least one sub-filter. Without a file, or when no line could be
		// used, the first allowed type is put in with its default setting.
		if (!m_filters[0])
		{
			for (unsigned t = 0; t < Base::COUNT; ++t)
			{
				if (check_type(0, type(t)))
				{
					m_filters[0] = Base::create(type(t), data, nullptr, nullptr, 0);
					break;
				}
			}
		}
		refresh_types();
	}

	// the plan for apply, made again after any change to the slots
	void refresh_types()
	{
		// Built from nothing each time, so neither a removed sub-filter's condition nor its
		// pointer can remain in the plan.
		m_folded = folded_tests();
		m_must_count = 0;
		m_group_count = 0;
		unsigned const count = used();
		unsigned placed = 0;
		u32 grouped = 0;
		for (unsigned i = 0; i < count; ++i)
		{
			type const t = m_filters[i]->get_type();
			if (rules::inclusion(t))
			{
				// With year, manufacturer, year, slot 0 collects slots 0 and 2 and closes its
				// group at 2, slot 1 closes the next group at 3, and slot 2 is already marked and
				// skipped.
				if (grouped & (u32(1) << i))
					continue;
				for (unsigned j = i; j < count; ++j)
				{
					if (m_filters[j]->get_type() == t)
					{
						m_any[placed++] = m_filters[j].get();
						grouped |= u32(1) << j;
					}
				}
				m_group_end[m_group_count++] = u8(placed);
			}
			else if (!rules::fold(t, m_folded))
			{
				// Reached by kinds that fold does not take, such as parents or CHD for systems and
				// favorites for software.
				m_must[m_must_count++] = m_filters[i].get();
			}
		}
	}

	// Owns the sub-filters. Slots are filled from 0 without gaps, and the loops over them stop at
	// the first empty one. m_must and m_any only point into these, so any change here must be
	// followed by refresh_types.
	typename Base::ptr m_filters[MAX_CUSTOM_FILTERS];
	const data_type &m_data;
	folded_tests m_folded;
	const Base *m_must[MAX_CUSTOM_FILTERS] = { };
	unsigned m_must_count = 0;
	// the inclusive kinds' sub-filters, grouped by kind, and where each group ends
	const Base *m_any[MAX_CUSTOM_FILTERS] = { };
	u8 m_group_end[MAX_CUSTOM_FILTERS] = { };
	unsigned m_group_count = 0;
};

class custom_machine_filter : public composite_filter_impl_base<custom_machine_filter, machine_filter, machine_filter::CUSTOM_FILTER>
{
public:
	custom_machine_filter(const machine_filter_data &data, const char *value, emu_file *file, unsigned indent)
		: composite_filter_impl_base(data, value, file, indent)
	{
	}

	bool apply(const ui_system_info &system) const override { return apply_entry(system); }
};

class custom_software_filter : public composite_filter_impl_base<custom_software_filter, software_filter, software_filter::CUSTOM_FILTER>
{
public:
	custom_software_filter(const software_filter_data &data, const char *value, emu_file *file, unsigned indent)
		: composite_filter_impl_base(data, value, file, indent)
	{
	}

	bool apply(const ui_software_info &info) const override { return apply_entry(info); }
};


//-------------------------------------------------
//  reading a filter line
//-------------------------------------------------

template <class Base>
typename Base::ptr read_filter(emu_file &file, const typename Base::data_type &data, unsigned indent, const char *const *names)
{
	// Level 0 starts a new read, so the line count for the warnings starts again. Sub-filters are
	// read at level 1 and go on counting.
	if (!indent)
		s_filter_line = 0;
	std::string line;
	if (!read_text_line(file, line, s_filter_line))
		return nullptr;

	std::size_t const spaces = 2 * std::size_t(indent);
	// Too little indentation is caught here. Too much is not: the extra spaces stay at the front
	// of the name, which then equals no filter's name and is refused further down.
	if ((line.size() < spaces) || (line.find_first_not_of(' ') < spaces))
	{
		warn_line(file, "the indentation names no filter of this level");
		return nullptr;
	}
	std::string_view text(line);
	text.remove_prefix(spaces);
	// The first separator splits the line, so a value may itself contain " = ".
	std::size_t const split = text.find(" = ");
	if (split == std::string_view::npos)
	{
		warn_line(file, "no \" = \" separates a filter name from its value");
		return nullptr;
	}
	std::string_view const key = text.substr(0, split);
	std::string value(text.substr(split + 3));
	// Drops the line end. If there is none, find_first_of gives the largest size and the minimum
	// keeps the value whole.
	value.resize(std::min(value.size(), value.find_first_of("\r\n")));

	for (unsigned t = 0; t < Base::COUNT; ++t)
	{
		if (key != names[t])
			continue;
		// a custom filter holds no other: refusing the line here keeps the
		// reader from descending once per level of a deeply nested file
		if (indent && (typename Base::type(t) == Base::LAST))
		{
			warn_line(file, "a custom filter inside a custom filter ends it");
			return nullptr;
		}
		// The file is handed on because a custom filter reads its sub-filters from the lines that
		// follow; the other kinds use just the value.
		return Base::create(typename Base::type(t), data, value.c_str(), &file, indent);
	}
	warn_line(file, "the name is no filter's");
	return nullptr;
}

} // anonymous namespace


//-------------------------------------------------
//  the two families
//-------------------------------------------------

const char *machine_filter::config_name(type t)
{
	return MACHINE_FILTER_NAMES[t];
}

const char *machine_filter::display_name(type t)
{
	return lang_translate(MACHINE_FILTER_NAMES[t]);
}

machine_filter::ptr machine_filter::create(type t, const machine_filter_data &data, const char *value, emu_file *file, unsigned indent)
{
	switch (t)
	{
	case UNFILTERED: return std::make_unique<inclusive_machine_filter_impl<UNFILTERED> >();
	case AVAILABLE: return std::make_unique<available_machine_filter_impl<AVAILABLE> >();
	// The inverse kinds are the positive test wrapped in a negation, so a changed rule for what
	// counts as available, working or a parent reaches both sides.
	case UNAVAILABLE: return std::make_unique<inverted_machine_filter<available_machine_filter_impl, UNAVAILABLE> >();
	case WORKING: return std::make_unique<working_machine_filter_impl<WORKING> >();
	case NOT_WORKING: return std::make_unique<inverted_machine_filter<working_machine_filter_impl, NOT_WORKING> >();
	case MECHANICAL: return std::make_unique<mechanical_machine_filter_impl<MECHANICAL> >();
	case NOT_MECHANICAL: return std::make_unique<inverted_machine_filter<mechanical_machine_filter_impl, NOT_MECHANICAL> >();
	case CATEGORY: return std::make_unique<category_machine_filter>(value);
	// Passes every system, as the unfiltered kind does, and differs from it in type and name only.
	// custom_rules therefore does not allow it as a sub-filter.
	case FAVORITES: return std::make_unique<inclusive_machine_filter_impl<FAVORITES> >();
	case BIOS: return std::make_unique<bios_machine_filter_impl<BIOS> >();
	case NOT_BIOS: return std::make_unique<inverted_machine_filter<bios_machine_filter_impl, NOT_BIOS> >();
	case PARENTS: return std::make_unique<parents_machine_filter_impl<PARENTS> >();
	case CLONES: return std::make_unique<inverted_machine_filter<parents_machine_filter_impl, CLONES> >();
	case MANUFACTURER: return std::make_unique<manufacturer_machine_filter>(data, value);
	case YEAR: return std::make_unique<year_machine_filter>(data, value);
	case SAVE_SUPPORTED: return std::make_unique<save_machine_filter_impl<SAVE_SUPPORTED> >();
	case SAVE_UNSUPPORTED: return std::make_unique<inverted_machine_filter<save_machine_filter_impl, SAVE_UNSUPPORTED> >();
	case CHD_REQUIRED: return std::make_unique<chd_machine_filter_impl<CHD_REQUIRED> >();
	case NO_CHD_REQUIRED: return std::make_unique<inverted_machine_filter<chd_machine_filter_impl, NO_CHD_REQUIRED> >();
	case VERTICAL_SCREEN: return std::make_unique<vertical_machine_filter_impl<VERTICAL_SCREEN> >();
	case HORIZONTAL_SCREEN: return std::make_unique<inverted_machine_filter<vertical_machine_filter_impl, HORIZONTAL_SCREEN> >();
	case CUSTOM_FILTER: return std::make_unique<custom_machine_filter>(data, value, file, indent);
	default: return nullptr;
	}
}

machine_filter::ptr machine_filter::create(emu_file &file, const machine_filter_data &data, unsigned indent)
{
	return read_filter<machine_filter>(file, data, indent, MACHINE_FILTER_NAMES);
}

const char *software_filter::config_name(type t)
{
	return SOFTWARE_FILTER_NAMES[t];
}

const char *software_filter::display_name(type t)
{
	return lang_translate(SOFTWARE_FILTER_NAMES[t]);
}

software_filter::ptr software_filter::create(type t, const software_filter_data &data, const char *value, emu_file *file, unsigned indent)
{
	switch (t)
	{
	case UNFILTERED: return std::make_unique<all_software_filter>();
	case AVAILABLE: return std::make_unique<available_software_filter>();
	case UNAVAILABLE: return std::make_unique<unavailable_software_filter>();
	case FAVORITES: return std::make_unique<favorite_software_filter>();
	case PARENTS: return std::make_unique<parents_software_filter>();
	case CLONES: return std::make_unique<clones_software_filter>();
	case YEAR: return std::make_unique<years_software_filter>(data, value);
	case PUBLISHER: return std::make_unique<publishers_software_filter>(data, value);
	case SUPPORTED: return std::make_unique<supported_software_filter>();
	case PARTIALLY_SUPPORTED: return std::make_unique<partial_supported_software_filter>();
	case UNSUPPORTED: return std::make_unique<unsupported_software_filter>();
	case RELEASE_REGION: return std::make_unique<region_software_filter>(data, value);
	case DEVICE_TYPE: return std::make_unique<device_type_software_filter>(data, value);
	case SOFTWARE_LIST: return std::make_unique<list_software_filter>(data, value);
	case CUSTOM_FILTER: return std::make_unique<custom_software_filter>(data, value, file, indent);
	default: return nullptr;
	}
}

software_filter::ptr software_filter::create(emu_file &file, const software_filter_data &data, unsigned indent)
{
	return read_filter<software_filter>(file, data, indent, SOFTWARE_FILTER_NAMES);
}


//-------------------------------------------------
//  system filter data
//-------------------------------------------------

std::string_view machine_filter_data::extract_manufacturer(std::string_view manufacturer)
{
	return cut_at_parenthesis(manufacturer, true);
}

void machine_filter_data::add_manufacturer(std::string_view manufacturer)
{
	insert_sorted(m_manufacturers, extract_manufacturer(manufacturer));
}

void machine_filter_data::add_year(std::string_view year)
{
	insert_sorted(m_years, year);
}

void machine_filter_data::finalise()
{
	std::stable_sort(m_manufacturers.begin(), m_manufacturers.end());
	std::stable_sort(m_years.begin(), m_years.end());
}

machine_filter *machine_filter_data::get_filter(machine_filter::type type)
{
	auto found = m_filters.find(type);
	// Filters are made with default settings when first asked for and kept, so later calls return
	// the same object with the user's settings. The map owns it; the pointer is good until
	// set_filter replaces that type.
	if (found == m_filters.end())
		found = m_filters.emplace(type, machine_filter::create(type, *this, nullptr, nullptr, 0)).first;
	return found->second.get();
}

void machine_filter_data::set_filter(machine_filter::ptr &&filter)
{
	// The type is read before the pointer is moved, and the filter must not be null. A filter of
	// the same type is destroyed here, so pointers to it from get_filter end with it. The current
	// filter type does not change.
	machine_filter::type const type = filter->get_type();
	m_filters[type] = std::move(filter);
}

bool machine_filter_data::load_ini(emu_file &file)
{
	machine_filter::ptr filter = machine_filter::create(file, *this, 0);
	// A line that names no usable filter leaves the current filter type and the stored filters
	// untouched.
	if (!filter)
		return false;
	m_current_filter = filter->get_type();
	m_filters.emplace(m_current_filter, std::move(filter));
	return true;
}

std::string machine_filter_data::get_config_string() const
{
	auto const found = m_filters.find(m_current_filter);
	// The current type may have been set without its filter having been made yet; then the name
	// alone is the whole text.
	if ((found == m_filters.end()) || !found->second)
		return machine_filter::config_name(m_current_filter);
	char const *const text = found->second->filter_text();
	std::string result = found->second->config_name();
	// Gives for example "Category,genre.ini/Maze". load_last_used_filter takes this apart at the
	// first comma, which works because no filter name contains one; commas in the value survive.
	if (text)
		result.append(",").append(text);
	return result;
}


//-------------------------------------------------
//  software filter data
//-------------------------------------------------

std::string software_filter_data::extract_region(std::string_view longname)
{
	return std::string(region_of(longname));
}

std::string_view software_filter_data::extract_publisher(std::string_view publisher)
{
	return cut_at_parenthesis(publisher, false);
}

void software_filter_data::add_region(std::string_view longname)
{
	insert_sorted(m_regions, region_of(longname));
}

void software_filter_data::add_publisher(std::string_view publisher)
{
	insert_sorted(m_publishers, extract_publisher(publisher));
}

void software_filter_data::add_year(std::string_view year)
{
	insert_sorted(m_years, year);
}

void software_filter_data::add_device_type(std::string_view device_type)
{
	insert_sorted(m_device_types, device_type);
}

void software_filter_data::add_list(std::string_view name, std::string_view description)
{
	// The two lists grow in step, one entry each per call, because list_software_filter uses one
	// index for both.
	m_list_names.emplace_back(name);
	m_list_descriptions.emplace_back(description);
}

void software_filter_data::finalise()
{
	// The list names and descriptions are left out on purpose: sorting either would break the
	// pairing by index.
	std::stable_sort(m_regions.begin(), m_regions.end());
	std::stable_sort(m_publishers.begin(), m_publishers.end());
	std::stable_sort(m_years.begin(), m_years.end());
	std::stable_sort(m_device_types.begin(), m_device_types.end());
}


//-------------------------------------------------
//  services
//-------------------------------------------------

bool load_last_used_filter(machine_filter_data &data, std::string_view text)
{
	// Turns the setting into a line as a filter file has it, so one reader serves both:
	// "Year,1985" becomes "Year = 1985", and "Working" becomes "Working = 1". For a custom filter
	// no sub-filter lines follow, so its constructor falls back to the first allowed type.
	std::size_t const comma = text.find(',');
	std::string line;
	if (comma == std::string_view::npos)
		line.append(text).append(" = 1\n");
	else
		line.append(text.substr(0, comma)).append(" = ").append(text.substr(comma + 1)).append("\n");
	// Declared after line, so it is destroyed first and the text it reads from memory outlives it.
	emu_file file(OPEN_FLAG_READ);
	if (file.open_ram(line.data(), u32(line.size())) != osd_file::error::NONE)
		return false;
	return data.load_ini(file);
}

void set_filter_services(inifile_manager *index, favorite_manager *favorites)
{
	// Passing null for either goes back to the machine manager's object. To be called before
	// filters are made, since the software favorites filter fetches its manager on construction.
	s_index_override = index;
	s_favorites_override = favorites;
}

void save_filter_file(const char *path, const std::string &name, const std::function<void (emu_file &)> &save)
{
	// A failed write is only logged, with the reason filled in by the writer; the caller gets no
	// result to test.
	std::string error;
	if (!replacing_file::write_with(path, OPEN_FLAG_WRITE | OPEN_FLAG_CREATE | OPEN_FLAG_CREATE_PATHS, name, save, error, true))
		osd_printf_error("Could not write filter file %s\n%s\n", name, error);
}

} // namespace ui

/*
 * Lets the user change the interface's language, side panels, fonts and colours through a chain of
 * menus, the colour menu leading on to a component editor and from there to a named palette. The
 * top, font and colour menus write their options in their destructors, so closing one is what
 * saves it. Until then the choices sit in the menu's members, except the panel setting, which
 * changes in ui_globals at once. The component editor and the palette hold no colour of their own:
 * they write through a pointer or reference into the colour menu's table. After most changes a
 * menu resets itself, so that populate builds the rows again from the new values.
 */
#include "ui/custui.h"

#include "ui/selector.h"
#include "ui/selmenu.h"
#include "ui/ui.h"

#include "language.h"

#include "input/input.h"
#include "input/inputtype.h"
#include "input/ioport.h"
#include "machine/emuopts.h"
#include "machine/fileio.h"
#include "machine/machine.h"
#include "osdoptions.h"
#include "render/render.h"

#include "corestr.h"
#include "osdepend.h"
#include "strformat.h"
#include "unicode.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <exception>

namespace ui {

namespace {

// the editor's rows
enum : u32 { RGB_ALPHA = 1, RGB_RED, RGB_GREEN, RGB_BLUE, PALETTE_CHOOSE };

// Fills are ARGB words, alpha in the top byte: this one has alpha ef, red 10, green 60 and blue
// 10.
constexpr rgb_t TITLE_FILL(0xef106010);
constexpr rgb_t HINT_FILL(0xf0601010);

// Rows are identified by small integers carried in the itemref pointer and never dereferenced.
// Numbering has to start at 1, because 0 would become a null itemref, which the handlers discard
// as no row.
void *ref_of(u32 ref) { return reinterpret_cast<void *>(std::uintptr_t(ref)); }
u32 ref_value(const void *ref) { return u32(reinterpret_cast<std::uintptr_t>(ref)); }

// the lowest bit of a component's byte in the ARGB word
unsigned component_shift(u32 ref) { return (RGB_BLUE - ref) * 8; }

// RGB_ALPHA is 1 and RGB_BLUE is 4, so alpha is shifted by 24 bits, red by 16, green by 8 and blue
// by 0. The cast to u8 drops the bits above the wanted byte.
u8 component(rgb_t color, u32 ref) { return u8(u32(color) >> component_shift(ref)); }

// Replaces one byte and leaves the other three alone: setting green to 0x80 in 0xef106010 clears
// bits 8 to 15 and gives 0xef108010. ref must be one of the four component rows, or the shift is
// meaningless.
void set_component(rgb_t &color, u32 ref, u8 value)
{
	const unsigned shift = component_shift(ref);
	color = rgb_t((u32(color) & ~(0xffU << shift)) | (u32(value) << shift));
}

} // anonymous namespace


//**************************************************************************
//  CUSTOM UI SETTINGS
//**************************************************************************

namespace {

enum : u32 { LANGUAGE_MENU = 1, FONT_MENU, COLORS_MENU, HIDE_MENU };

// the arrows of a choice at index among count entries
u32 choice_arrows(unsigned index, std::size_t count)
{
	// Adding 1 to index, rather than taking 1 from count, keeps an empty list from wrapping
	// around. With three entries, index 0 gets the right arrow, 1 both and 2 the left.
	return ((index > 0) ? menu::FLAG_LEFT_ARROW : 0) | ((std::size_t(index) + 1 < count) ? menu::FLAG_RIGHT_ARROW : 0);
}

bool less_without_case(const std::string &a, const std::string &b) { return core_stricmp(a.c_str(), b.c_str()) < 0; }

} // anonymous namespace

// Indexed by ui_globals::panels_status, so the order of the texts is tied to the values stored
// there and in the "hide_main_panel" option.
const char *const menu_custom_ui::HIDE_STATUS[4] = {
	"Show All",
	"Hide Filters",
	"Hide Info/Image",
	"Hide Both" };

menu_custom_ui::menu_custom_ui(vexo_ui_manager &mui, render_container &container, std::function<void ()> &&handler)
	: menu(mui, container)
	, m_handler(std::move(handler))
{
	// the language folders, named as the user sees them: pt_BR is "pt (BR)"
	file_enumerator path(machine().options().value(OPTION_LANGUAGEPATH));
	for (const osd::directory::entry *dirent = path.next(); dirent; dirent = path.next())
	{
		// Plain files are passed over, as are the "." and ".." entries that a directory listing
		// may contain.
		if ((dirent->type != osd::directory::entry::entry_type::DIR) || !std::strcmp(dirent->name, ".") ||
				!std::strcmp(dirent->name, ".."))
			continue;
		std::string name(dirent->name);
		if (strreplace(name, "_", " (") > 0)
			name.append(")");
		m_lang.push_back(std::move(name));
	}
	// The binary search below needs this order, so both must use the same comparison.
	std::stable_sort(m_lang.begin(), m_lang.end(), less_without_case);

	const std::string language(machine().options().value(OPTION_LANGUAGE));
	const auto found = std::lower_bound(m_lang.begin(), m_lang.end(), language, less_without_case);
	// lower_bound gives the first entry not less than the language, which may be a different one,
	// so equality is checked separately. If nothing matches, m_lang_chosen is left alone and the
	// destructor does not take the entry shown for a choice.
	if ((found != m_lang.end()) && !core_stricmp(found->c_str(), language.c_str()))
	{
		m_currlang = std::uint16_t(found - m_lang.begin());
		m_lang_chosen = true;
	}
}

// Saves the settings, then asks for the interface to be reset, then tells the opener. Exceptions
// are caught at both steps, since one leaving a destructor would end the program.
menu_custom_ui::~menu_custom_ui()
{
	try
	{
		ui().options().set_value("hide_main_panel", int(ui_globals::panels_status), OPTION_PRIORITY_CMDLINE);
		// a "language" that names no folder stays as it is unless the user
		// picked one here: the first folder listed is no choice of theirs
		if (!m_lang.empty() && m_lang_chosen)
		{
			machine().options().set_value(OPTION_LANGUAGE, m_lang[m_currlang], OPTION_PRIORITY_CMDLINE);
			// Comes after the option is set, since the translation is loaded according to the
			// options passed in.
			load_translation(machine().options());
		}
	}
	catch (const std::exception &)
	{
		// an option set that refuses the value keeps its old one
	}
	ui_globals::reset = true;
	if (m_handler)
	{
		try
		{
			m_handler();
		}
		catch (const std::exception &)
		{
		}
	}
}

void menu_custom_ui::populate(float &customtop, float &)
{
	item_append(TR("Fonts"), std::string(), 0, ref_of(FONT_MENU));
	item_append(TR("Colors"), std::string(), 0, ref_of(COLORS_MENU));
	// With no language folders the row is left out, so m_currlang is never used to index an empty
	// list here.
	if (!m_lang.empty())
		item_append(TR("Language"), m_lang[m_currlang], choice_arrows(m_currlang, m_lang.size()), ref_of(LANGUAGE_MENU));

	// The stored value is limited to the last text before it is used as an index, so a value of 7
	// is displayed as entry 3, "Hide Both".
	const unsigned panels = std::min<unsigned>(ui_globals::panels_status, std::size(HIDE_STATUS) - 1);
	item_append(TR("Show side panels"), TR(HIDE_STATUS[panels]), choice_arrows(panels, std::size(HIDE_STATUS)), ref_of(HIDE_MENU));
	item_append(menu_item_type::SEPARATOR);

	// One line of text, a border above and below it inside the title box, and a third border as
	// the gap between box and menu. custom_render relies on this sum when it places the box.
	customtop = ui().get_line_height() + (3.0f * ui().box_tb_border());
}

void menu_custom_ui::handle()
{
	// opened from the chooser's options, it is drawn over the chooser
	menu *chooser = parent();
	// The chooser may be several menus down the stack, so the search follows the parents until one
	// is a menu_select_launch or none is left.
	while (chooser && !dynamic_cast<menu_select_launch *>(chooser))
		chooser = chooser->parent();
	// Must come before this menu's own processing, so that the chooser is drawn first and ends up
	// underneath; it is given no input, which leaves the key press to this menu.
	if (chooser)
		chooser->process(PROCESS_NOINPUT);
	const event *const ev = process(chooser ? PROCESS_NOIMAGE : 0);
	if (!ev || !ev->itemref)
		return;

	const bool left = ev->iptkey == IPT_UI_LEFT;
	const bool step = left || (ev->iptkey == IPT_UI_RIGHT);
	const bool select = ev->iptkey == IPT_UI_SELECT;
	switch (ref_value(ev->itemref))
	{
	case LANGUAGE_MENU:
		if (step)
		{
			m_currlang = std::uint16_t(left ? (m_currlang - 1) : (m_currlang + 1));
			m_lang_chosen = true;
			reset(reset_options::REMEMBER_REF);
		}
		else if (select)
		{
			std::vector<std::string> choices(m_lang);
			// The selector gets a copy of the names, while the index it returns is applied to
			// m_lang. Both have the same order, so no translation between them is needed.
			menu::stack_push<menu_selector>(ui(), container(), std::move(choices), int(m_currlang),
					[this] (int selection) {
						m_currlang = std::uint16_t(selection);
						m_lang_chosen = true;
						reset(reset_options::REMEMBER_REF);
					});
		}
		break;

	case FONT_MENU:
		if (select)
		{
			menu::stack_push<menu_font_ui>(ui(), container(),
					[this] (bool changed) {
						// The font menu reports from its destructor whether anything was altered,
						// and these rows are rebuilt only if so.
						if (changed)
							reset(reset_options::REMEMBER_REF);
					});
		}
		break;

	case COLORS_MENU:
		if (select)
			menu::stack_push<menu_colors_ui>(ui(), container());
		break;

	case HIDE_MENU:
		if (step)
		{
			// Takes effect in the shared state straight away; the destructor later copies it into
			// the options.
			ui_globals::panels_status = std::uint8_t(left ? (ui_globals::panels_status - 1) : (ui_globals::panels_status + 1));
			reset(reset_options::REMEMBER_REF);
		}
		else if (select)
		{
			std::vector<std::string> choices;
			for (const char *text : HIDE_STATUS)
				choices.emplace_back(TR(text));
			menu::stack_push<menu_selector>(ui(), container(), std::move(choices), int(ui_globals::panels_status),
					[this] (int selection) {
						ui_globals::panels_status = std::uint8_t(selection);
						reset(reset_options::REMEMBER_REF);
					});
		}
		break;
	}
}

void menu_custom_ui::custom_render(void *, float top, float, float x1, float y1, float x2, float)
{
	const float tb = ui().box_tb_border();
	draw_title_box(ui(), container(), colors(), TR("Custom UI Settings"), text_layout::word_wrapping::TRUNCATE, x1, x2,
			y1 - top, y1 - tb, y1 - top + tb, TITLE_FILL);
}


//**************************************************************************
//  UI FONTS SETTINGS
//**************************************************************************

namespace {

enum : u32 { INFOS_SIZE = 1, FONT_SIZE, MUI_FNT };

constexpr float INFOS_STEP = 0.05f;

} // anonymous namespace

// The limits are read from the option entries themselves, so the arrows follow the ranges declared
// there. Both options must therefore be declared with numeric minimum and maximum texts.
menu_font_ui::menu_font_ui(vexo_ui_manager &mui, render_container &container, std::function<void (bool)> &&handler)
	: menu(mui, container)
	, m_handler(std::move(handler))
{
	ui_options &options = mui.options();
	const auto rows = std::as_const(options).get_entry("font_rows");
	m_font_min = int(std::strtod(rows->minimum(), nullptr));
	m_font_max = int(std::strtod(rows->maximum(), nullptr));
	m_font_size = options.int_value("font_rows");

	const auto infos = std::as_const(options).get_entry("infos_text_size");
	m_info_min = float(std::strtod(infos->minimum(), nullptr));
	m_info_max = float(std::strtod(infos->maximum(), nullptr));
	m_info_size = options.float_value("infos_text_size");

	list();
}

// Nothing is written unless m_changed is set, but the handler is called either way and receives
// that flag.
menu_font_ui::~menu_font_ui()
{
	try
	{
		if (m_changed)
		{
			machine().options().set_value(OPTION_UI_FONT, m_fonts[m_actual].first, OPTION_PRIORITY_CMDLINE);
			ui().options().set_value("infos_text_size", m_info_size, OPTION_PRIORITY_CMDLINE);
			ui().options().set_value("font_rows", m_font_size, OPTION_PRIORITY_CMDLINE);
			// The target height is brought up to date only after the new number of rows has been
			// stored.
			ui().update_target_font_height();
		}
	}
	catch (const std::exception &)
	{
		// an option set that refuses the value keeps its old one
	}
	if (m_handler)
	{
		try
		{
			m_handler(m_changed);
		}
		catch (const std::exception &)
		{
		}
	}
}

// Each entry pairs the name stored in the option with the name shown to the user. "default" is put
// in front after the families are fetched, so the list always has at least one entry for populate
// to show. If the option names a font that is not listed, m_actual keeps its initial value.
void menu_font_ui::list()
{
	machine().osd().get_font_families(machine().options().value(OPTION_FONTPATH), m_fonts);
	m_fonts.emplace(m_fonts.begin(), "default", TR("default"));

	const char *const current = machine().options().value(OPTION_UI_FONT);
	for (std::size_t index = 0; current && (index < m_fonts.size()); ++index)
	{
		if (m_fonts[index].first == current)
		{
			m_actual = std::uint16_t(index);
			break;
		}
	}
}

void menu_font_ui::populate(float &customtop, float &custombottom)
{
	item_append(TR("UI Font"), m_fonts[m_actual].second, choice_arrows(m_actual, m_fonts.size()), ref_of(MUI_FNT));

	u32 arrows = ((m_font_size > m_font_min) ? FLAG_LEFT_ARROW : 0) | ((m_font_size < m_font_max) ? FLAG_RIGHT_ARROW : 0);
	item_append(TR("Lines"), util::string_format("%2d", m_font_size), arrows, ref_of(FONT_SIZE));
	item_append(menu_item_type::SEPARATOR);

	arrows = ((m_info_size > m_info_min) ? FLAG_LEFT_ARROW : 0) | ((m_info_size < m_info_max) ? FLAG_RIGHT_ARROW : 0);
	item_append(TR("Infos text size"), util::string_format("%3.2f", m_info_size), arrows, ref_of(INFOS_SIZE));
	item_append(menu_item_type::SEPARATOR);

	// The bottom space is reserved whichever row is selected, although the sample is drawn only
	// for the text size row, so moving the selection does not change the layout.
	customtop = custombottom = ui().get_line_height() + (3.0f * ui().box_tb_border());
}

void menu_font_ui::handle()
{
	const event *const ev = process(PROCESS_LR_REPEAT);
	if (!ev || !ev->itemref)
		return;

	const bool left = ev->iptkey == IPT_UI_LEFT;
	const bool step = left || (ev->iptkey == IPT_UI_RIGHT);
	switch (ref_value(ev->itemref))
	{
	case INFOS_SIZE:
		if (step)
			m_info_size = left ? (m_info_size - INFOS_STEP) : (m_info_size + INFOS_STEP);
		break;

	case FONT_SIZE:
		if (step)
			m_font_size = left ? (m_font_size - 1) : (m_font_size + 1);
		break;

	case MUI_FNT:
		if (step)
		{
			m_actual = std::uint16_t(left ? (m_actual - 1) : (m_actual + 1));
		}
		else if (ev->iptkey == IPT_UI_SELECT)
		{
			// The selector shows only the display names, in the order of m_fonts, so its result
			// can be used directly as m_actual.
			std::vector<std::string> display_names;
			display_names.reserve(m_fonts.size());
			for (const auto &font : m_fonts)
				display_names.emplace_back(font.second);
			menu::stack_push<menu_selector>(ui(), container(), std::move(display_names), int(m_actual),
					[this] (int selection) {
						// The selector's answer arrives after handle has returned, so the callback
						// has to set the flag and ask for the reset itself.
						m_changed = true;
						m_actual = std::uint16_t(selection);
						reset(reset_options::REMEMBER_REF);
					});
		}
		break;

	default:
		return;
	}

	// Shared by the three rows: a left or right step on any of them counts as a change to be saved
	// on closing.
	if (step)
	{
		m_changed = true;
		reset(reset_options::REMEMBER_REF);
	}
}

void menu_font_ui::custom_render(void *selectedref, float top, float bottom, float x1, float y1, float x2, float y2)
{
	using draw_mode = vexo_ui_manager::draw_mode;
	using text_justify = text_layout::text_justify;
	using word_wrapping = text_layout::word_wrapping;
	const float tb = ui().box_tb_border();
	const float lr = ui().box_lr_border(container());

	draw_title_box(ui(), container(), colors(), TR("UI Fonts Settings"), word_wrapping::TRUNCATE, x1, x2,
			y1 - top, y1 - tb, y1 - top + tb, TITLE_FILL);

	if (ref_value(selectedref) != INFOS_SIZE)
		return;

	// the sample is measured again only when its size or the metrics change
	const char *const sample = TR("Sample text - Lorem ipsum dolor sit amet, consectetur adipiscing elit.");
	const float line_height = ui().get_line_height();
	// Any of three things makes the stored width stale: the chosen text size, the line height, or
	// the sample text itself, which differs after a change of translation.
	if ((m_sample_size != m_info_size) || (m_sample_line_height != line_height) || (m_sample_text != sample))
	{
		ui().draw_text_full(container(), sample, 0.0f, 0.0f, 1.0f, text_justify::LEFT, word_wrapping::NEVER, draw_mode::NONE,
				colors().text_color(), colors().text_bg_color(), &m_sample_width, nullptr, m_info_size);
		m_sample_size = m_info_size;
		m_sample_line_height = line_height;
		m_sample_text = sample;
	}

	// The box is as wide as the menu or, if the sample needs more, as wide as the sample with its
	// borders, and is centred on the screen. A sample 0.50 wide with borders of 0.01 needs 0.52
	// and so starts at 0.24.
	const float width = std::max(m_sample_width + (2.0f * lr), x2 - x1);
	const float left = (1.0f - width) * 0.5f;
	ui().draw_outlined_box(container(), left, y2 + tb, left + width, y2 + bottom, TITLE_FILL);
	ui().draw_text_full(container(), sample, left + lr, y2 + (2.0f * tb), width - (2.0f * lr), text_justify::LEFT,
			word_wrapping::NEVER, draw_mode::NORMAL, colors().text_color(), colors().text_bg_color(), nullptr, nullptr,
			m_info_size);
}


//**************************************************************************
//  COLOUR VALUE EDITOR
//**************************************************************************

menu_rgb_ui::menu_rgb_ui(vexo_ui_manager &mui, render_container &container, rgb_t *color, std::string title)
	: menu(mui, container)
	, m_color(color)
	, m_title(std::move(title))
{
}

menu_rgb_ui::~menu_rgb_ui() = default;

void menu_rgb_ui::populate(float &customtop, float &custombottom)
{
	item_append(TR("ARGB Settings"), std::string(), FLAG_HEADING | FLAG_DISABLED, nullptr);

	static const char *const names[] = { "Alpha", "Red", "Green", "Blue" };
	for (u32 ref = RGB_ALPHA; ref <= RGB_BLUE; ++ref)
	{
		// The component being typed shows the digits so far and a "_" as cursor, without arrows;
		// the other three keep showing their stored values.
		if (m_key_active && (m_lock_ref == ref))
		{
			item_append(TR(names[ref - 1]), m_search + "_", 0, ref_of(ref));
		}
		else
		{
			const u8 value = component(*m_color, ref);
			const u32 arrows = ((value != 0) ? FLAG_LEFT_ARROW : 0) | ((value != 255) ? FLAG_RIGHT_ARROW : 0);
			item_append(TR(names[ref - 1]), util::string_format("%3u", unsigned(value)), arrows, ref_of(ref));
		}
	}

	item_append(menu_item_type::SEPARATOR);
	item_append(TR("Choose from palette"), std::string(), 0, ref_of(PALETTE_CHOOSE));
	item_append(menu_item_type::SEPARATOR);

	customtop = custombottom = ui().get_line_height() + (3.0f * ui().box_tb_border());
}

void menu_rgb_ui::handle()
{
	// While a number is being typed the menu asks for characters; otherwise left and right repeat
	// when held.
	const event *const ev = process(m_key_active ? PROCESS_ONLYCHAR : PROCESS_LR_REPEAT);
	if (!ev || !ev->itemref)
		return;

	const u32 ref = ref_value(ev->itemref);
	if ((ref >= RGB_ALPHA) && (ref <= RGB_BLUE))
	{
		// The limits are tested before the byte is changed, because 0 less 1 would wrap to 255 and
		// 255 plus 1 to 0.
		const u8 value = component(*m_color, ref);
		if (ev->iptkey == IPT_UI_LEFT)
		{
			if (value > 0)
			{
				set_component(*m_color, ref, value - 1);
				reset(reset_options::REMEMBER_REF);
			}
		}
		else if (ev->iptkey == IPT_UI_RIGHT)
		{
			if (value < 255)
			{
				set_component(*m_color, ref, value + 1);
				reset(reset_options::REMEMBER_REF);
			}
		}
		else if ((ev->iptkey == IPT_UI_SELECT) || (ev->iptkey == IPT_SPECIAL))
		{
			inkey_special(ev);
			reset(reset_options::REMEMBER_REF);
		}
	}
	else if ((ref == PALETTE_CHOOSE) && (ev->iptkey == IPT_UI_SELECT))
	{
		// The palette receives a reference to the same colour that this editor changes, so a pick
		// there needs no copying back.
		stack_push<menu_palette_sel>(ui(), container(), *m_color);
	}
}

// Select starts the typing and a second Select ends it; in between, characters edit m_search.
// m_key_active tells the two states apart, and m_lock_ref remembers which component is being
// typed.
void menu_rgb_ui::inkey_special(const event *menu_event)
{
	if (menu_event->iptkey == IPT_UI_SELECT)
	{
		const bool ending = m_key_active;
		m_key_active = !m_key_active;
		m_lock_ref = ref_value(menu_event->itemref);
		if (!ending)
			return;

		// At most three digits can have been typed, so the number may be as high as 999: 300 is
		// stored as 255. An empty entry reads as 0.
		const long typed = std::strtol(m_search.c_str(), nullptr, 10);
		if ((m_lock_ref >= RGB_ALPHA) && (m_lock_ref <= RGB_BLUE))
			set_component(*m_color, m_lock_ref, u8(std::clamp(typed, 0L, 255L)));
		// Cleared so that the next component typed starts from an empty field.
		m_search.clear();
		m_lock_ref = 0;
		return;
	}

	if (!m_key_active)
	{
		m_search.clear();
		return;
	}

	if (menu_event->iptkey != IPT_SPECIAL)
		return;
	const char32_t ch = menu_event->unichar;
	// Backspace may arrive as code 8 or 127. Either one removes the last character and does
	// nothing when the field is already empty.
	if ((ch == 8) || (ch == 127))
	{
		if (!m_search.empty())
			m_search.erase(utf8_previous_char(m_search.c_str() + m_search.size()) - m_search.c_str());
	}
	else if ((ch > 31) && (ch >= U'0') && (ch <= U'9') && (m_search.size() < 3))
	{
		m_search += char(ch);
	}
}

void menu_rgb_ui::custom_render(void *, float top, float bottom, float x1, float y1, float x2, float y2)
{
	using draw_mode = vexo_ui_manager::draw_mode;
	const float tb = ui().box_tb_border();
	const float lr = ui().box_lr_border(container());

	draw_title_box(ui(), container(), colors(), m_title.c_str(), text_layout::word_wrapping::NEVER, x1, x2,
			y1 - top, y1 - tb, y1 - top + tb, TITLE_FILL);

	// the label's box, then the swatch in the rest of the row
	const char *const label = TR("Color preview =");
	float width = 0.0f;
	ui().draw_text_full(container(), label, 0.0f, 0.0f, 1.0f, text_layout::text_justify::CENTER, text_layout::word_wrapping::NEVER,
			draw_mode::NONE, colors().text_color(), colors().text_bg_color(), &width, nullptr);
	const float label_width = width + (2.0f * lr);
	// The label and the swatch share one row, centred on the screen and at least as wide as the
	// label's box. The swatch starts two borders to the right of that box and ends at the row's
	// right edge.
	const float row_width = std::max(label_width, x2 - x1);
	const float left = 0.5f - (row_width * 0.5f);
	const float box_top = y2 + tb;
	const float box_bottom = y2 + bottom;

	ui().draw_outlined_box(container(), left, box_top, left + label_width, box_bottom, HINT_FILL);
	ui().draw_text_full(container(), label, left + lr, box_top + tb, label_width - (2.0f * lr), text_layout::text_justify::CENTER,
			text_layout::word_wrapping::NEVER, draw_mode::NORMAL, rgb_t(0xffffffff), rgb_t(0xff000000), nullptr, nullptr);
	// Filled with the edited colour itself, alpha included, so each change shows at the next
	// drawing.
	ui().draw_outlined_box(container(), left + label_width + (2.0f * lr), box_top, left + row_width, box_bottom, *m_color);
}


//**************************************************************************
//  NAMED PALETTE
//**************************************************************************

const std::array<std::pair<const char *, const char *>, 10> menu_palette_sel::s_palette = { {
	{ "White", "FFFFFFFF" },
	{ "Silver", "FFC0C0C0" },
	{ "Gray", "FF808080" },
	{ "Black", "FF000000" },
	{ "Red", "FFFF0000" },
	{ "Orange", "FFFFA500" },
	{ "Yellow", "FFFFFF00" },
	{ "Green", "FF00FF00" },
	{ "Blue", "FF0000FF" },
	{ "Violet", "FF8F00FF" } } };

// Keeps a reference, not a copy, so the colour passed in has to outlive this menu.
menu_palette_sel::menu_palette_sel(vexo_ui_manager &mui, render_container &container, rgb_t &color)
	: menu(mui, container)
	, m_original(color)
{
}

menu_palette_sel::~menu_palette_sel() = default;

void menu_palette_sel::populate(float &, float &)
{
	// Refs count from 1 to keep the first row's itemref from being null.
	for (std::size_t i = 0; i < s_palette.size(); ++i)
		item_append(TR(s_palette[i].first), s_palette[i].second, FLAG_COLOR_BOX, ref_of(u32(i + 1)));
	item_append(menu_item_type::SEPARATOR);
}

void menu_palette_sel::handle()
{
	const event *const ev = process(0);
	if (!ev || !ev->itemref || (ev->iptkey != IPT_UI_SELECT))
		return;

	// The row's second text is the colour in hexadecimal, alpha first, so it can be parsed back
	// directly: "FFFFA500" becomes 0xffffa500, an opaque orange.
	m_original = rgb_t(u32(std::strtoul(m_items[m_selected].subtext.c_str(), nullptr, 16)));
	// The editor is reset before this menu leaves the stack, so that its rows are built again with
	// the new components.
	if (menu *const editor = parent())
		editor->reset(reset_options::SELECT_FIRST);
	stack_pop();
}


//**************************************************************************
//  UI COLOUR SETTINGS
//**************************************************************************

namespace {

// Ties a slot of the colour table to the option it is saved under and the text its row shows. The
// array below must stay in index order without gaps, because populate looks a row up at index - 1.
struct color_row
{
	u32 index;
	const char *option;
	const char *text;
};

// by table index
constexpr color_row s_color_rows[] = {
	{ menu_colors_ui::MUI_BACKGROUND_COLOR, "ui_bg_color", "Background" },
	{ menu_colors_ui::MUI_BORDER_COLOR, "ui_border_color", "Border" },
	{ menu_colors_ui::MUI_CLONE_COLOR, "ui_clone_color", "Clone" },
	{ menu_colors_ui::MUI_DIPSW_COLOR, "ui_dipsw_color", "Dipswitch" },
	{ menu_colors_ui::MUI_GFXVIEWER_BG_COLOR, "ui_gfxviewer_color", "Gfx viewer background" },
	{ menu_colors_ui::MUI_MOUSEDOWN_BG_COLOR, "ui_mousedown_bg_color", "Mouse down background color" },
	{ menu_colors_ui::MUI_MOUSEDOWN_COLOR, "ui_mousedown_color", "Mouse down color" },
	{ menu_colors_ui::MUI_MOUSEOVER_BG_COLOR, "ui_mouseover_bg_color", "Mouse over background color" },
	{ menu_colors_ui::MUI_MOUSEOVER_COLOR, "ui_mouseover_color", "Mouse over color" },
	{ menu_colors_ui::MUI_SELECTED_BG_COLOR, "ui_selected_bg_color", "Selected background color" },
	{ menu_colors_ui::MUI_SELECTED_COLOR, "ui_selected_color", "Selected color" },
	{ menu_colors_ui::MUI_SLIDER_COLOR, "ui_slider_color", "Slider color" },
	{ menu_colors_ui::MUI_SUBITEM_COLOR, "ui_subitem_color", "Subitem color" },
	{ menu_colors_ui::MUI_TEXT_BG_COLOR, "ui_text_bg_color", "Normal text background" },
	{ menu_colors_ui::MUI_TEXT_COLOR, "ui_text_color", "Normal text" },
	{ menu_colors_ui::MUI_UNAVAILABLE_COLOR, "ui_unavail_color", "Unavailable color" } };

// the order the menu lists them in
constexpr u32 s_menu_order[] = {
	menu_colors_ui::MUI_TEXT_COLOR, menu_colors_ui::MUI_SELECTED_COLOR, menu_colors_ui::MUI_TEXT_BG_COLOR,
	menu_colors_ui::MUI_SELECTED_BG_COLOR, menu_colors_ui::MUI_SUBITEM_COLOR, menu_colors_ui::MUI_CLONE_COLOR,
	menu_colors_ui::MUI_BORDER_COLOR, menu_colors_ui::MUI_BACKGROUND_COLOR, menu_colors_ui::MUI_DIPSW_COLOR,
	menu_colors_ui::MUI_UNAVAILABLE_COLOR, menu_colors_ui::MUI_SLIDER_COLOR, menu_colors_ui::MUI_GFXVIEWER_BG_COLOR,
	menu_colors_ui::MUI_MOUSEOVER_COLOR, menu_colors_ui::MUI_MOUSEOVER_BG_COLOR, menu_colors_ui::MUI_MOUSEDOWN_COLOR,
	menu_colors_ui::MUI_MOUSEDOWN_BG_COLOR };

// the preview's labels, the first its header
const char *const s_preview_labels[] = { "Menu Preview", "Normal", "Subitem", "Selected", "Mouse Over", "Clone" };

} // anonymous namespace

menu_colors_ui::menu_colors_ui(vexo_ui_manager &mui, render_container &container)
	: menu(mui, container)
{
	// Slot 0 belongs to no colour: the indices double as row refs, where 0 would mean no row.
	m_color_table[0] = { rgb_t(0), nullptr };
	for (const color_row &row : s_color_rows)
		m_color_table[row.index] = { mui.options().rgb_value(row.option), row.option };
}

// Every colour is written back, changed or not, as eight hexadecimal digits; the padding keeps a
// zero alpha visible, as in 00ffffff. The interface and the menu state are refreshed afterwards,
// once the options hold the new values.
menu_colors_ui::~menu_colors_ui()
{
	try
	{
		for (u32 index = MUI_BACKGROUND_COLOR; index < MUI_RESTORE; ++index)
			ui().options().set_value(m_color_table[index].option, util::string_format("%08x", u32(m_color_table[index].color)),
					OPTION_PRIORITY_CMDLINE);
		ui().refresh_colors();
		state()->refresh_colors(ui().options());
	}
	catch (const std::exception &)
	{
		// an option set that refuses a colour keeps its old text
	}
}

void menu_colors_ui::restore_colors()
{
	// A freshly constructed option set holds the default values, so they need not be repeated
	// here. Only the table is changed, and the options follow when the menu closes.
	const ui_options defaults;
	for (u32 index = MUI_BACKGROUND_COLOR; index < MUI_RESTORE; ++index)
		m_color_table[index].color = rgb_t(u32(std::strtoul(defaults.value(m_color_table[index].option), nullptr, 16)));
}

void menu_colors_ui::populate(float &customtop, float &custombottom)
{
	// The list order is separate from the index order: index selects the text, and also becomes
	// the ref by which handle finds the table slot.
	for (const u32 index : s_menu_order)
		item_append(TR(s_color_rows[index - 1].text), std::string(), 0, ref_of(index));
	item_append(menu_item_type::SEPARATOR);
	item_append(TR("Restore originals colors"), std::string(), 0, ref_of(MUI_RESTORE));

	customtop = custombottom = ui().get_line_height() + (3.0f * ui().box_tb_border());
}

void menu_colors_ui::handle()
{
	const event *const ev = process(0);
	if (!ev || !ev->itemref || (ev->iptkey != IPT_UI_SELECT))
		return;

	const u32 ref = ref_value(ev->itemref);
	if (ref == MUI_RESTORE)
	{
		restore_colors();
		reset(reset_options::REMEMBER_REF);
	}
	else if ((ref >= MUI_BACKGROUND_COLOR) && (ref < MUI_RESTORE))
	{
		// The editor works directly on the table slot, so the table must stay in place while the
		// editor is open. The row's text serves as the editor's title.
		stack_push<menu_rgb_ui>(ui(), container(), &m_color_table[ref].color, m_items[m_selected].text);
	}
}

void menu_colors_ui::custom_render(void *, float top, float bottom, float x1, float y1, float x2, float y2)
{
	using draw_mode = vexo_ui_manager::draw_mode;
	using text_justify = text_layout::text_justify;
	using word_wrapping = text_layout::word_wrapping;
	const float tb = ui().box_tb_border();
	const float lr = ui().box_lr_border(container());
	const float line_height = ui().get_line_height();

	draw_title_box(ui(), container(), colors(), TR("UI Colors Settings"), word_wrapping::TRUNCATE, x1, x2,
			y1 - top, y1 - tb, y1 - top + tb, TITLE_FILL);

	// The hint names whatever is currently assigned to Select, so it stays right when the user has
	// assigned another key.
	const input_seq &select = machine().ioport().type_seq(IPT_UI_SELECT, 0, SEQ_TYPE_STANDARD);
	const std::string hint = util::string_format(TR("Double click or press %1$s to change the color value"),
			machine().input().seq_name(select));
	draw_title_box(ui(), container(), colors(), hint.c_str(), word_wrapping::TRUNCATE, x1, x2,
			y2 + tb, y2 + bottom, y2 + (2.0f * tb), HINT_FILL);

	// the labels are measured again only when the text metrics change
	if ((m_preview_line_height != line_height) || (m_preview_lr != lr))
	{
		m_preview_width = 0.0f;
		for (const char *label : s_preview_labels)
		{
			float width = 0.0f;
			ui().draw_text_full(container(), TR(label), 0.0f, 0.0f, 1.0f, text_justify::CENTER, word_wrapping::NEVER,
					draw_mode::NONE, colors().text_color(), colors().text_bg_color(), &width, nullptr);
			m_preview_width = std::max(m_preview_width, width + (2.0f * lr));
		}
		m_preview_line_height = line_height;
		m_preview_lr = lr;
	}

	// The preview stands to the right of the menu, two borders away, with its top level with the
	// menu's first row.
	const float left = x2 + (2.0f * lr);
	const float right = left + m_preview_width;
	const float inner = m_preview_width - (2.0f * lr);

	// bottom is one line and three borders, so taking one border off leaves a header box of one
	// line with a border above and below.
	const float header_bottom = y1 + bottom - tb;
	ui().draw_outlined_box(container(), left, y1, right, header_bottom, TITLE_FILL);
	ui().draw_text_full(container(), TR(s_preview_labels[0]), left + lr, y1 + tb, inner, text_justify::CENTER,
			word_wrapping::NEVER, draw_mode::NORMAL, colors().text_color(), colors().text_bg_color(), nullptr, nullptr);

	const float body_top = header_bottom + tb;
	// The height allows for exactly the five entries of lines below, so adding a preview line
	// means changing this factor as well. The fill comes from the table, not from the colours in
	// force, and so shows edits before they are saved.
	ui().draw_outlined_box(container(), left, body_top, right, body_top + (5.0f * line_height) + (2.0f * tb),
			m_color_table[MUI_BACKGROUND_COLOR].color);

	// Table slots for a line's text and background, and whether a highlight bar is drawn behind
	// it, as for the selected and mouse-over lines.
	struct preview_line { u32 fg, bg; bool bar; };
	static constexpr preview_line lines[] = {
		{ MUI_TEXT_COLOR, MUI_TEXT_BG_COLOR, false },
		{ MUI_SUBITEM_COLOR, MUI_TEXT_BG_COLOR, false },
		{ MUI_SELECTED_COLOR, MUI_SELECTED_BG_COLOR, true },
		{ MUI_MOUSEOVER_COLOR, MUI_MOUSEOVER_BG_COLOR, true },
		{ MUI_CLONE_COLOR, MUI_TEXT_BG_COLOR, false } };
	float y = body_top + tb;
	for (std::size_t i = 0; i < std::size(lines); ++i, y += line_height)
	{
		const rgb_t bg = m_color_table[lines[i].bg].color;
		// The bar has to be drawn before the text, or it would cover it.
		if (lines[i].bar)
			highlight(left + lr, y, right - lr, y + line_height, bg);
		// Label 0 is the header, so line i takes label i + 1; the entries of lines must keep the
		// order of the labels.
		ui().draw_text_full(container(), TR(s_preview_labels[i + 1]), left + lr, y, inner, text_justify::CENTER,
				word_wrapping::NEVER, draw_mode::NORMAL, m_color_table[lines[i].fg].color, bg, nullptr, nullptr);
	}
}

} // namespace ui

/*
 * Builds the chooser's options menu and acts on its rows, extending the simple options menu. The
 * filter being edited is kept in m_main_filter, taken from the filter data at construction and
 * handed back only by the destructor. Changing it resets the menu, so that populate lays out the
 * rows again for the new filter. Events on rows not handled here pass to the base class.
 */
#include "ui/optsmenu.h"

#include "ui/custui.h"
#include "ui/dirmenu.h"
#include "ui/selector.h"
#include "ui/ui.h"

#include "language.h"

#include "emuinfo.h"
#include "input/inputtype.h"
#include "machine/fileio.h"
#include "machine/machine.h"
#include "render/rendfont.h"

#include "strformat.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace ui {

namespace {

// The references are numbers dressed as pointers, cast back in handle_item_event and never
// followed.
void *ref_of(std::uintptr_t ref) { return reinterpret_cast<void *>(ref); }

} // anonymous namespace

// The filter data is held by reference and must outlive the menu, because the destructor still
// writes to it.
menu_game_options::menu_game_options(vexo_ui_manager &mui, render_container &container, machine_filter_data &filter_data,
		std::function<void ()> &&handler)
	: menu_simple_game_options(mui, container, std::move(handler))
	, m_filter_data(filter_data)
	, m_main_filter(filter_data.get_current_filter_type())
{
}

menu_game_options::~menu_game_options()
{
	// the base then saves ui.ini and tells the opener
	m_filter_data.set_current_filter_type(m_main_filter);
}

void menu_game_options::populate(float &customtop, float &custombottom)
{
	machine_filter *const active_filter = m_filter_data.get_filter(m_main_filter);

	// These arrows are also what bounds the stepping: handle_item_event adds or subtracts one
	// without a range check of its own.
	u32 arrows = FLAG_LEFT_ARROW | FLAG_RIGHT_ARROW;
	if (m_main_filter == machine_filter::FIRST)
		arrows = FLAG_RIGHT_ARROW;
	else if (m_main_filter == machine_filter::LAST)
		arrows = FLAG_LEFT_ARROW;
	item_append(TR("Filter"), machine_filter::display_name(m_main_filter), arrows, ref_of(FILTER_MENU));

	if (active_filter && active_filter->wants_adjuster())
	{
		// The glyph conversion rewrites its argument in place, so the text needs a local string.
		std::string name("^!");
		convert_command_glyph(name);
		item_append(std::move(name), active_filter->adjust_text(), active_filter->arrow_flags(), ref_of(FILTER_ADJUST));
	}

	item_append(menu_item_type::SEPARATOR);
	item_append(TR("Customize UI"), std::string(), 0, ref_of(CUSTOM_MENU));
	item_append(TR("Configure Directories"), std::string(), 0, ref_of(CONF_DIR));

	menu_simple_game_options::populate(customtop, custombottom);
}

void menu_game_options::handle()
{
	// the chooser stays drawn behind
	if (menu *const below = parent())
		below->process(PROCESS_NOINPUT);
	// Processed after the menu below, so that this one is drawn over it.
	const event *const ev = process(PROCESS_LR_REPEAT | PROCESS_NOIMAGE);
	if (ev && ev->itemref)
		handle_item_event(*ev);
}

void menu_game_options::handle_item_event(const event &ev)
{
	switch (reinterpret_cast<std::uintptr_t>(ev.itemref))
	{
	case FILTER_MENU:
		if ((ev.iptkey == IPT_UI_LEFT) || (ev.iptkey == IPT_UI_RIGHT))
		{
			// the row shows no arrow beyond either end
			m_main_filter = machine_filter::type(m_main_filter + ((ev.iptkey == IPT_UI_LEFT) ? -1 : 1));
			// Brings the name, the arrows and the adjuster row in line with the new filter.
			reset(reset_options::REMEMBER_REF);
		}
		else if (ev.iptkey == IPT_UI_SELECT)
		{
			// The selector reports a position in this list, which is cast straight to a filter
			// type. The loop must therefore add one name for each type, in order and with none
			// skipped.
			std::vector<std::string> names;
			names.reserve(machine_filter::COUNT);
			for (int i = machine_filter::FIRST; i < machine_filter::COUNT; ++i)
				names.emplace_back(machine_filter::display_name(machine_filter::type(i)));
			// The callback may hold this, because the menu stays on the stack beneath the
			// selector, owned as its parent.
			stack_push<menu_selector>(ui(), container(), std::move(names), m_main_filter,
					[this] (int selection)
					{
						m_main_filter = machine_filter::type(selection);
						reset(reset_options::REMEMBER_REF);
					});
		}
		break;

	case FILTER_ADJUST:
		if ((ev.iptkey == IPT_UI_LEFT) || (ev.iptkey == IPT_UI_RIGHT))
		{
			machine_filter *const active_filter = m_filter_data.get_filter(m_main_filter);
			if (active_filter && ((ev.iptkey == IPT_UI_LEFT) ? active_filter->adjust_left() : active_filter->adjust_right()))
				reset(reset_options::REMEMBER_REF);
		}
		else if (ev.iptkey == IPT_UI_SELECT)
		{
			machine_filter *const active_filter = m_filter_data.get_filter(m_main_filter);
			if (active_filter)
			{
				active_filter->show_ui(ui(), container(),
						[this] (machine_filter &filter)
						{
							// Only the custom filter is written to a file at this point; for the
							// others the reset alone shows the new setting.
							if (filter.get_type() == machine_filter::CUSTOM_FILTER)
							{
								save_filter_file(ui().options().ui_path(), util::string_format("custom_%s_filter.ini", emulator_info::get_configname()),
										[&filter] (emu_file &file) { filter.save_ini(file, 0); });
							}
							reset(reset_options::REMEMBER_REF);
						});
			}
		}
		break;

	case CONF_DIR:
		if (ev.iptkey == IPT_UI_SELECT)
			stack_push<menu_directory>(ui(), container());
		break;

	case CUSTOM_MENU:
		if (ev.iptkey == IPT_UI_SELECT)
			stack_push<menu_custom_ui>(ui(), container(), [this] () { reset(reset_options::REMEMBER_REF); });
		break;

	default:
		menu_simple_game_options::handle_item_event(ev);
		break;
	}
}

} // namespace ui

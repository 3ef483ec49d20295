/*
 * Lets the user pick a system by typing part of its name and starts it once its media pass an
 * audit. The constructor collects the systems found on the media path, and populate() turns the
 * search text into a short list of matches. handle() sends each event to a select, cancel or
 * typing routine; the last two change the search text and reset the menu so that it is populated
 * again. The match list outlives a repopulation, so an empty search keeps its random picks until a
 * new draw is requested. custom_render() draws the search line above the rows and details of the
 * selected system below them.
 */
#include "ui/simplesel.h"

#include "ui/info.h"
#include "ui/machinfo.h"
#include "ui/simpleopt.h"
#include "ui/syslist.h"
#include "ui/utf8edit.h"
#include "ui/ui.h"

#include "audit.h"
#include "language.h"
#include "vexomain.h"

#include "machine/drivenum.h"
#include "emuinfo.h"
#include "machine/emuopts.h"
#include "machine/fileio.h"
#include "input/inputtype.h"
#include "device/mconfig.h"
#include "machine/machine.h"
#include "render/render.h"
#include "input/uiinput.h"

#include "corefile.h"
#include "strformat.h"
#include "unicode.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <string_view>

namespace ui {

namespace {

// the reference of "Configure Options"
void *const CONFIGURE_REF = reinterpret_cast<void *>(std::uintptr_t(1));

} // anonymous namespace

simple_menu_select_game::simple_menu_select_game(vexo_ui_manager &mui, render_container &container, const char *gamename)
	: menu(mui, container)
{
	// -1 marks an empty slot; with it in the first slot, populate() looks up matches even when the
	// search is empty.
	m_matchlist.fill(-1);
	m_cached.color = colors().background_color();
	build_driver_list();
	if (gamename)
		m_search.assign(gamename);
}

simple_menu_select_game::~simple_menu_select_game() = default;

void simple_menu_select_game::force_game_select(vexo_ui_manager &mui, render_container &container)
{
	running_machine &machine = mui.machine();
	const char *const gamename = machine.options().system_name();

	menu::get_global_state(machine)->stack_reset();
	// The quit menu goes below the chooser as the special main menu, and its presence on the stack
	// is what makes populate() add the "Configure Options" row.
	auto quit = std::make_unique<menu_quit_game>(mui, container);
	quit->set_special_main_menu(true);
	stack_push(std::move(quit));
	stack_push<simple_menu_select_game>(mui, container, gamename ? gamename : "");

	mui.show_menu();
	machine.pause();
}

void simple_menu_select_game::build_driver_list()
{
	m_drivlist = std::make_unique<driver_enumerator>(machine().options());
	// Start from nothing, so that the walk below meets only the systems marked from the media
	// path.
	m_drivlist->exclude_all();

	std::vector<bool> included(driver_list::total(), false);
	mark_rompath_systems(machine().options().media_path(), included);
	for (std::size_t i = 0; i < included.size(); ++i)
		if (included[i])
			m_drivlist->include(int(i));

	m_driverlist.clear();
	m_driverlist.reserve(driver_list::total() + 1);
	m_drivlist->reset();
	while (m_drivlist->next())
		m_driverlist.push_back(&m_drivlist->driver());
	// The closing null is counted on by populate(), which takes one off the size; without it an
	// empty list would wrap round to a huge count.
	m_driverlist.push_back(nullptr);
}

void simple_menu_select_game::populate(float &customtop, float &custombottom)
{
	const std::size_t available = m_driverlist.size() - 1;
	if (!available)
	{
		item_append(util::string_format(
					TR("No machines found. Please check the rompath specified in the %1$s.ini file.\n\n"
					"If this is your first time using %2$s, please see the config.txt file in "
					"the docs directory for information on configuring %2$s."),
					emulator_info::get_configname(), emulator_info::get_appname()),
				std::string(), FLAG_MULTILINE | FLAG_RED_BOX, nullptr);
		return;
	}

	const std::size_t count = std::min(available, VISIBLE_GAMES_IN_LIST);
	// An empty search gives random picks, so they are drawn only the first time or on request.
	// Otherwise each rebuild of the menu, such as the one after a failed audit, would shuffle the
	// rows under the user.
	if (!m_search.empty() || (m_matchlist[0] == -1) || m_rerandomize)
		m_drivlist->find_approximate_matches(m_search, count, m_matchlist.data());
	m_rerandomize = false;

	for (std::size_t i = 0; i < count; ++i)
	{
		if (m_matchlist[i] == -1)
			continue;
		const game_driver &driver = driver_list::driver(std::size_t(m_matchlist[i]));
		const int parent = driver_list::find(driver.parent);
		// A parent that is only a BIOS root does not make the system a clone, so such a system is
		// not shown inverted.
		const bool clone = (parent >= 0) && !(driver_list::driver(std::size_t(parent)).flags & machine_flags::IS_BIOS_ROOT);
		item_append(driver.name, driver.type.fullname(), clone ? FLAG_INVERT : 0,
				const_cast<void *>(static_cast<const void *>(&driver)));
	}

	if (get_global_state(machine())->stack_has_special_main_menu())
	{
		item_append(menu_item_type::SEPARATOR);
		item_append(TR("Configure Options"), std::string(), 0, CONFIGURE_REF);
		m_num_special = 1;
	}

	const float line_height = ui().get_line_height();
	customtop = line_height + (3.0f * ui().box_tb_border());
	// Room for the four lines custom_render() draws, a border above and below them in the box, and
	// a border's gap under the rows.
	custombottom = (4.0f * line_height) + (3.0f * ui().box_tb_border());
}

void simple_menu_select_game::handle()
{
	// pause does nothing while the chooser shows
	machine().ui_input().pressed(IPT_UI_PAUSE);

	const event *const ev = process(0);
	if (ev && ev->itemref)
	{
		// Tested before the other keys, so the input that dismisses the error does not also
		// select, cancel or type.
		if (m_error)
		{
			// any input dismisses the error
			m_error = false;
			machine().ui_input().reset();
		}
		else if (ev->iptkey == IPT_UI_SELECT)
			inkey_select(ev);
		else if (ev->iptkey == IPT_UI_CANCEL)
			inkey_cancel();
		else if (ev->iptkey == IPT_SPECIAL)
			inkey_special(ev);
	}

	// Drawn after the event is handled, so a select that fails its audit shows the box in the same
	// pass.
	if (m_error)
		ui().draw_text_box(container(),
				TR("The selected game is missing one or more required ROM or CHD images. "
				"Please select a different game.\n\nPress any key to continue."),
				text_layout::text_justify::CENTER, 0.5f, 0.5f, rgb_t(0xf0601010));
}

void simple_menu_select_game::inkey_select(const event *menu_event)
{
	// This has to come before the cast below, since the reference is a small integer and not a
	// driver's address.
	if (menu_event->itemref == CONFIGURE_REF)
	{
		// The handler holds a pointer to this chooser and runs from the options menu's destructor,
		// so the chooser must outlive that menu.
		stack_push<menu_simple_game_options>(ui(), container(), [this] () { reset(reset_options::SELECT_FIRST); });
		return;
	}

	const game_driver &driver = *static_cast<const game_driver *>(menu_event->itemref);
	driver_enumerator enumerator(machine().options(), driver);
	// Steps the enumerator onto its one system, which the auditor then reads as the current one.
	enumerator.next();
	media_auditor auditor(enumerator);
	const media_auditor::summary summary = auditor.audit_media("R");
	// Only these two results refuse the start; any other summary goes on to launch.
	if ((summary == media_auditor::SUMMARY_BAD) || (summary == media_auditor::SUMMARY_NOT_FOUND))
	{
		reset(reset_options::REMEMBER_REF);
		m_error = true;
		return;
	}
	// The new driver is recorded before the hard reset is requested, so that the reset finds it.
	vexo_machine_manager::instance()->schedule_new_driver(driver);
	machine().schedule_hard_reset();
	get_global_state(machine())->stack_reset();
}

void simple_menu_select_game::inkey_cancel()
{
	if (m_search.empty())
		return;
	m_search.clear();
	// With the search now empty, populate() would otherwise keep showing the matches of the old
	// text.
	m_rerandomize = true;
	reset(reset_options::SELECT_FIRST);
}

void simple_menu_select_game::inkey_special(const event *menu_event)
{
	const char32_t c = menu_event->unichar;
	const std::size_t before = m_search.size();
	// Backspace and delete both remove the last whole UTF-8 character; on an empty search nothing
	// changes and the menu is not reset.
	if ((c == 8) || (c == 127))
	{
		if (!remove_last_utf8_char(m_search))
			return;
	}
	else if ((c < 32) || !uchar_is_printable(c))
		return;
	else
		m_search += utf8_from_uchar(c);

	// Sizes are in bytes, but only a deletion can shrink the text. It matters when the last
	// character goes: "a" shrinks from 1 to 0, and the flag makes populate() draw random picks
	// again.
	if (m_search.size() < before)
		m_rerandomize = true;
	reset(reset_options::SELECT_FIRST);
}

void simple_menu_select_game::custom_render(void *selectedref, float top, float bottom, float x1, float y1, float x2, float y2)
{
	using draw_mode = vexo_ui_manager::draw_mode;
	const float tb = ui().box_tb_border();
	const float lr = tb * machine().render().ui_aspect(&container());
	const rgb_t text_fg = colors().text_color();
	const rgb_t text_bg = colors().text_bg_color();

	// the search line above
	const std::string search = m_search.empty()
			? std::string(TR("Type name or select: (random)"))
			: util::string_format(TR("Type name or select: %1$s_"), m_search);
	float width = 0.0f;
	ui().draw_text_full(container(), search.c_str(), 0.0f, 0.0f, 1.0f, text_layout::text_justify::CENTER,
			text_layout::word_wrapping::TRUNCATE, draw_mode::NONE, text_fg, text_bg, &width, nullptr);
	// At least as wide as the menu, and wider when the text needs it. The box is centred on the
	// screen: a width of 0.6 gives a left edge of 0.2.
	const float top_width = std::max(width + (2.0f * lr), x2 - x1);
	const float left = 0.5f * (1.0f - top_width);
	ui().draw_outlined_box(container(), left, y1 - top, left + top_width, y1 - tb, colors().background_color());
	ui().draw_text_full(container(), search.c_str(), left + lr, y1 - top + tb, top_width - (2.0f * lr),
			text_layout::text_justify::CENTER, text_layout::word_wrapping::TRUNCATE, draw_mode::NORMAL, text_fg, text_bg,
			nullptr, nullptr);

	// the selected system, or the product when there is none
	std::string lines[4];
	rgb_t color = colors().background_color();
	// References up to m_num_special are special rows and not drivers, so "Configure Options",
	// with reference 1, gets the product text.
	const bool system = selectedref && (std::uintptr_t(selectedref) > std::uintptr_t(m_num_special));
	if (system)
	{
		const game_driver &driver = *static_cast<const game_driver *>(selectedref);
		// Building a machine configuration is costly for something drawn repeatedly, so the result
		// is kept until another system is selected.
		if (m_cached.driver != &driver)
		{
			emu_options options;
			machine_config config(driver, options);
			const machine_static_info info(ui().options(), config);
			m_cached.driver = &driver;
			m_cached.flags = info.flags();
			m_cached.unemulated = info.unemulated_features();
			m_cached.imperfect = info.imperfect_features();
			m_cached.color = info.status_color();
		}
		lines[0] = util::string_format(TR("%1$-.100s"), driver.type.fullname());
		lines[1] = util::string_format(TR("%1$s, %2$-.100s"), driver.year, driver.manufacturer);
		lines[2] = util::string_format(TR("Driver: %1$-.100s"), core_filename_extract_base(driver.type.source()));
		// The first match wins: a system flagged as not working says so even if its protection is
		// also lacking.
		if (m_cached.flags & machine_flags::NOT_WORKING)
			lines[3] = TR("Overall: NOT WORKING");
		else if ((m_cached.unemulated | m_cached.imperfect) & device_feature::PROTECTION)
			lines[3] = TR("Overall: Unemulated Protection");
		else
			lines[3] = TR("Overall: Working");
		color = m_cached.color;
	}
	else
	{
		lines[0] = util::string_format("%s %s", emulator_info::get_appname(), emulator_info::get_build_version());
		const std::string_view copyright(emulator_info::get_copyright());
		std::size_t start = 0;
		for (int line = 1; (line < 4) && (start <= copyright.size()); ++line)
		{
			const std::size_t end = std::min(copyright.find('\n', start), copyright.size());
			lines[line].assign(copyright.substr(start, end - start));
			start = end + 1;
		}
	}

	// one scale for every line, so that the box is never wider than the menu;
	// the widest line then fills the space inside the borders, which a scale
	// taken over the borders too would leave a little short, cutting it
	float widest = x2 - x1;
	for (const std::string &line : lines)
	{
		ui().draw_text_full(container(), line.c_str(), 0.0f, 0.0f, 1.0f, text_layout::text_justify::CENTER,
				text_layout::word_wrapping::TRUNCATE, draw_mode::NONE, text_fg, text_bg, &width, nullptr);
		widest = std::max(widest, width + (2.0f * lr));
	}
	// For a menu 0.5 wide, side borders of 0.01 and text 0.78 wide, widest is 0.80 and the scale
	// 0.48 / 0.78, about 0.615, which brings the text to 0.48.
	const float scale = (widest > (x2 - x1)) ? ((x2 - x1 - (2.0f * lr)) / (widest - (2.0f * lr))) : 1.0f;

	ui().draw_outlined_box(container(), x1, y2 + tb, x2, y2 + bottom, colors().border_color(), color);
	float y = y2 + (2.0f * tb);
	for (const std::string &line : lines)
	{
		ui().draw_text_full(container(), line.c_str(), x1 + lr, y, x2 - x1 - (2.0f * lr), text_layout::text_justify::CENTER,
				text_layout::word_wrapping::TRUNCATE, draw_mode::NORMAL, text_fg, text_bg, nullptr, nullptr, scale);
		// Steps by the unscaled line height, so the four lines fill the height reserved in
		// populate() whatever the scale.
		y += ui().get_line_height();
	}
}

} // namespace ui

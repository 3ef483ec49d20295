// The frame of the choosers through a chooser of fixed rows: the strips and
// the list box with both panels hidden, command rows at the bottom of a
// short list, the top line kept in range, the toolbar's buttons, the bottom
// box for a system, a software record and nothing, the dimming under a pause
// brightness, the per-system status cache and the pictures shared by the
// choosers of one machine. Then focus, keys and mouse: both focus tables,
// the list keys at their ends, cancel with a search text, characters typed
// before a click, the page arrow held down, right clicks, the wheel at the
// top of the list and the pause key.
#include "step_run.h"
#include "test_systems.h"
#include "ui_fixture.h"

#include "ui/selmenu.h"
#include "ui/ui.h"
#include "ui/utils.h"

#include "device/gamedrv.h"
#include "emuinfo.h"
#include "input/inputtype.h"
#include "input/uiinput.h"
#include "machine/drivenum.h"
#include "machine/emuopts.h"
#include "machine/machine.h"
#include "osdoptions.h"
#include "render/render.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {
namespace selmenu_frame_checks {

using launch = ui::menu_select_launch;
using ui_test::run_step;
using ui_test::run_steps;
using ui_test::stack_top;
using ui_test::ui_run;
using ui_test::system_named;

// a chooser of fixed rows: systems or software records, then a separator,
// command rows, and the final row the menu adds
class test_chooser : public launch
{
public:
	// False puts the base in system mode, which get_selection reads back through
	// is_software_mode(). m_software stays empty, so populate lists the systems alone above the
	// separator.
	test_chooser(vexo_ui_manager &mui, render_container &container, std::vector<const game_driver *> systems, int commands)
		: launch(mui, container, false), m_systems(std::move(systems)), m_commands(commands)
	{
	}
	// True selects software mode. m_commands keeps its default of 0, so a software chooser has no
	// command rows and the separator follows directly after the records.
	test_chooser(vexo_ui_manager &mui, render_container &container, std::vector<ui_software_info> software)
		: launch(mui, container, true), m_software(std::move(software))
	{
	}

	using launch::rotate_focus;
	using launch::select_bios;
	using launch::set_error;
	using launch::dismiss_error;

	// Returned by reference, as is the selection, so that a step can write a value outside the
	// valid range and a later step can read what the frames in between made of it.
	int &top() { return m_top_line; }
	int &selection() { return m_selected; }
	int lines() const { return m_visible_lines; }
	const std::string &search() const { return m_search_text; }
	int &info_top() { return m_info_top_line; }
	void set_items_top(int top) { m_top_line = top; }

	// handle() passes these to process() on every call, so a flag set in one step takes effect
	// from the next time the menu is handled.
	u32 process_flags = 0;
	// Counts rebuilds of the item list. A test takes the difference between two steps, since the
	// menu is already populated before the first step sees it.
	int populates = 0;
	int filters_chosen = 0;
	std::vector<int> keys;
	ui::menu::event last;
	// the selected row when each populate ran
	std::vector<std::string> searches;

protected:
	// Rebuilds the rows in a fixed order: systems or records, the separator, then the commands.
	// The search text is recorded but does not filter anything, so row numbers and screen
	// positions stay the same after typing.
	void populate(float &customtop, float &custombottom) override
	{
		++populates;
		searches.push_back(m_search_text);
		// The address of the system is the row's ref, and get_selection finds the system again by
		// comparing it. The const_cast is there only because a ref is a plain void pointer;
		// nothing writes through it here.
		for (const game_driver *system : m_systems)
			item_append(system->type.fullname(), std::string(), 0, const_cast<game_driver *>(system));
		// The ref is the address of an element of m_software, so that vector must not grow or be
		// reassigned while the rows exist. The loop variable has to be a reference, or every row
		// would point at a dead copy.
		for (ui_software_info &record : m_software)
			item_append(record.long_name, std::string(), 0, &record);
		item_append(ui::menu_item_type::SEPARATOR);
		// The refs are small numbers, not pointers, and must not be dereferenced. They start at 1
		// so that the first command does not have a null ref.
		for (int i = 0; i < m_commands; ++i)
			item_append("Command " + std::to_string(i + 1), std::string(), 0, reinterpret_cast<void *>(std::uintptr_t(i + 1)));
		// Has to match the number of command rows appended just above, without the separator or
		// the final row.
		m_command_items = m_commands;
		const float lh = ui().get_line_height(), tb = ui().box_tb_border();
		customtop = 4.0f * lh + 5.0f * tb;
		custombottom = 5.0f * lh + 3.0f * tb;
	}

	void handle() override
	{
		// process() gives null when there is nothing to report, so keys gains entries only for
		// real events, in the order they came.
		if (const event *const ev = process(process_flags))
		{
			keys.push_back(ev->iptkey);
			// Copied by value, because the tests read the mouse position in a later step.
			last = *ev;
		}
	}

	void inkey_export() override { }
	float draw_left_panel(float x1, float y1, float x2, float y2) override
	{
		// This fill colour is the one the tests pass to quads_in to find the strips, so changing
		// it here means changing it there too.
		ui().draw_outlined_box(container(), x1, y1, x2, y2, rgb_t(0xef12477b));
		// The left edge for whatever comes next: one border past the strip. A border is a height,
		// so it is multiplied by the aspect to become a width.
		return x2 + ui().box_tb_border() * machine().render().ui_aspect(&container());
	}
	void general_info(const game_driver *, std::string &) override { }
	// Turns the selected row into a system or a record by comparing its ref with the known
	// addresses. The ref is not cast, because a command row carries a number there. In software
	// mode a match yields both the record and its system.
	void get_selection(const ui_software_info *&software, const game_driver *&driver) const override
	{
		// Both outputs are cleared first, so the separator, a command, the final row or no
		// selection at all report null for both. The bottom box test uses this for its case of
		// nothing selected.
		software = nullptr;
		driver = nullptr;
		const int index = selected_index();
		// The index is checked before items() is read, since a test may have stored any number in
		// the selection.
		if ((index < 0) || (index >= int(items().size())))
			return;
		void *const ref = items()[index].ref;
		if (is_software_mode())
		{
			for (const ui_software_info &record : m_software)
				if (&record == ref)
				{
					software = &record;
					driver = record.driver;
				}
		}
		else
		{
			for (const game_driver *system : m_systems)
				if (system == ref)
					driver = system;
		}
	}
	render_texture *get_icon_texture(int, void *) override { return nullptr; }
	void make_topbox_text(std::string &line0, std::string &line1, std::string &line2) const override
	{
		line0 = top_text;
		line1.clear();
		line2.clear();
	}
	std::string make_driver_description(const game_driver &driver) const override { return driver.type.fullname(); }
	std::string make_software_description(const ui_software_info &software) const override { return software.long_name; }
	void filter_selected() override { ++filters_chosen; }

public:
	std::string top_text = "Fixed rows";

private:
	std::vector<const game_driver *> m_systems;
	std::vector<ui_software_info> m_software;
	int m_commands = 0;
};

// the first systems of the driver list other than the empty one
std::vector<const game_driver *> systems(std::size_t count)
{
	// Gives the systems in driver list order, so the row number in a chooser equals the index
	// here. If the list has fewer than count other systems the result is shorter, and tests that
	// rely on exact row numbers need a list that is long enough.
	std::vector<const game_driver *> result;
	for (std::size_t i = 0; (i < driver_list::total()) && (result.size() < count); ++i)
		if (std::string(driver_list::driver(i).name) != "___empty")
			result.push_back(&driver_list::driver(i));
	return result;
}

// Null when the menu on top is of another type, for example the plain menu after cancel or the
// BIOS menu after it has opened.
test_chooser *chooser(running_machine &machine) { return dynamic_cast<test_chooser *>(stack_top(machine)); }

// the chooser over a plain menu, the steps one every other frame; true when
// the plain menu is on top after the last step
bool run_chooser(ui_run &run, std::function<std::unique_ptr<test_chooser> (vexo_ui_manager &, render_container &)> make,
		const std::vector<std::function<void (running_machine &, test_chooser &)> > &steps)
{
	bool parent_on_top = false;
	std::vector<run_step> all = {
		[&] (running_machine &machine) {
			for (ioport_type type : { IPT_UI_SELECT, IPT_UI_CANCEL, IPT_UI_UP, IPT_UI_DOWN, IPT_UI_FOCUS_NEXT, IPT_UI_PAUSE, IPT_UI_END })
				run.key_of(type);
			run.ui().show_menu();
			// The plain menu goes on the stack before the chooser, so it lies beneath and comes to
			// the top when the chooser closes. That is what the last step checks.
			ui::menu::stack_push<ui_test::parent_menu>(run.ui(), machine.render().ui_container());
			ui::menu::stack_push(make(run.ui(), machine.render().ui_container()));
		},
	};
	for (const auto &step : steps)
		all.push_back([step] (running_machine &machine) {
			// Looked up afresh in each step, because an earlier one may have closed the chooser.
			// The ASSERT below returns from this lambda only: the failure is recorded, the
			// caller's step is skipped, and the steps after it still run.
			test_chooser *const top = chooser(machine);
			ASSERT_NE(nullptr, top);
			step(machine, *top);
		});
	// A step of its own after the caller's last one, so that a key tapped in that last step has
	// been handled before the stack is looked at.
	all.push_back([&parent_on_top] (running_machine &machine) {
		parent_on_top = dynamic_cast<ui_test::parent_menu *>(stack_top(machine)) != nullptr;
	});
	run_steps(run, all);
	return parent_on_top;
}

// Returns a factory rather than a chooser, because the manager and the container exist only once
// the machine runs. The systems are gathered when the factory is called in the first step.
auto system_chooser(std::size_t count, int commands)
{
	return [count, commands] (vexo_ui_manager &mui, render_container &container) {
		return std::make_unique<test_chooser>(mui, container, systems(count), commands);
	};
}

// Sizes in container units, where the full width and the full height are both 1. tb is a border
// measured vertically and lr the same border measured horizontally, which is tb times aspect.
struct units
{
	float tb, lr, lh, aspect;
};

// Has to be called from inside a step, while the machine is running; tests copy the result out to
// use it in their checks after the run.
units units_of(ui_run &run, running_machine &machine)
{
	const float aspect = machine.render().ui_aspect(&machine.render().ui_container());
	const float tb = run.ui().box_tb_border();
	return { tb, tb * aspect, run.ui().get_line_height(), aspect };
}

// the quads drawn in a colour, in drawing order
std::vector<render_bounds> quads_in(running_machine &machine, u32 argb, const render_texture *texture = nullptr)
{
	const rgb_t colour(argb);
	std::vector<render_bounds> found;
	for (const render_container::item *item : ui_test::items_of(machine.render().ui_container(), CONTAINER_ITEM_QUAD))
	{
		const render_color &c = item->color;
		// Item colours are floats, so each channel is scaled back and rounded before comparing.
		// For 0xef, 239 / 255 times 255 may come out just under 239, and a plain cast would then
		// give 238. A null texture matches quads with any texture or none.
		if ((std::lround(c.a * 255.0f) == colour.a()) && (std::lround(c.r * 255.0f) == colour.r())
				&& (std::lround(c.g * 255.0f) == colour.g()) && (std::lround(c.b * 255.0f) == colour.b())
				&& (!texture || (item->texture == texture)))
			found.push_back(item->bounds);
	}
	return found;
}

std::vector<std::string> drawn(ui_run &run, running_machine &machine)
{
	return ui_test::text_rows(machine.render().ui_container(), *run.ui().get_font());
}

// Matches a whole row, not part of one, so text that is wrapped or shortened on screen counts as
// absent.
bool has_row(const std::vector<std::string> &rows, const std::string &text)
{
	return std::find(rows.begin(), rows.end(), text) != rows.end();
}

// Tolerance in container units: a tenth of a pixel in a window 1000 pixels wide.
constexpr float EPS = 1e-4f;

TEST(SelectFrame, BothPanelsHiddenLeaveStripsBesideTheListBox)
{
	const u8 saved = ui_globals::panels_status;
	// The value 3 hides both panels. This is a global that outlives the run, so it is put back
	// after the run and before the first ASSERT, which would leave the test on failure and pass
	// the 3 on to the tests that follow.
	ui_globals::panels_status = 3;
	ui_run run("uitest");
	std::vector<render_bounds> strips, boxes;
	units u{};
	run_chooser(run, system_chooser(5, 2), {
		[&] (running_machine &machine, test_chooser &) {
			u = units_of(run, machine);
			strips = quads_in(machine, 0xef12477b);
			boxes = quads_in(machine, run.ui().colors().background_color());
		},
	});
	ui_globals::panels_status = saved;
	// the toolbar is the third strip of that colour
	ASSERT_GE(strips.size(), 3U);
	// Each strip is two borders wide and stands one border in from its edge: from lr to 3 lr on
	// the left, mirrored on the right. The list box fills the space from 3 lr to 1 - 3 lr.
	EXPECT_NEAR(u.lr, strips[0].x0, EPS);
	EXPECT_NEAR(3.0f * u.lr, strips[0].x1, EPS);
	EXPECT_NEAR(1.0f - 3.0f * u.lr, strips[1].x0, EPS);
	EXPECT_NEAR(1.0f - u.lr, strips[1].x1, EPS);
	// Several boxes share the background colour, so it is enough that one of them has the expected
	// left and right edges.
	bool list_box = false;
	for (const render_bounds &b : boxes)
		list_box = list_box || ((std::fabs(b.x0 - 3.0f * u.lr) < EPS) && (std::fabs(b.x1 - (1.0f - 3.0f * u.lr)) < EPS));
	EXPECT_TRUE(list_box);
}

// With 3 systems and 2 commands the rows are systems 0 to 2, the separator 3, commands 4 and 5 and
// the final row 6. The visible line count covers the systems alone, hence 3.
TEST(SelectFrame, AShortListKeepsTheCommandRowsAtTheBottom)
{
	ui_run run("uitest");
	units u{};
	std::vector<render_bounds> selected, strip;
	int lines = 0, top = -1;
	run_chooser(run, system_chooser(3, 2), {
		[&] (running_machine &, test_chooser &m) {
			// the final row
			m.selection() = int(m.items().size()) - 1;
		},
		[&] (running_machine &machine, test_chooser &m) {
			u = units_of(run, machine);
			// White quads with the highlight texture mark the selected row, so this gives the
			// position of that row on screen.
			selected = quads_in(machine, 0xffffffff, ui::menu::get_global_state(machine)->hilight_main_texture());
			strip = quads_in(machine, 0xef12477b);
			lines = m.lines();
			top = m.top();
		},
	});
	EXPECT_EQ(3, lines);
	EXPECT_EQ(0, top);
	ASSERT_EQ(1U, selected.size());
	ASSERT_FALSE(strip.empty());
	// the final row is the last line of the box, whose bottom the left strip shares
	EXPECT_NEAR(strip[0].y1 - u.tb - u.lh, selected[0].y0, EPS);
	EXPECT_NEAR(strip[0].y1 - u.tb, selected[0].y1, EPS);
}

TEST(SelectFrame, TheTopLineStaysInRange)
{
	ui_run run("uitest");
	int lines = 0, top_at_end = -1, top_after_negative = -1, top_at_first = -1;
	// Must be more than fit on the screen, which is asserted after the run, and the driver list
	// must hold at least this many systems for row 59 to be the last one.
	const int listed = 60;
	// Each step reads what the frames made of the values set in the step before. With 20 visible
	// lines, a top of 60 would come back as 60 - 20 = 40 and a top of -7 as 0. In the last case 12
	// is in range by itself, but row 0 is selected and has to be in view, so the top returns to 0.
	run_chooser(run, system_chooser(std::size_t(listed), 0), {
		[&] (running_machine &, test_chooser &m) { m.selection() = listed - 1; m.top() = listed; },
		[&] (running_machine &, test_chooser &m) { lines = m.lines(); top_at_end = m.top(); m.selection() = 5; m.top() = -7; },
		[&] (running_machine &, test_chooser &m) { top_after_negative = m.top(); m.selection() = 0; m.top() = 12; },
		[&] (running_machine &, test_chooser &m) { top_at_first = m.top(); },
	});
	ASSERT_GT(lines, 0);
	ASSERT_LT(lines, listed);
	EXPECT_EQ(listed - lines, top_at_end);
	EXPECT_EQ(0, top_after_negative);
	EXPECT_EQ(0, top_at_first);
}

TEST(SelectFrame, ToolbarButtonsAreCentredAndTheSoftwareChooserHasTwo)
{
	for (const bool software : { false, true })
	{
		SCOPED_TRACE(software ? "software" : "systems");
		ui_run run("uitest");
		std::vector<render_bounds> buttons, strips;
		units u{};
		// Both branches must return the same type, as the return type of the lambda is deduced.
		// The records need no more than a name, because the test looks at the toolbar only.
		const auto make = [software] (vexo_ui_manager &mui, render_container &container) {
			if (!software)
				return std::make_unique<test_chooser>(mui, container, systems(3), 1);
			std::vector<ui_software_info> records(2);
			records[0].long_name = "First item";
			records[1].long_name = "Second item";
			return std::make_unique<test_chooser>(mui, container, std::move(records));
		};
		run_chooser(run, make, {
			[&] (running_machine &machine, test_chooser &m) {
				u = units_of(run, machine);
				// Goes through the textures in their cache order, so buttons.front() and
				// buttons.back() are the outer buttons only as long as that order runs from left
				// to right on the toolbar.
				for (render_texture *texture : m.shared_cache()->tool_textures(software))
				{
					const auto found = quads_in(machine, 0xefefefef, texture);
					buttons.insert(buttons.end(), found.begin(), found.end());
				}
				strips = quads_in(machine, 0xef12477b);
			},
		});
		ASSERT_EQ(software ? 2U : 3U, buttons.size());
		// The toolbar is drawn after the side strips in the same colour, so it is the last one
		// found.
		const render_bounds &bar = strips.back();
		const float centre = 0.5f * (bar.x0 + bar.x1);
		// The group is centred when the midpoint between the first button's left edge and the last
		// one's right edge is the midpoint of the bar, whatever the number of buttons.
		EXPECT_NEAR(centre, 0.5f * (buttons.front().x0 + buttons.back().x1), EPS);
		for (const render_bounds &b : buttons)
		{
			EXPECT_NEAR(bar.y0 + u.tb, b.y0, EPS);
			// Height times aspect equals the width when a button is square on the screen.
			EXPECT_NEAR(u.aspect * b.height(), b.width(), EPS);
		}
	}
}

TEST(SelectFrame, TheBottomBoxDescribesASystemARecordOrTheProgram)
{
	std::vector<std::string> for_system, for_clone, for_nothing;
	std::vector<std::string> for_record[3];
	std::vector<render_bounds> red, yellow, green;
	const game_driver &uitest = system_named("uitest");
	const game_driver &ts2a = system_named("ts2a");
	std::vector<ui_software_info> records(4);
	for (std::size_t i = 0; i < 3; ++i)
	{
		records[i].long_name = "Item " + std::to_string(i);
		records[i].short_name = "item" + std::to_string(i);
		records[i].year = "1999";
		records[i].publisher = "Maker";
		// The support values 0, 1 and 2 are expected to read Yes, Partial and No, on a green,
		// yellow and red box in that order.
		records[i].support = u8(i);
		records[i].driver = &uitest;
	}
	// The parent name is what makes this record a clone; the other two have none and count as
	// parents. The box shows the parent's long name, not this short one.
	records[1].parent_name = "item0";
	records[1].parent_long_name = "Item 0";
	// Built from a system instead of a software item, so the box should describe ts2a and its
	// parent system rather than a record.
	records[3] = ui_software_info(ts2a);
	{
		ui_run run("uitest");
		// Row 0 is selected at the start, and each step captures the text before moving the
		// selection for the next one. Row 2 is past both systems, so get_selection finds nothing
		// and the box falls back to the program's own text.
		run_chooser(run, [&] (vexo_ui_manager &mui, render_container &container) {
			return std::make_unique<test_chooser>(mui, container, std::vector<const game_driver *>{ &uitest, &ts2a }, 0);
		}, {
			[&] (running_machine &machine, test_chooser &m) { for_system = drawn(run, machine); m.selection() = 1; },
			[&] (running_machine &machine, test_chooser &m) { for_clone = drawn(run, machine); m.selection() = 2; },
			[&] (running_machine &machine, test_chooser &) { for_nothing = drawn(run, machine); },
		});
	}
	EXPECT_TRUE(has_row(for_system, "UI Test")) << testing::PrintToString(for_system);
	EXPECT_TRUE(has_row(for_system, "2026, Fixture"));
	EXPECT_TRUE(has_row(for_system, "Driver is parent"));
	EXPECT_TRUE(has_row(for_system, "Overall: Working"));
	EXPECT_TRUE(has_row(for_system, "Graphics: OK, Sound: None"));
	EXPECT_TRUE(has_row(for_clone, std::string("Driver is clone of: ") + system_named("ts2").type.fullname())) << testing::PrintToString(for_clone);
	const std::string version = std::string(emulator_info::get_appname()) + " " + emulator_info::get_build_version();
	EXPECT_TRUE(has_row(for_nothing, version)) << testing::PrintToString(for_nothing);
	// The notice may run over several lines while the drawn text is compared row by row, so only
	// its first line is looked for. Without a line break find gives npos and substr takes the
	// whole string.
	const std::string copyright = emulator_info::get_copyright();
	EXPECT_TRUE(has_row(for_nothing, copyright.substr(0, copyright.find('\n'))));

	ui_run software_run("uitest");
	std::vector<std::string> for_empty;
	run_chooser(software_run, [&] (vexo_ui_manager &mui, render_container &container) {
		return std::make_unique<test_chooser>(mui, container, records);
	}, {
		[&] (running_machine &machine, test_chooser &m) { for_record[0] = drawn(software_run, machine); green = quads_in(machine, 0xef106010); m.selection() = 1; },
		[&] (running_machine &machine, test_chooser &m) { for_record[1] = drawn(software_run, machine); yellow = quads_in(machine, 0xef606010); m.selection() = 2; },
		[&] (running_machine &machine, test_chooser &m) { for_record[2] = drawn(software_run, machine); red = quads_in(machine, 0xf0601010); m.selection() = 3; },
		[&] (running_machine &machine, test_chooser &) { for_empty = drawn(software_run, machine); },
	});
	EXPECT_TRUE(has_row(for_record[0], "Software is parent")) << testing::PrintToString(for_record[0]);
	EXPECT_TRUE(has_row(for_record[0], "Supported: Yes"));
	EXPECT_TRUE(has_row(for_record[0], "romset: item0"));
	EXPECT_TRUE(has_row(for_record[0], "1999, Maker"));
	EXPECT_TRUE(has_row(for_record[1], "Software is clone of: Item 0"));
	EXPECT_TRUE(has_row(for_record[1], "Supported: Partial"));
	EXPECT_TRUE(has_row(for_record[2], "Supported: No"));
	EXPECT_FALSE(green.empty());
	EXPECT_FALSE(yellow.empty());
	EXPECT_FALSE(red.empty());
	// a start-empty record stands for its system
	EXPECT_TRUE(has_row(for_empty, std::string("Driver is clone of: ") + system_named("ts2").type.fullname())) << testing::PrintToString(for_empty);
}

TEST(SelectFrame, PauseBrightnessDimsUnderTheNoInputFlag)
{
	// The expected alpha is (1 - brightness) * 255 with the fraction dropped: 0.5 gives 127.5 and
	// so 127.
	struct dim_case { float brightness; int alpha; };
	// the option holds 0 to 1 only
	const dim_case cases[] = { { 1.0f, 0 }, { 0.5f, 127 }, { 0.0f, 255 } };
	for (const dim_case &c : cases)
	{
		SCOPED_TRACE(c.brightness);
		ui_run run("uitest");
		// Set before run_chooser starts the machine.
		run.options().set_value(OPTION_PAUSE_BRIGHTNESS, std::to_string(c.brightness), OPTION_PRIORITY_CMDLINE);
		int alpha = -1;
		int quads = 0;
		// The first step only sets the flag; the dimming can be seen in the second, once handle()
		// has passed the flag to process().
		run_chooser(run, system_chooser(3, 0), {
			[&] (running_machine &, test_chooser &m) { m.process_flags = ui::menu::PROCESS_NOINPUT; },
			[&] (running_machine &machine, test_chooser &) {
				for (const render_container::item *item : ui_test::items_of(machine.render().ui_container(), CONTAINER_ITEM_QUAD))
				{
					const render_bounds &b = item->bounds;
					// The dimming is recognised as an untextured black quad over the entire
					// container. Its edges are compared exactly, which works because 0 and 1 have
					// exact float values.
					if ((b.x0 == 0.0f) && (b.y0 == 0.0f) && (b.x1 == 1.0f) && (b.y1 == 1.0f) && !item->texture
							&& (item->color.r == 0.0f) && (item->color.g == 0.0f) && (item->color.b == 0.0f))
					{
						alpha = int(std::lround(item->color.a * 255.0f));
						++quads;
					}
				}
			},
		});
		// One quad is expected even at brightness 1.0, where it is fully transparent. The count
		// also catches a frame that is dimmed twice.
		EXPECT_EQ((c.alpha < 0) ? 0 : 1, quads);
		if (c.alpha >= 0)
		{
			EXPECT_EQ(c.alpha, alpha);
		}
	}
}

TEST(SelectFrame, SystemFlagsAreCachedForTheLast256Systems)
{
	ui_run run("uitest");
	// One more than the cache is expected to hold. The copies have equal contents, so they fill
	// separate entries only if the cache tells systems apart by address, and the vector must not
	// reallocate during the test.
	std::vector<game_driver> copies(257, system_named("uitest"));
	bool first_cached = false, first_rebuilt = false, recent_cached = false;
	run_chooser(run, system_chooser(3, 0), {
		[&] (running_machine &, test_chooser &m) {
			// Shows whether an answer came from the cache: once a system's flags have been
			// changed, a cached entry still gives the old status and a rebuilt one gives the new.
			const auto not_working = [&m] (game_driver &d) { return (m.get_system_flags(d).machine_flags & machine_flags::NOT_WORKING) != 0; };
			for (game_driver &d : copies)
				ASSERT_FALSE(not_working(d));
			// the oldest was evicted by the 257th, the newest is still there
			copies[0].flags = machine_flags::type(copies[0].flags | machine_flags::NOT_WORKING);
			copies[256].flags = machine_flags::type(copies[256].flags | machine_flags::NOT_WORKING);
			// The flag is set in the driver by now, so the old answer proves that the entry was
			// still held.
			recent_cached = !not_working(copies[256]);
			// Here the new flag is seen, because the entry for copies[0] had gone and was built
			// again from the driver.
			first_rebuilt = not_working(copies[0]);
			// and a lookup keeps an entry: copies[256] was used, copies[1] is now the oldest
			copies[1].flags = machine_flags::type(copies[1].flags | machine_flags::NOT_WORKING);
			for (int i = 0; i < 254; ++i)
				m.get_system_flags(system_named("uitest"));
			first_cached = not_working(copies[0]);
		},
	});
	EXPECT_TRUE(recent_cached);
	EXPECT_TRUE(first_rebuilt);
	EXPECT_TRUE(first_cached);
}

TEST(SelectFrame, ChoosersOfOneMachineShareOneCacheUntilItsCleanup)
{
	ui_run run("uitest");
	std::shared_ptr<launch::cache> first, second;
	std::weak_ptr<launch::cache> watched;
	bool shared = false, held_by_machine = false, dropped = false, new_one = false;
	int missing_width = 0, missing_height = 0;
	// These start as the opposite of what is expected, so the checks at the end fail if the step
	// that sets them does not run.
	bool software_export = true, system_export = false;
	run_steps(run, {
		[&] (running_machine &machine) {
			render_container &container = machine.render().ui_container();
			// These choosers are not put on the stack and are destroyed when the step ends. After
			// that, only first, second and the machine's side can still own the cache.
			test_chooser a(run.ui(), container, systems(2), 0), b(run.ui(), container, systems(2), 0);
			first = a.shared_cache();
			second = b.shared_cache();
		},
		[&] (running_machine &machine) {
			shared = first && (first == second);
			// A weak pointer watches the cache without owning it. With both shared pointers reset,
			// a cache that is still alive must have another owner, and launch::exit has to make
			// that owner let go.
			watched = first;
			first.reset();
			second.reset();
			held_by_machine = !watched.expired();
			launch::exit(machine);
			dropped = watched.expired();
			// Made after the cleanup, so it has to receive a newly created cache instead of the
			// expired one.
			test_chooser c(run.ui(), machine.render().ui_container(), systems(2), 0);
			new_one = c.shared_cache() != nullptr;
			missing_width = c.shared_cache()->missing_art_bitmap().width();
			missing_height = c.shared_cache()->missing_art_bitmap().height();
			// Index 1 is the button the software toolbar leaves out: its bitmap is empty there and
			// valid for systems, which fits the counts of two and three buttons.
			software_export = c.shared_cache()->tool_bitmaps(true)[1].valid();
			system_export = c.shared_cache()->tool_bitmaps(false)[1].valid();
		},
	});
	EXPECT_TRUE(shared);
	EXPECT_TRUE(held_by_machine);
	EXPECT_TRUE(dropped);
	EXPECT_TRUE(new_one);
	EXPECT_EQ(256, missing_width);
	EXPECT_EQ(256, missing_height);
	EXPECT_FALSE(software_export);
	EXPECT_TRUE(system_export);
}

// the BIOS menu opens from a chooser for a system with several sets, unless
// the options menu's switch skips it
TEST(SelectLaunch, TheBiosMenuOpensForSeveralSetsUnlessSkipped)
{
	struct skip_case { const char *system; int skip; bool opened; };
	const skip_case cases[] = { { "ts2", 0, true }, { "ts2", 1, false }, { "uitest", 0, false } };
	for (const skip_case &c : cases)
	{
		SCOPED_TRACE(testing::Message() << c.system << " skip " << c.skip);
		ui_run run("uitest");
		// Both start as the wrong answer, so a step that does not run cannot pass for a correct
		// result.
		bool opened = !c.opened, on_top = !c.opened;
		run_chooser(run, system_chooser(3, 0), {
			[&] (running_machine &machine, test_chooser &m) {
				run.ui().options().set_value("skip_biosmenu", c.skip, OPTION_PRIORITY_CMDLINE);
				opened = m.select_bios(system_named(c.system), false);
				// Checked in the same step, so the BIOS menu must already be on the stack when
				// select_bios returns.
				on_top = dynamic_cast<launch::bios_selection *>(stack_top(machine)) != nullptr;
			},
		});
		EXPECT_EQ(c.opened, opened);
		EXPECT_EQ(c.opened, on_top);
	}
}

using focus = launch::focus_area;

// the focus and selection after each of five rotations from the third list
// row, with two command rows: the list is rows 0-4, the first bottom row 6
TEST(SelectKeys, FocusRotatesByThePanelsShown)
{
	struct step { focus where; int selected; };
	struct focus_case { u8 panels; int dir; std::vector<step> expected; };
	const focus L = focus::LIST, F = focus::FILTERS, T = focus::TABS, V = focus::VIEW;
	// The stops are the list rows, the bottom rows and the panels shown. Value 1 removes FILTERS,
	// 2 removes TABS and VIEW, 3 removes all three. With 0, going forward gives row 6, the three
	// panels with 6 kept, then LIST at the remembered row 2. Going backward enters the panels
	// first, so the selection stays 2 until the bottom rows are reached.
	const focus_case cases[] = {
		{ 0, 1, { { L, 6 }, { F, 6 }, { T, 6 }, { V, 6 }, { L, 2 } } },
		{ 1, 1, { { L, 6 }, { T, 6 }, { V, 6 }, { L, 2 }, { L, 6 } } },
		{ 2, 1, { { L, 6 }, { F, 6 }, { L, 2 }, { L, 6 }, { F, 6 } } },
		{ 3, 1, { { L, 6 }, { L, 2 }, { L, 6 }, { L, 2 }, { L, 6 } } },
		{ 0, -1, { { V, 2 }, { T, 2 }, { F, 2 }, { L, 6 }, { L, 2 } } },
		{ 1, -1, { { V, 2 }, { T, 2 }, { L, 6 }, { L, 2 }, { V, 2 } } },
		{ 2, -1, { { F, 2 }, { L, 6 }, { L, 2 }, { F, 2 }, { L, 6 } } },
		{ 3, -1, { { L, 6 }, { L, 2 }, { L, 6 }, { L, 2 }, { L, 6 } } },
	};
	const u8 saved = ui_globals::panels_status;
	ui_run run("uitest");
	std::vector<std::vector<step> > seen;
	run_chooser(run, system_chooser(5, 2), {
		[&] (running_machine &, test_chooser &m) {
			// All cases run within one step with no frame drawn between them, so rotate_focus
			// alone moves the focus. Focus and selection are reset for each case, so no case
			// starts from where the previous one ended.
			for (const focus_case &c : cases)
			{
				ui_globals::panels_status = c.panels;
				m.set_focus(focus::LIST);
				m.selection() = 2;
				std::vector<step> steps;
				for (int i = 0; i < 5; ++i)
				{
					m.rotate_focus(c.dir);
					steps.push_back({ m.get_focus(), m.selection() });
				}
				seen.push_back(steps);
			}
			// Restored inside the step, so that the remaining frames of the run are drawn with the
			// usual panels.
			ui_globals::panels_status = saved;
		},
	});
	// An ASSERT, because the loop below indexes cases and seen together; if the step did not run,
	// seen would be empty.
	ASSERT_EQ(std::size(cases), seen.size());
	for (std::size_t i = 0; i < seen.size(); ++i)
	{
		SCOPED_TRACE(testing::Message() << "panels " << int(cases[i].panels) << " direction " << cases[i].dir);
		for (std::size_t j = 0; j < 5; ++j)
		{
			EXPECT_EQ(int(cases[i].expected[j].where), int(seen[i][j].where)) << "rotation " << j + 1;
			EXPECT_EQ(cases[i].expected[j].selected, seen[i][j].selected) << "rotation " << j + 1;
		}
	}
}

TEST(SelectKeys, ListKeysStopAtTheEndsAndCancelClearsTheSearchFirst)
{
	// the images tab, so that no information text clamps the view's line
	const u8 saved = ui_globals::panels_status, saved_tab = ui_globals::rpanel;
	ui_globals::panels_status = 0;
	ui_globals::rpanel = 0;
	ui_run run("uitest");
	int after_down_at_end = -1, after_up_at_bottom = -1, after_up = -1, after_tab = -1, selection_in_view = -1;
	int info_top_in_view = 0, info_top_collapsed = 0, selection_collapsed = -1;
	std::string search_after_typing, search_after_cancel;
	bool open_after_cancel = false;
	// A key tapped in one step is handled before the next, which reads the result and sets up the
	// next key. Down on row 4, the last system, does not cross to the commands, and up on row 6,
	// the first command, does not return to the list; from row 3, up moves to 2 as usual.
	const bool closed = run_chooser(run, system_chooser(5, 2), {
		[&] (running_machine &, test_chooser &m) { m.selection() = 4; run.tap(IPT_UI_DOWN); },
		[&] (running_machine &, test_chooser &m) { after_down_at_end = m.selection(); m.selection() = 6; run.tap(IPT_UI_UP); },
		[&] (running_machine &, test_chooser &m) { after_up_at_bottom = m.selection(); m.selection() = 3; run.tap(IPT_UI_UP); },
		[&] (running_machine &, test_chooser &m) { after_up = m.selection(); run.tap(IPT_UI_FOCUS_NEXT); },
		[&] (running_machine &, test_chooser &m) {
			// The focus key moved from list row 2 to the first bottom row, 6.
			after_tab = m.selection();
			// the info view takes the arrows while the right panel shows
			m.set_focus(focus::VIEW);
			m.selection() = 2;
			run.tap(IPT_UI_DOWN);
		},
		[&] (running_machine &, test_chooser &m) {
			info_top_in_view = m.info_top();
			selection_in_view = m.selection();
			// Hides the right panel while the focus is still on its view. The same key must now
			// move the selection from 2 to 3 and leave the information line at 1.
			ui_globals::panels_status = 2;
			run.tap(IPT_UI_DOWN);
		},
		[&] (running_machine &machine, test_chooser &m) {
			info_top_collapsed = m.info_top();
			selection_collapsed = m.selection();
			m.set_focus(focus::LIST);
			machine.ui_input().push_char_event(run.host().window(), U'd');
			machine.ui_input().push_char_event(run.host().window(), U'o');
		},
		[&] (running_machine &, test_chooser &m) { search_after_typing = m.search(); run.tap(IPT_UI_CANCEL); },
		[&] (running_machine &machine, test_chooser &m) {
			// The first cancel only empties the search. The second, with nothing left to clear,
			// closes the chooser, which makes run_chooser return true.
			search_after_cancel = m.search();
			open_after_cancel = chooser(machine) != nullptr;
			run.tap(IPT_UI_CANCEL);
			(void)m;
		},
	});
	ui_globals::panels_status = saved;
	ui_globals::rpanel = saved_tab;
	EXPECT_EQ(4, after_down_at_end);
	EXPECT_EQ(6, after_up_at_bottom);
	EXPECT_EQ(2, after_up);
	EXPECT_EQ(6, after_tab);
	EXPECT_EQ(1, info_top_in_view);
	EXPECT_EQ(2, selection_in_view);
	EXPECT_EQ(1, info_top_collapsed);
	EXPECT_EQ(3, selection_collapsed);
	EXPECT_EQ("do", search_after_typing);
	EXPECT_EQ("", search_after_cancel);
	EXPECT_TRUE(open_after_cancel);
	EXPECT_TRUE(closed);
}

TEST(SelectKeys, SelectOnTheFinalRowLeaves)
{
	{
		ui_run run("uitest");
		EXPECT_TRUE(run_chooser(run, system_chooser(3, 1), {
			[&] (running_machine &, test_chooser &m) {
				m.selection() = int(m.items().size()) - 1;
				run.tap(IPT_UI_SELECT);
			},
		}));
	}
	// on a list row it stays, reporting the key
	ui_run stays("uitest");
	std::vector<int> keys;
	EXPECT_FALSE(run_chooser(stays, system_chooser(3, 1), {
		[&] (running_machine &, test_chooser &m) { m.selection() = 1; stays.tap(IPT_UI_SELECT); },
		[&] (running_machine &, test_chooser &m) { keys = m.keys; },
	}));
	// Compares the whole list, so a second report of the same key, or any other event, would fail
	// as well.
	EXPECT_EQ((std::vector<int>{ int(IPT_UI_SELECT) }), keys);
}

// the container point's pixel in the host's window
struct pixel { s32 x, y; };
// Container coordinates run from 0 to 1 across the window, so 0.5 in a window 640 pixels wide is
// pixel 320. Fractions are cut off, so tests aim at the middle of a row and not at its edge.
pixel to_pixel(ui_run &run, float x, float y)
{
	render_target *const target = run.host().window();
	return { s32(x * float(target->width())), s32(y * float(target->height())) };
}

TEST(SelectMouse, CharactersBeforeAClickRebuildTheListOnceBeforeItActs)
{
	ui_run run("uitest");
	int populates_before = 0, populates_after = 0, selection = -1;
	std::string search;
	float row0 = 0.0f;
	units u{};
	run_chooser(run, system_chooser(40, 0), {
		[&] (running_machine &machine, test_chooser &) {
			u = units_of(run, machine);
			const auto selected = quads_in(machine, 0xffffffff, ui::menu::get_global_state(machine)->hilight_main_texture());
			ASSERT_EQ(1U, selected.size());
			// Row 0 is selected at the start, so the top of its highlight is the origin from which
			// the positions of the other rows are counted.
			row0 = selected[0].y0;
		},
		[&] (running_machine &machine, test_chooser &m) {
			// One and a half lines below the top of row 0 is the middle of row 1, the row the
			// click should select. The pointer is moved there a step early, so the rebuild count
			// is taken before any typing.
			const pixel p = to_pixel(run, 0.5f, row0 + 1.5f * u.lh);
			machine.ui_input().push_mouse_move_event(run.host().window(), p.x, p.y);
			populates_before = m.populates;
		},
		[&] (running_machine &machine, test_chooser &) {
			const pixel p = to_pixel(run, 0.5f, row0 + 1.5f * u.lh);
			// Both characters and the click are queued in one step. The two characters must cause
			// a single rebuild between them, and the click must then act on the new list, where
			// row 1 is still at the same place because populate does not filter.
			machine.ui_input().push_char_event(run.host().window(), U'u');
			machine.ui_input().push_char_event(run.host().window(), U'i');
			machine.ui_input().push_mouse_down_event(run.host().window(), p.x, p.y);
			machine.ui_input().push_mouse_up_event(run.host().window(), p.x, p.y);
		},
		[&] (running_machine &, test_chooser &m) {
			populates_after = m.populates;
			search = m.search();
			selection = m.selection();
		},
	});
	EXPECT_EQ("ui", search);
	EXPECT_EQ(populates_before + 1, populates_after);
	EXPECT_EQ(1, selection);
}

TEST(SelectMouse, AHeldPageArrowRepeatsAfterHalfASecondThenEveryQuarter)
{
	ui_run run("uitest");
	// Enough rows for three pages down without meeting the end of the list, which would cut the
	// last move short.
	std::vector<ui_software_info> records(400);
	for (std::size_t i = 0; i < records.size(); ++i)
		records[i].long_name = "Item " + std::to_string(i);
	std::vector<int> tops;
	int lines = 0;
	float arrow_y = 0.0f;
	units u{};
	const auto note = [&] (running_machine &, test_chooser &m) { tops.push_back(m.top()); };
	// Notes the top line first and moves the clock afterwards, so each entry shows the effect of
	// the waits before it.
	const auto wait = [&] (double seconds) {
		return [&run, &tops, seconds] (running_machine &, test_chooser &m) { tops.push_back(m.top()); run.advance_seconds(seconds); };
	};
	run_chooser(run, [&] (vexo_ui_manager &mui, render_container &container) {
		return std::make_unique<test_chooser>(mui, container, records);
	}, {
		[&] (running_machine &machine, test_chooser &m) {
			u = units_of(run, machine);
			lines = m.lines();
			const auto selected = quads_in(machine, 0xffffffff, ui::menu::get_global_state(machine)->hilight_main_texture());
			ASSERT_EQ(1U, selected.size());
			// The middle of the last visible line, where the arrow for the next page is: with 20
			// lines, 19.5 line heights below the top of row 0.
			arrow_y = selected[0].y0 + (float(lines) - 0.5f) * u.lh;
			const pixel p = to_pixel(run, 0.5f, arrow_y);
			machine.ui_input().push_mouse_move_event(run.host().window(), p.x, p.y);
		},
		[&] (running_machine &machine, test_chooser &m) {
			tops.push_back(m.top());
			const pixel p = to_pixel(run, 0.5f, arrow_y);
			// No release is sent, so the button counts as held for the remaining steps.
			machine.ui_input().push_mouse_down_event(run.host().window(), p.x, p.y);
		},
		wait(0.45), wait(0.05), wait(0.2), wait(0.05), note,
	});
	ASSERT_GT(lines, 4);
	const int page = lines - 2;
	// A page is two less than the visible lines: with 20 lines the tops are 0, 18, 18, 36, 36, 54.
	// The press itself moves one page, nothing has happened at 0.45 s, the second move comes at
	// 0.5 s, nothing at 0.7 s, and the third at 0.75 s.
	EXPECT_EQ((std::vector<int>{ 0, page, page, 2 * page, 2 * page, 3 * page }), tops);
}

TEST(SelectMouse, RightClickReportsItsPositionAndTheWheelStopsAtTheTop)
{
	ui_run run("uitest");
	std::vector<int> keys;
	float x0 = 0.0f, y0 = 0.0f;
	int selection_after_wheel = -1, top_after_wheel = -1, selection_after_right = -1;
	float row0 = 0.0f;
	pixel p{};
	units u{};
	run_chooser(run, system_chooser(40, 0), {
		[&] (running_machine &machine, test_chooser &) {
			u = units_of(run, machine);
			row0 = quads_in(machine, 0xffffffff, ui::menu::get_global_state(machine)->hilight_main_texture()).at(0).y0;
			// Two and a half lines below the top of row 0, the middle of row 2.
			p = to_pixel(run, 0.5f, row0 + 2.5f * u.lh);
			machine.ui_input().push_mouse_move_event(run.host().window(), p.x, p.y);
		},
		[&] (running_machine &machine, test_chooser &) {
			machine.ui_input().push_mouse_rdown_event(run.host().window(), p.x, p.y);
		},
		[&] (running_machine &machine, test_chooser &m) {
			keys = m.keys;
			x0 = m.last.mouse.x0;
			y0 = m.last.mouse.y0;
			selection_after_right = m.selection();
			// two rows down, five lines up
			machine.ui_input().push_mouse_wheel_event(run.host().window(), p.x, p.y, 120, 5);
		},
		[&] (running_machine &, test_chooser &m) {
			selection_after_wheel = m.selection();
			top_after_wheel = m.top();
		},
	});
	ASSERT_FALSE(keys.empty());
	EXPECT_EQ(int(IPT_CUSTOM), keys.back());
	// The event gives the pointer in window pixels, not in container units, so it must equal the
	// pushed position exactly.
	EXPECT_EQ(float(p.x), x0);
	EXPECT_EQ(float(p.y), y0);
	EXPECT_EQ(2, selection_after_right);
	// Five lines up from row 2 would be row -3, so the selection has to stop at 0, and the top
	// line with it.
	EXPECT_EQ(0, selection_after_wheel);
	EXPECT_EQ(0, top_after_wheel);
}

TEST(SelectKeys, PauseTogglesOnlyWithoutTheSpecialMainMenu)
{
	for (const bool special : { false, true })
	{
		SCOPED_TRACE(special ? "special main menu" : "plain stack");
		ui_run run("uitest");
		bool paused = false, resumed = true;
		run_chooser(run, system_chooser(3, 0), {
			[&] (running_machine &machine, test_chooser &m) {
				// The mark goes on the plain menu under the chooser, not on the chooser, so the
				// pause key has to take the rest of the stack into account.
				if (special)
					m.parent()->set_special_main_menu(true);
				(void)machine;
				run.tap(IPT_UI_PAUSE);
			},
			[&] (running_machine &machine, test_chooser &) { paused = machine.paused(); run.tap(IPT_UI_PAUSE); },
			[&] (running_machine &machine, test_chooser &) { resumed = !machine.paused(); },
		});
		// On the plain stack the first tap pauses and the second resumes. With the special main
		// menu neither tap has an effect, so the machine is running at both readings.
		EXPECT_EQ(!special, paused);
		EXPECT_TRUE(resumed);
	}
}

} // namespace selmenu_frame_checks
} // anonymous namespace

// The video options menus over uitest: the rotation cycle and its degree
// signs, a flipped orientation, the zoom row's one arrow, views named with
// underscores, the UI container turned back with the UI target, and the main
// menu's "Video Options" opening the options or the list of targets.
#include "step_run.h"
#include "ui_fixture.h"

#include "ui/mainmenu.h"
#include "ui/menu.h"
#include "ui/ui.h"
#include "ui/videoopt.h"

#include "input/inputtype.h"
#include "machine/machine.h"
#include "render/render.h"
#include "xmlfile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

using ui_test::row_texts;
using ui_test::run_steps;
using ui_test::select_row;
using ui_test::selected_text;
using ui_test::stack_top;
using ui_test::ui_run;

// the subtext of the row with this text
std::string subtext_of(const ui::menu &m, const std::string &text)
{
	for (const ui::menu_item &item : m.items())
		if (item.text == text)
			return item.subtext;
	// A row without a subtext is a real result, as for the flipped target below, so a missing row
	// returns text that no expected value matches.
	return "(no row " + text + ")";
}

u32 flags_of(const ui::menu &m, const std::string &text)
{
	for (const ui::menu_item &item : m.items())
		if (item.text == text)
			return item.flags;
	return 0xffffffff;
}

// a second target over a layout of its own, with views named with underscores
class layout_target
{
public:
	// Needs a running machine, so it is called from a step. m_doc keeps the document for as long
	// as this object lives, and a second call would replace it.
	render_target &make(running_machine &machine)
	{
		m_doc = util::xml::file::string_read(
				"<vexolayout version=\"2\">"
				"<view name=\"Left_Side\"><screen index=\"0\"><bounds x=\"0\" y=\"0\" width=\"4\" height=\"3\"/></screen></view>"
				"<view name=\"Upper_Right_Corner\"><screen index=\"0\"><bounds x=\"0\" y=\"0\" width=\"3\" height=\"4\"/></screen></view>"
				"</vexolayout>", nullptr);
		render_target &target = *machine.render().target_alloc(m_doc.get(), RENDER_CREATE_SINGLE_FILE);
		target.resolve_tags();
		return target;
	}

private:
	util::xml::file::ptr m_doc;
};

ui::menu_video_options &push_options(ui_run &run, running_machine &machine, render_target &target)
{
	run.ui().show_menu();
	auto made = std::make_unique<ui::menu_video_options>(run.ui(), machine.render().ui_container(), &target);
	// The reference is taken before the move empties made; the menu object itself stays where it
	// is when ownership passes to the stack.
	ui::menu_video_options &result = *made;
	ui::menu::stack_push(std::move(made));
	return result;
}

TEST(VideoOptions, rotation_turns_the_ui_target_and_the_ui_container_the_other_way)
{
	ui_run run("uitest");
	struct seen { std::string subtext, selected; int target, container; };
	std::vector<seen> log;
	const auto note = [&] (running_machine &machine) {
		const ui::menu &m = *stack_top(machine);
		log.push_back({ subtext_of(m, "Rotate"), selected_text(m), run.host().window()->orientation(),
				machine.render().ui_container().orientation() });
	};
	std::vector<ui_test::run_step> steps = {
		[&] (running_machine &machine) { push_options(run, machine, *run.host().window()); },
		[&] (running_machine &machine) { note(machine); ASSERT_TRUE(select_row(*stack_top(machine), "Rotate")); },
	};
	for (ioport_type key : { IPT_UI_RIGHT, IPT_UI_RIGHT, IPT_UI_RIGHT, IPT_UI_RIGHT, IPT_UI_LEFT, IPT_UI_LEFT, IPT_UI_LEFT, IPT_UI_LEFT })
	{
		// key is captured by value, because the step runs after the loop variable is gone. The tap
		// and the note are separate steps, as the menu handles the key between them.
		steps.push_back([&run, key] (running_machine &) { run.tap(key); });
		steps.push_back(note);
	}
	run_steps(run, steps);

	ASSERT_EQ(9u, log.size());
	const std::vector<std::string> names = { "None", "CW 90\xc2\xb0", "180\xc2\xb0", "CCW 90\xc2\xb0", "None", "CCW 90\xc2\xb0", "180\xc2\xb0", "CW 90\xc2\xb0", "None" };
	// Bit 0 mirrors x, bit 1 mirrors y and bit 2 swaps the axes, so the clockwise quarter turn is
	// 5 and the other 6. The container must hold the inverse: 6 against 5, but 3 against 3, as a
	// half turn undoes itself.
	const std::vector<int> orientations = { 0, 5, 3, 6, 0, 6, 3, 5, 0 };
	for (std::size_t i = 0; i < log.size(); ++i)
	{
		SCOPED_TRACE("step " + std::to_string(i));
		EXPECT_EQ(names[i], log[i].subtext);
		EXPECT_EQ(orientations[i], log[i].target);
		// the container turned back: together they show the UI upright
		EXPECT_EQ(invert_orientation(orientations[i]), log[i].container);
		// The first entry is noted before select_row moves the selection, so its selected row is
		// not checked.
		if (i > 0)
		{
			EXPECT_EQ("Rotate", log[i].selected);
		}
	}
}

TEST(VideoOptions, flipped_orientation_zoom_arrows_and_views)
{
	ui_run run("uitest");
	layout_target layout;
	// Set by the first step and read by later ones, so that step has to stay first.
	render_target *target = nullptr;
	std::vector<std::string> rows;
	std::string flipped_subtext;
	// -1 is no orientation or view index, so a step that did not run cannot pass for a result of
	// 0.
	int turned = -1, container_after_turn = -1;
	std::vector<std::string> zoom_subtexts;
	std::vector<u32> zoom_flags;
	std::vector<bool> zoomed;
	int view_before = -1, view_after = -1;
	std::string view_name;
	// Records the label, the arrows and the target's real setting together, so a menu that shows
	// one state while the target holds another fails.
	const auto note_zoom = [&] (running_machine &machine) {
		zoom_subtexts.push_back(subtext_of(*stack_top(machine), "View"));
		zoom_flags.push_back(flags_of(*stack_top(machine), "View"));
		zoomed.push_back(target->zoom_to_screen());
	};
	run_steps(run, {
		[&] (running_machine &machine) {
			target = &layout.make(machine);
			target->set_orientation(ORIENTATION_FLIP_X);
			push_options(run, machine, *target);
		},
		[&] (running_machine &machine) {
			rows = row_texts(*stack_top(machine));
			flipped_subtext = subtext_of(*stack_top(machine), "Rotate");
			select_row(*stack_top(machine), "Rotate");
			run.tap(IPT_UI_RIGHT);
		},
		[&] (running_machine &machine) {
			turned = target->orientation();
			container_after_turn = machine.render().ui_container().orientation();
			note_zoom(machine);
			select_row(*stack_top(machine), "View");
			run.tap(IPT_UI_RIGHT);
		},
		[&] (running_machine &machine) { note_zoom(machine); run.tap(IPT_UI_LEFT); },
		[&] (running_machine &machine) { note_zoom(machine); run.tap(IPT_UI_LEFT); },
		[&] (running_machine &machine) { note_zoom(machine); run.tap(IPT_UI_RIGHT); },
		[&] (running_machine &machine) {
			note_zoom(machine);
			view_before = target->view();
			select_row(*stack_top(machine), "Upper Right Corner");
			run.tap(IPT_UI_SELECT);
		},
		[&] (running_machine &) {
			view_after = target->view();
			view_name = target->view_name(target->view());
		},
	});
	EXPECT_EQ((std::vector<std::string>{ "Left Side", "Upper Right Corner", "Rotate", "View", "Return to Machine" }), rows);
	// flip X names no rotation and still turns: 1 xor 5
	EXPECT_EQ("", flipped_subtext);
	// The two x flips cancel and leave the axis swap, 4.
	EXPECT_EQ(4, turned);
	// not the UI target: the UI container stays
	EXPECT_EQ(0, container_after_turn);
	// Full offers only left, Cropped only right
	const u32 full = ui::menu::FLAG_LEFT_ARROW, cropped = ui::menu::FLAG_RIGHT_ARROW;
	// Five notes for four keys, starting at Full: right changes nothing, left gives Cropped, left
	// again changes nothing, right returns to Full.
	EXPECT_EQ((std::vector<std::string>{ "Full", "Full", "Cropped", "Cropped", "Full" }), zoom_subtexts);
	EXPECT_EQ((std::vector<u32>{ full, full, cropped, cropped, full }), zoom_flags);
	EXPECT_EQ((std::vector<bool>{ false, false, true, true, false }), zoomed);
	EXPECT_EQ(0, view_before);
	EXPECT_EQ(1, view_after);
	// The row shows spaces for underscores, while the target keeps the name as the layout spells
	// it.
	EXPECT_EQ("Upper_Right_Corner", view_name);
}

// the menu the main menu's "Video Options" opens, its rows, and what selecting
// its second row opens
struct opened
{
	bool options = false, targets = false;
	std::vector<std::string> rows;
	// Both targets belong to a run that is over when open_video_options returns, so the caller may
	// compare these with null but not follow them.
	render_target *second_target = nullptr, *edited = nullptr;
};

opened open_video_options(bool two_targets)
{
	ui_run run("uitest");
	layout_target layout;
	opened result;
	// Remembered so that the last step can tell a newly opened menu from the one that was already
	// on top.
	ui::menu *first = nullptr;
	run_steps(run, {
		[&] (running_machine &machine) {
			// The target has to exist before the main menu opens the options or the list, since
			// that choice depends on how many there are.
			if (two_targets)
				result.second_target = &layout.make(machine);
			run.ui().show_menu();
		},
		[&] (running_machine &machine) {
			// A failed ASSERT leaves just this lambda; the steps after it still run.
			ASSERT_TRUE(select_row(*stack_top(machine), "Video Options"));
			run.tap(IPT_UI_SELECT);
		},
		[&] (running_machine &machine) {
			first = stack_top(machine);
			result.options = dynamic_cast<ui::menu_video_options *>(first) != nullptr;
			result.targets = dynamic_cast<ui::menu_video_targets *>(first) != nullptr;
			result.rows = row_texts(*first);
			if (result.targets)
			{
				// Targets are numbered from 0, so this row is the second one, made by layout.
				select_row(*first, "Screen #1");
				run.tap(IPT_UI_SELECT);
			}
		},
		[&] (running_machine &machine) {
			// the options of the second target list its layout's views
			if (result.targets && (stack_top(machine) != first) && !row_texts(*stack_top(machine)).empty())
				result.edited = (row_texts(*stack_top(machine)).front() == "Left Side") ? result.second_target : nullptr;
		},
	});
	return result;
}

TEST(VideoOptions, main_menu_opens_the_one_targets_options_or_the_list_of_two)
{
	const opened one = open_video_options(false);
	EXPECT_TRUE(one.options);
	EXPECT_FALSE(one.targets);
	EXPECT_NE(one.rows.end(), std::find(one.rows.begin(), one.rows.end(), "Rotate"));

	const opened two = open_video_options(true);
	EXPECT_FALSE(two.options);
	ASSERT_TRUE(two.targets);
	EXPECT_EQ((std::vector<std::string>{ "Screen #0", "Screen #1", "Return to Previous Menu" }), two.rows);
	// edited is set when the opened menu starts with "Left Side", a view named in layout_target's
	// document, which shows that the second target's options were opened.
	EXPECT_NE(nullptr, two.edited);
}

} // anonymous namespace

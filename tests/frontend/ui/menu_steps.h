// Drives one menu over a running fixture system: the menu is pushed over the
// main menu in the first frame, and once it has its rows the test's steps
// run one every other frame, each seeing the menu then on top (a key tapped
// in one step has been handled when the next one runs). A step that resets
// the machine goes on over the new one, with the menu pushed again.
#ifndef VEXO_TESTS_FRONTEND_UI_MENU_STEPS_H
#define VEXO_TESTS_FRONTEND_UI_MENU_STEPS_H

#include "ui_fixture.h"

#include "ui/mainmenu.h"
#include "ui/menu.h"
#include "ui/ui.h"

#include "input/inputtype.h"
#include "machine/machine.h"
#include "render/render.h"

#include "test_command.h"

#include <functional>
#include <string>
#include <vector>

namespace ui_test {

using menu_step = std::function<void (ui::menu &top)>;

// the UI keys the steps press, each on a letter of its own
inline void assign_menu_keys(ui_run &run)
{
	for (ioport_type type : { IPT_UI_SELECT, IPT_UI_CANCEL, IPT_UI_LEFT, IPT_UI_RIGHT })
		run.key_of(type);
}

// the menu put on the stack in the first frame
using menu_pusher = std::function<void (vexo_ui_manager &mui, render_container &container)>;

// false when the steps did not all run before the frame limit
inline bool run_menu_steps_over(ui_run &run, const menu_pusher &push, const std::vector<menu_step> &steps, int max_frames = 400)
{
	std::size_t next = 0;
	int due = -1;
	run.run([&] (running_machine &machine, int frame) {
		if (frame == 0)
		{
			assign_menu_keys(run);
			run.ui().show_menu();
			// over the main menu, as its rows open them
			ui::menu::stack_push<ui::menu_main>(run.ui(), machine.render().ui_container());
			push(run.ui(), machine.render().ui_container());
			return;
		}
		ui::menu *const top = ui::menu::get_global_state(machine)->stack_top();
		if ((due < 0) && top && !top->items().empty())
			due = frame + 2;
		if ((next < steps.size()) && top && (frame >= due))
		{
			steps[next++](*top);
			due = frame + 2;
		}
		if ((next == steps.size()) || (frame > max_frames))
			machine.schedule_exit();
	});
	return next == steps.size();
}

template <class Menu>
bool run_menu_steps(ui_run &run, const std::vector<menu_step> &steps, int max_frames = 400)
{
	return run_menu_steps_over(run, [] (vexo_ui_manager &mui, render_container &container) {
		ui::menu::stack_push<Menu>(mui, container);
	}, steps, max_frames);
}

// the rows' texts, separators as "---"
inline std::vector<std::string> marked_row_texts(const ui::menu &m)
{
	std::vector<std::string> texts;
	for (const ui::menu_item &item : m.items())
		texts.push_back((item.type == ui::menu_item_type::SEPARATOR) ? "---" : item.text);
	return texts;
}

// the index of the first row with this text, -1 for none
inline int row_index(const ui::menu &m, const std::string &text)
{
	for (std::size_t i = 0; i < m.items().size(); ++i)
		if (m.items()[i].text == text)
			return int(i);
	return -1;
}

// what xmllint reads at the path in the file, without the last newline
inline std::string xpath_of(const std::string &file, const std::string &path)
{
	std::string result = vexo_test::run_command("xmllint --xpath " + vexo_test::quote(path) + " " + vexo_test::quote(file) + " 2>&1");
	if (!result.empty() && (result.back() == '\n'))
		result.pop_back();
	return result;
}

} // namespace ui_test

#endif // VEXO_TESTS_FRONTEND_UI_MENU_STEPS_H

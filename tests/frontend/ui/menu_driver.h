// Drives one menu over a running fixture system: the menu is pushed on the
// empty stack in the first frame, and once it has its rows the test's steps
// run one every other frame, each seeing the menu then on top (a key tapped
// in one step has been handled when the next one runs). A step that resets
// the machine goes on over the new one, with the menu pushed again.
#ifndef VEXO_TESTS_FRONTEND_UI_MENU_DRIVER_H
#define VEXO_TESTS_FRONTEND_UI_MENU_DRIVER_H

#include "ui_fixture.h"

#include "ui/menu.h"
#include "ui/ui.h"

#include "inputtype.h"
#include "machine.h"
#include "render.h"

#include <functional>
#include <string>
#include <vector>

namespace menu_driver {

using menu_step = std::function<void (ui::menu &top)>;

// false when the steps did not all run before the frame limit
template <class Menu>
bool run_menu_steps(ui_test::ui_run &run, const std::vector<menu_step> &steps, int max_frames = 400)
{
	std::size_t next = 0;
	int due = -1;
	run.run([&] (running_machine &machine, int frame) {
		if (frame == 0)
		{
			// the UI keys the steps press, each on a letter of its own
			for (ioport_type type : { IPT_UI_SELECT, IPT_UI_CANCEL, IPT_UI_LEFT, IPT_UI_RIGHT })
				run.key_of(type);
			run.ui().show_menu();
			ui::menu::stack_push<Menu>(run.ui(), machine.render().ui_container());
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

// the rows' texts, separators as "---"
inline std::vector<std::string> row_texts(const ui::menu &m)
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

} // namespace menu_driver

#endif // VEXO_TESTS_FRONTEND_UI_MENU_DRIVER_H

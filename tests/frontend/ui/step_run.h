// A fixture system run as a list of steps, one every other frame from frame
// 0, so that a menu reset in one step has repopulated when the next runs,
// and a key tapped or a character pushed in one step has been handled.
#ifndef VEXO_TESTS_FRONTEND_UI_STEP_RUN_H
#define VEXO_TESTS_FRONTEND_UI_STEP_RUN_H

#include "ui_fixture.h"

#include "ui/menu.h"

#include "machine/machine.h"

#include <functional>
#include <string>
#include <vector>

namespace ui_test {

using run_step = std::function<void (running_machine &)>;

inline void run_steps(ui_run &run, const std::vector<run_step> &steps)
{
	run.run([&] (running_machine &machine, int frame) {
		const std::size_t step = std::size_t(frame / 2);
		if (step >= steps.size())
			machine.schedule_exit();
		else if ((frame % 2) == 0)
			steps[step](machine);
	});
}

// a one-row menu standing for the menu another one is opened over
class parent_menu : public ui::menu
{
public:
	using ui::menu::menu;

protected:
	void populate(float &, float &) override { item_append(std::string("Parent row"), std::string(), 0, nullptr); }
	void handle() override { process(0); }
};

inline ui::menu *stack_top(running_machine &machine) { return ui::menu::get_global_state(machine)->stack_top(); }

// the rows' texts and subtexts, separators left out
inline std::vector<std::string> row_texts(const ui::menu &m, bool subtexts = false)
{
	std::vector<std::string> texts;
	for (const ui::menu_item &item : m.items())
		if (item.type != ui::menu_item_type::SEPARATOR)
			texts.push_back(subtexts ? (item.text + "=" + item.subtext) : item.text);
	return texts;
}

// the list rows: those before the first separator
inline std::vector<const ui::menu_item *> list_rows(const ui::menu &m)
{
	std::vector<const ui::menu_item *> rows;
	for (const ui::menu_item &item : m.items())
	{
		if (item.type == ui::menu_item_type::SEPARATOR)
			break;
		rows.push_back(&item);
	}
	return rows;
}

// the selected row's text
inline std::string selected_text(const ui::menu &m)
{
	const int selected = m.selected_index();
	return ((selected >= 0) && (std::size_t(selected) < m.items().size())) ? m.items()[selected].text : std::string();
}

// selects the first row with this text; false when there is none
inline bool select_row(ui::menu &m, const std::string &text)
{
	for (std::size_t i = 0; i < m.items().size(); ++i)
		if (m.items()[i].text == text)
		{
			m.set_selected_index(int(i));
			return true;
		}
	return false;
}

} // namespace ui_test

#endif // VEXO_TESTS_FRONTEND_UI_STEP_RUN_H

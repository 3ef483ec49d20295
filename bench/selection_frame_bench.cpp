// Steady frames of the choosers' common frame against the UI core's plain
// menu of the same rows, in the same run: the test chooser over 108 systems
// with an icon on every row, its real filter panel, and the right panel on
// the infos tab showing a 100 KB text or on the images tab; toolbar, top and
// bottom boxes drawn and processed. The plain menu lists the same names.
#include "fixed_chooser.h"
#include "ui_fixture.h"

#include "ui/menu.h"
#include "ui/selmenu.h"
#include "ui/ui.h"

#include "device/gamedrv.h"
#include "machine/drivenum.h"
#include "machine/machine.h"
#include "render/render.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace {

// the first 108 systems of the list that are not the UI fixtures
std::vector<std::string> listed_names()
{
	std::vector<std::string> names;
	for (std::size_t i = 0; (i < driver_list::total()) && (names.size() < 108); ++i)
	{
		const char *const name = driver_list::driver(i).name;
		if (std::strncmp(name, "ui", 2) && std::strcmp(name, "___empty"))
			names.emplace_back(name);
	}
	return names;
}

// the test chooser with a general text of 100 KB for every system and one
// icon on every row
class frame_chooser : public ui_test::fixed_chooser
{
public:
	frame_chooser(vexo_ui_manager &mui, render_container &container)
		: fixed_chooser(mui, container, listed_names()), m_icon(16, 16)
	{
		m_icon.fill(0xff2080f0, m_icon.cliprect());
		m_icon_texture = machine().render().texture_alloc();
		m_icon_texture->set_bitmap(m_icon, m_icon.cliprect(), TEXFORMAT_ARGB32);
		m_icons_found = true;
		while (m_text.size() < 100 * 1024)
			m_text.append("Line of information about the system, with words to wrap across the panel.\n");
	}
	~frame_chooser() override { machine().render().texture_free(m_icon_texture); }

protected:
	void general_info(const game_driver *, std::string &buffer) override { buffer = m_text; }
	render_texture *get_icon_texture(int, void *) override { return m_icon_texture; }

private:
	bitmap_argb32 m_icon;
	render_texture *m_icon_texture = nullptr;
	std::string m_text;
};

class plain_list : public ui::menu
{
public:
	plain_list(vexo_ui_manager &mui, render_container &container) : menu(mui, container), m_names(listed_names()) { }

protected:
	void populate(float &, float &) override
	{
		for (const std::string &name : m_names)
		{
			const game_driver &driver = driver_list::driver(std::size_t(driver_list::find(name.c_str())));
			item_append(driver.type.fullname(), std::string(), 0, const_cast<game_driver *>(&driver));
		}
	}
	void handle() override { process(0); }

private:
	std::vector<std::string> m_names;
};

// frames of the menu push puts up, after one frame that populates it, with
// the right panel on the given tab
void menu_frames(benchmark::State &state, int tab, const std::function<void (vexo_ui_manager &, render_container &)> &push)
{
	const auto saved_panels = ui_globals::panels_status;
	const auto saved_tab = ui_globals::rpanel;
	ui_globals::panels_status = 0;
	ui_globals::rpanel = std::uint8_t(tab);
	ui_test::ui_run run("uitest");
	run.run([&] (running_machine &machine, int frame) {
		if (frame != 1)
			return;
		render_container &container = machine.render().ui_container();
		run.ui().show_menu();
		push(run.ui(), container);
		ui::menu *const top = ui::menu::get_global_state(machine)->stack_top();
		top->do_handle();
		container.empty();
		for (auto _ : state)
		{
			top->do_handle();
			container.empty();
		}
		state.SetItemsProcessed(state.iterations());
		machine.schedule_exit();
	});
	ui_globals::panels_status = saved_panels;
	ui_globals::rpanel = saved_tab;
}

void push_chooser(vexo_ui_manager &mui, render_container &container) { ui::menu::stack_push<frame_chooser>(mui, container); }

void BM_SelectionFrame(benchmark::State &state) { menu_frames(state, 1, push_chooser); }
BENCHMARK(BM_SelectionFrame)->Unit(benchmark::kMicrosecond);

void BM_SelectionFrameImages(benchmark::State &state) { menu_frames(state, 0, push_chooser); }
BENCHMARK(BM_SelectionFrameImages)->Unit(benchmark::kMicrosecond);

void BM_SelectionFramePlainMenu(benchmark::State &state)
{
	menu_frames(state, 1, [] (vexo_ui_manager &mui, render_container &container) { ui::menu::stack_push<plain_list>(mui, container); });
}
BENCHMARK(BM_SelectionFramePlainMenu)->Unit(benchmark::kMicrosecond);

} // anonymous namespace

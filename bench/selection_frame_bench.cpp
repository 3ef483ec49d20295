// One steady frame of the choosers' common frame against the UI core's
// plain menu of the same rows, in the same run: a chooser of 108 systems
// with an icon on every row, its side panels with the infos tab showing a
// 100 KB text, toolbar, top and bottom boxes drawn and processed, and a
// plain menu listing the same 108 names.
#include "ui_fixture.h"

#include "ui/menu.h"
#include "ui/selmenu.h"
#include "ui/ui.h"
#include "ui/utils.h"

#include "drivenum.h"
#include "gamedrv.h"
#include "machine.h"
#include "render.h"

#include <benchmark/benchmark.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr std::size_t SYSTEMS = 108;

// the first systems of the driver list other than the empty one
std::vector<const game_driver *> listed_systems()
{
	std::vector<const game_driver *> result;
	for (std::size_t i = 0; (i < driver_list::total()) && (result.size() < SYSTEMS); ++i)
		if (std::string(driver_list::driver(i).name) != "___empty")
			result.push_back(&driver_list::driver(i));
	return result;
}

// a chooser of fixed rows: the systems, a separator and the final row
class frame_chooser : public ui::menu_select_launch
{
public:
	frame_chooser(vexo_ui_manager &mui, render_container &container, std::vector<const game_driver *> systems)
		: menu_select_launch(mui, container, false), m_systems(std::move(systems)), m_icon(16, 16)
	{
		m_icon.fill(0xff2080f0, m_icon.cliprect());
		m_icon_texture = machine().render().texture_alloc();
		m_icon_texture->set_bitmap(m_icon, m_icon.cliprect(), TEXFORMAT_ARGB32);
		m_icons_found = true;
		for (int line = 0; m_text.size() < 100 * 1024; ++line)
			m_text += "Line " + std::to_string(line) + ": the quick brown fox jumps over the lazy dog, and the panel wraps it once.\n";
	}
	~frame_chooser() override { machine().render().texture_free(m_icon_texture); }

protected:
	void populate(float &customtop, float &custombottom) override
	{
		for (const game_driver *system : m_systems)
			item_append(system->type.fullname(), std::string(), 0, const_cast<game_driver *>(system));
		item_append(ui::menu_item_type::SEPARATOR);
		const float lh = ui().get_line_height(), tb = ui().box_tb_border();
		customtop = 4.0f * lh + 5.0f * tb;
		custombottom = 5.0f * lh + 3.0f * tb;
	}
	void handle() override { process(0); }

	void inkey_export() override { }
	float draw_left_panel(float x1, float y1, float x2, float y2) override
	{
		ui().draw_outlined_box(container(), x1, y1, x2, y2, rgb_t(0xef12477b));
		return x2 + ui().box_tb_border() * machine().render().ui_aspect(&container());
	}
	void general_info(const game_driver *, std::string &buffer) override { buffer = m_text; }
	void get_selection(const ui_software_info *&software, const game_driver *&driver) const override
	{
		software = nullptr;
		driver = nullptr;
		const int index = selected_index();
		if ((index >= 0) && (std::size_t(index) < m_systems.size()))
			driver = m_systems[std::size_t(index)];
	}
	render_texture *get_icon_texture(int, void *) override { return m_icon_texture; }
	void make_topbox_text(std::string &line0, std::string &line1, std::string &line2) const override
	{
		line0 = "108 systems";
		line1.clear();
		line2.clear();
	}
	std::string make_driver_description(const game_driver &driver) const override { return driver.type.fullname(); }
	std::string make_software_description(const ui_software_info &software) const override { return software.long_name; }
	void filter_selected() override { }

private:
	std::vector<const game_driver *> m_systems;
	bitmap_argb32 m_icon;
	render_texture *m_icon_texture = nullptr;
	std::string m_text;
};

class plain_list : public ui::menu
{
public:
	plain_list(vexo_ui_manager &mui, render_container &container, std::vector<const game_driver *> systems)
		: menu(mui, container), m_systems(std::move(systems))
	{
	}

protected:
	void populate(float &, float &) override
	{
		for (const game_driver *system : m_systems)
			item_append(system->type.fullname(), std::string(), 0, const_cast<game_driver *>(system));
	}
	void handle() override { process(0); }

private:
	std::vector<const game_driver *> m_systems;
};

// frames of the menu make pushes, after one frame that populates it
void menu_frames(benchmark::State &state, const std::function<void (vexo_ui_manager &, render_container &, std::vector<const game_driver *>)> &push)
{
	ui_test::ui_run run("uitest");
	run.run([&] (running_machine &machine, int frame) {
		if (frame != 1)
			return;
		render_container &container = machine.render().ui_container();
		run.ui().show_menu();
		push(run.ui(), container, listed_systems());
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
}

void BM_SelectionFrame(benchmark::State &state)
{
	const auto saved_panels = ui_globals::panels_status;
	const auto saved_tab = ui_globals::rpanel;
	ui_globals::panels_status = 0;
	ui_globals::rpanel = 1;
	menu_frames(state, [] (vexo_ui_manager &mui, render_container &container, std::vector<const game_driver *> systems) {
		ui::menu::stack_push<frame_chooser>(mui, container, std::move(systems));
	});
	ui_globals::panels_status = saved_panels;
	ui_globals::rpanel = saved_tab;
}
BENCHMARK(BM_SelectionFrame)->Unit(benchmark::kMicrosecond);

void BM_SelectionFramePlainMenu(benchmark::State &state)
{
	menu_frames(state, [] (vexo_ui_manager &mui, render_container &container, std::vector<const game_driver *> systems) {
		ui::menu::stack_push<plain_list>(mui, container, std::move(systems));
	});
}
BENCHMARK(BM_SelectionFramePlainMenu)->Unit(benchmark::kMicrosecond);

} // namespace

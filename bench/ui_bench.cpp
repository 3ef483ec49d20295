// The UI core's costs, each beside its own baseline in the same run: text
// laid out and emitted against summing the font's widths and adding the
// characters directly; a word longer than the width at two lengths; one
// frame of a 5,000-row menu against a 50-row one.
#include "ui_fixture.h"
#include "ui_frames.h"

#include "ui/filter.h"
#include "ui/info.h"
#include "ui/inputmap.h"
#include "ui/menu.h"
#include "ui/text.h"
#include "ui/ui.h"
#include "ui/viewgfx.h"

#include "machine/fileio.h"
#include "machine/machine.h"
#include "render/render.h"
#include "render/rendersw.h"
#include "render/rendfont.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

// runs body once a fixture system is running under the UI
void with_running_ui(const std::function<void (ui_test::ui_run &, running_machine &)> &body, const char *system = "uitest")
{
	ui_test::ui_run run(system);
	run.run([&] (running_machine &machine, int frame) {
		if (frame == 1)
		{
			body(run, machine);
			machine.schedule_exit();
		}
	});
}

const std::string &sentence()
{
	static const std::string text =
			"The quick brown fox jumps over the lazy dog while the menu lays out its rows, "
			"each row a few words long, measured once and drawn in the font of the UI at its line height.";
	return text;
}

void BM_TextLayoutAddEmit(benchmark::State &state)
{
	with_running_ui([&] (ui_test::ui_run &run, running_machine &machine) {
		vexo_ui_manager &mui = run.ui();
		render_container &container = machine.render().ui_container();
		for (auto _ : state)
		{
			ui::text_layout layout = mui.create_layout(container, 1.0f, ui::text_layout::text_justify::LEFT, ui::text_layout::word_wrapping::WORD);
			layout.add_text(sentence().c_str());
			layout.emit(container, 0.0f, 0.0f);
			container.empty();
		}
		state.SetItemsProcessed(state.iterations() * int64_t(sentence().size()));
	});
}
BENCHMARK(BM_TextLayoutAddEmit);

// the same characters: their widths summed and each added where it goes
void BM_TextPlainLoop(benchmark::State &state)
{
	with_running_ui([&] (ui_test::ui_run &run, running_machine &machine) {
		vexo_ui_manager &mui = run.ui();
		render_container &container = machine.render().ui_container();
		render_font &font = *mui.get_font();
		const float height = mui.get_line_height();
		const float aspect = machine.render().ui_aspect(&container);
		for (auto _ : state)
		{
			float x = 0.0f;
			for (const char c : sentence())
			{
				container.add_char(x, 0.0f, height, aspect, rgb_t(0xffffffff), font, u16(u8(c)));
				x += font.char_width(height, aspect, char32_t(u8(c)));
			}
			benchmark::DoNotOptimize(x);
			container.empty();
		}
		state.SetItemsProcessed(state.iterations() * int64_t(sentence().size()));
	});
}
BENCHMARK(BM_TextPlainLoop);

// one word of n characters wrapped in a width of 20: linear in n
void BM_TextLongWord(benchmark::State &state)
{
	const std::string word(std::size_t(state.range(0)), 'x');
	with_running_ui([&] (ui_test::ui_run &run, running_machine &machine) {
		vexo_ui_manager &mui = run.ui();
		render_container &container = machine.render().ui_container();
		const float width = 20.5f * mui.get_char_width(U'x');
		for (auto _ : state)
		{
			ui::text_layout layout = mui.create_layout(container, width, ui::text_layout::text_justify::LEFT, ui::text_layout::word_wrapping::WORD);
			layout.add_text(word.c_str());
			benchmark::DoNotOptimize(layout.lines());
		}
		state.SetItemsProcessed(state.iterations() * state.range(0));
	});
}
BENCHMARK(BM_TextLongWord)->Arg(200)->Arg(2000);

class bench_menu : public ui::menu
{
public:
	bench_menu(vexo_ui_manager &mui, render_container &container, int rows) : menu(mui, container), m_rows(rows) { }

protected:
	void populate(float &, float &) override
	{
		for (int i = 0; i < m_rows; ++i)
			item_append("Row number " + std::to_string(i), (i % 3) ? std::string() : std::string("On"), 0, reinterpret_cast<void *>(std::uintptr_t(i + 1)));
	}
	void handle() override { process(0); }

private:
	int m_rows;
};

// draw and process of the top menu, the frame's menu work
void BM_MenuFrame(benchmark::State &state)
{
	const int rows = int(state.range(0));
	with_running_ui([&] (ui_test::ui_run &run, running_machine &machine) {
		render_container &container = machine.render().ui_container();
		run.ui().show_menu();
		ui::menu::stack_push<bench_menu>(run.ui(), container, rows);
		ui::menu *const top = ui::menu::get_global_state(machine)->stack_top();
		top->do_handle();
		container.empty();
		for (auto _ : state)
		{
			top->do_handle();
			container.empty();
		}
	});
}
BENCHMARK(BM_MenuFrame)->Arg(50)->Arg(5000);

// the running system's input menu over 200 fields: the first populate
// collects and sorts the records, a later one only refreshes their sequences
class bench_input_menu : public ui::menu_input_specific
{
public:
	using ui::menu_input_specific::menu_input_specific;

	void populate_afresh(bool first)
	{
		if (first)
			data.clear();
		reset(reset_options::REMEMBER_POSITION);
		float top = 0.0f, bottom = 0.0f;
		populate(top, bottom);
	}
};

void BM_InputMenuPopulate(benchmark::State &state)
{
	const bool first = state.range(0) != 0;
	with_running_ui([&] (ui_test::ui_run &run, running_machine &machine) {
		bench_input_menu menu(run.ui(), machine.render().ui_container());
		menu.populate_afresh(true);
		for (auto _ : state)
			menu.populate_afresh(first);
		state.counters["rows"] = double(menu.items().size());
	}, "uiinput200");
}
BENCHMARK(BM_InputMenuPopulate)->Arg(1)->Arg(0)->Unit(benchmark::kMicrosecond);

#ifdef VEXO_UI_ZN_ROMS
// the system information text of coh1002m running on the test BIOS
void BM_GameInfoString(benchmark::State &state)
{
	with_running_ui([&] (ui_test::ui_run &, running_machine &machine) {
		ui::machine_info const info(machine);
		for (auto _ : state)
			benchmark::DoNotOptimize(info.game_info_string());
	}, "coh1002m");
}
BENCHMARK(BM_GameInfoString)->Unit(benchmark::kMicrosecond);

// a custom system filter of eight sub-filters, three with adjusters
ui::machine_filter::ptr eight_slot_filter(const ui::machine_filter_data &data)
{
	static const std::string text = "Custom Filter = 8\n  Available = 1\n  Working = 1\n  Not Mechanical = 1\n  Not BIOS = 1\n"
			"  Parents = 1\n  Manufacturer = Tecmo\n  Year = 1997\n  Save Supported = 1\n";
	emu_file file(OPEN_FLAG_READ);
	if (file.open_ram(text.data(), u32(text.size())) != osd_file::error::NONE)
		return nullptr;
	return ui::machine_filter::create(file, data, 0);
}

// coh1002m on the test BIOS, the window drawn each frame into 640 x 480 by
// the software renderer; frames are timed after a warm-up, with the in-game
// handler (0), the main menu open (1) or the configuration menu of a custom
// filter with eight sub-filters (2)
void BM_Coh1002mFrames(benchmark::State &state)
{
	constexpr int FRAMES = 240;
	const int with_menu = int(state.range(0));
	ui::machine_filter_data data;
	data.add_manufacturer("Tecmo");
	data.add_year("1997");
	data.finalise();
	for (auto _ : state)
	{
		ui::machine_filter::ptr const custom = eight_slot_filter(data);
		double const seconds = ui_bench::coh1002m_drawn_seconds(FRAMES, [&] (ui_test::ui_run &run, running_machine &machine) {
			if (with_menu)
				run.ui().show_menu();
			if ((with_menu == 2) && custom)
				custom->show_ui(run.ui(), machine.render().ui_container(), [] (ui::machine_filter &) { });
		});
		state.SetIterationTime(seconds);
		state.counters["frames_per_second"] = (seconds > 0.0) ? double(FRAMES) / seconds : 0.0;
	}
}
BENCHMARK(BM_Coh1002mFrames)->Arg(0)->Arg(1)->Arg(2)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

// the same run with the in-game handler (0) or the graphics viewer open on
// the GPU's palette with the machine running (1), as the pause key inside
// the viewer leaves it
void BM_GfxViewerFrames(benchmark::State &state)
{
	constexpr int FRAMES = 240;
	const bool viewer = state.range(0) != 0;
	for (auto _ : state)
	{
		double const seconds = ui_bench::coh1002m_drawn_seconds(FRAMES, [&] (ui_test::ui_run &run, running_machine &) {
			if (viewer)
			{
				vexo_ui_manager &ui = run.ui();
				ui.set_handler(ui_callback_type::VIEWER, [&ui] (render_container &container) { return ui_gfx_ui_handler(container, ui, false); });
			}
		});
		state.SetIterationTime(seconds);
		state.counters["frames_per_second"] = (seconds > 0.0) ? double(FRAMES) / seconds : 0.0;
	}
}
BENCHMARK(BM_GfxViewerFrames)->Arg(0)->Arg(1)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

// the custom filter's configuration menu against no menu, the two runs in
// alternation (which goes first changing each round), so that a busy host
// weighs on both alike: the median over five rounds of the menu's share of
// the frame rate without it
void BM_Coh1002mCustomMenuShare(benchmark::State &state)
{
	constexpr int FRAMES = 240;
	constexpr int ROUNDS = 5;
	ui::machine_filter_data data;
	data.add_manufacturer("Tecmo");
	data.add_year("1997");
	data.finalise();
	std::vector<double> shares;
	for (auto _ : state)
	{
		for (int round = 0; round < ROUNDS; ++round)
		{
			double seconds[2] = { 0.0, 0.0 };
			for (int turn = 0; turn < 2; ++turn)
			{
				const bool with_menu = (turn ^ (round & 1)) != 0;
				ui::machine_filter::ptr const custom = eight_slot_filter(data);
				seconds[with_menu] = ui_bench::coh1002m_drawn_seconds(FRAMES, [&] (ui_test::ui_run &run, running_machine &machine) {
					if (!with_menu)
						return;
					run.ui().show_menu();
					if (custom)
						custom->show_ui(run.ui(), machine.render().ui_container(), [] (ui::machine_filter &) { });
				});
			}
			if (seconds[1] > 0.0)
				shares.push_back(seconds[0] / seconds[1]);
		}
	}
	std::sort(shares.begin(), shares.end());
	state.counters["share_median"] = shares.empty() ? 0.0 : shares[shares.size() / 2];
	state.counters["share_min"] = shares.empty() ? 0.0 : shares.front();
	state.counters["share_max"] = shares.empty() ? 0.0 : shares.back();
}
BENCHMARK(BM_Coh1002mCustomMenuShare)->Iterations(1)->Unit(benchmark::kMillisecond);
#endif

} // anonymous namespace

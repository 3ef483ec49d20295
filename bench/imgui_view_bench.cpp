// The ImGui debugger's view painting: frames per second of draw_view over a
// 200 by 60 view on the ImGui layer's sink, one text draw per cell. Counter
// ratio: the time of a reference frame that draws the same 60 lines with one
// text draw per line, over the time of a draw_view frame.
#include "debugimgui.h"
#include "imgui_layer.h"

#include "device/driver.h"
#include "device/gamedrv.h"
#include "device/mconfig.h"
#include "machine/emuopts.h"
#include "machine/machine.h"
#include "machine/main.h"

#include "../tests/emu/emu_test_support.h"
#include "../tests/emu/machine_access.h"

#include <imgui.h>

#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int COLUMNS = 200, ROWS = 60;

class imgui_view_bench_driver : public driver_device
{
public:
	using driver_device::driver_device;
};

DEFINE_DRIVER_TYPE(IMGUI_VIEW_BENCH_DRIVER, imgui_view_bench_driver, "imguiviewbench", "ImGui View Benchmark System")

class null_sink : public imgui_sink
{
public:
	void font_atlas(int, int, const unsigned char *) override { }
	void frame(const ImDrawData &) override { }
};

// characters and attributes that vary from cell to cell
class grid_view : public debug_view
{
public:
	explicit grid_view(running_machine &machine) : debug_view(machine, VIEW_TYPE_STATE, nullptr, nullptr)
	{
		m_total = debug_view_xy(COLUMNS, ROWS);
	}

protected:
	void view_update() override
	{
		for (std::size_t i = 0; i < m_viewdata.size(); ++i)
			m_viewdata[i] = { u8('!' + i % 90), u8(i * 37) };
	}
};

struct view_system
{
	game_driver driver{ IMGUI_VIEW_BENCH_DRIVER_device_type_record, "0", "", "", nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, machine_flags::NONE, "imguiviewbench" };
	emu_options options;
	emu_test::null_osd osd;
	machine_manager manager{ options, osd };
	std::unique_ptr<machine_config> config;
	std::unique_ptr<running_machine> machine;
	null_sink sink;
	std::unique_ptr<grid_view> view;
	debug_area area;
	std::vector<std::string> lines;
	ImVec2 region;

	view_system()
	{
		config = std::make_unique<machine_config>(driver, options);
		machine = std::make_unique<running_machine>(*config, manager);
		emu_test::machine_access::start(*machine);
		imguiDestroy();
		imguiSetSink(&sink);
		imguiCreate(18.0f, nullptr);
		view = std::make_unique<grid_view>(*machine);
		area.type = VIEW_TYPE_STATE;
		area.view = view.get();
		area.machine = machine.get();
		for (int r = 0; r < ROWS; ++r)
		{
			std::string line;
			for (int c = 0; c < COLUMNS; ++c)
				line += char('!' + (r * COLUMNS + c) % 90);
			lines.push_back(line);
		}
		// one frame to learn the cell size: the region then shows 200 by 60 cells
		frame([this] { draw_view(&area, false); }, ImVec2(100, 100));
		const ImVec2 cell = ImGui::CalcTextSize("A");
		// the view is a row taller than the region: room for its scroll bar
		region = ImVec2(cell.x * COLUMNS + ImGui::GetStyle().ScrollbarSize, cell.y * (ROWS - 1));
	}
	~view_system()
	{
		imguiDestroy();
		imguiSetSink(nullptr);
		view.reset();
		emu_test::machine_access::stop(*machine);
	}

	template <typename Paint>
	void frame(Paint &&paint, ImVec2 size)
	{
		imguiBeginFrame(0, 0, 0, 0, 4000, 2000, 0, 255);
		ImGui::SetNextWindowPos(ImVec2(0, 0));
		ImGui::SetNextWindowSize(ImVec2(size.x + 40, size.y + 60));
		ImGui::Begin("bench");
		ImGui::BeginChild("##bench_output", size, false);
		paint();
		ImGui::EndChild();
		ImGui::End();
		imguiEndFrame();
	}

	void view_frame() { frame([this] { draw_view(&area, false); }, region); }

	void line_frame()
	{
		frame([this]
		{
			ImDrawList *const list = ImGui::GetWindowDrawList();
			const ImVec2 origin = ImGui::GetCursorScreenPos();
			const float h = ImGui::CalcTextSize("A").y;
			for (int r = 0; r < ROWS; ++r)
				list->AddText(ImVec2(origin.x, origin.y + float(r) * h), IM_COL32(0, 0, 0, 0xff), lines[r].data(), lines[r].data() + lines[r].size());
		}, region);
	}
};

void BM_ImguiDrawView(benchmark::State &state)
{
	view_system system;
	for (int i = 0; i < 3; ++i)
		system.view_frame();
	if (system.view->visible_size() != debug_view_xy(COLUMNS, ROWS))
	{
		const std::string error = "the region shows " + std::to_string(system.view->visible_size().x) + " by "
				+ std::to_string(system.view->visible_size().y) + " cells, not 200 by 60";
		state.SkipWithError(error.c_str());
		return;
	}
	// the reference: one run of frames drawing a text per line
	constexpr int REFERENCE_FRAMES = 200;
	const auto reference_start = std::chrono::steady_clock::now();
	for (int i = 0; i < REFERENCE_FRAMES; ++i)
		system.line_frame();
	const double reference = std::chrono::duration<double>(std::chrono::steady_clock::now() - reference_start).count() / REFERENCE_FRAMES;

	std::int64_t frames = 0;
	const auto start = std::chrono::steady_clock::now();
	for (auto _ : state)
	{
		system.view_frame();
		++frames;
	}
	const double each = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() / double(frames);
	state.counters["frames_per_second"] = benchmark::Counter(double(frames), benchmark::Counter::kIsRate);
	state.counters["ratio"] = reference / each;
}
BENCHMARK(BM_ImguiDrawView)->Unit(benchmark::kMillisecond);

} // anonymous namespace

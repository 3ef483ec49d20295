// coh1002m running on the test BIOS with its window drawn each frame into
// 640 x 480 by the software renderer, as the UI benchmarks time a menu
// against the same run without it; or headless, as the board benchmark
// runs it, with only the window's primitive list built each frame.
#ifndef VEXO_BENCH_UI_FRAMES_H
#define VEXO_BENCH_UI_FRAMES_H

#include "ui_fixture.h"

#include "machine/machine.h"
#include "render/render.h"
#include "render/rendersw.h"
#include "video/screen.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <functional>

namespace ui_bench {

// The host seconds `frames` frames take after a warm-up of 30; `open` runs
// ten frames before the timing starts, to put a menu up or not.
inline double coh1002m_drawn_seconds(int frames, const std::function<void(ui_test::ui_run &, running_machine &)> &open,
	const std::function<void(ui_test::ui_run &)> &prepare = nullptr)
{
	constexpr int WARM_UP = 30;
	ui_test::ui_run run("coh1002m");
	if (prepare)
		prepare(run);
	bitmap_rgb32 bitmap(640, 480);
	std::chrono::steady_clock::time_point start;
	double seconds = 0.0;
	run.run([&] (running_machine &machine, int frame) {
		render_target &target = *run.host().window();
		target.set_bounds(640, 480, 0.0f);
		render_primitive_list &primitives = target.get_primitives();
		primitives.acquire_lock();
		software_renderer<u32, 0, 0, 0, 16, 8, 0, false, false>::draw_primitive_list(primitives, &bitmap.pix(0), 640, 480, u32(bitmap.rowpixels()));
		primitives.release_lock();
		if (frame == WARM_UP - 10)
			open(run, machine);
		if (frame == WARM_UP)
			start = std::chrono::steady_clock::now();
		if (frame == WARM_UP + frames)
		{
			seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
			machine.schedule_exit();
		}
	});
	return seconds;
}

// coh1002m's emulated frames (its screen's frame count) per host second
// over 300 frames after a warm-up of 30, running headless, the window's
// primitive list built each frame as the OS layer asks for it (the pixels
// are the renderer's, not the menus'); `open` runs ten frames before the
// timing starts, to put a menu up or not.
inline double coh1002m_headless_frames_per_second(const std::function<void(ui_test::ui_run &, running_machine &)> &open,
	const std::function<void(ui_test::ui_run &)> &prepare = nullptr)
{
	constexpr int WARM_UP = 30, FRAMES = 300;
	ui_test::ui_run run("coh1002m");
	if (prepare)
		prepare(run);
	std::chrono::steady_clock::time_point start;
	double seconds = 0.0;
	u64 first_frame = 0, emulated = 0;
	run.run([&] (running_machine &machine, int frame) {
		screen_device *const screen = device_type_iterator<screen_device>(machine.root_device()).first();
		render_target &target = *run.host().window();
		target.set_bounds(640, 480, 0.0f);
		benchmark::DoNotOptimize(&target.get_primitives());
		if (frame == WARM_UP - 10)
			open(run, machine);
		if (frame == WARM_UP)
		{
			start = std::chrono::steady_clock::now();
			first_frame = screen ? screen->frame_number() : 0;
		}
		if (frame == WARM_UP + FRAMES)
		{
			seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
			emulated = screen ? (screen->frame_number() - first_frame) : 0;
			machine.schedule_exit();
		}
	});
	return (seconds > 0.0) ? double(emulated) / seconds : 0.0;
}

} // namespace ui_bench

#endif // VEXO_BENCH_UI_FRAMES_H

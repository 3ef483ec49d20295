// The graphics viewer over the fixture systems "uigfx" and "uigfxnp" and the
// PSX GPU of coh1002m: the fitting arithmetic, the view cycle, the palette
// grid and its read-out, the graphics-set cells and the tilemap keys.
#include "viewgfx_fixture.h"
#include "ui_fixture.h"

#include "ui/ui.h"
#include "ui/viewgfx.h"

#include "bitmap.h"
#include "video/emupal.h"

#include "input/inputcode.h"
#include "input/inputtype.h"
#include "input/uiinput.h"
#include "machine/machine.h"
#include "render/render.h"
#include "render/rendfont.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace {

using ui_test::ui_run;

TEST(GfxViewerLayout, cells_fit_the_box_and_turns_cycle_through_four_orientations)
{
	struct fit_case
	{
		int boxwidth, boxheight, xpix, ypix, columns;
		int xcells, ycells, scale;
	};
	const fit_case cases[] = {
		// 8 x 8 elements, 16 columns in 800 pixels: 45-pixel cells
		{ 800, 600, 9, 9, 16, 16, 13, 5 },
		// 16 x 16 elements in 200 pixels: the columns drop to 11
		{ 200, 600, 17, 17, 16, 11, 35, 1 },
		// too low for one row of cells
		{ 200, 10, 17, 17, 16, 11, 0, 1 },
		// too narrow for one column: one column at scale 1
		{ 5, 600, 17, 17, 4, 1, 35, 1 },
	};
	for (const fit_case &c : cases)
	{
		const ui_gfx_layout::cell_fit fit = ui_gfx_layout::fit_cells(c.boxwidth, c.boxheight, c.xpix, c.ypix, c.columns);
		EXPECT_EQ(c.xcells, fit.xcells) << c.boxwidth;
		EXPECT_EQ(c.ycells, fit.ycells) << c.boxwidth;
		EXPECT_EQ(c.scale, fit.pixelscale) << c.boxwidth;
	}
	// the 8 x 8 case's box: 16 cells of 5 x 9 pixels
	const ui_gfx_layout::cell_fit eight = ui_gfx_layout::fit_cells(800, 600, 9, 9, 16);
	EXPECT_EQ(720, eight.xcells * eight.pixelscale * 9);
	EXPECT_EQ(2, ui_gfx_layout::auto_map_scale(512, 256, 1200, 700));
	EXPECT_EQ(1, ui_gfx_layout::auto_map_scale(512, 256, 300, 700));
	EXPECT_EQ(3, ui_gfx_layout::auto_map_scale(100, 100, 400, 301));

	std::vector<int> turns;
	u8 orientation = 0;
	for (int turn = 0; turn < 4; ++turn)
		turns.push_back(orientation = ui_gfx_layout::rotate_clockwise(orientation));
	EXPECT_EQ((std::vector<int>{ ROT90, ROT180, ROT270, ROT0 }), turns);
}

// what one frame of the viewer showed
struct shot
{
	std::vector<std::string> rows;
	std::vector<rgb_t> cells;           // untextured quads after the box, in order
	int columns = 0;                    // cells in the first row
	render_bounds textured{ 0, 0, 0, 0 };
	render_bounds first_cell{ 0, 0, 0, 0 };
	std::vector<u32> texels;            // the textured quad's bitmap, row by row
	int texture_width = 0;
	bool has_texture = false;
	bool paused = false;
	ui_callback_type kind = ui_callback_type::GENERAL;
	std::string popup;
};

u8 channel(float value)
{
	return u8(std::lround(value * 255.0f));
}

shot take(ui_run &run, running_machine &machine)
{
	shot s;
	const render_container &container = machine.render().ui_container();
	s.rows = ui_test::text_rows(container, *run.ui().get_font());
	const std::vector<const render_container::item *> quads = ui_test::items_of(container, CONTAINER_ITEM_QUAD);
	// the cells: the untextured quads of the last one's size (the box and its edges differ)
	const render_container::item *last = nullptr;
	for (const render_container::item *quad : quads)
	{
		if (quad->texture)
		{
			s.textured = quad->bounds;
			s.has_texture = true;
			if (bitmap_t *const bitmap = quad->texture->bitmap())
			{
				const bitmap_specific<u32> &pixels = static_cast<const bitmap_specific<u32> &>(*bitmap);
				s.texture_width = pixels.width();
				for (int y = 0; y < pixels.height(); ++y)
					for (int x = 0; x < pixels.width(); ++x)
						s.texels.push_back(pixels.pix(y, x));
			}
		}
		else
			last = quad;
	}
	const auto same = [] (float a, float b) { return std::fabs(a - b) < 1e-5f; };
	for (const render_container::item *quad : quads)
	{
		if (quad->texture || !last || !same(quad->bounds.width(), last->bounds.width()) || !same(quad->bounds.height(), last->bounds.height()))
			continue;
		if (s.cells.empty())
			s.first_cell = quad->bounds;
		if (same(quad->bounds.y0, s.first_cell.y0))
			++s.columns;
		s.cells.push_back(rgb_t(channel(quad->color.a), channel(quad->color.r), channel(quad->color.g), channel(quad->color.b)));
	}
	s.paused = machine.paused();
	s.kind = run.ui().handler_kind();
	s.popup = vexo_ui_manager::messagebox_poptext;
	return s;
}

// One run with the viewer open from frame 2: before each step the frame is
// taken, then the step's keys are tapped; one frame passes between steps so
// that the keys act in the handler and show in the next frame.
using step = std::function<void (ui_run &run, running_machine &machine)>;
std::vector<shot> viewer_run(const char *system, const std::vector<step> &steps, bool paused_before = false)
{
	ui_run run(system);
	std::vector<shot> shots;
	const int status = run.run([&] (running_machine &machine, int frame) {
		if (frame == 0)
		{
			if (paused_before)
				machine.pause();
			run.tap(IPT_UI_SHOW_GFX);
			return;
		}
		// The in-game handler opens the viewer in frame 1; it draws from
		// frame 2. The palette offset outlives a run, so the first frame
		// takes the home key and the shots start with the next one.
		if (frame == 1)
			run.tap(IPT_UI_HOME);
		if ((frame % 2) == 1 || (frame < 4))
			return;
		const std::size_t index = std::size_t(frame / 2 - 2);
		shots.push_back(take(run, machine));
		if (index < steps.size())
			steps[index](run, machine);
		else
			machine.schedule_exit();
	});
	EXPECT_EQ(0, status) << system;
	return shots;
}

step tap(ioport_type type, int times = 1)
{
	return [type, times] (ui_run &run, running_machine &) {
		for (int i = 0; i < times; ++i)
			run.tap(type);
	};
}

step nothing()
{
	return [] (ui_run &, running_machine &) { };
}

std::string title(const shot &s)
{
	return s.rows.empty() ? std::string() : s.rows.front();
}

// the pointer at a point of the UI container
step point_at(float x, float y)
{
	return [x, y] (ui_run &run, running_machine &machine) {
		render_target *const target = run.host().window();
		machine.ui_input().push_mouse_move_event(target, s32(x * float(target->width())), s32(y * float(target->height())));
	};
}

TEST(GfxViewer, the_views_cycle_and_skip_what_the_system_lacks)
{
	// no palette: the sets first, the tilemaps next, then back to the sets
	const std::vector<shot> bare = viewer_run("uigfxnp", { tap(IPT_UI_SELECT), tap(IPT_UI_SELECT) });
	ASSERT_EQ(3U, bare.size());
	EXPECT_EQ(0U, title(bare[0]).find("':gfxdecode' 0/1")) << title(bare[0]);
	EXPECT_EQ(0U, title(bare[1]).find("TILEMAP 1/2")) << title(bare[1]);
	EXPECT_EQ(0U, title(bare[2]).find("':gfxdecode' 0/1")) << title(bare[2]);

	const std::vector<shot> full = viewer_run("uigfx", { tap(IPT_UI_SELECT), tap(IPT_UI_SELECT), tap(IPT_UI_SELECT) });
	ASSERT_EQ(4U, full.size());
	EXPECT_EQ("':ipalette' PENS", title(full[0]));
	EXPECT_EQ(0U, title(full[1]).find("':gfxdecode' 0/1"));
	EXPECT_EQ(0U, title(full[2]).find("TILEMAP 1/2"));
	EXPECT_EQ("':ipalette' PENS", title(full[3]));
}

TEST(GfxViewer, closing_resumes_only_a_machine_that_ran_and_pause_lets_it_run)
{
	for (const bool paused_before : { false, true })
	{
		SCOPED_TRACE(paused_before);
		const std::vector<shot> shots = viewer_run("uigfx", { tap(IPT_UI_CANCEL), nothing() }, paused_before);
		ASSERT_EQ(3U, shots.size());
		EXPECT_TRUE(shots[0].paused);
		EXPECT_EQ(paused_before, shots[1].paused);
		EXPECT_EQ(ui_callback_type::VIEWER, shots[0].kind);
		EXPECT_EQ(ui_callback_type::GENERAL, shots[1].kind);
	}
	// the pause key inside lets the machine run; the viewer stays open
	const std::vector<shot> shots = viewer_run("uigfx", { tap(IPT_UI_PAUSE), tap(IPT_UI_PAUSE) });
	ASSERT_EQ(3U, shots.size());
	EXPECT_EQ((std::vector<bool>{ true, false, true }), (std::vector<bool>{ shots[0].paused, shots[1].paused, shots[2].paused }));
	EXPECT_EQ("':ipalette' PENS", title(shots[1]));
}

TEST(GfxViewer, palette_zoom_stays_between_4_and_64_columns)
{
	struct zoom_case
	{
		ioport_type key;
		int times;
		int columns;
	};
	const zoom_case cases[] = {
		{ IPT_UI_ZOOM_IN, 1, 32 },
		{ IPT_UI_ZOOM_IN, 3, 64 },
		{ IPT_UI_ZOOM_OUT, 3, 4 },
	};
	for (const zoom_case &c : cases)
	{
		std::vector<step> steps;
		for (int i = 0; i < c.times; ++i)
			steps.push_back(tap(c.key));
		const std::vector<shot> shots = viewer_run("uigfx", steps);
		EXPECT_EQ(16, shots.front().columns);
		EXPECT_EQ(c.columns, shots.back().columns) << c.times;
	}
}

TEST(GfxViewer, palette_groups_visit_pens_colours_then_the_next_palette_and_end_keeps_full_rows)
{
	const std::vector<shot> shots = viewer_run("uigfx", {
		tap(IPT_UI_END), tap(IPT_UI_NEXT_GROUP), tap(IPT_UI_NEXT_GROUP), tap(IPT_UI_END), tap(IPT_UI_NEXT_GROUP), tap(IPT_UI_PREV_GROUP) });
	ASSERT_EQ(7U, shots.size());
	EXPECT_EQ("':ipalette' PENS", title(shots[0]));
	// 256 pens in 16 columns: the end shows them all from 0
	ASSERT_EQ(256U, shots[1].cells.size());
	const rgb_t first_indirect(0xff, 0, 0xff, 0);
	EXPECT_EQ(u32(first_indirect), u32(shots[1].cells[0]));
	EXPECT_EQ("':ipalette' COLORS", title(shots[2]));
	EXPECT_EQ(16U, shots[2].cells.size());
	EXPECT_EQ("':palette'", title(shots[3]));
	// 300 entries: the end starts at 304 - 256 = 48
	ASSERT_EQ(300U - 48U, shots[4].cells.size());
	const u16 word = ui_test::gfx_palette_word(48);
	const auto five = [] (int bits) { return u8((bits << 3) | (bits >> 2)); };
	EXPECT_EQ(u32(rgb_t(five((word >> 10) & 31), five((word >> 5) & 31), five(word & 31))), u32(shots[4].cells[0]));
	// the last palette stays; back goes to the colours of the one before
	EXPECT_EQ("':palette'", title(shots[5]));
	EXPECT_EQ("':ipalette' COLORS", title(shots[6]));
}

TEST(GfxViewer, the_pointer_reads_out_the_pen_under_it)
{
	// the cells of the palette view at 16 columns, from its first frame
	const render_bounds first = viewer_run("uigfx", { }).at(0).first_cell;
	const float left = first.x0, top = first.y0, width = first.width(), height = first.height();
	const auto cell = [&] (int column, int row) { return point_at(left + (float(column) + 0.5f) * width, top + (float(row) + 0.5f) * height); };

	const std::vector<shot> shots = viewer_run("uigfx", {
		cell(3, 1), tap(IPT_UI_NEXT_GROUP), cell(0, 0), tap(IPT_UI_NEXT_GROUP), cell(5, 0), cell(2, 15), nothing() });
	ASSERT_EQ(8U, shots.size());
	// pen 0x13 of the indirect palette: its colour index and the colour
	const int colour = ui_test::gfx_indirect_of(0x13);
	char expected[96];
	std::snprintf(expected, sizeof(expected), "':ipalette' PENS #13 => %X (A:FF R:%X G:%X B:%X)", colour, colour * 16, 255 - colour * 16, colour * 8);
	EXPECT_EQ(expected, title(shots[1]));
	// 16 colours: the pointer past the last adds nothing; colour 0 has no memory word
	EXPECT_EQ("':ipalette' COLORS", title(shots[2]));
	EXPECT_EQ("':ipalette' COLORS #0 (A:FF R:0 G:FF B:0)", title(shots[3]));
	// the palette with memory: the raw word and the colour
	const auto five = [] (int bits) { return (bits << 3) | (bits >> 2); };
	for (const auto &[index, at] : { std::pair{ 5, 5 }, std::pair{ 0xf2, 6 } })
	{
		const u16 word = ui_test::gfx_palette_word(index);
		std::snprintf(expected, sizeof(expected), "':palette' #%X = %X (A:FF R:%X G:%X B:%X)", index, word,
				five((word >> 10) & 31), five((word >> 5) & 31), five(word & 31));
		EXPECT_EQ(expected, title(shots[std::size_t(at)]));
	}
}

TEST(GfxViewer, the_gpu_palette_pages_through_its_15_bit_colours)
{
	// the colours as a script computes them, one "rrggbb" a line
	std::vector<u32> expected;
	if (FILE *const pipe = popen("python3 -c \"w=lambda c:(c<<3)|(c>>2)\nfor n in range(65536): print('%02x%02x%02x' % (w(n&31), w((n>>5)&31), w((n>>10)&31)))\"", "r"))
	{
		std::array<char, 32> line;
		while (fgets(line.data(), int(line.size()), pipe))
			expected.push_back(u32(std::stoul(line.data(), nullptr, 16)) | 0xff000000U);
		pclose(pipe);
	}
	ASSERT_EQ(65536U, expected.size());

	std::vector<step> steps{ tap(IPT_UI_ZOOM_IN), tap(IPT_UI_ZOOM_IN) };
	for (int page = 1; page < 16; ++page)
		steps.push_back(tap(IPT_UI_PAGE_DOWN));
	const std::vector<shot> shots = viewer_run("coh1002m", steps);
	ASSERT_EQ(18U, shots.size());
	std::vector<u32> seen;
	for (std::size_t index = 2; index < shots.size(); ++index)
	{
		ASSERT_EQ(4096U, shots[index].cells.size()) << index;
		for (rgb_t colour : shots[index].cells)
			seen.push_back(u32(colour));
	}
	EXPECT_EQ(expected, seen);
}

// the sets view in the 640 x 480 test window
TEST(GfxViewer, the_set_view_scales_its_cells_and_steps_through_the_sets)
{
	const std::vector<shot> shots = viewer_run("uigfxnp", {
		tap(IPT_UI_RIGHT), tap(IPT_UI_ZOOM_OUT), tap(IPT_UI_NEXT_GROUP), tap(IPT_UI_NEXT_GROUP), tap(IPT_UI_PREV_GROUP) });
	ASSERT_EQ(6U, shots.size());
	ASSERT_TRUE(shots[0].has_texture);
	// 8 x 8 elements: 9-pixel cells at an integer scale, 16 columns
	const float pixels = (shots[0].textured.x1 - shots[0].textured.x0) * 640.0f;
	const int scale = int(std::lround(pixels)) / (16 * 9);
	EXPECT_GE(scale, 1);
	EXPECT_NEAR(float(16 * 9 * scale), pixels, 0.5f);
	EXPECT_EQ("':gfxdecode' 0/1 8x8 COLOR 0/1", title(shots[0]));
	// without a palette there is one colour code, and right stays at it
	EXPECT_EQ("':gfxdecode' 0/1 8x8 COLOR 0/1", title(shots[1]));
	// zoom out: 15 columns
	const float zoomed = (shots[2].textured.x1 - shots[2].textured.x0) * 640.0f;
	EXPECT_EQ(0, int(std::lround(zoomed)) % (15 * 9)) << zoomed;
	// the next set, then nothing further but the same set, then back
	EXPECT_EQ("':gfxdecode' 1/1 16x16 COLOR 0/1", title(shots[3]));
	EXPECT_EQ("':gfxdecode' 1/1 16x16 COLOR 0/1", title(shots[4]));
	EXPECT_EQ("':gfxdecode' 0/1 8x8 COLOR 0/1", title(shots[5]));
}

// the read-out names the element's own pixel, before the turn of the view
TEST(GfxViewer, the_set_read_out_undoes_the_rotation_and_skips_the_separators)
{
	const render_bounds cells = viewer_run("uigfxnp", { }).at(0).textured;
	const float scale = std::round((cells.x1 - cells.x0) * 640.0f / float(16 * 9));
	// the middle of the view's pixel (x, y) of the cell box
	const auto pixel = [&] (int x, int y) { return point_at(cells.x0 + (float(x) + 0.5f) * scale / 640.0f, cells.y0 + (float(y) + 0.5f) * scale / 480.0f); };
	const std::vector<shot> shots = viewer_run("uigfxnp", {
		pixel(9 + 2, 1), tap(IPT_UI_ROTATE), nothing(), pixel(8, 0), pixel(9 + 2, 9 + 3), nothing() });
	ASSERT_EQ(7U, shots.size());
	char expected[64];
	std::snprintf(expected, sizeof(expected), "':gfxdecode' 0/1 #1:0 @ 2,1 = %X", ui_test::gfx_small_pixel(1, 2, 1));
	EXPECT_EQ(expected, title(shots[1]));
	// orientation 5 (swapped and mirrored in x): view (2, 1) is the element's (1, 9 - 2 - 2)
	std::snprintf(expected, sizeof(expected), "':gfxdecode' 0/1 #1:0 @ 1,5 = %X", ui_test::gfx_small_pixel(1, 1, 5));
	EXPECT_EQ(expected, title(shots[3]));
	// the separating column of the first cell
	EXPECT_EQ("':gfxdecode' 0/1 8x8 COLOR 0/1", title(shots[4]));
	// the second row starts at code 16
	std::snprintf(expected, sizeof(expected), "':gfxdecode' 0/1 #11:0 @ 3,5 = %X", ui_test::gfx_small_pixel(17, 3, 5));
	EXPECT_EQ(expected, title(shots[5]));
}

// a window too low for one row of cells: the box and the title, no cells
TEST(GfxViewer, a_target_too_small_for_a_row_of_cells_draws_only_the_box_and_the_title)
{
	const std::vector<shot> shots = viewer_run("uigfxnp", {
		[] (ui_run &run, running_machine &) { run.host().window()->set_bounds(640, 10); },
		nothing(), tap(IPT_UI_SELECT), nothing(), tap(IPT_UI_DOWN), tap(IPT_UI_SELECT), nothing() });
	ASSERT_EQ(8U, shots.size());
	EXPECT_TRUE(shots[0].has_texture);
	for (const std::size_t index : { 2U, 6U, 7U })
	{
		EXPECT_FALSE(shots[index].has_texture) << index;
		EXPECT_EQ(0U, title(shots[index]).find("':gfxdecode' 0/1")) << title(shots[index]);
	}
	// the tilemap view shows the rows of the map that fit
	EXPECT_EQ(0U, title(shots[4]).find("TILEMAP 1/2")) << title(shots[4]);
}

// the cells' pixels: pen 0 drawn in its colour, the separators transparent;
// a paused machine's bitmap is drawn once, a running one's every frame
TEST(GfxViewer, set_cells_draw_pen_0_and_a_running_machine_is_redrawn_each_frame)
{
	const auto five = [] (int bits) { return u32((bits << 3) | (bits >> 2)); };
	const u16 word = ui_test::gfx_palette_word(0);
	const u32 pen0 = 0xff000000U | (five((word >> 10) & 31) << 16) | (five((word >> 5) & 31) << 8) | five(word & 31);
	const u32 changed = 0xff010203U;
	const std::vector<shot> shots = viewer_run("uigfx", {
		tap(IPT_UI_SELECT),
		[] (ui_run &, running_machine &machine) { machine.root_device().subdevice<palette_device>("palette")->set_pen_color(0, rgb_t(1, 2, 3)); },
		tap(IPT_UI_PAUSE), nothing(), nothing() });
	ASSERT_EQ(6U, shots.size());
	const shot &cells = shots[1];
	ASSERT_EQ(16 * 9, cells.texture_width);
	ASSERT_FALSE(cells.texels.empty());
	// code 0's pixel (0, 0) is pen 0; the ninth column and row separate the cells
	EXPECT_EQ(pen0, cells.texels[0]);
	for (int i = 0; i < 9; ++i)
	{
		EXPECT_EQ(0U, cells.texels[std::size_t(8 + i * 16 * 9)]) << i;
		EXPECT_EQ(0U, cells.texels[std::size_t(8 * 16 * 9 + i)]) << i;
	}
	// paused: the colour changed but the bitmap stays as drawn
	EXPECT_EQ(pen0, shots[2].texels.at(0));
	EXPECT_TRUE(shots[2].paused);
	// running after the pause key: drawn again with the new colour
	EXPECT_FALSE(shots[4].paused);
	EXPECT_EQ(changed, shots[4].texels.at(0));
}

TEST(GfxViewer, tilemap_zoom_categories_and_scrolling)
{
	const auto to_tilemaps = tap(IPT_UI_SELECT, 1);
	const std::vector<shot> shots = viewer_run("uigfx", {
		to_tilemaps, tap(IPT_UI_SELECT), nothing(),
		tap(IPT_UI_ZOOM_IN), tap(IPT_UI_ZOOM_OUT), tap(IPT_UI_ZOOM_OUT),
		tap(IPT_UI_PAGE_UP), tap(IPT_UI_PAGE_DOWN), tap(IPT_UI_PAGE_UP),
		tap(IPT_UI_LEFT),
		[] (ui_run &run, running_machine &) { run.host().set(ITEM_ID_LCONTROL, true); run.tap(IPT_UI_LEFT); },
		[] (ui_run &run, running_machine &) { run.host().set(ITEM_ID_LCONTROL, false); run.host().set(ITEM_ID_LSHIFT, true); run.tap(IPT_UI_RIGHT); },
		[] (ui_run &run, running_machine &) { run.host().set(ITEM_ID_LSHIFT, false); run.tap(IPT_UI_ROTATE); },
		tap(IPT_UI_UP),
		tap(IPT_UI_HOME),
		nothing() });
	ASSERT_EQ(17U, shots.size());
	EXPECT_EQ("TILEMAP 1/2 512x256 OFFS 0,0", title(shots[3])) << title(shots[2]);
	// 512 pixels fit the 640-pixel window once: the automatic scale is 1
	EXPECT_NEAR(512.0f, (shots[3].textured.x1 - shots[3].textured.x0) * 640.0f, 0.5f);
	EXPECT_EQ("Zoom = 1", shots[4].popup);
	EXPECT_EQ("Zoom Auto", shots[5].popup);
	EXPECT_EQ("TILEMAP 1/2 512x256 OFFS 0,0", title(shots[6]));
	EXPECT_EQ("Category = 0", shots[8].popup);
	EXPECT_EQ("Category All", shots[9].popup);
	// page up at all categories does nothing; down goes to 0; up from 0 back to all
	EXPECT_EQ("TILEMAP 1/2 512x256 OFFS 0,0", title(shots[7]));
	EXPECT_EQ("TILEMAP 1/2 512x256 OFFS 0,0 CAT 0", title(shots[8]));
	EXPECT_EQ("TILEMAP 1/2 512x256 OFFS 0,0", title(shots[9]));
	EXPECT_EQ("TILEMAP 1/2 512x256 OFFS 504,0", title(shots[10]));
	EXPECT_EQ("TILEMAP 1/2 512x256 OFFS 440,0", title(shots[11]));
	EXPECT_EQ("TILEMAP 1/2 512x256 OFFS 441,0", title(shots[12]));
	// swapped axes (orientation 5): up moves x_offset, mirrored in y: so it grows
	EXPECT_EQ("TILEMAP 1/2 512x256 OFFS 441,0", title(shots[13]));
	EXPECT_EQ("TILEMAP 1/2 512x256 OFFS 433,0", title(shots[14]));
	EXPECT_EQ("TILEMAP 1/2 512x256 OFFS 0,0", title(shots[15]));
}

TEST(GfxViewer, tilemap_categories_step_up_to_15_and_stay)
{
	std::vector<step> steps{ tap(IPT_UI_SELECT), tap(IPT_UI_SELECT) };
	for (int category = 0; category < 16; ++category)
		steps.push_back(tap(IPT_UI_PAGE_DOWN));
	steps.push_back([] (ui_run &run, running_machine &) {
		vexo_ui_manager::messagebox_poptext.clear();
		run.tap(IPT_UI_PAGE_DOWN);
	});
	steps.push_back(nothing());
	const std::vector<shot> shots = viewer_run("uigfx", steps);
	ASSERT_EQ(21U, shots.size());
	for (int category = 0; category < 16; ++category)
	{
		EXPECT_EQ("TILEMAP 1/2 512x256 OFFS 0,0 CAT " + std::to_string(category), title(shots[std::size_t(3 + category)]));
		EXPECT_EQ("Category = " + std::to_string(category), shots[std::size_t(3 + category)].popup);
	}
	EXPECT_EQ("TILEMAP 1/2 512x256 OFFS 0,0 CAT 15", title(shots[20]));
	EXPECT_EQ("", shots[20].popup);
}

} // anonymous namespace

// The UI manager's drawing operations over a running fixture system: the
// line height from BDF fonts of chosen heights on targets of chosen sizes,
// a text box kept inside the container, measuring without drawing, and the
// four edges of an outlined box.
#include "ui_fixture.h"

#include "ui/ui.h"

#include "machine/emuopts.h"
#include "machine/machine.h"
#include "render/render.h"
#include "render/rendfont.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using ui_test::ui_run;

// a BDF font of one glyph, "A", in a cell the given number of pixels high
std::string bdf_font(int height)
{
	std::string text = "STARTFONT 2.1\nFONT test\nSIZE " + std::to_string(height) + " 75 75\n"
			"FONTBOUNDINGBOX 6 " + std::to_string(height) + " 0 0\nCHARS 1\n"
			"STARTCHAR A\nENCODING 65\nSWIDTH 500 0\nDWIDTH 6 0\nBBX 6 " + std::to_string(height) + " 0 0\nBITMAP\n";
	for (int row = 0; row < height; ++row)
		text += "FC\n";
	return text + "ENDCHAR\nENDFONT\n";
}

struct line_height_case
{
	int font_height;
	int target_height;
	int font_rows;
	float expected;
};

class LineHeight : public testing::TestWithParam<line_height_case> { };

TEST_P(LineHeight, snaps_magnifies_or_shrinks_the_font)
{
	const line_height_case &c = GetParam();
	ui_run run("uitest");
	run.folder().write("test.bdf", bdf_font(c.font_height));
	run.options().set_value(OPTION_FONTPATH, run.folder().path().c_str(), 151);
	run.options().set_value(OPTION_UI_FONT, "test.bdf", 151);
	float height = 0.0f;
	run.run([&] (running_machine &machine, int) {
		run.host().window()->set_bounds(c.target_height * 4 / 3, c.target_height);
		vexo_ui_manager &ui = run.ui();
		ui.options().set_value("font_rows", c.font_rows, 151);
		ui.update_target_font_height();
		height = ui.get_line_height();
		machine.schedule_exit();
	});
	EXPECT_NEAR(c.expected, height, 1e-6f);
}

INSTANTIATE_TEST_SUITE_P(UiDrawing, LineHeight, testing::Values(
		// magnified by a whole factor: 10 / 600 wants 2.4 times, gets 2
		line_height_case{ 10, 600, 25, 2.0f * 10.0f / 600.0f },
		// shrunk to the wanted height, the font being more than 1/15 of the target
		line_height_case{ 16, 200, 30, 1.0f / 30.0f },
		// left alone below 1/15 of the target
		line_height_case{ 16, 300, 30, 16.0f / 300.0f },
		// a large font snaps down to whole target pixels: 33.3 -> 33
		line_height_case{ 30, 1000, 30, 33.0f / 1000.0f }));

// draws with a handler of the test's own and hands back the frame's items
template <typename Draw>
std::vector<render_container::item> draw_once(ui_run &run, Draw draw)
{
	std::vector<render_container::item> items;
	run.run([&] (running_machine &machine, int frame) {
		if (frame == 0)
		{
			run.ui().set_handler(ui_callback_type::GENERAL, [&] (render_container &container) { draw(run.ui(), container); return 0U; });
			return;
		}
		for (const render_container::item &item : machine.render().ui_container().items())
			items.push_back(item);
		machine.schedule_exit();
	});
	return items;
}

TEST(UiDrawing, a_text_box_centred_on_the_corner_stays_inside_by_its_margin)
{
	ui_run run("uitest");
	float margin = 0.0f;
	float bearing = 0.0f;
	const std::vector<render_container::item> items = draw_once(run, [&] (vexo_ui_manager &ui, render_container &container) {
		margin = ui.box_tb_border();
		// the glyph's own offset in its cell, for a cell at x 0
		render_bounds cell = { 0, 0, 0, 0 };
		const float height = ui.get_line_height();
		ui.get_font()->get_char_texture_and_bounds(height, ui.machine().render().ui_aspect(&container), U'C', cell);
		bearing = cell.x0;
		ui.draw_text_box(container, "Corner", vexo_ui_manager::text_justify::LEFT, 0.0f, 0.0f, rgb_t(0xef101030));
	});
	ASSERT_GE(items.size(), 6u);
	// the box from (0, 0), its four edges, then the text from (m, m)
	EXPECT_FLOAT_EQ(0.0f, items[0].bounds.x0);
	EXPECT_FLOAT_EQ(0.0f, items[0].bounds.y0);
	for (int edge = 1; edge <= 4; ++edge)
		EXPECT_EQ(CONTAINER_ITEM_LINE, items[edge].type);
	ASSERT_TRUE(items[5].is_char());
	EXPECT_NEAR(margin + bearing, items[5].bounds.x0, 1e-6f);
	EXPECT_FLOAT_EQ(margin, items[5].bounds.y0);
	EXPECT_GT(margin, 0.0f);
}

TEST(UiDrawing, measuring_adds_nothing_and_reports_the_size)
{
	ui_run run("uitest");
	float width = 0.0f;
	float height = 0.0f;
	float line = 0.0f;
	float string_width = 0.0f;
	const std::vector<render_container::item> items = draw_once(run, [&] (vexo_ui_manager &ui, render_container &container) {
		ui.draw_text_full(container, "Measured", 0.1f, 0.1f, 1.0f, vexo_ui_manager::text_justify::LEFT,
				vexo_ui_manager::word_wrapping::WORD, vexo_ui_manager::draw_mode::NONE, rgb_t(0xffffffff), rgb_t(0xff000000),
				&width, &height);
		line = ui.get_line_height();
		string_width = ui.get_string_width("Measured");
	});
	EXPECT_TRUE(items.empty());
	EXPECT_FLOAT_EQ(line, height);
	EXPECT_GT(width, 0.0f);
	// the container of a 4:3 target lays text out as the render manager's UI aspect does
	EXPECT_NEAR(string_width, width, 1e-5f);
}

TEST(UiDrawing, an_outlined_box_is_a_quad_and_four_edges_in_order)
{
	ui_run run("uitest");
	const std::vector<render_container::item> items = draw_once(run, [] (vexo_ui_manager &ui, render_container &container) {
		ui.draw_outlined_box(container, 0.1f, 0.2f, 0.3f, 0.4f, rgb_t(0xff00ff00), rgb_t(0x80102030));
	});
	ASSERT_EQ(5u, items.size());
	EXPECT_EQ(CONTAINER_ITEM_QUAD, items[0].type);
	EXPECT_FLOAT_EQ(float(0x80) / 255.0f, items[0].color.a);
	const float edges[4][4] = { { 0.1f, 0.2f, 0.3f, 0.2f }, { 0.3f, 0.2f, 0.3f, 0.4f }, { 0.3f, 0.4f, 0.1f, 0.4f }, { 0.1f, 0.4f, 0.1f, 0.2f } };
	for (int edge = 0; edge < 4; ++edge)
	{
		SCOPED_TRACE(edge);
		const render_container::item &line = items[edge + 1];
		EXPECT_EQ(CONTAINER_ITEM_LINE, line.type);
		EXPECT_FLOAT_EQ(0.002f, line.width);
		EXPECT_FLOAT_EQ(1.0f, line.color.g);
		EXPECT_FLOAT_EQ(0.0f, line.color.r);
		EXPECT_FLOAT_EQ(edges[edge][0], line.bounds.x0);
		EXPECT_FLOAT_EQ(edges[edge][1], line.bounds.y0);
		EXPECT_FLOAT_EQ(edges[edge][2], line.bounds.x1);
		EXPECT_FLOAT_EQ(edges[edge][3], line.bounds.y1);
	}
}

} // anonymous namespace

// The shared menu textures against a Python working of their formulas.
#include "ui/widgets.h"

#include "render/render.h"

#include "font_rig.h"

#include "test_command.h"
#include "test_source.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Flattens the bitmap row by row into one string of eight-digit hex words with single spaces
// between them, so a whole texture compares as one line of the model's output. An empty bitmap
// gives an empty string.
std::string hex_words(const bitmap_argb32 &bitmap)
{
	std::string result;
	// One space, eight hex digits and the closing NUL fill exactly 10 bytes.
	char word[10];
	for (int y = 0; y < bitmap.height(); ++y)
	{
		for (int x = 0; x < bitmap.width(); ++x)
		{
			std::snprintf(word, sizeof(word), "%s%08x", result.empty() ? "" : " ", unsigned(bitmap.pix(y, x)));
			result += word;
		}
	}
	return result;
}

TEST(Widgets, TexturesMatchTheirFormulas)
{
	ui_test::font_rig rig;
	ui::widgets_manager widgets(rig.machine());
	ASSERT_NE(nullptr, widgets.hilight_texture());
	ASSERT_NE(nullptr, widgets.hilight_main_texture());
	ASSERT_NE(nullptr, widgets.arrow_texture());
	EXPECT_EQ(&ui::widgets_manager::render_triangle, widgets.arrow_texture()->scaler());
	// The texture holds no bitmap of its own; its scaler draws the arrow, so the loop below calls
	// the scaler directly with an empty source.
	EXPECT_EQ(nullptr, widgets.arrow_texture()->bitmap());

	// below 12 pixels the rows are whole and odd; from 12 up, antialiased
	const std::vector<std::pair<int, int> > sizes{ { 8, 8 }, { 11, 11 }, { 9, 6 }, { 12, 12 }, { 16, 16 }, { 32, 24 }, { 40, 13 }, { 2, 30 } };
	std::string command = "python3 " + vexo_test::quote(vexo_test::source_file("widget_textures.py"));
	for (const auto &[w, h] : sizes)
		command += " " + std::to_string(w) + "x" + std::to_string(h);
	const vexo_test::command_result model = vexo_test::run(command);
	ASSERT_TRUE(model.ok()) << command;
	std::istringstream lines(model.output);
	std::string line;

	// The model prints the two highlight bitmaps first, then one line for each size in command
	// order, so these reads must keep that order.
	std::getline(lines, line);
	EXPECT_EQ(line, hex_words(widgets.hilight_bitmap()));
	std::getline(lines, line);
	EXPECT_EQ(line, hex_words(widgets.hilight_main_bitmap()));
	EXPECT_EQ(0xff00a9ffu, unsigned(widgets.hilight_main_bitmap().pix(0, 0)));
	EXPECT_EQ(0xff002882u, unsigned(widgets.hilight_main_bitmap().pix(127, 0)));

	bitmap_argb32 none;
	for (const auto &[w, h] : sizes)
	{
		bitmap_argb32 arrow(w, h);
		// A pixel that render_triangle leaves unwritten keeps this pattern and shows up as a
		// mismatch.
		arrow.fill(0x12345678, arrow.cliprect());
		ui::widgets_manager::render_triangle(arrow, none, none.cliprect(), nullptr);
		std::getline(lines, line);
		EXPECT_EQ(line, hex_words(arrow)) << w << "x" << h;
	}
}

} // anonymous namespace

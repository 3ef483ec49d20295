// What the server shows of a renderer test's window, and how close one
// renderer's showing of the fixture list is to another's.
#ifndef VEXO_TESTS_OSD_SDL_RENDERER_TEST_CAPTURE_H
#define VEXO_TESTS_OSD_SDL_RENDERER_TEST_CAPTURE_H

#include "test_command.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>

namespace renderer_test {

// What the server shows of the 320 x 240 window at 0,0, as 8-bit RGB, once
// two captures in a row agree; empty when it never settles.
inline std::string settled_capture(const std::function<void ()> &frame, const std::string &path)
{
	std::string last;
	const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
	while (std::chrono::steady_clock::now() < deadline)
	{
		frame();
		const vexo_test::command_result result = vexo_test::run("import -window root -crop 320x240+0+0 +repage -depth 8 " + vexo_test::quote("rgb:" + path) + " 2>&1");
		if (!result.ok())
			return std::string();
		std::ifstream file(path, std::ios::binary);
		std::string screen((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
		if ((screen.size() == 320U * 240U * 3U) && (screen == last))
			return screen;
		last = screen;
	}
	return std::string();
}

inline double distance_to_segment(double px, double py, double x0, double y0, double x1, double y1)
{
	const double dx = x1 - x0, dy = y1 - y0;
	const double length2 = dx * dx + dy * dy;
	const double t = length2 ? std::clamp(((px - x0) * dx + (py - y0) * dy) / length2, 0.0, 1.0) : 0.0;
	return std::hypot(px - (x0 + t * dx), py - (y0 + t * dy));
}

// within 2 pixels of the fixture's line or of its quads' edges, where one
// renderer's sampling and line drawing may differ from the other's
inline bool near_an_edge(int x, int y)
{
	const double px = x + 0.5, py = y + 0.5;
	if (distance_to_segment(px, py, 20, 220, 300, 20) <= 3.0)  // 2 past the line's half width
		return true;
	const double rects[][4] = { { 10, 13, 170, 131 }, { 100, 60, 300, 200 } };
	for (const auto &r : rects)
	{
		if ((distance_to_segment(px, py, r[0], r[1], r[2], r[1]) <= 2.0) || (distance_to_segment(px, py, r[0], r[3], r[2], r[3]) <= 2.0)
				|| (distance_to_segment(px, py, r[0], r[1], r[0], r[3]) <= 2.0) || (distance_to_segment(px, py, r[2], r[1], r[2], r[3]) <= 2.0))
			return true;
	}
	return false;
}

// A capture of the fixture list against the soft renderer's (both files
// given too, for ImageMagick): away from the edges every channel within 8,
// and under 1% of the pixels differing past 2%; the number of those.
inline double expect_close_to_soft(const std::string &name, const std::string &capture, const std::string &path,
		const std::string &soft, const std::string &soft_path)
{
	int off = 0;
	for (int y = 0; y < 240; ++y)
	{
		for (int x = 0; x < 320; ++x)
		{
			if (near_an_edge(x, y))
				continue;
			const std::size_t i = 3 * (std::size_t(y) * 320 + x);
			for (int c = 0; c < 3; ++c)
			{
				const int difference = std::abs(int(static_cast<unsigned char>(capture[i + c])) - int(static_cast<unsigned char>(soft[i + c])));
				if ((difference > 8) && (off++ < 5))
					ADD_FAILURE() << name << ": pixel " << x << "," << y << " channel " << c << ": "
							<< int(static_cast<unsigned char>(capture[i + c])) << " against " << int(static_cast<unsigned char>(soft[i + c]));
			}
		}
	}
	EXPECT_EQ(0, off) << name;

	const vexo_test::command_result counted = vexo_test::run("compare -metric AE -fuzz 2% -size 320x240 -depth 8 " + vexo_test::quote("rgb:" + path) + " "
			+ vexo_test::quote("rgb:" + soft_path) + " null: 2>&1");
	EXPECT_TRUE((counted.status == 0) || (counted.status == 1)) << counted.output;
	const double pixels = std::atof(counted.output.c_str());
	EXPECT_LT(pixels, 0.01 * 320 * 240) << name;
	return pixels;
}

} // namespace renderer_test

#endif // VEXO_TESTS_OSD_SDL_RENDERER_TEST_CAPTURE_H

// Vector screens: stored intensities, flicker and the machine's random
// numbers, the overflowing list, beam widths, and the mapping of 16.16
// coordinates onto the visible area, offset included.
#include "video_rig.h"

#include "video/vector.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using emu_test::add_screen;
using emu_test::mini_machine;

constexpr int FIXED_ONE = 65536;

// a vector screen whose visible area starts at min_x and is 400 x 300
class vector_rig
{
public:
	explicit vector_rig(int min_x = 0, const char *flicker = "0")
		: m_mini([min_x] (machine_config &config, device_t &)
		{
			add_screen(config, "screen", min_x + 400, 300, rectangle(min_x, min_x + 399, 0, 299), ATTOSECONDS_PER_SECOND / 60)
					.set_screen_type(SCREEN_TYPE_VECTOR);
			config.device_add<vector_device>("vector", VECTOR, 0).set_screen("screen");
		})
	{
		m_mini.options().set_value(OPTION_FLICKER, flicker, 150);
		m_mini.options().set_value(OPTION_BEAM_WIDTH_MIN, "2", 150);
		m_mini.options().set_value(OPTION_BEAM_WIDTH_MAX, "6", 150);
		m_mini.start();
		m_mini.enable_logging();
	}

	vector_device &vector() { return m_mini.device<vector_device>("vector"); }
	screen_device &screen() { return m_mini.device<screen_device>("screen"); }
	running_machine &machine() { return m_mini.machine(); }
	const std::vector<std::string> &log() const { return m_mini.log(); }

	// the container after an update: the background first, then the lines
	const render_container &draw()
	{
		bitmap_rgb32 unused;
		EXPECT_EQ(0U, vector().screen_update(screen(), unused, screen().visible_area()));
		return *screen().container();
	}

private:
	mini_machine m_mini;
};

TEST(Vector, IntensitiesAreHeldToAByte)
{
	vector_rig rig;
	int const given[] = { 300, 255, 254, 128, 1, 0, -5 };
	int const stored[] = { 255, 255, 254, 128, 1, 0, 0 };
	for (int intensity : given)
		rig.vector().add_point(0, 0, rgb_t(0xffffffff), intensity);
	ASSERT_EQ(int(std::size(given)), rig.vector().point_count());
	for (std::size_t i = 0; i < std::size(given); ++i)
		EXPECT_EQ(stored[i], rig.vector().point_at(int(i)).intensity) << given[i];
}

TEST(Vector, FlickerAloneTakesRandomNumbers)
{
	auto const next_random_after_points = [] (const char *flicker)
	{
		vector_rig rig(0, flicker);
		for (int i = 0; i < 20; ++i)
			rig.vector().add_point(i * FIXED_ONE, 0, rgb_t(0xffffffff), 200);
		return rig.machine().rand();
	};
	u32 const untouched = vector_rig().machine().rand();
	EXPECT_EQ(untouched, next_random_after_points("0"));
	EXPECT_NE(untouched, next_random_after_points("0.5"));
}

TEST(Vector, AFullListWarnsAndKeepsItsLastSlotUndrawn)
{
	vector_rig rig;
	for (int i = 0; i < vector_device::MAX_POINTS + 1; ++i)
		rig.vector().add_point((i % 400) * FIXED_ONE, (i % 300) * FIXED_ONE, rgb_t(0xffffffff), 255);
	EXPECT_EQ(vector_device::MAX_POINTS - 1, rig.vector().point_count());
	EXPECT_EQ(rig.log(), (std::vector<std::string>(2, "[:vector] *** Warning! Vector list overflow!\n")));
	EXPECT_EQ(std::size_t(vector_device::MAX_POINTS), rig.draw().items().size()) << "the background and 9,999 lines";
}

TEST(Vector, LinesFromTheLastPointWithWidthByIntensity)
{
	vector_rig rig;
	rig.vector().add_point(200 * FIXED_ONE, 150 * FIXED_ONE, rgb_t(0xff123456), 128);
	rig.vector().add_point(100 * FIXED_ONE, 0, rgb_t(0xff123456), 0);  // moves without drawing
	rig.vector().add_point(300 * FIXED_ONE, 0, rgb_t(0xff123456), 128);
	const render_container &same = rig.draw();
	ASSERT_EQ(3U, same.items().size());
	EXPECT_EQ(vector_device::BACKGROUND_FLAGS, same.items()[0].flags);

	const auto &first = same.items()[1];
	EXPECT_EQ(vector_device::LINE_FLAGS, first.flags);
	EXPECT_FLOAT_EQ(0.0f, first.bounds.x0) << "the beam starts at the origin";
	EXPECT_FLOAT_EQ(0.0f, first.bounds.y0);
	EXPECT_FLOAT_EQ(0.5f, first.bounds.x1);
	EXPECT_FLOAT_EQ(0.5f, first.bounds.y1);
	EXPECT_FLOAT_EQ(2.0f / 512.0f, first.width) << "one intensity so far: the least width";

	const auto &second = same.items()[2];
	EXPECT_FLOAT_EQ(0.25f, second.bounds.x0);
	EXPECT_FLOAT_EQ(0.75f, second.bounds.x1);

	// with weight 0 the sigmoid is the intensity itself: full intensity, full width
	rig.vector().clear_list();
	rig.vector().add_point(0, 0, rgb_t(0xff123456), 255);
	const render_container &wide = rig.draw();
	ASSERT_EQ(2U, wide.items().size());
	EXPECT_FLOAT_EQ(6.0f / 512.0f, wide.items()[1].width);
}

TEST(Vector, TheVisibleAreasOffsetIsInFixedPoint)
{
	vector_rig rig(100);
	rig.vector().add_point(100 * FIXED_ONE, 0, rgb_t(0xffffffff), 255);
	rig.vector().add_point(300 * FIXED_ONE, 150 * FIXED_ONE, rgb_t(0xffffffff), 255);
	const render_container &container = rig.draw();
	ASSERT_EQ(3U, container.items().size());
	EXPECT_FLOAT_EQ(0.0f, container.items()[1].bounds.x1) << "a point at min_x is the left edge";
	EXPECT_FLOAT_EQ(0.5f, container.items()[2].bounds.x1);
	EXPECT_FLOAT_EQ(0.5f, container.items()[2].bounds.y1);
}

TEST(Vector, NormalizedSigmoid)
{
	struct row { float n, k, expected; };
	row const rows[] = { { 0.5f, 0.0f, 0.5f }, { 1.0f, 0.5f, 1.0f }, { 0.5f, 0.5f, 0.25f }, { 0.25f, -0.5f, 0.5f }, { -1.0f, 0.5f, -1.0f } };
	for (const row &r : rows)
		EXPECT_FLOAT_EQ(r.expected, vector_device::normalized_sigmoid(r.n, r.k)) << r.n << ", " << r.k;
}

} // anonymous namespace

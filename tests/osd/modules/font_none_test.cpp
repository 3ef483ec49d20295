// The "none" font provider, and the common OS layer without a font module.
#include "osdobj_common.h"
#include "osdplaceholders.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

TEST(FontNone, OpensAndRendersNothing)
{
	std::unique_ptr<osd_module> module(FONT_NONE());
	// The cast goes from the module base to the font interface and gives null if the module lacks
	// it. Ownership stays with the unique_ptr.
	font_module *const fonts = dynamic_cast<font_module *>(module.get());
	ASSERT_NE(nullptr, fonts);
	EXPECT_STREQ("none", module->name());
	EXPECT_STREQ("uifontprovider", module->type());

	std::unique_ptr<osd_font> font = fonts->font_alloc();
	ASSERT_NE(nullptr, font);
	// An arbitrary starting value, so that finding 7 again shows the failed open left the height
	// alone.
	int height = 7;
	EXPECT_FALSE(font->open(".", "default", height));
	EXPECT_EQ(7, height);
	bitmap_argb32 bitmap;
	s32 width = 3, x = 4, y = 5;
	EXPECT_FALSE(font->get_bitmap('A', bitmap, width, x, y));
	EXPECT_EQ(3, width);
	EXPECT_FALSE(bitmap.valid());

	// The list starts with one entry, so an empty result proves that the call clears it and does
	// not merely add nothing.
	std::vector<std::pair<std::string, std::string> > families{ { "x", "y" } };
	EXPECT_FALSE(fonts->get_font_families(".", families));
	EXPECT_TRUE(families.empty());
}

// A minimal layer that can be instantiated. The test neither registers nor selects modules on it.
class font_osd : public osd_common_t
{
public:
	using osd_common_t::osd_common_t;
	void input_update() override { }
};

TEST(FontNone, CommonLayerWithoutModuleHasNoFonts)
{
	osd_options options;
	font_osd osd(options);
	EXPECT_EQ(nullptr, osd.font_alloc());
	std::vector<std::pair<std::string, std::string> > families;
	EXPECT_FALSE(osd.get_font_families(".", families));
}

} // anonymous namespace

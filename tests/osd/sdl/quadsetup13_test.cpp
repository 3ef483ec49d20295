// How the SDL2 renderer maps a quad's texture into the SDL texture its
// stepping kernels fill.
#include "blit13.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <random>

namespace {

// These tests turn a quad's texture size, corner coordinates, flags and prescale into steps, a
// start and an output size, first against worked values, then at and past the texture's edges. The
// last one also runs a copy kernel over random quads with buffers sized from the result. The
// helper sets rowpixels to the width, so rows have no padding and width times height texels are
// all there is.
render_primitive textured_quad(std::uint32_t width, std::uint32_t height, render_quad_texuv texcoords, std::uint32_t flags = 0)
{
	render_primitive prim;
	prim.type = render_primitive::QUAD;
	prim.texture.width = width;
	prim.texture.height = height;
	prim.texture.rowpixels = width;
	prim.texcoords = texcoords;
	prim.flags = flags;
	return prim;
}

// Corners run top left, top right, bottom left, bottom right.
constexpr render_quad_texuv upright = { { 0, 0 }, { 1, 0 }, { 0, 1 }, { 1, 1 } };
constexpr render_quad_texuv flipped_x = { { 1, 0 }, { 0, 0 }, { 1, 1 }, { 0, 1 } };
constexpr render_quad_texuv turned = { { 0, 1 }, { 0, 0 }, { 1, 1 }, { 1, 0 } };

TEST(QuadSetup13, StepsStartsAndSizes)
{
	struct row
	{
		const char *name;
		render_quad_texuv texcoords;
		std::uint32_t flags;
		int prescale;
		// Steps and starts count 65536 to a texel. Upright starts at 32768, the middle of the
		// first texel; swapped u starts at 39.5 texels and steps back by one. Prescale 2 halves
		// the step and the start and doubles 40 x 30 to 80 x 60. The quarter turn walks v along x,
		// so the size becomes 30 x 40.
		quad_setup_data expected;
	};
	const row rows[] = {
		{ "upright", upright, 0, 1, { 65536, 0, 0, 65536, 32768, 32768, 40, 30 } },
		{ "swapped u", flipped_x, 0, 1, { -65536, 0, 0, 65536, 40 * 65536 - 32768, 32768, 40, 30 } },
		{ "screen at prescale 2", upright, PRIMFLAG_SCREENTEX_MASK, 2, { 32768, 0, 0, 32768, 16384, 16384, 80, 60 } },
		{ "prescale ignored off screen", upright, 0, 2, { 65536, 0, 0, 65536, 32768, 32768, 40, 30 } },
		{ "quarter turn", turned, 0, 1, { 0, -65536, 65536, 0, 32768, 30 * 65536 - 32768, 30, 40 } },
	};
	for (const row &r : rows)
	{
		SCOPED_TRACE(r.name);
		quad_setup_data setup;
		setup.compute(textured_quad(40, 30, r.texcoords, r.flags), r.prescale);
		EXPECT_EQ(setup.dudx, r.expected.dudx);
		EXPECT_EQ(setup.dvdx, r.expected.dvdx);
		EXPECT_EQ(setup.dudy, r.expected.dudy);
		EXPECT_EQ(setup.dvdy, r.expected.dvdy);
		EXPECT_EQ(setup.startu, r.expected.startu);
		EXPECT_EQ(setup.startv, r.expected.startv);
		EXPECT_EQ(setup.width, r.expected.width);
		EXPECT_EQ(setup.height, r.expected.height);
	}
}

TEST(QuadSetup13, CoordinatesPastTheTextureAreBounded)
{
	// half the quad beyond the right edge keeps only the texels inside
	quad_setup_data setup;
	// u starts at texel 20 of 40, which leaves 20 columns inside.
	setup.compute(textured_quad(40, 30, { { 0.5f, 0 }, { 1.5f, 0 }, { 0.5f, 1 }, { 1.5f, 1 } }), 1);
	EXPECT_EQ(setup.width, 20);
	EXPECT_EQ(setup.height, 30);
	// starting outside draws nothing
	setup.compute(textured_quad(40, 30, { { -0.5f, 0 }, { 0.5f, 0 }, { -0.5f, 1 }, { 0.5f, 1 } }), 1);
	EXPECT_EQ(setup.width, 0);
	EXPECT_EQ(setup.height, 0);
	// 1e20 is far beyond what a fixed-point integer can hold, so it must be bounded before
	// conversion.
	setup.compute(textured_quad(40, 30, { { 1e20f, 0 }, { -1e20f, 0 }, { 0, 1 }, { 1, 1 } }), 1);
	EXPECT_EQ(setup.width, 0);
}

TEST(QuadSetup13, EverySampleStaysInsideTheTexture)
{
	// exact-size heap textures, so that the sanitizer sees any read past them
	std::mt19937 random(91);
	std::uniform_real_distribution<float> coordinate(-1.5f, 2.5f);
	std::uniform_int_distribution<int> size(1, 24), chance(0, 3);
	for (int round = 0; round < 4000; round++)
	{
		const std::uint32_t width = size(random), height = size(random);
		// One pick in four is exactly 0, 0.5, 1 or 1.5, since random floats would hardly ever land
		// on an edge.
		auto pick = [&] { return chance(random) == 0 ? float(chance(random)) / 2.0f : coordinate(random); };
		render_quad_texuv texcoords;
		texcoords.tl = { pick(), pick() };
		texcoords.tr = { pick(), pick() };
		texcoords.bl = { pick(), pick() };
		texcoords.br = texcoords.tr;
		// Gives 1, 2, 3 or 1 again, so half the rounds have no prescale.
		const int prescale = 1 + chance(random) % 3;
		const render_primitive prim = textured_quad(width, height, texcoords, chance(random) ? PRIMFLAG_SCREENTEX_MASK : 0);

		texture_info texture;
		texture.setup.compute(prim, prescale);
		// Checked before the sizes are multiplied as size_t, where a negative one would become
		// huge.
		ASSERT_GE(texture.setup.width, 0);
		ASSERT_GE(texture.setup.height, 0);
		auto texels = std::make_unique<std::uint32_t[]>(std::size_t(width) * height);
		// The extra element keeps the buffer from being empty when the size is 0.
		auto pixels = std::make_unique<std::uint32_t[]>(std::size_t(texture.setup.width) * texture.setup.height + 1);
		render_texinfo source = prim.texture;
		source.base = texels.get();
		texture.pixels = pixels.get();
		// The pitch is in bytes, four to a pixel.
		texture.pitch = texture.setup.width * 4;
		texcopy_rot_argb32_argb32.texop(&texture, &source);
	}
}

} // namespace

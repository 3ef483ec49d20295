// Graphics elements: layout decoding, pen usage and the set-up members; the
// drawing members against a slow reference written from the pixel rules and
// priority forms, over random small elements, clips, flips, scales and
// priority bitmaps; and decoding and flips against ffmpeg.
#include "emu_test_support.h"

#include "device/digfx.h"
#include "device/dipalette.h"
#include "video/drawgfx.h"

#include "drawgfx_test_support.h"
#include "fatal_error_capture.h"
#include "test_command.h"
#include "test_tempdir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <memory>
#include <random>
#include <string>
#include <vector>

using emu_test::mini_machine;
using vexo_test::quote;
using vexo_test::run;
using vexo_test::temp_dir;

namespace {
namespace element_draw {

using namespace drawgfx_test;

// The constructor names TEST_DRAW_PALETTE, so the type is declared ahead of the class and defined
// once the class is complete.
DECLARE_DEVICE_TYPE(TEST_DRAW_PALETTE, draw_palette_device)

// 512 pens with shadows, so that both destinations have their tables
class draw_palette_device : public device_t, public device_palette_interface
{
public:
	draw_palette_device(const machine_config &mconfig, const char *tag, device_t *owner, u32 clock)
		: device_t(mconfig, TEST_DRAW_PALETTE, tag, owner, clock)
		, device_palette_interface(mconfig, *this)
	{
	}

protected:
	void device_start() override { }
	// The random draws depend on this count. make_element picks bases that keep base plus all
	// groups within 512, and random_call keeps raw colours under 400, so with pens up to 63 the
	// highest index is 462.
	u32 palette_entries() const override { return 512; }
	bool palette_shadows_enabled() const override { return true; }
};

DEFINE_DEVICE_TYPE(TEST_DRAW_PALETTE, draw_palette_device, "test_draw_palette", "Test Drawing Palette")

class palette_rig
{
public:
	// Fills all 32 bits of each pen from a fixed seed, so the colours repeat from run to run and
	// the top byte is not constant. A draw that drops or forces that byte then shows up in a
	// comparison.
	palette_rig()
		: m_machine(std::make_unique<mini_machine>([] (machine_config &config, device_t &) {
			config.device_add("palette", TEST_DRAW_PALETTE, 0);
		}))
	{
		m_machine->start();
		std::mt19937 rng(7);
		for (u32 i = 0; i < palette().entries(); i++)
			palette().set_pen_color(i, rgb_t(rng()));
	}

	device_palette_interface &palette() { return m_machine->device<draw_palette_device>("palette"); }

private:
	std::unique_ptr<mini_machine> m_machine;
};

// Packed planar layouts: plane i of pixel (x, y) of code c at bit
// c * w * h * planes + (y * w + x) * planes + i.
gfx_layout packed_layout(u16 width, u16 height, u32 count, u16 planes)
{
	gfx_layout layout{};
	layout.width = width;
	layout.height = height;
	layout.count = count;
	layout.planes = planes;
	for (u32 i = 0; i < planes; i++)
		layout.plane_offset[i] = i;
	for (u32 x = 0; x < width; x++)
		layout.xoffset[x] = x * planes;
	for (u32 y = 0; y < height; y++)
		layout.yoffset[y] = y * width * planes;
	// Codes follow each other with no padding. A 5x3 code over 3 planes takes 45 bits, so code 1
	// starts at bit 45, in the middle of byte 5.
	layout.element_increment = u32(width) * height * planes;
	return layout;
}

u32 bit_at(const std::vector<u8> &source, u32 offset)
{
	// Bit 0 is the top bit of byte 0. Offset 10 is byte 1 shifted right by 5, which is mask 0x20.
	return (source[offset / 8] >> (7 - offset % 8)) & 1;
}

// Works the position out from the packing formula instead of reading the offset arrays, so it
// holds only for layouts made by packed_layout. Plane 0 is shifted in first and ends as the pen's
// top bit: plane bits 1, 0 give pen 2.
u8 packed_pen(const std::vector<u8> &source, const gfx_layout &layout, u32 code, u32 x, u32 y)
{
	u32 pen = 0;
	for (u32 i = 0; i < layout.planes; i++)
		pen = (pen << 1) | bit_at(source, code * layout.element_increment + (y * layout.width + x) * layout.planes + i);
	return u8(pen);
}


//**************************************************************************
//  Elements
//**************************************************************************

// 8x8 over two planes side by side in each byte pair
const gfx_layout two_planes =
{
	8, 8, 2, 2,
	{ 0, 1 },
	{ 0, 2, 4, 6, 8, 10, 12, 14 },
	{ 0, 16, 32, 48, 64, 80, 96, 112 },
	128, nullptr, nullptr
};

TEST(GfxElement, DecodesPlanesMostSignificantFirst)
{
	std::vector<u8> source(32, 0);
	struct row { u8 byte0; u32 xormask; int x; u8 pen; } const rows[] = {
		{ 0x80, 0, 0, 2 },      // plane 0 gives the pen's top bit
		{ 0x40, 0, 0, 1 },
		{ 0xc0, 0, 0, 3 },
		{ 0x80, 8, 4, 2 },      // xor 8: the first byte lands in the second half of the row
		{ 0x80, 8, 0, 0 },
	};
	for (const row &r : rows)
	{
		// Only byte 0 changes between rows and the rest of the source stays zero. With xor 8,
		// pixel 4 looks for bits 8 and 9 and reads bits 0 and 1 instead, so 0x80 gives pen 2
		// there, while pixel 0 reads the zero byte 1.
		source[0] = r.byte0;
		gfx_element gfx(nullptr, two_planes, source.data(), r.xormask, 1, 0);
		EXPECT_EQ(r.pen, gfx.element_pixels(0)[r.x]) << "byte " << int(r.byte0) << " xor " << r.xormask << " x " << r.x;
	}

	// xor 8 swaps bytes 0 and 1 throughout
	for (int i = 0; i < 16; i++)
		source[i] = u8(0x11 * i + 3);
	// The bytes set above are the 16 of code 0, which is why 64 pixels are compared. Swapping each
	// byte pair and then reading with xor 8 cancels out, so both elements must decode alike.
	gfx_element plain(nullptr, two_planes, source.data(), 0, 1, 0);
	std::vector<u8> swapped(source);
	for (int i = 0; i < 16; i += 2)
		std::swap(swapped[i], swapped[i + 1]);
	gfx_element xored(nullptr, two_planes, swapped.data(), 8, 1, 0);
	EXPECT_TRUE(std::equal(plain.element_pixels(0), plain.element_pixels(0) + 64, xored.element_pixels(0)));
}

TEST(GfxElement, PenUsageDirtyFlagsAndForms)
{
	std::vector<u8> source(32, 0);
	source[0] = 0xc0;                  // pen 3 at (0, 0), pen 0 elsewhere
	gfx_element gfx(nullptr, two_planes, source.data(), 0, 4, 16);
	EXPECT_TRUE(gfx.tracks_pen_usage());
	EXPECT_EQ(4U, gfx.color_depth());
	EXPECT_EQ(4U, gfx.color_granularity());
	gfx.decode(0);
	// Usage holds one bit per pen: pens 0 and 3 give 1 + 8 = 0x9.
	EXPECT_EQ(0x9U, gfx.pen_usage(0));
	EXPECT_EQ(1U, gfx.dirty_sequence());

	// a new source redecodes on the next use and keeps the sequence
	std::vector<u8> other(32, 0);
	other[0] = 0x40;
	gfx.set_source(other.data());
	// This read is the use that decodes the new source, so it comes before the usage check. Byte
	// 0x40 sets only plane 1 of the first pixel, giving pen 1 and usage 1 + 2 = 0x3.
	EXPECT_EQ(1U, gfx.element_pixels(0)[0]);
	EXPECT_EQ(0x3U, gfx.pen_usage(0));
	EXPECT_EQ(1U, gfx.dirty_sequence());

	// Six planes make 64 pens, and usage is not tracked for them, unlike the two-plane element
	// above. Two codes need 24 bytes, so the 32-byte source is enough.
	gfx_layout six = packed_layout(4, 4, 2, 6);
	gfx_element deep(nullptr, six, source.data(), 0, 1, 0);
	EXPECT_FALSE(deep.tracks_pen_usage());
	EXPECT_EQ(64U, deep.color_depth());

	std::vector<u8> pixels(8 * 3, 5);
	// This form takes ready-made pixels, 256 colours and a granularity of 16, hence 256 / 16 = 16
	// colour groups. The last check shows that it hands back the caller's own memory, so the
	// vector has to outlive the element.
	gfx_element bitmap(nullptr, pixels.data(), 8, 3, 8, 256, 0, 16);
	EXPECT_EQ(16U, bitmap.color_count());
	EXPECT_EQ(16U, bitmap.color_depth());
	EXPECT_EQ(1U, bitmap.element_count());
	EXPECT_FALSE(bitmap.tracks_pen_usage());
	EXPECT_EQ(pixels.data(), bitmap.element_pixels(0));

	// more codes: every code dirty, a buffer to match
	std::vector<u8> bigger(4 * 32, 0xff);
	gfx.set_source_and_total(bigger.data(), 4);
	EXPECT_EQ(4U, gfx.element_count());
	// Index 63 is the last pixel of the last code, so the whole enlarged range has to be decoded.
	// With every source bit set, only pen 3 occurs and the usage is 1 << 3.
	EXPECT_EQ(3U, gfx.element_pixels(3)[63]);
	EXPECT_EQ(0x8U, gfx.pen_usage(3));
}

TEST(GfxElement, RawLayoutsReadTheSourceByStrides)
{
	std::vector<u8> source(400);
	for (std::size_t i = 0; i < source.size(); i++)
		source[i] = u8(i * 7);
	gfx_layout raw{};
	raw.width = 5;
	raw.height = 4;
	raw.count = 3;
	raw.planes = 8;
	raw.plane_offset[0] = LAYOUT_RAW_MARKER;
	// In a raw layout the first y offset is the distance between rows, not the position of row 0.
	// Distances are in bits, so rows lie 16 bytes apart and codes 100 bytes apart. The furthest
	// byte read is 2 * 100 + 3 * 16 + 4 = 252.
	raw.yoffset[0] = 16 * 8;
	raw.element_increment = 100 * 8;
	gfx_element gfx(nullptr, raw, source.data(), 0, 1, 0);
	EXPECT_TRUE(gfx.is_raw());
	for (u32 c = 0; c < 3; c++)
		for (u32 y = 0; y < 4; y++)
			for (u32 x = 0; x < 5; x++)
				ASSERT_EQ(source[c * 100 + y * 16 + x], gfx.element_pixels(c)[y * gfx.row_stride() + x]) << c << " " << x << "," << y;

	// Changes the same element to 3x2 pixels, 4 codes, rows 10 bytes and codes 50 bytes apart. The
	// pixel checked below is byte 3 * 50 + 10 + 2 = 162.
	gfx.set_raw_layout(source.data(), 3, 2, 4, 10 * 8, 50 * 8);
	EXPECT_EQ(256U, gfx.color_depth());
	EXPECT_EQ(4U, gfx.element_count());
	EXPECT_EQ(source[3 * 50 + 1 * 10 + 2], gfx.element_pixels(3)[gfx.row_stride() + 2]);

	// a window inside the decoded code
	gfx.set_source_clip(1, 2, 1, 1);
	EXPECT_EQ(2U, gfx.width());
	EXPECT_EQ(source[2 * 50 + 10 + 1], gfx.element_pixels(2)[0]);
}

// A 0/255 grey picture of four 8x8 tiles side by side, packed by ffmpeg into
// bits most significant first, decodes through a one-plane layout into the
// picture's pens.
TEST(GfxElement, OnePlaneDecodeMatchesFfmpegMonob)
{
	if (!vexo_test::have_command("ffmpeg"))
		GTEST_SKIP() << "ffmpeg is not installed";
	temp_dir dir("drawgfx");
	std::mt19937 rng(11);
	std::string grey(32 * 8, '\0');
	// Only black and white are used, so packing to one bit has no intermediate greys to round or
	// dither.
	for (char &c : grey)
		c = char((rng() & 1) ? 0xff : 0);
	std::string const in = dir.write("tiles.gray", grey);
	std::string const out = dir / "tiles.monob";
	ASSERT_TRUE(run("ffmpeg -v error -y -f rawvideo -pix_fmt gray -s 32x8 -i " + quote(in) + " -f rawvideo -pix_fmt monob " + quote(out)).ok());
	std::ifstream file(out, std::ios::binary);
	std::vector<u8> bits((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
	// 32 pixels a row are 4 bytes, and 8 rows make 32. The check comes before the decode, which
	// would otherwise read past a short file.
	ASSERT_EQ(32U, bits.size());

	gfx_layout layout{};
	layout.width = 8;
	layout.height = 8;
	layout.count = 4;
	layout.planes = 1;
	for (u32 x = 0; x < 8; x++)
		layout.xoffset[x] = x;
	// The tiles share each 32-bit picture row, so rows step by 32 bits and codes by 8. Row 3 of
	// tile 2 starts at bit 2 * 8 + 3 * 32 = 112, which is byte 14.
	for (u32 y = 0; y < 8; y++)
		layout.yoffset[y] = y * 32;
	layout.element_increment = 8;
	gfx_element gfx(nullptr, layout, bits.data(), 0, 1, 0);
	for (u32 c = 0; c < 4; c++)
		for (u32 y = 0; y < 8; y++)
			for (u32 x = 0; x < 8; x++)
				ASSERT_EQ(u8(grey[y * 32 + c * 8 + x]) ? 1 : 0, gfx.element_pixels(c)[y * 8 + x]) << c << " " << x << "," << y;
}

TEST(GfxElement, DecodeDeviceHoldsElementSets)
{
	mini_machine m([] (machine_config &config, device_t &) {
		config.device_add("gfxdecode", GFXDECODE, 0);
	});
	EXPECT_STREQ("gfxdecode", GFXDECODE.shortname());
	EXPECT_STREQ("gfxdecode", GFXDECODE.fullname());
	EXPECT_TRUE(std::string(GFXDECODE.source()).ends_with("src/emu/video/drawgfx.cpp")) << GFXDECODE.source();
	auto &dev = m.device<gfxdecode_device>("gfxdecode");
	// No palette is configured for this device, so the need for one is switched off before the
	// machine starts.
	dev.set_palette_disable(true);
	m.start();
	EXPECT_EQ(nullptr, dev.gfx(0));
}

TEST(GfxElement, DecodeDeviceFinderRefusesOtherTypes)
{
	mini_machine m([] (machine_config &config, device_t &) {
		config.device_add("palette", TEST_DRAW_PALETTE, 0);
		config.device_add("gfxdecode", GFXDECODE, 0);
	});
	m.machine();
	required_device<gfxdecode_device> right(m.root(), "gfxdecode");
	EXPECT_TRUE(right.findit(false));
	EXPECT_EQ(&m.device<gfxdecode_device>("gfxdecode"), right.target());

	optional_device<gfxdecode_device> wrong(m.root(), "palette");
	// The capture begins after the matching lookup, so its text comes from the mismatched one. An
	// optional finder still reports success on a wrong type, but leaves its target null and warns
	// with the type's full name.
	osd_output_capture capture;
	EXPECT_TRUE(wrong.findit(false));
	EXPECT_EQ(nullptr, wrong.target());
	EXPECT_EQ("Device ':palette' found but is of incorrect type (actual type is Test Drawing Palette)\n", capture.text(OSD_OUTPUT_CHANNEL_WARNING));
}


//**************************************************************************
//  Drawing against the reference
//**************************************************************************

enum class op { opaque, transpen, transpen_raw, transmask, transtable, alpha, additive, alphastore, alphatable };
// Must keep the order of op, since describe indexes it by the enum value. The order of op matters
// too: random_call draws from the first five for 16-bit bitmaps, and the last four are for rgb32
// only.
const char *const op_names[] = { "opaque", "transpen", "transpen_raw", "transmask", "transtable", "alpha", "additive", "alphastore", "alphatable" };

// One drawing call with everything needed to repeat it. Scales are 16.16 fixed point with 0x10000
// as unit size, the clip's edges are inclusive, and x and y may be negative. A negative fixed
// means that the per-pen alpha table is used.
struct draw_call
{
	op what;
	bool prio;
	bool zoom;
	u32 code, color;
	int flipx, flipy;
	s32 x, y;
	u32 scalex = 0x10000, scaley = 0x10000;
	u32 pen = 0;           // transparent pen or mask
	u8 alpha = 0;
	s32 fixed = -1;
	rectangle clip{ 0, 23, 0, 19 };
	u32 pmask = 0;
};

std::string describe(const draw_call &c)
{
	// Widening to s64 lets signed and unsigned fields share one list and prints alpha as a number
	// instead of a character. The values appear in the order written here.
	return testing::PrintToString(std::vector<s64>{ c.code, c.color, c.flipx, c.flipy, c.x, c.y, c.scalex, c.scaley, c.pen, c.alpha, c.fixed,
			c.clip.min_x, c.clip.max_x, c.clip.min_y, c.clip.max_y, c.pmask }) + " " + op_names[int(c.what)] + (c.prio ? " prio" : "") + (c.zoom ? " zoom" : "");
}

struct tables
{
	u8 modes[256];
	u8 alphas[256];
};

template <typename Bitmap>
void call(gfx_element &gfx, Bitmap &dest, bitmap_ind8 &pri, const draw_call &c, const tables &t)
{
	constexpr bool rgb = std::is_same_v<Bitmap, bitmap_rgb32>;
	const rectangle &r = c.clip;
#define ARGS dest, r, c.code, c.color, c.flipx, c.flipy, c.x, c.y
// Builds the member name from the zoom and prio flags, so each operation is written once for its
// four forms. The scales come before the priority bitmap and mask, and the operation's own
// arguments come last. __VA_OPT__ drops the comma when there are none, as for opaque.
#define FORMS(name, ...) \
	if (!c.zoom && !c.prio) gfx.name(ARGS __VA_OPT__(,) __VA_ARGS__); \
	else if (c.zoom && !c.prio) gfx.zoom_##name(ARGS, c.scalex, c.scaley __VA_OPT__(,) __VA_ARGS__); \
	else if (!c.zoom) gfx.prio_##name(ARGS, pri, c.pmask __VA_OPT__(,) __VA_ARGS__); \
	else gfx.prio_zoom_##name(ARGS, c.scalex, c.scaley, pri, c.pmask __VA_OPT__(,) __VA_ARGS__);
	switch (c.what)
	{
	case op::opaque: FORMS(opaque) break;
	case op::transpen: FORMS(transpen, c.pen) break;
	case op::transpen_raw: FORMS(transpen_raw, c.pen) break;
	case op::transmask: FORMS(transmask, c.pen) break;
	case op::transtable: FORMS(transtable, t.modes) break;
	default:
		// The operations below are compiled for rgb32 destinations only. A plain if would still
		// instantiate these calls for bitmap_ind16.
		if constexpr (rgb)
		{
			switch (c.what)
			{
			case op::alpha: FORMS(alpha, c.pen, c.alpha) break;
			// Additive is called only in its priority forms, so random_call forces prio for it.
			// The two alpha table operations are called without zoom or priority, and random_call
			// clears both flags for them.
			case op::additive:
				if (c.zoom)
					gfx.prio_zoom_transpen_additive(ARGS, c.scalex, c.scaley, pri, c.pmask, c.pen);
				else
					gfx.prio_transpen_additive(ARGS, pri, c.pmask, c.pen);
				break;
			case op::alphastore: gfx.alphastore(ARGS, c.fixed, t.alphas); break;
			case op::alphatable: gfx.alphatable(ARGS, c.fixed, t.alphas); break;
			default: break;
			}
		}
		break;
	}
#undef FORMS
#undef ARGS
}

u32 ref_blend(u32 s, u32 d, u32 a)
{
	u32 out = 0;
	// Covers the three colour bytes only, so the top byte of the result is 0. Weights are a and
	// 256 - a: 0xff over 0 at 128 gives 255 * 128 >> 8 = 0x7f. At 255 a full channel over black
	// reaches only 254, so alpha 0xff is not a plain copy here.
	for (int shift : { 16, 8, 0 })
		out |= ((((s >> shift) & 0xff) * a + ((d >> shift) & 0xff) * (256 - a)) >> 8) << shift;
	return out;
}

u32 ref_add(u32 s, u32 d)
{
	u32 out = 0;
	// Each channel stops at 255 without carrying into the next: 0xc0 + 0x80 gives 0xff. The top
	// byte is 0 here as well.
	for (int shift : { 16, 8, 0 })
		out |= std::min<u32>(((s >> shift) & 0xff) + ((d >> shift) & 0xff), 255) << shift;
	return out;
}

// The picture a call must leave, pixel by pixel from the rules.
template <typename Bitmap>
void reference(gfx_element &gfx, const std::vector<u8> &source, const gfx_layout &layout, Bitmap &dest, bitmap_ind8 &pri, draw_call c, const tables &t)
{
	using pixel_t = typename Bitmap::pixel_t;
	constexpr bool rgb = std::is_same_v<Bitmap, bitmap_rgb32>;
	const pen_t *const pens = gfx.palette()->pens();
	const pen_t *const shadows = gfx.palette()->shadow_table();

	// the rules that change the operation
	if (c.what == op::alphatable && c.fixed >= 0)
	{
		// A fixed alpha replaces the table, and only its low byte counts: 0x1c0 blends at 0xc0.
		// This comes before the alpha test below, so that a fixed 0xff goes on to become transpen.
		// c is a copy, so the call under test still gets the original arguments.
		c.what = op::alpha;
		c.pen = 0;
		c.alpha = u8(c.fixed);
	}
	if (c.what == op::alphastore && c.fixed == 0xff)
	{
		// With exactly 0xff the pen's own top byte is written, not 0xff.
		c.what = op::transpen;
		c.pen = 0;
	}
	if (c.what == op::alpha && c.alpha == 0xff)
		c.what = op::transpen;

	u32 const w = layout.width, h = layout.height;
	bool const unit = !c.zoom || (c.scalex == 0x10000 && c.scaley == 0x10000);
	// The drawn size is rounded to nearest: width 5 at 0x18000 is 7.5 and becomes 8. Width 16 at
	// 0x7ff gives 0xfff0 >> 16 = 0 and draws nothing, while 0x800 just reaches 1.
	u32 const dw = unit ? w : (c.scalex * w + 0x8000) >> 16;
	u32 const dh = unit ? h : (c.scaley * h + 0x8000) >> 16;
	if (!dw || !dh)
		return;
	// The step is truncated, which decides where columns repeat. For 16 columns over 24 it is
	// 0xaaaa, so destination column 3 reads source column 1, not 2. Truncation also keeps the last
	// product below w << 16, inside the element.
	u32 const dx = (w << 16) / dw, dy = (h << 16) / dh;
	u32 const code = c.code % layout.count;
	// transpen_raw uses the colour as a direct pen offset, with no colour base, granularity or
	// wrapping. The others wrap the colour by the group count.
	u32 const base = (c.what == op::transpen_raw) ? c.color : gfx.color_base() + gfx.color_granularity() * (c.color % gfx.color_count());

	for (s32 y = c.clip.min_y; y <= c.clip.max_y; y++)
		for (s32 x = c.clip.min_x; x <= c.clip.max_x; x++)
		{
			s64 const i = s64(x) - c.x, j = s64(y) - c.y;
			if (i < 0 || j < 0 || i >= dw || j >= dh)
				continue;
			// Flipping mirrors the destination position before scaling. At half size, 16 columns
			// become 8, and the first flipped column is 7 * 2 = 14, not 15.
			u32 const ii = c.flipx ? dw - 1 - u32(i) : u32(i);
			u32 const jj = c.flipy ? dh - 1 - u32(j) : u32(j);
			u32 const col = unit ? ii : (ii * dx) >> 16;
			u32 const row = unit ? jj : (jj * dy) >> 16;
			u8 const p = packed_pen(source, layout, code, col, row);
			pixel_t &d = dest.pix(y, x);
			u8 &q = pri.pix(y, x);
			auto const value = [&] () -> pixel_t { return rgb ? pixel_t(pens[base + p]) : pixel_t(base + p); };

			bool skip = false, shadow = false;
			pixel_t out = d;
			switch (c.what)
			{
			case op::opaque: out = value(); break;
			case op::transpen: skip = p == c.pen; out = value(); break;
			case op::transpen_raw: skip = p == c.pen; out = pixel_t(base + p); break;
			// The mask has 32 bits, so higher pens wrap round: pen 40 tests bit 8.
			case op::transmask: skip = (c.pen >> (p % 32)) & 1; out = value(); break;
			case op::transtable:
				skip = t.modes[p] == TRANSTABLE_SKIP;
				// This is true for skipped pens too, but they leave the loop before shadow is used
				// for priority.
				shadow = t.modes[p] != TRANSTABLE_SOURCE;
				// A shadow depends on the destination, not the pen. Rgb pixels are cut to five
				// bits a channel to form the table index, so 0xff8000 gives 31 << 10 | 16 << 5 =
				// 0x7e00. Indexed pixels look themselves up directly.
				if (!shadow)
					out = value();
				else if constexpr (rgb)
					out = shadows[((d >> 19) & 0x1f) << 10 | ((d >> 11) & 0x1f) << 5 | ((d >> 3) & 0x1f)];
				else
					out = pixel_t(shadows[d]);
				break;
			case op::alpha: skip = p == c.pen; out = pixel_t(ref_blend(pens[base + p], d, c.alpha)); break;
			case op::additive: skip = p == c.pen; out = pixel_t(ref_add(pens[base + p], d)); break;
			case op::alphastore: skip = p == 0; out = pixel_t(((c.fixed < 0) ? t.alphas[p] : u32(c.fixed & 0xff)) << 24 | (pens[base + p] & 0xffffff)); break;
			case op::alphatable: skip = p == 0; out = pixel_t(ref_blend(pens[base + p], d, t.alphas[p])); break;
			}
			if (skip)
				continue;
			// The pixel's low five bits pick a mask bit. Bit 31 is forced on, so priority 31 hides
			// a draw whatever mask is passed.
			bool const behind = (c.pmask | 0x80000000U) >> (q & 31) & 1;
			if (!c.prio || c.what == op::alphastore || c.what == op::alphatable)
				d = out;
			else if (shadow)
			{
				// Bit 0x80 marks a pixel as shadowed, so a second shadow leaves it alone. It lies
				// outside the low five bits, so the priority seen by later draws is unchanged. A
				// hidden shadow sets no mark.
				if (!(q & 0x80) && !behind)
				{
					d = out;
					q |= 0x80;
				}
			}
			else
			{
				if (!behind)
					d = out;
				// A solid pixel claims its place even when it is hidden, so elements drawn later
				// cannot show through there.
				q = 31;
			}
		}
}

// The element reads from source, so the two travel together. Moving the vector keeps its buffer at
// the same address, and gfx, declared last, is destroyed first.
struct random_element
{
	gfx_layout layout;
	std::vector<u8> source;
	std::unique_ptr<gfx_element> gfx;
};

random_element make_element(std::mt19937 &rng, device_palette_interface &palette)
{
	random_element e;
	u16 const planes = u16(1 + rng() % 6);
	e.layout = packed_layout(u16(1 + rng() % 10), u16(1 + rng() % 10), 1 + rng() % 6, planes);
	// The size in bits is rounded up to whole bytes: three codes of 45 bits are 135 bits and take
	// 17 bytes.
	e.source.resize((e.layout.element_increment * e.layout.count + 7) / 8);
	for (u8 &b : e.source)
		b = u8(rng());
	// a wholly transparent code and a wholly opaque one for the pen usage shortcuts
	u32 const bytes = e.layout.element_increment / 8;
	// Needs more than two codes so that at least one stays random, and at least one whole byte per
	// code to fill.
	if (e.layout.count > 2 && bytes)
	{
		std::fill_n(e.source.begin(), bytes, u8(0));
		std::fill_n(e.source.begin() + bytes, bytes, u8(0xff));
	}
	u32 const depth = 1U << planes;
	u32 const groups = 1 + rng() % 4;
	// At most 64 pens by 4 groups are used, and the base is limited so that the last pen is no
	// higher than 511.
	e.gfx = std::make_unique<gfx_element>(&palette, e.layout, e.source.data(), 0, groups, u32(rng() % (512 - depth * groups + 1)));
	return e;
}

draw_call random_call(std::mt19937 &rng, bool rgb)
{
	draw_call c{};
	int const ops = rgb ? 9 : 5;
	c.what = op(rng() % ops);
	c.prio = (c.what != op::alphastore && c.what != op::alphatable) && (rng() & 1);
	if (c.what == op::additive)
		c.prio = true;
	c.zoom = (c.what != op::alphastore && c.what != op::alphatable) && (rng() & 1);
	// Codes and colours go past the element's counts, six codes and four groups at most, so
	// wrapping is exercised. Flips of 0 to 2 check that any nonzero value flips.
	c.code = rng() % 20;
	c.color = rng() % 40;
	if (c.what == op::transpen_raw)
		c.color = rng() % 400;
	c.flipx = int(rng() % 3);
	c.flipy = int(rng() % 3);
	c.x = s32(rng() % 40) - 12;
	c.y = s32(rng() % 34) - 10;
	static const u32 scales[] = { 0x10000, 0x8000, 0x18000, 0x7ff, 0x800, 0x20000, 0x10000 };
	c.scalex = (rng() & 1) ? scales[rng() % 7] : 0x400 + rng() % 0x30000;
	c.scaley = (rng() & 1) ? scales[rng() % 7] : 0x400 + rng() % 0x30000;
	// 40 and 300 cannot occur in shallower elements, and 300 does not even fit in a byte. One
	// transmask draw in four uses mask 0, which makes every pen solid.
	static const u32 pens[] = { 0, 1, 3, 15, 31, 40, 300 };
	c.pen = (c.what == op::transmask) ? ((rng() & 3) ? rng() : 0) : pens[rng() % 7];
	c.alpha = (rng() & 3) ? u8(rng()) : 0xff;
	static const s32 fixed[] = { -1, -5, 0, 0x80, 0xff, 0x1c0 };
	c.fixed = fixed[rng() % 6];
	s32 const x0 = s32(rng() % 24), y0 = s32(rng() % 20);
	// The right edge runs from x0 - 1, an empty clip, up to 24, and the bottom edge up to 20. The
	// last column and row of the 26x22 bitmaps are therefore never inside a clip.
	c.clip = rectangle(x0, x0 + s32(rng() % (26 - x0)) - 1, y0, y0 + s32(rng() % (22 - y0)) - 1);
	c.pmask = rng();
	return c;
}

template <typename Bitmap>
void run_against_reference(u32 seed, int calls)
{
	palette_rig rig;
	// The fixed seed makes a failing call number repeatable. Adding or reordering random draws in
	// the helpers changes all the cases that follow.
	std::mt19937 rng(seed);
	tables t;
	for (int i = 0; i < 256; i++)
	{
		t.modes[i] = u8(rng() % 8);
		t.alphas[i] = u8(rng());
	}
	constexpr bool rgb = std::is_same_v<Bitmap, bitmap_rgb32>;
	for (int n = 0; n < calls; n++)
	{
		random_element e = make_element(rng, rig.palette());
		draw_call const c = random_call(rng, rgb);
		// a bitmap wider than the clip can reach, to catch writes outside it
		random_targets<Bitmap> bitmaps(26, 22, rng, rgb ? 0xffffffff : 0x7fff);
		// The reference draws into the expected pair and the call under test into the other, so
		// each pair has to start out alike. Whole bitmaps are then compared, which also shows
		// stray writes outside the clip.
		auto &[dest, expected, pri, expected_pri] = bitmaps;
		reference(*e.gfx, e.source, e.layout, expected, expected_pri, c, t);
		call(*e.gfx, dest, pri, c, t);
		ASSERT_TRUE(same(expected, dest)) << "call " << n << ": " << describe(c) << " element " << e.layout.width << "x" << e.layout.height << "x" << e.layout.planes;
		ASSERT_TRUE(same(expected_pri, pri)) << "priority, call " << n << ": " << describe(c);
	}
}

TEST(GfxDraw, Ind16MatchesTheReference) { run_against_reference<bitmap_ind16>(1, 4000); }
TEST(GfxDraw, Rgb32MatchesTheReference) { run_against_reference<bitmap_rgb32>(2, 6000); }

// One 16x1 or 8x1 element whose pens are its column numbers; what the rows
// of each case say which columns land where.
struct column_case
{
	const char *name;
	u16 width;
	u32 scale;
	int flipx;
	s32 offset;             // destination x relative to the clip's left edge
	std::vector<int> columns; // source columns from the clip's left edge; -1 not drawn
};

TEST(GfxDraw, ColumnsLandAsTheRulesSay)
{
	std::vector<int> scaled15 = { 0, 0, 1, 1, 2, 3, 3, 4, 5, 5, 6, 7, 7, 8, 9, 9, 10, 11, 11, 12, 13, 13, 14, 15 };
	std::vector<int> flipped15(scaled15.rbegin(), scaled15.rend());
	// An offset of -3 puts source column 3 on the clip's left edge, or 7 - 3 = 4 when flipped. At
	// double size, destination column 3 reads source 3 / 2 = 1, so that row begins with a single
	// 1.
	column_case const cases[] = {
		{ "unscaled at min_x - 3", 8, 0x10000, 0, -3, { 3, 4, 5, 6, 7, -1 } },
		{ "unscaled at min_x - 3, flipped", 8, 0x10000, 1, -3, { 4, 3, 2, 1, 0, -1 } },
		{ "last column at min_x", 8, 0x10000, 0, -7, { 7, -1 } },
		{ "half", 16, 0x8000, 0, 0, { 0, 2, 4, 6, 8, 10, 12, 14, -1 } },
		{ "half, flipped", 16, 0x8000, 1, 0, { 14, 12, 10, 8, 6, 4, 2, 0, -1 } },
		{ "one and a half", 16, 0x18000, 0, 0, scaled15 },
		{ "one and a half, flipped", 16, 0x18000, 1, 0, flipped15 },
		{ "0x7ff", 16, 0x7ff, 0, 0, { -1 } },
		{ "0x800", 16, 0x800, 0, 0, { 0, -1 } },
		{ "double at min_x - 3", 8, 0x20000, 0, -3, { 1, 2, 2, 3, 3, 4, 4, 5 } },
	};
	for (const column_case &c : cases)
	{
		SCOPED_TRACE(c.name);
		std::vector<u8> source(16);
		for (u8 i = 0; i < 16; i++)
			source[i] = i;
		// Base 0 and colour 0 make the written value equal to the column number, so 0xffff can
		// stand for an untouched pixel.
		gfx_element gfx(nullptr, source.data(), c.width, 1, 16, 256, 0, 256);
		bitmap_ind16 dest(64, 2);
		fill_all(dest, 0xffff);
		rectangle const clip(10, 63, 0, 1);
		gfx.zoom_opaque(dest, clip, 0, 0, c.flipx, 0, clip.min_x + c.offset, 0, c.scale, 0x10000);
		for (std::size_t i = 0; i < c.columns.size(); i++)
			EXPECT_EQ((c.columns[i] < 0) ? 0xffff : c.columns[i], dest.pix(0, clip.min_x + s32(i))) << "column " << i;
		// The pixel just left of the clip must stay untouched even when the element starts before
		// it.
		EXPECT_EQ(0xffff, dest.pix(0, clip.min_x - 1));
	}
}

TEST(GfxDraw, CodesColoursAndShortcuts)
{
	palette_rig rig;
	std::vector<u8> source(8 * 16 * 2, 0);
	gfx_layout layout = packed_layout(4, 4, 8, 2);   // 4 bytes a code
	for (int i = 0; i < 4; i++)
		source[2 * 4 + i] = 0x1b;                    // code 2: pens 0, 1, 2, 3 in every row
	gfx_element gfx(&rig.palette(), layout, source.data(), 0, 16, 0);
	bitmap_ind16 dest(8, 8);
	fill_all(dest, 0xffff);
	rectangle const all(0, 7, 0, 7);
	// Both arguments wrap: code 10 % 8 = 2 and colour 17 % 16 = 1. Groups are 4 pens apart, so pen
	// 3 is written as 4 + 3 = 7.
	gfx.opaque(dest, all, 10, 17, 0, 0, 0, 0);
	EXPECT_EQ(4 + 3, dest.pix(0, 3));                // code 2 in group 1

	// wholly transparent code 0: nothing drawn, yet decoded
	fill_all(dest, 0xffff);
	// Setting the source again makes the codes dirty, so the draw has to decode code 0 before it
	// can know that nothing in it is visible.
	gfx.set_source(source.data());
	gfx.transpen(dest, all, 0, 0, 0, 0, 0, 0, 0);
	EXPECT_EQ(0xffff, dest.pix(0, 0));
	EXPECT_EQ(0x1U, gfx.pen_usage(0));

	// pens that cannot occur leave everything drawn
	for (u32 pen : { 40U, 300U })
	{
		fill_all(dest, 0xffff);
		// Code 0 holds only pen 0, so with another transparent pen the whole tile is written with
		// 0.
		gfx.transpen(dest, all, 0, 0, 0, 0, 0, 0, pen);
		EXPECT_EQ(0, dest.pix(3, 3)) << pen;
	}

	// alpha 255 is transpen: the pen colour whole, top byte too
	bitmap_rgb32 rgb(8, 8), other(8, 8);
	rig.palette().set_pen_color(3, rgb_t(0x123456ff));
	fill_all(rgb, 0);
	fill_all(other, 0);
	gfx.alpha(rgb, all, 2, 0, 0, 0, 0, 0, 0, 0xff);
	gfx.transpen(other, all, 2, 0, 0, 0, 0, 0, 0);
	EXPECT_TRUE(same(rgb, other));
	EXPECT_EQ(rig.palette().pens()[3], rgb.pix(0, 3));
	rig.palette().set_pen_color(3, rgb_t(0x000000ff));
	fill_all(rgb, 0);
	gfx.alpha(rgb, all, 2, 0, 0, 0, 0, 0, 0, 0xff);
	// A blend at 255 over black would leave 254 here, so 0xff shows that the colour was copied,
	// not blended.
	EXPECT_EQ(0xffU, rgb.pix(0, 3) & 0xff);
}

// The pixel rules with known values.
TEST(GfxDraw, PixelOperationValues)
{
	palette_rig rig;
	auto &palette = rig.palette();
	std::vector<u8> source(16, 0);
	source[0] = 0xc0;                                // a 1x1 two-plane code of pen 3
	gfx_layout layout = packed_layout(1, 1, 1, 2);
	gfx_element gfx(&palette, layout, source.data(), 0, 1, 0);
	bitmap_rgb32 dest(1, 1);
	rectangle const clip(0, 0, 0, 0);
	u8 alphas[256] = {};
	alphas[3] = 0x40;

	// A what of 0 or more is the alpha value, -1 is additive, -2 alphastore from the table and -3
	// alphastore with a fixed value. In the blend row, green is 0x80 * 128 >> 8 = 0x40, and red
	// and blue are 0x7f.
	struct value_case { const char *name; u32 pen; u32 dest; int what; u32 expected; } const cases[] = {
		{ "alpha 0", 0xaaff8000, 0xee123456, 0, 0x00123456 },
		{ "blend at 128", 0xffff8000, 0x000000ff, 128, 0x007f407f },
		{ "additive", 0xffc08010, 0x00806020, -1, 0x00ffe030 },
		{ "alphastore from the table", 0xff112233, 0, -2, 0x40112233 },
		{ "alphastore fixed 0x1c0", 0xff112233, 0, -3, 0xc0112233 },
	};
	bitmap_ind8 pri(1, 1);
	for (const value_case &c : cases)
	{
		palette.set_pen_color(3, rgb_t(c.pen));
		ASSERT_EQ(c.pen, palette.pens()[3]) << "the pens are the colours as set";
		dest.pix(0, 0) = c.dest;
		pri.pix(0, 0) = 0;
		if (c.what >= 0)
			gfx.alpha(dest, clip, 0, 0, 0, 0, 0, 0, 0, u8(c.what));
		else if (c.what == -1)
			gfx.prio_transpen_additive(dest, clip, 0, 0, 0, 0, 0, 0, pri, 0, 0);
		else
			gfx.alphastore(dest, clip, 0, 0, 0, 0, 0, 0, (c.what == -2) ? -1 : 0x1c0, alphas);
		EXPECT_EQ(c.expected, dest.pix(0, 0)) << c.name;
	}
}

// The priority rows of the rules, each over one pixel.
TEST(GfxDraw, PriorityValues)
{
	palette_rig rig;
	std::vector<u8> source(16, 0);
	source[0] = 0x40;                                // pen 1
	gfx_element gfx(&rig.palette(), packed_layout(1, 1, 1, 2), source.data(), 0, 1, 0);
	u8 modes[256] = {};
	modes[1] = 7;                                    // any code but 0 and 1 shadows
	bitmap_ind16 dest(1, 1);
	bitmap_ind8 pri(1, 1);
	rectangle const clip(0, 0, 0, 0);
	// Gives the starting pixel 0x100 a known shadow, so a shadowed result differs from both the
	// untouched value and pen 1.
	rig.palette().shadow_table()[0x100] = 0x1234;
	u16 const shadowed = 0x1234;

	// Mask 4 has bit 2 set, so it hides over priority 2 but not over 1. 0x85 is priority 5 with
	// the shadow mark already set. A hidden solid pixel still leaves 31, while a hidden shadow
	// leaves the priority as it was.
	struct prio_case { const char *name; bool shadow; u32 pmask; u8 before; bool written; u8 after; } const cases[] = {
		{ "31 hides", false, 0, 31, false, 31 },
		{ "63 hides and becomes 31", false, 0, 63, false, 31 },
		{ "mask 4 over 2", false, 0x4, 2, false, 31 },
		{ "mask 4 over 1", false, 0x4, 1, true, 31 },
		{ "shadow over 0x85", true, 0, 0x85, false, 0x85 },
		{ "shadow over 5", true, 0, 5, true, 0x85 },
		{ "shadow behind mask 0x20", true, 0x20, 5, false, 5 },
	};
	for (const prio_case &c : cases)
	{
		dest.pix(0, 0) = 0x100;
		pri.pix(0, 0) = c.before;
		if (c.shadow)
			gfx.prio_transtable(dest, clip, 0, 0, 0, 0, 0, 0, pri, c.pmask, modes);
		else
			gfx.prio_opaque(dest, clip, 0, 0, 0, 0, 0, 0, pri, c.pmask);
		EXPECT_EQ(c.written ? (c.shadow ? shadowed : 1) : 0x100, dest.pix(0, 0)) << c.name;
		EXPECT_EQ(c.after, pri.pix(0, 0)) << c.name;
	}
}

// Unit-scale draws of a tile, flipped each way, are ffmpeg's flips of the
// unflipped draw, as raw 16-bit grey.
TEST(GfxDraw, FlipsMatchFfmpeg)
{
	if (!vexo_test::have_command("ffmpeg"))
		GTEST_SKIP() << "ffmpeg is not installed";
	std::mt19937 rng(5);
	gfx_layout const layout = packed_layout(13, 9, 1, 5);
	std::vector<u8> source((13 * 9 * 5 + 7) / 8);
	for (u8 &b : source)
		b = u8(rng());
	// The base puts pens at 0x1230 to 0x124f, so both bytes of each 16-bit sample carry data.
	gfx_element gfx(nullptr, layout, source.data(), 0, 1, 0x1230);
	temp_dir dir("drawgfx");
	auto const draw = [&] (int flipx, int flipy) {
		bitmap_ind16 dest(13, 9);
		gfx.opaque(dest, rectangle(0, 12, 0, 8), 0, 0, flipx, flipy, 0, 0);
		std::string bytes;
		for (s32 y = 0; y < 9; y++)
			for (s32 x = 0; x < 13; x++)
			{
				// The low byte goes first whatever the host's byte order, to match gray16le.
				bytes += char(dest.pix(y, x) & 0xff);
				bytes += char(dest.pix(y, x) >> 8);
			}
		return bytes;
	};
	// ffmpeg is given only the unflipped draw, so its output is independent of the flip code being
	// tested.
	std::string const plain = dir.write("plain.gray16", draw(0, 0));
	struct flip_case { const char *filter; int flipx, flipy; } const cases[] = {
		{ "hflip", 1, 0 }, { "vflip", 0, 1 }, { "hflip,vflip", 1, 1 },
	};
	for (const flip_case &c : cases)
	{
		std::string const out = dir / "flipped.gray16";
		ASSERT_TRUE(run(std::string("ffmpeg -v error -y -f rawvideo -pix_fmt gray16le -s 13x9 -i ") + quote(plain) + " -vf " + c.filter
				+ " -f rawvideo -pix_fmt gray16le " + quote(out)).ok());
		std::ifstream file(out, std::ios::binary);
		std::string const expected((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
		EXPECT_EQ(expected, draw(c.flipx, c.flipy)) << c.filter;
	}
}

} // namespace element_draw
} // anonymous namespace

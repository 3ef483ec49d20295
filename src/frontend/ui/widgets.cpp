/*
 * Builds the shared menu textures once, when the manager is constructed, and frees them through
 * the render manager. The two highlights are painted into small bitmaps that the manager keeps
 * next to their textures. The arrow has no stored bitmap: render_triangle is handed over as a
 * callback and paints it on request.
 */
#include "ui/widgets.h"

#include "machine/machine.h"
#include "render/render.h"

#include <algorithm>

namespace ui {

namespace {

constexpr int HILIGHT_WIDTH = 256;
constexpr int HILIGHT_RAMP = 25;        // pixels of fade at each end
constexpr int HILIGHT_MAIN_HEIGHT = 128;

// integer ceiling of a non-negative quotient
constexpr int ceil_div(int numerator, int denominator)
{
	// Rounds up: 130 over 128 gives (130 + 127) / 128 = 2.
	return (numerator + denominator - 1) / denominator;
}

} // anonymous namespace

void texture_deleter::operator()(render_texture *texture) const
{
	// A default-constructed deleter has no manager and frees nothing.
	if (m_manager && texture)
		m_manager->texture_free(texture);
}

widgets_manager::widgets_manager(running_machine &machine)
	: m_hilight_bitmap(std::make_unique<bitmap_argb32>(HILIGHT_WIDTH, 1))
	, m_hilight_main_bitmap(std::make_unique<bitmap_argb32>(1, HILIGHT_MAIN_HEIGHT))
{
	render_manager &render = machine.render();
	const texture_deleter deleter(render);

	for (int x = 0; x < HILIGHT_WIDTH; ++x)
	{
		// Opaque in the middle, clear at the outer edges: columns 10 and 245 both get 10 * 255 /
		// 25 = 102.
		int alpha = 0xff;
		if (x < HILIGHT_RAMP)
			alpha = x * 0xff / HILIGHT_RAMP;
		else if (x >= HILIGHT_WIDTH - HILIGHT_RAMP + 1)
			alpha = (HILIGHT_WIDTH - 1 - x) * 0xff / HILIGHT_RAMP;
		m_hilight_bitmap->pix(0, x) = rgb_t(u8(alpha), 0xff, 0xff, 0xff);
	}
	m_hilight_texture = texture_ptr(render.texture_alloc(), deleter);
	m_hilight_texture->set_bitmap(*m_hilight_bitmap, m_hilight_bitmap->cliprect(), TEXFORMAT_ARGB32);

	// Fades from green 169 and blue 255 on row 0 to 40 and 130 on row 127.
	for (int y = 0; y < HILIGHT_MAIN_HEIGHT; ++y)
	{
		const int g = 169 - ceil_div(130 * y, HILIGHT_MAIN_HEIGHT);
		const int b = 255 - ceil_div(125 * y, HILIGHT_MAIN_HEIGHT);
		m_hilight_main_bitmap->pix(y, 0) = rgb_t(0xff, 0, u8(g), u8(b));
	}
	m_hilight_main_texture = texture_ptr(render.texture_alloc(), deleter);
	m_hilight_main_texture->set_bitmap(*m_hilight_main_bitmap, m_hilight_main_bitmap->cliprect(), TEXFORMAT_ARGB32);

	m_arrow_texture = texture_ptr(render.texture_alloc(&widgets_manager::render_triangle), deleter);
}

void widgets_manager::render_triangle(bitmap_argb32 &dest, bitmap_argb32 &, const rectangle &, void *)
{
	dest.fill(0, dest.cliprect());
	const int width = dest.width();
	const int height = dest.height();
	if (width <= 0 || height <= 0)
		return;
	const int half = width / 2;

	for (int y = 0; y < height; ++y)
	{
		// Widths count 255 per pixel, so the remainder becomes edge alpha. At 32 x 32 the top row
		// gets 255, one full pixel; row 31 gets 7665: the centre, 14 full pairs and a last pair at
		// alpha 135.
		int linewidth = (height / 2 + y * (half - 1)) * 510 / height;
		// small arrows get whole pixels and an odd width, without antialiasing
		if (height < 12)
		{
			int pixels = (linewidth + 254) / 255;
			if ((pixels & 1) == 0)
				++pixels;
			linewidth = pixels * 255;
		}

		u32 *const row = &dest.pix(y, 0);
		const int centre = std::min(255, linewidth);
		row[half] = rgb_t(u8(centre), 0xff, 0xff, 0xff);
		linewidth -= centre;
		for (int k = 1; linewidth > 0 && half - k >= 0 && half + k < width; ++k)
		{
			const int used = std::min(510, linewidth);
			const rgb_t pixel(u8(used / 2), 0xff, 0xff, 0xff);
			row[half - k] = pixel;
			row[half + k] = pixel;
			linewidth -= used;
			if (used < 510)
				break;
		}
	}
}

} // namespace ui

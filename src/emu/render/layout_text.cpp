// Layout components that draw text through the layout font: texts,
// counters and reels (whose symbols may also be pictures).
#include "layout_components.h"

#include "machine/emuopts.h"
#include "machine/fileio.h"
#include "machine/machine.h"
#include "rendfont.h"
#include "rendutil.h"

#include "unicode.h"
#include "xmlfile.h"

#include <algorithm>
#include <cmath>
#include <cstring>

using emu::render::detail::layout_syntax_error;

namespace {

// text squeezed this far is drawn as it is rather than narrowed for ever
constexpr float MIN_TEXT_ASPECT = 1.0e-4f;
// widths past any counter's digits, so that a damaged layout cannot ask for gigabytes
constexpr int MAX_COUNTER_DIGITS = 64;

// float pixel positions to integers, NaNs and infinities clamped first
s32 truncate_pixel(float value)
{
	if (std::isnan(value))
		return 0;
	return s32(std::clamp(value, -1.0e8f, 1.0e8f));
}

// the text colour as bytes, not premultiplied
struct text_colour
{
	explicit text_colour(const render_color &c) : r(u32(c.r * 255.0f)), g(u32(c.g * 255.0f)), b(u32(c.b * 255.0f)), a(u32(c.a * 255.0f)) { }

	void blend(u32 &pixel, u32 glyph) const
	{
		// Only the glyph's alpha is read. Adding 1 to s lets full coverage keep the whole alpha: a
		// = 255 and s = 255 give 255 * 256 >> 8 = 255, and s = 127 gives 127.
		u32 const s = glyph >> 24;
		if (!s)
			return;
		u32 const t = (a * (s + 1)) >> 8;
		u32 const d = pixel;
		// The two weights add up to 256, which the shift divides out: white at t = 127 over black
		// gives 255 * 127 >> 8 = 126.
		u32 const nr = (r * t + ((d >> 16) & 0xff) * (256 - t)) >> 8;
		u32 const ng = (g * t + ((d >> 8) & 0xff) * (256 - t)) >> 8;
		u32 const nb = (b * t + (d & 0xff) * (256 - t)) >> 8;
		pixel = 0xff000000 | ((nr & 0xff) << 16) | ((ng & 0xff) << 8) | (nb & 0xff);
	}

	u32 r, g, b, a;
};

// The scratch bitmap starts clear and each glyph's cell is cleared after
// use, so that a glyph the font leaves undrawn shows nothing.
void render_glyph(render_font &font, bitmap_argb32 &scratch, float height, float aspect, char32_t ch, rectangle &glyph)
{
	font.get_scaled_bitmap_and_bounds(scratch, height, aspect, ch, glyph);
}

void clear_glyph(bitmap_argb32 &scratch, const rectangle &glyph)
{
	rectangle cell(0, glyph.width() - 1, 0, glyph.height() - 1);
	cell &= scratch.cliprect();
	scratch.fill(0x00000000, cell);
}

void make_scratch(bitmap_argb32 &scratch, const bitmap_argb32 &dest)
{
	// Later calls return at once, so a reel allocates one bitmap for all its text symbols.
	if (scratch.valid())
		return;
	scratch.allocate(dest.width(), dest.height());
	scratch.fill(0x00000000, scratch.cliprect());
}

// blends the glyph's pixels, whose top left lands at (x0, y0), inside the clip
void stamp_glyph(bitmap_argb32 &dest, const rectangle &clip, const bitmap_argb32 &scratch, const rectangle &glyph, s32 x0, s32 y0, const text_colour &colour)
{
	// A glyph may be larger than the scratch bitmap, so it is read only as far as both reach. The
	// writes are tested against the clip alone, which must therefore lie within dest.
	s32 const width = std::min(glyph.width(), scratch.width());
	s32 const height = std::min(glyph.height(), scratch.height());
	for (s32 y = 0; y < height; ++y)
	{
		s32 const desty = y0 + y;
		if ((desty < clip.min_y) || (desty > clip.max_y))
			continue;
		for (s32 x = 0; x < width; ++x)
		{
			s32 const destx = x0 + x;
			if ((destx >= clip.min_x) && (destx <= clip.max_x))
				colour.blend(dest.pix(desty, destx), scratch.pix(y, x));
		}
	}
}

// narrows the aspect by tenths until the text is narrower than the width
float fit_text(render_font &font, float height, float &aspect, const char *text, s32 width)
{
	// The aspect is left at its last value for the caller to draw with. Text exactly as wide as
	// the space is narrowed too. From 1.0 the loop takes at most 88 steps before MIN_TEXT_ASPECT
	// ends it.
	float textwidth = font.string_width(height, aspect, text);
	while ((truncate_pixel(textwidth) >= width) && (aspect > MIN_TEXT_ASPECT))
	{
		aspect *= 0.9f;
		textwidth = font.string_width(height, aspect, text);
	}
	return textwidth;
}

// Calls out for each character of the UTF-8 text, up to its first bad
// sequence, while the pen has not passed the clip's right edge.
template <typename Action>
void for_each_char(const char *text, const s32 &pen, s32 right, Action &&action)
{
	// The pen is the caller's own variable: the action moves it, and the loop sees the new place
	// before it takes the next character.
	std::size_t left = std::strlen(text);
	while (left && (pen <= right))
	{
		char32_t ch;
		int const used = uchar_from_utf8(&ch, text, left);
		// Zero must stop the loop as well as an error, since the text would not get any shorter.
		if (used <= 0)
			break;
		action(ch);
		text += used;
		left -= std::size_t(used);
	}
}

render_font &layout_font(running_machine &machine)
{
	return machine.render().layout_font();
}

} // anonymous namespace


// Fits the string to the width, sets the pen by the alignment (1 left, 2 right, anything else
// centred) and stamps the characters one by one, as tall as the bounds.
void layout_element::component::draw_text(render_font &font, bitmap_argb32 &dest, const rectangle &bounds, const char *str, int align)
{
	if (bounds.empty())
		return;
	text_colour const colour(m_color);
	float const height = float(bounds.height());
	float aspect = 1.0f;
	s32 const textwidth = truncate_pixel(fit_text(font, height, aspect, str, bounds.width()));

	// With bounds from 10 to 109 and text 40 wide, the pen starts at 10 on the left, at 109 - 40 =
	// 69 on the right and at 10 + (60 >> 1) = 40 in the centre.
	s32 curx;
	if (align == 1)
		curx = bounds.min_x;
	else if (align == 2)
		curx = bounds.max_x - textwidth;
	else
		curx = bounds.min_x + ((bounds.width() - textwidth) >> 1);

	bitmap_argb32 scratch;
	make_scratch(scratch, dest);
	for_each_char(str, curx, bounds.max_x, [&] (char32_t ch)
	{
		rectangle glyph;
		render_glyph(font, scratch, height, aspect, ch, glyph);
		stamp_glyph(dest, bounds, scratch, glyph, curx + glyph.min_x, bounds.min_y, colour);
		clear_glyph(scratch, glyph);
		curx = truncate_pixel(float(curx) + font.char_width(height, aspect, ch));
	});
}


layout_element::text_component::text_component(environment &env, const util::xml::data_node &compnode, const char *dirname)
	: component(env, compnode, dirname)
	, m_string(env.get_attribute_string(compnode, "string", ""))
	, m_textalign(env.get_attribute_int(compnode, "align", 0))
{
}

void layout_element::text_component::draw(running_machine &machine, bitmap_argb32 &dest, const rectangle &bounds, int state)
{
	static_cast<void>(state);
	draw_text(layout_font(machine), dest, bounds, m_string.c_str(), m_textalign);
}


layout_element::simplecounter_component::simplecounter_component(environment &env, const util::xml::data_node &compnode, const char *dirname)
	: component(env, compnode, dirname)
	, m_digits(std::clamp(env.get_attribute_int(compnode, "digits", 2), 0, MAX_COUNTER_DIGITS))
	, m_textalign(env.get_attribute_int(compnode, "align", 0))
	, m_maxstate(env.get_attribute_int(compnode, "maxstate", 999))
{
}

void layout_element::simplecounter_component::draw(running_machine &machine, bitmap_argb32 &dest, const rectangle &bounds, int state)
{
	// m_digits is the least width, filled up with zeros: with three digits 7 gives 007, 1234 stays
	// whole, and -7 gives -07 as the sign counts too.
	std::string const text = util::string_format("%0*d", m_digits, state);
	draw_text(layout_font(machine), dest, bounds, text.c_str(), m_textalign);
}


//**************************************************************************
//  REELS
//**************************************************************************

layout_element::reel_component::reel_component(environment &env, const util::xml::data_node &compnode, const char *dirname)
	: component(env, compnode, dirname)
	, m_dirname(dirname ? dirname : "")
{
	// Even an empty list yields one symbol, so the draw methods can divide by the number of
	// symbols. The commas are counted first, one fewer than the symbols, so that an overlong list
	// is refused before any symbol is made.
	std::string_view list = env.get_attribute_string(compnode, "symbollist", "0,1,2,3,4,5,6,7,8,9,10,11,12,13,14,15");
	std::ptrdiff_t const commas = std::count(list.begin(), list.end(), ',');
	if (commas >= std::ptrdiff_t(LAYOUT_MAX_REEL_SYMBOLS))
		throw layout_syntax_error("reel symbollist has more than %u symbols", LAYOUT_MAX_REEL_SYMBOLS);
	env.charge(std::size_t(commas + 1) * sizeof(symbol));
	while (true)
	{
		std::size_t const comma = list.find(',');
		std::string_view const piece = list.substr(0, comma);
		symbol &sym = m_symbols.emplace_back();
		// Splits at the first colon only: 7:seven.png has the stop name 7 and the image file
		// seven.png, and further colons stay in the file name. The stop name is what shows if the
		// picture cannot be loaded.
		std::size_t const colon = piece.find(':');
		if (colon != std::string_view::npos)
		{
			sym.stopname.assign(piece.substr(0, colon));
			sym.imagefile.assign(piece.substr(colon + 1));
			sym.picture = true;
		}
		else
		{
			sym.stopname.assign(piece);
		}
		if (comma == std::string_view::npos)
			break;
		list.remove_prefix(comma + 1);
	}

	m_stateoffset = env.get_attribute_int(compnode, "stateoffset", 0);
	m_numsymbolsvisible = env.get_attribute_int(compnode, "numsymbolsvisible", 3);
	m_reelreversed = env.get_attribute_int(compnode, "reelreversed", 0);
	m_beltreel = env.get_attribute_int(compnode, "beltreel", 0);
	// Both draw methods divide by this number, so zero must not get through.
	if (m_numsymbolsvisible < 1)
		throw layout_syntax_error("reel numsymbolsvisible must be a positive integer");
}

layout_element::reel_component::~reel_component() = default;

// Loads a picture on the first draw that needs it and keeps the bitmap for later draws. False
// tells the caller to draw the stop name instead.
bool layout_element::reel_component::load_symbol(running_machine &machine, symbol &sym)
{
	if (!sym.picture)
		return false;
	if (sym.bitmap.valid())
		return true;
	if (!sym.file)
		sym.file = std::make_unique<emu_file>(machine.options().art_path(), OPEN_FLAG_READ);
	static_cast<void>(render_load_png(sym.bitmap, *sym.file, m_dirname.empty() ? nullptr : m_dirname.c_str(), sym.imagefile.c_str(), false));
	if (sym.bitmap.valid())
		return true;
	// from now on the symbol shows its text
	sym.file.reset();
	// Clearing the flag makes the failure final, so the file is not tried again on each draw.
	sym.picture = false;
	return false;
}

void layout_element::reel_component::draw(running_machine &machine, bitmap_argb32 &dest, const rectangle &bounds, int state)
{
	if (m_beltreel)
	{
		draw_beltreel(machine, dest, bounds, state);
		return;
	}
	if (bounds.empty())
		return;

	// Whole pixels per symbol: bounds with fewer rows than visible symbols give zero, and nothing
	// is drawn.
	s64 const symbolheight = bounds.height() / m_numsymbolsvisible;
	if (symbolheight < 1)
		return;
	render_font &font = layout_font(machine);
	text_colour const colour(color());
	// A full turn is 65536 units of state. With 16 symbols 20 pixels high, step is 4096, so state
	// 4096 moves the reel by offs = 20, one symbol, and wrap is 20 * 65536 / 4096 = 320, the
	// length of the whole strip. The sum is made in 64 bits, as state plus offset could overflow
	// an int.
	s64 const use = (s64(state) + m_stateoffset) % 65536;
	s64 const step = 65536 / s64(m_symbols.size());
	s64 const offs = (use * symbolheight) / step;
	s64 const wrap = (symbolheight * 65536) / step;
	float const height = float(symbolheight);
	float aspect = 1.0f;
	bitmap_argb32 scratch;

	for (std::size_t i = 0; i < m_symbols.size(); ++i)
	{
		symbol &sym = m_symbols[i];
		s64 top = bounds.min_y + s64(i) * symbolheight + (m_reelreversed ? offs : -offs);
		// Brings the symbol round the strip. Take the numbers above, bounds from 0 to 59, offs = 5
		// and no reversal: symbol 0 starts at -5, goes to 315, is past the end and comes back to
		// -5, so it is drawn cut off at the top, while symbol 3 at 55 shows its first five rows.
		if (top < bounds.min_y)
			top += wrap;
		if (top > bounds.max_y)
			top -= wrap;
		if ((top + symbolheight < bounds.min_y) || (top > bounds.max_y))
			continue;

		// The aspect is declared outside the loop, so narrowing for one symbol also holds for
		// those after it in this draw.
		s32 const textwidth = truncate_pixel(fit_text(font, height, aspect, sym.stopname.c_str(), bounds.width()));
		if (load_symbol(machine, sym))
		{
			bitmap_argb32 picture(dest.width(), s32(symbolheight));
			render_resample_argb_bitmap_hq(picture, sym.bitmap, color(), false);
			for (s64 y = 0; y < symbolheight; ++y)
			{
				s64 const desty = top + y;
				if ((desty < bounds.min_y) || (desty > bounds.max_y))
					continue;
				for (s32 x = bounds.min_x; x <= bounds.max_x; ++x)
				{
					u32 const pixel = picture.pix(s32(y), x);
					// Pixels are copied whole, not blended; only fully transparent ones let the
					// background show.
					if (pixel >> 24)
						dest.pix(s32(desty), x) = pixel;
				}
			}
			continue;
		}

		if (sym.stopname.empty())
			continue;
		make_scratch(scratch, dest);
		s32 curx = bounds.min_x + ((bounds.width() - textwidth) >> 1);
		for_each_char(sym.stopname.c_str(), curx, bounds.max_x, [&] (char32_t ch)
		{
			rectangle glyph;
			render_glyph(font, scratch, height, aspect, ch, glyph);
			stamp_glyph(dest, bounds, scratch, glyph, curx + glyph.min_x, s32(top), colour);
			clear_glyph(scratch, glyph);
			curx = truncate_pixel(float(curx) + font.char_width(height, aspect, ch));
		});
	}
}

// The same strip laid sideways: the symbols take equal shares of the width and move along x, with
// the same wrapping as in draw.
void layout_element::reel_component::draw_beltreel(running_machine &machine, bitmap_argb32 &dest, const rectangle &bounds, int state)
{
	if (bounds.empty())
		return;

	s64 const symbolwidth = bounds.width() / m_numsymbolsvisible;
	if (symbolwidth < 1)
		return;
	render_font &font = layout_font(machine);
	text_colour const colour(color());
	s64 const use = (s64(state) + m_stateoffset) % 65536;
	s64 const step = 65536 / s64(m_symbols.size());
	s64 const offs = (use * symbolwidth) / step;
	s64 const wrap = (symbolwidth * 65536) / step;
	// Text and pictures are as tall as dest, not as the bounds, and begin at its row 0; vertically
	// the bounds act only as a clip.
	float const height = float(dest.height());
	float aspect = 1.0f;
	bitmap_argb32 scratch;

	for (std::size_t i = 0; i < m_symbols.size(); ++i)
	{
		symbol &sym = m_symbols[i];
		s64 left = bounds.min_x + s64(i) * symbolwidth + ((m_reelreversed == 1) ? offs : -offs);
		if (left < bounds.min_x)
			left += wrap;
		if (left > bounds.max_x)
			left -= wrap;
		if ((left + symbolwidth < bounds.min_x) || (left > bounds.max_x))
			continue;

		fit_text(font, height, aspect, sym.stopname.c_str(), bounds.width());
		if (load_symbol(machine, sym))
		{
			bitmap_argb32 picture(s32(symbolwidth), dest.height());
			render_resample_argb_bitmap_hq(picture, sym.bitmap, color(), false);
			for (s32 y = std::max(bounds.min_y, 0); y <= bounds.max_y; ++y)
			{
				for (s64 x = 0; x < symbolwidth; ++x)
				{
					s64 const destx = left + x;
					if ((destx < bounds.min_x) || (destx > bounds.max_x))
						continue;
					u32 const pixel = picture.pix(y, s32(x));
					if (pixel >> 24)
						dest.pix(y, s32(destx)) = pixel;
				}
			}
			continue;
		}

		if (sym.stopname.empty())
			continue;
		make_scratch(scratch, dest);
		s32 curx = bounds.min_x;
		// The pen is counted from the symbol's left edge, so the clip's edge is put in the same
		// terms: with left = 40 and max_x = 99, the text stops once the pen passes 59.
		s32 const right = s32(bounds.max_x - left);
		for_each_char(sym.stopname.c_str(), curx, right, [&] (char32_t ch)
		{
			rectangle glyph;
			render_glyph(font, scratch, height, aspect, ch, glyph);
			stamp_glyph(dest, bounds, scratch, glyph, truncate_pixel(float(left) + float(curx)), 0, colour);
			clear_glyph(scratch, glyph);
			curx = truncate_pixel(float(curx) + font.char_width(height, aspect, ch));
		});
	}
}

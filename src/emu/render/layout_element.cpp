// Layout elements: their state textures, the component base, and the
// rectangle, disc, picture and dot-matrix components.
#include "layout_components.h"

#include "machine/emuopts.h"
#include "machine/fileio.h"
#include "machine/machine.h"
#include "rendutil.h"

#include "osdcore.h"

#include "invariant.h"
#include "xmlfile.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <mutex>

using emu::render::detail::layout_syntax_error;

// the 15 kinds a layout names
const std::map<std::string, layout_element::make_component_func> layout_element::s_make_component = {
	{ "image",         &make_component<image_component> },
	{ "text",          &make_component<text_component> },
	{ "dotmatrix",     &make_dotmatrix_component<8> },
	{ "dotmatrix5dot", &make_dotmatrix_component<5> },
	{ "dotmatrixdot",  &make_dotmatrix_component<1> },
	{ "simplecounter", &make_component<simplecounter_component> },
	{ "reel",          &make_component<reel_component> },
	{ "led7seg",       &make_component<led7seg_component> },
	{ "led8seg_gts1",  &make_component<led8seg_gts1_component> },
	{ "led14seg",      &make_component<led14seg_component> },
	{ "led14segsc",    &make_component<led14segsc_component> },
	{ "led16seg",      &make_component<led16seg_component> },
	{ "led16segsc",    &make_component<led16segsc_component> },
	{ "rect",          &make_component<rect_component> },
	{ "disk",          &make_component<disk_component> },
};

namespace {

// far enough outside any bitmap that clipping still sees which side it was on
constexpr float PIXEL_LIMIT = 1.0e8f;

// The NaN test has to come first, because clamping a NaN returns a NaN. The clamp then keeps the
// cast to s32 defined, as 1.0e8 is well below the s32 maximum, and even the difference of two
// clamped edges still fits.
s32 to_pixel(float value)
{
	if (std::isnan(value))
		return 0;
	float const rounded = round_to_nearest(std::clamp(value, -PIXEL_LIMIT, PIXEL_LIMIT));
	return s32(rounded);
}

// premultiplied colour bytes and the inverse alpha of rectangles and discs
struct blend_colour
{
	// Colour is multiplied by alpha once here, so each pixel needs only one multiplication per
	// channel. White at alpha 0.5 gives r, g, b and inv all 127.
	explicit blend_colour(const render_color &c)
		: r(u32(c.r * c.a * 255.0f)), g(u32(c.g * c.a * 255.0f)), b(u32(c.b * c.a * 255.0f)), inv(u32((1.0f - c.a) * 255.0f))
	{
	}

	void span(u32 *pixel, s32 count) const
	{
		// inv truncates to zero once alpha is within 1/255 of one. The old pixels then contribute
		// nothing, so the run can be filled without reading them.
		if (!inv)
		{
			std::fill_n(pixel, count, 0xff000000 | (r << 16) | (g << 8) | b);
			return;
		}
		for (s32 i = 0; i < count; ++i)
		{
			u32 const d = pixel[i];
			// With colour and alpha in 0 to 1, the premultiplied part and the scaled old value add
			// up to at most 255, so the mask loses nothing. White at alpha 0.5 over 200 gives 127
			// + (127 * 200 >> 8) = 127 + 99 = 226. The old alpha is ignored, and the result is
			// written opaque.
			u32 const nr = (r + ((inv * ((d >> 16) & 0xff)) >> 8)) & 0xff;
			u32 const ng = (g + ((inv * ((d >> 8) & 0xff)) >> 8)) & 0xff;
			u32 const nb = (b + ((inv * (d & 0xff)) >> 8)) & 0xff;
			pixel[i] = 0xff000000 | (nr << 16) | (ng << 8) | nb;
		}
	}

	u32 r, g, b, inv;
};

} // anonymous namespace

// The rectangle takes both x edges, then both y edges, and its maxima are inclusive. Bounds of 0
// to 1 over 100 pixels give 0 to 100, so the caller has to clip to the bitmap before drawing, as
// element_scale does.
rectangle layout_pixel_rect(const render_bounds &bounds, s32 width, s32 height)
{
	return rectangle(
			to_pixel(bounds.x0 * float(width)), to_pixel(bounds.x1 * float(width)),
			to_pixel(bounds.y0 * float(height)), to_pixel(bounds.y1 * float(height)));
}


//**************************************************************************
//  ELEMENTS
//**************************************************************************

template <class T>
std::unique_ptr<layout_element::component> layout_element::make_component(environment &env, const util::xml::data_node &compnode, const char *dirname)
{
	return std::make_unique<T>(env, compnode, dirname);
}

// The dot count is a template argument, so that every entry of s_make_component has the same plain
// function pointer type.
template <int D>
std::unique_ptr<layout_element::component> layout_element::make_dotmatrix_component(environment &env, const util::xml::data_node &compnode, const char *dirname)
{
	return std::make_unique<dotmatrix_component>(D, env, compnode, dirname);
}

layout_element::layout_element(environment &env, const util::xml::data_node &elemnode, const char *dirname)
	: m_machine(env.machine())
	, m_defstate(env.get_attribute_int(elemnode, "defstate", -1))
	, m_maxstate(0)
{
	// Two passes: the loop makes the components in document order and gathers the union of their
	// bounds, then the step after it rescales them all into the unit square. The rescaling must
	// wait for the last component, since any of them can widen the union.
	render_bounds bounds = { 0.0f, 0.0f, 0.0f, 0.0f };
	for (const util::xml::data_node *child = elemnode.get_first_child(); child; child = child->get_next())
	{
		// A nameless child is looked up as an empty string, which is not in the table, so it is
		// refused like any other unknown kind.
		const char *const name = child->get_name() ? child->get_name() : "";
		auto const make = s_make_component.find(name);
		if (make == s_make_component.end())
			throw layout_syntax_error("unknown element component %s", name);

		m_components.push_back(make->second(env, *child, dirname));
		const component &added = *m_components.back();
		// The first component sets the union outright. Merging it with the initial zeros would
		// stretch the element to the origin.
		if (m_components.size() == 1)
			bounds = added.bounds();
		else
			union_render_bounds(bounds, added.bounds());
		// m_maxstate starts at 0, so components that draw in all states (-1) leave the element
		// with the single state 0. One seven-segment digit raises it to 255.
		m_maxstate = std::max(m_maxstate, added.maxstate());
	}

	if (!m_components.empty())
	{
		// a zero extent divides as one: the components keep their places
		float const width = bounds.x1 - bounds.x0;
		float const height = bounds.y1 - bounds.y0;
		float const xscale = (width != 0.0f) ? (1.0f / width) : 1.0f;
		float const yscale = (height != 0.0f) ? (1.0f / height) : 1.0f;
		// If the union spans x from 10 to 30, xscale is 1/20, and a component at 20 to 30 ends up
		// at 0.5 to 1.0.
		for (auto &comp : m_components)
			comp->normalize_bounds(bounds.x0, bounds.y0, xscale, yscale);
	}
}

layout_element::~layout_element() = default;

// Finds or makes the record for one state. Nothing is drawn here: the texture is given
// element_scale as its scaler, which paints the components at the size of the bitmap it is handed.
render_texture *layout_element::state_texture(int state)
{
	if ((state < 0) || (state > m_maxstate))
		return nullptr;
	// The address of this record becomes the scaler's parameter below, so the record must stay
	// where it is while its texture lives. A std::map never moves its entries when others are
	// added; a vector would.
	texture &record = m_textures[state];
	if (!record.m_texture)
	{
		// The element and state are filled in before the allocation, so the record is complete by
		// the time the texture knows of it.
		record.m_element = this;
		record.m_state = state;
		record.m_texture = m_machine.render().texture_alloc(element_scale, &record);
	}
	return record.m_texture;
}

void layout_element::element_scale(bitmap_argb32 &dest, bitmap_argb32 &source, const rectangle &sbounds, void *param)
{
	static_cast<void>(source);
	static_cast<void>(sbounds);
	texture const &record = *static_cast<const texture *>(param);
	layout_element &element = *record.m_element;
	// Components are painted in document order, so later ones cover earlier ones. One with state 2
	// appears only in the texture of state 2, one with state -1 in all of them.
	for (auto const &comp : element.m_components)
	{
		if ((comp->state() != -1) && (comp->state() != record.m_state))
			continue;
		rectangle bounds = layout_pixel_rect(comp->bounds(), dest.width(), dest.height());
		// Without this clip, a component reaching the right or bottom edge would write one pixel
		// past it, and the draw methods index pixels straight from these bounds.
		bounds &= dest.cliprect();
		comp->draw(element.m_machine, dest, bounds, record.m_state);
	}
}


layout_element::texture::texture(texture &&that) noexcept
	: m_element(that.m_element), m_texture(that.m_texture), m_state(that.m_state)
{
	// The source is emptied so that its destructor does not free the texture that now belongs to
	// this record.
	that.m_element = nullptr;
	that.m_texture = nullptr;
	that.m_state = 0;
}

layout_element::texture &layout_element::texture::operator=(texture &&that) noexcept
{
	// Swapping hands the old texture to the other record, whose destructor frees it. Assigning a
	// record to itself changes nothing.
	std::swap(m_element, that.m_element);
	std::swap(m_texture, that.m_texture);
	std::swap(m_state, that.m_state);
	return *this;
}

// Reaches the renderer through the element, so a record must not outlive it. As a member of the
// element, m_textures is destroyed while the machine reference can still be used. A record that
// never got a texture frees nothing.
layout_element::texture::~texture()
{
	if (m_element && m_texture)
		m_element->m_machine.render().texture_free(m_texture);
}


//**************************************************************************
//  COMPONENTS
//**************************************************************************

layout_element::component::component(environment &env, const util::xml::data_node &compnode, const char *dirname)
	: m_state(env.get_attribute_int(compnode, "state", -1))
	, m_bounds{ 0.0f, 0.0f, 1.0f, 1.0f }
	, m_color(env.parse_color(compnode.get_child("color")))
{
	static_cast<void>(dirname);
	env.parse_bounds(compnode.get_child("bounds"), m_bounds);
}

// Offsets are subtracted before scaling, so they are in the document's units, not in unit-square
// ones.
void layout_element::component::normalize_bounds(float xoffs, float yoffs, float xscale, float yscale)
{
	m_bounds.x0 = (m_bounds.x0 - xoffs) * xscale;
	m_bounds.x1 = (m_bounds.x1 - xoffs) * xscale;
	m_bounds.y0 = (m_bounds.y0 - yoffs) * yscale;
	m_bounds.y1 = (m_bounds.y1 - yoffs) * yscale;
}


void layout_element::rect_component::draw(running_machine &machine, bitmap_argb32 &dest, const rectangle &bounds, int state)
{
	static_cast<void>(machine);
	static_cast<void>(state);
	if (bounds.empty())
		return;
	blend_colour const colour(color());
	for (s32 y = bounds.min_y; y <= bounds.max_y; ++y)
		colour.span(&dest.pix(y, bounds.min_x), bounds.width());
}


void layout_element::disk_component::draw(running_machine &machine, bitmap_argb32 &dest, const rectangle &bounds, int state)
{
	static_cast<void>(machine);
	static_cast<void>(state);
	// Besides skipping needless work, this keeps both radii above zero for the division below.
	if (bounds.empty())
		return;
	blend_colour const colour(color());
	s32 const xcenter = (bounds.min_x + bounds.max_x + 1) / 2;
	s32 const ycenter = (bounds.min_y + bounds.max_y + 1) / 2;
	float const xradius = float(bounds.width()) * 0.5f;
	float const yradius = float(bounds.height()) * 0.5f;
	float const ooyradius2 = 1.0f / (yradius * yradius);
	for (s32 y = bounds.min_y; y <= bounds.max_y; ++y)
	{
		// Each row is measured at its middle, hence the half pixel. For bounds of 0 to 9 the
		// centre and radius are 5; row 0 has d = 4.5 and arg = 0.19, so xval is about 2.18 and the
		// span covers pixels 3 to 6.
		float const d = float(ycenter) - (float(y) + 0.5f);
		float const arg = 1.0f - d * d * ooyradius2;
		// A row outside the ellipse has no span, and skipping it keeps the square root real.
		if (arg < 0.0f)
			continue;
		float const xval = xradius * std::sqrt(arg);
		s32 const left = std::max(s32(float(xcenter) - xval + 0.5f), bounds.min_x);
		// The right end is exclusive, unlike the rectangle's maximum, so its limit is max_x + 1.
		s32 const right = std::min(s32(float(xcenter) + xval + 0.5f), bounds.max_x + 1);
		if (right > left)
			colour.span(&dest.pix(y, left), right - left);
	}
}


layout_element::image_component::image_component(environment &env, const util::xml::data_node &compnode, const char *dirname)
	: component(env, compnode, dirname)
	, m_dirname(dirname ? dirname : "")
	, m_imagefile(env.get_attribute_string(compnode, "file", ""))
	, m_alphafile(env.get_attribute_string(compnode, "alphafile", ""))
{
}

// Defined here because the header only declares emu_file, and deleting it through the unique_ptr
// needs the full type.
layout_element::image_component::~image_component() = default;

namespace {

// What the pictures of all layouts may take at once, decoded; no artwork
// comes near it, and each file is decoded once however often it is shown.
constexpr u64 LAYOUT_PICTURE_BUDGET_PIXELS = u64(1) << 28;

// Holds weak references only: the components own the pictures, and a picture goes when its last
// component does. An entry left behind is replaced by the next load of its key or erased by
// live_pixels.
class picture_cache
{
public:
	// the picture decoded for the key, or the one the loader makes, when it
	// fits the budget; null for a failed or refused load
	template <typename Load>
	std::shared_ptr<bitmap_argb32> find_or_load(const std::string &key, const char *filename, Load &&load)
	{
		// Held through the load as well, so two threads cannot decode the same picture at once.
		// The loader must not call back into the cache, because this mutex is not recursive.
		std::lock_guard<std::mutex> const guard(m_lock);
		auto const found = m_pictures.find(key);
		if (found != m_pictures.end())
		{
			if (std::shared_ptr<bitmap_argb32> live = found->second.lock())
				return live;
		}
		std::shared_ptr<bitmap_argb32> loaded = load();
		// Failures are not remembered, so the next component asking for the same key tries the
		// load again.
		if (!loaded)
			return nullptr;
		u64 const pixels = u64(loaded->width()) * u64(loaded->height());
		// The new picture is not in the map yet, so it is counted exactly once. It is already
		// decoded at this point; a refusal releases it when the function returns.
		if (live_pixels() + pixels > LAYOUT_PICTURE_BUDGET_PIXELS)
		{
			osd_printf_error("%s: picture refused: the layouts' pictures would take more than %u pixels in all\n", filename, LAYOUT_PICTURE_BUDGET_PIXELS);
			return nullptr;
		}
		m_pictures[key] = loaded;
		return loaded;
	}

private:
	// forgets the pictures no component holds any more
	u64 live_pixels()
	{
		u64 total = 0;
		for (auto it = m_pictures.begin(); it != m_pictures.end(); )
		{
			if (std::shared_ptr<bitmap_argb32> const live = it->second.lock())
			{
				total += u64(live->width()) * u64(live->height());
				++it;
			}
			else
			{
				it = m_pictures.erase(it);
			}
		}
		return total;
	}

	std::mutex m_lock;
	std::map<std::string, std::weak_ptr<bitmap_argb32> > m_pictures;
};

// One cache for all layouts, which is what makes the pixel budget a common one.
picture_cache s_pictures;

} // anonymous namespace

std::shared_ptr<bitmap_argb32> layout_element::image_component::decode(running_machine &machine)
{
	// The file object is made on the first decode and then serves the detection, the picture and
	// the alpha levels in turn.
	if (!m_file)
		m_file = std::make_unique<emu_file>(machine.options().art_path(), OPEN_FLAG_READ);
	const char *const dirname = m_dirname.empty() ? nullptr : m_dirname.c_str();
	auto bitmap = std::make_shared<bitmap_argb32>();
	switch (render_detect_image(*m_file, dirname, m_imagefile.c_str()))
	{
	case IMAGE_KIND_PNG:
		static_cast<void>(render_load_png(*bitmap, *m_file, dirname, m_imagefile.c_str(), false));
		break;
	case IMAGE_KIND_OTHER:
		render_load_jpeg(*bitmap, *m_file, dirname, m_imagefile.c_str());
		break;
	case IMAGE_KIND_ERROR:
		break;
	}
	// The alpha levels go into the picture already decoded, so they are read second, and only if
	// there is a picture. Their result is dropped: the validity test below alone decides success.
	if (bitmap->valid() && !m_alphafile.empty())
		static_cast<void>(render_load_png(*bitmap, *m_file, dirname, m_alphafile.c_str(), true));
	return bitmap->valid() ? bitmap : nullptr;
}

void layout_element::image_component::load_bitmap(running_machine &machine)
{
	std::string key(machine.options().art_path());
	// The zero bytes keep the parts apart: without them, directory "ab" with file "c" would share
	// a key with "a" and "bc". The art path and alpha file belong to the key because either can
	// change the decoded result.
	for (const std::string *part : { &m_dirname, &m_imagefile, &m_alphafile })
		key.append(1, '\0').append(*part);
	m_bitmap = s_pictures.find_or_load(key, m_imagefile.c_str(), [this, &machine] () { return decode(machine); });
	if (m_bitmap)
		return;

	// four white diagonal stripes show where the picture should be
	m_bitmap = std::make_shared<bitmap_argb32>(100, 100);
	m_bitmap->fill(0x00000000, m_bitmap->cliprect());
	for (int offset = 0; offset < 100; offset += 25)
		for (int i = 0; i < 100; ++i)
			m_bitmap->pix((i + offset) % 100, i) = 0xffffffff;
	if (!m_alphafile.empty())
		osd_printf_warning("Unable to load component bitmap '%s'/'%s'\n", m_imagefile, m_alphafile);
	else
		osd_printf_warning("Unable to load component bitmap '%s'\n", m_imagefile);
}

void layout_element::image_component::draw(running_machine &machine, bitmap_argb32 &dest, const rectangle &bounds, int state)
{
	static_cast<void>(state);
	if (!m_bitmap)
		load_bitmap(machine);
	if (bounds.empty())
		return;
	// The sub-bitmap covers just the component's rectangle, so the picture is stretched to that
	// area and not to the whole element.
	bitmap_argb32 destsub(dest, bounds);
	render_resample_argb_bitmap_hq(destsub, *m_bitmap, color(), false);
}


layout_element::dotmatrix_component::dotmatrix_component(int dots, environment &env, const util::xml::data_node &compnode, const char *dirname)
	: component(env, compnode, dirname)
	, m_dots(dots)
{
}

// Paints the dots at a fixed size, then resamples that picture to the target, with the component's
// colour applied in the resampling. Eight dots make a picture of 2000 by 300.
void layout_element::dotmatrix_component::draw(running_machine &machine, bitmap_argb32 &dest, const rectangle &bounds, int state)
{
	static_cast<void>(machine);
	static_cast<void>(bounds);
	constexpr int DOT_PITCH = 250;
	constexpr int DOT_RADIUS = 125;
	constexpr int DOT_ROW_HEIGHT = 300;
	constexpr int DOT_CENTRE_Y = 150;

	bitmap_argb32 picture(m_dots * DOT_PITCH, DOT_ROW_HEIGHT);
	picture.fill(0xff000000, picture.cliprect());
	for (int i = 0; i < m_dots; ++i)
	{
		int const centre = DOT_RADIUS + DOT_PITCH * i;
		// Bit 0 is the leftmost dot: state 5 lights the first and third. Unlit dots stay visible
		// as dark grey on black.
		u32 const colour = ((state >> i) & 1) ? 0xffffffff : 0xff202020;
		for (int y = 0; y <= DOT_RADIUS; ++y)
		{
			// The factor is 1/125², so v is 1 - (y/radius)². At y = 75 it is 0.64, whose root 0.8
			// gives a half width of 100. The lower limit of zero guards the root against rounding
			// at y = 125.
			float const v = std::max(1.0f - float(y * y) * 0.000064f, 0.0f);
			int const half = int(float(std::sqrt(double(v)) * double(DOT_RADIUS)) + 0.5f);
			if (half <= 0)
				continue;
			// Each pass fills two mirrored rows. The widest span, at y = 0, is 250 pixels, exactly
			// the pitch, so neighbouring dots touch without overlapping and the outer ones stay
			// inside the picture.
			std::fill_n(&picture.pix(DOT_CENTRE_Y - y, centre - half), 2 * half, colour);
			std::fill_n(&picture.pix(DOT_CENTRE_Y + y, centre - half), 2 * half, colour);
		}
	}
	render_resample_argb_bitmap_hq(dest, picture, color(), false);
}

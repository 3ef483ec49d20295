// Primitives, primitive lists, textures, containers and the render manager,
// with targets that show views of whole screens.
#include "render.h"

#include "rendfont.h"
#include "rendutil.h"

#include "config.h"
#include "emuopts.h"
#include "machine.h"
#include "screen.h"
#include "standin.h"

#include "invariant.h"
#include "palette.h"
#include "strformat.h"
#include "xmlfile.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

//**************************************************************************
//  ORIENTATIONS
//**************************************************************************

const render_quad_texuv oriented_texcoords[8] =
{
	{ { 0, 0 }, { 1, 0 }, { 0, 1 }, { 1, 1 } },
	{ { 1, 0 }, { 0, 0 }, { 1, 1 }, { 0, 1 } },
	{ { 0, 1 }, { 1, 1 }, { 0, 0 }, { 1, 0 } },
	{ { 1, 1 }, { 0, 1 }, { 1, 0 }, { 0, 0 } },
	{ { 0, 0 }, { 0, 1 }, { 1, 0 }, { 1, 1 } },
	{ { 0, 1 }, { 0, 0 }, { 1, 1 }, { 1, 0 } },
	{ { 1, 0 }, { 1, 1 }, { 0, 0 }, { 0, 1 } },
	{ { 1, 1 }, { 1, 0 }, { 0, 1 }, { 0, 0 } }
};

// The swap comes before the flips, so a flip acts on the axes of the result. Bounds are in 0..1.
// With SWAP_XY and FLIP_X, { 0, 0, 0.25, 0.5 } becomes { 0, 0, 0.5, 0.25 } and then { 1, 0, 0.5,
// 0.25 }: a flip leaves x0 above x1, which sort_bounds puts right.
render_bounds orient_bounds(const render_bounds &bounds, int orientation)
{
	render_bounds result = bounds;
	if (orientation & ORIENTATION_SWAP_XY)
	{
		std::swap(result.x0, result.y0);
		std::swap(result.x1, result.y1);
	}
	if (orientation & ORIENTATION_FLIP_X)
	{
		result.x0 = 1.0f - result.x0;
		result.x1 = 1.0f - result.x1;
	}
	if (orientation & ORIENTATION_FLIP_Y)
	{
		result.y0 = 1.0f - result.y0;
		result.y1 = 1.0f - result.y1;
	}
	return result;
}

render_bounds sort_bounds(const render_bounds &bounds)
{
	render_bounds result = bounds;
	if (result.x0 > result.x1)
		std::swap(result.x0, result.x1);
	if (result.y0 > result.y1)
		std::swap(result.y0, result.y1);
	return result;
}


//**************************************************************************
//  PRIMITIVES AND LISTS
//**************************************************************************

void render_primitive::reset()
{
	type = INVALID;
	bounds = { 0, 0, 0, 0 };
	full_bounds = { 0, 0, 0, 0 };
	color = { 0, 0, 0, 0 };
	flags = 0;
	width = 0;
	texture = render_texinfo();
	texcoords = { { 0, 0 }, { 0, 0 }, { 0, 0 }, { 0, 0 } };
}

render_primitive_list::~render_primitive_list()
{
	// Moves the live primitives and references into the pools first, so the two loops below free
	// them as well.
	release_all();
	while (render_primitive *const prim = m_primitive_pool.detach_head())
		delete prim;
	while (reference *const ref = m_reference_pool.detach_head())
		delete ref;
}

// The primitive returned is in neither list. The caller has to pass it to append or
// append_or_return, or the list loses track of it and cannot free it.
render_primitive *render_primitive_list::alloc(render_primitive::primitive_type type)
{
	render_primitive *prim = m_primitive_pool.detach_head();
	if (!prim)
		prim = new render_primitive;  // owned by the list from here on, freed with it
	prim->reset();
	prim->type = type;
	return prim;
}

// A clipped primitive goes straight back to the pool, where the next alloc picks it up; it is not
// drawn.
void render_primitive_list::append_or_return(render_primitive &prim, bool clipped)
{
	if (clipped)
		m_primitive_pool.append(prim);
	else
		m_primitives.append(prim);
}

void render_primitive_list::add_reference(void *refptr)
{
	// the bitmap just added is the one most often added again
	if (!refptr || (m_references.last() && (m_references.last()->m_refptr == refptr)) || has_reference(refptr))
		return;
	reference *ref = m_reference_pool.detach_head();
	if (!ref)
		ref = new reference;  // owned by the list from here on, freed with it
	ref->m_refptr = refptr;
	// kept at most half full, so every probe meets an empty slot
	if ((m_references.count() + 1) * 2 > m_reference_hash.size())
		hash_grow();
	// Appended only after a possible hash_grow, which refills the table from m_references. Were it
	// in the list already, growing would insert it once and the next line a second time.
	m_references.append(*ref);
	hash_insert(refptr);
}

bool render_primitive_list::has_reference(void *refptr) const
{
	return refptr && hash_contains(refptr);
}

void render_primitive_list::release_all()
{
	m_primitives.append_all_to(m_primitive_pool);
	m_references.append_all_to(m_reference_pool);
	// The table keeps its size, so the next filling of the list need not grow it again. It has to
	// be cleared along with the references, or has_reference would still report bitmaps of the
	// last filling.
	std::fill(m_reference_hash.begin(), m_reference_hash.end(), nullptr);
}

namespace {

// Maps a pointer to a slot. The low four bits are dropped, as they tend to be equal among heap
// objects, and the product's upper half is used, where the multiplication has mixed the bits best.
// mask must be a power of two less one.
inline std::size_t pointer_slot(const void *refptr, std::size_t mask)
{
	u64 const key = u64(reinterpret_cast<std::uintptr_t>(refptr) >> 4) * 0x9e3779b97f4a7c15ULL;
	return std::size_t(key >> 32) & mask;
}

} // anonymous namespace

// Linear probing: from its home slot, a pointer is either met before the first empty slot or is
// not in the table. For this reason single slots must not be emptied, as that would cut off
// entries stored behind them; release_all clears the whole table instead.
bool render_primitive_list::hash_contains(void *refptr) const
{
	if (m_reference_hash.empty())
		return false;
	std::size_t const mask = m_reference_hash.size() - 1;
	for (std::size_t slot = pointer_slot(refptr, mask); ; slot = (slot + 1) & mask)
	{
		void *const entry = m_reference_hash[slot];
		if (entry == refptr)
			return true;
		if (!entry)
			return false;
	}
}

// Checks neither for duplicates nor for room. add_reference has ruled out both before it calls
// this, and without an empty slot the loop would not end.
void render_primitive_list::hash_insert(void *refptr)
{
	std::size_t const mask = m_reference_hash.size() - 1;
	std::size_t slot = pointer_slot(refptr, mask);
	while (m_reference_hash[slot])
		slot = (slot + 1) & mask;
	m_reference_hash[slot] = refptr;
}

void render_primitive_list::hash_grow()
{
	// Sizes run 32, 64, 128 and so on, powers of two as the masks need. The first reference finds
	// a table of size 0 and makes it 32; the 17th makes it 64, since 17 * 2 is more than 32.
	std::size_t const size = std::max<std::size_t>(32, m_reference_hash.size() * 2);
	m_reference_hash.assign(size, nullptr);
	for (const reference *ref = m_references.first(); ref; ref = ref->m_next)
		hash_insert(ref->m_refptr);
}


//**************************************************************************
//  TEXTURES
//**************************************************************************

render_texture::render_texture()
{
	// The bounds include their maximum, so 0 to -1 holds no pixel and get_scaled sees a width and
	// height of 0.
	m_sbounds.set(0, -1, 0, -1);
}

render_texture::~render_texture()
{
	release();
}

void render_texture::reset(render_manager &manager, texture_scaler_func scaler, void *param)
{
	// invalidate_everywhere does nothing without a manager, so this has to be set before the
	// texture gets a bitmap.
	m_manager = &manager;
	m_scaler = scaler;
	m_param = param;
	m_old_id = m_id;
	m_id = NO_ID;
}

// Puts the texture back to having no bitmap, for the pool or for destruction. Lists that draw from
// its bitmaps are emptied first, while the pointers to search for are still known. The scaler and
// the ids stay until reset.
void render_texture::release()
{
	for (scaled_texture &scaled : m_scaled)
		free_scaled(scaled);
	invalidate_everywhere(m_bitmap);
	m_bitmap = nullptr;
	m_sbounds.set(0, -1, 0, -1);
	m_format = TEXFORMAT_ARGB32;
	m_curseq = 0;
}

void render_texture::invalidate_everywhere(void *bitmap)
{
	if (m_manager && bitmap)
		m_manager->invalidate_all(bitmap);
}

void render_texture::free_scaled(scaled_texture &scaled)
{
	if (scaled.bitmap)
	{
		// Targets' lists hold the raw address of these pixels, so they must let go before the
		// bitmap is freed.
		invalidate_everywhere(scaled.bitmap.get());
		scaled.bitmap.reset();
	}
	scaled.seqid = 0;
	scaled.width = scaled.height = 0;
	scaled.base = nullptr;
	scaled.rowpixels = 0;
}

// Setting the same bitmap again leaves the lists that draw from it alone, but still drops the
// scaled copies, since they were made from the pixels and bounds of the earlier call. The texture
// keeps only a pointer, so the bitmap must live until it is replaced or the texture is released.
void render_texture::set_bitmap(bitmap_t &bitmap, const rectangle &sbounds, texture_format format)
{
	if (m_bitmap && (m_bitmap != &bitmap))
		invalidate_everywhere(m_bitmap);
	m_bitmap = &bitmap;
	m_sbounds = sbounds;
	m_format = format;
	for (scaled_texture &scaled : m_scaled)
		free_scaled(scaled);
}

// Fills texinfo in one of three ways: with the source bitmap itself, with a scaled copy kept from
// before, or with a copy scaled now. When there is nothing to hand out it returns without setting
// texinfo.base, and add_container_items takes a null base as a sign to drop the primitive.
void render_texture::get_scaled(u32 dwidth, u32 dheight, render_texinfo &texinfo, render_primitive_list &primlist)
{
	u32 const swidth = u32(std::max(0, m_sbounds.width()));
	u32 const sheight = u32(std::max(0, m_sbounds.height()));

	texinfo.unique_id = m_id;
	texinfo.old_id = m_old_id;
	// The old id is reported once, with the first request after it was set.
	m_old_id = NO_ID;

	if (m_scaler)
	{
		// Unused cache entries have width and height 0, so a request for 0 x 0 would match one of
		// them and hand out a null base.
		dwidth = std::max<u32>(dwidth, 1);
		dheight = std::max<u32>(dheight, 1);
	}

	// Without a scaler the source is handed out at its own size, whatever size was asked for.
	if (!m_scaler || (m_bitmap && (swidth == dwidth) && (sheight == dheight)))
	{
		// a bitmap without pixels, or bounds outside it, has nothing to hand out
		if (!m_bitmap || !m_bitmap->valid() || !swidth || !sheight)
			return;
		rectangle const &clip = m_bitmap->cliprect();
		if ((m_sbounds.min_x < clip.min_x) || (m_sbounds.max_x > clip.max_x) || (m_sbounds.min_y < clip.min_y) || (m_sbounds.max_y > clip.max_y))
			return;
		primlist.add_reference(m_bitmap);
		u8 *const base = static_cast<u8 *>(m_bitmap->base());
		// The address of the first pixel inside the bounds. With 320 pixels a row, min_y 2, min_x
		// 10 and 32 bits a pixel, it lies (320 * 2 + 10) * 4 = 2600 bytes past base.
		texinfo.base = base + (std::ptrdiff_t(m_bitmap->rowpixels()) * m_sbounds.min_y + m_sbounds.min_x) * (m_bitmap->bpp() / 8);
		texinfo.rowpixels = u32(m_bitmap->rowpixels());
		texinfo.width = swidth;
		texinfo.height = sheight;
		// The source gets a new number on each request, so it counts as changed every time. A
		// scaled copy below keeps the number it got when it was made.
		texinfo.seqid = ++m_curseq;
		return;
	}

	int found = -1;
	// Tries the entry used last before searching the others, as a texture is often asked for at
	// the same size again.
	if ((m_scaled[m_lastscaled].width == dwidth) && (m_scaled[m_lastscaled].height == dheight))
		found = m_lastscaled;
	for (int i = 0; (found < 0) && (i < MAX_TEXTURE_SCALES); ++i)
	{
		if ((m_scaled[i].width == dwidth) && (m_scaled[i].height == dheight))
			found = i;
	}

	if (found < 0)
	{
		// the oldest entry this list does not draw from; empty entries first
		for (int i = 0; i < MAX_TEXTURE_SCALES; ++i)
		{
			// Freeing an entry empties every list that refers to it, so the list being filled must
			// not be one of them. An unused entry passes the test, as has_reference is false for
			// null, and its seqid of 0 makes it the oldest.
			if (!primlist.has_reference(m_scaled[i].bitmap.get()) && ((found < 0) || (m_scaled[i].seqid < m_scaled[found].seqid)))
				found = i;
		}
		if (found < 0)
			throw emu_fatalerror("render_texture::get_scaled: Too many live texture instances!");

		scaled_texture &scaled = m_scaled[found];
		free_scaled(scaled);
		scaled.bitmap = std::make_unique<bitmap_argb32>(s32(dwidth), s32(dheight));
		scaled.seqid = ++m_curseq;
		scaled.width = dwidth;
		scaled.height = dheight;
		scaled.base = scaled.bitmap->base();
		scaled.rowpixels = u32(scaled.bitmap->rowpixels());
		bitmap_argb32 nothing;
		// The scaler runs even without a usable source and then gets a bitmap with no pixels, so
		// each scaler has to test for that, as hq_scale and overlay_scale do.
		bitmap_argb32 &source = (m_bitmap && (m_bitmap->format() == BITMAP_FORMAT_ARGB32)) ? static_cast<bitmap_argb32 &>(*m_bitmap) : nothing;
		(*m_scaler)(*scaled.bitmap, source, m_sbounds, m_param);
	}

	m_lastscaled = found;
	scaled_texture &scaled = m_scaled[found];
	// Marks the copy as in use by this list: a later request for another size cannot evict it
	// while the list is being filled, and freeing it finds the list to empty.
	primlist.add_reference(scaled.bitmap.get());
	texinfo.base = scaled.base;
	texinfo.rowpixels = scaled.rowpixels;
	texinfo.width = dwidth;
	texinfo.height = dheight;
	texinfo.seqid = scaled.seqid;
}

// For palette formats the table is needed to draw at all, so null means the colours are missing.
// For direct colour, null means that the container's settings leave the colours as they are;
// out_length is not written then.
const rgb_t *render_texture::get_adjusted_palette(render_container &container, u32 &out_length)
{
	switch (m_format)
	{
	case TEXFORMAT_PALETTE16:
		if (!m_bitmap || !m_bitmap->palette())
		{
			out_length = 0;
			return nullptr;
		}
		return container.bcg_lookup_table(m_format, out_length, m_bitmap->palette());

	case TEXFORMAT_RGB32:
	case TEXFORMAT_ARGB32:
	case TEXFORMAT_YUY16:
		if (!container.has_brightness_contrast_gamma_changes())
			return nullptr;
		return container.bcg_lookup_table(m_format, out_length);

	default:
		return nullptr;
	}
}

void render_texture::hq_scale(bitmap_argb32 &dest, bitmap_argb32 &source, const rectangle &sbounds, void *param)
{
	static_cast<void>(param);
	// With no source, or with bounds that are empty or reach outside it, dest is left as it came
	// in.
	if (!source.valid())
		return;
	rectangle const &clip = source.cliprect();
	if ((sbounds.min_x < clip.min_x) || (sbounds.max_x > clip.max_x) || (sbounds.min_y < clip.min_y) || (sbounds.max_y > clip.max_y) || sbounds.empty())
		return;
	bitmap_argb32 part(source, sbounds);
	render_resample_argb_bitmap_hq(dest, part, render_color{ 1.0f, 1.0f, 1.0f, 1.0f });
}


//**************************************************************************
//  CONTAINERS
//**************************************************************************

const render_container::item &render_container::item_range::operator[](std::size_t index) const
{
	VEXO_ASSERT(index < m_count, "a container item is read back within the count");
	// Walks the linked list from its head, so the cost grows with index. Going through all items
	// is better done with the range's iterators, as add_container_items does.
	const item *found = m_first;
	while (index--)
		found = found->next();
	return *found;
}

render_container::render_container(render_manager &manager, screen_device *screen)
	: m_manager(manager)
	, m_screen(screen)
{
	// A screen's container starts from the options, the same values config_save later compares
	// with. Without a screen the manager is not touched here, which matters because render_manager
	// makes its UI container in its initializer list, before its own constructor body has run.
	if (screen)
	{
		emu_options &options = manager.machine().options();
		m_user.m_orientation = screen->orientation();
		m_user.m_brightness = options.float_value(OPTION_BRIGHTNESS);
		m_user.m_contrast = options.float_value(OPTION_CONTRAST);
		m_user.m_gamma = options.float_value(OPTION_GAMMA);
	}
	// Needed with or without a screen, so the 256-step table is filled before the first lookup.
	recompute_lookups();
}

render_container::~render_container()
{
	// Moves the live items into the pool, so the loop at the end frees them all.
	empty();
	// Goes back through the manager, so a container has to be destroyed while the manager's
	// textures and targets still exist.
	m_manager.texture_free(m_overlaytexture);
	m_palclient.reset();
	while (item *const i = m_item_pool.detach_head())
		delete i;
}

// The lookup tables are derived from the settings, so both change together. Code that altered
// m_user alone would leave pictures drawn with the old colours.
void render_container::set_user_settings(const user_settings &settings)
{
	m_user = settings;
	recompute_lookups();
}

void render_container::empty()
{
	m_items.append_all_to(m_item_pool);
}

render_container::item &render_container::add_generic(u8 type, float x0, float y0, float x1, float y1, rgb_t argb)
{
	item *newitem = m_item_pool.detach_head();
	if (!newitem)
		newitem = new item;  // owned by the container from here on, freed with it
	// Every field set here must be set each time, since an item from the pool still holds the
	// values of its last use. The add methods then overwrite what differs for them.
	newitem->type = type;
	newitem->bounds = { x0, y0, x1, y1 };
	newitem->color = to_render_color(argb);
	newitem->flags = 0;
	newitem->internal = 0;
	newitem->width = 0;
	newitem->texture = nullptr;
	m_items.append(*newitem);
	return *newitem;
}

void render_container::add_line(float x0, float y0, float x1, float y1, float width, rgb_t argb, u32 flags)
{
	item &line = add_generic(CONTAINER_ITEM_LINE, x0, y0, x1, y1, argb);
	line.width = width;
	line.flags = flags;
}

void render_container::add_quad(float x0, float y0, float x1, float y1, rgb_t argb, render_texture *texture, u32 flags)
{
	item &quad = add_generic(CONTAINER_ITEM_QUAD, x0, y0, x1, y1, argb);
	// Only the pointer is kept, and it is followed whenever primitives are made. The texture must
	// therefore stay alive until the container is emptied.
	quad.texture = texture;
	quad.flags = flags;
}

void render_container::add_char(float x0, float y0, float height, float aspect, rgb_t argb, render_font &font, u16 ch)
{
	render_bounds bounds{ x0, y0, 0, 0 };
	// bounds goes in with just the top left corner set, and the font completes it by reference.
	render_texture *const texture = font.get_char_texture_and_bounds(height, aspect, ch, bounds);
	item &glyph = add_generic(CONTAINER_ITEM_QUAD, bounds.x0, bounds.y0, bounds.x1, bounds.y1, argb);
	glyph.texture = texture;
	glyph.flags = PRIMFLAG_TEXORIENT(ROT0) | PRIMFLAG_BLENDMODE(BLENDMODE_ALPHA) | PRIMFLAG_PACKABLE;
	glyph.internal = 1;
}

void render_container::set_overlay(bitmap_argb32 *bitmap)
{
	// The old texture is given back first, which also takes the old overlay out of the targets'
	// lists. A null bitmap stops there and leaves the container without an overlay.
	if (m_overlaytexture)
	{
		m_manager.texture_free(m_overlaytexture);
		m_overlaytexture = nullptr;
	}
	m_overlaybitmap = bitmap;
	if (bitmap)
	{
		m_overlaytexture = m_manager.texture_alloc(&render_container::overlay_scale);
		m_overlaytexture->set_bitmap(*bitmap, bitmap->cliprect(), TEXFORMAT_ARGB32);
	}
}

// Repeats the source over dest instead of stretching it. A source 4 pixels wide fills a row of 10
// with columns 0 1 2 3 0 1 2 3 0 1; rows repeat the same way through the remainder.
void render_container::overlay_scale(bitmap_argb32 &dest, bitmap_argb32 &source, const rectangle &sbounds, void *param)
{
	static_cast<void>(sbounds);
	static_cast<void>(param);
	s32 const swidth = source.width();
	s32 const sheight = source.height();
	if (!source.valid() || (swidth <= 0) || (sheight <= 0))
		return;
	for (s32 y = 0; y < dest.height(); ++y)
	{
		const u32 *const src = &source.pix(y % sheight);
		u32 *const dst = &dest.pix(y);
		s32 sx = 0;
		for (s32 x = 0; x < dest.width(); ++x)
		{
			dst[x] = src[sx];
			if (++sx == swidth)
				sx = 0;
		}
	}
}

// The order is gamma, then contrast, then brightness, where a brightness of 1 adds nothing. From x
// = 0.25, with gamma 2, contrast 0.8 and brightness 1.1, p is 0.5 and y is 0.4 + 0.1 = 0.5, which
// gives 127 as the fraction is cut off.
u8 render_container::apply_brightness_contrast_gamma(u8 value) const
{
	float const x = float(value) * RENDER_COLOR_SCALE;
	float const p = float(std::pow(double(x), double(1.0f / m_user.m_gamma)));
	float const y = p * m_user.m_contrast + m_user.m_brightness - 1.0f;
	if (y < 0.0f)
		return 0;
	if (y > 1.0f)
		return 255;
	return u8(y * 255.0f);
}

// The same curve for a value already in 0..1, with no rounding to 256 steps. Both versions must be
// changed together, or colours would depend on which path they take.
float render_container::apply_brightness_contrast_gamma_fp(float value) const
{
	float const p = float(std::pow(double(value), double(1.0f / m_user.m_gamma)));
	float const y = p * m_user.m_contrast + m_user.m_brightness - 1.0f;
	if (y < 0.0f)
		return 0.0f;
	return std::min(y, 1.0f);
}

// The table's blocks hold their results already shifted into place, so the channels are joined by
// OR alone. Blue uses the block at 0, green the one at 0x100, red the one at 0x200. Alpha is taken
// over unchanged.
rgb_t render_container::adjusted_entry(rgb_t c) const
{
	return rgb_t(u32(c & 0xff000000) | u32(m_bcglookup256[c.b()]) | u32(m_bcglookup256[0x100 + c.g()]) | u32(m_bcglookup256[0x200 + c.r()]));
}

const rgb_t *render_container::bcg_lookup_table(int texformat, u32 &out_length, palette_t *palette)
{
	switch (texformat)
	{
	case TEXFORMAT_PALETTE16:
		if (!m_palclient)
		{
			if (!palette)
			{
				out_length = 0;
				return nullptr;
			}
			// The client is made on the first request with a palette. The table must have its size
			// before recompute_lookups runs, as that fills just as many entries as the table has,
			// and only once there is a client.
			m_palclient = std::make_unique<palette_client>(*palette);
			m_bcglookup.resize(palette->max_index());
			recompute_lookups();
		}
		// the table's own length: it serves the first palette, whatever is passed now
		out_length = u32(m_bcglookup.size());
		return m_bcglookup.data();

	case TEXFORMAT_RGB32:
	case TEXFORMAT_ARGB32:
	case TEXFORMAT_YUY16:
		out_length = u32(m_bcglookup256.size());
		return m_bcglookup256.data();

	default:
		out_length = 0;
		return nullptr;
	}
}

void render_container::recompute_lookups()
{
	// Fills four blocks of 256, one for each byte position of a colour. For v = 0x80 with neutral
	// settings, entry 0x280 holds 0x800000, red in its place.
	for (u32 v = 0; v < 0x100; ++v)
	{
		u32 const adjusted = apply_brightness_contrast_gamma(u8(v));
		m_bcglookup256[v] = rgb_t(adjusted);
		m_bcglookup256[0x100 + v] = rgb_t(adjusted << 8);
		m_bcglookup256[0x200 + v] = rgb_t(adjusted << 16);
		m_bcglookup256[0x300 + v] = rgb_t(adjusted << 24);
	}

	if (!m_palclient)
		return;
	const rgb_t *const adjusted = m_palclient->palette().entry_list_adjusted();
	std::size_t const count = m_bcglookup.size();
	// Neutral settings would map each colour to itself, so the palette's colours are copied
	// without the lookups.
	if (!has_brightness_contrast_gamma_changes())
	{
		std::copy_n(adjusted, count, m_bcglookup.begin());
		return;
	}
	for (std::size_t i = 0; i < count; ++i)
		m_bcglookup[i] = adjusted_entry(adjusted[i]);
}

// Brings the palette table up to date with the entries changed since the last call, instead of
// computing all of it anew. get_primitives calls it before it adds a container's items, so their
// indexes meet current colours.
void render_container::update_palette()
{
	if (!m_palclient)
		return;
	u32 mindirty, maxdirty;
	const u32 *const dirty = m_palclient->dirty_list(mindirty, maxdirty);
	if (!dirty || m_bcglookup.empty())
		return;

	const rgb_t *const adjusted = m_palclient->palette().entry_list_adjusted();
	// The table kept the size of the palette at its first use, so the range is cut to it. Entries
	// beyond it are ignored.
	maxdirty = std::min<u32>(maxdirty, u32(m_bcglookup.size() - 1));
	if (mindirty > maxdirty)
		return;
	if (!has_brightness_contrast_gamma_changes())
	{
		// Copies the whole range, unchanged entries included, which is simpler than testing bits
		// and gives the same colours.
		std::copy(adjusted + mindirty, adjusted + maxdirty + 1, m_bcglookup.begin() + mindirty);
		return;
	}
	for (u32 word = mindirty / 32; word <= maxdirty / 32; ++word)
	{
		// One bit per entry, 32 to a word. If word 1 is binary 1001, the loop handles entry 32,
		// then entry 35.
		u32 bits = dirty[word];
		while (bits)
		{
			int const bit = __builtin_ctz(bits);
			// Clears the lowest set bit, the one just read: binary 1100 becomes 1000. The loop
			// thus runs once for each changed entry.
			bits &= bits - 1;
			u32 const entry = word * 32 + u32(bit);
			// The last word can cover more entries than the table has: with 40 entries, word 1
			// stands for 32 to 63.
			if (entry < m_bcglookup.size())
				m_bcglookup[entry] = adjusted_entry(adjusted[entry]);
		}
	}
}


//**************************************************************************
//  TARGETS
//**************************************************************************

render_target::render_target(render_manager &manager, const util::xml::data_node *layout, u32 flags)
	: m_manager(manager)
	, m_flags(flags)
{
	// Views of the layout come first, so they take the low numbers and configured_view falls back
	// on the first of them. The system views follow unless the flags ask for the layout alone. The
	// view added last makes sure that m_views is not empty, which every use of m_views[m_curview]
	// relies on.
	if (layout)
		add_layout_views(*layout);
	if (!layout || !(flags & RENDER_CREATE_SINGLE_FILE))
		add_system_views();
	if (m_views.empty())
		m_views.push_back(layout_view{ "Empty", { } });
}

render_target::~render_target() = default;

// The position among all targets, hidden ones included, unlike visible_index. It is -1 while the
// constructor runs, as target_alloc adds the target to the list only afterwards.
int render_target::index() const
{
	const std::vector<std::unique_ptr<render_target> > &targets = m_manager.targets();
	for (std::size_t i = 0; i < targets.size(); ++i)
	{
		if (targets[i].get() == this)
			return int(i);
	}
	return -1;
}

bool render_target::is_ui_target() const
{
	return m_manager.ui_target() == this;
}

// With one screen, one view of it; with several, all of them side by side
// at their native widths, then each alone.
void render_target::add_system_views()
{
	const std::vector<screen_device *> &screens = m_manager.screens();
	if (screens.empty())
		return;
	if (screens.size() == 1)
	{
		m_views.push_back(layout_view{ "Screen 0", { view_screen{ 0, { 0, 0, 1, 1 } } } });
		return;
	}

	float total = 0;
	// Each screen counts for at least one pixel, so total cannot be 0 where the shares are divided
	// by it.
	for (const screen_device *screen : screens)
		total += float(std::max(1, screen->visible_area().width()));
	layout_view all{ "All screens", { } };
	float left = 0;
	for (std::size_t i = 0; i < screens.size(); ++i)
	{
		// Screens 320 and 640 pixels wide give a total of 960 and shares of 1/3 and 2/3, so the
		// second screen runs from 0.333 to 1.
		float const share = float(std::max(1, screens[i]->visible_area().width())) / total;
		all.screens.push_back(view_screen{ int(i), { left, 0, left + share, 1 } });
		left += share;
	}
	m_views.push_back(std::move(all));
	for (std::size_t i = 0; i < screens.size(); ++i)
		m_views.push_back(layout_view{ util::string_format("Screen %d", int(i)), { view_screen{ int(i), { 0, 0, 1, 1 } } } });
}

// Views of screens in bounds of their own units, brought to 0..1 over the
// union of each view's bounds.
void render_target::add_layout_views(const util::xml::data_node &layout)
{
	const util::xml::data_node *root = layout.get_child("vexolayout");
	if (!root)
		root = &layout;
	for (const util::xml::data_node *viewnode = root->get_child("view"); viewnode; viewnode = viewnode->get_next_sibling("view"))
	{
		layout_view view{ viewnode->get_attribute_string("name", ""), { } };
		for (const util::xml::data_node *screennode = viewnode->get_child("screen"); screennode; screennode = screennode->get_next_sibling("screen"))
		{
			render_bounds bounds{ 0, 0, 1, 1 };
			if (const util::xml::data_node *const boundsnode = screennode->get_child("bounds"))
			{
				bounds.x0 = boundsnode->get_attribute_float("left", 0.0f);
				bounds.y0 = boundsnode->get_attribute_float("top", 0.0f);
				bounds.x1 = boundsnode->get_attribute_float("right", 1.0f);
				bounds.y1 = boundsnode->get_attribute_float("bottom", 1.0f);
			}
			// Written as negated comparisons so that a value that is not a number is refused too.
			// Every screen kept has a positive width and height, which the divisions below and in
			// compute_minimum_size need.
			if (!(bounds.x1 > bounds.x0) || !(bounds.y1 > bounds.y0))
				continue;
			// The index is taken as it stands. The methods that use a view skip entries whose
			// index has no screen.
			view.screens.push_back(view_screen{ screennode->get_attribute_int("index", 0), bounds });
		}
		if (!view.screens.empty())
		{
			render_bounds all = view.screens.front().bounds;
			for (const view_screen &s : view.screens)
			{
				all.x0 = std::min(all.x0, s.bounds.x0);
				all.y0 = std::min(all.y0, s.bounds.y0);
				all.x1 = std::max(all.x1, s.bounds.x1);
				all.y1 = std::max(all.y1, s.bounds.y1);
			}
			float const w = all.x1 - all.x0;
			float const h = all.y1 - all.y0;
			// Two screens at 0..4 and 4..8, both 3 high, become { 0, 0, 0.5, 1 } and { 0.5, 0, 1,
			// 1 }.
			for (view_screen &s : view.screens)
				s.bounds = { (s.bounds.x0 - all.x0) / w, (s.bounds.y0 - all.y0) / h, (s.bounds.x1 - all.x0) / w, (s.bounds.y1 - all.y0) / h };
		}
		m_views.push_back(std::move(view));
	}
}

// Looks for a view by exact name first. An unknown name is treated like "auto": with several
// targets, target 1 gets the first view that shows screen 1 and nothing else. If there is none, or
// only one target, it is view 0.
unsigned render_target::configured_view(const char *viewname, int targetindex, int numtargets) const
{
	if (viewname && *viewname && std::strcmp(viewname, "auto") && std::strcmp(viewname, "internal"))
	{
		for (unsigned i = 0; i < m_views.size(); ++i)
		{
			if (m_views[i].name == viewname)
				return i;
		}
	}

	// several targets each show a screen of their own, when there are views of single screens
	if ((numtargets > 1) && (targetindex >= 0))
	{
		for (unsigned i = 0; i < m_views.size(); ++i)
		{
			const layout_view &view = m_views[i];
			if ((view.screens.size() == 1) && (view.screens.front().index == targetindex))
				return i;
		}
	}
	return 0;
}

// A number out of range is ignored and the present view stays, so m_curview remains a valid index.
void render_target::set_view(unsigned viewindex)
{
	if (viewindex < m_views.size())
		m_curview = viewindex;
}

void render_target::set_bounds(s32 width, s32 height, float pixel_aspect)
{
	m_width = width;
	m_height = height;
	m_pixel_aspect = pixel_aspect;
}

void render_target::compute_minimum_size(s32 &minwidth, s32 &minheight) const
{
	const std::vector<screen_device *> &screens = m_manager.screens();
	float width = 0;
	float height = 0;
	for (const view_screen &s : m_views[m_curview].screens)
	{
		if ((s.index < 0) || (std::size_t(s.index) >= screens.size()))
			continue;
		const rectangle &visible = screens[s.index]->visible_area();
		// The size at which this screen would get all its pixels. A screen 320 wide that takes
		// half of the view needs a view 640 wide. The largest need among the screens wins,
		// separately for each direction.
		width = std::max(width, float(visible.width()) / (s.bounds.x1 - s.bounds.x0));
		height = std::max(height, float(visible.height()) / (s.bounds.y1 - s.bounds.y0));
	}
	// Reached when the view shows no existing screen, or only screens without an area.
	if ((width < 1.0f) || (height < 1.0f))
	{
		minwidth = 640;
		minheight = 480;
		return;
	}
	// a hair below a whole pixel is rounding, not a pixel more
	minwidth = s32(width + 0.999f);
	// Rounds up, except for an excess of about a thousandth: 480.0004 stays 480, while 480.5
	// becomes 481.
	minheight = s32(height + 0.999f);
}

bool render_target::shows(const screen_device &screen) const
{
	const std::vector<screen_device *> &screens = m_manager.screens();
	for (const view_screen &s : m_views[m_curview].screens)
	{
		if ((s.index >= 0) && (std::size_t(s.index) < screens.size()) && (screens[s.index] == &screen))
			return true;
	}
	return false;
}

render_primitive_list &render_target::get_primitives()
{
	if (!m_base_view_taken)
	{
		// The view in use at the first call becomes the reference for config_save, which writes
		// the view only if it has changed since.
		m_base_view = m_curview;
		m_base_view_taken = true;
	}

	// three lists in turn, so the one a renderer still draws is not refilled
	render_primitive_list &list = m_primlist[m_listindex];
	m_listindex = (m_listindex + 1) % int(m_primlist.size());

	const std::vector<screen_device *> &screens = m_manager.screens();
	// Held while the list is emptied and filled. The same thread must be able to take it again:
	// get_scaled may evict a scaled copy, and that leads through invalidate_all, which locks each
	// list of each target, this one included.
	list.acquire_lock();
	list.release_all();
	for (const view_screen &s : m_views[m_curview].screens)
	{
		if ((s.index < 0) || (std::size_t(s.index) >= screens.size()))
			continue;
		render_container *const container = m_manager.screen_container(*screens[s.index]);
		if (!container)
			continue;
		// Must come before the items are added, since their primitives point into the colour
		// table.
		container->update_palette();
		add_container_items(list, *container, s);
	}
	list.release_lock();
	return list;
}

// Turns each item of the container, in order, into a primitive in target pixels. Items whose
// texture has nothing to give are dropped. The primitives point to texture and palette memory
// without owning it, so the list also records the bitmaps it draws from.
void render_target::add_container_items(render_primitive_list &list, render_container &container, const view_screen &placement)
{
	const render_container::user_settings &user = container.get_user_settings();
	float const left = placement.bounds.x0 * float(m_width);
	float const top = placement.bounds.y0 * float(m_height);
	float const across = (placement.bounds.x1 - placement.bounds.x0) * float(m_width);
	float const down = (placement.bounds.y1 - placement.bounds.y0) * float(m_height);
	// Scales around the centre, then shifts, then maps to pixels. On a view 640 wide that the
	// screen fills, with a scale of 0.5 and no offset, x = 0 lands at 0.25 * 640 = 160 and x = 1
	// at 480.
	auto const place_x = [&] (float x) { return left + (((x - 0.5f) * user.m_xscale) + 0.5f + user.m_xoffset) * across; };
	auto const place_y = [&] (float y) { return top + (((y - 0.5f) * user.m_yscale) + 0.5f + user.m_yoffset) * down; };
	// a texture is never asked for at more than this many pixels a side
	auto const texture_side = [] (float extent) { return u32(std::clamp(extent, 0.0f, 8192.0f)); };

	for (const render_container::item &item : container.items())
	{
		bool const quad = item.type == CONTAINER_ITEM_QUAD;
		render_primitive &prim = *list.alloc(quad ? render_primitive::QUAD : render_primitive::LINE);
		prim.bounds = { place_x(item.bounds.x0), place_y(item.bounds.y0), place_x(item.bounds.x1), place_y(item.bounds.y1) };
		prim.full_bounds = prim.bounds;
		prim.color = item.color;
		prim.width = item.width;
		prim.container = &container;
		prim.texcoords = oriented_texcoords[ROT0];

		// Format, blend mode and type are taken out of the item's flags and set anew, the first
		// two from the texture. Left in, the item's bits would be ORed with the new ones into a
		// wrong value. The other flags pass through.
		u32 flags = (item.flags & ~(PRIMFLAG_TEXFORMAT_MASK | PRIMFLAG_BLENDMODE_MASK | PRIMFLAG_TYPE_MASK)) | (quad ? PRIMFLAG_TYPE_QUAD : PRIMFLAG_TYPE_LINE);
		if (item.texture)
		{
			item.texture->get_scaled(texture_side(prim.bounds.x1 - prim.bounds.x0), texture_side(prim.bounds.y1 - prim.bounds.y0), prim.texture, list);
			prim.texture.palette = item.texture->get_adjusted_palette(container, prim.texture.palette_length);
			texture_format const format = item.texture->format();
			// nothing to show, or indexes without their colours
			if (!prim.texture.base || ((format == TEXFORMAT_PALETTE16) && !prim.texture.palette))
			{
				// The primitive is already allocated, so it has to go back to the pool rather than
				// just be skipped.
				list.append_or_return(prim, true);
				continue;
			}
			flags |= PRIMFLAG_TEXFORMAT(format) | PRIMFLAG_BLENDMODE((format == TEXFORMAT_ARGB32) ? BLENDMODE_ALPHA : BLENDMODE_NONE);
		}
		else
		{
			flags |= PRIMFLAG_BLENDMODE(BLENDMODE_ALPHA);
		}
		prim.flags = flags;
		list.append(prim);
	}
}

// Empties each list that draws from refptr. The whole list goes, not single primitives, because
// the references do not tell which primitive uses them. The lock makes this wait for anyone who
// holds the list.
void render_target::invalidate_all(void *refptr)
{
	if (!refptr)
		return;
	for (render_primitive_list &list : m_primlist)
	{
		list.acquire_lock();
		if (list.has_reference(refptr))
			list.release_all();
		list.release_lock();
	}
}

void render_target::config_load(const util::xml::data_node &targetnode)
{
	if (const char *const viewname = targetnode.get_attribute_string("view", nullptr))
	{
		// Ends at the first number without a name, or at a match; the limit of 1000 only bounds
		// the search. A name that matches no view leaves the view as it is.
		for (unsigned index = 0; (index < 1000) && view_name(index); ++index)
		{
			if (!std::strcmp(viewname, view_name(index)))
			{
				set_view(index);
				break;
			}
		}
	}

	int const zoom = targetnode.get_attribute_int("zoom", -1);
	// A missing attribute reads as -1 and leaves the setting alone, as does any value but 0 and 1.
	if ((zoom == 0) || (zoom == 1))
		set_zoom_to_screen(zoom == 1);

	int const rotate = targetnode.get_attribute_int("rotate", -1);
	if (rotate != -1)
	{
		// Angles other than 90, 180 and 270 count as no rotation. The result is added to the
		// orientation the target already has and does not replace it.
		int const rotation = (rotate == 90) ? ROT90 : (rotate == 180) ? ROT180 : (rotate == 270) ? ROT270 : ROT0;
		m_orientation = combine_orientation(rotation, m_orientation);
		if (is_ui_target())
		{
			render_container &ui = m_manager.ui_container();
			render_container::user_settings settings = ui.get_user_settings();
			// The UI container is turned the opposite way, so that the target's rotation and its
			// own cancel out and the UI keeps its direction.
			settings.m_orientation = combine_orientation(invert_orientation(rotation), settings.m_orientation);
			ui.set_user_settings(settings);
		}
	}
}

// Returns whether anything besides the index was written. On false the manager deletes the node
// again, so targets left at their defaults take no room in the file.
bool render_target::config_save(util::xml::data_node &targetnode)
{
	// numbered among the targets that are not hidden, as loading counts them
	targetnode.set_attribute_int("index", m_manager.visible_index(*this));
	bool changed = false;
	if (m_curview != m_base_view)
	{
		targetnode.set_attribute("view", m_views[m_curview].name.c_str());
		changed = true;
	}
	if (m_zoom_to_screen)
	{
		targetnode.set_attribute_int("zoom", 1);
		changed = true;
	}
	if (m_orientation != ROT0)
	{
		int rotate = 0;
		if (combine_orientation(ROT90, ROT0) == m_orientation)
			rotate = 90;
		else if (combine_orientation(ROT180, ROT0) == m_orientation)
			rotate = 180;
		else if (combine_orientation(ROT270, ROT0) == m_orientation)
			rotate = 270;
		targetnode.set_attribute_int("rotate", rotate);
		changed = true;
	}
	return changed;
}

void render_target::add_input_item(s32 x0, s32 y0, s32 x1, s32 y1, ioport_port *port, u32 mask)
{
	m_input_items.push_back(input_item{ x0, y0, x1, y1, port, mask });
}

bool render_target::map_point_input(s32 x, s32 y, ioport_port *&port, u32 &mask, float &xpos, float &ypos) const
{
	// the last item added lies on top
	for (auto item = m_input_items.rbegin(); item != m_input_items.rend(); ++item)
	{
		// The right and bottom edges lie outside, so items side by side do not share a pixel. A
		// point that passes also proves x1 > x0 and y1 > y0, so the divisions below are by
		// positive numbers: x = 150 in an item from 100 to 200 gives 0.5.
		if ((x < item->x0) || (x >= item->x1) || (y < item->y0) || (y >= item->y1))
			continue;
		port = item->port;
		mask = item->mask;
		xpos = float(x - item->x0) / float(item->x1 - item->x0);
		ypos = float(y - item->y0) / float(item->y1 - item->y0);
		return true;
	}
	// On a miss the outputs are set as well, to null, 0 and -1, so the caller does not see values
	// of an earlier call.
	port = nullptr;
	mask = 0;
	xpos = ypos = -1.0f;
	return false;
}


//**************************************************************************
//  MANAGER
//**************************************************************************

render_manager::render_manager(running_machine &machine)
	: m_machine(machine)
	, m_ui_container(std::make_unique<render_container>(*this))
{
	emu::standin::note("render_manager");
	machine.configuration().config_register("video",
			configuration_manager::load_delegate(&render_manager::config_load, "render_manager::config_load", this),
			configuration_manager::save_delegate(&render_manager::config_save, "render_manager::config_save", this));
	for (screen_device &screen : device_type_iterator<screen_device>(machine.root_device()))
	{
		// Screens and their containers are added in step, so both have the same index here. Views
		// address screens by it, and the configuration uses it for the containers.
		m_screens.push_back(&screen);
		m_screen_containers.push_back(std::make_unique<render_container>(*this, &screen));
		screen.set_container(*m_screen_containers.back());
	}
}

render_manager::~render_manager()
{
	font_free(m_layout_font);
	// containers give their overlay textures back, textures withdraw their
	// bitmaps from the targets' lists: the targets go last
	m_ui_container.reset();
	m_screen_containers.clear();
	m_other_containers.clear();
	// Only unlinks the textures. m_texture_storage owns them, idle or not, and frees them in the
	// next step.
	while (m_texture_pool.detach_head()) { }
	m_texture_storage.clear();
	m_ui_target = nullptr;
	m_targets.clear();
}

// Returns the first container made for the screen, so the one from the constructor wins over any
// that container_alloc adds for the same screen.
render_container *render_manager::screen_container(const screen_device &screen) const
{
	for (const std::unique_ptr<render_container> &container : m_screen_containers)
	{
		if (container->screen() == &screen)
			return container.get();
	}
	return nullptr;
}

void render_manager::resolve_tags()
{
	emu::standin::note("render_manager::resolve_tags");
}

render_target *render_manager::target_alloc(const util::xml::data_node *layout, u32 flags)
{
	m_targets.push_back(std::make_unique<render_target>(*this, layout, flags));
	render_target *const target = m_targets.back().get();
	// The first target that is not hidden takes the UI; later ones get it through the
	// configuration or when target_free removes the present one.
	if (!m_ui_target && !target->hidden())
		m_ui_target = target;
	return target;
}

void render_manager::target_free(render_target *target)
{
	if (!target)
		return;
	// A pointer that is not in the list is ignored.
	auto const found = std::find_if(m_targets.begin(), m_targets.end(), [target] (const std::unique_ptr<render_target> &t) { return t.get() == target; });
	if (found == m_targets.end())
		return;
	m_targets.erase(found);

	// the UI moves to the first target left that is shown, or nowhere
	if (m_ui_target == target)
		m_ui_target = target_by_index(0);
}

render_target *render_manager::target_by_index(int index) const
{
	if (index < 0)
		return nullptr;
	for (const std::unique_ptr<render_target> &target : m_targets)
	{
		// Hidden targets fail the first test and so do not use up a count. If the first of three
		// targets is hidden, index 0 is the second target and index 1 the third.
		if (!target->hidden() && !index--)
			return target.get();
	}
	return nullptr;
}

// The reverse of target_by_index: the number that would find this target, or -1 if it is hidden or
// not the manager's.
int render_manager::visible_index(const render_target &target) const
{
	int index = 0;
	for (const std::unique_ptr<render_target> &t : m_targets)
	{
		if (t.get() == &target)
			return t->hidden() ? -1 : index;
		if (!t->hidden())
			++index;
	}
	return -1;
}

// Gives height over width, turned round when the orientation swaps the axes. A screen's container
// uses the screen's visible area; the UI container, null and containers without a screen use the
// UI target.
float render_manager::ui_aspect(render_container *rc)
{
	float aspect;
	if (rc && (rc != m_ui_container.get()) && rc->screen())
	{
		const rectangle &visarea = rc->screen()->visible_area();
		float const w = float(visarea.width());
		float const h = float(visarea.height());
		aspect = (rc->orientation() & ORIENTATION_SWAP_XY) ? (w / h) : (h / w);
	}
	else
	{
		// without a UI target the UI is laid out as for 640 x 480
		int const orient = combine_orientation(m_ui_target ? m_ui_target->orientation() : ROT0, m_ui_container->orientation());
		bool const swap = (orient & ORIENTATION_SWAP_XY) != 0;
		float const w = m_ui_target ? float(m_ui_target->width()) : 640.0f;
		float const h = m_ui_target ? float(m_ui_target->height()) : 480.0f;
		aspect = swap ? (w / h) : (h / w);
		float const pixel = m_ui_target ? m_ui_target->pixel_aspect() : 0.0f;
		// A known pixel aspect returns at once, past the limits below. When swapped, dividing by 1
		// / pixel multiplies by it, since the pixel's sides trade places as well.
		if (pixel != 0.0f)
			return swap ? (aspect / (1.0f / pixel)) : (aspect / pixel);
	}
	// Keeps extreme shapes from distorting the UI: 1920 x 1080 gives 0.5625, which is raised to
	// 0.66, while 640 x 480 stays at 0.75.
	return std::clamp(aspect, 0.66f, 1.5f);
}

// A hidden target does not count, even if its view contains the screen.
bool render_manager::is_live(const screen_device &screen) const
{
	for (const std::unique_ptr<render_target> &target : m_targets)
	{
		if (!target->hidden() && target->shows(screen))
			return true;
	}
	return false;
}

// The smallest rate among the targets, so the slowest one sets the limit. A rate of 0 counts as
// none given: 0, 75 and 60 yield 60, and 0 is returned when no target gives a rate.
float render_manager::max_update_rate() const
{
	float minimum = 0.0f;
	for (const std::unique_ptr<render_target> &target : m_targets)
	{
		float const rate = target->max_update_rate();
		if ((rate != 0.0f) && ((minimum == 0.0f) || (rate < minimum)))
			minimum = rate;
	}
	return minimum;
}

// Reuses an idle texture if there is one. All textures stay in m_texture_storage until the manager
// goes; the pool only links those not in use.
render_texture *render_manager::texture_alloc(texture_scaler_func scaler, void *param)
{
	render_texture *texture = m_texture_pool.detach_head();
	if (!texture)
	{
		m_texture_storage.push_back(std::make_unique<render_texture>());
		texture = m_texture_storage.back().get();
	}
	texture->reset(*this, scaler, param);
	// reset has just moved the id of the previous use here. It is cleared and a new number drawn
	// from the counter, so a reused texture appears as a new one and not as the successor of its
	// last use.
	texture->m_old_id = render_texture::NO_ID;
	texture->m_id = m_texture_id++;
	++m_live_textures;
	return texture;
}

// After this the caller must drop the pointer, since the next texture_alloc may hand out the same
// object. The texture must be released before it enters the pool, so that no list still draws from
// its bitmaps.
void render_manager::texture_free(render_texture *texture)
{
	if (!texture)
		return;
	--m_live_textures;
	texture->release();
	m_texture_pool.append(*texture);
}

render_font *render_manager::font_alloc(const char *filename)
{
	// Ownership passes to the caller, who gives the font back through font_free.
	return std::make_unique<render_font>(*this, filename).release();
}

void render_manager::font_free(render_font *font)
{
	// The font is deleted when this pointer goes out of scope; null does nothing.
	std::unique_ptr<render_font> const owned(font);
}

render_font &render_manager::layout_font()
{
	// Made on the first request, so a machine that does not use it does not load it. The
	// destructor frees it.
	if (!m_layout_font)
		m_layout_font = font_alloc("default");
	return *m_layout_font;
}

render_container *render_manager::container_alloc(screen_device *screen)
{
	// Containers with a screen join the list that config_load and config_save number; the others
	// are kept apart and have no saved settings.
	std::vector<std::unique_ptr<render_container> > &owner = screen ? m_screen_containers : m_other_containers;
	owner.push_back(std::make_unique<render_container>(*this, screen));
	return owner.back().get();
}

void render_manager::container_free(render_container *container)
{
	for (std::vector<std::unique_ptr<render_container> > *owner : { &m_screen_containers, &m_other_containers })
	{
		auto const found = std::find_if(owner->begin(), owner->end(), [container] (const std::unique_ptr<render_container> &c) { return c.get() == container; });
		if (found != owner->end())
		{
			owner->erase(found);
			return;
		}
	}
}

void render_manager::invalidate_all(void *refptr)
{
	if (!refptr)
		return;
	for (const std::unique_ptr<render_target> &target : m_targets)
		target->invalidate_all(refptr);
}

void render_manager::config_load(config_type cfg_type, const util::xml::data_node *parentnode)
{
	if ((cfg_type != config_type::SYSTEM) || !parentnode)
		return;

	// The UI target is chosen before the targets load their settings, because loading a rotation
	// also turns the UI container if the target shows the UI.
	if (const util::xml::data_node *const uinode = parentnode->get_child("interface"))
	{
		if (render_target *const target = target_by_index(uinode->get_attribute_int("target", 0)))
			set_ui_target(*target);
	}

	for (const util::xml::data_node *targetnode = parentnode->get_child("target"); targetnode; targetnode = targetnode->get_next_sibling("target"))
	{
		// A target node without an index reads as -1, for which target_by_index returns null, so
		// it is skipped.
		if (render_target *const target = target_by_index(targetnode->get_attribute_int("index", -1)))
			target->config_load(*targetnode);
	}

	for (const util::xml::data_node *screennode = parentnode->get_child("screen"); screennode; screennode = screennode->get_next_sibling("screen"))
	{
		int const index = screennode->get_attribute_int("index", -1);
		if ((index < 0) || (std::size_t(index) >= m_screen_containers.size()))
			continue;
		render_container &container = *m_screen_containers[index];
		// Starts from the present settings and uses them as the defaults, so an attribute missing
		// from the file changes nothing. All values are then set in one call, and the tables are
		// computed once.
		render_container::user_settings settings = container.get_user_settings();
		settings.m_brightness = screennode->get_attribute_float("brightness", settings.m_brightness);
		settings.m_contrast = screennode->get_attribute_float("contrast", settings.m_contrast);
		settings.m_gamma = screennode->get_attribute_float("gamma", settings.m_gamma);
		settings.m_xoffset = screennode->get_attribute_float("hoffset", settings.m_xoffset);
		settings.m_xscale = screennode->get_attribute_float("hstretch", settings.m_xscale);
		settings.m_yoffset = screennode->get_attribute_float("voffset", settings.m_yoffset);
		settings.m_yscale = screennode->get_attribute_float("vstretch", settings.m_yscale);
		container.set_user_settings(settings);
	}
}

void render_manager::config_save(config_type cfg_type, util::xml::data_node *parentnode)
{
	if ((cfg_type != config_type::SYSTEM) || !parentnode)
		return;

	// Written only when the UI has left the first target, as config_load keeps the present target
	// if there is no such node.
	if (m_ui_target && (m_ui_target != first_target()))
	{
		if (util::xml::data_node *const uinode = parentnode->add_child("interface", nullptr))
			uinode->set_attribute_int("target", visible_index(*m_ui_target));
	}

	for (int index = 0; index < 1000; ++index)
	{
		render_target *const target = target_by_index(index);
		if (!target)
			break;
		// The node is made first because the target writes into it, and is deleted again if it has
		// nothing to tell.
		util::xml::data_node *const targetnode = parentnode->add_child("target", nullptr);
		if (targetnode && !target->config_save(*targetnode))
			targetnode->delete_node();
	}

	emu_options &options = machine().options();
	// These are the values the screens' containers started with, so they count as neutral below.
	// Setting a slider back to the option's value removes it from the file.
	float const brightness = options.float_value(OPTION_BRIGHTNESS);
	float const contrast = options.float_value(OPTION_CONTRAST);
	float const gamma = options.float_value(OPTION_GAMMA);
	for (std::size_t index = 0; index < m_screen_containers.size(); ++index)
	{
		util::xml::data_node *const screennode = parentnode->add_child("screen", nullptr);
		if (!screennode)
			continue;
		screennode->set_attribute_int("index", int(index));
		const render_container::user_settings &settings = m_screen_containers[index]->get_user_settings();
		bool changed = false;
		auto const write = [screennode, &changed] (const char *name, float value, float neutral)
		{
			// An exact comparison is enough: an untouched setting is the very number the option
			// returned.
			if (value != neutral)
			{
				screennode->set_attribute_float(name, value);
				changed = true;
			}
		};
		write("brightness", settings.m_brightness, brightness);
		write("contrast", settings.m_contrast, contrast);
		write("gamma", settings.m_gamma, gamma);
		write("hoffset", settings.m_xoffset, 0.0f);
		write("hstretch", settings.m_xscale, 1.0f);
		write("voffset", settings.m_yoffset, 0.0f);
		write("vstretch", settings.m_yscale, 1.0f);
		if (!changed)
			screennode->delete_node();
	}
}

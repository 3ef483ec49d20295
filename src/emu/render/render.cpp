// Primitives, primitive lists, textures, containers, targets with their
// views, sizing and primitive list generation, and the render manager.
#include "render.h"

#include "rendfont.h"
#include "rendutil.h"

#include "machine/config.h"
#include "corestr.h"
#include "machine/emuopts.h"
#include "device/gamedrv.h"
#include "layout.h"
#include "machine/machine.h"
#include "ui/uimain.h"
#include "video/screen.h"
#include "standin.h"

#include "invariant.h"
#include "numtext.h"
#include "palette.h"
#include "strformat.h"
#include "unicode.h"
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

// Works in the unit square, where 1.0 is the far edge. A flip turns the edges over without
// reordering them: x from 0.25 to 0.5 under ORIENTATION_FLIP_X comes back as 0.75 to 0.5. Callers
// that need x0 <= x1 pass the result through sort_bounds.
render_bounds orient_bounds(const render_bounds &bounds, int orientation)
{
	render_bounds result = bounds;
	if (orientation & ORIENTATION_SWAP_XY)
	{
		std::swap(result.x0, result.y0);
		std::swap(result.x1, result.y1);
	}
	// The flips come after the swap and so act on the swapped axes. With swap and flip X the point
	// (0.2, 0.7) becomes (0.7, 0.2) and then (0.3, 0.2); flipping first would end at (0.7, 0.8).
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

// Orders the two axes independently, so that width and height are not negative after a flip.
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
	// The container pointer is left alone here; alloc clears it after calling reset.
	type = INVALID;
	bounds = { 0, 0, 0, 0 };
	full_bounds = { 0, 0, 0, 0 };
	color = { 0, 0, 0, 0 };
	flags = 0;
	width = 0;
	// render_texture::get_scaled can return without writing base, so the value set here is what
	// its callers then find.
	texture = render_texinfo();
	texcoords = { { 0, 0 }, { 0, 0 }, { 0, 0 }, { 0, 0 } };
}

// release_all moves the primitives and references in use into the pools, so the two loops below
// free those as well as the idle ones.
render_primitive_list::~render_primitive_list()
{
	release_all();
	while (render_primitive *const prim = m_primitive_pool.detach_head())
		delete prim;
	while (reference *const ref = m_reference_pool.detach_head())
		delete ref;
}

// The primitive returned is on neither the list nor the pool. The caller has to pass it on through
// append, append_or_return or a chain given to prepend, or the list loses track of it.
render_primitive *render_primitive_list::alloc(render_primitive::primitive_type type)
{
	render_primitive *prim = m_primitive_pool.detach_head();
	if (!prim)
		prim = new render_primitive;  // owned by the list from here on, freed with it
	prim->reset();
	prim->type = type;
	// a pooled primitive must not name the container it came from last
	prim->container = nullptr;
	return prim;
}

// Takes back a primitive that lies outside the clip area, ready for the next alloc. A bitmap
// reference added while it was being prepared stays in the list until release_all.
void render_primitive_list::append_or_return(render_primitive &prim, bool clipped)
{
	if (clipped)
		m_primitive_pool.append(prim);
	else
		m_primitives.append(prim);
}

// Records a bitmap the list draws from, once however many primitives use it. Null is ignored.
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
	// The table has grown before the reference joins the chain, because hash_grow reinserts
	// whatever the chain holds. The other way round, the new pointer would be inserted there and
	// once more below.
	m_references.append(*ref);
	hash_insert(refptr);
}

// Null has to be refused here: it marks an empty slot in the table, so hash_contains would report
// it as found.
bool render_primitive_list::has_reference(void *refptr) const
{
	return refptr && hash_contains(refptr);
}

// Nodes go back to the pools and the hash table keeps its size, so a list of similar length can be
// refilled without new allocations. Pointers leave the table only all together, which is why
// linear probing needs no marks for deleted slots.
void render_primitive_list::release_all()
{
	m_primitives.append_all_to(m_primitive_pool);
	m_references.append_all_to(m_reference_pool);
	std::fill(m_reference_hash.begin(), m_reference_hash.end(), nullptr);
}

namespace {

// Gives the slot where probing starts. The mask must be a power of two less one. Pointers that
// differ only in their low four bits start at the same slot, which costs a probe but no wrong
// answer, as entries are compared as whole pointers.
inline std::size_t pointer_slot(const void *refptr, std::size_t mask)
{
	u64 const key = u64(reinterpret_cast<std::uintptr_t>(refptr) >> 4) * 0x9e3779b97f4a7c15ULL;
	return std::size_t(key >> 32) & mask;
}

} // anonymous namespace

// Probes from the pointer's slot onwards, wrapping at the end: in a table of 32, slot 31 is
// followed by (31 + 1) & 31 = 0. The search stops at an empty slot, which exists because
// add_reference keeps the table at most half full.
bool render_primitive_list::hash_contains(void *refptr) const
{
	// Before the first reference there is no table, and a size of 0 would turn the mask below into
	// the largest value of its type.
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

// Checks neither for a duplicate nor for room. add_reference has ruled out the first and provided
// the second; in a full table the loop would not end.
void render_primitive_list::hash_insert(void *refptr)
{
	std::size_t const mask = m_reference_hash.size() - 1;
	std::size_t slot = pointer_slot(refptr, mask);
	while (m_reference_hash[slot])
		slot = (slot + 1) & mask;
	m_reference_hash[slot] = refptr;
}

// Starts at 32 and doubles, so the size stays a power of two as pointer_slot needs. With 32 slots
// the 16th reference still fits (16 * 2 = 32), and the 17th makes the table 64.
void render_primitive_list::hash_grow()
{
	std::size_t const size = std::max<std::size_t>(32, m_reference_hash.size() * 2);
	// The slots depend on the mask, so old positions mean nothing in the larger table: it starts
	// empty and is refilled from the chain.
	m_reference_hash.assign(size, nullptr);
	for (const reference *ref = m_references.first(); ref; ref = ref->m_next)
		hash_insert(ref->m_refptr);
}


//**************************************************************************
//  TEXTURES
//**************************************************************************

render_texture::render_texture()
{
	// The maximum lies below the minimum, which makes the source area empty; get_scaled hands out
	// no source pixels for it.
	m_sbounds.set(0, -1, 0, -1);
}

render_texture::~render_texture()
{
	release();
}

// Prepares a new or recycled texture for its next user. The bitmap and the scaled copies are not
// touched, as release has cleared them. texture_alloc overwrites both ids straight afterwards.
void render_texture::reset(render_manager &manager, texture_scaler_func scaler, void *param)
{
	m_manager = &manager;
	m_scaler = scaler;
	m_param = param;
	m_old_id = m_id;
	m_id = NO_ID;
}

// Takes the pixels out of use but keeps the object, which texture_free then puts into the pool.
// The source bitmap is borrowed, so its pointer is dropped and nothing is deleted.
void render_texture::release()
{
	for (scaled_texture &scaled : m_scaled)
		free_scaled(scaled);
	// The lists are told while the pointer is still known, since it is the key they look the
	// bitmap up by.
	invalidate_everywhere(m_bitmap);
	m_bitmap = nullptr;
	m_sbounds.set(0, -1, 0, -1);
	m_format = TEXFORMAT_ARGB32;
	m_curseq = 0;
}

// A texture that has not been through reset has no manager, and therefore no list that could refer
// to its bitmaps.
void render_texture::invalidate_everywhere(void *bitmap)
{
	if (m_manager && bitmap)
		m_manager->invalidate_all(bitmap);
}

// Returns a cache entry to its empty state, which get_scaled relies on: width 0 matches no
// request, and seqid 0 is older than any live entry, so empty entries are taken first.
void render_texture::free_scaled(scaled_texture &scaled)
{
	if (scaled.bitmap)
	{
		// Primitives hold raw addresses inside this bitmap. The lists that refer to it are emptied
		// before the memory goes.
		invalidate_everywhere(scaled.bitmap.get());
		scaled.bitmap.reset();
	}
	scaled.seqid = 0;
	scaled.width = scaled.height = 0;
	scaled.base = nullptr;
	scaled.rowpixels = 0;
}

// Borrows the bitmap, which must outlive its use here. Lists are emptied only when another bitmap
// takes its place, but the scaled copies go in either case, so calling again with the same bitmap
// makes the scaler run on its current pixels.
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

// Fills texinfo either with the source pixels themselves or with a copy the scaler made for this
// size, kept in a small cache. Whichever bitmap is used is recorded in the list, so that freeing
// it later empties the list. When there is nothing to draw, texinfo.base is left as it was and
// callers test it.
void render_texture::get_scaled(u32 dwidth, u32 dheight, render_texinfo &texinfo, render_primitive_list &primlist)
{
	u32 const swidth = u32(std::max(0, m_sbounds.width()));
	u32 const sheight = u32(std::max(0, m_sbounds.height()));

	texinfo.unique_id = m_id;
	texinfo.old_id = m_old_id;
	// The old id is passed on once and then forgotten.
	m_old_id = NO_ID;

	// The scaler is not asked for a bitmap without pixels, and an empty cache entry, whose size is
	// 0 by 0, cannot match the request.
	if (m_scaler)
	{
		dwidth = std::max<u32>(dwidth, 1);
		dheight = std::max<u32>(dheight, 1);
	}

	// Without a scaler the requested size is ignored and the source goes out in its own size. With
	// one, the source is used directly only if the sizes agree; a scaler without a bitmap still
	// runs, as it may draw the picture itself.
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
		// The first pixel of the source area, counted in pixels and then turned into bytes. With
		// 320 pixels per row, min_y 2, min_x 8 and 32 bits per pixel it is (640 + 8) * 4 = 2592
		// bytes past the base.
		texinfo.base = base + (std::ptrdiff_t(m_bitmap->rowpixels()) * m_sbounds.min_y + m_sbounds.min_x) * (m_bitmap->bpp() / 8);
		texinfo.rowpixels = u32(m_bitmap->rowpixels());
		texinfo.width = swidth;
		texinfo.height = sheight;
		// The source may have been drawn to since the last call, so it gets a new number each time
		// it is handed out. A scaled copy keeps its number for as long as it is cached.
		texinfo.seqid = ++m_curseq;
		return;
	}

	int found = -1;
	// The copy used last is tried first, which spares the search when one size is asked for again
	// and again.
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
			// An entry this list draws from must stay: free_scaled would empty the very list being
			// filled. Other lists may refer to the entry chosen, and they are emptied when it is
			// freed. An empty entry has no bitmap, which has_reference answers with false.
			if (!primlist.has_reference(m_scaled[i].bitmap.get()) && ((found < 0) || (m_scaled[i].seqid < m_scaled[found].seqid)))
				found = i;
		}
		// Reached when this one list already draws from all MAX_TEXTURE_SCALES copies, each in a
		// different size.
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
		// The cast is valid only for an ARGB32 source. For any other format, or for none, the
		// scaler receives an empty bitmap, so a scaler has to test the source before reading it,
		// as hq_scale and overlay_scale do.
		bitmap_argb32 &source = (m_bitmap && (m_bitmap->format() == BITMAP_FORMAT_ARGB32)) ? static_cast<bitmap_argb32 &>(*m_bitmap) : nothing;
		(*m_scaler)(*scaled.bitmap, source, m_sbounds, m_param);
	}

	m_lastscaled = found;
	scaled_texture &scaled = m_scaled[found];
	// Recorded for a cached copy as well as for a new one. Without it a later request in the same
	// list could evict pixels that an earlier primitive points to.
	primlist.add_reference(scaled.bitmap.get());
	texinfo.base = scaled.base;
	texinfo.rowpixels = scaled.rowpixels;
	texinfo.width = dwidth;
	texinfo.height = dheight;
	texinfo.seqid = scaled.seqid;
}

// Returns the colour table that goes with the texture, or null. For the 16-bit palette format null
// means there are no colours, and the caller drops the quad; for the direct colour formats it
// means that no adjustment is needed.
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
		// With neutral settings the renderer is spared a lookup for each pixel. out_length is not
		// written on this path.
		if (!container.has_brightness_contrast_gamma_changes())
			return nullptr;
		return container.bcg_lookup_table(m_format, out_length);

	default:
		return nullptr;
	}
}

// A scaler for texture_alloc. If the source is empty, or the area is empty or reaches outside it,
// dest is left as it was handed in.
void render_texture::hq_scale(bitmap_argb32 &dest, bitmap_argb32 &source, const rectangle &sbounds, void *param)
{
	static_cast<void>(param);
	if (!source.valid())
		return;
	rectangle const &clip = source.cliprect();
	if ((sbounds.min_x < clip.min_x) || (sbounds.max_x > clip.max_x) || (sbounds.min_y < clip.min_y) || (sbounds.max_y > clip.max_y) || sbounds.empty())
		return;
	// Restricts the source to the wanted area, so the resampling reads nothing beyond it.
	bitmap_argb32 part(source, sbounds);
	render_resample_argb_bitmap_hq(dest, part, render_color{ 1.0f, 1.0f, 1.0f, 1.0f });
}


//**************************************************************************
//  CONTAINERS
//**************************************************************************

const render_container::item &render_container::item_range::operator[](std::size_t index) const
{
	// Walks the chain from its head, so reading the items one after another by index takes
	// quadratic time. Use the iterators for a full pass.
	VEXO_ASSERT(index < m_count, "a container item is read back within the count");
	const item *found = m_first;
	while (index--)
		found = found->next();
	return *found;
}

render_container::render_container(render_manager &manager, screen_device *screen)
	: m_manager(manager)
	, m_screen(screen)
{
	// A screen's container starts with the screen's orientation and the user's picture options;
	// one without a screen keeps the defaults of user_settings.
	if (screen)
	{
		emu_options &options = manager.machine().options();
		m_user.m_orientation = screen->orientation();
		m_user.m_brightness = options.float_value(OPTION_BRIGHTNESS);
		m_user.m_contrast = options.float_value(OPTION_CONTRAST);
		m_user.m_gamma = options.float_value(OPTION_GAMMA);
	}
	// Fills the 256-entry tables, which bcg_lookup_table may hand out at any time from now on.
	// There is no palette client yet, so the palette part is skipped.
	recompute_lookups();
}

// Needs the manager's texture pool to be alive, since the overlay texture goes back to it. The
// items in use join the pool first, so that one loop frees them all.
render_container::~render_container()
{
	empty();
	m_manager.texture_free(m_overlaytexture);
	m_palclient.reset();
	while (item *const i = m_item_pool.detach_head())
		delete i;
}

// The lookup tables are derived from brightness, contrast and gamma, so new settings take effect
// on textures only once the tables are rebuilt.
void render_container::set_user_settings(const user_settings &settings)
{
	m_user = settings;
	recompute_lookups();
}

// The items are kept for reuse, so filling the container again each frame costs no allocation.
void render_container::empty()
{
	m_items.append_all_to(m_item_pool);
}

// Appends an item with coordinates in the container's unit square; items are drawn in the order
// they were added. Every field is set, because a pooled item still carries the values of its last
// use.
render_container::item &render_container::add_generic(u8 type, float x0, float y0, float x1, float y1, rgb_t argb)
{
	item *newitem = m_item_pool.detach_head();
	if (!newitem)
		newitem = new item;  // owned by the container from here on, freed with it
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

// The width is in container units as well. It is scaled to pixels when the primitives are made, by
// the smaller of the two axis scales.
void render_container::add_line(float x0, float y0, float x1, float y1, float width, rgb_t argb, u32 flags)
{
	item &line = add_generic(CONTAINER_ITEM_LINE, x0, y0, x1, y1, argb);
	line.width = width;
	line.flags = flags;
}

// A null texture makes a plain coloured rectangle. The pointer is stored as it is and read when
// the target draws, so the texture has to stay allocated while the item is in the container.
void render_container::add_quad(float x0, float y0, float x1, float y1, rgb_t argb, render_texture *texture, u32 flags)
{
	item &quad = add_generic(CONTAINER_ITEM_QUAD, x0, y0, x1, y1, argb);
	quad.texture = texture;
	quad.flags = flags;
}

// x0 and y0 place the glyph; the font replaces the bounds with those of the glyph itself, so the
// quad may begin elsewhere and the far edges come from there.
void render_container::add_char(float x0, float y0, float height, float aspect, rgb_t argb, render_font &font, u16 ch)
{
	render_bounds bounds{ x0, y0, 0, 0 };
	render_texture *const texture = font.get_char_texture_and_bounds(height, aspect, ch, bounds);
	item &glyph = add_generic(CONTAINER_ITEM_QUAD, bounds.x0, bounds.y0, bounds.x1, bounds.y1, argb);
	glyph.texture = texture;
	glyph.flags = PRIMFLAG_TEXORIENT(ROT0) | PRIMFLAG_BLENDMODE(BLENDMODE_ALPHA) | PRIMFLAG_PACKABLE;
	// Sets glyphs apart from the quads made by add_quad, which leave this at 0.
	glyph.internal = 1;
}

// Replaces the overlay, or removes it when bitmap is null. The bitmap is borrowed and must outlive
// its use here. Freeing the old texture also empties the lists that still draw from it.
void render_container::set_overlay(bitmap_argb32 *bitmap)
{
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

// Repeats the source across the destination instead of stretching it: a source 2 pixels wide fills
// a row of 5 with columns 0, 1, 0, 1, 0.
void render_container::overlay_scale(bitmap_argb32 &dest, bitmap_argb32 &source, const rectangle &sbounds, void *param)
{
	static_cast<void>(sbounds);
	static_cast<void>(param);
	s32 const swidth = source.width();
	s32 const sheight = source.height();
	// An empty source has to be turned away before the loop, where the row is found modulo its
	// height.
	if (!source.valid() || (swidth <= 0) || (sheight <= 0))
		return;
	for (s32 y = 0; y < dest.height(); ++y)
	{
		// Only the rows need a modulo. The column counter below wraps by comparison, once per
		// pixel.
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

// The integer form of the adjustment, used to fill the lookup tables. It takes the same steps as
// the floating-point form below, and the result is cut, not rounded, to a whole number.
u8 render_container::apply_brightness_contrast_gamma(u8 value) const
{
	float const x = float(value) * RENDER_COLOR_SCALE;
	float const p = float(std::pow(double(x), double(1.0f / m_user.m_gamma)));
	float const y = p * m_user.m_contrast + m_user.m_brightness - 1.0f;
	// Both limits are applied before the conversion, because converting a float outside the range
	// of u8 is undefined.
	if (y < 0.0f)
		return 0;
	if (y > 1.0f)
		return 255;
	return u8(y * 255.0f);
}

// Gamma first, then contrast as a factor, then brightness as an offset around 1.0. With gamma 1,
// contrast 1.2 and brightness 0.9, a value of 0.5 gives 0.5 * 1.2 + 0.9 - 1.0 = 0.5. With gamma 2
// and the others at 1, 0.25 gives 0.5.
float render_container::apply_brightness_contrast_gamma_fp(float value) const
{
	float const p = float(std::pow(double(value), double(1.0f / m_user.m_gamma)));
	float const y = p * m_user.m_contrast + m_user.m_brightness - 1.0f;
	if (y < 0.0f)
		return 0.0f;
	return std::min(y, 1.0f);
}

// Alpha passes through unchanged. The table entries are already shifted to their place in the
// pixel, so the parts are simply combined: a green of 0x40 reads entry 0x140, which holds the
// adjusted value shifted left by 8.
rgb_t render_container::adjusted_entry(rgb_t c) const
{
	return rgb_t(u32(c & 0xff000000) | u32(m_bcglookup256[c.b()]) | u32(m_bcglookup256[0x100 + c.g()]) | u32(m_bcglookup256[0x200 + c.r()]));
}

// Returns a pointer into the container's own tables. update_palette and recompute_lookups rewrite
// them in place, so a list made earlier sees the new colours through the same pointer.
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
			// Client and size both have to be in place before recompute_lookups, which skips the
			// palette part without a client and fills as many entries as the table has.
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
		// The table has four blocks of 256 entries, one for each byte of a pixel.
		out_length = u32(m_bcglookup256.size());
		return m_bcglookup256.data();

	default:
		out_length = 0;
		return nullptr;
	}
}

// Rebuilds the tables in full after the settings change or the palette client is made. Changes to
// single palette entries are left to update_palette.
void render_container::recompute_lookups()
{
	for (u32 v = 0; v < 0x100; ++v)
	{
		u32 const adjusted = apply_brightness_contrast_gamma(u8(v));
		m_bcglookup256[v] = rgb_t(adjusted);
		m_bcglookup256[0x100 + v] = rgb_t(adjusted << 8);
		m_bcglookup256[0x200 + v] = rgb_t(adjusted << 16);
		// The block for the top byte. adjusted_entry does not read it, since it keeps alpha as it
		// is.
		m_bcglookup256[0x300 + v] = rgb_t(adjusted << 24);
	}

	if (!m_palclient)
		return;
	const rgb_t *const adjusted = m_palclient->palette().entry_list_adjusted();
	std::size_t const count = m_bcglookup.size();
	// With neutral settings the palette's colours are copied as they are, without a lookup for
	// each channel.
	if (!has_brightness_contrast_gamma_changes())
	{
		std::copy_n(adjusted, count, m_bcglookup.begin());
		return;
	}
	for (std::size_t i = 0; i < count; ++i)
		m_bcglookup[i] = adjusted_entry(adjusted[i]);
}

// Brings the palette table up to date by touching only what the client reports as changed.
// add_container_primitives calls it before it makes any primitive that refers to the table.
void render_container::update_palette()
{
	if (!m_palclient)
		return;
	u32 mindirty, maxdirty;
	const u32 *const dirty = m_palclient->dirty_list(mindirty, maxdirty);
	if (!dirty || m_bcglookup.empty())
		return;

	const rgb_t *const adjusted = m_palclient->palette().entry_list_adjusted();
	// maxdirty is inclusive and is held within the table. The subtraction cannot wrap, because an
	// empty table has returned above.
	maxdirty = std::min<u32>(maxdirty, u32(m_bcglookup.size() - 1));
	if (mindirty > maxdirty)
		return;
	if (!has_brightness_contrast_gamma_changes())
	{
		// Copies the whole span, changed or not, as a copy costs less than looking at the bits.
		// The + 1 turns the inclusive end into an exclusive one: dirty entries from 3 to 5 copy
		// three colours.
		std::copy(adjusted + mindirty, adjusted + maxdirty + 1, m_bcglookup.begin() + mindirty);
		return;
	}
	// Here an entry costs three lookups, so only those with their bit set are redone. Each word
	// covers 32 entries: entry 70 is bit 6 of word 2.
	for (u32 word = mindirty / 32; word <= maxdirty / 32; ++word)
	{
		u32 bits = dirty[word];
		while (bits)
		{
			int const bit = __builtin_ctz(bits);
			// Clears the lowest set bit, so the loop runs once per changed entry.
			bits &= bits - 1;
			u32 const entry = word * 32 + u32(bit);
			if (entry < m_bcglookup.size())
				m_bcglookup[entry] = adjusted_entry(adjusted[entry]);
		}
	}
}


//**************************************************************************
//  TARGETS
//**************************************************************************

namespace {

// a float pixel measure as an int, saturating, with NaN as 0
s32 to_pixels(float value, s32 lo, s32 hi)
{
	// Comes first because NaN fails both comparisons below and would reach the cast, where its
	// conversion is undefined.
	if (!(value == value))
		return 0;
	if (value <= float(lo))
		return lo;
	if (value >= float(hi))
		return hi;
	// Drops any fraction. Callers pass values already made whole, by round_to_nearest, ceil or
	// floor.
	return s32(value);
}

// beyond any surface, yet far from overflow when added up
constexpr s32 MAX_TARGET_PIXELS = 1 << 24;

// Rectangles that do not meet give an inverted result: 0 to 10 and 20 to 30 leave x0 = 20 and x1 =
// 10.
render_bounds intersect_bounds(const render_bounds &a, const render_bounds &b)
{
	return render_bounds{ std::max(a.x0, b.x0), std::max(a.y0, b.y0), std::min(a.x1, b.x1), std::min(a.y1, b.y1) };
}

// Alpha comes first in render_color and is multiplied like the colours, so nested transforms grow
// more transparent together.
render_color multiply_colors(const render_color &a, const render_color &b)
{
	return render_color{ a.a * b.a, a.r * b.r, a.g * b.g, a.b * b.b };
}

// the primitive list stays locked while it is filled, whatever is thrown
class primitive_list_lock
{
public:
	// get_primitives holds this lock while get_scaled may evict a scaled copy, and that runs
	// invalidate_all, which locks the same list again on the same thread. The lock therefore has
	// to admit the thread that already holds it.
	explicit primitive_list_lock(render_primitive_list &list) : m_list(list) { m_list.acquire_lock(); }
	~primitive_list_lock() { m_list.release_lock(); }
	// A copy would release the lock a second time.
	primitive_list_lock(const primitive_list_lock &) = delete;
	primitive_list_lock &operator=(const primitive_list_lock &) = delete;

private:
	render_primitive_list &m_list;
};

} // anonymous namespace

// Turns the options into sizing and orientation settings. The other two constructors delegate to
// this one and then load the layouts through init.
render_target::render_target(render_manager &manager, u32 flags)
	: m_manager(manager)
	, m_flags(flags)
{
	running_machine &machine = manager.machine();
	emu_options &options = machine.options();

	m_base_layerconfig = LAYER_CONFIG_DEFAULT;
	if (options.int_value(OPTION_ARTWORK_CROP))
		m_base_layerconfig |= LAYER_CONFIG_ZOOM_TO_SCREEN;
	// A hidden target fills its bounds whatever the option says.
	m_keepaspect = options.int_value(OPTION_KEEPASPECT) && !hidden();
	m_int_overscan = options.int_value(OPTION_INTOVERSCAN) != 0;
	m_int_scale_x = options.int_value(OPTION_INTSCALEX);
	m_int_scale_y = options.int_value(OPTION_INTSCALEY);
	// The first option set wins. compute_visible_area reads the modes as follows: 0 scales freely,
	// 1 and 2 let one axis take a fractional scale, 3 picks between those two by orientation, and
	// 4 keeps both axes at whole factors.
	if (options.int_value(OPTION_AUTOSTRETCHXY))
		m_scale_mode = 3;
	else if (options.int_value(OPTION_UNEVENSTRETCHX))
		m_scale_mode = 1;
	else if (options.int_value(OPTION_UNEVENSTRETCHY))
		m_scale_mode = 2;
	else if (options.int_value(OPTION_UNEVENSTRETCH))
		m_scale_mode = 0;
	else
		m_scale_mode = 4;

	// the system's own orientation is undone unless the user keeps it
	u32 const sysflags = machine.system().flags;
	m_base_orientation = ROT0;
	if (!options.int_value(OPTION_ROTATE))
		m_base_orientation = invert_orientation(int(sysflags & machine_flags::MASK_ORIENTATION));
	// The automatic forms turn the picture only for systems whose own orientation swaps the axes.
	// The turn is added to the base orientation found so far.
	if (options.int_value(OPTION_ROR) || (options.int_value(OPTION_AUTOROR) && (sysflags & machine_flags::SWAP_XY)))
		m_base_orientation = combine_orientation(ROT90, m_base_orientation);
	if (options.int_value(OPTION_ROL) || (options.int_value(OPTION_AUTOROL) && (sysflags & machine_flags::SWAP_XY)))
		m_base_orientation = combine_orientation(ROT270, m_base_orientation);
	// Toggling a flip bit is enough because orient_bounds flips after it swaps: the bits refer to
	// the axes of the finished picture, whatever rotation came before.
	if (options.int_value(OPTION_FLIPX))
		m_base_orientation ^= ORIENTATION_FLIP_X;
	if (options.int_value(OPTION_FLIPY))
		m_base_orientation ^= ORIENTATION_FLIP_Y;

	// The base values stay as the options gave them. config_save compares the current ones with
	// them to find what the user changed.
	m_orientation = m_base_orientation;
	m_layerconfig = m_base_layerconfig;
	m_clear_extents.fill(0);
}

render_target::render_target(render_manager &manager, const util::xml::data_node &layout, u32 flags)
	: render_target(manager, flags)
{
	init(layout);
}

render_target::render_target(render_manager &manager, const internal_layout *layout, u32 flags)
	: render_target(manager, flags)
{
	init(layout);
}

// The last step of construction, for a layout given as XML or as built-in data. The files have to
// be loaded before a view can be chosen, and the view is recomputed for the layers now enabled.
template <typename T>
void render_target::init(const T &layout)
{
	load_layout_files(layout, (m_flags & RENDER_CREATE_SINGLE_FILE) != 0);
	m_curview = view_by_index(0);
	if (m_curview)
		m_curview->recompute(m_layerconfig);
	// The first target that is not hidden becomes the UI target. target_alloc adds the target to
	// the manager's list only after this has returned.
	if (!hidden() && !m_manager.ui_target())
		m_manager.set_ui_target(*this);
}

render_target::~render_target()
{
	// element textures withdraw their bitmaps from the lists as they go, so
	// the lists outlive the files
	m_debug_containers.clear();
	// Taking the lock waits for a renderer that is still drawing from the list.
	for (render_primitive_list &list : m_primlist)
	{
		primitive_list_lock const lock(list);
		list.release_all();
	}
	// The views live inside the files, so the pointers to them are dropped first.
	m_curview = m_base_view = nullptr;
	m_filelist.clear();
}

// Counts hidden targets too, unlike render_manager::visible_index. Returns -1 while the target is
// not in the manager's list.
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

// m_bounds holds the same size as floats and is the outer clip area for the primitives. A pixel
// aspect of 0 is taken as square pixels.
void render_target::set_bounds(s32 width, s32 height, float pixel_aspect)
{
	m_width = width;
	m_height = height;
	m_bounds = { 0.0f, 0.0f, float(width), float(height) };
	m_pixel_aspect = (pixel_aspect != 0.0f) ? pixel_aspect : 1.0f;
}

// Numbers the views through all files in order, leaving out those with artwork when the target was
// made without it. view_index and usable_views count the same way, so their numbers are
// interchangeable. Returns null for an index that is negative or past the end.
layout_view *render_target::view_by_index(int index)
{
	if (index < 0)
		return nullptr;
	bool const noart = (m_flags & RENDER_CREATE_NO_ART) != 0;
	for (layout_file &file : m_filelist)
	{
		for (layout_view &view : file.views())
		{
			if (noart && view.has_art())
				continue;
			// Counts down to the wanted view: for index 1 the first view sees 1 and leaves 0, and
			// the second sees 0 and is returned.
			if (!index--)
				return &view;
		}
	}
	return nullptr;
}

// Collects the views in the order view_by_index numbers them, for callers that would otherwise
// walk the files again for each index.
std::vector<layout_view *> render_target::usable_views() const
{
	bool const noart = (m_flags & RENDER_CREATE_NO_ART) != 0;
	std::vector<layout_view *> result;
	for (const layout_file &file : m_filelist)
	{
		for (const layout_view &view : file.views())
		{
			if (!noart || !view.has_art())
				result.push_back(const_cast<layout_view *>(&view));
		}
	}
	return result;
}

// Returns 0 for a view that is not usable here, the same number as the first view has.
int render_target::view_index(layout_view &targetview) const
{
	bool const noart = (m_flags & RENDER_CREATE_NO_ART) != 0;
	int index = 0;
	for (const layout_file &file : m_filelist)
	{
		for (const layout_view &view : file.views())
		{
			if (noart && view.has_art())
				continue;
			if (&view == &targetview)
				return index;
			++index;
		}
	}
	return 0;
}

// The text belongs to the view and lasts as long as it does. Null past the last view lets a caller
// list the names until they end.
const char *render_target::view_name(int index)
{
	layout_view *const view = view_by_index(index);
	return view ? view->name().c_str() : nullptr;
}

// An unknown index leaves the current view in place. The new view is recomputed because changes to
// the layer settings reach only the view shown at the time.
void render_target::set_view(int viewindex)
{
	layout_view *const view = view_by_index(viewindex);
	if (!view)
		return;
	m_curview = view;
	view->recompute(m_layerconfig);
}

// Chooses a view without switching to it: by name first, then one showing the screen that falls to
// this target, then one showing all screens, and otherwise view 0.
int render_target::configured_view(const char *viewname, int targetindex, int numtargets)
{
	static_cast<void>(targetindex);
	// one walk of the views, however many there are
	std::vector<layout_view *> const views = usable_views();
	auto const index_of = [&views] (auto const found) { return (found == views.end()) ? 0 : int(found - views.begin()); };

	if (viewname && std::strcmp(viewname, "auto"))
	{
		std::size_t const length = std::strlen(viewname);
		// Compares only as many characters as were asked for, without regard to case, so the start
		// of a name is enough and the first match wins.
		auto const named = std::find_if(views.begin(), views.end(),
				[viewname, length] (layout_view *candidate) { return !core_strnicmp(candidate->name().c_str(), viewname, length); });
		if (named != views.end())
			return index_of(named);
		// "internal" asks the snapshot for the system's own views, which is what follows
		if (*viewname && std::strcmp(viewname, "internal"))
			osd_printf_warning("No view named '%s' in the layouts of this system: showing the view it would choose\n", viewname);
	}

	const std::vector<screen_device *> &screens = m_manager.screens();
	if (screens.empty())
		return 0;

	// as many targets as screens: each target shows a screen of its own
	if (std::size_t(std::max(numtargets, 0)) >= screens.size())
	{
		// The screens are dealt out in turn: with 2 screens, targets 0, 1 and 2 get screens 0, 1
		// and 0. A target not yet in the list counts as the first.
		int const ourindex = std::max(index(), 0);
		screen_device &screen = *screens[std::size_t(ourindex) % screens.size()];
		auto const only_ours = [&screen] (screen_device &s) { return &s == &screen; };
		// The search ends at the first view without screens. all_of holds for an empty range, so
		// such a view would otherwise pass as showing only ours.
		for (auto candidate = views.begin(); (candidate != views.end()) && (*candidate)->screen_count(); ++candidate)
		{
			if (std::all_of((*candidate)->screens().begin(), (*candidate)->screens().end(), only_ours))
				return index_of(candidate);
		}
	}

	// otherwise the first view that holds every screen
	auto const holds_all = [&screens] (layout_view *candidate)
	{
		// Comparing the counts first turns away views with too few screens before each screen is
		// looked up.
		return (candidate->screen_count() >= screens.size()) &&
				std::all_of(screens.begin(), screens.end(), [candidate] (screen_device *s) { return candidate->has_screen(*s); });
	};
	return index_of(std::find_if(views.begin(), views.end(), holds_all));
}

// Looks at the view shown now; a screen that appears only in another view does not count.
bool render_target::shows(const screen_device &screen) const
{
	if (!m_curview)
		return false;
	const auto &screens = m_curview->screens();
	return std::any_of(screens.begin(), screens.end(), [&screen] (const screen_device &s) { return &s == &screen; });
}

// The setters below call this after changing a bit of m_layerconfig, because the view's layout
// depends on which layers are on.
void render_target::update_layer_config()
{
	if (m_curview)
		m_curview->recompute(m_layerconfig);
}

void render_target::set_zoom_to_screen(bool zoom)
{
	if (zoom)
		m_layerconfig |= LAYER_CONFIG_ZOOM_TO_SCREEN;
	else
		m_layerconfig &= ~LAYER_CONFIG_ZOOM_TO_SCREEN;
	update_layer_config();
}

void render_target::set_screen_overlay_enabled(bool enable)
{
	if (enable)
		m_layerconfig |= LAYER_CONFIG_ENABLE_SCREEN_OVERLAY;
	else
		m_layerconfig &= ~LAYER_CONFIG_ENABLE_SCREEN_OVERLAY;
	update_layer_config();
}

// Finds the size of the picture within a surface; callers centre it. Mode 0 scales freely. The
// other modes work from the smallest size that shows the screens at full resolution and prefer
// whole multiples of it. The result can exceed the surface, through overscan or the user's own
// factors.
void render_target::compute_visible_area(s32 target_width, s32 target_height, float target_pixel_aspect, int target_orientation, s32 &visible_width, s32 &visible_height)
{
	if ((target_width <= 0) || (target_height <= 0))
	{
		visible_width = visible_height = 0;
		return;
	}
	// a surface of unknown pixels has square ones
	if (!(target_pixel_aspect > 0.0f))
		target_pixel_aspect = 1.0f;
	float const tw = float(target_width);
	float const th = float(target_height);

	if (m_scale_mode == 0)
	{
		float width = tw;
		float height = th;
		// without a view there is no aspect to keep: the whole surface
		if (m_keepaspect && m_curview)
		{
			// When zoomed to the screens, the aspect is that of the screens alone, without the
			// artwork around them.
			float const aspect = (zoom_to_screen() && m_curview->screen_count()) ? m_curview->screen_aspect() : m_curview->effective_aspect();
			float w = aspect;
			float h = target_pixel_aspect;
			// A rotated picture stands on its side, so the aspect goes to the height.
			if (target_orientation & ORIENTATION_SWAP_XY)
			{
				w = 1.0f;
				h = aspect * target_pixel_aspect;
			}
			// The axis that runs out first sets the scale. For 4:3 on 1920 x 1080 with square
			// pixels, 1.78 is not below 1.33, so the scale is 1080 / 1 and the picture is 1440 x
			// 1080. Rotated it is 810 x 1080.
			float const scale = ((tw / th) < (w / h)) ? (tw / w) : (th / h);
			width = w * scale;
			height = h * scale;
		}
		visible_width = to_pixels(round_to_nearest(width), 0, MAX_TARGET_PIXELS);
		visible_height = to_pixels(round_to_nearest(height), 0, MAX_TARGET_PIXELS);
		return;
	}

	s32 src_width, src_height;
	// Throws when there is no view, except while the machine exits. That exception is why the
	// aspect below still needs a value for a missing view. Both sizes are at least 1, so they can
	// be divided by.
	compute_minimum_size(src_width, src_height);
	float const aspect = (m_curview && zoom_to_screen() && m_curview->screen_count()) ? m_curview->screen_aspect() : (m_curview ? m_curview->effective_aspect() : 4.0f / 3.0f);
	float const src_aspect = (target_orientation & ORIENTATION_SWAP_XY) ? (1.0f / aspect) : aspect;
	float const target_aspect = (tw / th) * target_pixel_aspect;
	bool const portrait = target_aspect < 1.0f;

	int mode = m_scale_mode;
	// Picks the mode that frees the horizontal axis when the picture lies flat and the vertical
	// one when it stands. On a landscape surface an unrotated system gets mode 1, so x may be
	// fractional; a rotated one gets mode 2, so y may be.
	if (mode == 3)
	{
		bool const system_swaps = (m_manager.machine().system().flags & machine_flags::SWAP_XY) != 0;
		bool const rotated = system_swaps != ((target_orientation & ORIENTATION_SWAP_XY) != 0);
		mode = (rotated != portrait) ? 2 : 1;
	}
	bool x_is_integer = true;
	bool y_is_integer = true;
	if (mode != 4)
	{
		// Modes 1 and 2 name an axis as seen on a landscape surface; on a portrait one they trade
		// places.
		x_is_integer = !((!portrait && (mode == 1)) || (portrait && (mode == 2)));
		y_is_integer = !((portrait && (mode == 1)) || (!portrait && (mode == 2)));
	}

	float xscale = tw / float(src_width);
	float yscale = th / float(src_height);
	// The largest whole factor that fits, but at least 1. Overscan rounds instead and may lose
	// lines: 1080 / 224 = 4.82 gives 4, or 5 with overscan, which needs 1120 lines.
	auto const whole = [this] (float scale) { return std::max(1.0f, m_int_overscan ? round_to_nearest(scale) : std::floor(scale)); };
	float const maxxscale = whole(xscale);
	float const maxyscale = whole(yscale);

	// Narrows the axis with room to spare, measured against the whole factor of the other. For 320
	// x 240 at 4:3 on 1920 x 1080 the scales start at 6 and 4.5, and x becomes 6 * 0.75 * 4 / 4.5
	// = 4. With y held at 4 the picture is 1280 x 960.
	if (m_keepaspect)
	{
		if (target_aspect > src_aspect)
			xscale *= (src_aspect / target_aspect) * (maxyscale / yscale);
		else if (target_aspect < src_aspect)
			yscale *= (target_aspect / src_aspect) * (maxxscale / xscale);
	}
	if (x_is_integer)
		xscale = std::min(maxxscale, std::max(1.0f, round_to_nearest(xscale)));
	if (y_is_integer)
		yscale = std::min(maxyscale, std::max(1.0f, round_to_nearest(yscale)));

	// Factors set by the user replace the computed ones, even if the result no longer fits. They
	// refer to the picture's axes, so a portrait surface swaps them.
	int const user_x = portrait ? m_int_scale_y : m_int_scale_x;
	int const user_y = portrait ? m_int_scale_x : m_int_scale_y;
	if (user_x > 0)
		xscale = float(user_x);
	if (user_y > 0)
		yscale = float(user_y);

	visible_width = to_pixels(round_to_nearest(float(src_width) * xscale), 0, MAX_TARGET_PIXELS);
	visible_height = to_pixels(round_to_nearest(float(src_height) * yscale), 0, MAX_TARGET_PIXELS);
}

// Finds the size at which every screen of the view has at least its own resolution. A screen 320
// pixels wide that takes up half of the view asks for 320 / 0.5 = 640. The largest demand on each
// axis wins, and 640 x 480 stands in when there are no screens.
void render_target::compute_minimum_size(s32 &minwidth, s32 &minheight)
{
	// Returns before the view and its screens are looked at, since the machine is going away.
	if (m_manager.machine().phase() == machine_phase::EXIT)
	{
		minwidth = 640;
		minheight = 480;
		return;
	}
	if (!m_curview)
		throw emu_fatalerror("Mandatory artwork is missing");

	float maxxscale = 1.0f;
	float maxyscale = 1.0f;
	bool screens_considered = false;
	for (const layout_view::item &item : m_curview->items())
	{
		screen_device *const screen = item.screen();
		if (!screen)
			continue;
		// A vector screen has no pixels to count and is taken as 640 x 480.
		float width = 640.0f;
		float height = 480.0f;
		if (screen->screen_type() != SCREEN_TYPE_VECTOR)
		{
			const rectangle &visarea = screen->visible_area();
			width = float(visarea.width());
			height = float(visarea.height());
		}
		render_bounds const bounds = sort_bounds(orient_bounds(item.bounds(), m_orientation));
		render_container *const container = screen->container();
		int const container_orientation = container ? container->orientation() : screen->orientation();
		float xscale, yscale;
		// If exactly one of the target and the container swaps the axes, the screen's width runs
		// along the height of its place in the view. If both do, the two cancel out.
		if ((m_orientation ^ container_orientation) & ORIENTATION_SWAP_XY)
		{
			xscale = height / bounds.width();
			yscale = width / bounds.height();
		}
		else
		{
			xscale = width / bounds.width();
			yscale = height / bounds.height();
		}
		// a screen of no extent in the view asks for nothing
		if (std::isfinite(xscale))
			maxxscale = std::max(maxxscale, xscale);
		if (std::isfinite(yscale))
			maxyscale = std::max(maxyscale, yscale);
		screens_considered = true;
	}
	if (!screens_considered)
	{
		minwidth = 640;
		minheight = 480;
		return;
	}
	// The maxima start at 1 and already are sizes in pixels, despite their names.
	minwidth = to_pixels(round_to_nearest(maxxscale), 1, MAX_TARGET_PIXELS);
	minheight = to_pixels(round_to_nearest(maxyscale), 1, MAX_TARGET_PIXELS);
}

// Looks for the point within one given container. The port and mask of the item hit are thrown
// away.
bool render_target::map_point_container(s32 x, s32 y, render_container &container, float &mapped_x, float &mapped_y)
{
	ioport_port *port;
	u32 mask;
	return map_point_internal(x, y, &container, mapped_x, mapped_y, port, mask);
}

// Passes no container, which makes the search look at items with an input port instead.
bool render_target::map_point_input(s32 x, s32 y, ioport_port *&port, u32 &mask, float &mapped_x, float &mapped_y)
{
	return map_point_internal(x, y, nullptr, mapped_x, mapped_y, port, mask);
}

// Hit testing works in the view's own coordinates: the target's rotation
// takes no part.
bool render_target::map_point_internal(s32 target_x, s32 target_y, render_container *container, float &mapped_x, float &mapped_y, ioport_port *&mapped_input_port, u32 &mapped_input_mask)
{
	s32 visible_width, visible_height;
	compute_visible_area(m_width, m_height, m_pixel_aspect, m_orientation, visible_width, visible_height);
	float const xoffs = float(m_width - visible_width) * 0.5f;
	float const yoffs = float(m_height - visible_height) * 0.5f;

	// These values stand when nothing is hit, so callers do not see results of an earlier call.
	mapped_x = -1.0f;
	mapped_y = -1.0f;
	mapped_input_port = nullptr;
	mapped_input_mask = 0;

	// Measured within the centred picture, so points on the borders fall outside 0 to 1. If the
	// visible size is 0 the division gives an infinity or NaN, which passes no range test below.
	float fx = (float(target_x) - xoffs) / float(visible_width);
	float fy = (float(target_y) - yoffs) / float(visible_height);
	ui_manager *const ui = m_manager.machine().ui();
	// While a menu is open, positions are taken over the whole surface, borders included.
	if (ui && ui->is_menu_active())
	{
		fx = float(target_x) / float(m_width);
		fy = float(target_y) / float(m_height);
	}

	// The UI container covers the whole target, so its coordinates are relative to that and not to
	// the picture. No view is needed, which is why the check for one comes later.
	if (container && (container == &m_manager.ui_container()))
	{
		if ((fx >= 0.0f) && (fx < 1.0f) && (fy >= 0.0f) && (fy < 1.0f))
		{
			mapped_x = float(target_x) / float(m_width);
			mapped_y = float(target_y) / float(m_height);
			return true;
		}
		return false;
	}
	if (!m_curview)
		return false;

	// The first match in the order of the view's items wins.
	for (layout_view::item &item : m_curview->items())
	{
		if (container)
		{
			if (!item.screen() || (item.screen()->container() != container))
				continue;
		}
		else if (!item.input_port())
		{
			continue;
		}
		const render_bounds &bounds = item.bounds();
		// The far edges are excluded, so neighbouring items do not both claim the edge they share.
		// A hit also implies that the bounds have an extent, so the divisions below are not by
		// zero.
		if ((fx >= bounds.x0) && (fx < bounds.x1) && (fy >= bounds.y0) && (fy < bounds.y1))
		{
			mapped_x = (fx - bounds.x0) / (bounds.x1 - bounds.x0);
			mapped_y = (fy - bounds.y0) / (bounds.y1 - bounds.y0);
			mapped_input_port = item.input_port();
			mapped_input_mask = u32(item.input_mask());
			return true;
		}
	}
	return false;
}

// Empties whole lists rather than picking out primitives, since any of them may point into the
// bitmap. The lock makes the caller wait until a renderer has finished with the list, after which
// the memory can be freed.
void render_target::invalidate_all(void *refptr)
{
	if (!refptr)
		return;
	for (render_primitive_list &list : m_primlist)
	{
		primitive_list_lock const lock(list);
		if (list.has_reference(refptr))
			list.release_all();
	}
}

// Covers the views of all files, not just the current one, so that set_view can switch without
// resolving again.
void render_target::resolve_tags()
{
	for (layout_file &file : m_filelist)
	{
		for (layout_view &view : file.views())
			view.resolve_tags();
	}
}

// The containers live in a std::list, so the reference returned stays valid when others are added,
// moved or freed.
render_container &render_target::debug_alloc()
{
	return m_debug_containers.emplace_back(m_manager);
}

namespace {

// Compares addresses, as containers are told apart by identity and not by content.
std::list<render_container>::iterator find_container(std::list<render_container> &containers, const render_container &container)
{
	return std::find_if(containers.begin(), containers.end(), [&container] (const render_container &c) { return &c == &container; });
}

} // anonymous namespace

// A container that was not allocated here is ignored.
void render_target::debug_free(render_container &container)
{
	auto const found = find_container(m_debug_containers, container);
	if (found != m_debug_containers.end())
		m_debug_containers.erase(found);
}

// Moves the container to the end, so it is drawn over the other debug containers. splice relinks
// the node, and references to the container stay valid.
void render_target::debug_append(render_container &container)
{
	auto const found = find_container(m_debug_containers, container);
	if (found != m_debug_containers.end())
		m_debug_containers.splice(m_debug_containers.end(), m_debug_containers, found);
}

void render_target::config_load(const util::xml::data_node &targetnode)
{
	// what the settings change is measured from the view shown before them
	if (!m_base_view)
		m_base_view = m_curview;
	if (const char *const viewname = targetnode.get_attribute_string("view", nullptr))
	{
		// The position in this list is the number set_view expects. An unknown name leaves the
		// view as it is.
		std::vector<layout_view *> const views = usable_views();
		for (std::size_t index = 0; (index < views.size()) && (index < 1000); ++index)
		{
			if (views[index]->name() == viewname)
			{
				set_view(int(index));
				break;
			}
		}
	}

	// A missing attribute reads as -1, and that, like anything else but 0 and 1, leaves the zoom
	// alone.
	int const zoom = targetnode.get_attribute_int("zoom", -1);
	if ((zoom == 0) || (zoom == 1))
		set_zoom_to_screen(zoom == 1);

	int const rotate = targetnode.get_attribute_int("rotate", -1);
	if (rotate != -1)
	{
		// The saved angle is relative to the base orientation, so it is added to what the options
		// gave. An angle other than 90, 180 or 270 counts as no turn.
		int const rotation = (rotate == 90) ? ROT90 : (rotate == 180) ? ROT180 : (rotate == 270) ? ROT270 : ROT0;
		m_orientation = combine_orientation(rotation, m_orientation);
		// the UI turns back, so its text stays upright
		if (is_ui_target())
		{
			render_container &ui = m_manager.ui_container();
			render_container::user_settings settings = ui.get_user_settings();
			settings.m_orientation = combine_orientation(invert_orientation(rotation), settings.m_orientation);
			ui.set_user_settings(settings);
		}
	}
}

// Writes only what differs from the starting state and returns whether anything did. The manager
// deletes the node when nothing was written apart from the index.
bool render_target::config_save(util::xml::data_node &targetnode)
{
	// numbered among the targets that are not hidden, as loading counts them
	targetnode.set_attribute_int("index", m_manager.visible_index(*this));
	bool changed = false;

	// a target that neither drew nor loaded settings has changed nothing
	layout_view *const base = m_base_view ? m_base_view : m_curview;
	if (m_curview && (m_curview != base))
	{
		targetnode.set_attribute("view", m_curview->name().c_str());
		changed = true;
	}
	if (m_layerconfig != m_base_layerconfig)
	{
		targetnode.set_attribute_int("zoom", zoom_to_screen() ? 1 : 0);
		changed = true;
	}
	// Finds the turn that leads from the base to the current orientation, the reverse of what
	// config_load does. If flips also changed, no turn matches and 0 is written.
	if (m_orientation != m_base_orientation)
	{
		int rotate = 0;
		if (combine_orientation(ROT90, m_base_orientation) == m_orientation)
			rotate = 90;
		else if (combine_orientation(ROT180, m_base_orientation) == m_orientation)
			rotate = 180;
		else if (combine_orientation(ROT270, m_base_orientation) == m_orientation)
			rotate = 270;
		targetnode.set_attribute_int("rotate", rotate);
		changed = true;
	}
	return changed;
}


//**************************************************************************
//  PRIMITIVE LIST GENERATION
//**************************************************************************

render_primitive_list &render_target::get_primitives()
{
	// The first drawing fixes the view that later choices are compared with, unless config_load
	// has done so already.
	if (!m_base_view)
		m_base_view = m_curview;

	// three lists in turn, so the one a renderer still draws is not refilled
	render_primitive_list &list = m_primlist[m_listindex];
	m_listindex = (m_listindex + 1) % int(m_primlist.size());
	primitive_list_lock const lock(list);
	list.release_all();

	s32 visible_width, visible_height;
	compute_visible_area(m_width, m_height, m_pixel_aspect, m_orientation, visible_width, visible_height);
	// The root places the view's unit square on the surface, centred. For a picture 1440 wide on a
	// surface of 1920, xoffs is 240 and xscale 1440.
	object_transform root;
	root.xoffs = float(m_width - visible_width) * 0.5f;
	root.yoffs = float(m_height - visible_height) * 0.5f;
	root.xscale = float(visible_width);
	root.yscale = float(visible_height);
	root.color = { 1.0f, 1.0f, 1.0f, 1.0f };
	root.orientation = m_orientation;
	root.no_center = false;

	if (m_manager.machine().phase() >= machine_phase::RESET)
	{
		if (m_curview)
		{
			for (layout_view::item &item : m_curview->items())
			{
				// The target's orientation is applied in the unit square, before scaling to
				// pixels. Sorting keeps the scales below from turning negative after a flip.
				render_bounds const bounds = sort_bounds(orient_bounds(item.bounds(), root.orientation));
				object_transform xform;
				xform.xoffs = root.xoffs + bounds.x0 * root.xscale;
				xform.yoffs = root.yoffs + bounds.y0 * root.yscale;
				xform.xscale = (bounds.x1 - bounds.x0) * root.xscale;
				xform.yscale = (bounds.y1 - bounds.y0) * root.yscale;
				xform.color = multiply_colors(item.color(), root.color);
				xform.orientation = combine_orientation(item.orientation(), root.orientation);
				xform.no_center = false;

				if (screen_device *const screen = item.screen())
				{
					// A screen that has no container is skipped.
					if (render_container *const container = screen->container())
						add_container_primitives(list, root, xform, *container, item.blend_mode());
				}
				else if (layout_element *const element = item.element())
				{
					// An element shows nothing in a state above its highest one.
					int const state = item.state();
					if (state <= element->maxstate())
						add_element_primitives(list, xform, *element, state, item.blend_mode());
				}
			}
		}
	}
	else
	{
		// while starting up: a dark grey frame around black
		render_primitive &frame = *list.alloc(render_primitive::QUAD);
		frame.bounds = { 0.0f, 0.0f, float(m_width), float(m_height) };
		frame.full_bounds = frame.bounds;
		frame.color = { 1.0f, 0.1f, 0.1f, 0.1f };
		frame.flags = PRIMFLAG_BLENDMODE(BLENDMODE_ALPHA);
		list.append(frame);
		// Inset by one pixel on every side, so the grey shows as a border. A surface of a single
		// pixel in either direction has no inside.
		if ((m_width > 1) && (m_height > 1))
		{
			render_primitive &inside = *list.alloc(render_primitive::QUAD);
			inside.bounds = { 1.0f, 1.0f, float(m_width - 1), float(m_height - 1) };
			inside.full_bounds = inside.bounds;
			inside.color = { 1.0f, 0.0f, 0.0f, 0.0f };
			inside.flags = PRIMFLAG_BLENDMODE(BLENDMODE_ALPHA);
			list.append(inside);
		}
	}

	// Debug containers and the UI cover the whole surface, borders included, and not just the
	// picture.
	object_transform overlay;
	overlay.xoffs = 0.0f;
	overlay.yoffs = 0.0f;
	overlay.xscale = float(m_width);
	overlay.yscale = float(m_height);
	overlay.orientation = m_orientation;

	// Debug containers come out slightly transparent. With no_center a container's scale grows
	// from the top left corner and not from the middle.
	overlay.color = { 0.9f, 1.0f, 1.0f, 1.0f };
	overlay.no_center = true;
	for (render_container &debug : m_debug_containers)
		add_container_primitives(list, root, overlay, debug, BLENDMODE_ALPHA);

	// Added last, so the UI lies over everything else.
	if (is_ui_target())
	{
		overlay.color = { 1.0f, 1.0f, 1.0f, 1.0f };
		overlay.no_center = false;
		add_container_primitives(list, root, overlay, m_manager.ui_container(), BLENDMODE_ALPHA);
	}

	// Has to come after everything is in place: it inspects the primitives in drawing order and
	// puts the clearing quads in front of them.
	add_clear_and_optimize_primitive_list(list);
	return list;
}

// Turns the items of one container into primitives in target pixels: it combines the container's
// own orientation, stretch and offset with xform, clips to the area, and attaches textures at the
// size they will appear. A blendmode of -1 lets textured and vector buffer quads keep their own
// blending.
void render_target::add_container_primitives(render_primitive_list &list, const object_transform &root_xform, const object_transform &xform, render_container &container, int blendmode)
{
	// The primitives below may point at the colour table, so pending palette changes go into it
	// first.
	container.update_palette();

	render_bounds const cliprect = intersect_bounds({ xform.xoffs, xform.yoffs, xform.xoffs + xform.xscale, xform.yoffs + xform.yscale }, m_bounds);

	// untransformed vectors are placed and clipped against the centred root area
	float const root_xoffs = root_xform.xoffs + std::fabs(root_xform.xscale - xform.xscale) * 0.5f;
	float const root_yoffs = root_xform.yoffs + std::fabs(root_xform.yscale - xform.yscale) * 0.5f;
	render_bounds const root_cliprect = intersect_bounds({ root_xoffs, root_yoffs, root_xoffs + root_xform.xscale, root_yoffs + root_xform.yscale }, m_bounds);

	int const orientation = combine_orientation(container.orientation(), xform.orientation);
	bool const swap = (orientation & ORIENTATION_SWAP_XY) != 0;
	// Stretch and offset are set along the container's own axes. A swap exchanges them, and a flip
	// reverses the direction of the offset.
	float xscale = swap ? container.yscale() : container.xscale();
	float yscale = swap ? container.xscale() : container.yscale();
	float xoffs = swap ? container.yoffset() : container.xoffset();
	float yoffs = swap ? container.xoffset() : container.yoffset();
	if (orientation & ORIENTATION_FLIP_X)
		xoffs = -xoffs;
	if (orientation & ORIENTATION_FLIP_Y)
		yoffs = -yoffs;
	// With this off, the user's stretch and offset are ignored and the container fills its area
	// exactly.
	if (!m_transform_container)
	{
		xscale = yscale = 1.0f;
		xoffs = yoffs = 0.0f;
	}

	object_transform container_xform;
	container_xform.xscale = xform.xscale * xscale;
	container_xform.yscale = xform.yscale * yscale;
	if (xform.no_center)
	{
		container_xform.xoffs = xform.xscale * xoffs + xform.xoffs;
		container_xform.yoffs = xform.yscale * yoffs + xform.yoffs;
	}
	else
	{
		// Shrinks or grows around the middle. With a stretch of 0.5 in an area 800 wide the offset
		// is 800 * (0.5 - 0.25) = 200 and the width 400, leaving 200 on either side.
		container_xform.xoffs = xform.xscale * (0.5f - 0.5f * xscale + xoffs) + xform.xoffs;
		container_xform.yoffs = xform.yscale * (0.5f - 0.5f * yscale + yoffs) + xform.yoffs;
	}
	container_xform.color = xform.color;
	container_xform.orientation = orientation;
	container_xform.no_center = xform.no_center;

	for (const render_container::item &item : container.items())
	{
		// Left unsorted, because a line needs its two ends in matching order. Quads are sorted
		// further down.
		render_bounds const bounds = orient_bounds(item.bounds, orientation);
		bool const untransformed_vector = !m_transform_container && PRIMFLAG_GET_VECTOR(item.flags);
		float const item_xoffs = untransformed_vector ? root_xoffs : container_xform.xoffs;
		float const item_yoffs = untransformed_vector ? root_yoffs : container_xform.yoffs;

		render_primitive &prim = *list.alloc(render_primitive::INVALID);
		prim.container = &container;
		// Each edge is rounded from its own position, so two items that share an edge meet without
		// a gap or an overlap.
		prim.bounds.x0 = round_to_nearest(item_xoffs + bounds.x0 * container_xform.xscale);
		prim.bounds.y0 = round_to_nearest(item_yoffs + bounds.y0 * container_xform.yscale);
		if (item.is_char())
		{
			// a glyph keeps one size wherever it lands
			prim.bounds.x1 = prim.bounds.x0 + round_to_nearest((bounds.x1 - bounds.x0) * container_xform.xscale);
			prim.bounds.y1 = prim.bounds.y0 + round_to_nearest((bounds.y1 - bounds.y0) * container_xform.yscale);
		}
		else
		{
			prim.bounds.x1 = round_to_nearest(item_xoffs + bounds.x1 * container_xform.xscale);
			prim.bounds.y1 = round_to_nearest(item_yoffs + bounds.y1 * container_xform.yscale);
		}
		prim.full_bounds = prim.bounds;
		prim.color = multiply_colors(container_xform.color, item.color);

		// Stays true for an unknown item type and for a quad with nothing to show, so the
		// primitive goes back to the pool.
		bool clipped = true;
		u32 const blend = (blendmode == -1) ? (item.flags & PRIMFLAG_BLENDMODE_MASK) : PRIMFLAG_BLENDMODE(u32(blendmode));
		auto const adjust_rgb = [&container] (render_color &c)
		{
			c.r = container.apply_brightness_contrast_gamma_fp(c.r);
			c.g = container.apply_brightness_contrast_gamma_fp(c.g);
			c.b = container.apply_brightness_contrast_gamma_fp(c.b);
		};
		switch (item.type)
		{
		case CONTAINER_ITEM_LINE:
			// For lines alpha goes through the adjustment as well as the colours; for quads it
			// does not.
			prim.color.a = container.apply_brightness_contrast_gamma_fp(prim.color.a);
			adjust_rgb(prim.color);
			prim.type = render_primitive::LINE;
			prim.width = item.width * std::min(container_xform.xscale, container_xform.yscale);
			prim.flags = item.flags;
			// Works on the primitive's bounds in place. full_bounds keeps the extent from before
			// the clipping.
			clipped = render_clip_line(&prim.bounds, untransformed_vector ? &root_cliprect : &cliprect);
			break;

		case CONTAINER_ITEM_QUAD:
			prim.type = render_primitive::QUAD;
			prim.flags = PRIMFLAG_TYPE_QUAD;
			prim.bounds = sort_bounds(prim.bounds);
			if (item.texture)
			{
				int const finalorient = combine_orientation(int(PRIMFLAG_GET_TEXORIENT(item.flags)), orientation);
				// The texture is prepared in its own axes, so a swap exchanges width and height,
				// and the target's limits apply after that.
				s32 width = to_pixels(prim.bounds.x1 - prim.bounds.x0, 0, MAX_TARGET_PIXELS);
				s32 height = to_pixels(prim.bounds.y1 - prim.bounds.y0, 0, MAX_TARGET_PIXELS);
				if (finalorient & ORIENTATION_SWAP_XY)
					std::swap(width, height);
				width = std::min(width, m_maxtexwidth);
				height = std::min(height, m_maxtexheight);
				item.texture->get_scaled(u32(width), u32(height), prim.texture, list);
				prim.texture.palette = item.texture->get_adjusted_palette(container, prim.texture.palette_length);
				texture_format const format = item.texture->format();
				// nothing to show, or indexes without their colours
				if (!prim.texture.base || ((format == TEXFORMAT_PALETTE16) && !prim.texture.palette))
					break;
				prim.texcoords = oriented_texcoords[finalorient & 7];
				// Trims the texture coordinates along with the bounds, so the visible part keeps
				// showing the same pixels.
				clipped = render_clip_quad(&prim.bounds, &cliprect, &prim.texcoords);
				// The low twelve bits of the item's flags are dropped, and format, orientation and
				// blending are set from the values worked out here. The higher bits pass through.
				prim.flags |= (item.flags & ~u32(0xfff)) | PRIMFLAG_TEXFORMAT(format) | PRIMFLAG_TEXORIENT(u32(finalorient)) | blend;
			}
			else if (item.flags & PRIMFLAG_VECTORBUF_MASK)
			{
				adjust_rgb(prim.color);
				u32 const sysflags = m_manager.machine().system().flags;
				int flips = int(sysflags & (machine_flags::FLIP_X | machine_flags::FLIP_Y));
				// If the system swaps the axes and has either no flip or both, both flip bits are
				// inverted. With a single flip they stay as they are.
				if ((sysflags & machine_flags::SWAP_XY) && ((flips == 0) || (flips == (ORIENTATION_FLIP_X | ORIENTATION_FLIP_Y))))
					flips ^= ORIENTATION_FLIP_X | ORIENTATION_FLIP_Y;
				int const finalorient = combine_orientation(flips, orientation);
				prim.texcoords = oriented_texcoords[finalorient & 7];
				clipped = render_clip_quad(&prim.bounds, &cliprect, &prim.texcoords);
				prim.flags |= (item.flags & ~u32(0xfff)) | PRIMFLAG_TEXORIENT(u32(finalorient)) | blend;
			}
			else
			{
				adjust_rgb(prim.color);
				// An untextured quad is blended by alpha, whatever blend mode was asked for.
				prim.flags |= (item.flags & ~PRIMFLAG_BLENDMODE_MASK) | PRIMFLAG_BLENDMODE(BLENDMODE_ALPHA);
				clipped = render_clip_quad(&prim.bounds, &cliprect, nullptr);
			}
			break;

		default:
			break;
		}
		list.append_or_return(prim, clipped);
	}

	// the overlay covers the area, not the stretched container
	if (container.overlay() && screen_overlay_enabled())
	{
		render_primitive &prim = *list.alloc(render_primitive::QUAD);
		prim.bounds = { xform.xoffs, xform.yoffs, xform.xoffs + xform.xscale, xform.yoffs + xform.yscale };
		prim.full_bounds = prim.bounds;
		prim.color = container_xform.color;
		// Taken from the rounded edges, so the texture has as many pixels as the area covers on
		// the surface. A swap exchanges them for the texture's own axes.
		s32 width = to_pixels(round_to_nearest(prim.bounds.x1) - round_to_nearest(prim.bounds.x0), 0, MAX_TARGET_PIXELS);
		s32 height = to_pixels(round_to_nearest(prim.bounds.y1) - round_to_nearest(prim.bounds.y0), 0, MAX_TARGET_PIXELS);
		if (swap)
			std::swap(width, height);
		container.overlay()->get_scaled(u32(width), u32(height), prim.texture, list);
		prim.texcoords = oriented_texcoords[orientation & 7];
		// Multiplying tints what the container has drawn so far, so the overlay has to follow the
		// items. It is appended without clipping.
		prim.flags = PRIMFLAG_TEXORIENT(u32(orientation)) | PRIMFLAG_BLENDMODE(BLENDMODE_RGB_MULTIPLY) | PRIMFLAG_TEXFORMAT(container.overlay()->format()) | PRIMFLAG_TEXSHADE(1);
		list.append(prim);
	}
}

// Adds the picture of a layout element in the given state as one textured quad. A state above the
// highest one, or a state without a texture, adds nothing.
void render_target::add_element_primitives(render_primitive_list &list, const object_transform &xform, layout_element &element, int state, int blendmode)
{
	if (state > element.maxstate())
		return;
	// A negative state shows the picture of state 0.
	state = std::max(state, 0);
	render_texture *const texture = element.state_texture(state);
	if (!texture)
		return;
	if (blendmode < 0)
		blendmode = BLENDMODE_ALPHA;

	render_primitive &prim = *list.alloc(render_primitive::QUAD);
	prim.color = xform.color;
	prim.flags = PRIMFLAG_TEXORIENT(u32(xform.orientation)) | PRIMFLAG_TEXFORMAT(texture->format()) | PRIMFLAG_BLENDMODE(u32(blendmode));

	s32 width = to_pixels(round_to_nearest(xform.xscale), 0, MAX_TARGET_PIXELS);
	s32 height = to_pixels(round_to_nearest(xform.yscale), 0, MAX_TARGET_PIXELS);
	float const x0 = round_to_nearest(xform.xoffs);
	float const y0 = round_to_nearest(xform.yoffs);
	// The size is rounded by itself, so the element's picture is not rescaled when only its
	// position moves by a fraction of a pixel.
	prim.bounds = { x0, y0, x0 + float(width), y0 + float(height) };
	prim.full_bounds = prim.bounds;
	if (xform.orientation & ORIENTATION_SWAP_XY)
		std::swap(width, height);
	width = std::min(width, m_maxtexwidth);
	height = std::min(height, m_maxtexheight);
	texture->get_scaled(u32(width), u32(height), prim.texture, list);

	// The far edge is rounded from its exact position and can trim a pixel: an offset of 10.6 and
	// a width of 20.6 give bounds from 11 to 32, while the clip area ends at 31.
	render_bounds const cliprect = intersect_bounds({ x0, y0, round_to_nearest(xform.xoffs + xform.xscale), round_to_nearest(xform.yoffs + xform.yscale) }, m_bounds);
	prim.texcoords = oriented_texcoords[xform.orientation & 7];
	bool const clipped = render_clip_quad(&prim.bounds, &cliprect, &prim.texcoords);
	list.append_or_return(prim, clipped);
}

// The extents are rows stacked from the top, each [-height, count, widths...]
// with an odd count of widths along x that alternate between still to be
// cleared and covered, starting and ending with one to be cleared.
void render_target::init_clear_extents()
{
	// For 640 x 480 the extents start as [-480, 1, 640]: one row 480 high with a single width
	// still to be cleared.
	m_clear_extents[0] = -std::max(m_height, 0);
	m_clear_extents[1] = 1;
	m_clear_extents[2] = std::max(m_width, 0);
	m_clear_extent_count = 3;
}

// Marks the area of an opaque quad as covered, by splitting rows at its top and bottom and widths
// at its sides. Returns false if the quad meets an area already covered, reaches past the surface
// to the side, covers no whole pixel, or the array is full.
bool render_target::remove_clear_extent(const render_bounds &bounds)
{
	// Rounds inwards, since a pixel covered in part still needs clearing: 10.2 to 20.8 counts as
	// 11 to 20.
	s32 const boundsx0 = to_pixels(std::ceil(bounds.x0), -MAX_TARGET_PIXELS, MAX_TARGET_PIXELS);
	s32 const boundsx1 = to_pixels(std::floor(bounds.x1), -MAX_TARGET_PIXELS, MAX_TARGET_PIXELS);
	s32 const boundsy0 = to_pixels(std::ceil(bounds.y0), -MAX_TARGET_PIXELS, MAX_TARGET_PIXELS);
	s32 const boundsy1 = to_pixels(std::floor(bounds.y1), -MAX_TARGET_PIXELS, MAX_TARGET_PIXELS);
	// a quad within one pixel covers no pixel whole
	if ((boundsx0 > boundsx1) || (boundsy0 > boundsy1))
		return false;

	s32 *const extents = m_clear_extents.data();
	s32 &count = m_clear_extent_count;
	// room for more entries; running out ends the pass like a quad that overlaps
	auto const make_room = [extents, &count] (s32 at, s32 entries)
	{
		if (count + entries >= MAX_CLEAR_EXTENTS)
			return false;
		// Moves the tail up and leaves the old entries in place as well. A row split this way
		// already exists twice with the same widths, and only the two heights have to be written.
		std::memmove(&extents[at + entries], &extents[at], sizeof(s32) * std::size_t(count - at));
		count += entries;
		return true;
	};

	s32 y0 = 0;
	for (s32 row = 0; row < count; )
	{
		s32 y1 = y0 - extents[row];
		if ((boundsy0 < y1) && (y0 < boundsy1))
		{
			s32 const rowsize = 2 + extents[row + 1];
			if (y0 < boundsy0)
			{
				// the part above becomes a row of its own, in front
				if (!make_room(row, rowsize))
					return false;
				// With the 640 x 480 start and a quad from (50, 100) to (200, 300), this gives
				// rows of 100 and 380. The split below turns the 380 into 200 and 180.
				extents[row] = -(boundsy0 - y0);
				extents[row + rowsize] = -(y1 - boundsy0);
				row += rowsize;
				y0 = boundsy0;
			}
			if (boundsy1 < y1)
			{
				// the part below becomes a row of its own, behind
				if (!make_room(row, rowsize))
					return false;
				extents[row] = -(boundsy1 - y0);
				extents[row + rowsize] = -(y1 - boundsy1);
				y1 = boundsy1;
			}

			s32 x0 = 0;
			for (s32 w = 0; w < extents[row + 1]; ++w)
			{
				s32 const at = row + 2 + w;
				s32 const x1 = x0 + extents[at];
				bool const overlaps = (boundsx0 < x1) && (boundsx1 > x0);
				// Even positions are the widths still to be cleared, and the quad has to lie
				// within one of them.
				if (!(w & 1) && (boundsx0 >= x0) && (boundsx1 <= x1))
				{
					if (!make_room(at, 2))
						return false;
					// In the example the 640 becomes 50, 150, 440: clear, covered, clear. A quad
					// that touches the side leaves a width of 0 there, which keeps the alternation
					// intact.
					extents[at] = boundsx0 - x0;
					extents[at + 1] = boundsx1 - boundsx0;
					extents[at + 2] = x1 - boundsx1;
					extents[row + 1] += 2;
					break;
				}
				// The quad meets a covered width, or lies across a border between two widths.
				if (overlaps)
					return false;
				x0 = x1;
			}
		}
		// The count is read again, as it may have grown by two above.
		row += 2 + extents[row + 1];
		y0 = y1;
	}
	return true;
}

// Makes a black quad for each area that is still uncovered. They are collected in a chain of their
// own and put in front together, which keeps their order from top to bottom.
void render_target::add_clear_extents(render_primitive_list &list)
{
	render_chain<render_primitive> clears;
	s32 y0 = 0;
	for (s32 row = 0; row < m_clear_extent_count; )
	{
		s32 const y1 = y0 - m_clear_extents[row];
		s32 const widths = m_clear_extents[row + 1];
		s32 x0 = 0;
		for (s32 w = 0; w < widths; ++w)
		{
			s32 const x1 = x0 + m_clear_extents[row + 2 + w];
			// Odd positions are covered by other quads, and widths of 0 are there only for the
			// alternation.
			if (!(w & 1) && (x1 > x0) && (y1 > y0))
			{
				render_primitive &prim = *list.alloc(render_primitive::QUAD);
				prim.bounds = { float(x0), float(y0), float(x1), float(y1) };
				prim.full_bounds = prim.bounds;
				prim.color = { 1.0f, 0.0f, 0.0f, 0.0f };
				prim.flags = PRIMFLAG_BLENDMODE(BLENDMODE_ALPHA);
				clears.append(prim);
			}
			x0 = x1;
		}
		row += 2 + widths;
		y0 = y1;
	}
	list.prepend(clears);
}

// Looks at the quads from the back of the picture forwards. As long as each lies on untouched
// background, the area below it need not be cleared and its blending can be resolved here. The
// first primitive that does not qualify ends the pass, because whatever follows may lie on top of
// it.
void render_target::add_clear_and_optimize_primitive_list(render_primitive_list &list)
{
	init_clear_extents();
	for (render_primitive *prim = list.first(); prim; prim = prim->next())
	{
		if (prim->type == render_primitive::LINE)
			break;
		if (prim->type != render_primitive::QUAD)
			throw emu_fatalerror("Unexpected primitive type");
		// Such a texture may have transparent pixels, through which the cleared background has to
		// show.
		if (PRIMFLAG_GET_TEXFORMAT(prim->flags) == TEXFORMAT_ARGB32)
			break;
		if (!remove_clear_extent(prim->bounds))
			break;

		// alone over black, unblended draws the same as blended
		u32 const blend = PRIMFLAG_GET_BLENDMODE(prim->flags);
		prim->flags &= ~PRIMFLAG_BLENDMODE_MASK;
		// Black multiplied by anything stays black, so the texture is dropped and a plain black
		// quad remains.
		if (blend == BLENDMODE_RGB_MULTIPLY)
		{
			prim->texture.base = nullptr;
			prim->color = { 1.0f, 0.0f, 0.0f, 0.0f };
		}
		else
		{
			// Blending over black leaves the colour times its alpha: a red of 0.8 at alpha 0.5 is
			// 0.4, which can be drawn opaque.
			prim->color.r *= prim->color.a;
			prim->color.g *= prim->color.a;
			prim->color.b *= prim->color.a;
			prim->color.a = 1.0f;
		}
	}
	add_clear_extents(list);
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
	// Screens and containers are added in step, so a container's position is its screen's index.
	// The configuration refers to screens by that index.
	for (screen_device &screen : device_type_iterator<screen_device>(machine.root_device()))
	{
		m_screens.push_back(&screen);
		m_screen_containers.push_back(std::make_unique<render_container>(*this, &screen));
		screen.set_container(*m_screen_containers.back());
	}
}

render_manager::~render_manager()
{
	// Releases the fonts. If the exit notifier has already run, there is nothing left to do.
	exit();
	// containers give their overlay textures back, textures withdraw their
	// bitmaps from the targets' lists: the targets go after the containers,
	// one by one out of the list, and before the textures their layouts hold
	m_ui_container.reset();
	m_screen_containers.clear();
	m_other_containers.clear();
	m_ui_target = nullptr;
	while (!m_targets.empty())
	{
		// The target is destroyed at the end of each pass, when it is no longer in the list that
		// invalidate_all walks.
		std::unique_ptr<render_target> const owned = std::move(m_targets.back());
		m_targets.pop_back();
	}
	// The pool only links textures that the storage owns. The links are undone before the objects
	// go.
	while (m_texture_pool.detach_head()) { }
	m_texture_storage.clear();
}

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
	for (const std::unique_ptr<render_target> &target : m_targets)
		target->resolve_tags();
}

// Runs as the exit notifier and again from the destructor, so it has to work on an empty list too.
// The layout font is one of m_fonts, and its pointer is cleared before they go.
void render_manager::exit()
{
	m_layout_font = nullptr;
	m_fonts.clear();
}

// The manager keeps ownership and the caller gets a plain pointer, valid until target_free or the
// end of the manager. Without a layout node the target is made with no layout of its own.
render_target *render_manager::target_alloc(const util::xml::data_node *layout, u32 flags)
{
	// Targets come once the OS layer has started: an exit notifier added now
	// runs before the OS layer's own, while its font module can still close
	// the fonts the targets' layouts made.
	if (!m_exit_registered && (machine().phase() == machine_phase::INIT))
	{
		machine().add_notifier(MACHINE_NOTIFY_EXIT, machine_notify_delegate(&render_manager::exit, this));
		m_exit_registered = true;
	}
	// the first target shown becomes the UI target as it is made
	if (layout)
		m_targets.push_back(std::make_unique<render_target>(*this, *layout, flags));
	else
		m_targets.push_back(std::make_unique<render_target>(*this, static_cast<const internal_layout *>(nullptr), flags));
	return m_targets.back().get();
}

// Null and targets unknown to the manager are ignored.
void render_manager::target_free(render_target *target)
{
	if (!target)
		return;
	auto const found = std::find_if(m_targets.begin(), m_targets.end(), [target] (const std::unique_ptr<render_target> &t) { return t.get() == target; });
	if (found == m_targets.end())
		return;
	// out of the list before it goes: its textures empty the others' lists
	std::unique_ptr<render_target> const owned = std::move(*found);
	m_targets.erase(found);

	// the UI moves to the first target left that is shown, or nowhere
	if (m_ui_target == target)
		m_ui_target = target_by_index(0);
}

// Counts only targets that are not hidden. The saved configuration uses these numbers, so hidden
// targets do not shift them.
render_target *render_manager::target_by_index(int index) const
{
	if (index < 0)
		return nullptr;
	for (const std::unique_ptr<render_target> &target : m_targets)
	{
		if (!target->hidden() && !index--)
			return target.get();
	}
	return nullptr;
}

// The inverse of target_by_index. A hidden or unknown target gives -1.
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

// Returns height divided by width, the factor that makes UI shapes look even, as seen after
// rotation. A container with a screen is measured by that screen's visible area, anything else by
// the UI target.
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
		// With a pixel aspect the result goes out without the limits below: 1920 x 1080 with
		// square pixels gives 0.5625.
		if (pixel != 0.0f)
			return swap ? (aspect / (1.0f / pixel)) : (aspect / pixel);
	}
	return std::clamp(aspect, 0.66f, 1.5f);
}

// A screen that no visible target shows in its current view is not live.
bool render_manager::is_live(const screen_device &screen) const
{
	for (const std::unique_ptr<render_target> &target : m_targets)
	{
		if (!target->hidden() && target->shows(screen))
			return true;
	}
	return false;
}

// The slowest target sets the pace. A rate of 0 means no limit and is passed over: 0, 60 and 50
// give 50.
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

// Hands out a texture from the pool or makes a new one. The storage owns them all until the
// manager ends, so a pointer kept too long still points to an object, though perhaps to one in use
// for something else.
render_texture *render_manager::texture_alloc(texture_scaler_func scaler, void *param)
{
	render_texture *texture = m_texture_pool.detach_head();
	if (!texture)
	{
		m_texture_storage.push_back(std::make_unique<render_texture>());
		texture = m_texture_storage.back().get();
	}
	texture->reset(*this, scaler, param);
	// Overrides what reset has just done with the ids: a recycled texture gets a fresh number and
	// no link to its former one.
	texture->m_old_id = render_texture::NO_ID;
	texture->m_id = m_texture_id++;
	++m_live_textures;
	return texture;
}

void render_manager::texture_free(render_texture *texture)
{
	if (!texture)
		return;
	--m_live_textures;
	// Bitmaps are withdrawn from the lists before the texture can be handed out again.
	texture->release();
	m_texture_pool.append(*texture);
}

render_font *render_manager::font_alloc(const char *filename)
{
	m_fonts.push_back(std::make_unique<render_font>(*this, filename));
	return m_fonts.back().get();
}

// Null and fonts unknown to the manager are ignored. The layout font's pointer is cleared with it,
// so layout_font makes a new one on its next call.
void render_manager::font_free(render_font *font)
{
	auto const found = std::find_if(m_fonts.begin(), m_fonts.end(), [font] (const std::unique_ptr<render_font> &f) { return f.get() == font; });
	if ((font == nullptr) || (found == m_fonts.end()))
		return;
	if (font == m_layout_font)
		m_layout_font = nullptr;
	m_fonts.erase(found);
}

// Created on first use and shared from then on.
render_font &render_manager::layout_font()
{
	if (!m_layout_font)
		m_layout_font = font_alloc("default");
	return *m_layout_font;
}

// A container made for a screen joins the screens' containers at the end, where the saved
// configuration also sees it. The manager owns both kinds.
render_container *render_manager::container_alloc(screen_device *screen)
{
	std::vector<std::unique_ptr<render_container> > &owner = screen ? m_screen_containers : m_other_containers;
	owner.push_back(std::make_unique<render_container>(*this, screen));
	return owner.back().get();
}

// Removing a screen's container moves those after it down by one, and with them the numbers the
// configuration uses.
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

// Reaches hidden targets too, since their lists may draw from the same bitmap.
void render_manager::invalidate_all(void *refptr)
{
	if (!refptr)
		return;
	for (const std::unique_ptr<render_target> &target : m_targets)
		target->invalidate_all(refptr);
}

// Only the system's own configuration holds these settings; for other kinds, or without a node,
// nothing changes. Nodes whose numbers are not whole are passed over one by one, and the rest
// still apply.
void render_manager::config_load(config_type cfg_type, const util::xml::data_node *parentnode)
{
	if ((cfg_type != config_type::SYSTEM) || !parentnode)
		return;

	// a number read in part would give one target or screen another's settings
	configuration_manager const &file = machine().configuration();
	if (const util::xml::data_node *const uinode = parentnode->get_child("interface"))
	{
		if (file.whole_attributes(*uinode, "interface", { "target" }))
			if (render_target *const target = target_by_index(uinode->get_attribute_int("target", 0)))
				set_ui_target(*target);
	}

	for (const util::xml::data_node *targetnode = parentnode->get_child("target"); targetnode; targetnode = targetnode->get_next_sibling("target"))
	{
		if (!file.whole_attributes(*targetnode, "target", { "index", "zoom", "rotate" }))
			continue;
		if (render_target *const target = target_by_index(targetnode->get_attribute_int("index", -1)))
			target->config_load(*targetnode);
	}

	for (const util::xml::data_node *screennode = parentnode->get_child("screen"); screennode; screennode = screennode->get_next_sibling("screen"))
	{
		if (!file.whole_attributes(*screennode, "screen", { "index" }))
			continue;
		// A missing index reads as -1 and is refused together with those past the last screen.
		int const index = screennode->get_attribute_int("index", -1);
		if ((index < 0) || (std::size_t(index) >= m_screen_containers.size()))
			continue;
		render_container &container = *m_screen_containers[index];
		// Works on a copy and hands it over once at the end, so settings not named in the file
		// keep their values and the lookup tables are rebuilt once.
		render_container::user_settings settings = container.get_user_settings();
		// Each within its option's or its slider's range: one outside would be
		// drawn (a black or a blank screen) and saved back as it stands.
		auto const read = [this, screennode, index] (const char *name, float &setting, const char *option, const char *minimum, const char *maximum)
		{
			const char *const text = screennode->get_attribute_string(name, nullptr);
			if (!text)
				return;
			if (option)
			{
				// If the option declares a range of its own, that takes the place of the one
				// passed in, so the file accepts what the option accepts.
				auto const entry = machine().options().get_entry(option);
				if (entry && entry->minimum() && *entry->minimum())
				{
					minimum = entry->minimum();
					maximum = entry->maximum();
				}
			}
			std::string const refusal = util::number_refusal<float>(text, minimum, maximum);
			// An empty refusal means that the text is a number within the range, so the result
			// below can be read without a further test.
			if (refusal.empty())
				setting = *util::whole_number<float>(text);
			else
				osd_printf_warning("Configuration file %s: line %d: screen %d %s %s; it is passed over\n",
						machine().configuration().file_being_read(), screennode->get_line(), index, name, utf8_escaped(refusal));
		};
		read("brightness", settings.m_brightness, OPTION_BRIGHTNESS, "0.1", "2.0");
		read("contrast", settings.m_contrast, OPTION_CONTRAST, "0.1", "2.0");
		read("gamma", settings.m_gamma, OPTION_GAMMA, "0.1", "3.0");
		read("hoffset", settings.m_xoffset, nullptr, "-0.5", "0.5");
		read("hstretch", settings.m_xscale, nullptr, "0.5", "1.5");
		read("voffset", settings.m_yoffset, nullptr, "-0.5", "0.5");
		read("vstretch", settings.m_yscale, nullptr, "0.5", "1.5");
		container.set_user_settings(settings);
	}
}

// Writes only what differs from the defaults. Nodes are added first and deleted again if nothing
// was worth saving.
void render_manager::config_save(config_type cfg_type, util::xml::data_node *parentnode)
{
	if ((cfg_type != config_type::SYSTEM) || !parentnode)
		return;

	// The first visible target is the default for the UI and needs no entry.
	if (m_ui_target && (m_ui_target != first_target()))
	{
		if (util::xml::data_node *const uinode = parentnode->add_child("interface", nullptr))
			uinode->set_attribute_int("target", visible_index(*m_ui_target));
	}

	// Ends at the first number without a target.
	for (int index = 0; index < 1000; ++index)
	{
		render_target *const target = target_by_index(index);
		if (!target)
			break;
		util::xml::data_node *const targetnode = parentnode->add_child("target", nullptr);
		if (targetnode && !target->config_save(*targetnode))
			targetnode->delete_node();
	}

	emu_options &options = machine().options();
	// The neutral values for the picture settings are the options in force and not fixed numbers,
	// so a screen left alone saves nothing.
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
			// An exact comparison is enough, since an untouched setting is a plain copy of the
			// same float.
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

// Tile layers: the caches and their refresh, drawing, the machine's list and
// the device form.
#include "tilemap.h"

#include "device/digfx.h"
#include "device/dipalette.h"
#include "drawgfx.h"
#include "emucore.h"
#include "machine/machine.h"
#include "machine/save.h"
#include "screen.h"

#include "invariant.h"

#include <algorithm>
#include <cstring>
#include <string>

namespace {

using mapper_function = tilemap_memory_index (tilemap_t::*)(u32, u32, u32, u32);

struct standard_mapper
{
	mapper_function function;
	const char *name;
};

// init indexes this table with the tilemap_standard_mapper value it is given, so the entries must
// stand in the order of that enum. The name travels with the function into the delegate.
const standard_mapper s_standard_mappers[TILEMAP_STANDARD_COUNT] =
{
	{ &tilemap_t::scan_rows, "tilemap_t::scan_rows" },
	{ &tilemap_t::scan_rows_flip_x, "tilemap_t::scan_rows_flip_x" },
	{ &tilemap_t::scan_rows_flip_y, "tilemap_t::scan_rows_flip_y" },
	{ &tilemap_t::scan_rows_flip_xy, "tilemap_t::scan_rows_flip_xy" },
	{ &tilemap_t::scan_cols, "tilemap_t::scan_cols" },
	{ &tilemap_t::scan_cols_flip_x, "tilemap_t::scan_cols_flip_x" },
	{ &tilemap_t::scan_cols_flip_y, "tilemap_t::scan_cols_flip_y" },
	{ &tilemap_t::scan_cols_flip_xy, "tilemap_t::scan_cols_flip_xy" }
};

// largest cache side in pixels; 16.16 source coordinates must address it
constexpr u32 MAX_LAYER_SIDE = 0x8000;

// how a run of tiles looks for the layer bits being drawn
enum class run_state { TRANSPARENT, MASKED, OPAQUE };

// a negative scroll value lands in 1..size, a non-negative one in 0..size-1
s32 wrap_scroll(s32 value, u32 size)
{
	// The negation is done in u32 so that the lowest s32 value cannot overflow. With size 256, -1
	// gives 255, -256 gives 256 and 300 gives 44. Either end of the range suits the drawing loops,
	// which start one whole layer before the result. The size must not be zero.
	if (value < 0)
		return s32(size - ((u32(0) - u32(value)) % size));
	return s32(u32(value) % size);
}

// the pixel rule of a draw, per destination kind
struct ind16_writer
{
	u16 offset;

	void copy(u16 *dest, const u16 *src, int count) const
	{
		// With no offset the stored pens are already the final ones, so the row is copied as
		// bytes; count is in pixels, hence the multiplication.
		if (offset == 0)
		{
			std::memcpy(dest, src, count * sizeof(u16));
			return;
		}
		for (int i = 0; i < count; i++)
			dest[i] = u16(src[i] + offset);
	}
	void copy_masked(u16 *dest, const u16 *src, const u8 *flags, u8 mask, u8 value, int count) const
	{
		for (int i = 0; i < count; i++)
			if ((flags[i] & mask) == value)
				dest[i] = u16(src[i] + offset);
	}
	void pixel(u16 &dest, u16 src) const { dest = u16(src + offset); }
};

struct rgb32_writer
{
	const pen_t *pens;  // already offset by the palette offset
	// 0xff means a plain write; other values go through blend as a weight out of 256.
	u8 alpha;

	// Mixes each channel as (color * alpha + under * (256 - alpha)) / 256. With alpha 128, 200
	// over 100 gives (25600 + 12800) >> 8 = 150. An alpha of 0 leaves the channels of under as
	// they were, while 255 would still let 1/256 of it through, which is why the callers handle
	// 0xff apart. The top byte of the result is zero.
	static u32 blend(u32 color, u32 under, u32 alpha)
	{
		u32 const inv = 256 - alpha;
		u32 const r = ((((color >> 16) & 0xff) * alpha + ((under >> 16) & 0xff) * inv) >> 8) & 0xff;
		u32 const g = ((((color >> 8) & 0xff) * alpha + ((under >> 8) & 0xff) * inv) >> 8) & 0xff;
		u32 const b = (((color & 0xff) * alpha + (under & 0xff) * inv) >> 8) & 0xff;
		return (r << 16) | (g << 8) | b;
	}

	void copy(u32 *dest, const u16 *src, int count) const
	{
		if (alpha == 0xff)
		{
			for (int i = 0; i < count; i++)
				dest[i] = pens[src[i]];
			return;
		}
		for (int i = 0; i < count; i++)
			dest[i] = blend(pens[src[i]], dest[i], alpha);
	}
	void copy_masked(u32 *dest, const u16 *src, const u8 *flags, u8 mask, u8 value, int count) const
	{
		if (alpha == 0xff)
		{
			for (int i = 0; i < count; i++)
				if ((flags[i] & mask) == value)
					dest[i] = pens[src[i]];
			return;
		}
		for (int i = 0; i < count; i++)
			if ((flags[i] & mask) == value)
				dest[i] = blend(pens[src[i]], dest[i], alpha);
	}
	void pixel(u32 &dest, u16 src) const { dest = (alpha == 0xff) ? pens[src] : blend(pens[src], dest, alpha); }
};

// Picks the pixel rule from the bitmap type, so the drawing templates are written once for both.
// The primary template has no body, so a further bitmap kind fails to compile until it gets a
// writer.
template <class Bitmap> struct writer_for;
template <> struct writer_for<bitmap_ind16> { using type = ind16_writer; };
template <> struct writer_for<bitmap_rgb32> { using type = rgb32_writer; };

// The bit number must stay below 32, since a wider shift is undefined; the callers bound their pen
// or element number first.
constexpr bool bit_set(u32 value, u32 bit) { return (value >> bit) & 1; }

// where a tile's first pen lands in the cache and which way the pens run
void flipped_origin(u8 flags, u16 tilewidth, u16 tileheight, u32 &x0, u32 &y0, int &dx, int &dy)
{
	dx = (flags & TILE_FLIPX) ? -1 : 1;
	dy = (flags & TILE_FLIPY) ? -1 : 1;
	// A flipped tile starts at its far edge and runs backwards: an 8 pixel wide tile at x0 = 16
	// starts at 23 and steps by -1 down to 16. The source pens are still read in their stored
	// order.
	if (flags & TILE_FLIPX)
		x0 += tilewidth - 1;
	if (flags & TILE_FLIPY)
		y0 += tileheight - 1;
}

} // anonymous namespace


//**************************************************************************
//  TILE RECORD
//**************************************************************************

void tile_data::set(int gfxnum_, u32 code_, u32 color, u8 flags_)
{
	gfx_element *const gfx = decoder ? decoder->gfx(gfxnum_) : nullptr;
	gfxnum = u8(gfxnum_);
	code = code_;
	flags = flags_;
	// Without an element the tile has no pens, which tile_draw takes as pen 0 throughout. The
	// palette base is left as it stands.
	if (!gfx)
	{
		pen_data = nullptr;
		return;
	}
	// The colour wraps at the element's colour count, and a count of zero is kept out of the
	// modulo. With base 256, granularity 16 and 32 colours, colour 35 becomes 3 and the base 256 +
	// 48 = 304. get_info_debug undoes this sum.
	palette_base = gfx->color_base() + gfx->color_granularity() * (gfx->color_count() ? (color % gfx->color_count()) : 0);
	// only raw 8-bit sets hold their pens as they are drawn
	pen_data = nullptr;
	// element_increment counts bits, so it is divided by 8 for a byte offset: at 512 bits an
	// element takes 64 bytes and code 3 starts at byte 192. The code wraps at the element count,
	// and the u64 keeps the product from overflowing.
	if (gfx->is_raw() && gfx->planes() == 8 && gfx->source() && gfx->element_count())
		pen_data = gfx->source() + u64(code_ % gfx->element_count()) * (gfx->layout().element_increment / 8);
}


//**************************************************************************
//  TILE LAYER
//**************************************************************************

tilemap_t::tilemap_t(device_t &owner)
	: m_manager(nullptr)
	, m_device(nullptr)
	, m_palette(nullptr)
	, m_next(nullptr)
	, m_user_data(nullptr)
	, m_rows(0)
	, m_cols(0)
	, m_tilewidth(0)
	, m_tileheight(0)
	, m_width(0)
	, m_height(0)
	, m_mapper(owner)
	, m_tile_get_info(owner)
	, m_tileinfo{}
	, m_enable(true)
	, m_attributes(0)
	, m_all_dirty(true)
	, m_all_clean(false)
	, m_palette_offset(0)
	, m_gfx_used(0)
	, m_gfx_dirty_sequence{}
	, m_scrollrows(1)
	, m_scrollcols(1)
	, m_dx(0)
	, m_dx_flipped(0)
	, m_dy(0)
	, m_dy_flipped(0)
{
}

tilemap_t::~tilemap_t() = default;

// The manager pointer is null until init_common sets it, so this must not be called on a layer
// that has not been initialised.
running_machine &tilemap_t::machine() const
{
	return m_manager->machine();
}

tilemap_t &tilemap_t::init(tilemap_manager &manager, device_gfx_interface &decoder, tilemap_get_info_delegate tile_get_info, tilemap_mapper_delegate mapper,
		u16 tilewidth, u16 tileheight, u32 cols, u32 rows)
{
	// The mapper has to be stored and resolved before init_common, which calls it for each tile to
	// size the index tables.
	m_mapper = mapper;
	m_mapper.resolve();
	return init_common(manager, decoder, tile_get_info, tilewidth, tileheight, cols, rows);
}

tilemap_t &tilemap_t::init(tilemap_manager &manager, device_gfx_interface &decoder, tilemap_get_info_delegate tile_get_info, tilemap_standard_mapper mapper,
		u16 tilewidth, u16 tileheight, u32 cols, u32 rows)
{
	// The cast to u32 makes a negative value large, so this one test refuses both ends of the
	// range, TILEMAP_STANDARD_COUNT included.
	if (u32(mapper) >= TILEMAP_STANDARD_COUNT)
		throw emu_fatalerror("Tilemap init unknown mapper %d", int(mapper));
	standard_mapper const &entry = s_standard_mappers[mapper];
	// The standard mappers are members of the layer, so the delegate is bound to this object here.
	// Only the named_delegate part of m_mapper is assigned, and being bound already it is not
	// resolved as in the other init.
	static_cast<emu::named_delegate<tilemap_memory_index (u32, u32, u32, u32)> &>(m_mapper) =
			emu::named_delegate<tilemap_memory_index (u32, u32, u32, u32)>(entry.function, entry.name, this);
	return init_common(manager, decoder, tile_get_info, tilewidth, tileheight, cols, rows);
}

tilemap_t &tilemap_t::init_common(tilemap_manager &manager, device_gfx_interface &decoder, tilemap_get_info_delegate tile_get_info,
		u16 tilewidth, u16 tileheight, u32 cols, u32 rows)
{
	// The products are taken in u64 so that a huge column count cannot wrap round and pass. The
	// limit matters to draw_roz_core, which shifts a side left by 16: 32768 becomes 0x80000000 and
	// still fits in a u32, while 65536 would become 0.
	VEXO_ASSERT(u64(cols) * tilewidth <= MAX_LAYER_SIDE && u64(rows) * tileheight <= MAX_LAYER_SIDE, "a tile layer is at most 32768 pixels a side");

	m_manager = &manager;
	// Not null only when this object is also a device, as tilemap_device is. The manager's
	// destructor reads it to tell layers it must delete from those that belong to a device.
	m_device = dynamic_cast<device_t *>(this);
	m_palette = decoder.has_palette() ? &decoder.palette() : nullptr;
	m_next = nullptr;
	m_user_data = nullptr;

	m_rows = rows;
	m_cols = cols;
	m_tilewidth = tilewidth;
	m_tileheight = tileheight;
	m_width = cols * tilewidth;
	m_height = rows * tileheight;

	m_tile_get_info = tile_get_info;
	m_tile_get_info.resolve();

	m_enable = true;
	m_attributes = 0;
	m_all_dirty = true;
	m_all_clean = false;
	m_palette_offset = 0;
	m_gfx_used = 0;
	m_gfx_dirty_sequence.fill(0);
	m_scrollrows = 1;
	m_scrollcols = 1;

	// One entry per pixel line and per pixel column, the most bands that set_scroll_rows and
	// set_scroll_cols accept. Changing the number of bands therefore never moves these arrays,
	// whose addresses are handed to the save manager below.
	m_rowscroll.assign(m_height, 0);
	m_colscroll.assign(m_width, 0);
	m_dx = m_dx_flipped = m_dy = m_dy_flipped = 0;

	m_pixmap.allocate(m_width, m_height);
	m_flagsmap.allocate(m_width, m_height);
	// One table of pens for each group, laid end to end: the flags of a pen are at group *
	// MAX_PEN_TO_FLAGS + pen.
	m_pen_to_flags.assign(MAX_PEN_TO_FLAGS * MAX_PEN_TO_FLAGS, 0);

	// Needs the mapper and the sizes in tiles set above; it also fills the index tables that the
	// first tile update reads.
	mappings_create();

	// This one record is reused from tile to tile, so a field that a callback does not set keeps
	// the value from the call before. These are the values that the first call finds; a gfxnum of
	// 0xff means that no element is named.
	m_tileinfo.decoder = &decoder;
	m_tileinfo.pen_data = nullptr;
	m_tileinfo.mask_data = nullptr;
	m_tileinfo.palette_base = 0;
	m_tileinfo.category = 0;
	m_tileinfo.group = 0;
	m_tileinfo.flags = 0;
	m_tileinfo.pen_mask = 0xff;
	m_tileinfo.gfxnum = 0xff;
	m_tileinfo.code = 0;

	// A mask of 0 matches each pen, so this puts the whole table of every group in layer 0: a new
	// layer is opaque until a transparency call changes it.
	for (int group = 0; group < MAX_PEN_TO_FLAGS; group++)
		map_pens_to_layer(group, 0, 0, TILEMAP_PIXEL_LAYER0);

	// The instance number tells apart layers that share an owner, or have none, since they all
	// register the same item names.
	int const instance = manager.alloc_instance();
	save_manager &save = machine().save();
	auto const item = [&] (const char *name, void *data, u32 size, u32 count = 1)
	{
		// The save manager gets the addresses of members and array data, so after this the layer
		// must not move and the scroll arrays must not be reallocated.
		save.save_memory(m_device, "tilemap", nullptr, u32(instance), name, data, size, count);
	};
	item("m_enable", &m_enable, sizeof(m_enable));
	item("m_attributes", &m_attributes, sizeof(m_attributes));
	item("m_palette_offset", &m_palette_offset, sizeof(m_palette_offset));
	item("m_scrollrows", &m_scrollrows, sizeof(m_scrollrows));
	item("m_scrollcols", &m_scrollcols, sizeof(m_scrollcols));
	item("m_rowscroll", m_rowscroll.data(), sizeof(s32), u32(m_rowscroll.size()));
	item("m_colscroll", m_colscroll.data(), sizeof(s32), u32(m_colscroll.size()));
	item("m_dx", &m_dx, sizeof(m_dx));
	item("m_dx_flipped", &m_dx_flipped, sizeof(m_dx_flipped));
	item("m_dy", &m_dy, sizeof(m_dy));
	item("m_dy_flipped", &m_dy_flipped, sizeof(m_dy_flipped));
	// The pixel caches and index tables are not registered above, so they have to be rebuilt from
	// the restored attributes after a load.
	save.register_postload(save_prepost_delegate(&tilemap_t::postload, "tilemap_t::postload", this));
	return *this;
}

tilemap_memory_index tilemap_t::scan_rows(u32 col, u32 row, u32 num_cols, u32 num_rows)
{
	(void)num_rows;
	// With 64 columns, column 3 of row 2 is entry 2 * 64 + 3 = 131. The flip_x form counts the
	// column from the right instead: 2 * 64 + 60 = 188.
	return row * num_cols + col;
}

tilemap_memory_index tilemap_t::scan_rows_flip_x(u32 col, u32 row, u32 num_cols, u32 num_rows)
{
	(void)num_rows;
	return row * num_cols + (num_cols - 1 - col);
}

tilemap_memory_index tilemap_t::scan_rows_flip_y(u32 col, u32 row, u32 num_cols, u32 num_rows)
{
	// Rows count from the bottom: with 64 columns and 32 rows, column 3 of row 2 is entry 29 * 64
	// + 3 = 1859.
	return (num_rows - 1 - row) * num_cols + col;
}

tilemap_memory_index tilemap_t::scan_rows_flip_xy(u32 col, u32 row, u32 num_cols, u32 num_rows)
{
	return (num_rows - 1 - row) * num_cols + (num_cols - 1 - col);
}

tilemap_memory_index tilemap_t::scan_cols(u32 col, u32 row, u32 num_cols, u32 num_rows)
{
	(void)num_cols;
	// Entries run down each column before moving on to the next: with 32 rows, column 3 of row 2
	// is entry 3 * 32 + 2 = 98.
	return col * num_rows + row;
}

tilemap_memory_index tilemap_t::scan_cols_flip_x(u32 col, u32 row, u32 num_cols, u32 num_rows)
{
	return (num_cols - 1 - col) * num_rows + row;
}

tilemap_memory_index tilemap_t::scan_cols_flip_y(u32 col, u32 row, u32 num_cols, u32 num_rows)
{
	(void)num_cols;
	return col * num_rows + (num_rows - 1 - row);
}

tilemap_memory_index tilemap_t::scan_cols_flip_xy(u32 col, u32 row, u32 num_cols, u32 num_rows)
{
	// Both directions are reversed: with 64 columns and 32 rows, column 3 of row 2 is entry 60 *
	// 32 + 29 = 1949.
	return (num_cols - 1 - col) * num_rows + (num_rows - 1 - row);
}

void tilemap_t::set_scroll_rows(u32 scroll_rows)
{
	// draw_common divides the height by this count, so zero must be refused; a 256 line layer with
	// 32 bands scrolls in strips of 8 lines. The max lets an empty layer keep its single band.
	VEXO_ASSERT(scroll_rows >= 1 && scroll_rows <= std::max<u32>(m_height, 1), "row scroll bands number 1 to the layer's height");
	m_scrollrows = scroll_rows;
}

void tilemap_t::set_scroll_cols(u32 scroll_cols)
{
	VEXO_ASSERT(scroll_cols >= 1 && scroll_cols <= std::max<u32>(m_width, 1), "column scroll bands number 1 to the layer's width");
	m_scrollcols = scroll_cols;
}

void tilemap_t::set_flip(u8 attributes)
{
	// Setting the same flip again must cost nothing, because mappings_update makes the whole layer
	// be drawn anew.
	if (m_attributes == attributes)
		return;
	m_attributes = attributes;
	mappings_update();
}

void tilemap_t::mark_tile_dirty(tilemap_memory_index memindex)
{
	// Memory may hold more entries than the layer shows. Indexes past the table, and those the
	// mapper never gave, are ignored, so write_entry can pass on what it computes without a check
	// of its own.
	if (memindex >= m_memory_to_logical.size())
		return;
	tilemap_logical_index const logindex = m_memory_to_logical[memindex];
	if (logindex == INVALID_LOGICAL_INDEX)
		return;
	m_tileflags[logindex] = TILE_FLAG_DIRTY;
	// pixmap_update returns early while this flag is set and would miss the tile.
	m_all_clean = false;
}

void tilemap_t::map_pens_to_layer(int group, u32 pen, u32 mask, u8 layermask)
{
	VEXO_ASSERT(group >= 0 && group < MAX_PEN_TO_FLAGS, "pen groups number 0 to 255");
	// Sets the pens whose bits under mask equal pen. With pen 0x10 and mask 0xf0 the walk goes
	// from 0x10 to 255 and the test inside picks 0x10 to 0x1f. If pen has bits outside mask,
	// nothing matches and nothing changes.
	u32 const start = pen & mask;
	u32 const stop = std::min<u32>(pen | ~mask, MAX_PEN_TO_FLAGS - 1);
	u8 *const table = &m_pen_to_flags[group * MAX_PEN_TO_FLAGS];
	bool changed = false;
	for (u32 cur = start; cur <= stop; cur++)
	{
		if ((cur & mask) == pen && table[cur] != layermask)
		{
			table[cur] = layermask;
			changed = true;
		}
	}
	// The flags are baked into the cached tiles, so a changed table makes them all stale; a call
	// that changes nothing keeps the cache.
	if (changed)
		mark_all_dirty();
}

void tilemap_t::set_transparent_pen(u32 pen)
{
	// Works on group 0 alone and rewrites its whole table, undoing earlier settings there. A pen
	// above 255 matches no entry and leaves the group fully opaque.
	u8 *const table = &m_pen_to_flags[0];
	bool changed = false;
	for (u32 cur = 0; cur < MAX_PEN_TO_FLAGS; cur++)
	{
		u8 const flags = (cur == pen) ? TILEMAP_PIXEL_TRANSPARENT : TILEMAP_PIXEL_LAYER0;
		if (table[cur] != flags)
		{
			table[cur] = flags;
			changed = true;
		}
	}
	if (changed)
		mark_all_dirty();
}

void tilemap_t::set_transmask(int group, u32 fgmask, u32 bgmask)
{
	VEXO_ASSERT(group >= 0 && group < MAX_PEN_TO_FLAGS, "pen groups number 0 to 255");
	u8 *const table = &m_pen_to_flags[group * MAX_PEN_TO_FLAGS];
	bool changed = false;
	for (u32 pen = 0; pen < 32; pen++)
	{
		// A set bit makes the pen transparent in that layer. With fgmask 1 and bgmask 0xfffffffe,
		// pen 0 belongs to layer 1 only and pens 1 to 31 to layer 0 only. The masks are 32 bits
		// wide, so pens from 32 up keep the flags they had.
		u8 const flags = (bit_set(fgmask, pen) ? 0 : TILEMAP_PIXEL_LAYER0) | (bit_set(bgmask, pen) ? 0 : TILEMAP_PIXEL_LAYER1);
		if (table[pen] != flags)
		{
			table[pen] = flags;
			changed = true;
		}
	}
	if (changed)
		mark_all_dirty();
}

void tilemap_t::configure_groups(gfx_element &gfx, u16 transcolor)
{
	VEXO_ASSERT(gfx.color_count() <= u32(MAX_PEN_TO_FLAGS), "an element with pen groups has at most 256 colours");
	VEXO_ASSERT(m_palette, "pen groups by colour need the decoder's palette");
	// Each colour gets the group of its own number, so the tile callback has to give the colour as
	// the group. The back mask of 0 puts the 32 pens in layer 1 as well, including those
	// transparent in layer 0.
	for (u32 color = 0; color < gfx.color_count(); color++)
		set_transmask(int(color), m_palette->transpen_mask(gfx, color, transcolor), 0);
}

void tilemap_t::postload()
{
	// The restored attributes may hold another flip than the tables were built for, and the cached
	// tiles still show the state before the load.
	mappings_update();
}

void tilemap_t::mappings_create()
{
	// The mapper is asked about each tile to find the largest memory index, since it may leave
	// gaps or go beyond the number of tiles. The table by memory index is sized from that, the
	// others by tile count; the u64 keeps the + 1 from wrapping.
	u32 largest = 0;
	for (u32 row = 0; row < m_rows; row++)
		for (u32 col = 0; col < m_cols; col++)
			largest = std::max(largest, m_mapper(col, row, m_cols, m_rows));

	m_memory_to_logical.resize(u64(largest) + 1);
	m_logical_to_memory.resize(u64(m_rows) * m_cols);
	m_tileflags.resize(u64(m_rows) * m_cols);
	m_tilecorner.resize(u64(m_rows) * m_cols);
	mappings_update();
}

void tilemap_t::mappings_update()
{
	// Entries that no tile uses must read as invalid, which is what mark_tile_dirty tests for.
	std::fill(m_memory_to_logical.begin(), m_memory_to_logical.end(), INVALID_LOGICAL_INDEX);
	u32 const count = m_rows * m_cols;
	for (tilemap_logical_index logindex = 0; logindex < count; logindex++)
	{
		u32 col = logindex % m_cols;
		u32 row = logindex / m_cols;
		tilemap_memory_index const memindex = m_mapper(col, row, m_cols, m_rows);
		// The mapper was asked with the unflipped position; only the place in the cache is
		// mirrored. On 64 columns with scan_rows and a horizontal flip, memory entry 0 lands at
		// logical index 63, and logical index 63 maps back to entry 0.
		if (m_attributes & TILEMAP_FLIPX)
			col = m_cols - 1 - col;
		if (m_attributes & TILEMAP_FLIPY)
			row = m_rows - 1 - row;
		tilemap_logical_index const flipped = row * m_cols + col;
		// a mapper that changed its mind since the tables were sized is the driver's fault
		VEXO_ASSERT(memindex < m_memory_to_logical.size(), "a tile mapper gives the same index every time");
		m_memory_to_logical[memindex] = flipped;
		m_logical_to_memory[flipped] = memindex;
	}
	// The tiles have changed places in the cache, so nothing drawn there can be kept.
	mark_all_dirty();
}

bool tilemap_t::gfx_elements_changed()
{
	bool changed = false;
	for (u32 used = m_gfx_used, gfxnum = 0; used; used >>= 1, gfxnum++)
	{
		if (!(used & 1))
			continue;
		gfx_element *const gfx = m_tileinfo.decoder->gfx(int(gfxnum));
		if (gfx && m_gfx_dirty_sequence[gfxnum] != gfx->dirty_sequence())
		{
			// Storing the new number uses the change up: a second call returns false. A caller
			// must therefore act on a true result at once, as pixmap_update does by marking
			// everything dirty before refresh_if_invalid asks again.
			m_gfx_dirty_sequence[gfxnum] = gfx->dirty_sequence();
			changed = true;
		}
	}
	return changed;
}

void tilemap_t::refresh_if_invalid()
{
	bool const gfx_changed = gfx_elements_changed();
	if (!m_all_dirty && !gfx_changed)
		return;
	// This only marks the tiles. draw_instance redraws the ones it meets, and pixmap_update
	// redraws the rest.
	std::fill(m_tileflags.begin(), m_tileflags.end(), TILE_FLAG_DIRTY);
	m_all_dirty = false;
	// the tiles are dirty now, so a later refresh must not skip them
	m_all_clean = false;
	// Forgets which elements were in use; tile_update notes them again, with their current
	// sequence numbers, as the tiles are redrawn.
	m_gfx_used = 0;
}

void tilemap_t::pixmap_update()
{
	// Asked before the early return, because the all-clean flag does not reflect elements whose
	// graphics have changed since the tiles were drawn.
	if (gfx_elements_changed())
		mark_all_dirty();
	if (m_all_clean)
		return;
	refresh_if_invalid();

	tilemap_logical_index logindex = 0;
	for (u32 row = 0; row < m_rows; row++)
		for (u32 col = 0; col < m_cols; col++, logindex++)
			if (m_tileflags[logindex] == TILE_FLAG_DIRTY)
				tile_update(logindex, col, row);
	m_all_clean = true;
}

void tilemap_t::tile_update(tilemap_logical_index logindex, u32 col, u32 row)
{
	// Memory is addressed through the table, not the mapper, because col and row are already the
	// flipped position in the cache.
	m_tile_get_info(*this, m_tileinfo, m_logical_to_memory[logindex]);

	// A flipped layer turns each tile over as well as moving it. The exclusive or lets a tile with
	// its own flip come out upright on a layer flipped the same way. It relies on tile and layer
	// flips sharing the low two bits.
	u8 const flags = m_tileinfo.flags ^ (m_attributes & 0x03);
	u32 const x0 = col * m_tilewidth;
	u32 const y0 = row * m_tileheight;

	m_tileflags[logindex] = tile_draw(m_tileinfo.pen_data, x0, y0, m_tileinfo.palette_base, m_tileinfo.category, m_tileinfo.group, flags, m_tileinfo.pen_mask);
	// A forced layer overrides the mask. Otherwise the mask's result replaces the one from
	// tile_draw, since it may have made more pixels transparent.
	if (!(flags & (TILE_FORCE_LAYER0 | TILE_FORCE_LAYER1 | TILE_FORCE_LAYER2)) && m_tileinfo.mask_data)
		m_tileflags[logindex] = tile_apply_bitmask(m_tileinfo.mask_data, x0, y0, m_tileinfo.category, flags);

	// One pixel stands for the tile: draw_instance looks at it only when the tested bits are the
	// same over the whole tile.
	m_tilecorner[logindex] = m_flagsmap.pix(y0, x0);

	u8 const gfxnum = m_tileinfo.gfxnum;
	// m_gfx_used has 32 bits, so elements numbered 32 and up are not watched for changes. The
	// sequence number is noted once per element, until refresh_if_invalid clears the set.
	if (gfxnum != 0xff && gfxnum < 32 && !bit_set(m_gfx_used, gfxnum))
	{
		gfx_element *const gfx = m_tileinfo.decoder ? m_tileinfo.decoder->gfx(gfxnum) : nullptr;
		m_gfx_used |= u32(1) << gfxnum;
		m_gfx_dirty_sequence[gfxnum] = gfx ? gfx->dirty_sequence() : 0;
	}
}

u8 tilemap_t::tile_draw(const u8 *pendata, u32 x0, u32 y0, u32 palette_base, u8 category, u8 group, u8 flags, u8 pen_mask)
{
	// The forced layer bits travel with the category and so are set in each pixel's flags,
	// whatever its pen maps to.
	category |= flags & (TILE_FORCE_LAYER0 | TILE_FORCE_LAYER1 | TILE_FORCE_LAYER2);
	int dx0, dy0;
	flipped_origin(flags, m_tilewidth, m_tileheight, x0, y0, dx0, dy0);

	const u8 *const table = &m_pen_to_flags[group * MAX_PEN_TO_FLAGS];
	u8 andmask = 0xff;
	u8 ormask = 0;
	for (u32 ty = 0; ty < m_tileheight; ty++, y0 += dy0)
	{
		u16 *const pixptr = &m_pixmap.pix(y0, x0);
		u8 *const flagsptr = &m_flagsmap.pix(y0, x0);
		int xoffs = 0;
		for (u32 tx = 0; tx < m_tilewidth; tx++, xoffs += dx0)
		{
			// a callback that gave no pens gets pen 0 throughout
			u8 const pen = (pendata ? *pendata++ : 0) & pen_mask;
			u8 const map = table[pen];
			pixptr[xoffs] = u16(palette_base + pen);
			flagsptr[xoffs] = map | category;
			andmask &= map;
			ormask |= map;
		}
	}
	// Returns the bits that differ between pixels. If some pens carry the layer 0 bit and others
	// do not, the and lacks it, the or has it, and it comes back set; a tile of one kind returns
	// 0.
	return andmask ^ ormask;
}

u8 tilemap_t::tile_apply_bitmask(const u8 *maskdata, u32 x0, u32 y0, u8 category, u8 flags)
{
	int dx0, dy0;
	flipped_origin(flags, m_tilewidth, m_tileheight, x0, y0, dx0, dy0);

	u8 andmask = 0xff;
	u8 ormask = 0;
	u32 bitoffs = 0;
	for (u32 ty = 0; ty < m_tileheight; ty++, y0 += dy0)
	{
		u8 *const flagsptr = &m_flagsmap.pix(y0, x0);
		int xoffs = 0;
		for (u32 tx = 0; tx < m_tilewidth; tx++, xoffs += dx0, bitoffs++)
		{
			// The mask holds one bit per pixel, highest bit first, with no padding between rows:
			// pixel 10 is bit 5 of byte 1. A clear bit drops the layer bits that tile_draw wrote
			// and leaves the category; a set bit leaves the pixel alone.
			if (!bit_set(maskdata[bitoffs / 8], 7 - (bitoffs % 8)))
				flagsptr[xoffs] = category;
			andmask &= flagsptr[xoffs];
			ormask |= flagsptr[xoffs];
		}
	}
	return andmask ^ ormask;
}

void tilemap_t::get_info_debug(u32 col, u32 row, u8 &gfxnum, u32 &code, u32 &color)
{
	// Takes the unflipped position, so it goes through the mapper. It overwrites the record that
	// tile_update shares.
	m_tile_get_info(*this, m_tileinfo, m_mapper(col, row, m_cols, m_rows));
	gfxnum = m_tileinfo.gfxnum;
	code = m_tileinfo.code;
	gfx_element *const gfx = (m_tileinfo.decoder && gfxnum < 32) ? m_tileinfo.decoder->gfx(gfxnum) : nullptr;
	// Works the colour back from the palette base: (304 - 256) / 16 = 3. This is the colour after
	// it was wrapped in tile_data::set.
	color = (gfx && gfx->color_granularity()) ? (m_tileinfo.palette_base - gfx->color_base()) / gfx->color_granularity() : 0;
}


//**************************************************************************
//  DRAWING
//**************************************************************************

s32 tilemap_t::effective_rowscroll(int index, u32 screen_width)
{
	// On a vertically flipped layer the first band lies at the bottom, so the bands are counted
	// from the other end.
	if (m_attributes & TILEMAP_FLIPY)
		index = int(m_scrollrows) - 1 - index;
	// Unflipped, a larger scroll moves the layer left: scroll 10 on a 512 wide layer gives -10,
	// wrapped to 502, and drawing starts at 502 - 512 = -10. Flipped, it moves right: on a 320
	// wide screen 10 + 320 - 512 = -182, which puts the layer's right edge 10 pixels past the
	// screen's. The sums are in u32 so they may wrap.
	s32 const value = (m_attributes & TILEMAP_FLIPX)
			? s32(u32(m_rowscroll[index]) + screen_width - m_width - u32(m_dx_flipped))
			: s32(u32(m_dx) - u32(m_rowscroll[index]));
	return wrap_scroll(value, m_width);
}

s32 tilemap_t::effective_colscroll(int index, u32 screen_height)
{
	// Column bands swap ends with the horizontal flip, just as row bands do with the vertical one.
	if (m_attributes & TILEMAP_FLIPX)
		index = int(m_scrollcols) - 1 - index;
	s32 const value = (m_attributes & TILEMAP_FLIPY)
			? s32(u32(m_colscroll[index]) + screen_height - m_height - u32(m_dy_flipped))
			: s32(u32(m_dy) - u32(m_colscroll[index]));
	return wrap_scroll(value, m_height);
}

void tilemap_t::configure_blit_parameters(blit_parameters &blit, bitmap_ind8 &priority_bitmap, const rectangle &cliprect, u32 flags, u8 priority, u8 priority_mask)
{
	blit.priority = &priority_bitmap;
	blit.cliprect = cliprect;
	// Packs three values: priority in bits 0 to 7, its mask in bits 8 to 15 and the palette offset
	// from bit 16. Priority 1 with mask 0xff gives 0xff01 in the low half. A low half of 0xff00
	// keeps all old bits and adds none, so the drawing code skips the priority bitmap for it.
	blit.tilemap_priority_code = priority | (u32(priority_mask) << 8) | (m_palette_offset << 16);
	blit.alpha = (flags & TILEMAP_DRAW_ALPHA_FLAG) ? u8(flags >> 24) : 0xff;

	u32 layers = flags & (TILEMAP_DRAW_LAYER0 | TILEMAP_DRAW_LAYER1 | TILEMAP_DRAW_LAYER2);
	if (!layers)
		layers = TILEMAP_DRAW_LAYER0;
	// A pixel is drawn when its flags under mask equal value: its category must match and each
	// requested layer bit must be set.
	blit.mask = u8(TILEMAP_PIXEL_CATEGORY_MASK | layers);
	blit.value = u8((flags & TILEMAP_PIXEL_CATEGORY_MASK) | layers);

	if (flags & TILEMAP_DRAW_OPAQUE)
	{
		// An opaque draw drops the layer bits from the test, so transparent pixels pass too; the
		// category still has to match unless the next step drops it.
		blit.mask = TILEMAP_PIXEL_CATEGORY_MASK;
		blit.value = u8(flags & TILEMAP_PIXEL_CATEGORY_MASK);
	}
	if (flags & TILEMAP_DRAW_ALL_CATEGORIES)
	{
		blit.mask &= ~TILEMAP_PIXEL_CATEGORY_MASK;
		blit.value &= ~TILEMAP_PIXEL_CATEGORY_MASK;
	}
}

void tilemap_t::draw(screen_device &screen, bitmap_ind16 &dest, const rectangle &cliprect, u32 flags, u8 priority, u8 priority_mask)
{
	draw_common(screen, dest, cliprect, flags, priority, priority_mask);
}

void tilemap_t::draw(screen_device &screen, bitmap_rgb32 &dest, const rectangle &cliprect, u32 flags, u8 priority, u8 priority_mask)
{
	draw_common(screen, dest, cliprect, flags, priority, priority_mask);
}

void tilemap_t::draw_roz(screen_device &screen, bitmap_ind16 &dest, const rectangle &cliprect, u32 startx, u32 starty, int incxx, int incxy, int incyx, int incyy,
		bool wraparound, u32 flags, u8 priority, u8 priority_mask)
{
	draw_roz_common(screen, dest, cliprect, startx, starty, incxx, incxy, incyx, incyy, wraparound, flags, priority, priority_mask);
}

void tilemap_t::draw_roz(screen_device &screen, bitmap_rgb32 &dest, const rectangle &cliprect, u32 startx, u32 starty, int incxx, int incxy, int incyx, int incyy,
		bool wraparound, u32 flags, u8 priority, u8 priority_mask)
{
	draw_roz_common(screen, dest, cliprect, startx, starty, incxx, incxy, incyx, incyy, wraparound, flags, priority, priority_mask);
}

template <class Bitmap>
auto tilemap_t::make_writer(const blit_parameters &blit) const
{
	using writer_type = typename writer_for<Bitmap>::type;
	// The offset is taken from the packed code. The RGB writer adds it to the pen pointer once,
	// instead of for each pixel, and needs a palette; the drawing entry points ask can_draw_into
	// before they get here.
	u32 const palette_offset = blit.tilemap_priority_code >> 16;
	if constexpr (std::is_same_v<Bitmap, bitmap_ind16>)
		return writer_type{ u16(palette_offset) };
	else
		return writer_type{ m_palette->pens() + palette_offset, blit.alpha };
}

template <class Bitmap>
void tilemap_t::draw_common(screen_device &screen, Bitmap &dest, const rectangle &cliprect, u32 flags, u8 priority, u8 priority_mask)
{
	if (!m_enable || !m_width || !m_height || !can_draw_into<Bitmap>())
		return;

	blit_parameters blit;
	configure_blit_parameters(blit, screen.priority(), cliprect, flags, priority, priority_mask);
	// Must come before any instance is drawn, since draw_instance trusts the tile flags to say
	// which tiles are stale.
	refresh_if_invalid();

	rectangle const &visarea = screen.visible_area();
	// The sum of both edges, not the width, is what mirrors the screen onto itself: for a visible
	// 8 to 247 it is 256, and 256 - 1 - 8 = 247.
	u32 const xextent = u32(visarea.left() + visarea.right() + 1);
	u32 const yextent = u32(visarea.top() + visarea.bottom() + 1);
	int const width = int(m_width);
	int const height = int(m_height);

	if (m_scrollrows == 1 && m_scrollcols == 1)
	{
		int const scrollx = effective_rowscroll(0, xextent);
		int const scrolly = effective_colscroll(0, yextent);
		for (int ypos = scrolly - height; ypos <= cliprect.bottom(); ypos += height)
			for (int xpos = scrollx - width; xpos <= cliprect.right(); xpos += width)
				draw_instance(screen, dest, blit, xpos, ypos);
	}
	else if (m_scrollcols == 1)
	{
		int const rowheight = int(m_height / m_scrollrows);
		int const scrolly = effective_colscroll(0, yextent);
		for (int ypos = scrolly - height; ypos <= cliprect.bottom(); ypos += height)
		{
			int const firstrow = std::max((cliprect.top() - ypos) / rowheight, 0);
			int const lastrow = std::min((cliprect.bottom() - ypos) / rowheight, int(m_scrollrows) - 1);
			for (int currow = firstrow, nextrow; currow <= lastrow; currow = nextrow)
			{
				int const scrollx = effective_rowscroll(currow, xextent);
				// Neighbouring bands with the same scroll are drawn in one go.
				for (nextrow = currow + 1; nextrow <= lastrow; nextrow++)
					if (effective_rowscroll(nextrow, xextent) != scrollx)
						break;

				// Limits the copy to its bands: bands 2 to 4 of 8 lines at ypos -20 cover lines -4
				// to 19. It starts from the caller's clip each time, as blit.cliprect still holds
				// the previous band's.
				blit.cliprect.set(cliprect.left(), cliprect.right(), currow * rowheight + ypos, nextrow * rowheight - 1 + ypos);
				blit.cliprect &= cliprect;
				for (int xpos = scrollx - width; xpos <= cliprect.right(); xpos += width)
					draw_instance(screen, dest, blit, xpos, ypos);
			}
		}
	}
	else if (m_scrollrows == 1)
	{
		int const colwidth = int(m_width / m_scrollcols);
		int const scrollx = effective_rowscroll(0, xextent);
		for (int curcol = 0, nextcol; curcol < int(m_scrollcols); curcol = nextcol)
		{
			int const scrolly = effective_colscroll(curcol, yextent);
			for (nextcol = curcol + 1; nextcol < int(m_scrollcols); nextcol++)
				if (effective_colscroll(nextcol, yextent) != scrolly)
					break;

			for (int xpos = scrollx - width; xpos <= cliprect.right(); xpos += width)
			{
				// Column bands move with the copy, so the clip is worked out anew for each xpos.
				// Bands outside the screen give an empty clip, on which draw_instance returns.
				blit.cliprect.set(curcol * colwidth + xpos, nextcol * colwidth - 1 + xpos, cliprect.top(), cliprect.bottom());
				blit.cliprect &= cliprect;
				for (int ypos = scrolly - height; ypos <= cliprect.bottom(); ypos += height)
					draw_instance(screen, dest, blit, xpos, ypos);
			}
		}
	}
}

template <class Bitmap>
void tilemap_t::draw_instance(screen_device &screen, Bitmap &dest, const blit_parameters &blit, int xpos, int ypos)
{
	(void)screen;
	int x1 = std::max(xpos, blit.cliprect.left());
	// The right and bottom ends are exclusive from here on, hence the + 1 on the clip's inclusive
	// edges.
	int x2 = std::min(xpos + int(m_width), blit.cliprect.right() + 1);
	int y1 = std::max(ypos, blit.cliprect.top());
	int y2 = std::min(ypos + int(m_height), blit.cliprect.bottom() + 1);
	if (x1 >= x2 || y1 >= y2)
		return;
	x1 -= xpos;
	y1 -= ypos;
	x2 -= xpos;
	y2 -= ypos;

	auto const writer = make_writer<Bitmap>(blit);

	// An invalid destination bitmap is allowed: the draw then updates the priorities alone.
	bool const write_dest = dest.valid();
	bool const write_priority = (blit.tilemap_priority_code & 0xffff) != 0xff00;
	u8 const pcode = u8(blit.tilemap_priority_code);
	u8 const pmask = u8(blit.tilemap_priority_code >> 8);
	u8 const mask = blit.mask;
	u8 const value = blit.value;

	// one rectangle of a run, opaque or tested pixel by pixel
	auto const draw_run = [&] (run_state state, int xs, int xe, int ys, int ye)
	{
		int const count = xe - xs;
		if (count <= 0)
			return;
		for (int y = ys; y < ye; y++)
		{
			const u16 *const src = &m_pixmap.pix(y, xs);
			const u8 *const flags = &m_flagsmap.pix(y, xs);
			if (write_dest)
			{
				auto *const out = &dest.pix(y + ypos, xs + xpos);
				if (state == run_state::OPAQUE)
					writer.copy(out, src, count);
				else
					writer.copy_masked(out, src, flags, mask, value, count);
			}
			if (write_priority)
			{
				u8 *const pri = &blit.priority->pix(y + ypos, xs + xpos);
				// pmask picks the old priority bits that stay, and pcode is added to them. Pixels
				// that fail the test keep their priority, as they keep their colour.
				for (int i = 0; i < count; i++)
					if (state == run_state::OPAQUE || (flags[i] & mask) == value)
						pri[i] = (pri[i] & pmask) | pcode;
			}
		}
	};

	u32 const mincol = u32(x1) / m_tilewidth;
	// Rounded up, so it is one past the last tile: with 8 pixel tiles, 10 to 21 gives columns 1
	// and 2 and a maxcol of 3. The loop below still visits maxcol, as a transparent column that
	// ends the last run.
	u32 const maxcol = (u32(x2) + m_tilewidth - 1) / m_tilewidth;
	int y = y1;
	int nexty = std::min(int(m_tileheight * (u32(y1) / m_tileheight) + m_tileheight), y2);
	u8 *const tileflags = m_tileflags.data();
	const u8 *const tilecorner = m_tilecorner.data();
	while (true)
	{
		u32 const row = u32(y) / m_tileheight;
		tilemap_logical_index const rowindex = row * m_cols;
		int x_start = x1;
		run_state prev = run_state::TRANSPARENT;
		for (u32 column = mincol; column <= maxcol; column++)
		{
			run_state cur = run_state::TRANSPARENT;
			if (column != maxcol)
			{
				tilemap_logical_index const logindex = rowindex + column;
				// Stale tiles are redrawn only when they come into view. This must precede the
				// tests below, which read the flags that tile_update writes.
				if (tileflags[logindex] == TILE_FLAG_DIRTY)
					tile_update(logindex, column, row);
				// If a tested bit varies within the tile, the pixels are checked one by one. If
				// none does, the corner pixel answers for the tile: it is either copied whole or
				// skipped.
				if (tileflags[logindex] & mask)
					cur = run_state::MASKED;
				else if ((tilecorner[logindex] & mask) == value)
					cur = run_state::OPAQUE;
			}
			if (cur == prev)
				continue;

			// The clamp trims the outer tiles to the clip. At the first column it gives x1, even
			// if the tile begins further left.
			int const x_end = std::clamp(int(column * m_tilewidth), x1, x2);
			if (prev != run_state::TRANSPARENT)
				draw_run(prev, x_start, x_end, y, nexty);
			x_start = x_end;
			prev = cur;
		}
		if (nexty == y2)
			break;
		y = nexty;
		nexty = std::min(nexty + int(m_tileheight), y2);
	}
}

template <class Bitmap>
void tilemap_t::draw_roz_common(screen_device &screen, Bitmap &dest, const rectangle &cliprect, u32 startx, u32 starty,
		int incxx, int incxy, int incyx, int incyy, bool wraparound, u32 flags, u8 priority, u8 priority_mask)
{
	if (!m_enable)
		return;

	// Steps of 0x10000 are 1.0 in 16.16, so this is a plain scroll and takes the faster path
	// through draw. The scroll of band 0 is overwritten and stays that way afterwards.
	if (incxx == 0x10000 && incxy == 0 && incyx == 0 && incyy == 0x10000 && wraparound)
	{
		set_scrollx(0, s32(startx >> 16));
		set_scrolly(0, s32(starty >> 16));
		draw(screen, dest, cliprect, flags, priority, priority_mask);
		return;
	}
	if (!m_width || !m_height || !can_draw_into<Bitmap>())
		return;

	blit_parameters blit;
	configure_blit_parameters(blit, screen.priority(), cliprect, flags, priority, priority_mask);
	// The sampling can land on any tile, so the whole cache is brought up to date first instead of
	// tile by tile.
	pixmap_update();
	draw_roz_core(screen, dest, blit, startx, starty, incxx, incxy, incyx, incyy, wraparound);
}

template <class Bitmap>
void tilemap_t::draw_roz_core(screen_device &screen, Bitmap &dest, const blit_parameters &blit,
		u32 startx, u32 starty, int incxx, int incxy, int incyx, int incyy, bool wraparound)
{
	(void)screen;
	auto const writer = make_writer<Bitmap>(blit);

	bool const write_dest = dest.valid();
	bool const write_priority = (blit.tilemap_priority_code & 0xffff) != 0xff00;
	u8 const pcode = u8(blit.tilemap_priority_code);
	u8 const pmask = u8(blit.tilemap_priority_code >> 8);
	u8 const mask = blit.mask;
	u8 const value = blit.value;

	// Masking wraps a coordinate when the side is a power of two: 512 gives 0x1ff, so 515 reads
	// column 3.
	u32 const widthmask = m_width - 1;
	u32 const heightmask = m_height - 1;
	u32 const widthshifted = m_width << 16;
	u32 const heightshifted = m_height << 16;

	int sx = blit.cliprect.left();
	int sy = blit.cliprect.top();
	int const ex = blit.cliprect.right();
	int const ey = blit.cliprect.bottom();

	// Moves the source position to the clip's corner, as if it had been stepped there from screen
	// position 0, 0. Negative steps work because the u32 sums wrap.
	startx += u32(sx) * u32(incxx) + u32(sy) * u32(incyx);
	starty += u32(sx) * u32(incxy) + u32(sy) * u32(incyy);

	auto const plot = [&] (int x, int y, u32 srcx, u32 srcy)
	{
		if ((m_flagsmap.pix(srcy, srcx) & mask) != value)
			return;
		if (write_dest)
			writer.pixel(dest.pix(y, x), m_pixmap.pix(srcy, srcx));
		if (write_priority)
		{
			u8 &pri = blit.priority->pix(y, x);
			pri = (pri & pmask) | pcode;
		}
	};

	// Without rotation a screen row reads a single source row, so rows outside the source are
	// skipped whole.
	if (incxy == 0 && incyx == 0 && !wraparound)
	{
		// skip the columns left of the source
		while (startx >= widthshifted && sx <= ex)
		{
			// A position left of the source is negative, which as u32 is larger than the width:
			// -1.0 is 0xffff0000, and one step of 0x10000 brings it to 0.
			startx += incxx;
			sx++;
		}
		if (sx > ex)
			return;

		for (int y = sy; y <= ey; y++, starty += incyy)
		{
			if (starty >= heightshifted)
				continue;
			u32 cx = startx;
			for (int x = sx; x <= ex && cx < widthshifted; x++, cx += incxx)
				plot(x, y, cx >> 16, starty >> 16);
		}
		return;
	}

	for (int y = sy; y <= ey; y++, startx += incyx, starty += incyy)
	{
		u32 cx = startx;
		u32 cy = starty;
		for (int x = sx; x <= ex; x++, cx += incxx, cy += incxy)
		{
			// The masks keep a wrapped sample inside the source. Without wraparound both
			// coordinates are tested for each pixel, as under rotation a row can leave the source
			// and come back.
			if (wraparound)
				plot(x, y, (cx >> 16) & widthmask, (cy >> 16) & heightmask);
			else if (cx < widthshifted && cy < heightshifted)
				plot(x, y, cx >> 16, cy >> 16);
		}
	}
}

void tilemap_t::draw_debug(screen_device &screen, bitmap_rgb32 &dest, u32 scrollx, u32 scrolly, u32 flags)
{
	if (!m_width || !m_height || !can_draw_into<bitmap_rgb32>())
		return;

	// never written: the priority code below is the one that skips it
	bitmap_ind8 no_priority;
	blit_parameters blit;
	blit.priority = &no_priority;
	blit.cliprect = dest.cliprect();
	blit.tilemap_priority_code = 0xff00 | (m_palette_offset << 16);
	blit.alpha = (flags & TILEMAP_DRAW_ALPHA_FLAG) ? u8(flags >> 24) : 0xff;
	// Tests the category alone, as an opaque draw does, so transparent pixels show too.
	blit.mask = TILEMAP_PIXEL_CATEGORY_MASK;
	blit.value = u8(flags & TILEMAP_PIXEL_CATEGORY_MASK);
	if (flags & TILEMAP_DRAW_ALL_CATEGORIES)
		blit.mask = blit.value = 0;

	refresh_if_invalid();

	// Starts at minus the scroll, so a scroll of 10 puts the first copy at -10. The layer's own
	// scroll, offsets and bands play no part.
	for (int ypos = -int(scrolly % m_height); ypos <= blit.cliprect.bottom(); ypos += int(m_height))
		for (int xpos = -int(scrollx % m_width); xpos <= blit.cliprect.right(); xpos += int(m_width))
			draw_instance(screen, dest, blit, xpos, ypos);
}


//**************************************************************************
//  MANAGER
//**************************************************************************

tilemap_manager::tilemap_manager(running_machine &machine)
	: m_machine(machine)
{
}

tilemap_manager::~tilemap_manager()
{
	// a device's layer is its device's: unlink those, then delete the rest
	tilemap_t *plain = nullptr;
	tilemap_t **tail = &plain;
	for (tilemap_t *tmap = m_first, *next; tmap; tmap = next)
	{
		// The next layer must be read before the link is cleared. Device layers are left unlinked
		// and alive, while the others are chained in their old order.
		next = tmap->m_next;
		tmap->m_next = nullptr;
		if (tmap->m_device)
			continue;
		*tail = tmap;
		tail = &tmap->m_next;
	}
	m_first = m_last = nullptr;
	m_count = 0;
	for (tilemap_t *tmap = plain, *next; tmap; tmap = next)
	{
		next = tmap->m_next;
		delete tmap;
	}
}

// The mapper's type selects which init is called. A layer made here stays in the unique_ptr until
// init has succeeded, so a throw deletes it and nothing is listed; after the release the manager's
// list owns it. A layer passed in leaves the pointer empty.
template <typename Mapper>
tilemap_t &tilemap_manager::create_common(device_gfx_interface &decoder, tilemap_get_info_delegate &tile_get_info, Mapper &&mapper,
		u16 tilewidth, u16 tileheight, u32 cols, u32 rows, tilemap_t *allocated)
{
	std::unique_ptr<tilemap_t> made;
	if (!allocated)
	{
		made = std::make_unique<tilemap_t>(machine().root_device());
		allocated = made.get();
	}
	allocated->init(*this, decoder, tile_get_info, std::forward<Mapper>(mapper), tilewidth, tileheight, cols, rows);
	made.release();
	return append(*allocated);
}

tilemap_t &tilemap_manager::create(device_gfx_interface &decoder, tilemap_get_info_delegate tile_get_info, tilemap_mapper_delegate mapper,
		u16 tilewidth, u16 tileheight, u32 cols, u32 rows, tilemap_t *allocated)
{
	return create_common(decoder, tile_get_info, mapper, tilewidth, tileheight, cols, rows, allocated);
}

tilemap_t &tilemap_manager::create(device_gfx_interface &decoder, tilemap_get_info_delegate tile_get_info, tilemap_standard_mapper mapper,
		u16 tilewidth, u16 tileheight, u32 cols, u32 rows, tilemap_t *allocated)
{
	return create_common(decoder, tile_get_info, mapper, tilewidth, tileheight, cols, rows, allocated);
}

tilemap_t &tilemap_manager::append(tilemap_t &tmap)
{
	// listed from here on; plain layers are deleted with the list
	tmap.m_next = nullptr;
	if (m_last)
		m_last->m_next = &tmap;
	else
		m_first = &tmap;
	m_last = &tmap;
	m_count++;
	return tmap;
}

tilemap_t *tilemap_manager::find(int index) const
{
	tilemap_t *tmap = m_first;
	for (; tmap && index > 0; index--)
		tmap = tmap->m_next;
	// A negative index never enters the loop, and one past the end stops it early with index above
	// 0; both give null.
	return (index == 0) ? tmap : nullptr;
}

void tilemap_manager::set_flip_all(u32 attributes)
{
	m_flip_all = attributes;
	m_flip_all_count++;
	for (tilemap_t *tmap = m_first; tmap; tmap = tmap->m_next)
	{
		// The attributes are stored as u8, so the comparison narrows too. Layers that already have
		// this flip keep their cached tiles.
		if (tmap->m_attributes == u8(attributes))
			continue;
		tmap->m_attributes = u8(attributes);
		tmap->mappings_update();
	}
}

void tilemap_manager::mark_all_dirty()
{
	for (tilemap_t *tmap = m_first; tmap; tmap = tmap->m_next)
		tmap->mark_all_dirty();
}


//**************************************************************************
//  DEVICE
//**************************************************************************

DEFINE_DEVICE_TYPE(TILEMAP, tilemap_device, "tilemap", "Tilemap")

tilemap_device::tilemap_device(const machine_config &mconfig, const char *tag, device_t *owner, u32 clock)
	: device_t(mconfig, TILEMAP, tag, owner, clock)
	, tilemap_t(static_cast<device_t &>(*this))
	, m_gfxdecode(*this, finder_base::DUMMY_TAG)
	, m_get_info(*this)
	, m_standard_mapper(TILEMAP_STANDARD_COUNT)
	, m_mapper(*this)
	, m_bytes_per_entry(0)
	, m_tile_width(8)
	, m_tile_height(8)
	, m_num_columns(64)
	, m_num_rows(64)
	, m_transparent_pen_set(false)
	, m_transparent_pen(0)
{
}

void tilemap_device::device_start()
{
	if (m_get_info.isnull())
		throw emu_fatalerror("Tilemap device '%s' has no get info callback!", tag());
	if (m_standard_mapper == TILEMAP_STANDARD_COUNT && m_mapper.isnull())
		throw emu_fatalerror("Tilemap device '%s' has no mapper callback!", tag());
	// The layer needs the decoder's elements and palette. The check comes before anything is
	// created, so giving up here leaves no layer listed.
	if (!m_gfxdecode->started())
		throw device_missing_dependencies();

	m_get_info.resolve();
	m_mapper.resolve();

	tilemap_manager &manager = machine().tilemap();
	// TILEMAP_STANDARD_COUNT stands for no standard mapper, in which case the callback is used.
	// Passing this as the allocated layer makes the manager list the device itself instead of
	// making a new layer.
	if (m_standard_mapper == TILEMAP_STANDARD_COUNT)
		manager.create(*m_gfxdecode, m_get_info, m_mapper, m_tile_width, m_tile_height, m_num_columns, m_num_rows, this);
	else
		manager.create(*m_gfxdecode, m_get_info, m_standard_mapper, m_tile_width, m_tile_height, m_num_columns, m_num_rows, this);

	// The shared memory is optional, and the extension is looked for only when the base was found.
	if (memory_share *const share = memshare(tag()))
	{
		m_basemem.set(*share, m_bytes_per_entry);
		if (memory_share *const ext = memshare(std::string(tag()) + "_ext"))
			m_extmem.set(*ext, m_bytes_per_entry);
	}

	// Must follow create, because init_common resets the pen table to fully opaque.
	if (m_transparent_pen_set)
		tilemap_t::set_transparent_pen(m_transparent_pen);
}

void tilemap_device::write_entry(memory_array &memory, offs_t offset, u32 data, u32 mem_mask, int access_bytes)
{
	int const bpe = memory.bytes_per_entry();
	// A write without backing memory is dropped, and the division by the entry size below is kept
	// from zero.
	if (!memory.base() || bpe <= 0)
		return;
	switch (access_bytes)
	{
	case 1: memory.write8(offset, u8(data)); break;
	case 2: memory.write16(offset, u16(data), u16(mem_mask)); break;
	default: memory.write32(offset, data, mem_mask); break;
	}
	// offset counts units of the access size. A 4 byte write at offset 3 into 2 byte entries
	// starts at 12 / 2 = 6 and marks tiles 6 and 7; a single byte at offset 7 of 4 byte entries
	// marks tile 1.
	tilemap_memory_index const first = offset * u32(access_bytes) / u32(bpe);
	int const count = std::max(1, access_bytes / bpe);
	for (int i = 0; i < count; i++)
		mark_tile_dirty(first + i);
}

void tilemap_device::write8(offs_t offset, u8 data) { write_entry(m_basemem, offset, data, 0xff, 1); }
void tilemap_device::write16(offs_t offset, u16 data, u16 mem_mask) { write_entry(m_basemem, offset, data, mem_mask, 2); }
void tilemap_device::write32(offs_t offset, u32 data, u32 mem_mask) { write_entry(m_basemem, offset, data, mem_mask, 4); }
// Extension entries are numbered like the base ones, so a write here makes the same tile dirty as
// a write to the base entry of that index.
void tilemap_device::write8_ext(offs_t offset, u8 data) { write_entry(m_extmem, offset, data, 0xff, 1); }
void tilemap_device::write16_ext(offs_t offset, u16 data, u16 mem_mask) { write_entry(m_extmem, offset, data, mem_mask, 2); }
void tilemap_device::write32_ext(offs_t offset, u32 data, u32 mem_mask) { write_entry(m_extmem, offset, data, mem_mask, 4); }

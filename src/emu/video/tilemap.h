// Tile layers: a grid of equally sized tiles described on demand by the
// driver, cached as a full-size pixel map and a flags map that are refreshed
// tile by tile, drawn scrolled, rotated or whole into screen bitmaps; the
// machine's list of them, and the device form of a layer over a memory share.
#ifndef VEXO_EMU_TILEMAP_H
#define VEXO_EMU_TILEMAP_H

#include "device/devdelegate.h"
#include "device/devfind.h"
#include "device/device.h"
#include "device/digfx.h"
#include "memory/memarray.h"

#include "bitmap.h"
#include "coretypes.h"

#include <array>
#include <memory>
#include <type_traits>
#include <utility>
#include <vector>

class device_palette_interface;
class gfx_element;
class running_machine;
class screen_device;
class tilemap_manager;
class tilemap_t;

// global flip bits of a tile layer
constexpr u32 TILEMAP_FLIPX = 0x1;
constexpr u32 TILEMAP_FLIPY = 0x2;

// draw flags: the category to draw, the layers, and modifiers
constexpr u32 TILEMAP_DRAW_CATEGORY_MASK = 0x0f;
constexpr u32 TILEMAP_DRAW_LAYER0 = 0x10;
constexpr u32 TILEMAP_DRAW_LAYER1 = 0x20;
constexpr u32 TILEMAP_DRAW_LAYER2 = 0x40;
constexpr u32 TILEMAP_DRAW_OPAQUE = 0x80;
constexpr u32 TILEMAP_DRAW_ALPHA_FLAG = 0x100;
constexpr u32 TILEMAP_DRAW_ALL_CATEGORIES = 0x200;
constexpr u32 TILEMAP_DRAW_ALPHA(u32 level) { return TILEMAP_DRAW_ALPHA_FLAG | (level << 24); }
constexpr u32 TILEMAP_DRAW_CATEGORY(u32 category) { return category & TILEMAP_DRAW_CATEGORY_MASK; }

// pixel flags in the flags map
constexpr u8 TILEMAP_PIXEL_CATEGORY_MASK = 0x0f;
constexpr u8 TILEMAP_PIXEL_TRANSPARENT = 0x00;
constexpr u8 TILEMAP_PIXEL_LAYER0 = 0x10;
constexpr u8 TILEMAP_PIXEL_LAYER1 = 0x20;
constexpr u8 TILEMAP_PIXEL_LAYER2 = 0x40;

// tile flags a get-info callback sets
constexpr u8 TILE_FLIPX = 0x01;
constexpr u8 TILE_FLIPY = 0x02;
constexpr u8 TILE_FLIPXY = 0x03;
constexpr u8 TILE_FORCE_LAYER0 = TILEMAP_PIXEL_LAYER0;
constexpr u8 TILE_FORCE_LAYER1 = TILEMAP_PIXEL_LAYER1;
constexpr u8 TILE_FORCE_LAYER2 = TILEMAP_PIXEL_LAYER2;

enum tilemap_standard_mapper
{
	TILEMAP_SCAN_ROWS = 0,
	TILEMAP_SCAN_ROWS_FLIP_X,
	TILEMAP_SCAN_ROWS_FLIP_Y,
	TILEMAP_SCAN_ROWS_FLIP_XY,
	TILEMAP_SCAN_COLS,
	TILEMAP_SCAN_COLS_FLIP_X,
	TILEMAP_SCAN_COLS_FLIP_Y,
	TILEMAP_SCAN_COLS_FLIP_XY,
	TILEMAP_STANDARD_COUNT
};

using tilemap_memory_index = u32;
using tilemap_logical_index = u32;

// The one record every get-info call fills; it is never reset between tiles,
// so a field a callback leaves alone keeps the previous tile's value.
struct tile_data
{
	device_gfx_interface *decoder;
	const u8 *pen_data;     // tile width × height pens, unflipped, row after row
	const u8 *mask_data;    // optional coverage, one bit per pixel, most significant first
	u32 palette_base;
	u8 category;
	u8 group;
	u8 flags;
	u8 pen_mask;
	u8 gfxnum;              // 0xff: no element
	u32 code;

	// The pens of element code (modulo the element count) at the colour's
	// palette base.
	void set(int gfxnum, u32 code, u32 color, u8 flags);
};

using tilemap_get_info_delegate = emu::device_delegate<void (tilemap_t &, tile_data &, tilemap_memory_index)>;
using tilemap_mapper_delegate = emu::device_delegate<tilemap_memory_index (u32, u32, u32, u32)>;

class tilemap_t
{
	friend class tilemap_manager;

public:
	static constexpr u32 INVALID_LOGICAL_INDEX = 0xffffffff;
	static constexpr u8 TILE_FLAG_DIRTY = 0xff;
	static constexpr int MAX_PEN_TO_FLAGS = 256;

	explicit tilemap_t(device_t &owner);
	virtual ~tilemap_t();
	tilemap_t(const tilemap_t &) = delete;
	tilemap_t &operator=(const tilemap_t &) = delete;

	tilemap_t &init(tilemap_manager &manager, device_gfx_interface &decoder, tilemap_get_info_delegate tile_get_info, tilemap_mapper_delegate mapper,
			u16 tilewidth, u16 tileheight, u32 cols, u32 rows);
	// a value above the last standard mapper is fatal
	tilemap_t &init(tilemap_manager &manager, device_gfx_interface &decoder, tilemap_get_info_delegate tile_get_info, tilemap_standard_mapper mapper,
			u16 tilewidth, u16 tileheight, u32 cols, u32 rows);

	// the standard mappers
	tilemap_memory_index scan_rows(u32 col, u32 row, u32 num_cols, u32 num_rows);
	tilemap_memory_index scan_rows_flip_x(u32 col, u32 row, u32 num_cols, u32 num_rows);
	tilemap_memory_index scan_rows_flip_y(u32 col, u32 row, u32 num_cols, u32 num_rows);
	tilemap_memory_index scan_rows_flip_xy(u32 col, u32 row, u32 num_cols, u32 num_rows);
	tilemap_memory_index scan_cols(u32 col, u32 row, u32 num_cols, u32 num_rows);
	tilemap_memory_index scan_cols_flip_x(u32 col, u32 row, u32 num_cols, u32 num_rows);
	tilemap_memory_index scan_cols_flip_y(u32 col, u32 row, u32 num_cols, u32 num_rows);
	tilemap_memory_index scan_cols_flip_xy(u32 col, u32 row, u32 num_cols, u32 num_rows);

	// getters
	running_machine &machine() const;
	device_t *device() const { return m_device; }
	device_palette_interface *palette() const { return m_palette; }
	tilemap_t *next() const { return m_next; }
	void *user_data() const { return m_user_data; }
	u32 rows() const { return m_rows; }
	u32 cols() const { return m_cols; }
	u16 tilewidth() const { return m_tilewidth; }
	u16 tileheight() const { return m_tileheight; }
	u32 width() const { return m_width; }
	u32 height() const { return m_height; }
	bool enabled() const { return m_enable; }
	u8 flip() const { return m_attributes; }
	u32 palette_offset() const { return m_palette_offset; }
	u32 scroll_rows() const { return m_scrollrows; }
	u32 scroll_cols() const { return m_scrollcols; }
	s32 rowscroll(u32 band) const { return (band < m_scrollrows) ? m_rowscroll[band] : 0; }
	s32 colscroll(u32 band) const { return (band < m_scrollcols) ? m_colscroll[band] : 0; }
	// the caches: call pixmap_update first when reading them directly
	bitmap_ind16 &pixmap() { return m_pixmap; }
	bitmap_ind8 &flagsmap() { return m_flagsmap; }
	u8 tile_flags(tilemap_logical_index index) const { return m_tileflags[index]; }
	u8 pen_flags(int group, u32 pen) const { return m_pen_to_flags[group * MAX_PEN_TO_FLAGS + pen]; }
	tilemap_logical_index memory_to_logical(tilemap_memory_index memory) const
	{
		return (memory < m_memory_to_logical.size()) ? m_memory_to_logical[memory] : INVALID_LOGICAL_INDEX;
	}
	tilemap_memory_index logical_to_memory(tilemap_logical_index logical) const { return m_logical_to_memory[logical]; }

	// setters
	void enable(bool enable = true) { m_enable = enable; }
	void set_user_data(void *user_data) { m_user_data = user_data; }
	void set_palette_offset(u32 offset) { m_palette_offset = offset; }
	// 1 .. height bands of rows, 1 .. width bands of columns
	void set_scroll_rows(u32 scroll_rows);
	void set_scroll_cols(u32 scroll_cols);
	void set_scrollx(int which, int value) { if (u32(which) < m_scrollrows) m_rowscroll[which] = value; }
	void set_scrolly(int which, int value) { if (u32(which) < m_scrollcols) m_colscroll[which] = value; }
	void set_scrollx(int value) { set_scrollx(0, value); }
	void set_scrolly(int value) { set_scrolly(0, value); }
	void set_scrolldx(int dx, int dx_flipped) { m_dx = dx; m_dx_flipped = dx_flipped; }
	void set_scrolldy(int dy, int dy_flipped) { m_dy = dy; m_dy_flipped = dy_flipped; }
	void set_flip(u8 attributes);

	// dirtying
	void mark_tile_dirty(tilemap_memory_index memindex);
	void mark_all_dirty() { m_all_dirty = true; m_all_clean = false; }

	// pen to layer tables; each dirties the layer only when an entry changes
	void map_pens_to_layer(int group, u32 pen, u32 mask, u8 layermask);
	void map_pen_to_layer(int group, u32 pen, u8 layermask) { map_pens_to_layer(group, pen, 0xffffffff, layermask); }
	void set_transparent_pen(u32 pen);
	void set_transmask(int group, u32 fgmask, u32 bgmask);
	void configure_groups(gfx_element &gfx, u16 transcolor);

	// brings both caches up to date
	void pixmap_update();

	// drawing; the priority bitmap is the screen's
	void draw(screen_device &screen, bitmap_ind16 &dest, const rectangle &cliprect, u32 flags, u8 priority = 0, u8 priority_mask = 0xff);
	void draw(screen_device &screen, bitmap_rgb32 &dest, const rectangle &cliprect, u32 flags, u8 priority = 0, u8 priority_mask = 0xff);
	void draw_roz(screen_device &screen, bitmap_ind16 &dest, const rectangle &cliprect, u32 startx, u32 starty, int incxx, int incxy, int incyx, int incyy,
			bool wraparound, u32 flags, u8 priority = 0, u8 priority_mask = 0xff);
	void draw_roz(screen_device &screen, bitmap_rgb32 &dest, const rectangle &cliprect, u32 startx, u32 starty, int incxx, int incxy, int incyx, int incyy,
			bool wraparound, u32 flags, u8 priority = 0, u8 priority_mask = 0xff);
	// the whole layer for the graphics viewer, even while disabled
	void draw_debug(screen_device &screen, bitmap_rgb32 &dest, u32 scrollx, u32 scrolly, u32 flags = TILEMAP_DRAW_ALL_CATEGORIES);

	// the tile at an unflipped position, as the graphics viewer shows it
	void get_info_debug(u32 col, u32 row, u8 &gfxnum, u32 &code, u32 &color);

protected:
	tilemap_t &init_common(tilemap_manager &manager, device_gfx_interface &decoder, tilemap_get_info_delegate tile_get_info,
			u16 tilewidth, u16 tileheight, u32 cols, u32 rows);

private:
	// what one draw shares with every placement it draws
	struct blit_parameters
	{
		bitmap_ind8 *priority;
		rectangle cliprect;
		u32 tilemap_priority_code;
		u8 mask;
		u8 value;
		u8 alpha;
	};

	void postload();
	void mappings_create();
	void mappings_update();
	void tile_update(tilemap_logical_index logindex, u32 col, u32 row);
	u8 tile_draw(const u8 *pendata, u32 x0, u32 y0, u32 palette_base, u8 category, u8 group, u8 flags, u8 pen_mask);
	u8 tile_apply_bitmask(const u8 *maskdata, u32 x0, u32 y0, u8 category, u8 flags);
	bool gfx_elements_changed();
	// colours need the decoder's palette
	template <class Bitmap> bool can_draw_into() const { return std::is_same_v<Bitmap, bitmap_ind16> || m_palette; }
	void refresh_if_invalid();
	s32 effective_rowscroll(int index, u32 screen_width);
	s32 effective_colscroll(int index, u32 screen_height);
	void configure_blit_parameters(blit_parameters &blit, bitmap_ind8 &priority_bitmap, const rectangle &cliprect, u32 flags, u8 priority, u8 priority_mask);
	template <class Bitmap> auto make_writer(const blit_parameters &blit) const;
	template <class Bitmap> void draw_common(screen_device &screen, Bitmap &dest, const rectangle &cliprect, u32 flags, u8 priority, u8 priority_mask);
	template <class Bitmap> void draw_roz_common(screen_device &screen, Bitmap &dest, const rectangle &cliprect, u32 startx, u32 starty,
			int incxx, int incxy, int incyx, int incyy, bool wraparound, u32 flags, u8 priority, u8 priority_mask);
	template <class Bitmap> void draw_instance(screen_device &screen, Bitmap &dest, const blit_parameters &blit, int xpos, int ypos);
	template <class Bitmap> void draw_roz_core(screen_device &screen, Bitmap &dest, const blit_parameters &blit,
			u32 startx, u32 starty, int incxx, int incxy, int incyx, int incyy, bool wraparound);

	tilemap_manager *m_manager;
	device_t *m_device;
	device_palette_interface *m_palette;
	tilemap_t *m_next;
	void *m_user_data;

	u32 m_rows;
	u32 m_cols;
	u16 m_tilewidth;
	u16 m_tileheight;
	u32 m_width;
	u32 m_height;

	tilemap_mapper_delegate m_mapper;
	std::vector<tilemap_logical_index> m_memory_to_logical;
	std::vector<tilemap_memory_index> m_logical_to_memory;

	tilemap_get_info_delegate m_tile_get_info;
	tile_data m_tileinfo;

	bool m_enable;
	u8 m_attributes;
	bool m_all_dirty;
	bool m_all_clean;
	u32 m_palette_offset;
	u32 m_gfx_used;
	std::array<u32, 32> m_gfx_dirty_sequence;

	u32 m_scrollrows;
	u32 m_scrollcols;
	std::vector<s32> m_rowscroll;
	std::vector<s32> m_colscroll;
	s32 m_dx;
	s32 m_dx_flipped;
	s32 m_dy;
	s32 m_dy_flipped;

	bitmap_ind16 m_pixmap;
	bitmap_ind8 m_flagsmap;
	std::vector<u8> m_tileflags;
	// flags of each tile's top left pixel: the whole tile's, where the summary says it is uniform
	std::vector<u8> m_tilecorner;
	std::vector<u8> m_pen_to_flags;
};


// The machine's tile layers in creation order. It owns the plain layers;
// a device's layer belongs to its device and is only listed.
class tilemap_manager
{
public:
	explicit tilemap_manager(running_machine &machine);
	~tilemap_manager();
	tilemap_manager(const tilemap_manager &) = delete;
	tilemap_manager &operator=(const tilemap_manager &) = delete;

	running_machine &machine() const { return m_machine; }

	// A null allocated layer makes a plain one over the root device;
	// an allocated one without a device becomes the manager's.
	tilemap_t &create(device_gfx_interface &decoder, tilemap_get_info_delegate tile_get_info, tilemap_mapper_delegate mapper,
			u16 tilewidth, u16 tileheight, u32 cols, u32 rows, tilemap_t *allocated = nullptr);
	tilemap_t &create(device_gfx_interface &decoder, tilemap_get_info_delegate tile_get_info, tilemap_standard_mapper mapper,
			u16 tilewidth, u16 tileheight, u32 cols, u32 rows, tilemap_t *allocated = nullptr);

	void set_flip_all(u32 attributes);
	void mark_all_dirty();

	// the last flip given to all layers, and how many times one was given
	u32 flip_all() const { return m_flip_all; }
	u32 flip_all_count() const { return m_flip_all_count; }

	int count() const { return m_count; }
	tilemap_t *first() const { return m_first; }
	tilemap_t *find(int index) const;

	int alloc_instance() { return ++m_instance; }

private:
	template <typename Mapper>
	tilemap_t &create_common(device_gfx_interface &decoder, tilemap_get_info_delegate &tile_get_info, Mapper &&mapper,
			u16 tilewidth, u16 tileheight, u32 cols, u32 rows, tilemap_t *allocated);
	tilemap_t &append(tilemap_t &tmap);

	running_machine &m_machine;
	tilemap_t *m_first = nullptr;
	tilemap_t *m_last = nullptr;
	int m_count = 0;
	int m_instance = 0;
	u32 m_flip_all = 0;
	u32 m_flip_all_count = 0;
};


DECLARE_DEVICE_TYPE(TILEMAP, tilemap_device)

// A tile layer configured with the machine, over the memory share of its tag.
class tilemap_device : public device_t, public tilemap_t
{
public:
	tilemap_device(const machine_config &mconfig, const char *tag, device_t *owner, u32 clock = 0);

	using device_t::machine;
	using device_t::next;

	// configuration
	void set_gfxdecode_tag(const char *tag) { m_gfxdecode.set_tag(tag); }
	template <typename... T> void set_info_callback(T &&... args) { m_get_info.set(std::forward<T>(args)...); }
	void set_layout(tilemap_standard_mapper mapper, u32 columns, u32 rows)
	{
		m_standard_mapper = mapper;
		m_num_columns = columns;
		m_num_rows = rows;
	}
	template <typename F>
	void set_layout(F &&callback, const char *name, u32 columns, u32 rows)
	{
		m_standard_mapper = TILEMAP_STANDARD_COUNT;
		m_mapper.set(std::forward<F>(callback), name);
		m_num_columns = columns;
		m_num_rows = rows;
	}
	void set_tile_size(u16 width, u16 height) { m_tile_width = width; m_tile_height = height; }
	void set_bytes_per_entry(int bpe) { m_bytes_per_entry = bpe; }
	void set_transparent_pen(u32 pen) { m_transparent_pen_set = true; m_transparent_pen = pen; }

	memory_array &basemem() { return m_basemem; }
	memory_array &extmem() { return m_extmem; }

	// store into the tile memory and dirty the tiles the entry spans; they
	// do nothing while the memory is unbound
	void write8(offs_t offset, u8 data);
	void write16(offs_t offset, u16 data, u16 mem_mask = 0xffff);
	void write32(offs_t offset, u32 data, u32 mem_mask = 0xffffffff);
	void write8_ext(offs_t offset, u8 data);
	void write16_ext(offs_t offset, u16 data, u16 mem_mask = 0xffff);
	void write32_ext(offs_t offset, u32 data, u32 mem_mask = 0xffffffff);

protected:
	void device_start() override;

private:
	void write_entry(memory_array &memory, offs_t offset, u32 data, u32 mem_mask, int access_bytes);

	required_device<gfxdecode_device> m_gfxdecode;
	tilemap_get_info_delegate m_get_info;
	tilemap_standard_mapper m_standard_mapper;
	tilemap_mapper_delegate m_mapper;
	int m_bytes_per_entry;
	u16 m_tile_width;
	u16 m_tile_height;
	u32 m_num_columns;
	u32 m_num_rows;
	bool m_transparent_pen_set;
	u32 m_transparent_pen;
	memory_array m_basemem;
	memory_array m_extmem;
};

#endif // VEXO_EMU_TILEMAP_H

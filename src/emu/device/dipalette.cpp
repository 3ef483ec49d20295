// The palette interface: allocation, shadow tables, indirection and state.
#include "dipalette.h"

#include "emucore.h"
#include "video/drawgfx.h"

#include "osdcore.h"

#include <algorithm>

namespace {

// One entry for each 15-bit colour: red in bits 10-14, green in bits 5-9, blue in bits 0-4.
constexpr u32 SHADOW_TABLE_SIZE = 32768;

static_assert(sizeof(rgb_t) == sizeof(pen_t), "pens are read straight from the palette's colour list");

// a 5-bit component widened to 8 bits by repeating its top bits
constexpr int pal5bit(u32 bits)
{
	// The mask lets callers pass a whole colour shifted down, with higher components still
	// attached. 0x1f becomes 255 and 0x10 becomes 132.
	bits &= 0x1f;
	return int((bits << 3) | (bits >> 2));
}

constexpr pen_t make_pen(int r, int g, int b)
{
	// Alpha is always opaque; components must already lie in 0-255 or they would spill into their
	// neighbours.
	return 0xff000000U | (u32(r) << 16) | (u32(g) << 8) | u32(b);
}

} // anonymous namespace


device_palette_interface::device_palette_interface(const machine_config &mconfig, device_t &device)
	: device_interface(device, "palette")
	, m_palette(nullptr)
	, m_pens(nullptr)
	, m_shadow_table(nullptr)
	, m_shadow_group(0)
	, m_hilight_group(0)
	, m_white_pen(0)
	, m_black_pen(0)
	, m_shadow_tables{}
{
	(void)mconfig;
}

device_palette_interface::~device_palette_interface()
{
	// a device destroyed without being stopped still holds its reference
	release_palette();
}

void device_palette_interface::interface_validity_check(validity_checker &valid) const
{
	(void)valid;
	if (palette_entries() == 0)
		osd_printf_error("Palette has no entries specified\n");
}

// The order matters: the palette allocation sets the group numbers and the colour list on which
// the two table steps depend.
void device_palette_interface::interface_pre_start()
{
	u32 const numentries = palette_entries();

	allocate_palette(numentries);
	allocate_color_tables();
	allocate_shadow_tables();

	m_indirect_colors.clear();
	m_indirect_pens.clear();
	u32 const indirect = palette_indirect_entries();
	if (indirect > 0)
	{
		// These start with alpha 0, while set_indirect_color stores alpha 0xff. Even a first black
		// therefore differs from the initial value and reaches the pens.
		m_indirect_colors.assign(indirect, rgb_t(0));
		// Pens share the indirect colours cyclically: with 16 of them, pen 20 starts at colour 4.
		// The palette keeps its default colours until an indirect one is set.
		m_indirect_pens.resize(numentries);
		for (u32 pen = 0; pen < numentries; pen++)
			m_indirect_pens[pen] = u16(pen % indirect);
	}
}

void device_palette_interface::interface_post_start()
{
	// Needs the palette from pre-start. The save buffers get their full size before they are
	// registered, and pre-save and post-load index them by palette entry.
	u32 const numentries = m_palette->num_colors();
	m_save_pen.assign(numentries, 0);
	m_save_contrast.assign(numentries, 0.0f);

	device().save_item(m_save_pen, "m_save_pen");
	device().save_item(m_save_contrast, "m_save_contrast");

	if (!m_indirect_colors.empty())
	{
		// rgb_t is a single u32: its array is saved as one
		u32 *colors = reinterpret_cast<u32 *>(m_indirect_colors.data());
		device().save_pointer(colors, "m_indirect_colors", u32(m_indirect_colors.size()));
		device().save_item(m_indirect_pens, "m_indirect_pens");
	}
}

void device_palette_interface::interface_post_stop()
{
	// Clears the pointer as well, so the destructor's later call does nothing.
	release_palette();
}

void device_palette_interface::interface_pre_save()
{
	u32 const numentries = m_palette->num_colors();
	for (u32 index = 0; index < numentries; index++)
	{
		// The palette object itself is not registered for saving, so its colours and contrasts
		// pass through these buffers.
		m_save_pen[index] = u32(m_palette->entry_color(index));
		m_save_contrast[index] = m_palette->entry_contrast(index);
	}
}

void device_palette_interface::interface_post_load()
{
	u32 const numentries = m_palette->num_colors();
	for (u32 index = 0; index < numentries; index++)
	{
		// Writes the entries directly, with no lookup through the indirect tables: the saved
		// colours already include the effect of indirection.
		m_palette->entry_set_color(index, rgb_t(m_save_pen[index]));
		m_palette->entry_set_contrast(index, m_save_contrast[index]);
	}
}

void device_palette_interface::release_palette()
{
	if (!m_palette)
		return;
	// Drops this device's one reference. m_pens points into the palette's own list, so it has to
	// be cleared along with it.
	m_palette->deref();
	m_palette = nullptr;
	m_pens = nullptr;
}

void device_palette_interface::allocate_palette(u32 numentries)
{
	// a start retried after missing dependencies allocates afresh
	release_palette();
	m_shadow_group = 0;
	m_hilight_group = 0;

	// Group 0 holds the normal colours, so a group number of 0 can mean "absent". Highlights get
	// group 2 when shadows are enabled, otherwise group 1.
	u32 numgroups = 1;
	if (palette_shadows_enabled())
		m_shadow_group = int(numgroups++);
	if (palette_hilights_enabled())
		m_hilight_group = int(numgroups++);
	// The limit covers all groups together: 32,768 entries with both effects need 98,304 and
	// throw. The 64-bit product cannot wrap past the test.
	if (u64(numentries) * numgroups > MAX_COLORS)
		throw emu_fatalerror("%s(%s): Palette has more than 65536 colors.", device().shortname(), device().tag());

	m_palette = palette_t::alloc(numentries, numgroups);
	if (m_shadow_group)
		m_palette->group_set_contrast(m_shadow_group, PALETTE_DEFAULT_SHADOW_FACTOR);
	if (m_hilight_group)
		m_palette->group_set_contrast(m_hilight_group, PALETTE_DEFAULT_HIGHLIGHT_FACTOR);

	// black, red, green, yellow, blue, magenta, cyan and white in turn
	for (u32 index = 0; index < numentries; index++)
	{
		u8 const r = (index & 1) ? 0xff : 0x00;
		u8 const g = (index & 2) ? 0xff : 0x00;
		u8 const b = (index & 4) ? 0xff : 0x00;
		m_palette->entry_set_color(index, rgb_t(r, g, b));
	}

	// Fixed pen values, not palette indices; they stay the same whatever the entries are set to.
	m_white_pen = pen_t(0xffffffffU);
	m_black_pen = pen_t(0xff000000U);
}

void device_palette_interface::allocate_color_tables()
{
	// No copy is made, so this has to run again after each palette allocation.
	m_pens = reinterpret_cast<const pen_t *>(m_palette->entry_list_adjusted());
}

void device_palette_interface::allocate_shadow_tables()
{
	// Null bases mark tables that do not exist; the other shadow methods rely on that.
	for (shadow_table_entry &table : m_shadow_tables)
		table = shadow_table_entry{};
	m_shadow_array.clear();
	m_hilight_array.clear();

	if (m_shadow_group)
	{
		// One array backs two presets: 0 and 2 for shadows, 1 and 3 for highlights. Resizing it
		// later would leave the base pointers dangling.
		m_shadow_array.assign(2 * SHADOW_TABLE_SIZE, 0);
		m_shadow_tables[0].base = m_shadow_array.data();
		m_shadow_tables[2].base = m_shadow_array.data() + SHADOW_TABLE_SIZE;
		configure_rgb_shadows(0, PALETTE_DEFAULT_SHADOW_FACTOR);
	}

	if (m_hilight_group)
	{
		m_hilight_array.assign(2 * SHADOW_TABLE_SIZE, 0);
		m_shadow_tables[1].base = m_hilight_array.data();
		m_shadow_tables[3].base = m_hilight_array.data() + SHADOW_TABLE_SIZE;
		configure_rgb_shadows(1, PALETTE_DEFAULT_HIGHLIGHT_FACTOR);
	}

	// Null when shadows are disabled, even if highlights are enabled.
	m_shadow_table = m_shadow_tables[0].base;
}

void device_palette_interface::configure_rgb_shadows(int mode, float factor)
{
	pen_t *const table = m_shadow_tables[mode].base;
	if (!table)
		return;

	// single precision on purpose: 0.6 gives 153 and 1 / 0.6 gives 426
	int const ifactor = int(factor * 256.0f);
	// Full white, 255, becomes 152 at factor 153; at 426 it reaches 424 and is clamped to 255.
	auto const scale = [ifactor] (u32 bits) { return std::clamp((pal5bit(bits) * ifactor) >> 8, 0, 255); };
	for (u32 i = 0; i < SHADOW_TABLE_SIZE; i++)
		table[i] = make_pen(scale(i >> 10), scale(i >> 5), scale(i));
}

void device_palette_interface::set_shadow_mode(int mode)
{
	if ((mode < 0) || (mode >= MAX_SHADOW_PRESETS))
		return;
	// May select a null table if the preset's effect is disabled.
	m_shadow_table = m_shadow_tables[mode].base;
}

void device_palette_interface::set_shadow_factor(float factor)
{
	// Changes only the palette group's contrast; the 15-bit lookup tables keep their contents.
	if (m_shadow_group)
		m_palette->group_set_contrast(m_shadow_group, factor);
}

void device_palette_interface::set_highlight_factor(float factor)
{
	if (m_hilight_group)
		m_palette->group_set_contrast(m_hilight_group, factor);
}

void device_palette_interface::set_shadow_dRGB32(int mode, int dr, int dg, int db, bool noclip)
{
	// a palette without this table has nothing to fill
	if ((mode < 0) || (mode >= MAX_SHADOW_PRESETS) || !m_shadow_tables[mode].base)
		return;
	shadow_table_entry &stable = m_shadow_tables[mode];

	// Clamping comes before the comparison, so out-of-range requests match the stored deltas and
	// skip the refill. It also keeps the values within s16.
	dr = std::clamp(dr, -255, 255);
	dg = std::clamp(dg, -255, 255);
	db = std::clamp(db, -255, 255);
	if ((stable.delta_r == dr) && (stable.delta_g == dg) && (stable.delta_b == db) && (stable.noclip == noclip))
		return;

	stable.delta_r = s16(dr);
	stable.delta_g = s16(dg);
	stable.delta_b = s16(db);
	stable.noclip = noclip;

	auto const adjust = [noclip] (u32 bits, int delta)
	{
		int const sum = pal5bit(bits) + delta;
		// With component 255 and delta 10, noclip wraps 265 to 9, while clipping gives 255.
		return noclip ? (sum & 0xff) : std::clamp(sum, 0, 255);
	};
	for (u32 i = 0; i < SHADOW_TABLE_SIZE; i++)
		stable.base[i] = make_pen(adjust(i >> 10, dr), adjust(i >> 5, dg), adjust(i, db));
}

void device_palette_interface::set_indirect_color(int index, rgb_t color)
{
	// Alpha is forced opaque before the comparison, so colours differing only in alpha count as
	// equal.
	color = rgb_t(0xff, color.r(), color.g(), color.b());
	if (u32(m_indirect_colors[index]) == u32(color))
		return;

	m_indirect_colors[index] = color;
	u32 const numentries = u32(m_indirect_pens.size());
	for (u32 pen = 0; pen < numentries; pen++)
	{
		// Scans all pens, since several may share one indirect colour. The index is not
		// range-checked.
		if (m_indirect_pens[pen] == index)
			m_palette->entry_set_color(pen, color);
	}
}

void device_palette_interface::set_pen_indirect(pen_t pen, u16 index)
{
	// Both indices must be in range, and the palette needs indirection: without it these vectors
	// are empty.
	m_indirect_pens[pen] = index;
	m_palette->entry_set_color(pen, m_indirect_colors[index]);
}

u32 device_palette_interface::transpen_mask(gfx_element &gfx, u32 color, u16 transcolor) const
{
	// a set without colour codes has only its first one
	u64 const code = gfx.color_count() ? (color % gfx.color_count()) : 0;
	// With base 16, granularity 4 and code 2, the first pen is entry 24.
	u64 const entry = u64(gfx.color_base()) + code * gfx.color_granularity();
	u64 const available = m_indirect_pens.size();
	// Also taken without indirection, when the pen list is empty; it keeps the subtraction below
	// from wrapping.
	if (entry >= available)
		return 0;

	// Stops at the end of the pen list and at 32, because shifting a u32 by 32 is undefined.
	u64 const count = std::min<u64>({ gfx.color_depth(), available - entry, 32 });
	u32 mask = 0;
	for (u32 i = 0; i < count; i++)
	{
		if (m_indirect_pens[entry + i] == transcolor)
			mask |= u32(1) << i;
	}
	return mask;
}

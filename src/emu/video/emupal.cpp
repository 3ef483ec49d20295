/*
 * Fills a colour table from two sources: an initialisation routine run at device start, and
 * palette RAM decoded whenever it is written. The constructors and setters just record choices;
 * device_start() then resolves the routine, attaches the RAM shares, applies the width and byte
 * order overrides and runs the routine last. From then on the write handlers go through
 * write_ram(), which stores the data and has update_for_write() read the touched entries back,
 * convert them with m_raw_to_rgb and set pen or indirect colours. In a split palette the main
 * share holds the low half of each entry and the second share the high half, so a write to either
 * one recombines both.
 */
#include "emupal.h"

#include "emucore.h"

DEFINE_DEVICE_TYPE(PALETTE, palette_device, "palette", "palette")

palette_device::palette_device(const machine_config &mconfig, const char *tag, device_t *owner, u32 clock)
	: device_t(mconfig, PALETTE, tag, owner, clock)
	, device_palette_interface(mconfig, *this)
	, m_entries(0)
	, m_indirect_entries(0)
	, m_enable_shadows(false)
	, m_enable_hilights(false)
	, m_membits(0)
	, m_membits_supplied(false)
	, m_endianness(ENDIANNESS_LITTLE)
	, m_endianness_supplied(false)
	, m_prom_region(*this)
	, m_init(*this)
{
}

palette_device::palette_device(const machine_config &mconfig, const char *tag, device_t *owner, init_delegate &&init, u32 entries, u32 indirect)
	: palette_device(mconfig, tag, owner, 0)
{
	// init has a name and so counts as an lvalue here; without the move it would be copied.
	m_init = std::move(init);
	m_entries = entries;
	m_indirect_entries = indirect;
}

// Records the routine and its entry count together. A later set_entries() or set_format() replaces
// the count but not the routine, and the fixed-size routines still set the number of pens they
// were written for.
void palette_device::set_stock_init(void (palette_device::*routine)(palette_device &), const char *name, u32 entries)
{
	m_init.set(routine, name);
	m_entries = entries;
}

palette_device::palette_device(const machine_config &mconfig, const char *tag, device_t *owner, black_t, u32 entries)
	: palette_device(mconfig, tag, owner, 0)
{
	// The one stock routine here with a free size: it reads entries() when it runs, so a count
	// configured after construction is honoured.
	set_stock_init(&palette_device::palette_init_all_black, "palette_device::palette_init_all_black", entries);
}

// Builds one constructor per tag type. The routine name is used twice, as a member pointer and,
// through #Routine, as the text that names the delegate, so the two cannot drift apart.
#define VEXO_STOCK_PALETTE(Tag, Routine, Entries) \
	palette_device::palette_device(const machine_config &mconfig, const char *tag, device_t *owner, Tag) \
		: palette_device(mconfig, tag, owner, 0) \
	{ \
		set_stock_init(&palette_device::Routine, "palette_device::" #Routine, Entries); \
	}

// Each count has to match the pens its routine sets: 8 is every 3-bit index, 32768 every 15-bit
// value and 65536 every 16-bit value.
VEXO_STOCK_PALETTE(mono_t, palette_init_monochrome, 2)
VEXO_STOCK_PALETTE(mono_inv_t, palette_init_monochrome_inverted, 2)
VEXO_STOCK_PALETTE(mono_hi_t, palette_init_monochrome_highlight, 3)
VEXO_STOCK_PALETTE(rgb_3b_t, palette_init_3bit_rgb, 8)
VEXO_STOCK_PALETTE(rbg_3b_t, palette_init_3bit_rbg, 8)
VEXO_STOCK_PALETTE(grb_3b_t, palette_init_3bit_grb, 8)
VEXO_STOCK_PALETTE(gbr_3b_t, palette_init_3bit_gbr, 8)
VEXO_STOCK_PALETTE(brg_3b_t, palette_init_3bit_brg, 8)
VEXO_STOCK_PALETTE(bgr_3b_t, palette_init_3bit_bgr, 8)
VEXO_STOCK_PALETTE(rgb_555_t, palette_init_rgb_555, 32768)
VEXO_STOCK_PALETTE(grb_555_t, palette_init_grb_555, 32768)
VEXO_STOCK_PALETTE(bgr_555_t, palette_init_bgr_555, 32768)
VEXO_STOCK_PALETTE(rgb_565_t, palette_init_rgb_565, 65536)
VEXO_STOCK_PALETTE(bgr_565_t, palette_init_bgr_565, 65536)

#undef VEXO_STOCK_PALETTE

palette_device &palette_device::set_format(int bytes_per_entry, raw_to_rgb_converter::raw_to_rgb_func decoder, u32 entries)
{
	// The entry size given here is checked in device_start(), and there only if a memory share
	// exists.
	m_raw_to_rgb = raw_to_rgb_converter(bytes_per_entry, decoder);
	m_entries = entries;
	return *this;
}


//**************************************************************************
//  START
//**************************************************************************

void palette_device::device_start()
{
	// Must come before the call at the end of this method, which needs a resolved delegate.
	m_init.resolve();

	// Having no share is a valid setup: the RAM views stay unset, the handlers find no base
	// address, and colours come from the routine or from direct calls. A second share without the
	// first is not even looked up.
	memory_share *const share = memshare(tag());
	if (share)
	{
		memory_share *const share_ext = memshare(std::string(tag()) + "_ext");
		int const bytes_per_entry = m_raw_to_rgb.bytes_per_entry();
		// update_for_write() divides by the entry size, so a missing format has to stop the start
		// here.
		if (bytes_per_entry <= 0)
			throw emu_fatalerror("palette_device(%s): Palette has memory share but no format specified", tag());

		if (!share_ext)
		{
			m_paletteram.set(*share, bytes_per_entry);
		}
		else
		{
			// halving a 1-byte entry would leave entries of no bytes at all
			if (bytes_per_entry < 2)
				throw emu_fatalerror("palette_device(%s): Split palette needs a format of at least 2 bytes per entry", tag());
			// Each view gets half of every entry. With a 2-byte format, entry 5 is byte 5 of both
			// shares, which is why one index serves both views.
			m_paletteram.set(*share, bytes_per_entry / 2);
			m_paletteram_ext.set(*share_ext, bytes_per_entry / 2);
		}

		if (m_membits_supplied)
		{
			// The override may only narrow the share's own width: 8 is accepted on a 16-bit share,
			// 16 is refused.
			if (m_membits >= share->bitwidth())
				throw emu_fatalerror("palette_device(%s): Improper use of MCFG_PALETTE_MEMBITS", tag());
			// Has to precede the byte order check below, which reads the width back through
			// membits().
			m_paletteram.set_membits(m_membits);
			if (share_ext)
				m_paletteram_ext.set_membits(m_membits);
		}

		if (m_endianness_supplied)
		{
			// Byte order has a meaning only when an entry spans several units of one share. A
			// 2-byte entry in 8-bit units passes, since 1 is less than 2; in 16-bit units, or
			// split over two shares, it is refused.
			if (share_ext || (m_paletteram.membits() / 8) >= bytes_per_entry)
				throw emu_fatalerror("palette_device(%s): Improper use of MCFG_PALETTE_ENDIANNESS", tag());
			m_paletteram.set_endianness(m_endianness);
		}
	}

	// Runs last so that the routine finds format and RAM in place. What the RAM already holds is
	// not decoded here; its entries reach the colour table when they are written.
	if (!m_init.isnull())
		m_init(*this);
}


//**************************************************************************
//  PALETTE RAM
//**************************************************************************

void palette_device::update_for_write(offs_t byte_offset, int bytes_modified, bool indirect)
{
	// This is the size within one view, so half the format's size in a split palette. Both views
	// share it, which lets byte offsets into either be divided the same way.
	int const bpe = m_paletteram.bytes_per_entry();
	u32 const first = byte_offset / u32(bpe);
	// Rounds up so that a write smaller than an entry still refreshes it: 1 byte with 2-byte
	// entries gives 1. A 4-byte write at byte 12 with 2-byte entries gives first 6 and count 2, so
	// entries 6 and 7.
	int const count = (bytes_modified + bpe - 1) / bpe;
	bool const split = m_paletteram_ext.base() != nullptr;
	// RAM may run past the table it feeds; what lies beyond decodes to nothing
	u32 const limit = indirect ? indirect_entries() : entries();
	for (int i = 0; i < count; ++i)
	{
		u32 const index = first + u32(i);
		if (index >= limit)
			break;
		// Reads the whole entry back from RAM, so bytes this write did not touch take part in the
		// colour.
		u32 raw = m_paletteram.read(int(index));
		// With one byte in each half, 0x1f in the main share and 0x7c in the second give 0x7c1f.
		if (split)
			raw |= m_paletteram_ext.read(int(index)) << (8 * bpe);
		rgb_t const color = m_raw_to_rgb(raw);
		if (indirect)
			set_indirect_color(int(index), color);
		else
			set_pen_color(index, color);
	}
}

// Offsets count units of the handler's own width here and in the handlers below: bytes for the
// 8-bit ones, words for the 16-bit ones.
u8 palette_device::read8(offs_t offset)
{
	return m_paletteram.base() ? m_paletteram.read8(offset) : 0;
}

u16 palette_device::read16(offs_t offset)
{
	return m_paletteram.base() ? m_paletteram.read16(offset) : 0;
}

u32 palette_device::read32(offs_t offset)
{
	return m_paletteram.base() ? m_paletteram.read32(offset) : 0;
}

u8 palette_device::read8_ext(offs_t offset)
{
	return m_paletteram_ext.base() ? m_paletteram_ext.read8(offset) : 0;
}

u16 palette_device::read16_ext(offs_t offset)
{
	return m_paletteram_ext.base() ? m_paletteram_ext.read16(offset) : 0;
}

// a store into one of the RAM views, then the entries it touched
template <typename Store>
void palette_device::write_ram(memory_array &ram, offs_t byte_offset, int bytes, bool indirect, Store &&store)
{
	// Also protects update_for_write(), which takes its entry size from the main view. The second
	// view is attached only together with the main one, so a base here means that size is set.
	if (!ram.base())
		return;
	// The store must come first, because the update decodes what it reads back from RAM.
	store(ram);
	update_for_write(byte_offset, bytes, indirect);
}

void palette_device::write8(offs_t offset, u8 data)
{
	write_ram(m_paletteram, offset, 1, false, [&] (memory_array &ram) { ram.write8(offset, data); });
}

void palette_device::write16(offs_t offset, u16 data, u16 mem_mask)
{
	// The word index becomes a byte offset for the update. Bytes left alone by mem_mask are still
	// decoded again, from their old contents.
	write_ram(m_paletteram, offset * 2, 2, false, [&] (memory_array &ram) { ram.write16(offset, data, mem_mask); });
}

void palette_device::write32(offs_t offset, u32 data, u32 mem_mask)
{
	// Offset 5 is byte 20, so with 2-byte entries this refreshes entries 10 and 11.
	write_ram(m_paletteram, offset * 4, 4, false, [&] (memory_array &ram) { ram.write32(offset, data, mem_mask); });
}

void palette_device::write8_ext(offs_t offset, u8 data)
{
	// The offset into the second share selects the same entry as in the main share, and the update
	// merges both halves before converting.
	write_ram(m_paletteram_ext, offset, 1, false, [&] (memory_array &ram) { ram.write8(offset, data); });
}

void palette_device::write16_ext(offs_t offset, u16 data, u16 mem_mask)
{
	write_ram(m_paletteram_ext, offset * 2, 2, false, [&] (memory_array &ram) { ram.write16(offset, data, mem_mask); });
}

void palette_device::write_indirect(offs_t offset, u8 data)
{
	// Same RAM as write8(), but the decoded colour goes to the indirect table and the limit is the
	// indirect entry count.
	write_ram(m_paletteram, offset, 1, true, [&] (memory_array &ram) { ram.write8(offset, data); });
}

void palette_device::write_indirect_ext(offs_t offset, u8 data)
{
	write_ram(m_paletteram_ext, offset, 1, true, [&] (memory_array &ram) { ram.write8(offset, data); });
}


//**************************************************************************
//  STOCK INITIALISATION
//**************************************************************************

namespace {

constexpr rgb_t BLACK_COLOR(0xff000000);
constexpr rgb_t WHITE_COLOR(0xffffffff);

// The values index the channels arrays below, which are handed to rgb_t in the order red, green,
// blue.
enum rgb_channel { RED, GREEN, BLUE };

// index bit 0 lights the first channel, bit 1 the second, bit 2 the third
void init_3bit(palette_device &palette, rgb_channel first, rgb_channel second, rgb_channel third)
{
	for (int i = 0; i < 8; ++i)
	{
		// Index 5 lights the first and third channels: red and blue when called as RED, GREEN,
		// BLUE, but red and green when called as RED, BLUE, GREEN.
		u8 channels[3] = { 0, 0, 0 };
		channels[first] = (i & 1) ? 0xff : 0;
		channels[second] = (i & 2) ? 0xff : 0;
		channels[third] = (i & 4) ? 0xff : 0;
		palette.set_pen_color(i, rgb_t(channels[RED], channels[GREEN], channels[BLUE]));
	}
}

// bits 14-10, 9-5 and 4-0 name the channels given, in that order
void init_555(palette_device &palette, rgb_channel high, rgb_channel middle, rgb_channel low)
{
	for (int i = 0; i < 0x8000; ++i)
	{
		// Left uninitialised, so the three arguments must be different channels; a repeated one
		// would leave a slot unset.
		u8 channels[3];
		// The shifts do not mask off the higher fields, so palexpand<5> has to look at the low
		// five bits alone. For 0x7c00 the high field is 31 and the other two are 0.
		channels[high] = palexpand<5>(i >> 10);
		channels[middle] = palexpand<5>(i >> 5);
		channels[low] = palexpand<5>(i);
		palette.set_pen_color(i, rgb_t(channels[RED], channels[GREEN], channels[BLUE]));
	}
}

// bits 15-11 and 4-0 the outer channels, 10-5 the six green bits
void init_565(palette_device &palette, rgb_channel high, rgb_channel low)
{
	for (int i = 0; i < 0x10000; ++i)
	{
		// high and low must be red and blue in either order, as green is filled from the middle
		// field. For 0x07e0 only green is non-zero.
		u8 channels[3];
		channels[high] = palexpand<5>(i >> 11);
		channels[GREEN] = palexpand<6>(i >> 5);
		channels[low] = palexpand<5>(i);
		palette.set_pen_color(i, rgb_t(channels[RED], channels[GREEN], channels[BLUE]));
	}
}

} // anonymous namespace

void palette_device::palette_init_all_black(palette_device &palette)
{
	for (u32 i = 0; i < palette.entries(); ++i)
		palette.set_pen_color(i, BLACK_COLOR);
}

void palette_device::palette_init_monochrome(palette_device &palette)
{
	palette.set_pen_color(0, BLACK_COLOR);
	palette.set_pen_color(1, WHITE_COLOR);
}

void palette_device::palette_init_monochrome_inverted(palette_device &palette)
{
	palette.set_pen_color(0, WHITE_COLOR);
	palette.set_pen_color(1, BLACK_COLOR);
}

void palette_device::palette_init_monochrome_highlight(palette_device &palette)
{
	palette.set_pen_color(0, BLACK_COLOR);
	// Pen 1 is the normal lit level, a light grey, which leaves full white for the highlight in
	// pen 2.
	palette.set_pen_color(1, rgb_t(0xffc0c0c0));
	palette.set_pen_color(2, WHITE_COLOR);
}

// The channels are passed from index bit 0 upwards here, but from the top bits down in the 555 and
// 565 routines: red is bit 0 in 3bit_rgb and bits 14-10 in rgb_555.
void palette_device::palette_init_3bit_rgb(palette_device &palette) { init_3bit(palette, RED, GREEN, BLUE); }
void palette_device::palette_init_3bit_rbg(palette_device &palette) { init_3bit(palette, RED, BLUE, GREEN); }
void palette_device::palette_init_3bit_grb(palette_device &palette) { init_3bit(palette, GREEN, RED, BLUE); }
void palette_device::palette_init_3bit_gbr(palette_device &palette) { init_3bit(palette, GREEN, BLUE, RED); }
void palette_device::palette_init_3bit_brg(palette_device &palette) { init_3bit(palette, BLUE, RED, GREEN); }
void palette_device::palette_init_3bit_bgr(palette_device &palette) { init_3bit(palette, BLUE, GREEN, RED); }
void palette_device::palette_init_rgb_555(palette_device &palette) { init_555(palette, RED, GREEN, BLUE); }
void palette_device::palette_init_grb_555(palette_device &palette) { init_555(palette, GREEN, RED, BLUE); }
void palette_device::palette_init_bgr_555(palette_device &palette) { init_555(palette, BLUE, GREEN, RED); }
void palette_device::palette_init_rgb_565(palette_device &palette) { init_565(palette, RED, BLUE); }
void palette_device::palette_init_bgr_565(palette_device &palette) { init_565(palette, BLUE, RED); }

// The PROM comes from this device's region finder while the colours go into the palette passed in,
// so the region must be set on the device whose member is called.
void palette_device::palette_init_rgb_444_proms(palette_device &palette)
{
	if (!m_prom_region.found())
		throw emu_fatalerror("Unable to find color PROM region '%s'.", m_prom_region.finder_tag());

	u32 const entries = palette.entries();
	memory_region &region = *m_prom_region.target();
	// Computed in 64 bits so that a large entry count cannot wrap and slip past the test. 256
	// entries need 768 bytes; a larger region is accepted and the rest ignored.
	if (u64(region.bytes()) < 3 * u64(entries))
		throw emu_fatalerror("palette_device(%s): Color PROM region '%s' holds %u bytes, %u needed", tag(), m_prom_region.finder_tag(), region.bytes(), u32(3 * u64(entries)));

	auto const weigh = [] (u8 bits) -> u8
	{
		// The four weights add up to 0xff, so 0x0f gives full intensity; 0x05 gives 0x0e + 0x43 =
		// 0x51. The upper four bits of the PROM byte are ignored.
		return u8(0x0e * (bits & 1) + 0x1f * ((bits >> 1) & 1) + 0x43 * ((bits >> 2) & 1) + 0x8f * ((bits >> 3) & 1));
	};
	u8 const *const prom = region.base();
	// The channels lie in consecutive planes, not interleaved: with 256 entries, pen 2 takes bytes
	// 2, 258 and 514.
	for (u32 i = 0; i < entries; ++i)
		palette.set_pen_color(i, rgb_t(weigh(prom[i]), weigh(prom[i + entries]), weigh(prom[i + 2 * entries])));
}

// The stock palette device: a colour table with ready-made initial contents,
// and palette RAM (a share named like the device, optionally split over a
// second share with "_ext") that is decoded through a raw colour format each
// time it is written.
#ifndef VEXO_EMU_EMUPAL_H
#define VEXO_EMU_EMUPAL_H

#include "device/devdelegate.h"
#include "device/devfind.h"
#include "device/device.h"
#include "device/dipalette.h"
#include "memory/memarray.h"
#include "rawcolor.h"

#include "coretypes.h"

DECLARE_DEVICE_TYPE(PALETTE, palette_device)

class palette_device : public device_t, public device_palette_interface
{
public:
	using init_delegate = emu::device_delegate<void (palette_device &)>;

	// stock initial contents, chosen by the constructor
	struct black_t { };
	// Empty types whose one job is to select a constructor overload. Unlike black_t, the tags from
	// here on also fix the number of entries.
	struct mono_t { };
	struct mono_inv_t { };
	struct mono_hi_t { };
	// In the 3-bit tags the letters name the channels from index bit 0 upwards.
	struct rgb_3b_t { };
	struct rbg_3b_t { };
	struct grb_3b_t { };
	struct gbr_3b_t { };
	struct brg_3b_t { };
	struct bgr_3b_t { };
	// In the 15- and 16-bit tags the letters run from the top bits down, the reverse of the 3-bit
	// ones.
	struct rgb_555_t { };
	struct grb_555_t { };
	struct bgr_555_t { };
	using rgb_565_t = ::rgb_565_t;
	using bgr_565_t = ::bgr_565_t;

	// Leaves the table with no entries, no routine and no format; the setters below supply what is
	// needed before the device starts.
	palette_device(const machine_config &mconfig, const char *tag, device_t *owner, u32 clock = 0);
	// The counts may stay 0 here and be supplied later by set_format(), set_entries() or
	// set_indirect_entries().
	palette_device(const machine_config &mconfig, const char *tag, device_t *owner, init_delegate &&init, u32 entries = 0U, u32 indirect = 0U);
	palette_device(const machine_config &mconfig, const char *tag, device_t *owner, black_t, u32 entries = 0U);
	palette_device(const machine_config &mconfig, const char *tag, device_t *owner, mono_t);
	palette_device(const machine_config &mconfig, const char *tag, device_t *owner, mono_inv_t);
	palette_device(const machine_config &mconfig, const char *tag, device_t *owner, mono_hi_t);
	palette_device(const machine_config &mconfig, const char *tag, device_t *owner, rgb_3b_t);
	palette_device(const machine_config &mconfig, const char *tag, device_t *owner, rbg_3b_t);
	palette_device(const machine_config &mconfig, const char *tag, device_t *owner, grb_3b_t);
	palette_device(const machine_config &mconfig, const char *tag, device_t *owner, gbr_3b_t);
	palette_device(const machine_config &mconfig, const char *tag, device_t *owner, brg_3b_t);
	palette_device(const machine_config &mconfig, const char *tag, device_t *owner, bgr_3b_t);
	palette_device(const machine_config &mconfig, const char *tag, device_t *owner, rgb_555_t);
	palette_device(const machine_config &mconfig, const char *tag, device_t *owner, grb_555_t);
	palette_device(const machine_config &mconfig, const char *tag, device_t *owner, bgr_555_t);
	palette_device(const machine_config &mconfig, const char *tag, device_t *owner, rgb_565_t);
	palette_device(const machine_config &mconfig, const char *tag, device_t *owner, bgr_565_t);

	// configuration
	palette_device &set_format(int bytes_per_entry, raw_to_rgb_converter::raw_to_rgb_func decoder, u32 entries);
	// Takes part in overload resolution only for types with a static converter(). The argument's
	// value is unused; its type alone picks the format.
	template <typename Format>
		requires requires { Format::converter(); }
	palette_device &set_format(Format, u32 entries)
	{
		m_raw_to_rgb = Format::converter();
		m_entries = entries;
		return *this;
	}
	// The setters that give a count overwrite one another, so the last call before the start
	// decides. Each returns the device so that calls can be chained.
	palette_device &set_entries(u32 entries) { m_entries = entries; return *this; }
	palette_device &set_indirect_entries(u32 entries) { m_indirect_entries = entries; return *this; }
	palette_device &enable_shadows() { m_enable_shadows = true; return *this; }
	palette_device &enable_hilights() { m_enable_hilights = true; return *this; }
	// Takes effect in device_start(), and only if the device has a memory share. The width must be
	// smaller than the share's own or the start fails.
	palette_device &set_membits(int membits) { m_membits = membits; m_membits_supplied = true; return *this; }
	// Accepted only for an unsplit palette whose entries are wider than one memory unit;
	// device_start() throws otherwise.
	palette_device &set_endianness(endianness_t endianness) { m_endianness = endianness; m_endianness_supplied = true; return *this; }
	// Needed by palette_init_rgb_444_proms(), which throws if the region is not found.
	palette_device &set_prom_region(const char *region) { m_prom_region.set_tag(region); return *this; }
	// Replaces whatever routine the constructor chose but leaves the entry count as it was.
	template <typename Function>
	palette_device &set_init(Function &&function, const char *name) { m_init.set(std::forward<Function>(function), name); return *this; }

	const raw_to_rgb_converter &raw_format() const { return m_raw_to_rgb; }
	const memory_array &basemem() const { return m_paletteram; }
	// Has no base address unless the palette is split over two shares.
	const memory_array &extmem() const { return m_paletteram_ext; }

	// palette RAM handlers; without a share they read 0 and ignore writes
	u8 read8(offs_t offset);
	// The offset counts 16-bit words, so offset 3 starts at byte 6; read32() counts 32-bit words
	// in the same way.
	u16 read16(offs_t offset);
	u32 read32(offs_t offset);
	u8 read8_ext(offs_t offset);
	u16 read16_ext(offs_t offset);
	void write8(offs_t offset, u8 data);
	// mem_mask limits which bits are stored; the default stores the full word. The entries touched
	// are converted again before the call returns.
	void write16(offs_t offset, u16 data, u16 mem_mask = 0xffff);
	void write32(offs_t offset, u32 data, u32 mem_mask = 0xffffffff);
	// Writes the high half of entries in a split palette. Each write updates the colour at once,
	// so a change to both halves passes through an intermediate colour.
	void write8_ext(offs_t offset, u8 data);
	void write16_ext(offs_t offset, u16 data, u16 mem_mask = 0xffff);
	// For palettes whose RAM feeds the indirect colours instead of the pens.
	void write_indirect(offs_t offset, u8 data);
	void write_indirect_ext(offs_t offset, u8 data);

	// the stock initialisation routines
	void palette_init_all_black(palette_device &palette);
	// This routine and those after it, down to the 565 pair, set a fixed number of pens without
	// consulting entries(), so the configured count should not be smaller.
	void palette_init_monochrome(palette_device &palette);
	void palette_init_monochrome_inverted(palette_device &palette);
	void palette_init_monochrome_highlight(palette_device &palette);
	void palette_init_3bit_rgb(palette_device &palette);
	void palette_init_3bit_rbg(palette_device &palette);
	void palette_init_3bit_grb(palette_device &palette);
	void palette_init_3bit_gbr(palette_device &palette);
	void palette_init_3bit_brg(palette_device &palette);
	void palette_init_3bit_bgr(palette_device &palette);
	void palette_init_rgb_555(palette_device &palette);
	void palette_init_grb_555(palette_device &palette);
	void palette_init_bgr_555(palette_device &palette);
	void palette_init_rgb_565(palette_device &palette);
	void palette_init_bgr_565(palette_device &palette);
	// three PROMs of entries() bytes each, red first, weighted 0x0e/0x1f/0x43/0x8f
	void palette_init_rgb_444_proms(palette_device &palette);

protected:
	void device_start() override;

	// These four hand the configured values to the palette interface, which has no copy of its own
	// set from here.
	u32 palette_entries() const override { return m_entries; }
	u32 palette_indirect_entries() const override { return m_indirect_entries; }
	bool palette_shadows_enabled() const override { return m_enable_shadows; }
	bool palette_hilights_enabled() const override { return m_enable_hilights; }

private:
	// The routine is a member function that also takes a palette: it is called on one device and
	// fills the one passed in.
	void set_stock_init(void (palette_device::*routine)(palette_device &), const char *name, u32 entries);
	// byte_offset and bytes_modified are in bytes of a single share, not in entries; handlers with
	// wider units scale them first.
	void update_for_write(offs_t byte_offset, int bytes_modified, bool indirect = false);
	template <typename Store>
	void write_ram(memory_array &ram, offs_t byte_offset, int bytes, bool indirect, Store &&store);

	u32 m_entries;
	u32 m_indirect_entries;
	bool m_enable_shadows;
	bool m_enable_hilights;
	// Meaningful only while m_membits_supplied is true; the flag tells an explicit setting from
	// the initial 0. The endianness pair below works the same way.
	int m_membits;
	bool m_membits_supplied;
	endianness_t m_endianness;
	bool m_endianness_supplied;
	// Optional because only the PROM routine uses it; a device without PROMs starts normally.
	optional_memory_region m_prom_region;
	init_delegate m_init;
	// Until a format is set, device_start() expects an entry size of 0 or less from it and treats
	// that as no format.
	raw_to_rgb_converter m_raw_to_rgb;
	// Holds whole entries, or the low half of each one in a split palette.
	memory_array m_paletteram;
	// Holds the high halves. Its base address doubles as the sign that the palette is split, so it
	// must stay unset otherwise.
	memory_array m_paletteram_ext;
};

#endif // VEXO_EMU_EMUPAL_H

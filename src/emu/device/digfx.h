// The graphics interface: devices that decode tiles and sprites from ROM
// regions or shared memory into graphics element sets, each bound to a
// palette.
#ifndef VEXO_EMU_DIGFX_H
#define VEXO_EMU_DIGFX_H

#include "devfind.h"
#include "device.h"
#include "dipalette.h"

#include "coretypes.h"

#include <memory>

class gfx_element;

constexpr int MAX_GFX_ELEMENTS = 32;
constexpr u16 MAX_GFX_PLANES = 8;
constexpr u16 MAX_GFX_SIZE = 32;

// An offset or count with bit 31 set is num / den of the source length; the
// low 23 bits are added as a bit offset.
constexpr u32 RGN_FRAC(u32 num, u32 den)
{
	return 0x80000000U | ((num & 0x0fU) << 27) | ((den & 0x0fU) << 23);
}

// in the first plane offset: the source holds pixels as they are
constexpr u32 GFX_LAYOUT_RAW = 0x12345678;

// decode entry flags; bits 0-7 hold the x scale - 1, bits 8-15 the y scale - 1
constexpr u32 GFXDECODE_FLAG_RAM = 0x00010000;      // the tag names a memory share
constexpr u32 GFXDECODE_FLAG_DEVICE = 0x00020000;   // the tag is relative to the device, not its owner
constexpr u32 GFXDECODE_FLAG_REVERSE = 0x00040000;  // bits within each byte in reverse order

struct gfx_layout
{
	// offsets past the fixed arrays come from the extended tables
	u32 xoffs(int x) const { return extended_xoffset ? extended_xoffset[x] : xoffset[x]; }
	u32 yoffs(int y) const { return extended_yoffset ? extended_yoffset[y] : yoffset[y]; }

	u16 width;                      // in pixels
	u16 height;                     // in pixels
	u32 count;                      // number of elements, or a region fraction
	u16 planes;                     // bits per pixel
	u32 plane_offset[MAX_GFX_PLANES]; // bit offset of each plane
	u32 xoffset[MAX_GFX_SIZE];      // bit offset of each column
	u32 yoffset[MAX_GFX_SIZE];      // bit offset of each row; raw layouts: [0] is the row pitch
	u32 element_increment;          // bits from one element to the next
	const u32 *extended_xoffset;    // columns when wider than MAX_GFX_SIZE
	const u32 *extended_yoffset;    // rows when taller than MAX_GFX_SIZE
};

struct gfx_decode_entry
{
	const char *region_tag;         // region or share tag; null: filled later
	u32 start_offset;               // byte offset of the first element
	const gfx_layout *layout;       // null ends the table
	u16 color_base;                 // first palette entry
	u16 color_count;                // number of colour codes
	u32 flags;
};

class device_gfx_interface : public device_interface
{
public:
	// a table with only its end entry
	static const gfx_decode_entry empty[];

	device_gfx_interface(const machine_config &mconfig, device_t &device,
			const gfx_decode_entry *gfxinfo = nullptr, const char *palette_tag = finder_base::DUMMY_TAG);
	~device_gfx_interface() override;

	// configuration
	void set_palette_disable(bool disable) { m_palette_disabled = disable; }
	void set_palette(const char *tag) { m_palette.set_tag(tag); }
	void set_decode_table(const gfx_decode_entry *info) { m_decode_info = info; }

	// decodes every entry of the table, replacing the sets of the same numbers
	void decode_gfx(const gfx_decode_entry *gfxdecodeinfo);

	gfx_element *gfx(int index) const;
	device_palette_interface &palette() const { return *m_palette; }
	bool has_palette() const { return m_palette.found(); }

protected:
	void interface_validity_check(validity_checker &valid) const override;
	void interface_pre_start() override;
	void interface_post_start() override;

private:
	optional_device<device_palette_interface> m_palette;
	std::unique_ptr<gfx_element> m_gfx[MAX_GFX_ELEMENTS];
	const gfx_decode_entry *m_decode_info;
	bool m_palette_disabled;
	bool m_decoded;
};


DECLARE_DEVICE_TYPE(GFXDECODE, gfxdecode_device)

// The device that holds a machine's graphics element sets.
class gfxdecode_device : public device_t, public device_gfx_interface
{
public:
	gfxdecode_device(const machine_config &mconfig, const char *tag, device_t *owner, u32 clock = 0);

protected:
	void device_start() override { }
};

#endif // VEXO_EMU_DIGFX_H

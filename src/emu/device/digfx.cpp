// The graphics interface: palette lookup, decoding of the table into element
// sets, and the checks of the table against the system's ROM regions.
#include "digfx.h"

#include "emucore.h"
#include "machine/validity.h"
#include "memory/emumem.h"
#include "video/drawgfx.h"

#include "osdcore.h"

#include <algorithm>
#include <bit>
#include <string>
#include <vector>

namespace {

// Bit 31 marks a fraction: bits 27-30 hold the numerator, bits 23-26 the denominator and the low
// 23 bits a plain offset to add. RGN_FRAC(1, 2) is 0x89000000, which comes apart here as 1, 2 and
// 0. GFX_LAYOUT_RAW has bit 31 clear, so it is never taken for a fraction.
constexpr bool is_frac(u32 offset) { return (offset & 0x80000000U) != 0; }
constexpr u32 frac_num(u32 offset) { return (offset >> 27) & 0x0fU; }
constexpr u32 frac_den(u32 offset) { return (offset >> 23) & 0x0fU; }
constexpr u32 frac_offset(u32 offset) { return offset & 0x007fffffU; }

constexpr endianness_t ENDIANNESS_HOST = (std::endian::native == std::endian::little) ? ENDIANNESS_LITTLE : ENDIANNESS_BIG;

// length × num / den of a fraction; a denominator of 0 gives nothing rather
// than a division by zero
u64 frac_of(u64 length, u32 offset)
{
	// Multiplying before dividing keeps the precision: a third of 1000 bits is 1000 × 1 / 3 = 333.
	u32 const den = frac_den(offset);
	return den ? (length * frac_num(offset) / den) : 0;
}

// A plane, column or row offset with its fraction resolved.
u32 resolve_offset(u32 offset, u64 length)
{
	// With a source of 0x80000 bits, RGN_FRAC(1, 2) + 4 resolves to 0x40004. An offset without bit
	// 31 passes through unchanged.
	return is_frac(offset) ? u32(frac_offset(offset) + frac_of(length, offset)) : offset;
}

// The largest n <= total with start + ((n - 1) × increment) / 8 +
// (height × pitch) / 8 <= limit, all in bytes but the increment and pitch.
u32 raw_elements_that_fit(u32 total, u32 start, u32 increment, u32 height, u32 pitch, u64 limit)
{
	// The start plus the rows of one element. If even that passes the limit nothing fits, and the
	// early return keeps the subtraction below from wrapping.
	u64 const fixed = u64(start) + (u64(height) * pitch) / 8;
	if (!total || (fixed > limit))
		return 0;
	// Without an increment every element lies on the same data, so once one fits they all do. This
	// also keeps a zero out of the division.
	if (!increment)
		return total;
	// ((n - 1) × increment) / 8 <= room exactly when (n - 1) × increment < (room + 1) × 8
	u64 const room = limit - fixed;
	// Example: start 0, 8 rows of 64 bits, an increment of 512 bits and a limit of 256 bytes.
	// fixed is 64, room is 192, and (193 × 8 - 1) / 512 + 1 gives 4 elements.
	u64 const fitting = ((room + 1) * 8 - 1) / increment + 1;
	return u32(std::min<u64>(total, fitting));
}

// the device that tags of an entry are relative to
const device_t &entry_base(const device_t &device, u32 flags)
{
	// The root device has no owner, so its tags are relative to itself with or without the flag.
	if ((flags & GFXDECODE_FLAG_DEVICE) || !device.owner())
		return device;
	return *device.owner();
}

} // anonymous namespace


const gfx_decode_entry device_gfx_interface::empty[] =
{
	{ nullptr, 0, nullptr, 0, 0, 0 }
};

device_gfx_interface::device_gfx_interface(const machine_config &mconfig, device_t &device, const gfx_decode_entry *gfxinfo, const char *palette_tag)
	: device_interface(device, "gfx")
	, m_palette(device, palette_tag)
	, m_decode_info(gfxinfo)
	, m_palette_disabled(false)
	, m_decoded(false)
{
	(void)mconfig;
}

device_gfx_interface::~device_gfx_interface() = default;

gfx_element *device_gfx_interface::gfx(int index) const
{
	if ((index < 0) || (index >= MAX_GFX_ELEMENTS))
		return nullptr;
	return m_gfx[index].get();
}

void device_gfx_interface::interface_pre_start()
{
	// Past this point the palette is either found or switched off, which is why decode_gfx()
	// passes on target() without dereferencing it.
	if (m_palette_disabled || m_palette.found())
		return;
	if (m_palette.has_dummy_tag())
		throw emu_fatalerror("No palette specified for device %s\n", device().tag());
	auto const target = m_palette.finder_target();
	throw emu_fatalerror("Device '%s' specifies nonexistent device '%s' relative to '%s' as palette\n",
			device().tag(), target.second, target.first.tag());
}

void device_gfx_interface::interface_post_start()
{
	// A device that has already called decode_gfx() keeps those sets; the configured table is not
	// decoded over them.
	if (!m_decoded)
		decode_gfx(m_decode_info);
}

void device_gfx_interface::decode_gfx(const gfx_decode_entry *gfxdecodeinfo)
{
	if (!gfxdecodeinfo)
		return;

	// The entry's position is its set number. Sets past the end of a shorter table keep what an
	// earlier call put there.
	for (int curgfx = 0; (curgfx < MAX_GFX_ELEMENTS) && gfxdecodeinfo[curgfx].layout; curgfx++)
	{
		const gfx_decode_entry &gfx = gfxdecodeinfo[curgfx];

		u32 const xscale = (gfx.flags & 0xff) + 1;
		u32 const yscale = ((gfx.flags >> 8) & 0xff) + 1;
		// The mask works on bit offsets: 7 turns bit 0 of a byte into bit 7, bit 1 into bit 6, and
		// so on.
		u32 xormask = (gfx.flags & GFXDECODE_FLAG_REVERSE) ? 7 : 0;

		// the source, its length in bits; a missing one reads as no source
		u64 region_length = 0;
		const u8 *region_base = nullptr;
		u8 region_width = 1;
		endianness_t region_endianness = ENDIANNESS_LITTLE;
		if (gfx.region_tag)
		{
			const device_t &basedevice = entry_base(device(), gfx.flags);
			if (gfx.flags & GFXDECODE_FLAG_RAM)
			{
				if (memory_share *const share = basedevice.memshare(gfx.region_tag))
				{
					region_length = u64(share->bytes()) * 8;
					region_base = static_cast<const u8 *>(share->ptr());
					region_width = share->bytewidth();
					region_endianness = share->endianness();
				}
			}
			else if (memory_region *const region = basedevice.memregion(gfx.region_tag))
			{
				region_length = u64(region->bytes()) * 8;
				region_base = region->base();
				region_width = region->bytewidth();
				region_endianness = region->endianness();
			}
		}

		// words in the other byte order: flip the byte within the word too
		if (region_endianness != ENDIANNESS_HOST)
		{
			// Bits 3 and up of a bit offset select the byte, so 0x08 swaps the bytes of a pair,
			// 0x18 maps byte 0 to 3 and 1 to 2, and 0x38 mirrors eight bytes. A byte-wide source
			// has no order to correct.
			switch (region_width)
			{
			case 2: xormask |= 0x08; break;
			case 4: xormask |= 0x18; break;
			case 8: xormask |= 0x38; break;
			default: break;
			}
		}

		gfx_layout glcopy = *gfx.layout;
		// A fractional count is a share of the elements the source holds, not of its bits: 0x80000
		// bits at an increment of 512 hold 1024 elements, and RGN_FRAC(1, 2) leaves 512. A missing
		// source gives 0.
		if (is_frac(glcopy.count))
		{
			u64 const count = glcopy.element_increment ? (region_length / glcopy.element_increment) : 0;
			glcopy.count = u32(frac_of(count, glcopy.count));
		}

		std::vector<u32> extxoffs;
		std::vector<u32> extyoffs;
		if (glcopy.plane_offset[0] == GFX_LAYOUT_RAW)
		{
			// The fraction above is taken from the whole source and ignores the start offset, so
			// the count is cut here to what fits behind it.
			glcopy.count = raw_elements_that_fit(glcopy.count, gfx.start_offset, glcopy.element_increment,
					glcopy.height, glcopy.yoffset[0], region_length / 8);
		}
		else
		{
			// Unscaled offsets first; past the fixed arrays without an
			// extended table there is nothing to read (the checks report it).
			auto const column = [&glcopy] (u32 x) { return glcopy.extended_xoffset ? glcopy.extended_xoffset[x] : (x < MAX_GFX_SIZE) ? glcopy.xoffset[x] : 0; };
			auto const row = [&glcopy] (u32 y) { return glcopy.extended_yoffset ? glcopy.extended_yoffset[y] : (y < MAX_GFX_SIZE) ? glcopy.yoffset[y] : 0; };
			extxoffs.resize(std::size_t(glcopy.width) * xscale);
			extyoffs.resize(std::size_t(glcopy.height) * yscale);
			for (u32 x = 0; x < glcopy.width; x++)
				extxoffs[x] = column(x);
			for (u32 y = 0; y < glcopy.height; y++)
				extyoffs[y] = row(y);

			// each offset repeated scale times, working down so nothing is
			// overwritten before it is copied
			if (xscale > 1)
			{
				// With 8 columns and a scale of 2, slot 15 copies slot 7 and slot 1 copies slot 0.
				// The slot read is never above the slot written.
				for (std::size_t x = extxoffs.size(); x-- > 0; )
					extxoffs[x] = extxoffs[x / xscale];
				glcopy.width = u16(extxoffs.size());
			}
			if (yscale > 1)
			{
				for (std::size_t y = extyoffs.size(); y-- > 0; )
					extyoffs[y] = extyoffs[y / yscale];
				glcopy.height = u16(extyoffs.size());
			}
			// The layout points into the two vectors from here on. The loops below change their
			// values in place; resizing them would leave these pointers dangling.
			glcopy.extended_xoffset = extxoffs.data();
			glcopy.extended_yoffset = extyoffs.data();

			u32 const planes = std::min<u32>(glcopy.planes, MAX_GFX_PLANES);
			for (u32 p = 0; p < planes; p++)
				glcopy.plane_offset[p] = resolve_offset(glcopy.plane_offset[p], region_length);
			for (u32 &offset : extxoffs)
				offset = resolve_offset(offset, region_length);
			for (u32 &offset : extyoffs)
				offset = resolve_offset(offset, region_length);
		}

		// A missing source must stay null, so the start offset is added only to a real address.
		if (region_base)
			region_base += gfx.start_offset;

		m_gfx[curgfx] = std::make_unique<gfx_element>(m_palette.target(), glcopy, region_base, xormask, gfx.color_count, gfx.color_base);
	}

	m_decoded = true;
}

void device_gfx_interface::interface_validity_check(validity_checker &valid) const
{
	if (!m_palette_disabled && !m_palette.found())
	{
		if (m_palette.has_dummy_tag())
		{
			osd_printf_error("No palette specified for device '%s'\n", device().tag());
		}
		else
		{
			auto const target = m_palette.finder_target();
			osd_printf_error("Device '%s' specifies nonexistent device '%s' relative to '%s' as palette\n",
					device().tag(), target.second, target.first.tag());
		}
	}

	if (!m_decode_info)
		return;

	for (int gfxnum = 0; (gfxnum < MAX_GFX_ELEMENTS) && m_decode_info[gfxnum].layout; gfxnum++)
	{
		const gfx_decode_entry &gfx = m_decode_info[gfxnum];
		const gfx_layout &layout = *gfx.layout;

		if (gfx.region_tag && !(gfx.flags & GFXDECODE_FLAG_RAM))
		{
			std::string const gfxregion = entry_base(device(), gfx.flags).subtag(gfx.region_tag);
			u32 const region_length = valid.recorded_region_length(gfxregion.c_str());
			if (!region_length)
			{
				osd_printf_error("gfx[%d] references nonexistent region '%s'\n", gfxnum, gfxregion);
			}
			else if (!is_frac(layout.count))
			{
				// only the planes the offsets array holds; more is reported below
				u32 start = 0;
				u32 const planes = std::min<u32>(layout.planes, MAX_GFX_PLANES);
				for (u32 p = 0; p < planes; p++)
					start = std::max(start, layout.plane_offset[p]);
				// Only whole elements count towards the start. With 256 elements of 128 bits,
				// plane offsets 0 and 4 round down to 0 and need 4096 bytes; a second plane at
				// 0x8000 keeps its offset and needs 8192.
				start &= -layout.element_increment;

				s64 const needed = (s64(layout.count) * layout.element_increment + start) / 8;
				s64 const available = s64(region_length) - s64(gfx.start_offset & -(layout.element_increment / 8));
				if (needed > available)
					osd_printf_error("gfx[%d] extends past allocated memory of region '%s'\n", gfxnum, gfx.region_tag);
			}
		}

		if (layout.plane_offset[0] == GFX_LAYOUT_RAW)
		{
			// decode_gfx() works out how many raw elements fit, so the table may only ask for the
			// whole source.
			if (layout.count != RGN_FRAC(1, 1))
				osd_printf_error("gfx[%d] RAW layouts can only be RGN_FRAC(1,1)\n", gfxnum);
			if (gfx.flags & 0xffff)
				osd_printf_error("gfx[%d] RAW layouts do not support xscale/yscale\n", gfxnum);
		}
		else
		{
			if (layout.planes > MAX_GFX_PLANES)
				osd_printf_error("gfx[%d] planes > %d\n", gfxnum, MAX_GFX_PLANES);
			if ((layout.width > MAX_GFX_SIZE) && !layout.extended_xoffset)
				osd_printf_error("gfx[%d] width > %d but missing extended xoffset info\n", gfxnum, MAX_GFX_SIZE);
			if ((layout.height > MAX_GFX_SIZE) && !layout.extended_yoffset)
				osd_printf_error("gfx[%d] height > %d but missing extended yoffset info\n", gfxnum, MAX_GFX_SIZE);
		}
	}
}

// The validity pass over an address map: ranges against the space's shape and
// global mask, regions against the ROM definitions, handler devices and tags.
#include "addrmap.h"

#include "device/devfind.h"
#include "device/device.h"
#include "device/dimemory.h"
#include "device/mconfig.h"
#include "device/subtagmatch.h"
#include "emumem.h"
#include "machine/validity.h"
#include "media/romentry.h"

#include "osdcore.h"

#include <atomic>
#include <cstring>
#include <string>
#include <utility>
#include <variant>
#include <vector>

namespace {

std::vector<address_map::validity_record> &validity_record_list()
{
	static std::vector<address_map::validity_record> s_records;
	return s_records;
}

// The checks are recorded only once a test has cleared the records: the
// program itself never reads them, and would otherwise keep one for every
// map checked at every start.
std::atomic<bool> s_recording{ false };

// the low address bits of a bus, without a shift by the full width
constexpr offs_t address_width_mask(int bits)
{
	if (bits >= 32)
		return ~offs_t(0);
	return (bits <= 0) ? 0 : ((offs_t(1) << bits) - 1);
}

// the bits that differ within [start, end], and every bit below the highest of them
constexpr offs_t changing_bits(offs_t start, offs_t end)
{
	offs_t bits = start ^ end;
	bits |= bits >> 1;
	bits |= bits >> 2;
	bits |= bits >> 4;
	bits |= bits >> 8;
	bits |= bits >> 16;
	return bits;
}

// address units to bytes: one address per 2^-shift bytes, or 2^shift addresses per byte
constexpr u64 units_to_bytes(u64 units, int shift)
{
	if (shift < 0)
		return (shift <= -64) ? 0 : (units << -shift);
	return (shift >= 64) ? 0 : (units >> shift);
}

// bytes to the alignment unit of the space, in address units
constexpr u64 bytes_to_units(u64 bytes, int shift)
{
	if (shift >= 0)
		return (shift >= 64) ? 0 : (bytes << shift);
	return (shift <= -64) ? 0 : (bytes >> -shift);
}

// the number of addresses of an inclusive range, 0 for an inverted one
constexpr u64 range_units(offs_t start, offs_t end)
{
	return (end < start) ? 0 : (u64(end) - start + 1);
}

template <typename Delegate> struct delegate_signature { };
template <typename Signature> struct delegate_signature<emu::device_delegate<Signature> > { using type = Signature; };

// the device and tag a side's delegate names, when it holds one of the kind and width
template <typename Variant>
std::pair<device_t *, const char *> delegate_target(const Variant &delegate, map_handler_kind kind, u8 bits)
{
	return std::visit([kind, bits] (const auto &held) -> std::pair<device_t *, const char *>
	{
		using held_type = std::decay_t<decltype(held)>;
		if constexpr (std::is_same_v<held_type, std::monostate>)
		{
			return { nullptr, nullptr };
		}
		else
		{
			using shape = emu::detail::map_handler_shape<typename delegate_signature<held_type>::type>;
			if ((shape::kind != kind) || (shape::bits != bits))
				return { nullptr, nullptr };
			auto const target = held.finder_target();
			return { &target.first, target.second };
		}
	}, delegate);
}

constexpr bool handler_width(u8 bits)
{
	return (bits == 8) || (bits == 16) || (bits == 32) || (bits == 64);
}

// The shape of the space a map is checked against.
struct space_shape
{
	const char *name;
	int data_width;
	int addr_width;
	int addr_shift;
	endianness_t endian;
	offs_t default_unit;
	offs_t global_mask;
	offs_t width_mask;

	// the alignment a handler of this many bits needs, in address units
	offs_t unit(u8 bits) const
	{
		offs_t const result = offs_t(bytes_to_units(bits / 8, addr_shift));
		return result ? result : default_unit;
	}
};

// The alignment units of a space by handler width, worked out once a map:
// the plain kinds (width 0) and the four delegate widths.
struct space_units
{
	offs_t by_width[5];

	explicit space_units(const space_shape &shape) noexcept
	{
		for (unsigned index = 0; index < 5; ++index)
			by_width[index] = shape.unit(u8(index ? (4U << index) : 0U));
	}

	offs_t unit(const space_shape &shape, u8 bits) const noexcept
	{
		switch (bits)
		{
		case 0: return by_width[0];
		case 8: return by_width[1];
		case 16: return by_width[2];
		case 32: return by_width[3];
		case 64: return by_width[4];
		default: return shape.unit(bits);
		}
	}
};

// Whether any of the range checks below fails for the entry; most entries
// fail none, and then none of them has to be gone through one by one.
bool ranges_fault(const space_shape &shape, const space_units &units, const address_map_entry &entry) noexcept
{
	offs_t const s = entry.m_start;
	offs_t const e = entry.m_end;
	offs_t const mirror = entry.m_mirror;
	offs_t const select = entry.m_select;
	offs_t const gm = shape.global_mask;
	offs_t const c = changing_bits(s, e);

	offs_t bad = (s | e | entry.m_addrmask | select) & ~gm;
	bad |= entry.m_addrmask & ~c;
	bad |= (mirror | select) & (c | s | e);
	bad |= select & mirror;
	if (entry.m_read.m_kind != map_handler_kind::none)
		bad |= (s | ~e) & (units.unit(shape, entry.m_read.m_bits) - 1);
	if (entry.m_write.m_kind != map_handler_kind::none)
		bad |= (s | ~e) & (units.unit(shape, entry.m_write.m_bits) - 1);
	return bad || (e < s) || ((mirror & ~gm) && ((mirror | gm) != shape.width_mask));
}

void check_ranges(const space_shape &shape, const address_map_entry &entry)
{
	const char *const name = shape.name;
	offs_t const s = entry.m_start;
	offs_t const e = entry.m_end;
	offs_t const mirror = entry.m_mirror;
	offs_t const mask = entry.m_addrmask;
	offs_t const select = entry.m_select;
	offs_t const gm = shape.global_mask;

	if (e < s)
		osd_printf_error("Wrong %s memory read handler start = %08x > end = %08x\n", name, s, e);
	if (s & ~gm)
		osd_printf_error("In %s memory range %x-%x, start address is outside of the global address mask %x\n", name, s, e, gm);
	if (e & ~gm)
		osd_printf_error("In %s memory range %x-%x, end address is outside of the global address mask %x\n", name, s, e, gm);
	if (mask & ~gm)
		osd_printf_error("In %s range %x-%x mask %x mirror %x select %x, mask is outside of the global address mask %x, did you mean %x ?\n", name, s, e, mask, mirror, select, gm, mask & gm);
	// mirror bits above a global mask are fine when together they make up the whole address width
	if ((mirror & ~gm) && ((mirror | gm) != shape.width_mask))
		osd_printf_error("In %s range %x-%x mask %x mirror %x select %x, mirror is outside of the global address mask %x, did you mean %x ?\n", name, s, e, mask, mirror, select, gm, mirror & gm);
	if (select & ~gm)
		osd_printf_error("In %s range %x-%x mask %x mirror %x select %x, select is outside of the global address mask %x, did you mean %x ?\n", name, s, e, mask, mirror, select, gm, select & gm);

	if (entry.m_read.m_kind != map_handler_kind::none)
	{
		offs_t const u = shape.unit(entry.m_read.m_bits);
		if ((s & (u - 1)) || ((e & (u - 1)) != (u - 1)))
			osd_printf_error("Wrong %s memory read handler start = %08x, end = %08x ALIGN = %d\n", name, s, e, u);
	}
	if (entry.m_write.m_kind != map_handler_kind::none)
	{
		offs_t const u = shape.unit(entry.m_write.m_bits);
		if ((s & (u - 1)) || ((e & (u - 1)) != (u - 1)))
			osd_printf_error("Wrong %s memory write handler start = %08x, end = %08x ALIGN = %d\n", name, s, e, u);
	}

	offs_t const c = changing_bits(s, e);
	if (mask & ~c)
		osd_printf_error("In %s memory range %x-%x, mask %x is trying to unmask an unchanging address bit (%x)\n", name, s, e, mask, mask & ~c);
	if (mirror & c)
		osd_printf_error("In %s memory range %x-%x, mirror %x touches a changing address bit (%x)\n", name, s, e, mirror, mirror & c);
	if (select & c)
		osd_printf_error("In %s memory range %x-%x, select %x touches a changing address bit (%x)\n", name, s, e, select, select & c);
	if (mirror & (s | e))
		osd_printf_error("In %s memory range %x-%x, mirror %x touches a set address bit (%x)\n", name, s, e, mirror, mirror & (s | e));
	if (select & (s | e))
		osd_printf_error("In %s memory range %x-%x, select %x touches a set address bit (%x)\n", name, s, e, select, select & (s | e));
	if (select & mirror)
		osd_printf_error("In %s memory range %x-%x, mirror %x touches a select bit (%x)\n", name, s, e, mirror, select & mirror);
}

// the width and byte order of the first space of the device that owns a region, when it has one
bool region_owner_shape(const device_t *owner, int &width, bool &big_endian)
{
	if (!owner)
		return false;
	const device_memory_interface *const memory = owner->interfaces().memory();
	if (!memory)
		return false;
	for (int spacenum = 0; spacenum < memory->max_space_count(); ++spacenum)
	{
		const address_space_config *const config = memory->space_config(spacenum);
		if (!config)
			continue;
		width = config->data_width();
		big_endian = config->endianness() == ENDIANNESS_BIG;
		return true;
	}
	return false;
}

// One ROM region of the configuration that an entry names, against the entry and the space.
void check_region_against(const space_shape &shape, const device_t &mapdevice, const address_map_entry &entry, const std::string &fulltag, u64 needed,
		const device_t &device, const tiny_rom_entry &rom)
{
	const char *const name = shape.name;
	if (needed > rom.length)
		osd_printf_error("%s space memory map entry %X-%X extends beyond region '%s' size (%X)\n", name, entry.m_start, entry.m_end, entry.m_region, rom.length);

	const device_t *const owner = *rom.name ? device.subdevice(rom.name) : &device;
	if (owner == &mapdevice)
		return;

	int width = 8 << ((rom.flags >> 8) & 3);
	bool big_endian = (rom.flags & 0x400) != 0;
	region_owner_shape(owner, width, big_endian);
	if (width != shape.data_width)
		osd_printf_error("%s space is %d-bit but references %d-bit region '%s'\n", name, shape.data_width, width, fulltag);
	if (width != 8)
	{
		bool const space_big = shape.endian == ENDIANNESS_BIG;
		if (big_endian && !space_big)
			osd_printf_error("%s space is little-endian but references big-endian region '%s'\n", name, fulltag);
		else if (!big_endian && space_big)
			osd_printf_error("%s space is big-endian but references little-endian region '%s'\n", name, fulltag);
	}
}

// Every ROM region of the configuration with this full tag; false when there is none.
bool check_region(const space_shape &shape, const device_t &mapdevice, const address_map_entry &entry, u64 region_offset)
{
	std::string const fulltag = entry.m_device.subtag(entry.m_region);
	u64 const needed = units_to_bytes(range_units(entry.m_start, entry.m_end), shape.addr_shift) + region_offset;
	bool found = false;

	// the validity checks have the configuration's regions at hand
	if (const auto *const regions = validity_checker::checked_rom_regions(mapdevice.mconfig()))
	{
		for (const validity_checker::rom_region_record &region : *regions)
		{
			if (region.fulltag != fulltag)
				continue;
			found = true;
			check_region_against(shape, mapdevice, entry, fulltag, needed, *region.device, *region.entry);
		}
		return found;
	}

	for (device_t &device : device_iterator(mapdevice.mconfig().root_device()))
	{
		const tiny_rom_entry *rom = device.rom_region();
		for ( ; rom && (rom->type() != ROMENTRYTYPE_END); ++rom)
		{
			if ((rom->type() != ROMENTRYTYPE_REGION) || !subtag_is(device, rom->name, fulltag))
				continue;
			found = true;
			check_region_against(shape, mapdevice, entry, fulltag, needed, device, *rom);
		}
	}
	return found;
}

// Whether a device has the tag relative to the base, without adding to the
// base's cache of look-ups: its handlers' tags are mostly asked for once.
bool names_device(const device_t &base, const char *tag)
{
	return uncached_subdevice(base, tag) != nullptr;
}

// The device a handler's tag names, remembered for the next handler: the
// two sides of an entry, and entries in a row, mostly name the same one.
class handler_device_lookup
{
public:
	bool exists(device_t &base, const char *tag)
	{
		if ((&base != m_base) || ((tag != m_tag) && std::strcmp(tag, m_tag)))
		{
			m_base = &base;
			m_tag = tag;
			m_found = names_device(base, tag);
		}
		return m_found;
	}

private:
	const device_t *m_base = nullptr;
	const char *m_tag = "";
	bool m_found = false;
};

void check_handler_devices(const space_shape &shape, const address_map_entry &entry, handler_device_lookup &lookup)
{
	const char *const name = shape.name;
	if (map_handler_is_delegate(entry.m_read.m_kind) && handler_width(entry.m_read.m_bits))
	{
		auto const [base, tag] = delegate_target(entry.m_read_delegate, entry.m_read.m_kind, entry.m_read.m_bits);
		if (base && tag && *tag && !lookup.exists(*base, tag))
			osd_printf_error("%s space memory map entry reads from nonexistent device '%s'\n", name, base->subtag(tag));
	}
	if (map_handler_is_delegate(entry.m_write.m_kind) && handler_width(entry.m_write.m_bits))
	{
		auto const [base, tag] = delegate_target(entry.m_write_delegate, entry.m_write.m_kind, entry.m_write.m_bits);
		if (base && tag && *tag && !lookup.exists(*base, tag))
			osd_printf_error("%s space memory map entry writes to nonexistent device '%s'\n", name, base->subtag(tag));
	}
}

// A share takes its size from the first entry naming it; a longer entry would run past it.
void check_share_size(validity_checker &valid, const space_shape &shape, const address_map_entry &entry)
{
	offs_t const strip = shape.global_mask & ~entry.m_mirror;
	offs_t const start = entry.m_start & strip;
	offs_t const end = entry.m_end & strip;
	u64 const bytes = units_to_bytes(range_units(start, end), shape.addr_shift);
	std::string const fulltag = entry.m_device.subtag(entry.m_share);
	u64 const size = valid.share_bytes(fulltag, bytes);
	if (bytes > size)
		osd_printf_error("%s space memory map entry %X-%X needs %X bytes, more than the %X bytes of share '%s'\n", shape.name, entry.m_start, entry.m_end, bytes, size, entry.m_share);
}

} // anonymous namespace


void address_map::map_validity_check(validity_checker &valid, int spacenum) const
{
	if (s_recording.load(std::memory_order_relaxed))
		validity_record_list().push_back(validity_record{ m_device->tag(), spacenum });

	const device_memory_interface *const memory = m_device->interfaces().memory();
	const address_space_config *found = memory ? memory->space_config(spacenum) : nullptr;
	if (!found && memory)
		found = memory->space_config(m_spacenum);
	if (!found)
		return;
	const address_space_config &config = *found;
	space_shape shape;
	shape.name = config.name();
	shape.data_width = config.data_width();
	shape.addr_width = config.addr_width();
	shape.addr_shift = config.addr_shift();
	shape.endian = config.endianness();
	shape.default_unit = offs_t(bytes_to_units(u64(shape.data_width / 8), shape.addr_shift));
	if (!shape.default_unit)
		shape.default_unit = 1; // a unit below one address is refused with the space's shape
	shape.width_mask = address_width_mask(shape.addr_width);
	shape.global_mask = m_global_mask ? m_global_mask : shape.width_mask;

	if (m_entries.empty())
		return;

	if (spacenum != m_spacenum)
		osd_printf_error("Space %d has address space %d handlers!\n", spacenum, m_spacenum);

	space_units const units(shape);
	handler_device_lookup lookup;
	for (address_map_entry &entry : m_entries)
	{
		if (ranges_fault(shape, units, entry))
			check_ranges(shape, entry);

		// a rom entry without a region reads the device's own
		u64 region_offset = entry.m_region_offset;
		if ((entry.m_read.m_kind == map_handler_kind::rom) && !entry.m_region)
		{
			region_offset = units_to_bytes(entry.m_start, shape.addr_shift);
			entry.m_region = m_device->tag();
			entry.m_region_offset = offs_t(region_offset);
		}

		// an entry with a share still reads the region when it names one, so it is checked too
		if (entry.m_region)
		{
			if ((entry.m_read.m_kind == map_handler_kind::none) && (entry.m_write.m_kind == map_handler_kind::none))
				osd_printf_error("%s space references memory region %s, but is noprw()\n", shape.name, entry.m_region);
			if (!check_region(shape, *m_device, entry, region_offset))
				osd_printf_error("%s space memory map entry %X-%X references nonexistent region '%s'\n", shape.name, entry.m_start, entry.m_end, entry.m_region);
		}

		check_handler_devices(shape, entry, lookup);

		if (entry.m_read.m_kind == map_handler_kind::bank)
			valid.validate_tag(entry.m_read.m_tag ? entry.m_read.m_tag : "");
		if (entry.m_write.m_kind == map_handler_kind::bank)
			valid.validate_tag(entry.m_write.m_tag ? entry.m_write.m_tag : "");
		if (entry.m_share)
		{
			valid.validate_tag(entry.m_share);
			check_share_size(valid, shape, entry);
		}
	}
}

const std::vector<address_map::validity_record> &address_map::validity_records()
{
	return validity_record_list();
}

void address_map::clear_validity_records()
{
	validity_record_list().clear();
	s_recording.store(true, std::memory_order_relaxed);
}

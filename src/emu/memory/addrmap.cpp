// Address maps: building them from the machine configuration and the space's
// internal map, and flattening submaps into the importing map.
#include "addrmap.h"

#include "device/dimemory.h"
#include "emucore.h"
#include "emumem.h"

#include "strformat.h"

#include <algorithm>
#include <bit>
#include <cstddef>
#include <new>
#include <utility>

namespace {

// x shifted left by a positive shift and right by a negative one, whatever its size
constexpr u64 shift_units(u64 x, int shift)
{
	if (shift >= 0)
		return (shift >= 64) ? 0 : (x << shift);
	return (shift <= -64) ? 0 : (x >> -shift);
}

// the low bits of a bus of this many bits, without a shift by the full width
constexpr u64 low_bits_mask(int bits)
{
	if (bits >= 64)
		return ~u64(0);
	return (bits <= 0) ? 0 : ((u64(1) << bits) - 1);
}

} // anonymous namespace


const char *map_handler_kind_name(map_handler_kind kind)
{
	switch (kind)
	{
	case map_handler_kind::none: return "none";
	case map_handler_kind::ram: return "ram";
	case map_handler_kind::rom: return "rom";
	case map_handler_kind::nop: return "nop";
	case map_handler_kind::unmap: return "unmap";
	case map_handler_kind::port: return "port";
	case map_handler_kind::bank: return "bank";
	case map_handler_kind::submap: return "submap";
	default: break;
	}
	return map_handler_is_delegate(kind) ? "delegate" : "unknown";
}


address_map_entry::address_map_entry(device_t &device, address_map &map, offs_t start, offs_t end)
	: m_map(&map)
	, m_device(device)
	, m_start(start)
	, m_end(end)
{
}

address_map_entry::~address_map_entry() = default;

namespace {

// The storage of freed entries of one thread, up to a bound, for the entries
// it makes next. Once the thread's cache is gone, entries take and give back
// storage of their own.
class entry_storage_cache
{
public:
	static constexpr std::size_t LIMIT = 4096;

	~entry_storage_cache()
	{
		while (m_free)
			::operator delete(std::exchange(m_free, m_free->next));
		m_closed = true;
	}

	void *take()
	{
		if (!m_free)
			return ::operator new(sizeof(address_map_entry));
		--m_count;
		return std::exchange(m_free, m_free->next);
	}

	void give(void *pointer) noexcept
	{
		if (m_closed || (m_count >= LIMIT))
		{
			::operator delete(pointer);
			return;
		}
		++m_count;
		m_free = new (pointer) free_block{ m_free };
	}

private:
	struct free_block
	{
		free_block *next;
	};
	static_assert(sizeof(free_block) <= sizeof(address_map_entry));

	free_block *m_free = nullptr;
	std::size_t m_count = 0;
	bool m_closed = false;
};

thread_local entry_storage_cache s_entry_storage;

} // anonymous namespace

void *address_map_entry::operator new(std::size_t size)
{
	// a class derived from an entry is larger, and takes storage of its own
	return (size == sizeof(address_map_entry)) ? s_entry_storage.take() : ::operator new(size);
}

void address_map_entry::operator delete(void *pointer, std::size_t size) noexcept
{
	if (size == sizeof(address_map_entry))
		s_entry_storage.give(pointer);
	else
		::operator delete(pointer);
}

address_map_entry &address_map_entry::mask(offs_t mask)
{
	m_addrmask = m_map->m_global_mask ? (mask & m_map->m_global_mask) : mask;
	return *this;
}

address_map_entry &address_map_entry::m(const char *tag, address_map_constructor func)
{
	m_read.m_kind = map_handler_kind::submap;
	m_read.m_tag = tag;
	m_write.m_kind = map_handler_kind::submap;
	m_write.m_tag = tag;
	m_submap_device = nullptr;
	m_submap_delegate = std::move(func);
	return *this;
}

address_map_entry &address_map_entry::m(device_t *device, address_map_constructor func)
{
	m_read.m_kind = map_handler_kind::submap;
	m_read.m_tag = nullptr;
	m_write.m_kind = map_handler_kind::submap;
	m_write.m_tag = nullptr;
	m_submap_device = device;
	m_submap_delegate = std::move(func);
	return *this;
}

bool address_map_entry::unitmask_is_appropriate(u8 width, u64 unitmask, const char *string) const
{
	(void)width;
	(void)unitmask;
	(void)string;
	return true;
}


// every entry of a map made by its constructor comes through here
address_map_entry &address_map_entry_list::append(std::unique_ptr<address_map_entry> &&entry)
{
	std::unique_ptr<address_map_entry> &link = m_tail ? m_tail->m_next : m_head;
	entry->m_next.reset();
	link = std::move(entry);
	m_tail = link.get();
	++m_count;
	return *m_tail;
}

address_map_entry &address_map_entry_list::insert_after(address_map_entry *prev, std::unique_ptr<address_map_entry> &&entry)
{
	std::unique_ptr<address_map_entry> &link = prev ? prev->m_next : m_head;
	entry->m_next = std::move(link);
	link = std::move(entry);
	address_map_entry &result = *link;
	if (!result.m_next)
		m_tail = &result;
	++m_count;
	return result;
}

std::unique_ptr<address_map_entry> address_map_entry_list::detach_after(address_map_entry *prev)
{
	std::unique_ptr<address_map_entry> &link = prev ? prev->m_next : m_head;
	std::unique_ptr<address_map_entry> result = std::move(link);
	if (!result)
		return result;
	link = std::move(result->m_next);
	if (m_tail == result.get())
		m_tail = prev;
	--m_count;
	return result;
}

void address_map_entry_list::clear() noexcept
{
	while (m_head)
		m_head = std::move(m_head->m_next);
	m_tail = nullptr;
	m_count = 0;
}


address_map::address_map(device_t &device, int spacenum)
	: m_spacenum(spacenum)
	, m_device(&device)
{
	device_memory_interface *const memory = device.interfaces().memory();
	if (!memory)
		throw emu_fatalerror("No memory interface defined for device '%s'\n", device.tag());
	const address_space_config *const config = memory->space_config(spacenum);
	if (!config)
		throw emu_fatalerror("No memory address space configuration found for device '%s', space %d\n", device.tag(), spacenum);

	// the machine configuration wrote the map on the owner's side, so its tags are the owner's
	if (memory->has_configured_map(spacenum))
	{
		m_device = device.owner() ? device.owner() : &device;
		memory->m_address_map[spacenum](*this);
		m_device = &device;
	}

	if (!config->m_internal_map.isnull())
		config->m_internal_map(*this);
}

address_map::address_map(device_t &device, address_map_entry *entry)
	: m_spacenum(0)
	, m_device(&device)
{
	address_map_constructor submap(entry->m_submap_delegate);
	if (submap.isnull())
		return;
	// a function object carries its own target; only an unbound member function takes the device
	if (!submap.has_object())
		submap.late_bind(device);
	submap(*this);
}

address_map::address_map(const address_space &space, offs_t start, offs_t end, u64 unitmask, int cswidth, device_t &device, address_map_constructor submap)
	: m_spacenum(space.spacenum())
	, m_device(&device)
	, m_unmap_value(space.unmap() ? 0xff : 0)
	, m_global_mask(space.addrmask())
{
	address_map_entry &entry = (*this)(start, end);
	entry.m(DEVICE_SELF, std::move(submap));
	entry.m_unitmask = unitmask;
	entry.m_cswidth = cswidth;
}

address_map::~address_map() = default;

address_map_entry &address_map::operator()(offs_t start, offs_t end)
{
	return m_entries.append(std::make_unique<address_map_entry>(*m_device, *this, start, end));
}


// The space a map is imported into.
struct address_map::import_shape
{
	int data_width;
	endianness_t endian;
	int addr_shift;
	u64 full;                           // the low data-width bits
};

namespace {

// what a submap entry's messages call the device it imports
const char *submap_name(const address_map_entry &entry, const device_t &device)
{
	return entry.m_read.m_tag ? entry.m_read.m_tag : device.tag();
}

std::string unitmask_text(u64 unitmask, int data_width)
{
	return util::string_format("%0*X", data_width / 4, unitmask);
}

void check_import_cswidth(const address_map_entry &entry, const char *name)
{
	if (entry.m_cswidth < 0)
		throw emu_fatalerror("import_submap: In range %x-%x of device %s, the cswidth of %d is negative.\n",
				entry.m_start, entry.m_end, name, entry.m_cswidth);
}

// the lanes of a unit mask within the bus; a mask with none is a configuration error
int unitmask_lanes(const address_map_entry &entry, u64 unitmask, const char *name, int data_width, u64 full)
{
	int const lanes = std::popcount(unitmask & full);
	if (!lanes)
		throw emu_fatalerror("import_submap: In range %x-%x of device %s, the unitmask of %s has no lane within %d bits.\n",
				entry.m_start, entry.m_end, name, unitmask_text(unitmask, data_width), data_width);
	return lanes;
}

// Inner entry with byte addresses, outer entry covering the whole bus.
bool rewrite_whole_bus(const address_map_entry &outer, address_map_entry &inner, int shift)
{
	offs_t const span = outer.m_end - outer.m_start;
	offs_t start = inner.m_start;
	offs_t end = inner.m_end;
	if (shift > 0)
	{
		start = offs_t(shift_units(start, shift));
		end = offs_t(shift_units(u64(offs_t(end + 1)), shift)) - 1;
		inner.m_mirror = offs_t(shift_units(inner.m_mirror, shift));
		inner.m_addrmask = offs_t(shift_units(inner.m_addrmask, shift));
		inner.m_select = offs_t(shift_units(inner.m_select, shift));
	}
	else if (shift < 0)
	{
		start = offs_t(shift_units(start, shift));
		end = offs_t(shift_units(end, shift));
		inner.m_mirror = offs_t(shift_units(inner.m_mirror, shift));
		inner.m_addrmask = offs_t(shift_units(inner.m_addrmask, shift));
		inner.m_select = offs_t(shift_units(inner.m_select, shift));
	}

	// a start past the span lies above the outer end, without the sum wrapping
	if (start > span)
		return false;
	if (end > span)
		end = span;
	inner.m_start = outer.m_start + start;
	inner.m_end = outer.m_start + end;
	inner.m_mirror |= outer.m_mirror;
	inner.m_addrmask |= outer.m_addrmask;
	inner.m_select |= outer.m_select;
	return true;
}

// The bits of the inner unit mask laid, in order, on the set bits of the outer one.
u64 spread_unitmask(u64 outer, u64 inner, int data_width)
{
	u64 result = 0;
	int j = 0;
	for (int i = 0; i < data_width; ++i)
	{
		if (!((outer >> i) & 1))
			continue;
		if ((inner >> j) & 1)
			result |= u64(1) << i;
		++j;
	}
	return result;
}

} // anonymous namespace

void address_map::import_submaps(running_machine &machine, device_t &owner, int data_width, endianness_t endian, int addr_shift)
{
	import_shape const shape{ data_width, endian, addr_shift, low_bits_mask(data_width) };
	address_map_entry *prev = nullptr;
	address_map_entry *entry = m_entries.first();
	while (entry)
	{
		if (entry->m_read.m_kind != map_handler_kind::submap)
		{
			prev = entry;
			entry = entry->next();
			continue;
		}

		// the imported entries land between prev and the submap entry, which then goes
		prev = import_entry(machine, owner, shape, prev, *entry);
		m_entries.detach_after(prev);
		entry = prev ? prev->next() : m_entries.first();
	}
}

address_map_entry *address_map::import_entry(running_machine &machine, device_t &owner, const import_shape &shape, address_map_entry *prev, address_map_entry &entry)
{
	device_t *device = entry.m_submap_device;
	if (!device)
	{
		device = &owner;
		const char *const tag = entry.m_read.m_tag;
		if (tag && *tag)
		{
			device = owner.subdevice(tag);
			if (!device)
				throw emu_fatalerror("Attempted to submap a non-existent device '%s' in space %d of device '%s'\n",
						owner.subtag(tag), m_spacenum, m_device->basetag());
		}
	}

	address_map submap(*device, &entry);
	submap.import_submaps(machine, *device, shape.data_width, shape.endian, shape.addr_shift);

	const char *const name = submap_name(entry, *device);
	int const dw = shape.data_width;
	int const sh = shape.addr_shift;
	bool const whole_bus = !entry.m_unitmask || ((entry.m_unitmask & shape.full) == shape.full);

	// the part-bus spread: r outer units per inner byte, count inner units in the range
	u64 ratio = 1;
	u64 count = 0;
	if (!whole_bus)
	{
		check_import_cswidth(entry, name);
		ratio = u64(dw / unitmask_lanes(entry, entry.m_unitmask, name, dw, shape.full));
		if (sh > 0)
			ratio = shift_units(ratio, sh);
		u64 const size = u64(entry.m_end) - entry.m_start + 1;
		count = ((sh < 0) ? shift_units(size, -sh) : size) / ratio;
	}

	auto const scale = [ratio, sh] (u64 value) -> u64
	{
		u64 const spread = value * ratio;
		return (sh < 0) ? shift_units(spread, sh) : spread;
	};

	while (std::unique_ptr<address_map_entry> inner = submap.m_entries.detach_after(nullptr))
	{
		bool keep;
		if (whole_bus)
		{
			keep = rewrite_whole_bus(entry, *inner, sh);
		}
		else
		{
			u64 const u = inner->m_unitmask;
			if (!u || (u == ~u64(0)))
			{
				inner->m_unitmask = entry.m_unitmask;
			}
			else
			{
				u64 const inner_ratio = u64(dw / unitmask_lanes(*inner, u, name, dw, shape.full));
				if (u64(dw / 8) < inner_ratio * ratio)
					throw emu_fatalerror("import_submap: In range %x-%x mask %x mirror %x select %x of device %s, the import unitmask of %s combined with an entry unitmask of %s does not fit in %d bits.\n",
							inner->m_start, inner->m_end, inner->m_addrmask, inner->m_mirror, inner->m_select, name,
							unitmask_text(entry.m_unitmask, dw), unitmask_text(u, dw), dw);
				inner->m_unitmask = spread_unitmask(entry.m_unitmask, u, dw);
			}

			check_import_cswidth(*inner, name);
			inner->m_cswidth = std::max(inner->m_cswidth, entry.m_cswidth);

			u64 n;
			if (u64(inner->m_end) + 1 > count)
				n = count;
			else
				n = u64(inner->m_end) + 1;

			u64 const start = u64(entry.m_start) + scale(inner->m_start);
			u64 const end = u64(entry.m_start) + ((sh < 0) ? shift_units(n * ratio - 1, sh) : (n * ratio - 1));
			keep = start <= entry.m_end;
			inner->m_start = offs_t(start);
			inner->m_end = offs_t(end);
			inner->m_mirror = offs_t(scale(inner->m_mirror)) | entry.m_mirror;
			inner->m_addrmask = offs_t(scale(inner->m_addrmask)) | entry.m_addrmask;
			inner->m_select = offs_t(scale(inner->m_select)) | entry.m_select;
		}

		if (!keep)
			continue;
		inner->m_map = this;
		prev = &m_entries.insert_after(prev, std::move(inner));
	}
	return prev;
}

// The ROM interface: reader binding by bus shape, mirroring and banking of
// the ROM over the space, and bank selection.
#include "dirom.h"

#include "emucore.h"
#include "machine/machine.h"

namespace {

// The cache type is fixed by the instantiation, so a reader needs nothing but a plain function and
// an untyped pointer. That pointer must really be of type Cache; cache_readers ensures it by using
// one cache_type for both. The const is cast away because the read is made through a non-const
// cache.
template <typename Cache> u8 cache_read_byte(const void *cache, offs_t address) { return static_cast<Cache *>(const_cast<void *>(cache))->read_byte(address); }
template <typename Cache> u16 cache_read_word(const void *cache, offs_t address) { return static_cast<Cache *>(const_cast<void *>(cache))->read_word(address); }
template <typename Cache> u32 cache_read_dword(const void *cache, offs_t address) { return static_cast<Cache *>(const_cast<void *>(cache))->read_dword(address); }
template <typename Cache> u64 cache_read_qword(const void *cache, offs_t address) { return static_cast<Cache *>(const_cast<void *>(cache))->read_qword(address); }

// The space's cache of one shape, kept alive by owner, and the four readers over it.
template <int Width, int AddrShift, endianness_t Endian>
device_rom_interface::readers cache_readers(address_space &space, std::shared_ptr<void> &owner)
{
	using cache_type = memory_access_cache<Width, AddrShift, Endian>;
	cache_type *const cache = space.cache<Width, AddrShift, Endian>();
	// The shared_ptr<void> keeps the deleter for cache_type, so the cache is destroyed as its real
	// type. The readers hold only the raw pointer: assigning owner again releases the previous
	// cache, and readers copied out earlier must not be used after that.
	owner = std::shared_ptr<cache_type>(cache);
	return device_rom_interface::readers{
		device_rom_interface::reader<u8>(&cache_read_byte<cache_type>, cache),
		device_rom_interface::reader<u16>(&cache_read_word<cache_type>, cache),
		device_rom_interface::reader<u32>(&cache_read_dword<cache_type>, cache),
		device_rom_interface::reader<u64>(&cache_read_qword<cache_type>, cache) };
}

template <int Width, int AddrShift>
device_rom_interface::readers cache_readers(address_space &space, endianness_t endian, std::shared_ptr<void> &owner)
{
	if (endian == ENDIANNESS_LITTLE)
		return cache_readers<Width, AddrShift, ENDIANNESS_LITTLE>(space, owner);
	return cache_readers<Width, AddrShift, ENDIANNESS_BIG>(space, owner);
}

} // anonymous namespace

device_rom_interface::device_rom_interface(const machine_config &mconfig, device_t &device, u8 addrwidth, endianness_t endian, u8 datawidth)
	: device_memory_interface(mconfig, device)
	, m_rom_tag(device.basetag())
	, m_rom_config("rom", endian, datawidth, addrwidth, 0)
	, m_bank(nullptr)
	, m_cur_bank(-1)
	, m_bank_count(0)
{
}

device_rom_interface::~device_rom_interface() = default;

device_memory_interface::space_config_vector device_rom_interface::memory_space_config() const
{
	return space_config_vector{ std::make_pair(AS_PROGRAM, &m_rom_config) };
}

// Last address of the space, inclusive: 16 address bits give 0xffff.
offs_t device_rom_interface::rom_end() const
{
	int const width = m_rom_config.addr_width();
	return (width >= 32) ? 0xffffffffU : offs_t((u64(1) << width) - 1);
}

// Turns a run-time bus shape into one of the template instances. The last return of a case stands
// for the one shift left in the table of bind_readers, not for a general fallback: width 2 with
// neither 0 nor -1 means -2. The result also replaces m_cache.
device_rom_interface::readers device_rom_interface::rom_cache_readers(int width, int shift, endianness_t endian)
{
	address_space &rom = space(AS_PROGRAM);
	// an 8-bit space asks for shift 0 whatever it has: the cache refuses another
	switch (width)
	{
	case 0:
		return cache_readers<0, 0>(rom, endian, m_cache);
	case 1:
		if (shift == 3)
			return cache_readers<1, 3>(rom, endian, m_cache);
		if (shift == 0)
			return cache_readers<1, 0>(rom, endian, m_cache);
		return cache_readers<1, -1>(rom, endian, m_cache);
	case 2:
		if (shift == 0)
			return cache_readers<2, 0>(rom, endian, m_cache);
		if (shift == -1)
			return cache_readers<2, -1>(rom, endian, m_cache);
		return cache_readers<2, -2>(rom, endian, m_cache);
	default:
		if (shift == 0)
			return cache_readers<3, 0>(rom, endian, m_cache);
		if (shift == -1)
			return cache_readers<3, -1>(rom, endian, m_cache);
		if (shift == -2)
			return cache_readers<3, -2>(rom, endian, m_cache);
		return cache_readers<3, -3>(rom, endian, m_cache);
	}
}

void device_rom_interface::rom_unmap_read(offs_t start, offs_t end)
{
	space(AS_PROGRAM).unmap_generic(start, end, 0, read_or_write::READ, false);
}

void device_rom_interface::rom_install_read(offs_t start, offs_t end, offs_t mirror, void *base)
{
	space(AS_PROGRAM).install_ram_generic(start, end, mirror, read_or_write::READ, base);
}

memory_bank *device_rom_interface::rom_install_bank(offs_t start, offs_t end)
{
	// Installing comes first because the lookup below finds the bank by the tag given here. A null
	// result is made fatal by set_rom.
	space(AS_PROGRAM).install_bank_generic(start, end, 0, device().tag(), "");
	auto const &banks = device().machine().memory().banks();
	auto const found = banks.find(device().tag());
	return (found != banks.end()) ? found->second.get() : nullptr;
}

void device_rom_interface::bind_readers(const address_space_config &config)
{
	// which readers each (data width, shift) binds: bit 0 byte .. bit 3 qword
	struct shape
	{
		int data_width;
		int shift;
		int width;
		unsigned bound;
	};
	static constexpr shape s_shapes[] = {
		{ 16, 3, 1, 0xf }, { 16, 0, 1, 0xf }, { 16, -1, 1, 0xc },
		{ 32, 0, 2, 0xf }, { 32, -1, 2, 0xe }, { 32, -2, 2, 0xc },
		{ 64, 0, 3, 0xf }, { 64, -1, 3, 0xe }, { 64, -2, 3, 0xc }, { 64, -3, 3, 0x8 } };

	int const data_width = config.data_width();
	int const shift = config.addr_shift();
	int width = -1;
	unsigned bound = 0;
	if (data_width == 8)
	{
		// the shift is left to the cache request to accept or refuse
		width = 0;
		bound = 0xf;
	}
	for (shape const &s : s_shapes)
	{
		if ((s.data_width == data_width) && (s.shift == shift))
		{
			width = s.width;
			bound = s.bound;
		}
	}
	// An unlisted shape leaves the readers empty. Calling an empty reader goes through a null
	// function pointer, so its bool operator has to be tested first.
	if (width < 0)
		return;

	readers const r = rom_cache_readers(width, shift, config.endianness());
	// The request returns all four readers and the mask drops those the shape does not offer:
	// 64-bit data with shift -3 has mask 0x8, so only m_r64 is bound.
	m_r8 = (bound & 1) ? r.r8 : reader<u8>();
	m_r16 = (bound & 2) ? r.r16 : reader<u16>();
	m_r32 = (bound & 4) ? r.r32 : reader<u32>();
	m_r64 = (bound & 8) ? r.r64 : reader<u64>();
}

void device_rom_interface::interface_pre_start()
{
	address_space_config const *const config = space_config(AS_PROGRAM);
	if (!config)
		return;

	// Binding comes before the map check, so a device with its own configured map gets its readers
	// too.
	bind_readers(*config);

	device().save_item(m_cur_bank, "m_cur_bank");
	device().save_item(m_bank_count, "m_bank_count");

	if (has_configured_map(AS_PROGRAM))
		return;

	// The tag is the device's base tag, so the region is looked up from the owner. A device
	// without an owner takes the missing region path.
	device_t *const owner = device().owner();
	memory_region *const region = owner ? owner->memregion(m_rom_tag) : nullptr;
	// an empty region has nothing to bank or mirror: it counts as missing
	if (region && region->bytes())
	{
		set_rom(region->base(), region->bytes());
		return;
	}
	device().logerror("ROM region '%s' not found\n", m_rom_tag);
	rom_unmap_read(0, rom_end());
}

void device_rom_interface::set_rom(const void *base, u32 size)
{
	offs_t const mend = rom_end();
	// nothing to show: never bank or mirror over a null base
	if (!base || !size)
	{
		rom_unmap_read(0, mend);
		return;
	}
	u32 const rend = size - 1;

	if (m_rom_config.addr_width() >= 32)
	{
		m_bank_count = 1;
	}
	else
	{
		// Only whole banks count: 0x28000 bytes over a 16-bit space give 0x28000 / 0x10000 = 2,
		// and the last 0x8000 bytes belong to no bank. A ROM smaller than the space gives 0,
		// raised to 1.
		m_bank_count = int(size / (u64(mend) + 1));
		if (m_bank_count <= 0)
			m_bank_count = 1;
	}

	// A ROM that exactly fills the space also goes through a bank, with one entry.
	if (rend >= mend)
	{
		m_bank = rom_install_bank(0, mend);
		if (!m_bank)
			fatalerror("%s: device_rom_interface::set_rom could not find its bank", device().tag());
		// The stride mend + 1 cannot wrap to 0 here: with a 32-bit space, rend is at most
		// 0xfffffffe and never reaches mend.
		m_bank->configure_entries(0, m_bank_count, const_cast<void *>(base), mend + 1);
		m_cur_bank = 0;
		return;
	}

	// The shifts copy the top set bit into every lower one, rounding up to a power of two less
	// one: a size of 0x3000 gives rend 0x2fff and rmask 0x3fff.
	u32 rmask = rend;
	rmask |= rmask >> 1;
	rmask |= rmask >> 2;
	rmask |= rmask >> 4;
	rmask |= rmask >> 8;
	rmask |= rmask >> 16;
	// A size that is no power of two leaves a hole in each mirror, 0x3000-0x3fff in that example.
	// The unmap must precede the install, or it would take the ROM out again.
	if (rmask != rend)
		rom_unmap_read(0, mend);
	// The mirror bits are the address bits above the rounded size: 0xffff ^ 0x3fff = 0xc000 shows
	// the ROM four times.
	rom_install_read(0, rend, mend ^ rmask, const_cast<void *>(base));
}

void device_rom_interface::set_rom_bank(int bank)
{
	if (!m_bank)
		fatalerror("%s: device_rom_interface::set_rom_bank called without banking setup", device().tag());

	if (bank >= m_bank_count)
	{
		device().logerror("Warning: requested bank %x higher than actual bank count %x\n", bank, m_bank_count);
		// Too high a number wraps: bank 5 of 4 selects bank 1.
		bank %= m_bank_count;
	}

	if (bank == m_cur_bank)
		return;

	// The number and the bank entry are both set before the hook runs, so an override of
	// rom_bank_updated already sees the new bank.
	m_cur_bank = bank;
	m_bank->set_entry(bank);
	rom_bank_updated();
}

// Loading restores the number alone, so the bank is pointed at it again here. This bypasses
// set_rom_bank, and rom_bank_updated is not called.
void device_rom_interface::interface_post_load()
{
	if (m_bank)
		m_bank->set_entry(m_cur_bank);
}

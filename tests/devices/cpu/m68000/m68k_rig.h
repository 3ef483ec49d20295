// The recording rig of the handler tests: a 680x0 of any variant on 16 MiB
// of flat RAM whose bus logs every access with its size, direction and
// function code (and the status register at each write), running one
// instruction at a time through the real loop; on a 68030 it can fail the
// translation of one page.
#ifndef VEXO_TESTS_DEVICES_CPU_M68000_M68K_RIG_H
#define VEXO_TESTS_DEVICES_CPU_M68000_M68K_RIG_H

#include "m68k_test_support.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <ostream>
#include <vector>

namespace m68k_test {

// an FP register's value and the host's x87 extended value with its bits
inline floatx80 x80(long double v)
{
	unsigned char bytes[sizeof(long double)];
	std::memcpy(bytes, &v, sizeof(bytes));
	floatx80 r;
	std::memcpy(&r.low, bytes, 8);
	std::memcpy(&r.high, bytes + 8, 2);
	return r;
}

inline long double host(floatx80 v)
{
	unsigned char bytes[sizeof(long double)] = { };
	std::memcpy(bytes, &v.low, 8);
	std::memcpy(bytes + 8, &v.high, 2);
	long double r;
	std::memcpy(&r, bytes, sizeof(r));
	return r;
}

// one bus access: the byte address of its first byte and its size in bytes
struct logged_access
{
	char dir;
	offs_t address;
	int size;
	u16 fc;
	u32 value;
	u32 sr = 0;     // at writes only
	bool operator==(const logged_access &) const = default;
};

inline void PrintTo(const logged_access &a, std::ostream *os)
{
	*os << a.dir << ' ' << std::hex << a.address << '/' << a.size << " fc " << a.fc << " = " << a.value;
	if (a.dir == 'w')
		*os << " sr " << a.sr;
}

class m68k_rig
{
public:
	static constexpr offs_t RAM_BYTES = 16 << 20;
	static constexpr offs_t CODE = 0x1000;
	static constexpr u32 SSP = 0x8000;
	// where the vectors lead: vector v to SLED + 0x100 * v, NOPs throughout
	// (on a smaller space, sled() in its upper half)
	static constexpr u32 SLED = 0x400000;

	explicit m68k_rig(device_type type = M68000) : m_machine(of(type))
	{
		m68000_base_device &c = cpu();
		address_space &space = m_machine.program();
		// the whole space where it is smaller (the 68008's 1 MiB)
		m_bytes = offs_t(std::min<u64>(RAM_BYTES, u64(space.addrmask()) + 1));
		m_ram.assign(m_bytes, 0);
		m_swizzle = (space.data_width() / 8) - 1;
		space.install_ram_generic(0, m_bytes - 1, 0, read_or_write::READWRITE, m_ram.data());
		switch (space.data_width())
		{
		case 8: tap<u8>(space); break;
		case 16: tap<u16>(space); break;
		default: tap<u32>(space); break;
		}
		core::reset_cycles(c) = 0;
		core::pref_addr(c) = 0xffffffff;
		core::set_sr_noint(c, 0x2700);
		core::da_regs(c)[15] = SSP;
		// a vector table pointing into a sled of NOPs
		m_sled = (m_bytes < RAM_BYTES) ? (m_bytes / 2) : SLED;
		for (u32 v = 0; v < 256; v++)
			poke32(4 * v, m_sled + 0x100 * v);
		for (u32 a = m_sled; a < m_sled + 0x10000; a += 2)
			poke16(a, 0x4e71);
	}

	m68000_base_device &cpu() { return m_machine.cpu(); }
	u32 sled() const { return m_sled; }
	m68k_machine &machine() { return m_machine; }

	// the RAM holds the bus's words in host order
	void poke8(offs_t a, u8 v) { m_ram[(a % m_bytes) ^ m_swizzle] = v; }
	void poke16(offs_t a, u16 v) { poke8(a, u8(v >> 8)); poke8(a + 1, u8(v)); }
	void poke32(offs_t a, u32 v) { poke16(a, u16(v >> 16)); poke16(a + 2, u16(v)); }
	u8 peek8(offs_t a) const { return m_ram[(a % m_bytes) ^ m_swizzle]; }
	u16 peek16(offs_t a) const { return u16((peek8(a) << 8) | peek8(a + 1)); }
	u32 peek32(offs_t a) const { return (u32(peek16(a)) << 16) | peek16(a + 2); }
	void load(offs_t a, const std::vector<u16> &words) { for (u16 w : words) { poke16(a, w); a += 2; } }

	// places the words at CODE and runs the first instruction there (with
	// any address error it raises); returns the cycles it took
	int exec(const std::vector<u16> &words, offs_t at = CODE)
	{
		load(at, words);
		m68000_base_device &c = cpu();
		core::pc(c) = at;
		core::pref_addr(c) = 0xffffffff;
		log.clear();
		return 1 - core::run(c, 1);
	}

	// the 256-byte pages of the low 64 KiB mapped onto themselves but one
	void fail_page(u32 page)
	{
		m68000_base_device &c = cpu();
		core::mmu_tc(c) = 0x80888800;
		core::mmu_crp_limit(c) = 2;
		core::mmu_crp_aptr(c) = 0x800000;
		poke32(0x800000, 0x800400 | 2);
		for (u32 p = 0; p < 256; p++)
			poke32(0x800400 + 4 * p, (p == page) ? 0 : ((p << 8) | 1));
		core::pmmu_enabled(c) = 1;
	}

	std::vector<logged_access> log;
	// the data accesses of the log (function codes 1 and 5), the fetches left out
	std::vector<logged_access> data_log() const
	{
		std::vector<logged_access> data;
		for (const logged_access &a : log)
			if ((a.fc & 3) == 1)
				data.push_back(a);
		return data;
	}
	bool logging = true;

private:
	template <typename T>
	void tap(address_space &space)
	{
		constexpr int width = sizeof(T);
		space.install_read_tap(0, m_bytes - 1, 0, "rig reads", [this] (offs_t offset, T &data, T mask) { record('r', offset, data, mask); });
		space.install_write_tap(0, m_bytes - 1, 0, "rig writes", [this] (offs_t offset, T &data, T mask) { record('w', offset, data, mask); });
		static_assert(width <= 4);
	}

	template <typename T>
	void record(char dir, offs_t offset, T data, T mask)
	{
		if (!logging || !mask)
			return;
		int const low_zero = std::countr_zero(u32(mask));
		int const bytes = std::popcount(u32(mask)) / 8;
		// the lanes are big-endian: the lowest set lane is the last byte
		offs_t const lanes = sizeof(T);
		offs_t const base = offset & ~(lanes - 1);
		offs_t const first = base + lanes - (low_zero / 8) - bytes;
		u32 const value = u32(data & mask) >> low_zero;
		m68000_base_device &c = cpu();
		log.push_back({ dir, first, bytes, core::bus_fc(c), value, (dir == 'w') ? core::get_sr(c) : 0 });
	}

	m68k_machine m_machine;
	std::vector<u8> m_ram;
	offs_t m_bytes = RAM_BYTES;
	u32 m_sled = SLED;
	offs_t m_swizzle = 0;
};

} // namespace m68k_test

#endif // VEXO_TESTS_DEVICES_CPU_M68000_M68K_RIG_H

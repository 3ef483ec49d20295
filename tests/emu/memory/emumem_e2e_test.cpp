// A whole machine start: two CPUs and a chip whose maps hold RAM, ROM from an
// explicit and an implicit region, banks, a share of both CPUs, a submap, ports
// and delegates of three widths. Every range is read and written through the
// space, the accessor table and an access cache; then every memory and bank
// row of the handler maps is checked to point inside memory the manager owns.
#include "emu_test_support.h"

#include "device/dimemory.h"
#include "ioport_test_support.h"
#include "memory/addrmap.h"
#include "memory/emumem.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

using emu_test::mini_machine;

namespace {

DECLARE_DEVICE_TYPE(E2E_CPU, e2e_cpu_device)
DECLARE_DEVICE_TYPE(E2E_CHIP, e2e_chip_device)

// A bus master whose program space and map the test chooses; its members are
// the handlers the maps bind.
class e2e_cpu_device : public device_t, public device_memory_interface
{
public:
	using map_function = std::function<void (e2e_cpu_device &, address_map &)>;

	e2e_cpu_device(const machine_config &mconfig, const char *tag, device_t *owner, u32 clock)
		: device_t(mconfig, E2E_CPU, tag, owner, clock)
		, device_memory_interface(mconfig, *this)
	{
	}

	void configure(const address_space_config &config, map_function map)
	{
		m_config = config;
		m_map = std::move(map);
		m_config.m_internal_map = address_map_constructor([this] (address_map &map) { m_map(*this, map); }, "e2e map");
	}

	// 32-bit registers, offset and mask
	u32 reg32_r(offs_t offset, u32 mem_mask) { last_mask32 = mem_mask; return regs32[offset]; }
	void reg32_w(offs_t offset, u32 data, u32 mem_mask) { last_mask32 = mem_mask; regs32[offset] = (regs32[offset] & ~mem_mask) | (data & mem_mask); }
	// 16-bit registers on both halves, offset only
	u16 reg16_r(offs_t offset) { return regs16[offset]; }
	void reg16_w(offs_t offset, u16 data) { regs16[offset] = data; }
	// 8-bit registers on two lanes, space and offset
	u8 reg8_r(address_space &space, offs_t offset) { last_space = &space; return regs8[offset]; }
	void reg8_w(address_space &space, offs_t offset, u8 data) { last_space = &space; regs8[offset] = data; }
	// a constant, no arguments
	u32 id_r() { return 0x5eed0001; }

	std::array<u32, 64> regs32{};
	std::array<u16, 64> regs16{};
	std::array<u8, 64> regs8{};
	u32 last_mask32 = 0;
	address_space *last_space = nullptr;

protected:
	space_config_vector memory_space_config() const override { return { { AS_PROGRAM, &m_config } }; }
	void device_start() override { }

private:
	address_space_config m_config;
	map_function m_map;
};

// A peripheral without a bus of its own, imported into the main CPU's map.
class e2e_chip_device : public device_t
{
public:
	e2e_chip_device(const machine_config &mconfig, const char *tag, device_t *owner, u32 clock)
		: device_t(mconfig, E2E_CHIP, tag, owner, clock)
	{
	}

	void map(address_map &map)
	{
		map(0x00, 0x3f).r(FUNC(e2e_chip_device::reg_r)).w(FUNC(e2e_chip_device::reg_w));
	}

	u8 reg_r(offs_t offset) { return regs[offset]; }
	void reg_w(offs_t offset, u8 data) { regs[offset] = data; }

	std::array<u8, 0x40> regs{};

protected:
	void device_start() override { }
};

DEFINE_DEVICE_TYPE(E2E_CPU, e2e_cpu_device, "e2e_cpu", "End-to-End Memory CPU")
DEFINE_DEVICE_TYPE(E2E_CHIP, e2e_chip_device, "e2e_chip", "End-to-End Memory Chip")

constexpr u32 DEVICE_REGION_BYTES = 0x10000;
constexpr u32 DATA_REGION_BYTES = 0x8000;
constexpr u32 BANK_REGION_BYTES = 0x40000;

void main_map(e2e_cpu_device &, address_map &map)
{
	map(0x000000, 0x00ffff).rom();                                  // the CPU's own region, implicitly
	map(0x100000, 0x10ffff).ram();
	map(0x110000, 0x110fff).ram().mirror(0x0e0000);                 // eight copies
	map(0x200000, 0x203fff).rom().region("data", 0x1000);
	map(0x300000, 0x30ffff).bankr("bank");
	map(0x310000, 0x310fff).bankrw("rwbank");
	map(0x400000, 0x400fff).ram().share("^shared");
	map(0x500000, 0x5000ff).m("chip", address_map_constructor(&e2e_chip_device::map, "e2e_chip_device::map", static_cast<e2e_chip_device *>(nullptr))).umask32(0x000000ff);
	map(0x600000, 0x600003).portr("IN0");
	map(0x600004, 0x600007).portw("OUT0");
	map(0x700000, 0x7000ff).r(FUNC(e2e_cpu_device::reg32_r)).w(FUNC(e2e_cpu_device::reg32_w));
	map(0x710000, 0x71007f).r(FUNC(e2e_cpu_device::reg16_r)).w(FUNC(e2e_cpu_device::reg16_w));
	map(0x720000, 0x72007f).r(FUNC(e2e_cpu_device::reg8_r)).w(FUNC(e2e_cpu_device::reg8_w)).umask32(0x00ff00ff);
	map(0x730000, 0x730003).r(FUNC(e2e_cpu_device::id_r));
	map(0x740000, 0x740fff).noprw();
}

// an 8-bit CPU on the same shared memory
void second_map(e2e_cpu_device &, address_map &map)
{
	map(0x0000, 0x0fff).ram().share("^shared");
	map(0x8000, 0x803f).r(FUNC(e2e_cpu_device::reg8_r)).w(FUNC(e2e_cpu_device::reg8_w));
}

// bytes no two regions share, so that a read from the wrong place shows
void fill(memory_region &region, u32 seed)
{
	u32 state = seed;
	for (u32 i = 0; i < region.bytes(); ++i)
	{
		state ^= state << 13;
		state ^= state >> 17;
		state ^= state << 5;
		region.base()[i] = u8(state);
	}
}

u32 le32(const u8 *p)
{
	return u32(p[0]) | (u32(p[1]) << 8) | (u32(p[2]) << 16) | (u32(p[3]) << 24);
}

// The machine above, started; the banks configured as a driver would in its start.
class MemoryEndToEnd : public testing::Test
{
protected:
	MemoryEndToEnd()
		: m([] (machine_config &config, device_t &)
		{
			static_cast<e2e_cpu_device &>(config.device_add("maincpu", E2E_CPU, 0))
					.configure(address_space_config("program", ENDIANNESS_LITTLE, 32, 24), main_map);
			static_cast<e2e_cpu_device &>(config.device_add("cpu2", E2E_CPU, 0))
					.configure(address_space_config("program", ENDIANNESS_LITTLE, 8, 16), second_map);
			config.device_add("chip", E2E_CHIP, 0);
			static_cast<emu_test::port_device &>(config.device_add("ports", emu_test::TEST_PORT_DEVICE, 0)).set_ports([] (ioport_configurer &ports)
			{
				ports.port_alloc(":maincpu:IN0").field_alloc(IPT_DIPSWITCH, 0x89abcdef, 0xffffffff);
				ports.port_alloc(":maincpu:OUT0").field_alloc(IPT_DIPSWITCH, 0, 0xffffffff);
			});
		})
	{
		memory_manager &memory = m.machine().memory();
		fill(*memory.region_alloc(":maincpu", DEVICE_REGION_BYTES, 4, ENDIANNESS_LITTLE), 0x1234567);
		fill(*memory.region_alloc(":maincpu:data", DATA_REGION_BYTES, 4, ENDIANNESS_LITTLE), 0x89abcde);
		fill(*memory.region_alloc(":maincpu:banks", BANK_REGION_BYTES, 4, ENDIANNESS_LITTLE), 0x2468ace);
		m.start();
		emu_test::open_ports(m.machine());
		in0 = m.machine().ioport().port(":maincpu:IN0");
		out0 = m.machine().ioport().port(":maincpu:OUT0");
		main = &m.device<e2e_cpu_device>("maincpu");
		second = &m.device<e2e_cpu_device>("cpu2");
		chip = &m.device<e2e_chip_device>("chip");
		space = &main->space(AS_PROGRAM);
		space2 = &second->space(AS_PROGRAM);
		space->accessors(acc);
		cache.reset(space->cache<2, 0, ENDIANNESS_LITTLE>());
	}

	const u8 *region(const char *tag) { return m.machine().memory().region_find(tag)->base(); }

	void configure_bank()
	{
		memory_bank *const bank = main->membank("bank");
		ASSERT_NE(nullptr, bank);
		bank->configure_entries(0, 4, m.machine().memory().region_find(":maincpu:banks")->base(), 0x10000);
	}

	// the same dword through the space, the accessor table and a cache agree
	u32 read_all_ways(offs_t address)
	{
		u32 const direct = space->read_dword(address);
		EXPECT_EQ(direct, acc.read_dword(*space, address)) << std::hex << address;
		EXPECT_EQ(direct, cache->read_dword(address)) << std::hex << address;
		return direct;
	}

	mini_machine m;
	ioport_port *in0 = nullptr;
	ioport_port *out0 = nullptr;
	e2e_cpu_device *main = nullptr;
	e2e_cpu_device *second = nullptr;
	e2e_chip_device *chip = nullptr;
	address_space *space = nullptr;
	address_space *space2 = nullptr;
	data_accessors acc{};
	std::unique_ptr<memory_access_cache<2, 0, ENDIANNESS_LITTLE> > cache;
};


TEST_F(MemoryEndToEnd, RomReadsItsRegionsAndIgnoresWrites)
{
	const u8 *const own = region(":maincpu");
	const u8 *const data = region(":maincpu:data");
	for (offs_t offset : { 0x0000U, 0x0004U, 0x1230U, 0xfffcU })
		EXPECT_EQ(le32(own + offset), read_all_ways(offset)) << std::hex << offset;
	for (offs_t offset : { 0x0000U, 0x0ffcU, 0x3ffcU })
		EXPECT_EQ(le32(data + 0x1000 + offset), read_all_ways(0x200000 + offset)) << std::hex << offset;

	// narrower and unaligned reads take their lanes from the same words
	EXPECT_EQ(own[0x1233], space->read_byte(0x1233));
	EXPECT_EQ(u16(own[0x1232] | (own[0x1233] << 8)), space->read_word(0x1232));
	EXPECT_EQ(le32(own + 0x1231), space->read_dword_unaligned(0x1231));

	u32 const before = space->read_dword(0x2000);
	space->write_dword(0x2000, ~before);
	acc.write_dword(*space, 0x200000, 0);
	EXPECT_EQ(before, space->read_dword(0x2000));
	EXPECT_EQ(le32(data + 0x1000), space->read_dword(0x200000));
}

TEST_F(MemoryEndToEnd, RamAndItsMirrorsKeepWhatIsWritten)
{
	space->write_dword(0x100000, 0x11223344);
	space->write_word(0x100006, 0xbeef);
	space->write_byte(0x100005, 0x5a);
	acc.write_dword_masked(*space, 0x108000, 0xffffffff, 0x00ff00ff);
	EXPECT_EQ(0x11223344U, read_all_ways(0x100000));
	EXPECT_EQ(0xbeef5a00U, read_all_ways(0x100004));
	EXPECT_EQ(0x00ff00ffU, read_all_ways(0x108000));
	EXPECT_EQ(0x5a001122U, space->read_dword_unaligned(0x100002));
	EXPECT_EQ(0xbeef5a0011223344ULL, space->read_qword(0x100000));

	space->write_dword_unaligned(0x10fffe, 0xa1b2c3d4);
	EXPECT_EQ(0xc3d40000U, space->read_dword(0x10fffc));
	EXPECT_EQ(0xa1b2U, space->read_word(0x110000)) << "the next range is the mirrored RAM";

	// the eight mirror copies are one memory
	space->write_dword(0x110010, 0xcafef00d);
	for (offs_t copy = 0x110000; copy <= 0x1f0000; copy += 0x20000)
		EXPECT_EQ(0xcafef00dU, read_all_ways(copy + 0x10)) << std::hex << copy;
	acc.write_dword(*space, 0x1d0ffc, 0x600dcafe);
	EXPECT_EQ(0x600dcafeU, space->read_dword(0x110ffc));
	EXPECT_EQ(space->get_read_ptr(0x110ffc), space->get_read_ptr(0x1d0ffc));
	EXPECT_EQ(space->get_read_ptr(0x110000), space->get_write_ptr(0x150000));
}

TEST_F(MemoryEndToEnd, BanksFollowTheirCurrentEntry)
{
	// a bank without entries reads the unmap value and drops writes
	EXPECT_EQ(0U, read_all_ways(0x300000));
	EXPECT_EQ(nullptr, space->get_read_ptr(0x300000));

	configure_bank();
	memory_bank &bank = *main->membank("bank");
	const u8 *const banks = region(":maincpu:banks");
	for (int entry : { 0, 2, 3, 1 })
	{
		bank.set_entry(entry);
		for (offs_t offset : { 0x0000U, 0x7ff0U, 0xfffcU })
			EXPECT_EQ(le32(banks + entry * 0x10000 + offset), read_all_ways(0x300000 + offset)) << entry << " " << std::hex << offset;
		EXPECT_EQ(banks + entry * 0x10000 + 0x40, space->get_read_ptr(0x300040));
	}
	// the bank is read-only: the write side stays unmapped
	u32 const before = space->read_dword(0x300000);
	space->write_dword(0x300000, ~before);
	EXPECT_EQ(before, space->read_dword(0x300000));

	// a bank written to got memory of its own at start
	memory_bank &rwbank = *main->membank("rwbank");
	ASSERT_NE(nullptr, rwbank.base());
	space->write_dword(0x310ffc, 0x0badf00d);
	EXPECT_EQ(0x0badf00dU, read_all_ways(0x310ffc));
	EXPECT_EQ(0x0badf00dU, le32(static_cast<const u8 *>(rwbank.base()) + 0xffc));
}

TEST_F(MemoryEndToEnd, SharedMemoryIsOneMemoryForBothCpus)
{
	memory_share *const share = m.root().memshare("shared");
	ASSERT_NE(nullptr, share);
	ASSERT_NE(nullptr, share->ptr());
	EXPECT_EQ(share->ptr(), space->get_read_ptr(0x400000));
	EXPECT_EQ(share->ptr(), space2->get_write_ptr(0x0000));

	space->write_dword(0x400010, 0x11223344);
	EXPECT_EQ(0x44, space2->read_byte(0x0010));
	EXPECT_EQ(0x11, space2->read_byte(0x0013));
	EXPECT_EQ(0x3344, space2->read_word(0x0010));

	space2->write_byte(0x0ffe, 0xab);
	space2->write_byte(0x0fff, 0xcd);
	EXPECT_EQ(0xcdab0000U, read_all_ways(0x400ffc) & 0xffff0000);
	EXPECT_EQ(0xcd, static_cast<const u8 *>(share->ptr())[0xfff]);
}

TEST_F(MemoryEndToEnd, SubmapChipServesItsLane)
{
	space->write_byte(0x500000, 0x12);
	space->write_dword(0x500004, 0xffffff34);
	acc.write_byte(*space, 0x500009, 0x77);        // lane 1: no chip there
	EXPECT_EQ(0x12, chip->regs[0]);
	EXPECT_EQ(0x34, chip->regs[1]);
	EXPECT_EQ(0x00, chip->regs[2]);

	chip->regs[0x3f] = 0xe5;
	EXPECT_EQ(0xe5U, read_all_ways(0x5000fc));
	EXPECT_EQ(0xe5, space->read_byte(0x5000fc));
	EXPECT_EQ(0x00, space->read_byte(0x5000fd));
}

TEST_F(MemoryEndToEnd, PortsAndDelegatesAnswerTheirRanges)
{
	EXPECT_EQ(0x89abcdefU, read_all_ways(0x600000));
	emu_test::set_port_value(*in0, 0x01020304);
	EXPECT_EQ(0x0304, space->read_word(0x600000));
	space->write_dword(0x600004, 0x5a5a1234, 0xffff0000);
	EXPECT_EQ(0x5a5a0000U, out0->output_value());

	// 32 bits: offset in bus words, the access mask as made
	space->write_dword(0x700010, 0xdeadbeef);
	EXPECT_EQ(0xdeadbeefU, main->regs32[4]);
	space->write_word(0x700012, 0x1234);
	EXPECT_EQ(0x1234beefU, main->regs32[4]);
	EXPECT_EQ(0xffff0000U, main->last_mask32);
	EXPECT_EQ(0x1234beefU, read_all_ways(0x700010));

	// 16 bits on both halves: one handler offset per half word
	space->write_dword(0x710008, 0xaaaabbbb);
	EXPECT_EQ(0xbbbb, main->regs16[4]);
	EXPECT_EQ(0xaaaa, main->regs16[5]);
	main->regs16[0x3f] = 0x4321;
	EXPECT_EQ(0x4321, space->read_word(0x71007e));

	// 8 bits on lanes 0 and 2: lanes 1 and 3 read the unmap value
	space->write_dword(0x720008, 0x44332211);
	EXPECT_EQ(0x11, main->regs8[4]);
	EXPECT_EQ(0x33, main->regs8[5]);
	EXPECT_EQ(0x00330011U, read_all_ways(0x720008));
	EXPECT_EQ(space, main->last_space);

	EXPECT_EQ(0x5eed0001U, read_all_ways(0x730000));

	// the second CPU's own delegate binds to that CPU
	space2->write_byte(0x8003, 0x99);
	EXPECT_EQ(0x99, second->regs8[3]);
	EXPECT_EQ(0, main->regs8[3]);
	EXPECT_EQ(space2, second->last_space);
}

TEST_F(MemoryEndToEnd, QuietAndUnmappedRangesReadTheUnmapValue)
{
	m.enable_logging();
	space->set_log_unmap(true);
	EXPECT_EQ(0U, read_all_ways(0x740000));
	space->write_dword(0x740ffc, 1);
	EXPECT_TRUE(m.log().empty());

	EXPECT_EQ(0U, space->read_dword(0x800000));
	space->write_dword(0x300000, 1);
	EXPECT_EQ(2U, m.log().size());
}

// Every memory and bank row of both handler maps reaches only memory that a
// block, a region or a share of the manager holds, over its whole range.
TEST_F(MemoryEndToEnd, MemoryRowsLieInsideTheirBacking)
{
	configure_bank();
	main->membank("bank")->set_entry(3);

	memory_manager &memory = m.machine().memory();
	struct extent { const u8 *start; const u8 *end; };
	std::vector<extent> backing;
	for (const auto &block : memory.blocks())
		backing.push_back({ block->data(), block->data() + block->bytes() });
	for (const auto &region : memory.regions())
		backing.push_back({ region.second->base(), region.second->end() });
	for (const auto &share : memory.shares())
		backing.push_back({ static_cast<const u8 *>(share.second->ptr()), static_cast<const u8 *>(share.second->ptr()) + share.second->bytes() });
	std::vector<std::string> bank_names;
	for (const auto &bank : memory.banks())
		bank_names.push_back(bank.second->name());

	auto const inside = [&backing] (const u8 *first, const u8 *last)
	{
		for (const extent &e : backing)
		{
			if ((e.start <= first) && (last <= e.end))
				return true;
		}
		return false;
	};

	for (address_space *s : { space, space2 })
	{
		std::vector<memory_entry> read_map;
		std::vector<memory_entry> write_map;
		s->dump_maps(read_map, write_map);
		ASSERT_FALSE(read_map.empty());
		ASSERT_FALSE(write_map.empty());
		offs_t const unit = offs_t(s->data_width() / 8);

		int rows = 0;
		for (int side = 0; side < 2; ++side)
		{
			for (const memory_entry &row : side ? write_map : read_map)
			{
				std::string const name = row.entry->name();
				bool const is_bank = std::find(bank_names.begin(), bank_names.end(), name) != bank_names.end();
				if (name.rfind("memory@", 0) != 0 && !is_bank)
					continue;
				++rows;
				auto const ptr = [s, side] (offs_t a) { return static_cast<const u8 *>(side ? s->get_write_ptr(a) : s->get_read_ptr(a)); };
				const u8 *const first = ptr(row.start);
				const u8 *const last = ptr(row.end & ~(unit - 1));
				ASSERT_NE(nullptr, first) << name << " " << std::hex << row.start;
				ASSERT_NE(nullptr, last) << name << " " << std::hex << row.end;
				EXPECT_LE(first, last) << name;
				EXPECT_TRUE(inside(first, last + unit)) << name << " rows " << std::hex << row.start << "-" << row.end;
			}
		}
		EXPECT_GT(rows, 0);
		s->validate_reference_counts();
	}
}

} // anonymous namespace

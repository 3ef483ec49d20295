// A smoke test on the memory map of the ZN boards' main CPU: 4 MB of RAM, the
// BIOS ROM, the fixed and the banked window on the game's ROM board, the
// board's input ports, byte registers, the EEPROM window on every lane, a
// 16-bit range and the quiet ranges, all on a 32-bit little-endian bus with
// byte addresses decoding every one of its 32 address bits.
#include "emu_test_support.h"

#include "device/dimemory.h"
#include "ioport_test_support.h"
#include "memory/addrmap.h"
#include "memory/emumem.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <string>
#include <vector>

using emu_test::mini_machine;

namespace {

// Builds a machine whose CPU device carries a complete memory map and checks the ranges through
// its program space. The fixture fills three ROM regions with repeatable bytes, starts the
// machine, opens the ports and selects bank entry 0, so that each test begins from the same state.
// Handlers in the CPU and EEPROM devices store or record what reaches them in public members, and
// the tests compare these with the addresses and data they used. Addresses that no range covers
// read as zero, which the tests use to find the edges of a window.
DECLARE_DEVICE_TYPE(ZN_SMOKE_CPU, zn_smoke_cpu_device)
DECLARE_DEVICE_TYPE(ZN_SMOKE_EEPROM, zn_smoke_eeprom_device)

constexpr u32 RAM_BYTES = 0x400000;
constexpr u32 BIOS_BYTES = 0x80000;
// Three pieces of 4 MB: offset 0 is the fixed window, 0x400000 is bank entry 0 and 0x800000 is
// entry 1.
constexpr u32 BANKEDROMS_BYTES = 0xc00000;      // the fixed window and two bank entries
constexpr u32 COUNTRY_BYTES = 0x80000;

// 2 KB of byte-wide EEPROM
class zn_smoke_eeprom_device : public device_t
{
public:
	zn_smoke_eeprom_device(const machine_config &mconfig, const char *tag, device_t *owner, u32 clock)
		: device_t(mconfig, ZN_SMOKE_EEPROM, tag, owner, clock)
	{
	}

	// Counts its calls, so that a test can show that one byte access makes exactly one call. The
	// offset is used unchecked and relies on the map's range being as large as the array.
	u8 read(offs_t offset) { ++reads; return data[offset]; }
	void write(offs_t offset, u8 value) { data[offset] = value; }

	// The size has to match the range 0x1faf0000 to 0x1faf07ff in the CPU's map.
	std::array<u8, 0x800> data{};
	int reads = 0;

protected:
	void device_start() override { }
};

// The main CPU with the board's map built in; its members are the board's
// registers.
class zn_smoke_cpu_device : public device_t, public device_memory_interface
{
public:
	// The config asks for 32 data bits, 32 address bits and an address shift of 0, which makes
	// addresses count bytes. The map function is bound to this object, since its handlers are
	// members.
	zn_smoke_cpu_device(const machine_config &mconfig, const char *tag, device_t *owner, u32 clock)
		: device_t(mconfig, ZN_SMOKE_CPU, tag, owner, clock)
		, device_memory_interface(mconfig, *this)
		, m_program_config("program", ENDIANNESS_LITTLE, 32, 32, 0, address_map_constructor(&zn_smoke_cpu_device::main_map, "zn_smoke_cpu_device::main_map", this))
	{
	}

	u8 boardconfig_r(address_space &, offs_t, u8) { return 0x61; }
	u8 znsecsel_r(address_space &, offs_t, u8) { return secsel; }
	void znsecsel_w(address_space &, offs_t, u8 data, u8) { secsel = data; }
	void coin_w(address_space &, offs_t, u8 data, u8) { coins.push_back(data); }
	// Records the offset, counted in 16-bit units, and the mask of each call in order. It returns
	// all ones, so a wider read shows which bits were answered.
	u16 unknown_r(address_space &, offs_t offset, u16 mem_mask) { unknown.push_back({ offset, mem_mask }); return 0xffff; }
	// Only the low four bits select the entry: 0x10 gives entry 0 and 0xf1 gives entry 1. The
	// fixture configures just these two entries, so a test must not select a higher one.
	void bank_w(address_space &, offs_t, u8 data, u8) { membank("^rombank")->set_entry(data & 0x0f); }
	u16 kickharness_r(address_space &, offs_t, u16) { return 0xffff; }
	// Takes neither a space nor a mask, unlike the other byte handlers here, so the map is also
	// tried with this shorter call shape.
	void soundlatch_w(offs_t, u8 data) { latch.push_back(data); }

	struct unknown_access
	{
		offs_t offset;
		u16 mask;
		// Lets a whole vector of accesses be compared in a single EXPECT_EQ.
		bool operator==(const unknown_access &) const = default;
	};

	u8 secsel = 0;
	std::vector<u8> coins;
	std::vector<unknown_access> unknown;
	std::vector<u8> latch;

protected:
	space_config_vector memory_space_config() const override { return { { AS_PROGRAM, &m_program_config } }; }
	void device_start() override { }

private:
	// A caret makes a tag relative to the device's owner, so from ":maincpu" the name "^bios"
	// means ":bios". A range narrower than the bus is placed on the lanes that its addresses
	// cover, and the other lanes stay unmapped.
	void main_map(address_map &map)
	{
		map(0x00000000, 0x003fffff).ram();
		map(0x1fc00000, 0x1fc7ffff).rom().region("^bios", 0);

		// the board's own registers
		map(0x1fa00000, 0x1fa00003).portr("^P1");
		map(0x1fa00100, 0x1fa00103).portr("^P2");
		map(0x1fa00200, 0x1fa00203).portr("^SERVICE");
		map(0x1fa00300, 0x1fa00303).portr("^SYSTEM");
		map(0x1fa10000, 0x1fa10003).portr("^P3");
		map(0x1fa10100, 0x1fa10103).portr("^P4");
		// One byte at an address divisible by four puts the register on lane 0; lanes 1 to 3 of
		// the same word have no handler.
		map(0x1fa10200, 0x1fa10200).r(FUNC(zn_smoke_cpu_device::boardconfig_r));
		map(0x1fa10300, 0x1fa10300).r(FUNC(zn_smoke_cpu_device::znsecsel_r)).w(FUNC(zn_smoke_cpu_device::znsecsel_w));
		// Only reads are silenced here, so a write to this word is still logged as unmapped.
		map(0x1fa40000, 0x1fa40003).nopr();
		// Byte-wide handlers on all four lanes: a dword access is split into four calls, and the
		// offset counts bytes from the start of the window.
		map(0x1faf0000, 0x1faf07ff).r("^at28c16", FUNC(zn_smoke_eeprom_device::read)).w("^at28c16", FUNC(zn_smoke_eeprom_device::write));
		// Eight bytes behind a 16-bit handler make four units, with offsets 0 to 3.
		map(0x1fb20000, 0x1fb20007).r(FUNC(zn_smoke_cpu_device::unknown_r));
		map(0x1fa20000, 0x1fa20000).w(FUNC(zn_smoke_cpu_device::coin_w));
		map(0x1fa30000, 0x1fa30003).noprw();
		map(0x1fa60000, 0x1fa60003).nopr();

		// the game's ROM board
		map(0x1f000000, 0x1f3fffff).rom().region("^bankedroms", 0);
		// The bank has no memory of its own until an entry is configured and set, which the
		// fixture does after the start.
		map(0x1f400000, 0x1f7fffff).bankr("^rombank");
		map(0x1fb00000, 0x1fb00000).w(FUNC(zn_smoke_cpu_device::bank_w));
		// Covers only the lower half of its word, so the upper half of a dword read is zero.
		map(0x1fb40010, 0x1fb40011).r(FUNC(zn_smoke_cpu_device::kickharness_r));
		map(0x1fb40020, 0x1fb40021).r(FUNC(zn_smoke_cpu_device::kickharness_r));
		map(0x1fb80000, 0x1fbfffff).rom().region("^countryrom", 0);
		map(0x1fb60000, 0x1fb60000).w(FUNC(zn_smoke_cpu_device::soundlatch_w));
	}

	address_space_config m_program_config;
};

DEFINE_DEVICE_TYPE(ZN_SMOKE_CPU, zn_smoke_cpu_device, "zn_smoke_cpu", "ZN Smoke Test CPU")
DEFINE_DEVICE_TYPE(ZN_SMOKE_EEPROM, zn_smoke_eeprom_device, "zn_smoke_eeprom", "ZN Smoke Test EEPROM")

void fill(memory_region &region, u32 seed)
{
	// The same seed gives the same bytes on every run, and each region has a seed of its own, so a
	// window that shows the wrong region is noticed.
	u32 state = seed;
	for (u32 i = 0; i < region.bytes(); ++i)
	{
		// The product wraps at 32 bits. The byte is taken from bits 16 to 23 because the low bits
		// of such a generator repeat after short periods.
		state = state * 1103515245 + 12345;
		region.base()[i] = u8(state >> 16);
	}
}

// Puts the value together byte by byte, so it does not depend on the host: 11 22 33 44 gives
// 0x44332211. Four bytes must be readable at p.
u32 le32(const u8 *p)
{
	return u32(p[0]) | (u32(p[1]) << 8) | (u32(p[2]) << 16) | (u32(p[3]) << 24);
}

// The value serves twice: it is the default given to the port's field and the result expected when
// the address is read.
struct port_case
{
	const char *tag;
	offs_t address;
	ioport_value value;
};

// Both the port setup and the port test walk this table. The addresses have to agree with the
// portr entries of the map, and the values all differ, so that two swapped ports would show.
const port_case s_ports[] = {
	{ ":P1", 0x1fa00000, 0xfffffffe },
	{ ":P2", 0x1fa00100, 0xfffffffd },
	{ ":SERVICE", 0x1fa00200, 0xffffff0f },
	{ ":SYSTEM", 0x1fa00300, 0x0000fff7 },
	{ ":P3", 0x1fa10000, 0x12345678 },
	{ ":P4", 0x1fa10100, 0x80000001 },
};

// The board started as a driver would: regions loaded, ports present, the
// ROM bank configured in the start and set to entry 0 at reset.
class MemoryZnSmoke : public testing::Test
{
protected:
	MemoryZnSmoke()
		: m([] (machine_config &config, device_t &)
		{
			config.device_add("maincpu", ZN_SMOKE_CPU, 0);
			config.device_add("at28c16", ZN_SMOKE_EEPROM, 0);
			static_cast<emu_test::port_device &>(config.device_add("ports", emu_test::TEST_PORT_DEVICE, 0)).set_ports([] (ioport_configurer &ports)
			{
				// A single field covers all 32 bits, so the port reads as exactly the value in the
				// table.
				for (const port_case &port : s_ports)
					ports.port_alloc(port.tag).field_alloc(IPT_DIPSWITCH, port.value, 0xffffffff);
			});
		})
	{
		memory_manager &memory = m.machine().memory();
		// The regions have to exist before m.start(), since the map's ROM ranges refer to them by
		// tag.
		fill(*memory.region_alloc(":bios", BIOS_BYTES, 4, ENDIANNESS_LITTLE), 1);
		fill(*memory.region_alloc(":bankedroms", BANKEDROMS_BYTES, 4, ENDIANNESS_LITTLE), 2);
		fill(*memory.region_alloc(":countryrom", COUNTRY_BYTES, 4, ENDIANNESS_LITTLE), 3);
		m.start();
		emu_test::open_ports(m.machine());

		cpu = &m.device<zn_smoke_cpu_device>("maincpu");
		eeprom = &m.device<zn_smoke_eeprom_device>("at28c16");
		space = &cpu->space(AS_PROGRAM);
		rombank = m.root().membank("rombank");
		bankedroms = memory.region_find(":bankedroms")->base();
		// Entry n begins at 0x400000 + n * 0x400000, behind the 4 MB that the fixed window shows.
		rombank->configure_entries(0, 2, bankedroms + 0x400000, 0x400000);
		// Selects an entry before any test reads the banked window.
		rombank->set_entry(0);
	}

	// The tag must name a region that exists, because the result of the search is used without a
	// check.
	const u8 *region(const char *tag) { return m.machine().memory().region_find(tag)->base(); }

	// Owns the devices, the space, the bank and the ROM bytes to which the pointers below refer.
	mini_machine m;
	zn_smoke_cpu_device *cpu = nullptr;
	zn_smoke_eeprom_device *eeprom = nullptr;
	address_space *space = nullptr;
	memory_bank *rombank = nullptr;
	u8 *bankedroms = nullptr;
};


TEST_F(MemoryZnSmoke, RamCoversFourMegabytes)
{
	// The first dword, one in the middle and the last one. The value comes from the address:
	// 0x3ffffc gives 0xa59a5a59.
	for (offs_t address : { 0x000000U, 0x1ffffcU, 0x3ffffcU })
	{
		space->write_dword(address, address ^ 0xa5a5a5a5);
		EXPECT_EQ(address ^ 0xa5a5a5a5, space->read_dword(address)) << std::hex << address;
	}
	space->write_byte(0x3fffff, 0x7e);
	EXPECT_EQ(0x7e, space->read_byte(0x3fffff));

	// just past the RAM nothing answers
	space->write_dword(RAM_BYTES, 0xffffffff);
	EXPECT_EQ(0U, space->read_dword(RAM_BYTES));
	// Direct pointers follow the same border: there is none past the RAM, while the last dword has
	// one.
	EXPECT_EQ(nullptr, space->get_read_ptr(RAM_BYTES));
	EXPECT_NE(nullptr, space->get_read_ptr(0x3ffffc));
}

TEST_F(MemoryZnSmoke, RomWindowsReadTheirRegions)
{
	const u8 *const bios = region(":bios");
	const u8 *const country = region(":countryrom");
	// The last of these offsets is the final dword of a 512 KB region, so a window that is cut
	// short would fail.
	for (offs_t offset : { 0x0U, 0x180U, 0x7fffcU })
	{
		EXPECT_EQ(le32(bios + offset), space->read_dword(0x1fc00000 + offset)) << std::hex << offset;
		EXPECT_EQ(le32(country + offset), space->read_dword(0x1fb80000 + offset)) << std::hex << offset;
	}
	// Offset 0x1233 lies on lane 3, which checks that a byte read picks the right part of the
	// word.
	EXPECT_EQ(bios[0x1233], space->read_byte(0x1fc01233));
	EXPECT_EQ(0U, space->read_dword(0x1fc80000)) << "the BIOS is 512 KB";

	for (offs_t offset : { 0x0U, 0x123454U, 0x3ffffcU })
		EXPECT_EQ(le32(bankedroms + offset), space->read_dword(0x1f000000 + offset)) << std::hex << offset;

	u32 const before = space->read_dword(0x1fc00000);
	// The complement differs from the old value in every bit, so any part of the write that
	// reached the ROM would show in the next read.
	space->write_dword(0x1fc00000, ~before);
	EXPECT_EQ(before, space->read_dword(0x1fc00000));
}

TEST_F(MemoryZnSmoke, RomBankSwitchesWithSetEntryAndTheBankRegister)
{
	EXPECT_EQ(le32(bankedroms + 0x400000), space->read_dword(0x1f400000));
	EXPECT_EQ(le32(bankedroms + 0x7ffffc), space->read_dword(0x1f7ffffc));

	// a cache keeps its window on the bank leaf across the switch
	std::unique_ptr<memory_access_cache<2, 0, ENDIANNESS_LITTLE> > const cache(space->cache<2, 0, ENDIANNESS_LITTLE>());
	// This first read has to come before the switch, so that the cache already holds the window
	// when the bank changes.
	EXPECT_EQ(le32(bankedroms + 0x400100), cache->read_dword(0x1f400100));

	rombank->set_entry(1);
	// The same cache and address must now give the bytes of entry 1, offset 0x100 into the piece
	// at 0x800000.
	EXPECT_EQ(le32(bankedroms + 0x800100), cache->read_dword(0x1f400100));
	EXPECT_EQ(le32(bankedroms + 0x800000), space->read_dword(0x1f400000));
	EXPECT_EQ(le32(bankedroms + 0xbffffc), space->read_dword(0x1f7ffffc));
	EXPECT_EQ(bankedroms + 0x800010, space->get_read_ptr(0x1f400010));

	// the game's own register takes the low four bits
	space->write_byte(0x1fb00000, 0x10);
	EXPECT_EQ(0, rombank->entry());
	EXPECT_EQ(le32(bankedroms + 0x400000), space->read_dword(0x1f400000));
	// A dword write reaches the register through lane 0, which carries 0xf1; its low four bits
	// select entry 1.
	space->write_dword(0x1fb00000, 0xf1);
	EXPECT_EQ(1, rombank->entry());
	EXPECT_EQ(le32(bankedroms + 0x800abc), space->read_dword(0x1f400abc));
}

TEST_F(MemoryZnSmoke, PortWordsReadTheirPorts)
{
	for (const port_case &port : s_ports)
	{
		EXPECT_EQ(port.value, space->read_dword(port.address)) << port.tag;
		// The byte at offset 3 holds the top eight bits, for example 0x12 for port P3.
		EXPECT_EQ(port.value >> 24, space->read_byte(port.address + 3)) << port.tag;
	}
	// The port is read anew on each access, so a value changed after the start appears at once.
	emu_test::set_port_value(*m.machine().ioport().port(":P1"), 0x0000ff7f);
	EXPECT_EQ(0xff7fU, space->read_word(0x1fa00000));
	EXPECT_EQ(0U, space->read_dword(0x1fa00004)) << "a port answers only at its own word";
}

TEST_F(MemoryZnSmoke, ByteRegistersSitInLaneZero)
{
	EXPECT_EQ(0x61, space->read_byte(0x1fa10200));
	// The lanes without a handler give zero, so the dword holds just the register's byte.
	EXPECT_EQ(0x61U, space->read_dword(0x1fa10200));
	EXPECT_EQ(0x00, space->read_byte(0x1fa10201));

	EXPECT_EQ(0x00, space->read_byte(0x1fa10300));
	space->write_byte(0x1fa10300, 0x73);
	EXPECT_EQ(0x73, cpu->secsel);
	EXPECT_EQ(0x73, space->read_byte(0x1fa10300));
	space->write_byte(0x1fa10301, 0x8c);
	EXPECT_EQ(0x73, cpu->secsel) << "lane 1 is not the register";
	// Lane 0 carries 0x8c and is stored; the ones on the other lanes reach nothing.
	space->write_dword(0x1fa10300, 0xffffff8c);
	EXPECT_EQ(0x8c, cpu->secsel);

	space->write_byte(0x1fa20000, 0x24);
	space->write_byte(0x1fa20002, 0x23);
	// The second write fell on lane 2 and must have left no entry.
	EXPECT_EQ(std::vector<u8>{ 0x24 }, cpu->coins);
	space->write_byte(0x1fb60000, 0x5c);
	EXPECT_EQ(std::vector<u8>{ 0x5c }, cpu->latch);
}

TEST_F(MemoryZnSmoke, EepromWindowUsesEveryLane)
{
	// The first four offsets cover each lane once and the last is the final byte, where 0xa0 +
	// 0x7ff is 0x89f and is cut to 0x9f.
	for (offs_t n : { 0x000U, 0x001U, 0x002U, 0x003U, 0x7ffU })
	{
		space->write_byte(0x1faf0000 + n, u8(0xa0 + n));
		EXPECT_EQ(u8(0xa0 + n), eeprom->data[n]) << std::hex << n;
	}
	space->write_dword(0x1faf0010, 0x44332211);
	EXPECT_EQ(0x11, eeprom->data[0x10]);
	EXPECT_EQ(0x22, eeprom->data[0x11]);
	EXPECT_EQ(0x33, eeprom->data[0x12]);
	EXPECT_EQ(0x44, eeprom->data[0x13]);
	EXPECT_EQ(0x44332211U, space->read_dword(0x1faf0010));
	EXPECT_EQ(0x4433, space->read_word(0x1faf0012));
	// The bytes at 0x11 and 0x12 are 0x22 and 0x33, and the lower address gives the low half of
	// the word.
	EXPECT_EQ(0x3322, space->read_word_unaligned(0x1faf0011));

	// a byte read calls the EEPROM once, on its own lane
	eeprom->reads = 0;
	eeprom->data[0x7fe] = 0x5f;
	EXPECT_EQ(0x5f, space->read_byte(0x1faf07fe));
	EXPECT_EQ(1, eeprom->reads);
	EXPECT_EQ(0U, space->read_dword(0x1faf0800)) << "the window is 2 KB";
}

TEST_F(MemoryZnSmoke, SixteenBitRangeCountsHalfWords)
{
	using access = zn_smoke_cpu_device::unknown_access;
	EXPECT_EQ(0xffffffffU, space->read_dword(0x1fb20000));
	// A dword holds two 16-bit units, so the handler runs twice, the lower unit first, each time
	// with a full mask.
	EXPECT_EQ((std::vector<access>{ { 0, 0xffff }, { 1, 0xffff } }), cpu->unknown);
	cpu->unknown.clear();
	EXPECT_EQ(0xffffU, space->read_word(0x1fb20006));
	EXPECT_EQ(0xffU, space->read_byte(0x1fb20005));
	// Address 6 is unit 3. Address 5 is the upper byte of unit 2, so only the mask 0xff00 tells it
	// from address 4.
	EXPECT_EQ((std::vector<access>{ { 3, 0xffff }, { 2, 0xff00 } }), cpu->unknown);

	EXPECT_EQ(0xffffU, space->read_dword(0x1fb40010));
	EXPECT_EQ(0xffffU, space->read_dword(0x1fb40020));
}

TEST_F(MemoryZnSmoke, QuietRangesStayQuietUnmappedOnesLog)
{
	m.enable_logging();
	// Without this an empty log would prove nothing about the quiet ranges.
	space->set_log_unmap(true);
	EXPECT_EQ(0U, space->read_dword(0x1fa40000));
	EXPECT_EQ(0U, space->read_dword(0x1fa30000));
	space->write_dword(0x1fa30000, 0x12345678);
	EXPECT_EQ(0U, space->read_dword(0x1fa60000));
	EXPECT_TRUE(m.log().empty());

	EXPECT_EQ(0U, space->read_dword(0x1fa50000));
	ASSERT_EQ(1U, m.log().size());
	EXPECT_THAT(m.log()[0], testing::HasSubstr("unmapped program memory read from 1FA50000 & FFFFFFFF"));

	// only the read side of these is quiet
	space->write_byte(0x1fa60001, 0x01);
	space->write_dword(0x1fa40000, 0x02);
	ASSERT_EQ(3U, m.log().size());
	// The log gives the address of the whole word: a byte 0x01 written on lane 1 appears as data
	// 00000100 with mask 0000FF00.
	EXPECT_THAT(m.log()[1], testing::HasSubstr("unmapped program memory write to 1FA60000 = 00000100 & 0000FF00"));
	EXPECT_THAT(m.log()[2], testing::HasSubstr("unmapped program memory write to 1FA40000 = 00000002 & FFFFFFFF"));
}

TEST_F(MemoryZnSmoke, HandlerMapNamesEveryRange)
{
	EXPECT_EQ("memory@0", space->get_handler_string(read_or_write::READ, 0x00123450));
	EXPECT_EQ("memory@0", space->get_handler_string(read_or_write::WRITE, 0x003ffffc));
	EXPECT_EQ(rombank->name(), space->get_handler_string(read_or_write::READ, 0x1f400000));
	EXPECT_EQ(":P3", space->get_handler_string(read_or_write::READ, 0x1fa10000));
	EXPECT_EQ("nop", space->get_handler_string(read_or_write::READ, 0x1fa60000));
	// The same address is quiet for reads, so the two directions have separate entries.
	EXPECT_EQ("unmapped", space->get_handler_string(read_or_write::WRITE, 0x1fa60000));
	EXPECT_EQ("unmapped", space->get_handler_string(read_or_write::READ, 0xfffffffc));
	EXPECT_THAT(space->get_handler_string(read_or_write::READ, 0x1faf0000), testing::HasSubstr("zn_smoke_eeprom_device::read"));
	// Checks the handlers' reference counts once the map has been installed and queried.
	space->validate_reference_counts();
}

} // anonymous namespace

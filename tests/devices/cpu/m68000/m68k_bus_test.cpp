// The bus shapes on a recording space: the 32-bit lanes, the 16-bit and
// 8-bit shapes, the instruction fetch, the 68020 instruction cache, the HMMU
// mappings and the paged MMU's split and abandoned accesses.
#include "m68k_rig.h"
#include "m68k_test_support.h"

#include <gtest/gtest.h>

namespace {

using m68k_test::bus_access;
using m68k_test::core;
using m68k_test::m68k_machine;

m68k_test::machine_setup recorded(device_type type)
{
	m68k_test::machine_setup setup = m68k_test::of(type);
	setup.recording = true;
	return setup;
}

TEST(M68kBus, Lanes32)
{
	struct lane_case
	{
		const char *what;
		std::function<void (m68000_base_device &)> access;
		std::vector<bus_access> expected;
	};
	const lane_case cases[] = {
		{ "word at 0", [] (m68000_base_device &c) { core::write16(c, 0x1000, 0xabcd); }, { { 'w', 0x1000, 0xabcd0000, 0xffff0000 } } },
		{ "word at 1", [] (m68000_base_device &c) { core::write16(c, 0x1001, 0xabcd); }, { { 'w', 0x1000, 0x00abcd00, 0x00ffff00 } } },
		{ "word at 2", [] (m68000_base_device &c) { core::write16(c, 0x1002, 0xabcd); }, { { 'w', 0x1000, 0x0000abcd, 0x0000ffff } } },
		{ "word at 3", [] (m68000_base_device &c) { core::write16(c, 0x1003, 0xabcd); },
				{ { 'w', 0x1000, 0x000000ab, 0x000000ff }, { 'w', 0x1004, 0xcd000000, 0xff000000 } } },
		{ "long at 0", [] (m68000_base_device &c) { core::write32(c, 0x1000, 0x11223344); }, { { 'w', 0x1000, 0x11223344, 0xffffffff } } },
		{ "long at 1", [] (m68000_base_device &c) { core::write32(c, 0x1001, 0x11223344); },
				{ { 'w', 0x1000, 0x00112233, 0x00ffffff }, { 'w', 0x1004, 0x44000000, 0xff000000 } } },
		{ "long at 2", [] (m68000_base_device &c) { core::write32(c, 0x1002, 0x11223344); },
				{ { 'w', 0x1000, 0x00001122, 0x0000ffff }, { 'w', 0x1004, 0x33440000, 0xffff0000 } } },
		{ "long at 3", [] (m68000_base_device &c) { core::write32(c, 0x1003, 0x11223344); },
				{ { 'w', 0x1000, 0x00000011, 0x000000ff }, { 'w', 0x1004, 0x22334400, 0xffffff00 } } },
		{ "byte at 2", [] (m68000_base_device &c) { core::write8(c, 0x2002, 0x5a); }, { { 'w', 0x2000, 0x5a5a5a5a, 0x0000ff00 } } },
		{ "fetch at 0", [] (m68000_base_device &c) { core::readimm16(c, 0x1000); }, { { 'r', 0x1000, 0, 0xffff0000 } } },
		{ "fetch at 2", [] (m68000_base_device &c) { core::readimm16(c, 0x1002); }, { { 'r', 0x1000, 0, 0x0000ffff } } },
	};
	for (device_type type : { std::cref(M68020), std::cref(M68030) })
	{
		m68k_machine m(recorded(type));
		for (const lane_case &c : cases)
		{
			m.accesses.clear();
			c.access(m.cpu());
			EXPECT_EQ(c.expected, m.accesses) << m.cpu().shortname() << ": " << c.what;
		}
	}
}

TEST(M68kBus, Shapes16And8)
{
	m68k_machine m16(recorded(M68000));
	core::write8(m16.cpu(), 0x1001, 0x5a);
	core::write8(m16.cpu(), 0x1002, 0xa5);
	core::readimm16(m16.cpu(), 0x1003);
	const std::vector<bus_access> expected16 = {
		{ 'w', 0x1000, 0x5a5a, 0x00ff }, { 'w', 0x1002, 0xa5a5, 0xff00 }, { 'r', 0x1002, 0, 0xffff } };
	EXPECT_EQ(expected16, m16.accesses);

	m68k_machine m8(recorded(M68008));
	m8.read_value = 0x12;
	EXPECT_EQ(0x1212, core::readimm16(m8.cpu(), 0x2000));
	core::write16(m8.cpu(), 0x2000, 0xabcd);
	const std::vector<bus_access> expected8 = {
		{ 'r', 0x2000, 0, 0xff }, { 'r', 0x2001, 0, 0xff }, { 'w', 0x2000, 0xab, 0xff }, { 'w', 0x2001, 0xcd, 0xff } };
	EXPECT_EQ(expected8, m8.accesses);
}

// a handler's long access on the 16-bit bus goes through the data cache in
// line: at the last word its second half wraps to 0, as the space's would,
// and each half passes the rig's taps
TEST(M68kBus, LongAtTheTopOfThe16BitSpaceWraps)
{
	using m68k_test::logged_access;
	m68k_test::m68k_rig rig(M68000);
	m68000_base_device &cpu = rig.cpu();
	core::da_regs(cpu)[0] = 0x11223344;
	core::da_regs(cpu)[8] = 0xfffffe;
	rig.exec({ 0x2080 });     // MOVE.L D0,(A0)
	std::vector<logged_access> writes;
	for (const logged_access &a : rig.log)
		if (a.dir == 'w')
			writes.push_back({ a.dir, a.address, a.size, a.fc, a.value });
	const std::vector<logged_access> expected = { { 'w', 0xfffffe, 2, 5, 0x1122 }, { 'w', 0x000000, 2, 5, 0x3344 } };
	EXPECT_EQ(expected, writes);
	EXPECT_EQ(0x1122, rig.peek16(0xfffffe));
	EXPECT_EQ(0x3344, rig.peek16(0));

	rig.exec({ 0x2210 });     // MOVE.L (A0),D1
	EXPECT_EQ(0x11223344U, core::da_regs(cpu)[1]);
	std::vector<offs_t> reads;
	for (const logged_access &a : rig.log)
		if ((a.dir == 'r') && (a.fc == 5))
			reads.push_back(a.address);
	EXPECT_EQ((std::vector<offs_t>{ 0xfffffe, 0x000000 }), reads);
}

// plain RAM is fetched, read and written in place on the 16-bit bus: a
// store into code ahead of the prefetch runs, bytes and longs land in their
// lanes, memory mapped anew and taps installed later are seen at once
struct M68kPlainWindows : ::testing::Test
{
	M68kPlainWindows()
	{
		core::reset_cycles(m.cpu()) = 0;
		core::set_sr_noint(m.cpu(), 0x2700);
		core::da_regs(m.cpu())[15] = 0x8000;
		core::pc(m.cpu()) = 0x1000;
		core::pref_addr(m.cpu()) = 0xffffffff;
	}
	// the next instruction, from wherever the last one left PC
	void step() { core::run(m.cpu(), 1); }
	u32 *regs() { return core::da_regs(m.cpu()); }

	m68k_machine m;
};

TEST_F(M68kPlainWindows, StoresIntoCodeAndLanes)
{
	m.load(0x1000, {
			0x31c0, 0x1006,     // MOVE.W D0,($1006).W: over the NOP after next
			0x4e71, 0x4e71,     // NOP, NOP (becomes MOVEQ #5,D1)
			0x11c4, 0x2001,     // MOVE.B D4,($2001).W
			0x21c5, 0x2004,     // MOVE.L D5,($2004).W
			0x2c38, 0x2000,     // MOVE.L ($2000).W,D6
			0x1e38, 0x2007,     // MOVE.B ($2007).W,D7
	});
	m.poke16(0x2000, 0xaaaa);
	regs()[0] = 0x7205;
	regs()[4] = 0x55;
	regs()[5] = 0x11223344;
	for (int i = 0; i < 7; i++)
		step();
	EXPECT_EQ(5U, regs()[1]);
	EXPECT_EQ(0x1018U, core::pc(m.cpu()));
	EXPECT_EQ(0xaa55, m.peek16(0x2000));
	EXPECT_EQ(0x11223344U, m.peek32(0x2004));
	EXPECT_EQ(0xaa550000U, regs()[6]);
	EXPECT_EQ(0x44U, regs()[7] & 0xff);
}

TEST_F(M68kPlainWindows, MemoryMappedAnewIsSeen)
{
	m.load(0x1000, { 0x3438, 0x2000, 0x31c3, 0x2002, 0x3438, 0x2000, 0x31c3, 0x2002 });
	m.poke16(0x2000, 0x1111);
	regs()[3] = 0x3333;
	step();
	step();
	EXPECT_EQ(0x1111U, regs()[2] & 0xffff);

	std::vector<u16> other(0x800, 0x2222);
	m.program().install_ram_generic(0x2000, 0x2fff, 0, read_or_write::READWRITE, other.data());
	regs()[3] = 0x4444;
	step();
	step();
	EXPECT_EQ(0x2222U, regs()[2] & 0xffff);
	EXPECT_EQ(0x4444, other[1]);
}

TEST_F(M68kPlainWindows, TapsInstalledLaterSeeEveryAccess)
{
	m.load(0x1000, { 0x3438, 0x2000, 0x31c2, 0x2002, 0x3438, 0x2000, 0x31c2, 0x2002 });
	step();
	step();
	std::vector<std::pair<char, offs_t> > seen;
	address_space &space = m.program();
	space.install_read_tap(0x1000, 0x2fff, 0, "reads", [&seen] (offs_t offset, u16 &, u16) { seen.push_back({ 'r', offset }); });
	space.install_write_tap(0x2000, 0x2fff, 0, "writes", [&seen] (offs_t offset, u16 &, u16) { seen.push_back({ 'w', offset }); });
	step();
	step();
	// each extension word and its prefetch come before the operand
	const std::vector<std::pair<char, offs_t> > expected = {
		{ 'r', 0x100a }, { 'r', 0x100c }, { 'r', 0x2000 }, { 'r', 0x100e }, { 'r', 0x1010 }, { 'w', 0x2002 } };
	EXPECT_EQ(expected, seen);
}

TEST(M68kBus, InstructionCache020)
{
	m68k_machine m(recorded(M68020));
	m68000_base_device &cpu = m.cpu();
	m.read_value = 0x4e714e75;
	core::cacr(cpu) = 1;
	EXPECT_EQ(0x4e71, core::ic_read(cpu, 0x1000));
	EXPECT_EQ(0x4e75, core::ic_read(cpu, 0x1002));
	const std::vector<bus_access> one_fill = { { 'r', 0x1000, 0, 0xffffffff } };
	EXPECT_EQ(one_fill, m.accesses);

	// user and supervisor share the line under different tags
	core::flag_s(cpu) = 0;
	m.accesses.clear();
	core::ic_read(cpu, 0x1000);
	EXPECT_EQ(one_fill, m.accesses);
	core::flag_s(cpu) = 4;
	m.accesses.clear();
	core::ic_read(cpu, 0x1000);
	EXPECT_EQ(one_fill, m.accesses);

	// frozen: a miss reads past the cache and the line keeps the supervisor tag
	core::cacr(cpu) = 3;
	core::flag_s(cpu) = 0;
	m.accesses.clear();
	core::ic_read(cpu, 0x1000);
	core::ic_read(cpu, 0x1000);
	const std::vector<bus_access> direct = { { 'r', 0x1000, 0, 0xffff0000 }, { 'r', 0x1000, 0, 0xffff0000 } };
	EXPECT_EQ(direct, m.accesses);
	EXPECT_EQ((0x1000U >> 8) | 0x01000000, core::ic_address(cpu)[0]);

	// the 68030 fetches without it
	m68k_machine m30(recorded(M68030));
	core::cacr(m30.cpu()) = 1;
	core::ic_read(m30.cpu(), 0x1000);
	core::ic_read(m30.cpu(), 0x1000);
	EXPECT_EQ(2U, m30.accesses.size());
}

TEST(M68kBus, HmmuModes)
{
	struct hmmu_case { int mode; u32 logical; u32 physical; };
	const hmmu_case cases[] = {
		{ 0, 0x12345678, 0x12345678 },
		{ 2, 0x12345678, 0x00345678 },
		{ 1, 0xaa912345, 0xf9012345 },
		{ 1, 0x00e00001, 0xfe000001 },
		{ 1, 0x11f12345, 0x50f12345 },
		{ 1, 0x33812345, 0x40812345 },
		{ 1, 0x7f712345, 0x00712345 },
	};
	m68k_machine m(recorded(M68020HMMU));
	for (const hmmu_case &c : cases)
	{
		m.cpu().set_hmmu_enable(c.mode);
		m.accesses.clear();
		core::read8(m.cpu(), c.logical);
		ASSERT_EQ(1U, m.accesses.size());
		EXPECT_EQ(c.physical & ~3U, m.accesses[0].address) << c.mode << " " << std::hex << c.logical;
		offs_t address = c.logical;
		EXPECT_TRUE(core::translate_debug(m.cpu(), address));
		EXPECT_EQ(c.physical, address) << c.mode << " " << std::hex << c.logical;
	}
}

// a 68030 whose 4 KB pages map 1:1 except the invalid page at 0x3000
class M68kMmuBus : public ::testing::Test
{
protected:
	M68kMmuBus() : m(recorded(M68030))
	{
		m68000_base_device &cpu = m.cpu();
		// TC: PS 12, IS 8, TIA 12; the table sits in the cache, so no walk reads the bus
		core::mmu_tc(cpu) = 0x80c8c000;
		core::mmu_crp_limit(cpu) = 2;
		core::pmmu_enabled(cpu) = 1;
		for (u32 page = 0; page < 8; page++)
		{
			core::mmu_atc_tag(cpu)[page] = 0x08000000 | (5U << 24) | (page << 4);
			core::mmu_atc_data(cpu)[page] = ((page == 3) ? 0x08000000 : 0) | 0x01000000 | (page << 4);
		}
		core::bus_fc(cpu) = 5;
	}

	m68k_machine m;
};

TEST_F(M68kMmuBus, OddWordReadWhoseSecondByteFaults)
{
	m.read_value = 0x11223344;
	EXPECT_EQ(0xffff, core::read16(m.cpu(), 0x2fff));
	EXPECT_TRUE(m.accesses.empty());
	EXPECT_EQ(0x3000U, core::buserr_address(m.cpu()));
}

TEST_F(M68kMmuBus, SplitLongWriteWritesNeitherHalf)
{
	core::bus_rw(m.cpu()) = 0;
	core::write32(m.cpu(), 0x2ffe, 0x11223344);
	EXPECT_TRUE(m.accesses.empty());
	EXPECT_EQ(1, core::buserr_occurred(m.cpu()));
}

TEST_F(M68kMmuBus, AllOnesAfterAFault)
{
	m.read_value = 0x11223344;
	EXPECT_EQ(0xffffffffU, core::read32(m.cpu(), 0x3000));
	EXPECT_EQ(0xffffffffU, core::read32(m.cpu(), 0x1000));
	EXPECT_EQ(0xff, core::read8(m.cpu(), 0x1000));
	EXPECT_TRUE(m.accesses.empty());
	core::buserr_occurred(m.cpu()) = 0;
	EXPECT_EQ(0x11223344U, core::read32(m.cpu(), 0x1000));
}

} // anonymous namespace

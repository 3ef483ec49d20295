// The eighteen MCS-51 members: their records, memory sizes, features and
// disassemblers, the machine-cycle timing, the 8052 and 80C52 register sets
// and the DS5002FP's timed access, memory partitions and NVRAM.
#include "mcs51_test_support.h"

#include "cpu/mcs51/mcs51dasm.h"

#include "test_tempdir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>

namespace mcs51_test {
namespace {
namespace mcs51_members_checks {

// Short names for the feature bits, which the rows below combine with OR and check_member compares
// as a whole, so an extra bit fails as surely as a missing one.
constexpr u8 I8052F = mcs51_cpu_device::FEATURE_I8052;
constexpr u8 CMOS = mcs51_cpu_device::FEATURE_CMOS;
constexpr u8 I80C52F = mcs51_cpu_device::FEATURE_I80C52;
constexpr u8 DSF = mcs51_cpu_device::FEATURE_DS5002FP;

// What one member must report. A rom_size of 0 means no internal ROM, and ram_mask is the highest
// internal RAM address, 0x7f for 128 bytes or 0xff for 256.
struct member_row
{
	device_type type;
	const char *shortname;
	const char *fullname;
	int rom_size;
	int ram_mask;
	u8 features;
	int interrupts;
	int io_bits;
	std::function<bool (util::disasm_interface *)> disassembler_is;
};

// Turns a disassembler class into a predicate that fits disassembler_is. A null pointer gives
// false, and a class derived from Dasm counts as a match.
template <class Dasm>
bool is(util::disasm_interface *d) { return dynamic_cast<Dasm *>(d) != nullptr; }

// Builds a machine around Member and holds it against the row. The class and the row's type are
// given separately in each call, so a pair that does not belong together fails at the first check.
template <class Member>
void check_member(const member_row &row)
{
	SCOPED_TRACE(row.shortname);
	mcs51_machine<Member> m;
	auto &cpu = m.cpu();
	// Compares addresses, so both must refer to the one device type object; an equal copy would
	// not do.
	EXPECT_EQ(&cpu.type(), &row.type);
	EXPECT_STREQ(cpu.type().shortname(), row.shortname);
	EXPECT_STREQ(cpu.type().fullname(), row.fullname);
	EXPECT_NE(std::string(cpu.type().source()).find("src/devices/cpu/mcs51/mcs51"), std::string::npos);
	EXPECT_EQ(cpu.m_rom_size, row.rom_size);
	EXPECT_EQ(cpu.m_ram_mask, row.ram_mask);
	EXPECT_EQ(cpu.m_features, row.features);
	EXPECT_EQ(cpu.m_num_interrupts, row.interrupts);
	EXPECT_EQ(cpu.space(AS_IO).addr_width(), row.io_bits);
	EXPECT_EQ(cpu.space(AS_PROGRAM).addr_width(), 16);
	EXPECT_EQ(cpu.space(AS_DATA).addr_width(), 9);
	EXPECT_TRUE(row.disassembler_is(cpu.disassembler().get()));
	EXPECT_EQ(cpu.clocks_to_cycles(0), 0U);
	// Twelve clocks make a machine cycle and a started one counts in full: 12 clocks are 1 cycle,
	// 13 are 2. The other way, 3 cycles are 36 clocks.
	EXPECT_EQ(cpu.clocks_to_cycles(1), 1U);
	EXPECT_EQ(cpu.clocks_to_cycles(12), 1U);
	EXPECT_EQ(cpu.clocks_to_cycles(13), 2U);
	EXPECT_EQ(cpu.cycles_to_clocks(3), 36U);
	EXPECT_EQ(cpu.input_lines(), 6U);
	// the internal ROM, when there is one, is the region of the device's tag
	if (row.rom_size)
	{
		// The last byte of the ROM, 0x0fff for a 4096-byte part, shows that the program space
		// reaches the region's end.
		m.load(row.rom_size - 1, { 0xa5 });
		EXPECT_EQ(cpu.space(AS_PROGRAM).read_byte(row.rom_size - 1), 0xa5);
	}
	// 0xC9 is no register anywhere
	cpu.sfr_w(0xc9, 0x12);
	// The write of 0x12 leaves no trace: an address without a register reads 0xff.
	EXPECT_EQ(cpu.sfr_r(0xc9), 0xff);
}

// In these rows the interrupt count is 6 where the 8052 or DS5002FP feature is set and 5
// elsewhere, and the I/O space is 16 bits wide but for the DS5002FP's 17, so a changed feature
// usually means changing more than one column.
TEST(Mcs51Members, TheEighteenRecords)
{
	check_member<i8031_device>({ I8031, "i8031", "Intel 8031", 0, 0x7f, 0, 5, 16, is<i8051_disassembler> });
	check_member<i8032_device>({ I8032, "i8032", "Intel 8032", 0, 0xff, I8052F, 6, 16, is<i8052_disassembler> });
	check_member<i8051_device>({ I8051, "i8051", "Intel 8051", 4096, 0x7f, 0, 5, 16, is<i8051_disassembler> });
	check_member<i8751_device>({ I8751, "i8751", "Intel 8751", 4096, 0x7f, 0, 5, 16, is<i8051_disassembler> });
	check_member<am8753_device>({ AM8753, "am8753", "AMD Am8753", 8192, 0x7f, 0, 5, 16, is<i8051_disassembler> });
	check_member<i8052_device>({ I8052, "i8052", "Intel 8052", 8192, 0xff, I8052F, 6, 16, is<i8052_disassembler> });
	check_member<i8752_device>({ I8752, "i8752", "Intel 8752", 8192, 0xff, I8052F, 6, 16, is<i8052_disassembler> });
	check_member<i80c31_device>({ I80C31, "i80c31", "Intel 80C31", 0, 0x7f, I8052F, 6, 16, is<i80c51_disassembler> });
	check_member<i80c51_device>({ I80C51, "i80c51", "Intel 80C51", 4096, 0x7f, CMOS, 5, 16, is<i80c51_disassembler> });
	check_member<i87c51_device>({ I87C51, "i87c51", "Intel 87C51", 4096, 0x7f, CMOS, 5, 16, is<i80c51_disassembler> });
	check_member<i80c32_device>({ I80C32, "i80c32", "Intel 80C32", 0, 0xff, I8052F | CMOS | I80C52F, 6, 16, is<i80c52_disassembler> });
	check_member<i80c52_device>({ I80C52, "i80c52", "Intel 80C52", 8192, 0xff, I8052F | CMOS | I80C52F, 6, 16, is<i80c52_disassembler> });
	check_member<i87c52_device>({ I87C52, "i87c52", "Intel 87C52", 8192, 0xff, I8052F | CMOS | I80C52F, 6, 16, is<i80c52_disassembler> });
	check_member<i80c51gb_device>({ I80C51GB, "i80c51gb", "Intel 80C51GB", 0, 0xff, I8052F | CMOS | I80C52F, 6, 16, is<i8xc51gb_disassembler> });
	check_member<at89c52_device>({ AT89C52, "at89c52", "Atmel AT89C52", 8192, 0xff, I8052F | CMOS | I80C52F, 6, 16, is<i80c52_disassembler> });
	check_member<at89s52_device>({ AT89S52, "at89s52", "Atmel AT89S52", 8192, 0xff, I8052F | CMOS | I80C52F, 6, 16, is<i80c52_disassembler> });
	check_member<at89c4051_device>({ AT89C4051, "at89c4051", "Atmel AT89C4051", 4096, 0x7f, CMOS, 5, 16, is<i80c51_disassembler> });
	// the power-fail request is a sixth source
	check_member<ds5002fp_device>({ DS5002FP, "ds5002fp", "Dallas DS5002FP", 0, 0x7f, CMOS | DSF, 6, 17, is<ds5002fp_disassembler> });
}

TEST(Mcs51Members, Timer2RegistersExistOnlyOnThe8052Lines)
{
	// Timer 2's control, capture and count registers.
	const size_t timer2[] = { 0xc8, 0xca, 0xcb, 0xcc, 0xcd };
	mcs51_machine<i8051_device> plain;
	mcs51_machine<i8052_device> with;
	for (const size_t address : timer2)
	{
		SCOPED_TRACE(address);
		plain.cpu().sfr_w(address, 0x12);
		EXPECT_EQ(plain.cpu().sfr_r(address), 0xff);
		// sfr() looks at the stored byte behind sfr_r, which shows that the 8051 dropped the write
		// instead of merely hiding it from reads.
		EXPECT_EQ(plain.cpu().sfr(address), 0x00);
		with.cpu().sfr_w(address, 0x12);
		EXPECT_EQ(with.cpu().sfr_r(address), 0x12);
	}
	// an 8052 has no IPH, SADDR or SADEN, and IP alone gives levels 0 and 1
	for (const size_t address : { size_t(0xa9), size_t(0xb7), size_t(0xb9) })
	{
		with.cpu().sfr_w(address, 0x34);
		EXPECT_EQ(with.cpu().sfr_r(address), 0xff);
	}
	// IP 0x03 raises sources 0 and 1 to level 1 and leaves source 2 at 0.
	with.cpu().sfr_w(0xb8, 0x03);
	EXPECT_EQ(with.cpu().m_irq_prio[0], 1);
	EXPECT_EQ(with.cpu().m_irq_prio[1], 1);
	EXPECT_EQ(with.cpu().m_irq_prio[2], 0);
}

// A source's level is twice its IPH bit plus its IP bit. Both registers feed m_irq_prio, so a
// write to either has to work the levels out again from the pair, whichever comes first.
TEST(Mcs51Members, IphAndIpGiveFourLevelsInEitherOrder)
{
	mcs51_machine<i80c52_device> a;
	a.cpu().sfr_w(0xb7, 0x01);
	a.cpu().sfr_w(0xb8, 0x01);
	EXPECT_EQ(a.cpu().m_irq_prio[0], 3);
	mcs51_machine<i80c52_device> b;
	b.cpu().sfr_w(0xb8, 0x01);
	b.cpu().sfr_w(0xb7, 0x01);
	EXPECT_EQ(b.cpu().m_irq_prio[0], 3);
	// IPH still holds 0x01 here, so source 0 falls from 3 to 2 and source 1 rises to 1; moving IPH
	// to 0x02 then takes source 1 to 2 + 1 = 3.
	b.cpu().sfr_w(0xb8, 0x02);
	EXPECT_EQ(b.cpu().m_irq_prio[0], 2);
	EXPECT_EQ(b.cpu().m_irq_prio[1], 1);
	b.cpu().sfr_w(0xb7, 0x02);
	EXPECT_EQ(b.cpu().m_irq_prio[1], 3);
	EXPECT_EQ(b.cpu().sfr_r(0xb8), 0x02);
	for (const size_t address : { size_t(0xa9), size_t(0xb9) })
	{
		b.cpu().sfr_w(address, 0x5a);
		EXPECT_EQ(b.cpu().sfr_r(address), 0x5a);
	}

	// a level-3 timer 0 is entered before a level-2 INT0
	std::vector<u8> program(0x200, 0x00);
	// A RETI at each of the two vectors, INT0's at 0x03 and timer 0's at 0x0b; the rest of the
	// program is NOPs.
	program[0x03] = 0x32;
	program[0x0b] = 0x32;
	mcs51_machine<i80c52_device> c(program_setup(program));
	// INT0 gets IPH alone, level 2, and timer 0 gets both bits, level 3. IE 0x83 enables the two
	// sources and the global bit, and TCON 0x22 has both requests pending. At equal levels INT0
	// would go first, so landing on 0x0b shows the level deciding.
	c.cpu().sfr_w(0xb7, 0x03);
	c.cpu().sfr_w(0xb8, 0x02);
	c.cpu().sfr(0xa8) = 0x83;
	c.cpu().sfr(0x88) = 0x22;
	c.cpu().m_pc = 0x100;
	c.cpu().run(1);
	// The one-cycle slice ends with the PC on the vector, before its RETI has run and lowered the
	// level again.
	EXPECT_EQ(c.cpu().m_pc, 0x000b);
	EXPECT_EQ(c.cpu().m_cur_irq_prio, 3);
}


//**************************************************************************
//  DS5002FP
//**************************************************************************

using ds5002fp = mcs51_machine<ds5002fp_device>;

constexpr size_t PCON = 0x87, MCON = 0xc6, TA = 0xc7, RPCTL = 0xd8, CRCR = 0xc1;

// mov ta,#v
std::vector<u8> to_ta(u8 value) { return { 0x75, u8(TA), value }; }

// Loads the program at 0 and steps until the PC reaches the jump-to-itself added at its end, which
// is never executed. The vector is taken by value, so the caller's copy stays without that jump.
// The limit of 100 instructions ends a program that loops.
void run_program(ds5002fp &m, std::vector<u8> program)
{
	program.push_back(0x80);   // sjmp $
	program.push_back(0xfe);
	m.load(0, program);
	m.cpu().m_pc = 0;
	int instructions = 0;
	while (m.cpu().m_pc < program.size() - 2 && instructions++ < 100)
		m.step();
}

std::vector<u8> concat(std::initializer_list<std::vector<u8>> parts)
{
	std::vector<u8> result;
	for (const auto &part : parts)
		result.insert(result.end(), part.begin(), part.end());
	return result;
}

// Writing 0xaa to TA opens a window of five instructions, and MCON's protected bits change if the
// write falls inside it while TA holds 0x55. In the longest passing row the 0x55 is instruction 1,
// the NOPs are 2 to 4 and the MCON write is 5. In the last row the count still runs from the first
// 0xaa, which makes the write number 6; counted from the second 0xaa it would be 3 and would pass.
TEST(Ds5002fp, TimedAccess)
{
	const std::vector<u8> mcon_f0 = { 0x75, u8(MCON), 0xf0 };
	const std::vector<u8> nop = { 0x00 };
	struct timed_case
	{
		const char *name;
		std::vector<u8> program;
		u8 mcon;
	};
	const timed_case cases[] = {
		{ "0xAA, 0x55, then the write", concat({ to_ta(0xaa), to_ta(0x55), mcon_f0 }), 0xf0 },
		{ "without the sequence only bits 2-0 change", mcon_f0, 0x00 },
		{ "the fifth instruction after 0xAA is inside", concat({ to_ta(0xaa), to_ta(0x55), nop, nop, nop, mcon_f0 }), 0xf0 },
		{ "the sixth is outside", concat({ to_ta(0xaa), to_ta(0x55), nop, nop, nop, nop, mcon_f0 }), 0x00 },
		{ "TA changed from 0x55 closes it", concat({ to_ta(0xaa), to_ta(0x55), to_ta(0x12), mcon_f0 }), 0x00 },
		{ "0xAA twice does not extend the window",
			concat({ to_ta(0xaa), nop, nop, to_ta(0xaa), to_ta(0x55), nop, mcon_f0 }), 0x00 },
	};
	for (const timed_case &c : cases)
	{
		SCOPED_TRACE(c.name);
		ds5002fp m;
		// Set directly, past the timed access. The programs write 0xf0, with bit 3 clear, so
		// finding 0x08 afterwards shows that the bit was left alone.
		m.cpu().sfr(MCON) = 0x08;   // bit 3 never changes
		run_program(m, c.program);
		EXPECT_EQ(m.cpu().sfr(MCON), c.mcon | 0x08);
	}
	ds5002fp m;
	// The counterpart without any TA writes: bits 2-0 need no window.
	run_program(m, { 0x75, u8(MCON), 0x07 });
	EXPECT_EQ(m.cpu().sfr(MCON), 0x07);
}

TEST(Ds5002fp, RegisterReads)
{
	ds5002fp m;
	auto &cpu = m.cpu();
	cpu.sfr_w(RPCTL, 0x00);
	// Bit 7 reads as 1 although 0 was written.
	EXPECT_EQ(cpu.sfr_r(RPCTL), 0x80);
	cpu.sfr(CRCR) = 0xa0;
	cpu.sfr_w(CRCR, 0x5f);
	// The high nibble 0xa stays as it was and the low nibble 0xf comes from the write.
	EXPECT_EQ(cpu.sfr_r(CRCR), 0xaf);
	// the power-fail flag reads once, then clears
	cpu.set_input(DS5002FP_PFI_LINE, 1);
	EXPECT_EQ(cpu.sfr_r(PCON) & 0x20, 0x20);
	EXPECT_EQ(cpu.sfr_r(PCON) & 0x20, 0x00);
	// the lines the DS5002FP lacks
	EXPECT_THROW(cpu.set_input(MCS51_T2_LINE, 1), emu_fatalerror);
	for (const size_t address : { size_t(0x8e), size_t(0x8f), size_t(0xd9) })
	{
		cpu.sfr_w(address, 0x12);
		EXPECT_EQ(cpu.sfr_r(address), 0xff);
	}
}

TEST(Ds5002fp, PowerFailInterruptAtLevelThree)
{
	ds5002fp m;
	auto &cpu = m.cpu();
	m.load(0x2b, { 0x32 });
	cpu.sfr_w(0xb8, 0x3f);
	EXPECT_EQ(cpu.m_irq_prio[5], 3);
	cpu.sfr(PCON) = 0x08;   // EPFW, not gated by EA
	// EX0 is set but the global enable, bit 7, is not, so reaching 0x2b shows that the power-fail
	// request gets through without it.
	cpu.sfr(0xa8) = 0x01;
	cpu.sfr(0x88) = 0x02;   // IE0 at level 1
	cpu.m_pc = 0x100;
	cpu.set_input(DS5002FP_PFI_LINE, 1);
	cpu.run(1);
	EXPECT_EQ(cpu.m_pc, 0x002b);
}

// MCON's high nibble times 0x1000 is the partition, and MCON bit 3 with RPCTL bit 0 selects the
// range. With partition 1 and range 3, a DPTR of 0x1000 or more gains bit 16, so 0x1000 becomes
// 0x11000 while 0x0fff stays. RPCTL bit 5 (0x21 against 0x01) or MCON bit 1 (0x1a against 0x18)
// turns this off.
TEST(Ds5002fp, MovxPartitions)
{
	struct movx_case
	{
		const char *name;
		u8 mcon, rpctl;
		u16 dptr;
		u32 expect;
	};
	const movx_case cases[] = {
		{ "partition 4 above range 1 remaps nothing", 0x40, 0x01, 0x3000, 0x03000 },
		{ "partition 4 above range 1, at the partition", 0x40, 0x01, 0x4000, 0x04000 },
		{ "partition 1 to range 3: 0x1000", 0x18, 0x01, 0x1000, 0x11000 },
		{ "partition 1 to range 3: 0xFFFF", 0x18, 0x01, 0xffff, 0x1ffff },
		{ "partition 1 to range 3: 0x0FFF kept", 0x18, 0x01, 0x0fff, 0x00fff },
		{ "EXBS keeps 0x1000", 0x18, 0x21, 0x1000, 0x01000 },
		{ "EXBS keeps 0xFFFF", 0x18, 0x21, 0xffff, 0x0ffff },
		{ "MCON bit 1 keeps 0x1000", 0x1a, 0x01, 0x1000, 0x01000 },
	};
	for (const movx_case &c : cases)
	{
		SCOPED_TRACE(c.name);
		std::vector<u8> region(256, 0);
		// Setting the registers through the region gives the core its partition and range at
		// start, without a timed-access sequence for MCON.
		region[MCON] = c.mcon;
		region[RPCTL] = c.rpctl;
		machine_setup setup;
		setup.internal_region = region;
		ds5002fp m(setup);
		auto &cpu = m.cpu();
		EXPECT_EQ(cpu.sfr(MCON), c.mcon);
		m.load(0, { 0x90, u8(c.dptr >> 8), u8(c.dptr), 0x74, 0x5a, 0xf0 });   // mov dptr,#; mov a,#0x5a; movx @dptr,a
		cpu.m_pc = 0;
		m.step();
		m.step();
		m.step();
		EXPECT_EQ(m.io(c.expect), 0x5a);
	}
	ds5002fp m;
	m.load(0, { 0x78, 0x20, 0x75, 0xa0, 0x77, 0x74, 0x66, 0xf2 });   // mov r0,#0x20; mov p2,#0x77; mov a,#0x66; movx @r0,a
	for (int i = 0; i < 4; i++)
		m.step();
	// The address is 0x10000 plus R0. P2's 0x77 plays no part, unlike on the AT89C4051, where P2
	// gives the high byte.
	EXPECT_EQ(m.io(0x10020), 0x66);
}

// The region is laid out by address: offsets 0 to 0x7f fill the RAM and 0x80 to 0xff the
// registers, so region[MCON] is MCON's default.
TEST(Ds5002fp, NvramDefaultFromTheInternalRegion)
{
	std::vector<u8> region(256, 0);
	region[0x10] = 0x42;
	region[MCON] = 0x80;
	machine_setup setup;
	setup.internal_region = region;
	setup.logging = true;
	ds5002fp m(setup);
	EXPECT_EQ(m.cpu().sfr(MCON), 0x80);
	EXPECT_EQ(m.cpu().ram(0x10), 0x42);
	EXPECT_EQ(m.cpu().m_ds5002fp.range, 0);

	struct region_case
	{
		size_t length;
		const char *text;
	};
	const region_case cases[] = {
		{ 0, "[:maincpu] ds5002fp_device region not found\n" },
		{ 128, "[:maincpu] ds5002fp_device region length 0x80 expected 0x100\n" },
	};
	for (const region_case &c : cases)
	{
		SCOPED_TRACE(c.text);
		machine_setup s;
		s.logging = true;
		// Length 0 stands for no region at all. In both rows the region is refused, so MCON stays
		// 0, and the message must match a whole log line.
		s.internal_region = std::vector<u8>(c.length, 0x80);
		ds5002fp bad(s);
		EXPECT_EQ(bad.cpu().sfr(MCON), 0);
		const auto &log = bad.mini().log();
		EXPECT_NE(std::find(log.begin(), log.end(), std::string(c.text)), log.end());
	}
}

TEST(Ds5002fp, NvramFileRoundTrip)
{
	vexo_test::temp_dir dir("mcs51_nvram");
	const std::string directory = dir.path();
	// The file is expected to hold 256 bytes, RAM first and then the registers, in the region's
	// own layout.
	std::vector<u8> expected(256, 0);
	{
		std::vector<u8> region(256, 0);
		region[MCON] = 0x18;
		region[RPCTL] = 0x01;
		region[CRCR] = 0x05;
		machine_setup setup;
		setup.internal_region = region;
		setup.nvram_directory = directory;
		ds5002fp m(setup);
		// RAM is changed after loading, so that the file cannot pass as a plain copy of the
		// region. Values wrap at 8 bits: 0x7f * 3 = 381 is stored as 0x7d.
		for (int i = 0; i < 0x80; i++)
			m.cpu().ram(i) = u8(i * 3);
		m.mini().options().set_value(OPTION_NVRAM_SAVE, 1, 151);
		m.mini().machine().nvram_save();
		for (int i = 0; i < 0x80; i++)
			expected[i] = u8(i * 3);
		std::copy(region.begin() + 0x80, region.end(), expected.begin() + 0x80);
	}
	std::filesystem::path file;
	// Searches for the file instead of building its path, so the test does not depend on how the
	// NVRAM directory is arranged inside.
	for (const auto &entry : std::filesystem::recursive_directory_iterator(directory))
		if (entry.is_regular_file())
			file = entry.path();
	ASSERT_FALSE(file.empty());
	std::ifstream in(file, std::ios::binary);
	// The extra parentheses around the first iterator keep this from being parsed as a function
	// declaration.
	const std::vector<u8> contents((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
	EXPECT_EQ(contents, expected);

	// the file comes back in place of the region
	machine_setup again;
	// No region is given this time, so the values checked below can come only from the file.
	again.nvram_directory = directory;
	ds5002fp m(again);
	EXPECT_EQ(m.cpu().sfr(MCON), 0x18);
	// The range is derived again from the restored MCON 0x18 and RPCTL 0x01.
	EXPECT_EQ(m.cpu().m_ds5002fp.range, 3);
	EXPECT_EQ(m.cpu().ram(0x7f), u8(0x7f * 3));
}

} // namespace mcs51_test

} // namespace mcs51_members_checks
} // anonymous namespace

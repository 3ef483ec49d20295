// The 680x0 device: one table over the variants, the input lines and cycle
// adjustments, the CPU space with its autovectors, and the saved state.
#include "m68k_test_support.h"

#include "fatal_error_capture.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

// chips whose derived classes give the core a bus it cannot take
class m68000_on_8bit_device : public m68000_device
{
public:
	m68000_on_8bit_device(const machine_config &mconfig, const char *tag, device_t *owner, u32 clock);
};

// Takes the other wrong-width route: a core that wants a 32-bit bus is given 16 bits, where the
// class above gives a 16-bit core only 8.
class cpu32_on_16bit_device : public fscpu32_device
{
public:
	cpu32_on_16bit_device(const machine_config &mconfig, const char *tag, device_t *owner, u32 clock);
};

DECLARE_DEVICE_TYPE(M68000_ON_8BIT, m68000_on_8bit_device)
DECLARE_DEVICE_TYPE(CPU32_ON_16BIT, cpu32_on_16bit_device)
DEFINE_DEVICE_TYPE(M68000_ON_8BIT, m68000_on_8bit_device, "m68000_on_8bit", "68000 on an 8-bit bus")
DEFINE_DEVICE_TYPE(CPU32_ON_16BIT, cpu32_on_16bit_device, "cpu32_on_16bit", "CPU32 on a 16-bit bus")

m68000_on_8bit_device::m68000_on_8bit_device(const machine_config &mconfig, const char *tag, device_t *owner, u32 clock)
	: m68000_device(mconfig, tag, owner, clock, M68000_ON_8BIT, 8, 24, address_map_constructor())
{
}

// The width handed to the base is the data bus the configuration reports. Starting the device then
// asks for a 32-bit cache on it, and BusOfTheWrongWidthStopsTheStart expects that request to be
// refused.
cpu32_on_16bit_device::cpu32_on_16bit_device(const machine_config &mconfig, const char *tag, device_t *owner, u32 clock)
	: fscpu32_device(mconfig, tag, owner, clock, CPU32_ON_16BIT, 16, 32, address_map_constructor())
{
}

using m68k_test::core;
using m68k_test::m68k_machine;
using m68k_test::machine_setup;

// Expected start-up state of one device type. The rows below fill it by position, so a field added
// or moved here means editing each row.
struct variant_case
{
	device_type type;
	const char *shortname;
	int data_bits;
	int addr_bits;
	// One bit per processor kind rather than per device: the two M68008 entries share 0x0002 and
	// the four M68020 entries share 0x0010.
	u32 cpu_type;
	// Index into the instruction state, cycle and exception tables alike; a device has to use the
	// same column in the three of them.
	int column;
	// Status register bits that exist on the chip. 0xf71f and 0xa71f differ by 0x5000, which is T0
	// (0x4000) and M (0x1000), so the 68000, 68010 and SCC68070 rows lack both.
	u32 sr_mask;
	int fpu, pmmu, hmmu;
	u32 min_cycles;
};

// Column, mask and minimum cycles go together: rows with mask 0xa71f have a minimum of 4 cycles,
// rows with 0xf71f a minimum of 2. M68EC020 is the one 32-bit row with a 24-bit address bus.
const variant_case variants[] = {
	{ M68000, "m68000", 16, 24, 0x0001, 0, 0xa71f, 0, 0, 0, 4 },
	{ M68008, "m68008", 8, 20, 0x0002, 0, 0xa71f, 0, 0, 0, 4 },
	{ M68008FN, "m68008fn", 8, 22, 0x0002, 0, 0xa71f, 0, 0, 0, 4 },
	{ M68010, "m68010", 16, 24, 0x0004, 2, 0xa71f, 0, 0, 0, 4 },
	{ M68EC020, "m68ec020", 32, 24, 0x0008, 3, 0xf71f, 0, 0, 0, 2 },
	{ M68020, "m68020", 32, 32, 0x0010, 3, 0xf71f, 0, 0, 0, 2 },
	{ M68020FPU, "m68020fpu", 32, 32, 0x0010, 3, 0xf71f, 1, 0, 0, 2 },
	{ M68020PMMU, "m68020pmmu", 32, 32, 0x0010, 3, 0xf71f, 1, 1, 0, 2 },
	{ M68020HMMU, "m68020hmmu", 32, 32, 0x0010, 3, 0xf71f, 1, 0, 1, 2 },
	{ M68EC030, "m68ec030", 32, 32, 0x0020, 4, 0xf71f, 1, 0, 0, 2 },
	{ M68030, "m68030", 32, 32, 0x0040, 4, 0xf71f, 1, 1, 0, 2 },
	{ M68EC040, "m68ec040", 32, 32, 0x0080, 5, 0xf71f, 0, 0, 0, 2 },
	{ M68LC040, "m68lc040", 32, 32, 0x0100, 5, 0xf71f, 0, 1, 0, 2 },
	{ M68040, "m68040", 32, 32, 0x0200, 5, 0xf71f, 1, 1, 0, 2 },
	{ FSCPU32, "fscpu32", 32, 32, 0x0800, 6, 0xf71f, 0, 0, 0, 2 },
	{ MCF5206E, "mcf5206e", 32, 32, 0x1000, 7, 0xf71f, 0, 0, 0, 2 },
	{ SCC68070_TEST, "scc68070_test", 16, 32, 0x0400, 1, 0xa71f, 0, 0, 0, 4 },
};

// Builds a fresh machine for each row and compares what the start left in the core with that row,
// so a wrong constant shows up under the variant's short name.
TEST(M68kDevice, EveryVariantStartsWithItsRow)
{
	for (const variant_case &v : variants)
	{
		SCOPED_TRACE(v.shortname);
		m68k_machine m(m68k_test::of(v.type));
		m68000_base_device &cpu = m.cpu();
		EXPECT_STREQ(v.shortname, cpu.shortname());
		EXPECT_EQ(v.data_bits, m.program().data_width());
		EXPECT_EQ(v.addr_bits, m.program().addr_width());
		EXPECT_EQ(ENDIANNESS_BIG, m.program().endianness());
		EXPECT_EQ(v.cpu_type, core::cpu_type(cpu));
		// Addresses are compared here and in the next two checks, not contents: the device has to
		// point into the shared static tables, and a private copy with equal values would fail.
		EXPECT_EQ(m68000_base_device::m68ki_instruction_state_table[v.column], core::state_table(cpu));
		EXPECT_EQ(m68000_base_device::m68ki_cycles[v.column], core::cyc_instruction(cpu));
		EXPECT_EQ(m68000_base_device::m68ki_exception_cycle_table[v.column].data(), core::cyc_exception(cpu));
		EXPECT_EQ(v.sr_mask, core::sr_mask(cpu));
		EXPECT_EQ(v.fpu, core::has_fpu(cpu));
		EXPECT_EQ(v.pmmu, core::has_pmmu(cpu));
		EXPECT_EQ(v.hmmu, core::has_hmmu(cpu));
		EXPECT_EQ(v.min_cycles, core::min_cycles(cpu));
		// The maximum is the same for the whole table, so it is a constant here and not a field of
		// the row.
		EXPECT_EQ(158U, core::max_cycles(cpu));
		EXPECT_NE(nullptr, &cpu.get_disassembler());
	}
}

TEST(M68kDevice, InputLinesFollowTheMixer)
{
	m68k_machine with_mixer;
	EXPECT_EQ(8U, core::input_lines(with_mixer.cpu()));
	for (int line = 0; line < 8; line++)
		EXPECT_EQ(line == 7, core::edge_triggered(with_mixer.cpu(), line)) << line;

	// The mixer is switched off in the configuration callback, because the line count is already
	// settled when the finished machine is examined.
	m68k_machine without(m68k_test::of(M68000, [] (m68000_base_device &cpu) { cpu.set_interrupt_mixer(false); }));
	EXPECT_EQ(3U, core::input_lines(without.cpu()));
	for (int line = 0; line < 8; line++)
		EXPECT_FALSE(core::edge_triggered(without.cpu(), line)) << line;
}

// Compares the per-kind cycle corrections that are added to an instruction's table cost, such as
// 132 for RESET on a 68000 against 518 on a 68020.
TEST(M68kDevice, CycleAdjustmentsByKind)
{
	// The nine values follow the order of the got array below. Only the index appears in a failure
	// message, so the two orders must stay in step.
	struct adjust_case { device_type type; int values[9]; };
	const adjust_case cases[] = {
		{ M68000, { -2, 2, -2, 2, 2, 4, 8, 2, 132 } },
		{ M68008, { -2, 2, -2, 2, 2, 4, 8, 2, 132 } },
		{ M68010, { -4, 0, 0, 6, 0, 4, 8, 2, 130 } },
		{ M68020, { -2, 0, 0, 4, 0, 4, 4, 1, 518 } },
		{ M68040, { -2, 0, 0, 4, 0, 4, 4, 1, 518 } },
		{ MCF5206E, { -2, 0, 0, 4, 0, 4, 4, 1, 518 } },
		{ SCC68070_TEST, { 0, 0, 3, 3, 0, 7, 11, 3, 154 } },
	};
	for (const adjust_case &c : cases)
	{
		m68k_machine m(m68k_test::of(c.type));
		m68000_base_device &cpu = m.cpu();
		// Index 0 is the untaken byte branch and index 8 the RESET instruction; changing this
		// order means reordering each row above.
		int const got[9] = {
			core::cyc_bcc_b_not_taken(cpu), core::cyc_bcc_w_not_taken(cpu), core::cyc_dbcc_false_not_expired(cpu),
			core::cyc_dbcc_false_expired(cpu), core::cyc_scc_reg_true(cpu), core::cyc_movem_w_per_reg(cpu),
			core::cyc_movem_l_per_reg(cpu), core::cyc_shift_per_count(cpu), core::cyc_reset_instr(cpu) };
		for (int i = 0; i < 9; i++)
			EXPECT_EQ(c.values[i], got[i]) << m.cpu().shortname() << " adjustment " << i;
	}
}

// Asks for an FPU before the start and looks at what survives it. M68020 goes from 0 in the
// variant table to 1, while M68EC020 and M68EC040 end at 0 because their start overrides the
// request.
TEST(M68kDevice, FpuEnableCountsOnlyWhereStartKeepsIt)
{
	struct fpu_case { device_type type; int expected; };
	const fpu_case cases[] = {
		{ M68020, 1 }, { FSCPU32, 1 }, { MCF5206E, 1 }, { M68030, 1 }, { M68EC040, 0 }, { M68000, 0 }, { M68EC020, 0 },
	};
	for (const fpu_case &c : cases)
	{
		m68k_machine m(m68k_test::of(c.type, [] (m68000_base_device &cpu) { cpu.set_fpu_enable(1); }));
		EXPECT_EQ(c.expected, core::has_fpu(m.cpu())) << m.cpu().shortname();
	}
}

// Reads the default autovectors out of space 4. They sit in the last 16 bytes, so their address
// moves with the width of the address bus.
TEST(M68kDevice, CpuSpaceAutovectorsAtTheTopOfTheSpace)
{
	// The top is the highest address of the variant's bus: 20 bits give 0xfffff for M68008, 24
	// bits give 0xffffff for M68EC020.
	struct space_case { device_type type; offs_t top; };
	const space_case cases[] = { { M68000, 0xffffff }, { M68020, 0xffffffff }, { M68EC020, 0xffffff }, { M68008, 0xfffff } };
	for (const space_case &c : cases)
	{
		m68k_machine m(m68k_test::of(c.type));
		address_space &cpu_space = m.cpu().space(4);
		for (int level = 1; level <= 7; level++)
		{
			// For level 3 on a 68000 this is 0xffffff - 15 + 6 + 1 = 0xfffff7, and the byte read
			// there is 24 + 3 = 27, the level 3 autovector.
			offs_t const odd = c.top - 15 + 2 * level + 1;
			EXPECT_EQ(24 + level, cpu_space.read_byte(odd)) << m.cpu().shortname() << " level " << level;
			// the even neighbour is not mapped
			EXPECT_EQ(u8(cpu_space.unmap()), cpu_space.read_byte(odd - 1)) << m.cpu().shortname() << " level " << level;
		}
	}
}

// A map supplied for space 4 replaces the default one entirely; the autovectors are not merged
// into it.
TEST(M68kDevice, OwnCpuSpaceMapGetsNoAutovectors)
{
	m68k_machine m(m68k_test::of(M68000, [] (m68000_base_device &cpu) {
		// The map covers just the level 0 word, so the addresses for levels 1 to 7, 0xfffff3 up to
		// 0xffffff, stay unmapped unless the device adds something itself.
		cpu.set_addrmap(4, address_map_constructor([] (address_map &map) { map(0xfffff0, 0xfffff1).noprw(); }, "empty cpu space"));
	}));
	address_space &cpu_space = m.cpu().space(4);
	for (int level = 1; level <= 7; level++)
		EXPECT_EQ(u8(cpu_space.unmap()), cpu_space.read_byte(0xfffff1 + 2 * level)) << level;
}

// Choosing AS_PROGRAM as the CPU space leaves no separate space 4, so code that needs acknowledge
// reads must go to the program space.
TEST(M68kDevice, CpuSpaceZeroListsOnlyTheProgramSpace)
{
	m68k_machine m(m68k_test::of(M68000, [] (m68000_base_device &cpu) { cpu.set_cpu_space(AS_PROGRAM); }));
	EXPECT_TRUE(m.cpu().has_space(AS_PROGRAM));
	EXPECT_FALSE(m.cpu().has_space(AS_OPCODES));
	EXPECT_FALSE(m.cpu().has_space(4));
}

// Compares names by position. An item inserted within this stretch shifts the ones behind it, and
// the first mismatch marks the place.
TEST(M68kDevice, SavedItemsInOrder)
{
	m68k_machine m;
	std::vector<std::string> names;
	for (const emu_test::saved_item &item : emu_test::saved_items(m.cpu()))
		names.push_back(item.item);
	const std::vector<std::string> expected = {
		"REG_D()", "m_ppc", "m_pc", "REG_USP()", "REG_ISP()", "REG_MSP()", "m_vbr", "m_sfc", "m_dfc", "m_cacr", "m_caar",
		"m_save_sr", "m_int_level", "m_save_stopped", "m_save_halted", "m_pref_addr", "m_pref_data", "m_reset_cycles",
		"m_virq_state", "m_nmi_pending", "m_has_pmmu", "m_has_hmmu", "m_pmmu_enabled", "m_hmmu_enabled",
		"m_mmu_crp_aptr", "m_mmu_crp_limit", "m_mmu_srp_aptr", "m_mmu_srp_limit", "m_mmu_urp_aptr", "m_mmu_tc", "m_mmu_sr",
		"m_mmu_sr_040", "m_mmu_atc_rr", "m_mmu_tt0", "m_mmu_tt1", "m_mmu_itt0", "m_mmu_itt1", "m_mmu_dtt0", "m_mmu_dtt1",
		"m_mmu_acr0", "m_mmu_acr1", "m_mmu_acr2", "m_mmu_acr3", "m_mmu_last_page_entry", "m_mmu_last_page_entry_addr",
		"m_mmu_atc_tag", "m_mmu_atc_data", "m_fpr.high", "m_fpr.low", "m_fpiar", "m_fpsr", "m_fpcr" };
	// the execute interface's own items follow
	ASSERT_LE(expected.size(), names.size());
	// The size check before the loop is an ASSERT because names[i] would run past the end if fewer
	// items were registered.
	for (std::size_t i = 0; i < expected.size(); i++)
		EXPECT_EQ(expected[i], names[i]) << i;
}

// The status register is saved as one word but kept split while running, so loading has to rebuild
// the separate flags from it.
TEST(M68kDevice, PostLoadSplitsTheSavedStatusRegister)
{
	// 0x371f has S, M, mask 7 and Z set: s becomes 4, m becomes 2, and notz becomes 0 because it
	// is zero exactly when Z is set. On a 68000 the mask 0xa71f first cuts the word to 0x271f.
	struct load_case { device_type type; u16 saved; u32 s, m, mask, notz, sr; };
	const load_case cases[] = {
		{ M68000, 0x2700, 4, 0, 0x700, 1, 0x2700 },
		// M is not implemented on a 68000
		{ M68000, 0x371f, 4, 0, 0x700, 0, 0x271f },
		{ M68020, 0x371f, 4, 2, 0x700, 0, 0x371f },
	};
	for (const load_case &c : cases)
	{
		m68k_machine m(m68k_test::of(c.type));
		// Writing the saved word directly and calling postload reproduces the last step of a load
		// without needing a state buffer.
		core::save_sr(m.cpu()) = c.saved;
		m.mini().postload();
		EXPECT_EQ(c.s, core::flag_s(m.cpu()));
		EXPECT_EQ(c.m, core::flag_m(m.cpu()));
		EXPECT_EQ(c.mask, core::int_mask(m.cpu()));
		EXPECT_EQ(c.notz, core::flag_notz(m.cpu()));
		EXPECT_EQ(c.sr, core::get_sr(m.cpu()));
	}
}

// The vector fetch is still owed when the state is taken, so the pending reset must be part of the
// state and happen again after the load.
TEST(M68kDevice, StateSavedBeforeTheFirstRunStillFetchesTheVectors)
{
	m68k_machine m;
	m.poke32(0, 0x00001000);
	m.poke32(4, 0x00000400);
	m.load(0x400, { 0x4e71, 0x4e71, 0x4e71, 0x4e71 });
	save_manager &save = m.mini().machine().save();
	std::vector<u8> state(save.state_size());
	ASSERT_EQ(STATERR_NONE, save.write_buffer(state.data(), state.size()));

	// The 40 pending reset cycles use up the whole slice, so nothing is left over and no NOP runs.
	EXPECT_EQ(0, core::run(m.cpu(), 40));
	EXPECT_EQ(0x1000U, core::da_regs(m.cpu())[15]);
	// A7 and PC are overwritten so that the values checked at the end cannot be leftovers from the
	// first run.
	core::da_regs(m.cpu())[15] = 0;
	core::pc(m.cpu()) = 0x2000;

	ASSERT_EQ(STATERR_NONE, save.read_buffer(state.data(), state.size()));
	EXPECT_EQ(40, core::reset_cycles(m.cpu()));
	EXPECT_EQ(0, core::run(m.cpu(), 40));
	EXPECT_EQ(0x1000U, core::da_regs(m.cpu())[15]);
	EXPECT_EQ(0x400U, core::pc(m.cpu()));
}

// Writes, clears and reloads one FPU register and the status word; without the clearing in
// between, a load that did nothing would pass.
TEST(M68kDevice, FpuRegistersTravelInTheState)
{
	m68k_machine m(m68k_test::of(M68040));
	// This is 1.0 in extended precision: biased exponent 0x3fff with the explicit integer bit set.
	// Both halves are non-zero, so losing either one is noticed.
	core::fpr(m.cpu())[3] = floatx80{ 0x3fff, 0x8000000000000000ULL };
	core::fpsr(m.cpu()) = 0x0800;
	save_manager &save = m.mini().machine().save();
	std::vector<u8> state(save.state_size());
	ASSERT_EQ(STATERR_NONE, save.write_buffer(state.data(), state.size()));
	core::fpr(m.cpu())[3] = floatx80{ 0, 0 };
	core::fpsr(m.cpu()) = 0;
	ASSERT_EQ(STATERR_NONE, save.read_buffer(state.data(), state.size()));
	EXPECT_EQ(0x3fff, core::fpr(m.cpu())[3].high);
	EXPECT_EQ(0x8000000000000000ULL, core::fpr(m.cpu())[3].low);
	EXPECT_EQ(0x0800U, core::fpsr(m.cpu()));
}

// Examines the core after reset and before any run: supervisor mode, mask 7 and a PC of 0, since
// the vectors are fetched by the first run.
TEST(M68kDevice, ResetEntersSupervisorWithVectorsPending)
{
	m68k_machine m(m68k_test::of(M68020));
	m68000_base_device &cpu = m.cpu();
	EXPECT_EQ(4U, core::flag_s(cpu));
	EXPECT_EQ(0U, core::flag_m(cpu));
	EXPECT_EQ(0x700U, core::int_mask(cpu));
	EXPECT_EQ(0U, core::pc(cpu));
	EXPECT_EQ(0x1000U, core::pref_addr(cpu));
	EXPECT_EQ(4, core::reset_cycles(cpu));
	// Each of the 128 cache entries must hold the all-ones address. ASSERT ends the test at the
	// first wrong one instead of reporting up to 128 failures.
	for (int i = 0; i < 128; i++)
		ASSERT_EQ(0xffffffffU, core::ic_address(cpu)[i]) << i;
}

// Starting either of the two mismatched devices must end in a fatal error whose text, trailing
// newline included, names both widths.
TEST(M68kDevice, BusOfTheWrongWidthStopsTheStart)
{
	// device_type is a reference type, so the case keeps a pointer to the type object and
	// dereferences it when adding the device.
	struct width_case { const std::remove_reference_t<device_type> *type; const char *text; };
	const width_case cases[] = {
		{ &M68000_ON_8BIT, "Requesting cache() with data width 16 while the config says 8\n" },
		{ &CPU32_ON_16BIT, "Requesting cache() with data width 32 while the config says 16\n" },
	};
	for (const width_case &c : cases)
	{
		std::string const text = vexo_test::fatal_text([&c] {
			emu_test::mini_machine mini([&c] (machine_config &config, device_t &) { config.device_add("maincpu", *c.type, 8'000'000); });
			mini.start();
		});
		EXPECT_EQ(c.text, text);
	}
}

// The bus accessors are std::function objects that are filled in by the start. Called earlier they
// are empty and throw, rather than reaching memory through an unset pointer.
TEST(M68kDevice, BusOperationsBeforeStartRefuse)
{
	// The machine is built but start() is deliberately not called.
	emu_test::mini_machine mini([] (machine_config &config, device_t &) { config.device_add("maincpu", M68000, 8'000'000); });
	auto &cpu = mini.device<m68000_base_device>("maincpu");
	EXPECT_THROW(core::read16(cpu, 0), std::bad_function_call);
	EXPECT_THROW(core::write32(cpu, 0, 0), std::bad_function_call);
}

} // anonymous namespace

// ADSP-21xx state: the variants, reset, the register groups and their
// side effects, the stacks, the debugger's view and save states.
#include "adsp_encode.h"
#include "adsp_test_support.h"

#include "emucore.h"
#include "machine/machine.h"
#include "machine/save.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace {

using namespace adsp_test;
namespace enc = adsp_encode;

// Checks a freshly built machine of one variant, before any instruction has run.
template <class Cpu>
void expect_variant(const char *shortname, u32 reset_pc, u32 lines, bool io, u64 imask_entry_mask)
{
	adsp_machine<Cpu> m;
	Cpu &cpu = m.cpu();
	SCOPED_TRACE(shortname);
	EXPECT_STREQ(cpu.shortname(), shortname);
	EXPECT_EQ(cpu.state_int(STATE_GENERIC_PC), reset_pc);
	EXPECT_EQ(cpu.state_int(STATE_GENERIC_PCBASE), reset_pc);
	// Four stacks, two bits each: 0x55 sets the four empty bits and leaves the four overflow bits
	// clear. The loop end 0xffff lies outside the 14-bit program addresses, so no PC can match it.
	EXPECT_EQ(cpu.m_sstat, 0x55u);
	EXPECT_EQ(cpu.m_loop, 0xffffu);
	EXPECT_EQ(cpu.has_space(AS_IO), io);
	// This is the mask of the debugger's IMASK entry, which can be wider than what a program's
	// write keeps: the ADSP-2101 has 0x7f here but stores 0x3f.
	EXPECT_EQ(cpu.state_find_entry(ADSP2100_IMASK)->datamask(), imask_entry_mask);
	(void)lines;
}

TEST(Adsp2100State, VariantsResetWhereTheirTableSays)
{
	expect_variant<adsp2100_test_device>("adsp2100", 0x0004, 4, false, 0x0f);
	expect_variant<adsp2101_test_device>("adsp2101", 0x0000, 5, false, 0x7f);
	expect_variant<adsp2104_test_device>("adsp2104", 0x0000, 5, false, 0x7f);
	expect_variant<adsp2105_test_device>("adsp2105", 0x0000, 5, false, 0x7f);
	expect_variant<adsp2115_test_device>("adsp2115", 0x0000, 5, false, 0x7f);
	expect_variant<adsp2181_test_device>("adsp2181", 0x0000, 9, true, 0x3ff);
}

// A write to MR1 also overwrites MR2 with its sign, so code that sets both must write MR1 first.
// MR2 and SE take eight bits and extend them: 0x0080 becomes 0xff80, and 0x00f0 becomes 0xfff0,
// which is -16.
TEST(Adsp2100State, GroupZeroWritesWidenMrAndSignExtendSe)
{
	adsp_machine<adsp2181_test_device> m;
	auto &cpu = m.cpu();
	cpu.write_reg0(enc::MR1, 0x8000);
	EXPECT_EQ(cpu.m_core.mr.w.mr2, 0xffffu);
	cpu.write_reg0(enc::MR1, 0x7fff);
	EXPECT_EQ(cpu.m_core.mr.w.mr2, 0x0000u);
	cpu.write_reg0(enc::MR2, 0x0080);
	EXPECT_EQ(cpu.m_core.mr.w.mr2, 0xff80u);
	cpu.write_reg0(enc::SE, 0x00f0);
	EXPECT_EQ(cpu.m_core.se.u, 0xfff0u);
	cpu.m_core.mr.mr = 0x1234'0000'0000'0000;
	cpu.write_reg0(enc::MR0, 0x5555);
	EXPECT_EQ(cpu.m_core.mr.mr >> 48, 0x1234u) << "bits 48-63 belong to no register";
}

TEST(Adsp2100State, AddressRegistersKeepFourteenBits)
{
	adsp_machine<adsp2181_test_device> m;
	auto &cpu = m.cpu();
	cpu.write_reg1(4, 0x7fff);
	EXPECT_EQ(cpu.m_m[0], -1);
	cpu.write_reg2(4, 0x2000);
	EXPECT_EQ(cpu.m_m[4], -0x2000);
	cpu.write_reg1(0, 0x4000);
	EXPECT_EQ(cpu.m_i[0], 0u);
	// I7, then its length L7. Setting the length works out the buffer's base from the address:
	// with 16 words, 0x0107 rounds down to 0x0100.
	cpu.write_reg2(3, 0x0107);
	cpu.write_reg2(11, 16);
	EXPECT_EQ(cpu.m_base[7], 0x0100u);
	EXPECT_EQ(cpu.read_reg0(enc::MR2), 0);
}

// Each write to CNTR pushes the old value, so four writes fill the counter stack and the fifth
// overflows it. That fifth value still loads, cut to 14 bits: 0x7777 becomes 0x3777.
TEST(Adsp2100State, StacksOverflowAndUnderflowAsSstatSays)
{
	adsp_machine<adsp2181_test_device> m;
	auto &cpu = m.cpu();
	for (int n = 0; n < 4; ++n)
		cpu.write_reg3(5, n + 1);
	EXPECT_EQ(cpu.m_sstat & 0x0c, 0x00u);
	cpu.write_reg3(5, 0x7777);
	EXPECT_EQ(cpu.m_sstat & 0x08, 0x08u) << "counter-stack overflow";
	EXPECT_EQ(cpu.m_cntr, 0x3777u) << "CNTR still loads";

	// Register 15 of group 3 is the top of the PC stack: reading pops, writing pushes. A pop from
	// the empty stack leaves the empty bit set and raises no overflow.
	EXPECT_EQ(cpu.read_reg3(15), s32(cpu.m_pc_stack[0])) << "empty pop yields entry 0";
	EXPECT_EQ(cpu.m_sstat & 0x03, 0x01u);
	for (int n = 0; n < 16; ++n)
		cpu.write_reg3(15, 0x100 + n);
	EXPECT_EQ(cpu.m_sstat & 0x03, 0x00u) << "sixteen pushes fit";
	// The seventeenth push is dropped, not written over the top entry: the depth stays 16 and the
	// next pop returns 0x10f, the last value that fitted.
	cpu.write_reg3(15, 0x200);
	EXPECT_EQ(cpu.m_sstat & 0x02, 0x02u);
	EXPECT_EQ(cpu.m_pc_sp, 16);
	EXPECT_EQ(cpu.read_reg3(15), 0x10f);
	EXPECT_EQ(cpu.m_sstat & 0x02, 0x02u) << "a pop never clears overflow";
}

// Bit 0 of MSTAT selects the register bank, and the swap exchanges m_core and m_alt, so m_core is
// the live bank. It must follow a change of the bit, not each write: otherwise the second write of
// 0x01 would bring 0x1111 back while MSTAT still names the secondary bank.
TEST(Adsp2100State, BanksSwapOncePerSecRegChange)
{
	adsp_machine<adsp2181_test_device> m;
	auto &cpu = m.cpu();
	cpu.write_reg0(enc::AX0, 0x1111);
	cpu.write_reg3(1, 0x01);
	EXPECT_EQ(cpu.m_core.ax0.u, 0u);
	EXPECT_EQ(cpu.m_alt.ax0.u, 0x1111u);
	cpu.write_reg0(enc::AX0, 0x2222);
	cpu.write_reg3(1, 0x01);
	EXPECT_EQ(cpu.m_core.ax0.u, 0x2222u) << "a second set does not swap again";
	cpu.write_reg3(1, 0x00);
	EXPECT_EQ(cpu.m_core.ax0.u, 0x1111u);
	EXPECT_EQ(cpu.state_int(ADSP2100_AX0_SEC), 0x2222u);
}

TEST(Adsp2100State, ImaskKeepsTheVariantsWriteMask)
{
	adsp_machine<adsp2101_test_device> m2101;
	m2101.cpu().write_reg3(3, 0xff);
	EXPECT_EQ(m2101.cpu().m_imask, 0x3fu);
	adsp_machine<adsp2181_test_device> m2181;
	m2181.cpu().write_reg3(3, 0xffff);
	EXPECT_EQ(m2181.cpu().m_imask, 0x3ffu);
	adsp_machine<adsp2100_test_device> m2100;
	m2100.cpu().write_reg3(1, 0x7f);
	EXPECT_EQ(m2100.cpu().m_mstat, 0x0fu);
}

TEST(Adsp2100State, InvalidRegistersAreLoggedWithTheirTexts)
{
	machine_setup setup;
	setup.logging = true;
	// Without callbacks the DMOVLAY write to register 15 has no receiver and is logged like an
	// invalid register.
	setup.callbacks = false;
	adsp_machine<adsp2181_test_device> m(setup);
	auto &cpu = m.cpu();
	cpu.write_reg1(14, 0x1234);
	cpu.write_reg1(15, 0x0042);
	EXPECT_EQ(cpu.read_reg3(12), 0);
	cpu.write_reg3(2, 0);
	auto const &log = m.mini().log();
	auto const has = [&log] (const std::string &text)
	{
		return std::any_of(log.begin(), log.end(), [&text] (const std::string &line) { return line.find(text) != std::string::npos; });
	};
	EXPECT_TRUE(has("ADSP 0000: Writing to an invalid register! RGP=01 RegCode=E Val=1234\n"));
	EXPECT_TRUE(has("ADSP 0000: Writing to an invalid register! RGP=01 RegCode=F Val=0042\n")) << "DMOVLAY unbound";
	EXPECT_TRUE(has("ADSP 0000: Reading from an invalid register! RGP=b11 RegCode=C\n"));
	EXPECT_TRUE(has("ADSP 0000: Writing to an invalid register!\n"));
}

TEST(Adsp2100State, DebuggerEntriesInOrderWithFlagsText)
{
	adsp_machine<adsp2181_test_device> m;
	auto &cpu = m.cpu();
	auto const &entries = cpu.state_entries();
	std::vector<std::string> symbols;
	for (auto const &e : entries)
		symbols.emplace_back(e->symbol());
	ASSERT_EQ(symbols.size(), 86u);
	EXPECT_EQ(symbols[0], "PC");
	EXPECT_EQ(symbols[1], "CURPC");
	EXPECT_EQ(symbols[2], "CURFLAGS");
	EXPECT_EQ(symbols[3], "AX0");
	auto const pcsp = std::find(symbols.begin(), symbols.end(), "PCSP");
	ASSERT_NE(pcsp, symbols.end());
	EXPECT_EQ(*(pcsp + 1), "CURSP");
	EXPECT_EQ(cpu.state_find_entry(STATE_GENERIC_SP)->symbol(), std::string("CURSP"));
	EXPECT_EQ(symbols.back(), "SR1_SEC");
	EXPECT_EQ(cpu.state_find_entry(ADSP2100_FL2)->symbol(), std::string("FL2"));
	// An entry's index is not its place in the list: SR1_SEC is the last of 86 entries but has
	// index 81.
	EXPECT_EQ(cpu.state_find_entry(ADSP2100_SR1_SEC)->index(), 81);

	// The text runs from bit 7 down to bit 0 with dots for clear bits, so 0x81 shows only the
	// outer two letters.
	cpu.m_astat = 0x81;
	EXPECT_EQ(cpu.state_string(STATE_GENERIC_FLAGS), "X......Z");

	// Values typed in the debugger get the same treatment as register writes: SE and M3 are
	// sign-extended, and a length of 8 sets the base to I2 with its low three bits cleared. A new
	// PC also moves m_ppc.
	cpu.set_state_int(ADSP2100_SE, 0xf0);
	EXPECT_EQ(cpu.m_core.se.u, 0xfff0u);
	cpu.set_state_int(ADSP2100_M3, 0x2000);
	EXPECT_EQ(cpu.m_m[3], -0x2000);
	cpu.set_state_int(ADSP2100_L2, 8);
	EXPECT_EQ(cpu.m_base[2], cpu.m_i[2] & 0x3ff8u);
	cpu.set_state_int(STATE_GENERIC_PC, 0x123);
	EXPECT_EQ(cpu.m_ppc, 0x123u);
}

TEST(Adsp2100State, UnexpectedImportThrows)
{
	adsp_machine<adsp2181_test_device> m;
	try
	{
		m.cpu().set_state_int(ADSP2100_FLAGIN, 1);
		// Handing the AX0 entry straight to state_import reaches its refusal; FAIL catches the
		// case where it returns quietly.
		m.cpu().state_import(*m.cpu().state_find_entry(ADSP2100_AX0));
		FAIL() << "no error";
	}
	catch (emu_fatalerror const &e)
	{
		EXPECT_STREQ(e.what(), "CPU_IMPORT_STATE(adsp21xx) called for unexpected value\n");
	}
}

// Checks relative order only, so other items may stand between the listed ones.
TEST(Adsp2100State, SaveItemsInOrder)
{
	adsp_machine<adsp2181_test_device> m;
	save_manager &save = m.mini().machine().save();
	std::vector<std::string> names;
	for (int n = 0; n < save.registration_count(); ++n)
	{
		void *base;
		u32 valsize, valcount, blockcount, stride;
		names.emplace_back(save.indexed_item(n, base, valsize, valcount, blockcount, stride));
	}
	auto const find = [&names] (const std::string &tail)
	{
		// Matches the end of the name, so the device's tag in front does not matter; the slash
		// keeps a longer member name with the same ending from matching.
		return std::find_if(names.begin(), names.end(), [&tail] (const std::string &name) { return name.ends_with("/" + tail); }) - names.begin();
	};
	std::vector<std::string> const order = {
		"m_core.ax0.u", "m_core.mr.mr", "m_core.zero.u", "m_alt.ax0.u", "m_alt.zero.u", "m_i", "m_m", "m_l", "m_lmask", "m_base",
		"m_px", "m_pc", "m_ppc", "m_loop", "m_loop_condition", "m_cntr", "m_astat", "m_sstat", "m_mstat", "m_mstat_prev",
		"m_astat_clear", "m_idle", "m_loop_stack", "m_cntr_stack", "m_pc_stack", "m_stat_stack", "m_pc_sp", "m_cntr_sp",
		"m_stat_sp", "m_loop_sp", "m_flagout", "m_flagin", "m_fl0", "m_fl1", "m_fl2", "m_idma_addr", "m_idma_cache",
		"m_idma_offs", "m_imask", "m_icntl", "m_ifc", "m_irq_state", "m_irq_latch" };
	long previous = -1;
	for (auto const &name : order)
	{
		long const at = long(find(name));
		// A missing name gives names.size(), which would pass the order check below, so it has to
		// be caught first.
		ASSERT_LT(at, long(names.size())) << name;
		EXPECT_GT(at, previous) << name;
		previous = at;
	}
}

TEST(Adsp2100State, StateSavedInsideALoopRunsOnInAFreshMachine)
{
	std::vector<u32> const program = {
		enc::load(3, 5, 10), enc::do_until(3, enc::NOT_CE), enc::compute(enc::TO_AF, 1, 0, 2),
		enc::compute(enc::TO_AR, 3, 0, 2), enc::mode(0x0030), enc::idle() };
	adsp_machine<adsp2181_test_device> first;
	first.load(0, program);
	first.cpu().m_core.ax0.u = 3;
	// CNTR and DO take two of the nine steps. The other seven go through the two-word loop body,
	// three full passes and the first half of a fourth, so the save falls in the middle of a pass.
	first.cpu().run(9);
	ASSERT_EQ(first.cpu().m_loop_sp, 1);
	save_manager &save = first.mini().machine().save();
	std::vector<u8> state(save.state_size());
	ASSERT_EQ(save.write_buffer(state.data(), state.size()), STATERR_NONE);

	// Program RAM is loaded by hand, but AX0 is not set here: the 3 in the final AR, 3 + 10 = 13,
	// can only come from the saved state.
	adsp_machine<adsp2181_test_device> second;
	second.load(0, program);
	ASSERT_EQ(second.mini().machine().save().read_buffer(state.data(), state.size()), STATERR_NONE);
	first.cpu().run(100);
	second.cpu().run(100);
	for (auto *cpu : { &first.cpu(), &second.cpu() })
	{
		// The mode word after the loop swaps the banks, so the results are found in m_alt. PC 6 is
		// just past the IDLE at 5, and 0x55 says that the stacks are empty again.
		EXPECT_EQ(cpu->m_alt.af.u, 10u);
		EXPECT_EQ(cpu->m_alt.ar.u, 13u) << "the banks swapped after the loop";
		EXPECT_EQ(cpu->m_pc, 6u);
		EXPECT_EQ(cpu->m_loop_sp, 0);
		EXPECT_EQ(cpu->m_sstat, 0x55u);
	}
}

} // anonymous namespace

// The run loop on programs assembled by the cross toolchain: the reset
// vectors, STOP and its wake-up, address errors in the same call and the
// double fault, tracing, and an instruction made restartable under the
// paged MMU; and the harness's refusal of 68020 code in a 68000 program.
#include "m68k_test_support.h"

#include "strformat.h"
#include "test_command.h"
#include "test_source.h"
#include "test_tempdir.h"

#include <gtest/gtest.h>

namespace {

using m68k_test::core;
using m68k_test::m68k_machine;

m68k_machine &booted(m68k_machine &m, const char *program)
{
	m68k_test::load_program(m, program);
	return m;
}

TEST(M68kRun, ResetVectorsThenInstructions)
{
	m68k_machine m;
	booted(m, "boot");
	m68000_base_device &cpu = m.cpu();
	// 40 for the vectors, then 15 NOPs of 4
	EXPECT_EQ(0, core::run(cpu, 100));
	EXPECT_EQ(0x1000U, core::da_regs(cpu)[15]);
	EXPECT_EQ(0x400U + 15 * 2, core::pc(cpu));
	EXPECT_EQ(core::pc(cpu), core::ppc(cpu));
	EXPECT_EQ(0, core::reset_cycles(cpu));
}

TEST(M68kRun, ShortFirstSliceOnlyFetchesTheVectors)
{
	m68k_machine m;
	booted(m, "boot");
	m68000_base_device &cpu = m.cpu();
	EXPECT_EQ(-10, core::run(cpu, 30));
	EXPECT_EQ(0x400U, core::pc(cpu));
	EXPECT_EQ(0x1000U, core::da_regs(cpu)[15]);
	EXPECT_EQ(-2, core::run(cpu, 10));
	EXPECT_EQ(0x400U + 3 * 2, core::pc(cpu));
}

TEST(M68kRun, StopWakesOnALevelSevenEdge)
{
	m68k_machine m;
	booted(m, "boot");
	m68000_base_device &cpu = m.cpu();
	// STOP ends the slice and its row's 4 cycles overshoot it
	EXPECT_EQ(-4, core::run(cpu, 1000));
	EXPECT_EQ(1U, core::stop_state(cpu));
	EXPECT_EQ(0x700U, core::int_mask(cpu));
	EXPECT_EQ(0, core::run(cpu, 100));
	EXPECT_EQ(0x404U + 64 * 2, core::pc(cpu));

	core::set_input(cpu, 7, LINE_ASSERT);
	// the interrupt's 44, eight NOPs, then STOP again
	EXPECT_EQ(-4, core::run(cpu, 100));
	EXPECT_EQ(0x500U + 8 * 2 + 4, core::pc(cpu));
	EXPECT_EQ(0x1000U - 6, core::da_regs(cpu)[15]);
	EXPECT_EQ(0x00000404U + 64 * 2, m.peek32(0x1000 - 4));
	// held, the line is not taken again
	EXPECT_EQ(0, core::run(cpu, 100));
	EXPECT_EQ(0x1000U - 6, core::da_regs(cpu)[15]);
}

TEST(M68kRun, OddInitialPcTakesTheAddressErrorInTheSameCall)
{
	m68k_machine m;
	booted(m, "odd_pc");
	m68000_base_device &cpu = m.cpu();
	// vectors 40, the address error 50, eight NOPs, STOP
	EXPECT_EQ(-4, core::run(cpu, 200));
	EXPECT_EQ(0x600U + 8 * 2 + 4, core::pc(cpu));
	EXPECT_EQ(0x1000U - 14, core::da_regs(cpu)[15]);
	// read, not an instruction's own access, program space in supervisor mode
	EXPECT_EQ(0x0016, m.peek16(0x1000 - 14));
	EXPECT_EQ(0x00000401U, m.peek32(0x1000 - 12));
	EXPECT_EQ(0x2704, m.peek16(0x1000 - 6));
	EXPECT_EQ(0x00000401U, m.peek32(0x1000 - 4));
}

TEST(M68kRun, OddStackHaltsAfterOneMoreRead)
{
	m68k_machine m;
	booted(m, "odd_ssp");
	m68000_base_device &cpu = m.cpu();
	std::vector<offs_t> reads;
	read16_space_offset_mask_delegate reader(cpu);
	reader.set([&reads] (address_space &, offs_t offset, u16) -> u16 { reads.push_back(0xffff00 + 2 * offset); return 0; }, "high reads");
	m.program().install_read_handler(0xffff00, 0xffff01, 0, 0, 0, reader);

	EXPECT_EQ(0, core::run(cpu, 200));
	EXPECT_EQ(2U, core::stop_state(cpu));
	ASSERT_EQ(1U, reads.size());
	EXPECT_EQ(0xffff00U, reads[0]);
	// every later slice is consumed at once
	EXPECT_EQ(0, core::run(cpu, 200));
	core::set_input(cpu, 7, LINE_ASSERT);
	EXPECT_EQ(0, core::run(cpu, 200));
	EXPECT_EQ(2U, core::stop_state(cpu));
}

TEST(M68kRun, TraceFollowsEachInstruction)
{
	m68k_machine m;
	booted(m, "trace");
	m68000_base_device &cpu = m.cpu();
	EXPECT_EQ(0, core::run(cpu, 40));
	core::set_sr_noint(cpu, 0xa700);
	// a NOP and its trace (4 + 34), then sixteen untraced NOPs in the handler
	EXPECT_EQ(-2, core::run(cpu, 100));
	EXPECT_EQ(0x620U, core::pc(cpu));
	EXPECT_EQ(0x1000U - 6, core::da_regs(cpu)[15]);
	EXPECT_EQ(0xa700, m.peek16(0x1000 - 6));
	EXPECT_EQ(0x00000402U, m.peek32(0x1000 - 4));
	EXPECT_EQ(0U, core::flag_t1(cpu));
	EXPECT_EQ(8U, core::instr_mode(cpu));
}

// 256-byte pages mapped onto themselves, all but the page at 0x0f00: two
// levels of 256 entries below an initial shift of 8; the bus-error vector
// below the invalid page, the illegal-instruction vector on it
void map_all_pages_but_0f00(m68k_machine &m)
{
	m68000_base_device &cpu = m.cpu();
	core::mmu_tc(cpu) = 0x80888800;
	core::mmu_crp_limit(cpu) = 2;
	core::mmu_crp_aptr(cpu) = 0x8000;
	m.poke32(0x8000, 0x8400 | 2);
	for (u32 page = 0; page < 256; page++)
		m.poke32(0x8400 + 4 * page, (page == 0x0f) ? 0 : ((page << 8) | 1));
	core::vbr(cpu) = 0x0ef4;
	m.poke32(0x0ef4 + 8, 0x00000600);
	core::pmmu_enabled(cpu) = 1;
}

TEST(M68kRun, FaultUnderThePagedMmuRestoresTheRegisters)
{
	m68k_machine m(m68k_test::of(M68030));
	booted(m, "mmu030");
	m68000_base_device &cpu = m.cpu();
	EXPECT_EQ(0, core::run(cpu, 4));
	map_all_pages_but_0f00(m);

	// the ILLEGAL's 20 stay charged; the MMU bus error costs nothing
	EXPECT_EQ(0, core::run(cpu, 20));
	EXPECT_EQ(0x600U, core::pc(cpu));
	// the frame the ILLEGAL pushed is dropped with its A7; format $B follows
	EXPECT_EQ(0x2000U - 92, core::da_regs(cpu)[15]);
	EXPECT_EQ(0xb008, m.peek16(0x2000 - 92 + 6));
	EXPECT_EQ(0x00000f04U, m.peek32(0x2000 - 92 + 16));
	EXPECT_EQ(0, core::buserr_occurred(cpu));
}

TEST(M68kRun, MoveWithPostIncrementFaultsUnderThePagedMmu)
{
	// MOVE.L (A0)+,D0 reading the invalid page, and MOVE.L (A0)+,(A1)
	// writing it: A0 has stepped and D0 taken the read when the fault is
	// seen, and every register is back to its value before the instruction
	struct fault_case { const char *what; u32 pc, a0, a1, fault_address; u16 status; };
	const fault_case cases[] = {
		{ "read", 0x420, 0x0f10, 0x3000, 0x0f10, 0x0145 },
		{ "write", 0x440, 0x0e10, 0x0f20, 0x0f20, 0x0105 },
	};
	for (const fault_case &c : cases)
	{
		SCOPED_TRACE(c.what);
		m68k_machine m(m68k_test::of(M68030));
		booted(m, "mmu030");
		m68000_base_device &cpu = m.cpu();
		EXPECT_EQ(0, core::run(cpu, 4));
		map_all_pages_but_0f00(m);
		m.poke32(0x0e10, 0xcafef00d);
		u32 *const r = core::da_regs(cpu);
		r[0] = 0x11111111;
		r[8] = c.a0;
		r[9] = c.a1;
		core::pc(cpu) = c.pc;
		core::pref_addr(cpu) = 0xffffffff;
		u32 const sr = core::get_sr(cpu);

		core::run(cpu, 1);
		EXPECT_EQ(0x600U, core::pc(cpu));
		EXPECT_EQ(0x11111111U, r[0]);
		EXPECT_EQ(c.a0, r[8]);
		EXPECT_EQ(c.a1, r[9]);
		// a long bus cycle fault: the faulting instruction, the data
		// access's logical address and a special status word of a long
		// supervisor data access in the fault's direction
		u32 const sp = 0x2000 - 92;
		EXPECT_EQ(sp, r[15]);
		// the system byte as it was; the flags are the instruction's
		EXPECT_EQ(sr & 0xff00, m.peek16(sp) & 0xff00U);
		EXPECT_EQ(c.pc, m.peek32(sp + 2));
		EXPECT_EQ(0xb008, m.peek16(sp + 6));
		EXPECT_EQ(c.status, m.peek16(sp + 10));
		EXPECT_EQ(c.fault_address, m.peek32(sp + 16));
		EXPECT_EQ(0x2700U, core::get_sr(cpu) & 0x2700);
		EXPECT_EQ(0, core::buserr_occurred(cpu));
		// the write was abandoned
		EXPECT_EQ(0U, m.peek32(0x0f20));
	}
}

// slices, level-7 edges and SR writes, on the core and on m68k_cycles_model.py
TEST(M68kRun, CycleTotalsEqualTheModel)
{
	struct scenario { const char *program; std::vector<std::string> steps; };
	const scenario scenarios[] = {
		{ "boot", { "30", "10", "1000", "100", "irq7", "100", "100" } },
		{ "sled_words", { "97", "200", "333", "1000", "1000", "7" } },
		{ "trace", { "40", "sra700", "100", "100" } },
	};
	for (const scenario &sc : scenarios)
	{
		SCOPED_TRACE(sc.program);
		std::string command = std::string(m68k_test::python_program) + " " + vexo_test::quote(vexo_test::source_file("m68k_cycles_model.py"))
				+ " " + vexo_test::quote(std::string(m68k_test::program_directory) + "/" + sc.program + ".bin");
		for (const std::string &step : sc.steps)
			command += " " + step;
		vexo_test::command_result const model = vexo_test::run(command);
		ASSERT_TRUE(model.ok()) << command << "\n" << model.output;

		m68k_machine m;
		booted(m, sc.program);
		m68000_base_device &cpu = m.cpu();
		std::string core_lines;
		for (const std::string &step : sc.steps)
		{
			if (step == "irq7")
				core::set_input(cpu, 7, LINE_ASSERT);
			else if (step.starts_with("sr"))
				core::set_sr_noint(cpu, u32(std::stoul(step.substr(2), nullptr, 16)));
			else
				core_lines += util::string_format("%d %x %x\n", core::run(cpu, std::stoi(step)), core::pc(cpu), core::da_regs(cpu)[15]);
		}
		EXPECT_EQ(model.output, core_lines);
	}
}

TEST(M68kHarness, RefusesA68000ProgramWith68020Code)
{
	vexo_test::temp_dir dir("m68k_harness");
	std::string const source = dir.write("bad.s", "\tbsr.l\tfar\n\tnop\nfar:\tnop\n");
	std::string const object = dir.file("bad.o");
	ASSERT_TRUE(vexo_test::run(std::string(m68k_test::assembler_program) + " -m68020 -o " + vexo_test::quote(object) + " " + vexo_test::quote(source)).ok());
	std::string const check = std::string(m68k_test::python_program) + " " + vexo_test::quote(vexo_test::source_file("programs/check_m68000_listing.py"))
			+ " " + m68k_test::objdump_program + " ";
	vexo_test::command_result const refused = vexo_test::run(check + vexo_test::quote(object) + " 2>&1");
	EXPECT_FALSE(refused.ok());
	EXPECT_NE(std::string::npos, refused.output.find("61ff")) << refused.output;
	EXPECT_TRUE(vexo_test::run(check + vexo_test::quote(std::string(m68k_test::program_directory) + "/arith.elf")).ok());
}

TEST(M68kHarness, CProgramCarriesItsVectors)
{
	std::vector<u8> const bytes = m68k_test::program_bytes("arith");
	ASSERT_GE(bytes.size(), 0x400U);
	auto const long_at = [&bytes] (std::size_t i) { return u32(bytes[i] << 24 | bytes[i + 1] << 16 | bytes[i + 2] << 8 | bytes[i + 3]); };
	EXPECT_EQ(0x00010000U, long_at(0));
	EXPECT_EQ(0x400U, long_at(4));
}

} // anonymous namespace

// programs/compiled.c built for the 68000 (over the harness's helpers) and
// for the 68020, run on the harness to their last STOP, with level 2 raised
// whenever they idle in STOP #0x2000: what they print through TRAP #0 equals
// what the same source prints built for the host. The 68020 build's listing
// holds bit-field instructions on memory and DIVL and MULL. programs/fpu.c,
// built for the 68020 with its 68881, runs on the 68020 with FPU and prints
// the host build's integers exactly and its doubles within a tolerance.
#include "m68k_test_support.h"

#include "test_command.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <limits>
#include <sstream>
#include <stdexcept>

namespace {

using m68k_test::core;
using m68k_test::m68k_machine;

constexpr u32 MAGIC = 0x600dc0de;

// the address of a program's symbol, from objdump's table
u32 symbol(const std::string &program, const std::string &name)
{
	std::string const elf = std::string(m68k_test::program_directory) + "/" + program + ".elf";
	vexo_test::command_result const table = vexo_test::run(std::string(m68k_test::objdump_program) + " -t " + vexo_test::quote(elf));
	std::istringstream lines(table.output);
	std::string line;
	while (std::getline(lines, line))
		if (line.ends_with(" " + name))
			return u32(std::stoul(line.substr(0, 8), nullptr, 16));
	throw std::runtime_error("no symbol " + name + " in " + elf);
}

std::string run_to_the_end(m68k_machine &m, u32 console, int expected_ticks = 4)
{
	m68000_base_device &cpu = m.cpu();
	int ticks = 0;
	for (int slice = 0; slice < 200; slice++)
	{
		core::run(cpu, 1000000);
		if (!core::stop_state(cpu))
			continue;
		if (core::get_sr(cpu) != 0x2000)
			break;
		// idling for its tick: level 2 until it is taken, as a device would hold it
		core::set_input(cpu, 2, LINE_ASSERT);
		core::run(cpu, 1);
		core::set_input(cpu, 2, LINE_CLEAR);
		ticks++;
	}
	u32 const a7 = core::da_regs(cpu)[15];
	EXPECT_EQ(expected_ticks, ticks) << std::hex << "stopped at " << core::pc(cpu) << ", A7 " << a7 << " holding " << m.peek32(a7) << ' ' << m.peek32(a7 + 4);
	EXPECT_EQ(1U, core::stop_state(cpu));
	EXPECT_EQ(0x2700U, core::get_sr(cpu));
	EXPECT_EQ(MAGIC, m.peek32(console));
	u32 const length = m.peek32(console + 4);
	std::string text;
	for (u32 i = 0; (i < length) && (i < 3000); i++)
		text += char(m.peek8(console + 8 + i));
	return text;
}

TEST(M68kCompiled, PrintsWhatTheHostBuildPrints)
{
	vexo_test::command_result const host = vexo_test::run(M68K_COMPILED_HOST);
	ASSERT_TRUE(host.ok()) << host.output;
	ASSERT_GT(host.output.size(), 1000U);
	struct build { device_type type; const char *program; };
	for (const build &b : { build{ M68000, "compiled_000" }, build{ M68020, "compiled_020" } })
	{
		SCOPED_TRACE(b.program);
		m68k_machine m(m68k_test::of(b.type));
		m68k_test::load_program(m, b.program);
		EXPECT_EQ(host.output, run_to_the_end(m, symbol(b.program, "console")));
	}
}

TEST(M68kCompiled, The68020BuildUsesBitFieldsOnMemoryAndLongDivision)
{
	std::string const elf = std::string(m68k_test::program_directory) + "/compiled_020.elf";
	vexo_test::command_result const listing = vexo_test::run(std::string(m68k_test::objdump_program) + " -d " + vexo_test::quote(elf));
	ASSERT_TRUE(listing.ok()) << listing.output;
	int bitfields_on_memory = 0, long_divisions = 0, long_multiplications = 0;
	std::istringstream lines(listing.output);
	std::string line;
	while (std::getline(lines, line))
	{
		std::size_t const tab = line.rfind('\t');
		if (tab == std::string::npos)
			continue;
		std::string const text = line.substr(tab + 1);
		std::string const mnemonic = text.substr(0, text.find(' '));
		if (((mnemonic == "bfins") || (mnemonic == "bfextu") || (mnemonic == "bfexts")) && (text.find('@') != std::string::npos))
			bitfields_on_memory++;
		long_divisions += (mnemonic == "divsl") || (mnemonic == "divul") || (mnemonic == "divsll") || (mnemonic == "divull");
		long_multiplications += (mnemonic == "mulsl") || (mnemonic == "mulul");
	}
	EXPECT_GT(bitfields_on_memory, 0);
	EXPECT_GT(long_divisions, 0);
	EXPECT_GT(long_multiplications, 0);
}

// The 68881 holds intermediate results in 80 bits and rounds them to double
// only when they are stored, the host rounds every operation to double: a
// double line may differ by 1e-12 of its value, or by one step at the
// bottom of the denormal range
bool close_enough(u64 target_bits, u64 host_bits)
{
	double const target = std::bit_cast<double>(target_bits), host = std::bit_cast<double>(host_bits);
	if (target_bits == host_bits)
		return true;
	if (std::isnan(target) || std::isnan(host))
		return std::isnan(target) && std::isnan(host);
	double const difference = std::fabs(target - host);
	return (difference <= 1e-12 * std::max(std::fabs(target), std::fabs(host))) || (difference <= std::numeric_limits<double>::denorm_min());
}

TEST(M68kCompiled, FpuProgramPrintsWhatTheHostBuildPrints)
{
	vexo_test::command_result const host = vexo_test::run(M68K_FPU_HOST);
	ASSERT_TRUE(host.ok()) << host.output;
	m68k_machine m(m68k_test::of(M68020FPU));
	m68k_test::load_program(m, "fpu_020");
	std::string const target = run_to_the_end(m, symbol("fpu_020", "console"), 0);
	std::istringstream host_lines(host.output), target_lines(target);
	std::string host_line, target_line;
	int integers = 0, doubles = 0, rounded_apart = 0;
	while (std::getline(host_lines, host_line))
	{
		ASSERT_TRUE(std::getline(target_lines, target_line)) << "the 68020 stopped before " << host_line;
		if (host_line[0] == 'i')
		{
			EXPECT_EQ(host_line, target_line);
			integers++;
			continue;
		}
		// "f LABEL HEX": the labels equal, the values close
		std::size_t const space = host_line.rfind(' ');
		ASSERT_EQ(host_line.substr(0, space), target_line.substr(0, target_line.rfind(' ')));
		u64 const host_bits = std::stoull(host_line.substr(space + 1), nullptr, 16);
		u64 const target_bits = std::stoull(target_line.substr(target_line.rfind(' ') + 1), nullptr, 16);
		EXPECT_TRUE(close_enough(target_bits, host_bits)) << target_line << " against the host's " << host_line;
		doubles++;
		rounded_apart += target_bits != host_bits;
	}
	EXPECT_FALSE(std::getline(target_lines, target_line)) << target_line;
	EXPECT_GT(integers, 50);
	EXPECT_GT(doubles, 50);
	// most doubles are equal bit for bit
	EXPECT_LT(rounded_apart, doubles / 4);
}

TEST(M68kCompiled, TheFpuBuildUsesThe68881)
{
	std::string const elf = std::string(m68k_test::program_directory) + "/fpu_020.elf";
	vexo_test::command_result const listing = vexo_test::run(std::string(m68k_test::objdump_program) + " -d " + vexo_test::quote(elf));
	ASSERT_TRUE(listing.ok()) << listing.output;
	for (const char *mnemonic : { "\tfsqrtx", "\tfdivx", "\tfmulx", "\tfaddx", "\tfcmp", "\tfb", "\tfintrzx", "\tfmovemx", "\tfmovel %d0,%fpcr" })
		EXPECT_NE(std::string::npos, listing.output.find(mnemonic)) << mnemonic;
}

} // anonymous namespace

// ADSP-21xx memory reads: instruction words, PM and DM operands come from
// memory as it stands, whether read in place from plain memory or through
// the space for taps, banks and memory mapped anew.
#include "adsp_encode.h"
#include "adsp_test_support.h"

#include "machine/machine.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace {

using namespace adsp_test;
namespace enc = adsp_encode;
using machine2181 = adsp_machine<adsp2181_test_device>;

TEST(Adsp2100Memory, AStoreIntoTheNextInstructionIsExecuted)
{
	machine2181 m;
	auto &cpu = m.cpu();
	u32 const next = enc::load16(enc::AY0, 0x5678);
	cpu.write_reg2(0, 1);
	cpu.write_reg3(7, next & 0xff);
	cpu.m_core.ax0.u = u16(next >> 8);
	m.load(0, { enc::pm_write(0, enc::AX0, 4, 4), enc::nop() });
	EXPECT_EQ(cpu.run(2), 0);
	EXPECT_EQ(m.pgm[1], next);
	EXPECT_EQ(cpu.m_core.ay0.u, 0x5678u);

	// a DM store read back by the next instruction, once through DAG1 and
	// once by its direct address
	m.data[0x100] = 0x1111;
	cpu.write_reg1(0, 0x100);
	cpu.m_core.ax1.u = 0x2222;
	m.load(2, { enc::dm_read_dag(0, enc::AY1, 0, 0), enc::dm_write(0, enc::AX1, 0x100),
			enc::dm_read_dag(0, enc::MX0, 0, 0), enc::dm_read(0, enc::MX1, 0x100) });
	cpu.run(4);
	EXPECT_EQ(cpu.m_core.ay1.u, 0x1111u);
	EXPECT_EQ(cpu.m_core.mx0.u, 0x2222u);
	EXPECT_EQ(cpu.m_core.mx1.u, 0x2222u);
}

TEST(Adsp2100Memory, MemoryMappedAnewIsSeen)
{
	machine2181 m;
	auto &cpu = m.cpu();
	// AX0 = 0x1111; AX1 = DM(0x1210); MY0 = PM(I4, M4) with I4 = 0x20
	m.load(0, { enc::load16(enc::AX0, 0x1111), enc::dm_read(0, enc::AX1, 0x1210), enc::pm_read(0, enc::MY0, 4, 4) });
	m.data[0x1210] = 0xaaaa;
	m.pgm[0x20] = 0x123400;
	cpu.write_reg2(0, 0x20);
	cpu.run(3);
	EXPECT_EQ(cpu.m_core.ax0.u, 0x1111u);
	EXPECT_EQ(cpu.m_core.ax1.u, 0xaaaau);
	EXPECT_EQ(cpu.m_core.my0.u, 0x1234u);

	// new program RAM, and 256 data words mirrored over the whole space
	std::vector<u32> pgm(0x4000, 0);
	std::vector<u16> data(0x100, 0);
	pgm[0] = enc::load16(enc::AX0, 0x2222);
	pgm[1] = enc::dm_read(0, enc::AX1, 0x1210);
	pgm[2] = enc::pm_read(0, enc::MY0, 4, 4);
	pgm[0x20] = 0x567800;
	data[0x10] = 0xbbbb;
	cpu.space(AS_PROGRAM).install_ram_generic(0x0000, 0x3fff, 0, read_or_write::READWRITE, pgm.data());
	cpu.space(AS_DATA).install_ram_generic(0x0000, 0x00ff, 0x3f00, read_or_write::READWRITE, data.data());
	cpu.m_pc = 0;
	cpu.write_reg2(0, 0x20);
	cpu.run(3);
	EXPECT_EQ(cpu.m_core.ax0.u, 0x2222u);
	EXPECT_EQ(cpu.m_core.ax1.u, 0xbbbbu);
	EXPECT_EQ(cpu.m_core.my0.u, 0x5678u);
	EXPECT_EQ(cpu.m_pc, 3u);
}

TEST(Adsp2100Memory, TapsSeeEveryReadAndMayChangeIt)
{
	machine2181 m;
	auto &cpu = m.cpu();
	// AX0 = DM(0x08) from plain memory; then MR = MX0 * MY0 (SS), MX0 = DM(I0, M0),
	// MY0 = PM(I4, M4) under taps installed between the two
	m.load(0, { enc::dm_read(0, enc::AX0, 0x08), enc::dual(enc::unit(enc::TO_MR, 4, 0, 0), 2, 0, 0, 2, 0, 0) });
	m.data[0x08] = 0x1111;
	m.pgm[0x0c] = 0x222200;
	cpu.write_reg1(0, 0x08);
	cpu.write_reg2(0, 0x0c);
	cpu.run(1);
	EXPECT_EQ(cpu.m_core.ax0.u, 0x1111u);
	std::vector<offs_t> program_reads, data_reads;
	cpu.space(AS_PROGRAM).install_read_tap(0x0000, 0x000f, 0, "code", [&program_reads] (offs_t offset, u32 &, u32) { program_reads.push_back(offset); });
	cpu.space(AS_DATA).install_read_tap(0x0000, 0x000f, 0, "samples", [&data_reads] (offs_t offset, u16 &value, u16) {
		data_reads.push_back(offset);
		value ^= 0x00ff;
	});
	cpu.run(1);
	EXPECT_EQ(program_reads, (std::vector<offs_t>{ 0x01, 0x0c }));
	EXPECT_EQ(data_reads, (std::vector<offs_t>{ 0x08 }));
	EXPECT_EQ(cpu.m_core.mx0.u, 0x11eeu);
	EXPECT_EQ(cpu.m_core.my0.u, 0x2222u);
}

// a bank switches without the space's handlers changing: each read follows it
TEST(Adsp2100Memory, BankedMemoryFollowsItsEntry)
{
	machine2181 m;
	auto &cpu = m.cpu();
	std::vector<u16> data_entries(0x2000, 0);
	std::vector<u32> program_entries(0x2000, 0);
	data_entries[0x0000] = 0x1111;
	data_entries[0x1000] = 0x2222;
	program_entries[0x0000] = 0x333300;
	program_entries[0x1000] = 0x444400;
	memory_bank &data_bank = *m.mini().machine().memory().bank_alloc(":databank");
	memory_bank &program_bank = *m.mini().machine().memory().bank_alloc(":programbank");
	data_bank.configure_entries(0, 2, data_entries.data(), 0x1000 * sizeof(u16));
	program_bank.configure_entries(0, 2, program_entries.data(), 0x1000 * sizeof(u32));
	data_bank.set_entry(0);
	program_bank.set_entry(0);
	cpu.space(AS_DATA).install_bank_generic(0x2000, 0x2fff, 0, &data_bank, &data_bank);
	cpu.space(AS_PROGRAM).install_bank_generic(0x2000, 0x2fff, 0, &program_bank, &program_bank);

	// AX0 = DM(I0, M0), AY0 = PM(I4, M4), twice
	m.load(0, { enc::dm_read_dag(0, enc::AX0, 0, 0), enc::pm_read(0, enc::AY0, 4, 4) });
	cpu.write_reg1(0, 0x2000);
	cpu.write_reg2(0, 0x2000);
	cpu.run(2);
	EXPECT_EQ(cpu.m_core.ax0.u, 0x1111u);
	EXPECT_EQ(cpu.m_core.ay0.u, 0x3333u);
	data_bank.set_entry(1);
	program_bank.set_entry(1);
	cpu.m_pc = 0;
	cpu.run(2);
	EXPECT_EQ(cpu.m_core.ax0.u, 0x2222u);
	EXPECT_EQ(cpu.m_core.ay0.u, 0x4444u);
}

} // anonymous namespace

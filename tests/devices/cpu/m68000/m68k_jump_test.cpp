// JMP, JSR, LEA and PEA to (xxx).L, (d8,An,Xn) and (d8,PC,Xn), LINK.L and
// RTR: targets, return addresses, stack frames and the ColdFire charge.
#include "m68k_rig.h"
#include "m68k_rows.h"

#include <gtest/gtest.h>

#include <map>

namespace {

using m68k_test::core;
using m68k_test::m68k_rig;

// a jump to itself must cost something on every column, or a slice never ends
TEST(M68kJump, JmpAndJsrChargeOneOnColdFire)
{
	std::map<std::string, m68k_test::opcode_row> rows;
	for (const m68k_test::opcode_row &r : m68k_test::read_opcode_rows())
		rows[r.name] = r;
	for (const char *name : { "x4ef9_jmp_l_al_071234fc", "x4ef0_jmp_l_ix_071234fc", "x4efb_jmp_l_pcix_071234fc",
			"x4eb9_jsr_l_al_071234fc", "x4eb0_jsr_l_ix_071234fc", "x4ebb_jsr_l_pcix_071234fc" })
	{
		SCOPED_TRACE(name);
		ASSERT_EQ(1U, rows.count(name));
		EXPECT_EQ(1, rows[name].cycles[7]);
	}
	m68k_rig rig(MCF5206E);
	// JMP (0x00001000).L at 0x1000: one cycle an instruction
	EXPECT_EQ(1, rig.exec({ 0x4ef9, 0x0000, 0x1000 }));
	EXPECT_EQ(0x1000U, core::pc(rig.cpu()));
}

TEST(M68kJump, JsrPushesTheAddressPastItsWords)
{
	m68k_rig rig;
	m68000_base_device &cpu = rig.cpu();
	core::da_regs(cpu)[1] = 0x20;
	// JSR (4,PC,D1.w): the target from the extension word's address, the return past it
	EXPECT_EQ(22, rig.exec({ 0x4ebb, 0x1004 }));
	EXPECT_EQ(0x1002U + 4 + 0x20, core::pc(cpu));
	EXPECT_EQ(m68k_rig::SSP - 4, core::da_regs(cpu)[15]);
	EXPECT_EQ(0x1004U, rig.peek32(m68k_rig::SSP - 4));
	// PEA (xxx).L pushes the address and reads nothing there
	core::da_regs(cpu)[15] = m68k_rig::SSP;
	EXPECT_EQ(20, rig.exec({ 0x4879, 0x0012, 0x3456 }));
	EXPECT_EQ(0x123456U, rig.peek32(m68k_rig::SSP - 4));
	for (const m68k_test::logged_access &a : rig.log)
		EXPECT_NE(0x123456U, a.address);
	// LEA (8,A0,D1.w),A2
	core::da_regs(cpu)[8] = 0x3000;
	EXPECT_EQ(12, rig.exec({ 0x45f0, 0x1008 }));
	EXPECT_EQ(0x3028U, core::da_regs(cpu)[10]);
	for (const m68k_test::logged_access &a : rig.log)
		EXPECT_NE('w', a.dir);
}

TEST(M68kJump, LinkLongOnA6AndA7)
{
	m68k_rig rig(M68020);
	m68000_base_device &cpu = rig.cpu();
	core::da_regs(cpu)[14] = 0x12345678;
	EXPECT_EQ(6, rig.exec({ 0x480e, 0xffff, 0xff00 }));
	EXPECT_EQ(0x12345678U, rig.peek32(m68k_rig::SSP - 4));
	EXPECT_EQ(m68k_rig::SSP - 4, core::da_regs(cpu)[14]);
	EXPECT_EQ(m68k_rig::SSP - 4 - 0x100, core::da_regs(cpu)[15]);
	core::da_regs(cpu)[15] = m68k_rig::SSP;
	rig.exec({ 0x480f, 0x0000, 0x0010 });
	EXPECT_EQ(m68k_rig::SSP - 4, rig.peek32(m68k_rig::SSP - 4));
	EXPECT_EQ(m68k_rig::SSP - 4 + 0x10, core::da_regs(cpu)[15]);
	// no row before the 68020
	m68k_rig old(M68010);
	old.exec({ 0x480e, 0, 0 });
	EXPECT_EQ(old.sled() + 0x400, core::pc(old.cpu()));
}

TEST(M68kJump, RtrRestoresTheCcrAlone)
{
	m68k_rig rig;
	m68000_base_device &cpu = rig.cpu();
	core::set_sr_noint(cpu, 0x2700);
	rig.poke16(m68k_rig::SSP, 0xffff);
	rig.poke32(m68k_rig::SSP + 2, 0x2468);
	EXPECT_EQ(20, rig.exec({ 0x4e77 }));
	EXPECT_EQ(0x271fU, core::get_sr(cpu));
	EXPECT_EQ(0x2468U, core::pc(cpu));
	EXPECT_EQ(m68k_rig::SSP + 6, core::da_regs(cpu)[15]);
}

} // anonymous namespace

// The MCS-51 core: reset, the memory model, one instruction at a time over
// the flag rules and the corner cases of the opcode map, ports and power modes.
#include "mcs51_test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

namespace mcs51_test {
namespace {

using at89c4051 = mcs51_machine<at89c4051_device>;
using cpu4051 = at89c4051::cpu_type;

// Direct addresses, used to index sfr(), which hands out the stored byte itself and can be
// assigned to. For a port that byte is the latch, not the pins: the read-modify-write test below
// finds 0xfe in sfr(P1) while the pins are held at 0x0f.
constexpr size_t ACC = 0xe0, PSW = 0xd0, B = 0xf0, SP = 0x81, DPL = 0x82, DPH = 0x83, P1 = 0x90, P2 = 0xa0;
// Masks for PSW bits 7, 6, 2 and 0. Most rows mask PSW down to the flags they are about, so that a
// change in another bit, such as parity, does not fail them.
constexpr u8 CY = 0x80, AC = 0x40, OV = 0x04, P = 0x01;

// One row is one instruction: its bytes go to address, before sets up registers and RAM, the
// instruction is stepped once, then the cycle count and check judge the outcome. check also gets
// the machine, so a row can step further or look at I/O space; the ADD row with DA runs its second
// instruction that way.
struct step_case
{
	const char *name;
	u16 address;
	std::vector<u8> bytes;
	std::function<void (cpu4051 &)> before;
	std::function<void (cpu4051 &, at89c4051 &)> check;
	// Machine cycles of the first instruction alone; steps taken inside check are not part of it.
	int cycles;
};

TEST(Mcs51Core, InstructionsAndTheirFlags)
{
	// Targets count from the address after the instruction. ACALL at 0x07fe ends at 0x0800, whose
	// top five bits join the 11-bit target 0x110 to give 0x0910, and 0x0800 is pushed low byte
	// first, at 0x08 and 0x09. SJMP at 0 goes to 2 - 128, which is 0xff82 in 16 bits. PSW 0x18
	// selects bank 3, so R7 is RAM 0x18 + 7 = 0x1f. A value moved into PSW reads back as written
	// until the next instruction, by which P has been taken from A again.
	const step_case cases[] = {
		{ "ADD 0x7F + 1 overflows into the sign and carries out of bit 3", 0x100, { 0x24, 0x01 },
			[] (cpu4051 &c) { c.sfr(ACC) = 0x7f; },
			[] (cpu4051 &c, at89c4051 &) { EXPECT_EQ(c.sfr(ACC), 0x80); EXPECT_EQ(c.sfr(PSW) & (CY | AC | OV), AC | OV); }, 1 },
		{ "ADD 0x80 + 0x80 carries and overflows", 0x100, { 0x24, 0x80 },
			[] (cpu4051 &c) { c.sfr(ACC) = 0x80; },
			[] (cpu4051 &c, at89c4051 &) { EXPECT_EQ(c.sfr(ACC), 0x00); EXPECT_EQ(c.sfr(PSW) & (CY | OV), CY | OV); }, 1 },
		{ "SUBB 0 - 0x7F - 1 is -128, in range: OV 0", 0x100, { 0x94, 0x7f },
			[] (cpu4051 &c) { c.sfr(ACC) = 0x00; c.sfr(PSW) = CY; },
			[] (cpu4051 &c, at89c4051 &) { EXPECT_EQ(c.sfr(ACC), 0x80); EXPECT_EQ(c.sfr(PSW) & (CY | OV), CY); }, 1 },
		{ "SUBB 0x80 - 1 overflows", 0x100, { 0x94, 0x01 },
			[] (cpu4051 &c) { c.sfr(ACC) = 0x80; },
			[] (cpu4051 &c, at89c4051 &) { EXPECT_EQ(c.sfr(ACC), 0x7f); EXPECT_EQ(c.sfr(PSW) & (CY | OV | AC), OV | AC); }, 1 },
		{ "MUL 0x10 x 0x20", 0x100, { 0xa4 },
			[] (cpu4051 &c) { c.sfr(ACC) = 0x10; c.sfr(B) = 0x20; c.sfr(PSW) = CY; },
			[] (cpu4051 &c, at89c4051 &) { EXPECT_EQ(c.sfr(ACC), 0x00); EXPECT_EQ(c.sfr(B), 0x02); EXPECT_EQ(c.sfr(PSW) & (CY | OV), OV); }, 4 },
		{ "DIV by 0 sets OV and keeps A and B", 0x100, { 0x84 },
			[] (cpu4051 &c) { c.sfr(ACC) = 0x33; c.sfr(B) = 0; c.sfr(PSW) = CY; },
			[] (cpu4051 &c, at89c4051 &) { EXPECT_EQ(c.sfr(ACC), 0x33); EXPECT_EQ(c.sfr(B), 0); EXPECT_EQ(c.sfr(PSW) & (CY | OV), OV); }, 4 },
		{ "DIV 251 / 18", 0x100, { 0x84 },
			[] (cpu4051 &c) { c.sfr(ACC) = 251; c.sfr(B) = 18; },
			[] (cpu4051 &c, at89c4051 &) { EXPECT_EQ(c.sfr(ACC), 13); EXPECT_EQ(c.sfr(B), 17); EXPECT_EQ(c.sfr(PSW) & (CY | OV), 0); }, 4 },
		{ "ADD 0x99 + 1 then DA gives 0 with CY", 0x100, { 0x24, 0x01, 0xd4 },
			[] (cpu4051 &c) { c.sfr(ACC) = 0x99; },
			[] (cpu4051 &c, at89c4051 &m) { m.step(); EXPECT_EQ(c.sfr(ACC), 0x00); EXPECT_EQ(c.sfr(PSW) & CY, CY); }, 1 },
		{ "MOV PSW,#1 with A 0: the next instruction sees P 0", 0x100, { 0x75, 0xd0, 0x01, 0x00 },
			[] (cpu4051 &c) { c.sfr(ACC) = 0; },
			[] (cpu4051 &c, at89c4051 &m) { EXPECT_EQ(c.sfr(PSW), 0x01); m.step(); EXPECT_EQ(c.sfr(PSW) & P, 0); }, 2 },
		{ "MOV A,#7 sets P before the next instruction", 0x100, { 0x74, 0x07, 0x00 },
			[] (cpu4051 &) { },
			[] (cpu4051 &c, at89c4051 &m) { m.step(); EXPECT_EQ(c.sfr(PSW) & P, P); }, 1 },
		{ "PUSH SP pushes the incremented SP", 0x100, { 0xc0, 0x81 },
			[] (cpu4051 &c) { c.sfr(SP) = 0x20; },
			[] (cpu4051 &c, at89c4051 &) { EXPECT_EQ(c.ram(0x21), 0x21); EXPECT_EQ(c.sfr(SP), 0x21); }, 2 },
		{ "POP SP leaves the popped value minus 1", 0x100, { 0xd0, 0x81 },
			[] (cpu4051 &c) { c.sfr(SP) = 0x30; c.ram(0x30) = 0x40; },
			[] (cpu4051 &c, at89c4051 &) { EXPECT_EQ(c.sfr(SP), 0x3f); }, 2 },
		{ "ACALL at 0x07FE targets the page of the next address", 0x07fe, { 0x31, 0x10 },
			[] (cpu4051 &c) { c.sfr(SP) = 0x07; },
			[] (cpu4051 &c, at89c4051 &) { EXPECT_EQ(c.m_pc, 0x0910); EXPECT_EQ(c.ram(0x08), 0x00); EXPECT_EQ(c.ram(0x09), 0x08); EXPECT_EQ(c.sfr(SP), 0x09); }, 2 },
		{ "LCALL then RET", 0x100, { 0x12, 0x02, 0x00 },
			[] (cpu4051 &) { },
			[] (cpu4051 &c, at89c4051 &m) { EXPECT_EQ(c.m_pc, 0x200); m.load(0x200, { 0x22 }); EXPECT_EQ(m.step(), 2); EXPECT_EQ(c.m_pc, 0x103); EXPECT_EQ(c.sfr(SP), 7); }, 2 },
		{ "MOVC A,@A+PC at 0xFFFF wraps to 0x0010", 0xffff, { 0x83 },
			[] (cpu4051 &c) { c.sfr(ACC) = 0x10; },
			[] (cpu4051 &c, at89c4051 &) { EXPECT_EQ(c.sfr(ACC), 0x5a); EXPECT_EQ(c.m_pc, 0x0000); }, 2 },
		{ "MOVC A,@A+DPTR", 0x100, { 0x93 },
			[] (cpu4051 &c) { c.sfr(ACC) = 0x0f; c.sfr(DPH) = 0x00; c.sfr(DPL) = 0x01; },
			[] (cpu4051 &c, at89c4051 &) { EXPECT_EQ(c.sfr(ACC), 0x5a); }, 2 },
		{ "0xA5 takes 1 cycle and changes nothing", 0x100, { 0xa5 },
			[] (cpu4051 &c) { c.sfr(ACC) = 0x12; },
			[] (cpu4051 &c, at89c4051 &) { EXPECT_EQ(c.sfr(ACC), 0x12); EXPECT_EQ(c.m_pc, 0x101); }, 1 },
		{ "INC @R0 above the mask changes nothing and MOV A,@R0 reads 0xFF", 0x100, { 0x06, 0xe6 },
			[] (cpu4051 &c) { c.r(0) = 0x90; },
			[] (cpu4051 &c, at89c4051 &m) { m.step(); EXPECT_EQ(c.sfr(ACC), 0xff); EXPECT_EQ(c.sfr(P1), 0xff); }, 1 },
		{ "MOV A,0x90 reads P1", 0x100, { 0xe5, 0x90 },
			[] (cpu4051 &c) { c.sfr(P1) = 0x0f; },
			[] (cpu4051 &c, at89c4051 &) { EXPECT_EQ(c.sfr(ACC), 0x0f); }, 1 },
		{ "MOVX A,@R1 with P2 0x12 reads io 0x1234", 0x100, { 0xe3 },
			[] (cpu4051 &c) { c.sfr(P2) = 0x12; c.r(1) = 0x34; },
			[] (cpu4051 &c, at89c4051 &) { EXPECT_EQ(c.sfr(ACC), 0x77); }, 2 },
		{ "MOVX @DPTR,A", 0x100, { 0xf0 },
			[] (cpu4051 &c) { c.sfr(ACC) = 0x99; c.sfr(DPH) = 0xbe; c.sfr(DPL) = 0xef; },
			[] (cpu4051 &, at89c4051 &m) { EXPECT_EQ(m.io(0xbeef), 0x99); }, 2 },
		{ "MOV dir,dir takes the source first", 0x100, { 0x85, 0x30, 0x40 },
			[] (cpu4051 &c) { c.ram(0x30) = 0xab; },
			[] (cpu4051 &c, at89c4051 &) { EXPECT_EQ(c.ram(0x40), 0xab); }, 2 },
		{ "MOV DPTR,#16 high byte first", 0x100, { 0x90, 0x12, 0x34 },
			[] (cpu4051 &) { },
			[] (cpu4051 &c, at89c4051 &) { EXPECT_EQ(c.sfr(DPH), 0x12); EXPECT_EQ(c.sfr(DPL), 0x34); }, 2 },
		{ "CJNE A,#,rel sets CY when below and jumps", 0x100, { 0xb4, 0x20, 0x10 },
			[] (cpu4051 &c) { c.sfr(ACC) = 0x10; },
			[] (cpu4051 &c, at89c4051 &) { EXPECT_EQ(c.m_pc, 0x113); EXPECT_EQ(c.sfr(PSW) & CY, CY); }, 2 },
		{ "DJNZ Rn falls through at zero", 0x100, { 0xdb, 0xfe },
			[] (cpu4051 &c) { c.r(3) = 1; },
			[] (cpu4051 &c, at89c4051 &) { EXPECT_EQ(c.m_pc, 0x102); EXPECT_EQ(c.r(3), 0); }, 2 },
		{ "SJMP backwards wraps at 16 bits", 0x0000, { 0x80, 0x80 },
			[] (cpu4051 &) { },
			[] (cpu4051 &c, at89c4051 &) { EXPECT_EQ(c.m_pc, 0xff82); }, 2 },
		{ "JBC clears the bit it jumps on", 0x100, { 0x10, 0x00, 0x05 },
			[] (cpu4051 &c) { c.ram(0x20) = 0x01; },
			[] (cpu4051 &c, at89c4051 &) { EXPECT_EQ(c.m_pc, 0x108); EXPECT_EQ(c.ram(0x20), 0x00); }, 2 },
		{ "XCHD swaps low nibbles", 0x100, { 0xd6 },
			[] (cpu4051 &c) { c.sfr(ACC) = 0x36; c.r(0) = 0x20; c.ram(0x20) = 0x75; },
			[] (cpu4051 &c, at89c4051 &) { EXPECT_EQ(c.sfr(ACC), 0x35); EXPECT_EQ(c.ram(0x20), 0x76); }, 1 },
		{ "RLC through carry", 0x100, { 0x33 },
			[] (cpu4051 &c) { c.sfr(ACC) = 0x81; c.sfr(PSW) = 0; },
			[] (cpu4051 &c, at89c4051 &) { EXPECT_EQ(c.sfr(ACC), 0x02); EXPECT_EQ(c.sfr(PSW) & CY, CY); }, 1 },
		{ "Register banks follow RS1:RS0", 0x100, { 0x7f, 0x42 },
			[] (cpu4051 &c) { c.sfr(PSW) = 0x18; },
			[] (cpu4051 &c, at89c4051 &) { EXPECT_EQ(c.ram(0x1f), 0x42); }, 1 },
		{ "JMP @A+DPTR", 0x100, { 0x73 },
			[] (cpu4051 &c) { c.sfr(ACC) = 0x02; c.sfr(DPH) = 0xff; c.sfr(DPL) = 0xff; },
			[] (cpu4051 &c, at89c4051 &) { EXPECT_EQ(c.m_pc, 0x0001); }, 2 },
	};
	for (const step_case &c : cases)
	{
		SCOPED_TRACE(c.name);
		// A new machine for each row keeps one row's flags, RAM and stack out of the next. The
		// LCALL row counts on this: it expects SP back at 7, the reset value, without setting it.
		at89c4051 m;
		// Both MOVC rows read this byte. From 0xffff the next PC wraps to 0, and A adds 0x10; in
		// the other row DPTR 0x0001 plus A 0x0f comes to the same 0x0010.
		m.load(0x0010, { 0x5a });
		m.io(0x1234) = 0x77;
		m.load(c.address, c.bytes);
		cpu4051 &cpu = m.cpu();
		// Reset leaves the PC at 0, so it has to be moved to the row's address before the step.
		cpu.m_pc = c.address;
		c.before(cpu);
		EXPECT_EQ(m.step(), c.cycles);
		c.check(cpu, m);
	}
}

// Address 0x90 lies beyond the 8051's RAM mask of 0x7f, so the indirect write is lost and the read
// gives 0xff. The 8052's mask is 0xff, and there the same two instructions store and fetch a real
// byte.
TEST(Mcs51Core, IndirectAddressesAboveTheMaskOnBothRamSizes)
{
	const std::vector<u8> program = { 0x78, 0x90, 0x76, 0x3c, 0xe6 };   // mov r0,#0x90; mov @r0,#0x3c; mov a,@r0
	{
		mcs51_machine<i8051_device> m(program_setup(program));
		for (int i = 0; i < 3; i++)
			m.step();
		EXPECT_EQ(m.cpu().sfr(ACC), 0xff);
	}
	{
		mcs51_machine<i8052_device> m(program_setup(program));
		for (int i = 0; i < 3; i++)
			m.step();
		EXPECT_EQ(m.cpu().sfr(ACC), 0x3c);
		// This is upper RAM, reached by indirect addressing. It shares the number 0x90 with port
		// 1's register but is separate storage.
		EXPECT_EQ(m.cpu().ram(0x90), 0x3c);
	}
}

TEST(Mcs51Core, ResetWritesThePortsInOrderAndSetsSp)
{
	at89c4051 m;
	// No instruction has run yet, so these four writes come from starting the machine.
	const auto &writes = m.probe().writes;
	ASSERT_EQ(writes.size(), 4U);
	const int order[] = { 3, 2, 1, 0 };
	for (int i = 0; i < 4; i++)
	{
		EXPECT_EQ(writes[i].port, order[i]);
		EXPECT_EQ(writes[i].value, 0xff);
	}
	EXPECT_EQ(m.cpu().sfr(SP), 7);
	EXPECT_EQ(m.cpu().m_pc, 0);
	// PUSH increments SP before it stores, so with SP at 7 the first byte lands at 8, just above
	// register bank 0.
	m.load(0, { 0xc0, 0xe0 });   // push acc
	m.cpu().sfr(ACC) = 0x66;
	m.step();
	EXPECT_EQ(m.cpu().ram(8), 0x66);
}

TEST(Mcs51Core, ReadModifyWriteSeesTheLatchOthersThePins)
{
	at89c4051 m(program_setup({ 0xe5, 0x90, 0x63, 0x90, 0x01 }));   // mov a,p1; xrl p1,#1
	// Holding the pins at 0x0f while the latch is still 0xff from reset makes the two sources tell
	// apart.
	m.probe().pins[1] = 0x0f;
	m.step();
	EXPECT_EQ(m.cpu().sfr(ACC), 0x0f);
	m.step();
	// The XOR worked on the latch: 0xff ^ 0x01 = 0xfe. Taken from the pins it would have been 0x0f
	// ^ 0x01 = 0x0e.
	EXPECT_EQ(m.cpu().sfr(P1), 0xfe);
	ASSERT_FALSE(m.probe().writes.empty());
	EXPECT_EQ(m.probe().writes.back().port, 1);
	EXPECT_EQ(m.probe().writes.back().value, 0xfe);
}

// INT0 and INT1 share port 3's bits 2 and 3. With the latch at 0xff, asserting INT0 reads as 0xff
// - 0x04 = 0xfb and INT1 as 0xff - 0x08 = 0xf7.
TEST(Mcs51Core, AssertedIntPinsReadZeroThroughTheLatch)
{
	at89c4051 m(program_setup({ 0xe5, 0xb0, 0xe5, 0xb0 }));
	m.cpu().set_input(MCS51_INT0_LINE, 1);
	m.step();
	EXPECT_EQ(m.cpu().sfr(ACC), 0xfb);
	// INT0 must be released first; with both lines asserted the read would have bits 2 and 3 low.
	m.cpu().set_input(MCS51_INT0_LINE, 0);
	m.cpu().set_input(MCS51_INT1_LINE, 1);
	m.step();
	EXPECT_EQ(m.cpu().sfr(ACC), 0xf7);
}

TEST(Mcs51Core, IdleEndsTheSliceAfterThePeripheralsPowerDownBefore)
{
	// orl pcon,#1; then a timer running
	at89c4051 m(program_setup({ 0x43, 0x87, 0x01, 0x00 }));
	// TMOD 0x01 makes timer 0 a 16-bit timer and TCON 0x10 starts it, so TL0 at 0x8a shows how
	// many machine cycles the peripherals were given.
	m.cpu().sfr(0x89) = 0x01;
	m.cpu().sfr(0x88) = 0x10;
	// run returns the cycles it did not spend. ORL takes 2 of the 10, and entering idle gives up
	// the other 8, but the timer has already counted the 2.
	EXPECT_EQ(m.cpu().run(10), 8);
	EXPECT_EQ(m.cpu().sfr(0x8a), 2);
	// idle: the rest of each slice passes in machine cycles
	EXPECT_EQ(m.cpu().run(5), 0);
	// Idle keeps the timer going, 2 + 5 = 7, while the PC stays on the NOP after the three-byte
	// ORL.
	EXPECT_EQ(m.cpu().sfr(0x8a), 7);
	EXPECT_EQ(m.cpu().m_pc, 3);

	// The same program with the power-down bit: the slice ends before the timer gets even the
	// ORL's 2 cycles, and a later slice passes without moving it.
	at89c4051 pd(program_setup({ 0x43, 0x87, 0x02, 0x00 }));
	pd.cpu().sfr(0x89) = 0x01;
	pd.cpu().sfr(0x88) = 0x10;
	EXPECT_EQ(pd.cpu().run(10), 8);
	EXPECT_EQ(pd.cpu().sfr(0x8a), 0);
	EXPECT_EQ(pd.cpu().run(10), 0);
	EXPECT_EQ(pd.cpu().sfr(0x8a), 0);
}

TEST(Mcs51Core, DebuggerStateAndFlagsText)
{
	at89c4051 m;
	auto &cpu = m.cpu();
	cpu.sfr(PSW) = 0xc5;
	cpu.set_state_int(MCS51_DPTR, 0x1234);
	EXPECT_EQ(cpu.sfr(DPH), 0x12);
	EXPECT_EQ(cpu.sfr(DPL), 0x34);
	cpu.set_state_int(MCS51_RB, 2);
	// Bank 2 sets bit 4 alone, 0xc5 + 0x10 = 0xd5, and R3 set through the debugger then goes to
	// RAM 0x10 + 3 = 0x13.
	EXPECT_EQ(cpu.sfr(PSW), 0xd5);
	cpu.set_state_int(MCS51_R3, 0x44);
	EXPECT_EQ(cpu.ram(0x13), 0x44);
	// One character per PSW bit from bit 7 down, a dot for a clear one: 0xd5 is 11010101.
	EXPECT_EQ(cpu.state_string(STATE_GENERIC_FLAGS), "CA.0.V.P");
	// Drops the writes recorded at reset, so that the one counted below is the debugger's, which
	// goes out to the port as a program's would.
	m.probe().writes.clear();
	cpu.set_state_int(MCS51_P1, 0x5a);
	ASSERT_EQ(m.probe().writes.size(), 1U);
	EXPECT_EQ(m.probe().writes[0].value, 0x5a);
	EXPECT_NE(cpu.state_find_entry(MCS51_P0), nullptr);

	// The 8031 shows no port 0 entry in the debugger, though it does show port 1.
	mcs51_machine<i8031_device> rom_less;
	EXPECT_EQ(rom_less.cpu().state_find_entry(MCS51_P0), nullptr);
	EXPECT_NE(rom_less.cpu().state_find_entry(MCS51_P1), nullptr);
}

TEST(Mcs51Core, DebuggerHookSeesEveryInstruction)
{
	at89c4051 m(program_setup({ 0x00, 0x00, 0x80, 0xfc }, true));
	ASSERT_NE(m.cpu().debug(), nullptr);
	// Two NOPs and the SJMP take 1 + 1 + 2 cycles, the whole slice, and the jump returns to 4 - 4
	// = 0.
	EXPECT_EQ(m.cpu().run(4), 0);
	EXPECT_EQ(m.cpu().debug()->history_count(), 3U);
	// Entry 0 of the history is the latest instruction, the SJMP at 2.
	EXPECT_EQ(m.cpu().debug()->history_pc(0), 2U);
	EXPECT_EQ(m.cpu().m_pc, 0);
}

} // anonymous namespace
} // namespace mcs51_test

namespace mcs51_test {
namespace {

// Checks relative order only: other items may stand between the listed ones, but a listed item
// that moves ahead of its predecessor fails.
TEST(Mcs51Core, SaveItemsInOrder)
{
	mcs51_machine<at89c4051_device> m;
	save_manager &save = m.mini().machine().save();
	std::vector<std::string> names;
	for (int n = 0; n < save.registration_count(); ++n)
	{
		void *base;
		u32 valsize, valcount, blockcount, stride;
		names.emplace_back(save.indexed_item(n, base, valsize, valcount, blockcount, stride));
	}
	// Returns the index of the first name whose last part is tail, or names.size() when there is
	// none. The slash in front keeps a longer member name with the same ending from matching.
	const auto find = [&names] (const std::string &tail)
	{
		return std::find_if(names.begin(), names.end(), [&tail] (const std::string &name) { return name.ends_with("/" + tail); }) - names.begin();
	};
	const std::vector<std::string> order = {
		"m_ppc", "m_pc", "m_last_op", "m_last_bit", "m_rwm", "m_cur_irq_prio", "m_last_line_state", "m_t0_cnt", "m_t1_cnt",
		"m_t2_cnt", "m_t2ex_cnt", "m_recalc_parity", "m_irq_prio", "m_irq_active", "m_ds5002fp.previous_ta",
		"m_ds5002fp.ta_window", "m_ds5002fp.range", "m_uart.data_out", "m_uart.bits_to_send", "m_uart.smod_div",
		"m_uart.rx_clk", "m_uart.tx_clk", "m_uart.delay_cycles" };
	// Starts below index 0 so that the first item may be the very first registration.
	long previous = -1;
	for (const auto &name : order)
	{
		const long at = long(find(name));
		// A missing name has to stop the test here, since its index, names.size(), would pass the
		// order check below.
		ASSERT_LT(at, long(names.size())) << name;
		EXPECT_GT(at, previous) << name;
		previous = at;
	}
	// the RAM and SFR shares go with the data space's memory
	EXPECT_NE(std::find_if(names.begin(), names.end(), [] (const std::string &name) { return name.starts_with("memory/:maincpu/1/"); }), names.end());
}

} // anonymous namespace
} // namespace mcs51_test

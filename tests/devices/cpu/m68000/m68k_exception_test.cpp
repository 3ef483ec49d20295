// Stack frames as byte images over memory filled with 0xee, the interrupt
// lines and their acknowledge, and the exceptions taken outside handlers.
#include "m68k_test_support.h"

#include "strformat.h"
#include "test_command.h"
#include "test_source.h"

#include <gtest/gtest.h>

namespace {

using m68k_test::core;
using m68k_test::m68k_machine;

// Frames grow down from here, so a frame of n bytes starts at STACK - n.
constexpr u32 STACK = 0x1000;

// the machine with 0xee over the stack area and A7 at STACK
void prepare_stack(m68k_machine &m)
{
	// The fill reaches 0x100 bytes below STACK, enough for the largest frame tested here, 92
	// bytes. A word still reading 0xeeee was skipped by the builder, which a fill of zero could
	// not show.
	for (offs_t a = STACK - 0x100; a < STACK + 0x10; a++)
		m.program().write_byte(a, 0xee);
	// Entries 8 to 15 of this array are A0 to A7, so index 15 is the active stack pointer.
	core::da_regs(m.cpu())[15] = STACK;
}

// the frame's bytes from A7 up, as big-endian words
std::vector<u16> frame_words(m68k_machine &m, int bytes)
{
	// Reading starts at the current A7, so call this after the frame is pushed and before anything
	// else moves the pointer.
	std::vector<u16> words;
	u32 const sp = core::da_regs(m.cpu())[15];
	for (int i = 0; i < bytes; i += 2)
		words.push_back(m.peek16(sp + i));
	return words;
}

// The 68000's seven-word frame for bus and address errors. Its first word combines three fields:
// 0x10 | 8 | 5 = 0x1d. Then come the fault address, the opcode, SR and PC.
TEST(M68kFrames, Group0)
{
	m68k_machine m;
	prepare_stack(m);
	m68000_base_device &cpu = m.cpu();
	core::aerr_write_mode(cpu) = 0x10;
	core::instr_mode(cpu) = 8;
	core::aerr_fc(cpu) = 5;
	core::aerr_address(cpu) = 0x00123457;
	core::ir(cpu) = 0x3080;
	core::pc(cpu) = 0x00000402;
	core::frame_buserr(cpu, 0x2704);
	EXPECT_EQ(0x0ff2U, core::da_regs(cpu)[15]);
	const std::vector<u16> expected = { 0x001d, 0x0012, 0x3457, 0x3080, 0x2704, 0x0000, 0x0402 };
	EXPECT_EQ(expected, frame_words(m, 14));
}

// Vector 3 gives the format word 0x8000 + 3 * 4 = 0x800c. The builder moves A7 over the reserved
// and internal words without storing, so the fill shows through.
TEST(M68kFrames, Format8KeepsItsUnwrittenWords)
{
	m68k_machine m(m68k_test::of(M68010));
	prepare_stack(m);
	core::frame_1000(m.cpu(), 0x00001234, 0x2700, 3);
	EXPECT_EQ(STACK - 58, core::da_regs(m.cpu())[15]);
	std::vector<u16> expected = { 0x2700, 0x0000, 0x1234, 0x800c, 0x0000, 0x0000, 0x0000, 0xeeee, 0x0000, 0xeeee, 0x0000, 0xeeee, 0x0000 };
	// The 13 words listed are followed by 16 untouched ones, making 29 words or 58 bytes.
	expected.resize(29, 0xeeee);
	EXPECT_EQ(expected, frame_words(m, 58));
}

// Both formats share the way the status word is built: 0x0100, plus 0x40 for a read, plus the size
// times 16, plus the function code.
TEST(M68kFrames, FormatsAAndBStatusWords)
{
	m68k_machine m(m68k_test::of(M68030));
	prepare_stack(m);
	m68000_base_device &cpu = m.cpu();
	// a word read with function code 5
	core::buserr_rw(cpu) = 1;
	// Size 2 adds 0x20, so with the read bit and function code 5 the status word is 0x0100 + 0x40
	// + 0x20 + 5 = 0x0165.
	core::buserr_size(cpu) = 2;
	core::buserr_fc(cpu) = 5;
	core::frame_1010(cpu, 0x2000, 2, 0x00004000, 0x00123456);
	EXPECT_EQ(STACK - 32, core::da_regs(cpu)[15]);
	const std::vector<u16> short_frame = { 0x2000, 0x0000, 0x4000, 0xa008, 0x0000, 0x0165, 0x0000, 0x0000,
		0x0012, 0x3456, 0x0000, 0x0000, 0x0000, 0x0000, 0x0000, 0x0000 };
	EXPECT_EQ(short_frame, frame_words(m, 32));

	// a long write with function code 1
	prepare_stack(m);
	core::buserr_rw(cpu) = 0;
	// A long is encoded as size 0 and a write adds nothing, leaving 0x0100 + 1 = 0x0101.
	core::buserr_size(cpu) = 0;
	core::buserr_fc(cpu) = 1;
	core::frame_1011(cpu, 0x2000, 2, 0x00004000, 0x00223344);
	EXPECT_EQ(STACK - 92, core::da_regs(cpu)[15]);
	std::vector<u16> long_frame = { 0x2000, 0x0000, 0x4000, 0xb008, 0x0000, 0x0101, 0x0000, 0x0000, 0x0022, 0x3344 };
	// Unlike format 8, this builder stores zeros in the unused words, so the remainder must read
	// 0x0000 and not the fill.
	long_frame.resize(46, 0x0000);
	EXPECT_EQ(long_frame, frame_words(m, 92));
}

// Seventeen words with the opcode at word 14, and three words that are skipped and keep the fill.
TEST(M68kFrames, FormatF)
{
	m68k_machine m;
	prepare_stack(m);
	core::ir(m.cpu()) = 0x4e71;
	core::frame_1111(m.cpu(), 0x00000500, 0x2700, 2);
	EXPECT_EQ(STACK - 34, core::da_regs(m.cpu())[15]);
	const std::vector<u16> expected = { 0x2700, 0x0000, 0x0500, 0xf008, 0x0000, 0x0000, 0xeeee, 0xeeee,
		0x0000, 0x0000, 0x0000, 0x0000, 0x0000, 0x0000, 0x4e71, 0x0000, 0xeeee };
	EXPECT_EQ(expected, frame_words(m, 34));
}

// Goes through mmu_bus_error rather than the frame builder, so it also covers the jump through
// vector 2 at address 8.
TEST(M68kFrames, Format7AccessError)
{
	m68k_machine m(m68k_test::of(M68040));
	prepare_stack(m);
	m68000_base_device &cpu = m.cpu();
	m.poke32(8, 0x00000600);
	// The stacked PC is that of the faulting instruction, taken from ppc, so that the instruction
	// can be restarted.
	core::ppc(cpu) = 0x00000420;
	core::buserr_address(cpu) = 0x00345678;
	core::buserr_fc(cpu) = 5;
	core::buserr_rw(cpu) = 1;
	core::mmu_bus_error(cpu);
	EXPECT_EQ(STACK - 60, core::da_regs(cpu)[15]);
	// Z is set from reset
	std::vector<u16> expected = { 0x2704, 0x0000, 0x0420, 0x7008, 0x0034, 0x5678, 0x0505, 0x0000, 0x0000, 0x0000, 0x0034, 0x5678 };
	// In the 30 words the fault address appears twice, at words 4 and 10. The status word between
	// them is 0x0400 + 0x0100 for a read + function code 5 = 0x0505.
	expected.resize(30, 0x0000);
	EXPECT_EQ(expected, frame_words(m, 60));
	EXPECT_EQ(0x600U, core::pc(cpu));
}

// every builder's image against m68k_frames_model.py, which lays the
// frames out by offset from the tables rather than by push
TEST(M68kFrames, ImagesEqualTheModel)
{
	struct image_case
	{
		// The model string is the argument list for the script, in hex, and has to describe the
		// same frame as the build call beside it.
		device_type type;
		std::string model;
		std::function<void (m68000_base_device &)> build;
	};
	// The fields get values that mostly differ from one another, so a builder that stores the
	// wrong one produces a different image.
	auto const fault_state = [] (m68000_base_device &c) {
		core::aerr_write_mode(c) = 0x10;
		core::instr_mode(c) = 8;
		core::aerr_fc(c) = 6;
		core::aerr_address(c) = 0x00fedcbb;
		core::ir(c) = 0x2f3c;
		core::pc(c) = 0x00012346;
		core::ppc(c) = 0x00012340;
		core::buserr_rw(c) = 0;
		core::buserr_size(c) = 1;
		core::buserr_fc(c) = 1;
		core::buserr_address(c) = 0x00abcdef;
	};
	// Some arguments come from fault_state instead of the build call: 1e is 0x10 | 8 | 6, 2f3c is
	// the opcode, and frame_0010 takes 12346 and 12340 from pc and ppc. Vector 26 is written 1a.
	const image_case cases[] = {
		{ M68000, "buserr 1e fedcbb 2f3c 2715 12346", [] (m68000_base_device &c) { core::frame_buserr(c, 0x2715); } },
		{ M68010, "1000 12340 2000 3", [] (m68000_base_device &c) { core::frame_1000(c, 0x12340, 0x2000, 3); } },
		{ M68030, "1010 2704 2 12340 abcdef 111", [] (m68000_base_device &c) { core::frame_1010(c, 0x2704, 2, 0x12340, 0xabcdef); } },
		{ M68030, "1011 2704 3 12340 abcdef 111", [] (m68000_base_device &c) { core::frame_1011(c, 0x2704, 3, 0x12340, 0xabcdef); } },
		{ M68000, "1111 12340 2700 2 2f3c", [] (m68000_base_device &c) { core::frame_1111(c, 0x12340, 0x2700, 2); } },
		{ M68020, "0000 12346 2000 1a", [] (m68000_base_device &c) { core::frame_0000(c, 0x12346, 0x2000, 26); } },
		{ M68020, "0001 12346 3000 1a", [] (m68000_base_device &c) { core::frame_0001(c, 0x12346, 0x3000, 26); } },
		{ M68020, "0010 8000 9 12346 12340", [] (m68000_base_device &c) { core::frame_0010(c, 0x8000, 9); } },
		{ M68040, "0111 2000 12340 abcdef 401", [] (m68000_base_device &c) { core::frame_0111(c, 0x2000, 2); } },
	};
	for (const image_case &c : cases)
	{
		SCOPED_TRACE(c.model);
		// The expected image comes from a separate process, so python3 must be available; ASSERT
		// stops here with the script's output if it fails.
		vexo_test::command_result const model = vexo_test::run("python3 " + vexo_test::quote(vexo_test::source_file("m68k_frames_model.py")) + " " + c.model);
		ASSERT_TRUE(model.ok()) << model.output;
		m68k_machine m(m68k_test::of(c.type));
		prepare_stack(m);
		fault_state(m.cpu());
		c.build(m.cpu());
		u32 const sp = core::da_regs(m.cpu())[15];
		std::string image;
		// Dumping from A7 up to STACK makes the length part of the comparison: a frame with a
		// missing word gives a shorter string.
		for (u32 a = sp; a < STACK; a++)
			image += util::string_format("%02x", m.peek8(a));
		EXPECT_EQ(model.output, image + "\n");
	}
}

// Runs one NOP with trace on and checks the exception that follows it: its cost, its frame and the
// jump through vector 9.
TEST(M68kFrames, TraceFrameByKind)
{
	// The cost is the NOP plus the trace exception, 4 + 34 = 38 on a 68000. The 68010 and 68020
	// frames also hold a format word ending in 9 * 4 = 0x24.
	struct trace_case { device_type type; int cost; std::vector<u16> frame; };
	const trace_case cases[] = {
		// format 2 carries the traced instruction's address
		{ M68020, 2 + 25, { 0xa700, 0x0000, 0x0402, 0x2024, 0x0000, 0x0400 } },
		{ M68010, 4 + 38, { 0xa700, 0x0000, 0x0402, 0x0024 } },
		{ M68000, 4 + 34, { 0xa700, 0x0000, 0x0402 } },
	};
	for (const trace_case &c : cases)
	{
		m68k_machine m(m68k_test::of(c.type));
		m68000_base_device &cpu = m.cpu();
		SCOPED_TRACE(cpu.shortname());
		m.poke32(0, STACK);
		m.poke32(4, 0x400);
		m.poke32(9 * 4, 0x600);
		m.load(0x400, { 0x4e71, 0x4e71 });
		m.load(0x600, { 0x4e71, 0x4e71 });
		// One cycle is enough to carry out the pending reset, which loads A7 and PC from the
		// vectors but leaves the NOP at 0x400 unexecuted.
		core::run(cpu, 1);
		// Trace is set after the reset has been carried out: 0xa700 is T1, S and mask 7, and the
		// mask keeps interrupts out of the cycle count.
		core::set_sr_noint(cpu, 0xa700);
		EXPECT_EQ(0, core::run(cpu, c.cost));
		EXPECT_EQ(0x600U, core::pc(cpu));
		EXPECT_EQ(c.frame, frame_words(m, int(c.frame.size()) * 2));
		EXPECT_EQ(STACK - 2 * c.frame.size(), core::da_regs(cpu)[15]);
	}
}

TEST(M68kInterrupts, LinesFoldIntoALevel)
{
	struct line_case { bool mixer; std::vector<int> asserted; std::vector<int> cleared; u32 level; };
	const line_case cases[] = {
		{ true, { 2, 5 }, { }, 0x500 },
		{ true, { 2, 5 }, { 5 }, 0x200 },
		{ true, { 0 }, { }, 0 },
		{ true, { LINE_NMI }, { }, 0 },
		{ false, { 0, 2 }, { }, 0x500 },
		{ false, { 0, 1, 2 }, { 1 }, 0x500 },
	};
	for (const line_case &c : cases)
	{
		m68k_machine m(m68k_test::of(M68000, [&c] (m68000_base_device &cpu) { cpu.set_interrupt_mixer(c.mixer); }));
		// Lines are asserted before any are cleared, so the cases with clears check that the level
		// is recomputed from the lines still held.
		for (int line : c.asserted)
			core::set_input(m.cpu(), line, LINE_ASSERT);
		for (int line : c.cleared)
			core::set_input(m.cpu(), line, LINE_CLEAR);
		EXPECT_EQ(c.level, core::int_level(m.cpu())) << "mixer " << c.mixer;
	}
}

// Level 7 cannot be masked, so it is latched when the level rises to 7 and not for as long as it
// is held.
TEST(M68kInterrupts, LevelSevenOncePerEdge)
{
	m68k_machine m;
	m68000_base_device &cpu = m.cpu();
	core::set_input(cpu, 7, LINE_ASSERT);
	EXPECT_EQ(1U, core::nmi_pending(cpu));
	// Cleared by hand in place of an accepted interrupt; if it came back while the line was still
	// held, one edge would interrupt repeatedly.
	core::nmi_pending(cpu) = 0;
	// another line changing under a held level 7 is no edge
	core::set_input(cpu, 3, LINE_ASSERT);
	EXPECT_EQ(0U, core::nmi_pending(cpu));
	core::set_input(cpu, 7, LINE_CLEAR);
	EXPECT_EQ(0U, core::nmi_pending(cpu));
	core::set_input(cpu, 7, LINE_ASSERT);
	EXPECT_EQ(1U, core::nmi_pending(cpu));
}

// Level 3 without a device vector uses 24 + 3 = 27. The 68000 pushes SR and PC, six bytes, and is
// charged 44 cycles, from 100 to 56.
TEST(M68kInterrupts, Level3AutovectorOn68000)
{
	m68k_machine m;
	m68000_base_device &cpu = m.cpu();
	m.poke32(27 * 4, 0x00000500);
	core::da_regs(cpu)[15] = STACK;
	core::pc(cpu) = 0x00000402;
	core::icount(cpu) = 100;
	// The mask starts at 0, so the 0x300 checked below must have been set by taking the interrupt.
	// It keeps further level 3 requests out of the handler.
	core::set_sr_noint(cpu, 0x2000);
	core::take_interrupt(cpu, 3);
	EXPECT_EQ(0x500U, core::pc(cpu));
	EXPECT_EQ(STACK - 6, core::da_regs(cpu)[15]);
	EXPECT_EQ(0x2000, m.peek16(STACK - 6));
	EXPECT_EQ(0x00000402U, m.peek32(STACK - 4));
	EXPECT_EQ(56, core::icount(cpu));
	EXPECT_EQ(0x300U, core::int_mask(cpu));
	EXPECT_EQ(8U, core::instr_mode(cpu));
}

TEST(M68kInterrupts, AcknowledgeReadsTheCpuSpace)
{
	// a vectored device answering 0x40 at level 3: a word on the 68000, a byte on the 68020
	struct ack_case { device_type type; offs_t address; u32 mask; };
	// Level 3 is acknowledged at offset 6 or 7 of the last 16 bytes. The 68020 reads the byte
	// 0xfffffff7, which the 32-bit handler sees as the long at 0xfffffff4 with the lowest lane,
	// 0xff, selected.
	const ack_case cases[] = { { M68000, 0xfffff6, 0xffff }, { M68020, 0xfffffff4, 0x000000ff } };
	for (const ack_case &c : cases)
	{
		// Declared before the machine because the handlers hold a reference to it and so must not
		// outlive it.
		std::vector<std::pair<offs_t, u32>> reads;
		m68k_machine m(m68k_test::of(c.type, [&reads] (m68000_base_device &cpu) {
			cpu.set_addrmap(4, address_map_constructor([&reads, &cpu] (address_map &map) {
				// A handler has to match the width of its space, so the 16-bit 68000 and the
				// 32-bit 68020 get different delegates.
				if (cpu.space_config(4)->data_width() == 16)
				{
					read16_space_offset_mask_delegate reader(cpu);
					// The offset counts words, so it is doubled to get back the byte address; the
					// 32-bit handler multiplies by 4 for the same reason.
					reader.set([&reads] (address_space &, offs_t offset, u16 mask) -> u16 { reads.push_back({ 0xfffff0 + 2 * offset, mask }); return 0x0040; }, "acknowledge");
					map(0xfffff0, 0xffffff).r(reader);
				}
				else
				{
					read32_space_offset_mask_delegate reader(cpu);
					// The vector is repeated in the four bytes, so the answer does not depend on
					// the lane the core reads.
					reader.set([&reads] (address_space &, offs_t offset, u32 mask) -> u32 { reads.push_back({ 0xfffffff0 + 4 * offset, mask }); return 0x40404040; }, "acknowledge");
					map(0xfffffff0, 0xffffffff).r(reader);
				}
			}, "acknowledging cpu space"));
		}));
		m68000_base_device &cpu = m.cpu();
		m.poke32(0x40 * 4, 0x00000800);
		core::da_regs(cpu)[15] = STACK;
		core::take_interrupt(cpu, 3);
		// Comparing the whole list also catches a second acknowledge, which a real device could
		// take as another interrupt.
		const std::vector<std::pair<offs_t, u32>> expected = { { c.address, c.mask } };
		EXPECT_EQ(expected, reads) << cpu.shortname();
		EXPECT_EQ(0x800U, core::pc(cpu)) << cpu.shortname();
	}
}

// With no space 4 the acknowledge goes out as an ordinary program read, for level 5 at 0xfffff0 +
// 2 * 5 = 0xfffffa.
TEST(M68kInterrupts, CpuSpaceZeroAcknowledgesOnTheProgramSpace)
{
	m68k_machine m(m68k_test::of(M68000, [] (m68000_base_device &cpu) { cpu.set_cpu_space(AS_PROGRAM); }));
	m68000_base_device &cpu = m.cpu();
	std::vector<offs_t> reads;
	read16_space_offset_mask_delegate reader(cpu);
	reader.set([&reads] (address_space &, offs_t offset, u16) -> u16 { reads.push_back(0xfffff0 + 2 * offset); return 0x0041; }, "acknowledge");
	// The handler is installed on the live program space, since there is no separate CPU space map
	// to put it in.
	m.program().install_read_handler(0xfffff0, 0xffffff, 0, 0, 0, reader);
	m.poke32(0x41 * 4, 0x00000900);
	core::da_regs(cpu)[15] = STACK;
	core::take_interrupt(cpu, 5);
	EXPECT_EQ(std::vector<offs_t>{ 0xfffffa }, reads);
	EXPECT_EQ(0x900U, core::pc(cpu));
}

// A zero entry at vector 27 is not used as a handler address; the core falls back to vector 15,
// the uninitialised interrupt. The charge of 44 cycles stays the same.
TEST(M68kInterrupts, EmptyVectorEntryUsesEntry15)
{
	m68k_machine m;
	m68000_base_device &cpu = m.cpu();
	m.poke32(27 * 4, 0);
	m.poke32(15 * 4, 0x00000700);
	core::da_regs(cpu)[15] = STACK;
	core::icount(cpu) = 100;
	core::take_interrupt(cpu, 3);
	EXPECT_EQ(0x700U, core::pc(cpu));
	EXPECT_EQ(56, core::icount(cpu));
}

// With M set the interrupt pushes two frames: the real one on the master stack, then a copy on the
// interrupt stack, where the handler runs with M clear.
TEST(M68kInterrupts, MasterStackGetsAThrowawayFrame)
{
	m68k_machine m(m68k_test::of(M68020));
	m68000_base_device &cpu = m.cpu();
	m.poke32(26 * 4, 0x00000500);
	core::set_sr_noint(cpu, 0x3000);
	// The bank index is S (4) plus M (2), so 4 is the interrupt stack and 6 the master stack. A7
	// holds the active one, here the master's.
	core::sp_bank(cpu)[4] = 0x2000;
	core::da_regs(cpu)[15] = STACK;
	core::pc(cpu) = 0x0400;
	core::icount(cpu) = 100;
	core::take_interrupt(cpu, 2);
	// format 0 on the master stack
	EXPECT_EQ(STACK - 8, core::sp_bank(cpu)[6]);
	EXPECT_EQ(0x3000, m.peek16(STACK - 8));
	EXPECT_EQ(0x0068, m.peek16(STACK - 2));
	// format 1 on the interrupt stack, with S set
	EXPECT_EQ(0x2000U - 8, core::da_regs(cpu)[15]);
	EXPECT_EQ(0x3000, m.peek16(0x2000 - 8));
	EXPECT_EQ(0x00000400U, m.peek32(0x2000 - 6));
	EXPECT_EQ(0x1068, m.peek16(0x2000 - 2));
	EXPECT_EQ(0U, core::flag_m(cpu));
	// Both frames together cost 30 cycles.
	EXPECT_EQ(70, core::icount(cpu));
}

// Stop state 3 combines stopped (1) and halted (2). The interrupt ends the stop but not the halt,
// and returns before anything is pushed.
TEST(M68kInterrupts, HaltedTakesNone)
{
	m68k_machine m;
	m68000_base_device &cpu = m.cpu();
	core::stop_state(cpu) = 3;
	core::da_regs(cpu)[15] = STACK;
	core::take_interrupt(cpu, 5);
	EXPECT_EQ(2U, core::stop_state(cpu));
	EXPECT_EQ(STACK, core::da_regs(cpu)[15]);
}

// Run mode 1 marks an address error still being stacked. A bus error at that point is a double
// fault, so the core halts instead of stacking again.
TEST(M68kExceptions, BusErrorWhileStackingAnAddressErrorHalts)
{
	m68k_machine m;
	m68000_base_device &cpu = m.cpu();
	core::run_mode(cpu) = 1;
	m.cpu().m68k_cause_bus_error();
	EXPECT_EQ(2U, core::stop_state(cpu));
}

// Asserting the line takes the exception at once, without a run. The format word lies 6 bytes into
// the frame, and vector 2 makes it 0x8000 + 2 * 4 = 0x8008.
TEST(M68kExceptions, BusErrorLineOn68010PushesFormat8)
{
	m68k_machine m(m68k_test::of(M68010));
	m68000_base_device &cpu = m.cpu();
	m.poke32(8, 0x00000600);
	core::da_regs(cpu)[15] = STACK;
	core::set_input(cpu, M68K_LINE_BUSERROR, LINE_ASSERT);
	EXPECT_EQ(STACK - 58, core::da_regs(cpu)[15]);
	EXPECT_EQ(0x8008, m.peek16(STACK - 58 + 6));
	EXPECT_EQ(0x600U, core::pc(cpu));
	EXPECT_EQ(2U, core::run_mode(cpu));
}

TEST(M68kExceptions, AddressErrorChargesItsWholeCost)
{
	// a costly row must not make the charge negative
	for (u8 row_cost : { u8(4), u8(170) })
	{
		m68k_machine m;
		m68000_base_device &cpu = m.cpu();
		m.poke32(12, 0x00000600);
		core::da_regs(cpu)[15] = STACK;
		core::ir(cpu) = 0x4afa;
		// A reference into the static table that other 68000 devices share, which is why the old
		// value is saved and put back.
		u8 &cost = m68000_base_device::m68ki_cycles[0][0x4afa];
		u8 const saved = cost;
		cost = row_cost;
		core::icount(cpu) = 100;
		core::address_error(cpu);
		// Restored before the checks, so later tests see the original cost whatever the outcome
		// here.
		cost = saved;
		// The charge is 50 cycles whether the opcode's row says 4 or 170, so the row's own cost
		// must not leak into it.
		EXPECT_EQ(50, core::icount(cpu)) << int(row_cost);
		EXPECT_EQ(0x600U, core::pc(cpu));
	}
}

// The 68010 uses the 58-byte format 8 frame for address errors too, told apart from a bus error by
// the vector offset 3 * 4 = 0x0c.
TEST(M68kExceptions, AddressErrorOn68010CarriesVector3)
{
	m68k_machine m(m68k_test::of(M68010));
	m68000_base_device &cpu = m.cpu();
	m.poke32(12, 0x00000600);
	core::da_regs(cpu)[15] = STACK;
	// The charge is 126 cycles here, so the count starts at 200 to stay positive.
	core::icount(cpu) = 200;
	core::address_error(cpu);
	EXPECT_EQ(0x800c, m.peek16(STACK - 58 + 6));
	EXPECT_EQ(0x600U, core::pc(cpu));
	EXPECT_EQ(200 - 126, core::icount(cpu));
}

} // anonymous namespace

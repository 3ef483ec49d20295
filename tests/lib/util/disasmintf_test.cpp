// The disassembler interface: the defaults of a disassembler that supplies
// only the two required operations, the result-word bits, and how a debugger
// steps over and out of instructions by them.
#include "disasmintf.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace {

using util::disasm_interface;

// Reads nothing: these disassemblers take their answers from a table.
class null_buffer : public disasm_interface::data_buffer
{
public:
	u8 r8(offs_t) const override { return 0; }
	u16 r16(offs_t) const override { return 0; }
	u32 r32(offs_t) const override { return 0; }
	u64 r64(offs_t) const override { return 0; }
};

// Overrides nothing optional. Each address answers with the result word
// the table gives (a four-unit ordinary instruction elsewhere), and every
// address disassembled is recorded.
class table_disassembler : public disasm_interface
{
public:
	std::map<offs_t, offs_t> results;
	std::vector<offs_t> visited;

	u32 opcode_alignment() const override { return 4; }

	offs_t disassemble(std::ostream &stream, offs_t pc, const data_buffer &, const data_buffer &) override
	{
		visited.push_back(pc);
		stream << "op" << pc;
		auto const found = results.find(pc);
		return (found != results.end()) ? found->second : 0x80000004;
	}
};

// A paged or converted program counter, for the walks to the next instruction.
class flagged_disassembler : public table_disassembler
{
public:
	u32 flags = 0;
	u32 page_bits = 8;

	u32 interface_flags() const override { return flags; }
	u32 page_address_bits() const override { return page_bits; }

	// linear addresses count in halves of the real ones
	offs_t pc_linear_to_real(offs_t pc) const override { return pc * 2; }
	offs_t pc_real_to_linear(offs_t pc) const override { return pc / 2; }
};

TEST(DisasmInterface, DefaultsReportNoFlagsAndThrowTheirNames)
{
	table_disassembler dasm;
	disasm_interface const &base = dasm;
	EXPECT_EQ(0U, base.interface_flags());

	struct case_t
	{
		char const *message;
		std::function<void ()> call;
	};
	case_t const cases[] = {
		{ "unimplemented page_address_bits called", [&] { (void)base.page_address_bits(); } },
		{ "unimplemented page2_address_bits called", [&] { (void)base.page2_address_bits(); } },
		{ "unimplemented pc_linear_to_real called", [&] { (void)base.pc_linear_to_real(0x100); } },
		{ "unimplemented pc_real_to_linear called", [&] { (void)base.pc_real_to_linear(0x100); } },
		{ "unimplemented decrypt8 called", [&] { (void)base.decrypt8(0x12, 0x100, true); } },
		{ "unimplemented decrypt16 called", [&] { (void)base.decrypt16(0x1234, 0x100, false); } },
		{ "unimplemented decrypt32 called", [&] { (void)base.decrypt32(0x12345678, 0x100, true); } },
		{ "unimplemented decrypt64 called", [&] { (void)base.decrypt64(0x123456789abcdef0ULL, 0x100, false); } },
	};
	for (case_t const &c : cases)
	{
		SCOPED_TRACE(c.message);
		try
		{
			c.call();
			ADD_FAILURE() << "no exception";
		}
		catch (char const *text)
		{
			EXPECT_STREQ(c.message, text);
		}
	}
}

TEST(DisasmInterface, FlagAndResultBits)
{
	EXPECT_EQ(0x01U, disasm_interface::PC_NEEDS_CONVERSION);
	EXPECT_EQ(0x02U, disasm_interface::PC_HAS_PAGE);
	EXPECT_EQ(0x04U, disasm_interface::PC_HAS_SUBPAGE);
	EXPECT_EQ(0x08U, disasm_interface::OPCODES_ENCRYPTED);
	EXPECT_EQ(0x10U, disasm_interface::PARAMS_DECRYPTED_APART);

	EXPECT_EQ(0x80000000U, disasm_interface::RESULT_FLAGS_VALID);
	EXPECT_EQ(0x40000000U, disasm_interface::RESULT_ENDS_STEP_OUT);
	EXPECT_EQ(0x20000000U, disasm_interface::RESULT_STEP_OVER);
	EXPECT_EQ(0x18000000U, disasm_interface::RESULT_EXTRA_STEPS_MASK);
	EXPECT_EQ(0x0000ffffU, disasm_interface::RESULT_LENGTH_MASK);

	// the words a CPU with four-unit instructions and one delay slot returns
	EXPECT_EQ(0x80000004U, disasm_interface::RESULT_FLAGS_VALID | 4);
	EXPECT_EQ(0xa8000004U, disasm_interface::RESULT_FLAGS_VALID | disasm_interface::RESULT_STEP_OVER | (1U << 27) | 4);
	EXPECT_EQ(0xc0000004U, disasm_interface::RESULT_FLAGS_VALID | disasm_interface::RESULT_ENDS_STEP_OUT | 4);
}

TEST(DisasmInterface, StepOverFollowsTheResultWord)
{
	struct case_t
	{
		offs_t result;
		std::optional<offs_t> stop;
		std::vector<offs_t> visited;
		bool ends_step_out;
	};
	case_t const cases[] = {
		// ordinary: a single step
		{ 0x80000004, std::nullopt, { 0x1000 }, false },
		// a call with a delay slot: past the call and one more
		{ 0xa8000004, 0x1008, { 0x1000, 0x1004 }, false },
		// stepped over with no extra instruction
		{ 0xa0000004, 0x1004, { 0x1000 }, false },
		// three extra instructions, the most the field holds
		{ 0xb8000004, 0x1010, { 0x1000, 0x1004, 0x1008, 0x100c }, false },
		// a return
		{ 0xc0000004, std::nullopt, { 0x1000 }, true },
		// without the valid bit nothing else counts
		{ 0x38000004, std::nullopt, { 0x1000 }, false },
		{ 0x40000004, std::nullopt, { 0x1000 }, false },
		// the unused bits change nothing
		{ 0xa7ff0002, 0x1002, { 0x1000 }, false },
	};
	null_buffer const buffer;
	for (case_t const &c : cases)
	{
		SCOPED_TRACE(testing::Message() << std::hex << c.result);
		table_disassembler dasm;
		dasm.results[0x1000] = c.result;
		EXPECT_EQ(c.stop, util::disasm_step_over_stop(dasm, 0x1000, buffer, buffer));
		EXPECT_EQ(c.visited, dasm.visited);
		EXPECT_EQ(c.ends_step_out, util::disasm_ends_step_out(c.result));
	}
}

TEST(DisasmInterface, StepOverAddsTheLengthsOfTheExtraInstructions)
{
	null_buffer const buffer;
	table_disassembler dasm;
	dasm.results[0x200] = 0xb0000003; // a call, two extra instructions
	dasm.results[0x203] = 0x00000001; // lengths count without the valid bit
	dasm.results[0x204] = 0x80000005;
	EXPECT_EQ(offs_t(0x209), util::disasm_step_over_stop(dasm, 0x200, buffer, buffer));
	EXPECT_EQ((std::vector<offs_t>{ 0x200, 0x203, 0x204 }), dasm.visited);
}

TEST(DisasmInterface, StepOverDropsTheText)
{
	null_buffer const buffer;
	table_disassembler dasm;
	dasm.results[0] = 0xa8000004;
	EXPECT_EQ(offs_t(8), util::disasm_step_over_stop(dasm, 0, buffer, buffer));

	// the same disassembler still writes to a real stream
	std::ostringstream text;
	EXPECT_EQ(0xa8000004U, dasm.disassemble(text, 0, buffer, buffer));
	EXPECT_EQ("op0", text.str());
}

TEST(DisasmInterface, NextPcWrapsWithinPageOrGoesThroughLinear)
{
	struct case_t
	{
		u32 flags;
		u32 page_bits;
		offs_t pc;
		offs_t length;
		offs_t next;
	};
	case_t const cases[] = {
		{ 0, 8, 0x12fe, 4, 0x1302 },
		{ 0, 8, 0xfffffffe, 4, 0x00000002 },
		{ disasm_interface::PC_HAS_PAGE, 8, 0x12fe, 4, 0x1202 },
		{ disasm_interface::PC_HAS_PAGE, 8, 0x1210, 4, 0x1214 },
		{ disasm_interface::PC_HAS_PAGE | disasm_interface::PC_HAS_SUBPAGE, 12, 0x3ffe, 3, 0x3001 },
		{ disasm_interface::PC_HAS_PAGE, 0, 0x1234, 1, 0x1234 },
		{ disasm_interface::PC_HAS_PAGE, 32, 0xfffffffe, 4, 0x00000002 },
		{ disasm_interface::PC_HAS_PAGE, 40, 0x1234, 4, 0x1238 },
		{ disasm_interface::PC_NEEDS_CONVERSION, 8, 0x1000, 3, 0x1006 },
	};
	for (case_t const &c : cases)
	{
		SCOPED_TRACE(testing::Message() << std::hex << "flags " << c.flags << " bits " << std::dec << c.page_bits << " pc " << std::hex << c.pc);
		flagged_disassembler dasm;
		dasm.flags = c.flags;
		dasm.page_bits = c.page_bits;
		EXPECT_EQ(c.next, util::disasm_next_pc(dasm, c.pc, c.length));
	}
}

TEST(DisasmInterface, StepOverWrapsWithinThePage)
{
	null_buffer const buffer;
	flagged_disassembler dasm;
	dasm.flags = disasm_interface::PC_HAS_PAGE;
	dasm.page_bits = 4;
	dasm.results[0x5c] = 0xa8000004;
	EXPECT_EQ(offs_t(0x54), util::disasm_step_over_stop(dasm, 0x5c, buffer, buffer));
	EXPECT_EQ((std::vector<offs_t>{ 0x5c, 0x50 }), dasm.visited);
}

} // anonymous namespace

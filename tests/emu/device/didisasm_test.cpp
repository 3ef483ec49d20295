// The disassembly interface: one disassembler per device created on first
// use, and the override wrapper that forwards every query and answers only
// where the override returns non-zero.
#include "device/didisasm.h"

#include "emu_test_support.h"

#include "fatal_error_capture.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace {

using data_buffer = util::disasm_interface::data_buffer;

// Reads as zero at any address. The test disassemblers ignore their buffer arguments, so this
// exists to satisfy the signatures.
class null_buffer : public data_buffer
{
public:
	u8 r8(offs_t) const override { return 0; }
	u16 r16(offs_t) const override { return 0; }
	u32 r32(offs_t) const override { return 0; }
	u64 r64(offs_t) const override { return 0; }
};

// Supplies only the two required operations; records what it disassembled.
class plain_disassembler : public util::disasm_interface
{
public:
	// The vector is held by reference and must outlive the disassembler. Here it is the device's
	// core_visited, which lets a test clear and read it between calls.
	explicit plain_disassembler(std::vector<offs_t> &visited) : m_visited(visited) { }

	u32 opcode_alignment() const override { return 4; }

	offs_t disassemble(std::ostream &stream, offs_t pc, const data_buffer &, const data_buffer &) override
	{
		m_visited.push_back(pc);
		stream << "core " << pc;
		// Differs at 0x40 so that a test can tell whether bits beyond 0x80000004 survive the
		// wrapper. The text prints pc in decimal: 0x10 gives "core 16".
		return (pc == 0x40) ? 0xa8000004 : 0x80000004;
	}

private:
	std::vector<offs_t> &m_visited;
};

// Answers every optional query with a value of its own, made from its
// arguments, so that a forwarded call shows it arrived unchanged.
class full_disassembler : public plain_disassembler
{
public:
	using plain_disassembler::plain_disassembler;

	u32 interface_flags() const override { return PC_HAS_PAGE | PC_HAS_SUBPAGE | OPCODES_ENCRYPTED | PARAMS_DECRYPTED_APART; }
	u32 page_address_bits() const override { return 12; }
	// Unlike page_address_bits, so a wrapper that swapped the two queries would be noticed.
	u32 page2_address_bits() const override { return 3; }
	// Each direction has its own mask, so a mix-up shows: 0x1234 becomes 0x486e here and 0xb791 in
	// pc_real_to_linear. The two are not inverses of each other.
	offs_t pc_linear_to_real(offs_t pc) const override { return pc ^ 0x5a5a; }
	offs_t pc_real_to_linear(offs_t pc) const override { return pc ^ 0xa5a5; }
	// Value, pc and flag all change the result. For 0x3c at pc 0x1234 the low byte gives 0x3c ^
	// 0x34 = 0x08, then 0x88 for an opcode and 0x09 for a parameter. The wider versions flip their
	// own top bit, so a call forwarded to the wrong width differs.
	u8 decrypt8(u8 value, offs_t pc, bool opcode) const override { return u8(value ^ pc ^ (opcode ? 0x80 : 0x01)); }
	u16 decrypt16(u16 value, offs_t pc, bool opcode) const override { return u16(value ^ pc ^ (opcode ? 0x8000 : 0x0001)); }
	u32 decrypt32(u32 value, offs_t pc, bool opcode) const override { return value ^ pc ^ (opcode ? 0x80000000 : 0x00000001); }
	u64 decrypt64(u64 value, offs_t pc, bool opcode) const override { return value ^ pc ^ (opcode ? 0x8000000000000000ULL : 0x1ULL); }
	u32 opcode_alignment() const override { return 2; }
};

// A device whose counters and recorded pcs show who answered. Comparing last_created with what
// get_disassembler() returns tells a bare core from a wrapped one.
class disasm_device : public device_t, public device_disasm_interface
{
public:
	disasm_device(const machine_config &mconfig, const char *tag, device_t *owner, u32 clock);

	// answers for the one pc it is given, and leaves the rest to the core
	offs_t own_override(std::ostream &stream, offs_t pc, const data_buffer &, const data_buffer &)
	{
		// Recorded before the check, so a call that declines still counts as asked.
		override_visited.push_back(pc);
		if (pc != override_pc)
			return 0;
		// The tag shows which device the override was bound to. Nothing is written on the
		// declining path, which leaves the stream to the core.
		stream << "override on " << tag();
		return 0x80000002;
	}

	// Read when the disassembler is created, so it has to be set before the first
	// get_disassembler() call; the tests do so while configuring.
	bool full = false;
	offs_t override_pc = 0x20;
	int created = 0;
	// Does not own the object; used for comparing addresses.
	util::disasm_interface *last_created = nullptr;
	std::vector<offs_t> core_visited;
	std::vector<offs_t> override_visited;

protected:
	void device_start() override { }

	std::unique_ptr<util::disasm_interface> create_disassembler() override
	{
		++created;
		std::unique_ptr<util::disasm_interface> result;
		if (full)
			result = std::make_unique<full_disassembler>(core_visited);
		else
			result = std::make_unique<plain_disassembler>(core_visited);
		// The raw pointer is taken while result still owns the object, since the return hands
		// ownership to the caller.
		last_created = result.get();
		return result;
	}
};

// Stands before the constructor because that names it. With constinit the compiler rejects an
// initialiser that would have to run at start-up.
constinit emu::detail::device_type_impl_base DISASM_TEST{
		emu::detail::device_tag_struct<disasm_device>{}, "disasmtest", "Disassembly Test Device", __FILE__ };

disasm_device::disasm_device(const machine_config &mconfig, const char *tag, device_t *owner, u32 clock)
	: device_t(mconfig, DISASM_TEST, tag, owner, clock)
	, device_disasm_interface(mconfig, *this)
{
}

disasm_device &add_disasm(machine_config &config, const char *tag)
{
	// The downcast holds because DISASM_TEST is the type of disasm_device.
	return static_cast<disasm_device &>(config.device_add(tag, DISASM_TEST, 0));
}

struct disassembly
{
	std::string text;
	offs_t result;
};

// Uses a new stream per call, so the text holds what this one call wrote, whoever wrote it.
disassembly disassemble(util::disasm_interface &dasm, offs_t pc)
{
	null_buffer const buffer;
	std::ostringstream stream;
	offs_t const result = dasm.disassemble(stream, pc, buffer, buffer);
	return { stream.str(), result };
}

TEST(DisasmDevice, OneDisassemblerPerDeviceCreatedOnFirstUse)
{
	emu_test::mini_machine mini([] (machine_config &config, device_t &) {
		add_disasm(config, "a");
		add_disasm(config, "b");
	});
	auto &a = mini.device<disasm_device>(":a");
	auto &b = mini.device<disasm_device>(":b");
	EXPECT_STREQ("disasm", static_cast<device_disasm_interface &>(a).interface_type());
	EXPECT_EQ(0, a.created);

	mini.start();
	// Neither configuring nor starting the machine has asked for a disassembler yet.
	EXPECT_EQ(0, a.created);

	util::disasm_interface &dasm = a.get_disassembler();
	// With no override set, the caller gets the core object itself and no wrapper.
	EXPECT_EQ(a.last_created, &dasm);
	EXPECT_EQ(&dasm, &a.get_disassembler());
	EXPECT_EQ(1, a.created);

	EXPECT_NE(&dasm, &b.get_disassembler());
	EXPECT_EQ(1, b.created);

	// without an override the core's defaults come through as they are
	EXPECT_EQ(0U, dasm.interface_flags());
	// The default throws a string literal, which is why the handler catches char const *.
	try
	{
		(void)dasm.page_address_bits();
		ADD_FAILURE() << "no exception";
	}
	catch (char const *text)
	{
		EXPECT_STREQ("unimplemented page_address_bits called", text);
	}
}

TEST(DisasmDevice, OverrideAnswersOnlyWhereItReturnsNonZero)
{
	emu_test::mini_machine mini([] (machine_config &config, device_t &) {
		auto &device = add_disasm(config, "cpu");
		// Given no tag, the member function is bound to the device it is set on, as the ":cpu"
		// text below confirms.
		device.set_dasm_override(&disasm_device::own_override, "disasm_device::own_override");
	});
	auto &device = mini.device<disasm_device>(":cpu");
	mini.start();

	util::disasm_interface &dasm = device.get_disassembler();
	// What comes back is the wrapper, not the core that create_disassembler made. Asking again
	// returns the same wrapper and creates nothing more.
	EXPECT_NE(device.last_created, &dasm);
	EXPECT_EQ(&dasm, &device.get_disassembler());
	EXPECT_EQ(1, device.created);

	struct case_t
	{
		offs_t pc;
		char const *text;
		offs_t result;
		bool core_called;
	};
	// The override declines 0x10 and 0x40, so the core answers there. At 0x20 it answers and the
	// core must not be called at all.
	case_t const cases[] = {
		{ 0x10, "core 16", 0x80000004, true },
		{ 0x20, "override on :cpu", 0x80000002, false },
		{ 0x40, "core 64", 0xa8000004, true },
	};
	for (case_t const &c : cases)
	{
		SCOPED_TRACE(c.pc);
		// Both vectors keep growing across calls, so they are emptied to see this case alone.
		device.core_visited.clear();
		device.override_visited.clear();
		disassembly const got = disassemble(dasm, c.pc);
		EXPECT_EQ(c.text, got.text);
		EXPECT_EQ(c.result, got.result);
		EXPECT_EQ(std::vector<offs_t>{ c.pc }, device.override_visited);
		EXPECT_EQ(c.core_called ? std::vector<offs_t>{ c.pc } : std::vector<offs_t>{ }, device.core_visited);
	}

	// the step hints come from whichever answered
	null_buffer const buffer;
	// The override declines 0x40, so the core's 0xa8000004 must come through whole: the stop is
	// then 0x48, eight past the pc.
	EXPECT_EQ(offs_t(0x48), util::disasm_step_over_stop(dasm, 0x40, buffer, buffer));
}

TEST(DisasmDevice, OverrideReturningZeroLeavesTheCoreResult)
{
	emu_test::mini_machine mini([] (machine_config &config, device_t &) {
		add_disasm(config, "plain");
		auto &wrapped = add_disasm(config, "wrapped");
		wrapped.set_dasm_override([] (std::ostream &, offs_t, const data_buffer &, const data_buffer &) -> offs_t { return 0; }, "never");
	});
	auto &plain = mini.device<disasm_device>(":plain");
	auto &wrapped = mini.device<disasm_device>(":wrapped");
	mini.start();

	// Takes in 0x40, where the core's result differs, and 0xfffffffc, close to the top of the
	// 32-bit range.
	for (offs_t const pc : { offs_t(0), offs_t(0x20), offs_t(0x40), offs_t(0xfffffffc) })
	{
		SCOPED_TRACE(pc);
		disassembly const expected = disassemble(plain.get_disassembler(), pc);
		disassembly const got = disassemble(wrapped.get_disassembler(), pc);
		EXPECT_EQ(expected.text, got.text);
		EXPECT_EQ(expected.result, got.result);
	}
	// Shows that the comparison above went through a wrapper and was not one bare core against
	// another.
	EXPECT_NE(wrapped.last_created, &wrapped.get_disassembler());
}

TEST(DisasmDevice, WrapperForwardsEveryQuery)
{
	emu_test::mini_machine mini([] (machine_config &config, device_t &) {
		for (char const *tag : { "full", "wrapped", "plain" })
		{
			auto &device = add_disasm(config, tag);
			// The tag is made a std::string because comparing two char const * would compare
			// addresses. This gives a bare full core, a wrapped full core and a wrapped plain one.
			device.full = std::string(tag) != "plain";
			if (std::string(tag) != "full")
				device.set_dasm_override(&disasm_device::own_override, "disasm_device::own_override");
		}
	});
	mini.start();
	util::disasm_interface &core = mini.device<disasm_device>(":full").get_disassembler();
	util::disasm_interface &wrapped = mini.device<disasm_device>(":wrapped").get_disassembler();
	// Without a wrapper the checks below would compare two bare cores and prove nothing, so the
	// test stops here.
	ASSERT_NE(mini.device<disasm_device>(":wrapped").last_created, &wrapped);

	EXPECT_EQ(core.interface_flags(), wrapped.interface_flags());
	EXPECT_EQ(core.page_address_bits(), wrapped.page_address_bits());
	EXPECT_EQ(core.page2_address_bits(), wrapped.page2_address_bits());
	EXPECT_EQ(core.opcode_alignment(), wrapped.opcode_alignment());
	for (offs_t const pc : { offs_t(0), offs_t(0x1234), offs_t(0xfffffffe) })
	{
		SCOPED_TRACE(pc);
		EXPECT_EQ(core.pc_linear_to_real(pc), wrapped.pc_linear_to_real(pc));
		EXPECT_EQ(core.pc_real_to_linear(pc), wrapped.pc_real_to_linear(pc));
		for (bool const opcode : { false, true })
		{
			EXPECT_EQ(core.decrypt8(0x3c, pc, opcode), wrapped.decrypt8(0x3c, pc, opcode));
			EXPECT_EQ(core.decrypt16(0x3c3c, pc, opcode), wrapped.decrypt16(0x3c3c, pc, opcode));
			EXPECT_EQ(core.decrypt32(0x3c3c3c3c, pc, opcode), wrapped.decrypt32(0x3c3c3c3c, pc, opcode));
			EXPECT_EQ(core.decrypt64(0x3c3c3c3c3c3c3c3cULL, pc, opcode), wrapped.decrypt64(0x3c3c3c3c3c3c3c3cULL, pc, opcode));
		}
	}

	// a core that leaves the defaults alone throws through the wrapper
	util::disasm_interface &plain = mini.device<disasm_device>(":plain").get_disassembler();
	EXPECT_EQ(0U, plain.interface_flags());
	EXPECT_EQ(4U, plain.opcode_alignment());
	// Pairs a query with the text its default throws. The calls capture plain by reference, so the
	// table must not outlive it.
	struct case_t
	{
		char const *message;
		std::function<void ()> call;
	};
	case_t const cases[] = {
		{ "unimplemented page_address_bits called", [&] { (void)plain.page_address_bits(); } },
		{ "unimplemented page2_address_bits called", [&] { (void)plain.page2_address_bits(); } },
		{ "unimplemented pc_linear_to_real called", [&] { (void)plain.pc_linear_to_real(0); } },
		{ "unimplemented pc_real_to_linear called", [&] { (void)plain.pc_real_to_linear(0); } },
		{ "unimplemented decrypt8 called", [&] { (void)plain.decrypt8(0, 0, true); } },
		{ "unimplemented decrypt16 called", [&] { (void)plain.decrypt16(0, 0, true); } },
		{ "unimplemented decrypt32 called", [&] { (void)plain.decrypt32(0, 0, true); } },
		{ "unimplemented decrypt64 called", [&] { (void)plain.decrypt64(0, 0, true); } },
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

TEST(DisasmDevice, StartBindsTheOverrideToItsTaggedDevice)
{
	emu_test::mini_machine mini([] (machine_config &config, device_t &) {
		auto &cpu = add_disasm(config, "cpu");
		// Names ":board" before that device has been added, so the tag cannot be looked up at this
		// point.
		cpu.set_dasm_override(":board", &disasm_device::own_override, "disasm_device::own_override");
		add_disasm(config, "board");
	});
	auto &cpu = mini.device<disasm_device>(":cpu");
	auto &board = mini.device<disasm_device>(":board");
	mini.start();

	disassembly const got = disassemble(cpu.get_disassembler(), 0x20);
	EXPECT_EQ("override on :board", got.text);
	EXPECT_EQ(0x80000002U, got.result);
	// The call is recorded on the board and not on the CPU, yet the board never has to create a
	// disassembler of its own.
	EXPECT_EQ(std::vector<offs_t>{ 0x20 }, board.override_visited);
	EXPECT_TRUE(cpu.override_visited.empty());
	EXPECT_EQ(0, board.created);
}

TEST(DisasmDevice, DisassemblerAskedForBeforeStartBindsTheOverride)
{
	emu_test::mini_machine mini([] (machine_config &config, device_t &) {
		auto &device = add_disasm(config, "cpu");
		device.set_dasm_override(&disasm_device::own_override, "disasm_device::own_override");
	});
	auto &device = mini.device<disasm_device>(":cpu");

	// The machine has not started, so this call has to bind the override itself for the text below
	// to name ":cpu".
	util::disasm_interface &dasm = device.get_disassembler();
	EXPECT_EQ("override on :cpu", disassemble(dasm, 0x20).text);

	// the start keeps both the binding and the disassembler
	mini.start();
	EXPECT_EQ(&dasm, &device.get_disassembler());
	EXPECT_EQ("override on :cpu", disassemble(dasm, 0x20).text);
	EXPECT_EQ(1, device.created);
}

TEST(DisasmDevice, OverrideNamingNoDeviceIsFatal)
{
	vexo_test::expected_fatal_errors quiet;
	emu_test::mini_machine mini([] (machine_config &config, device_t &) {
		auto &device = add_disasm(config, "cpu");
		device.set_dasm_override(":nothere", &disasm_device::own_override, "disasm_device::own_override");
	});
	// Building the machine stands outside the try, so the error must come from start() and not
	// from setting the override.
	try
	{
		mini.start();
		ADD_FAILURE() << "no exception";
	}
	catch (emu_fatalerror const &e)
	{
		EXPECT_STREQ("Unable to locate device ':nothere' relative to ':'\n", e.what());
	}
}

} // anonymous namespace

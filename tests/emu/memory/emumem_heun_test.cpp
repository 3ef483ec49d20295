// Unmapped and nop leaves: the unmap value, the log line of an unmapped
// access with a CPU's context, octal spaces, and when nothing is logged.
#include "memory_test_support.h"

#include "device/devcpu.h"
#include "memory/emumem_heun.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

using emu_test::mini_machine;

// The type has to be declared ahead of the class because the constructor names it. The matching
// definition follows the class, where the class is complete.
DECLARE_DEVICE_TYPE(TEST_LOG_CPU, log_cpu_device)

// A processor with a program space that sits at a fixed program counter and
// runs the test's function as its only instruction of each timeslice.
class log_cpu_device : public cpu_device
{
public:
	log_cpu_device(const machine_config &mconfig, const char *tag, device_t *owner, u32 clock)
		: cpu_device(mconfig, TEST_LOG_CPU, tag, owner, clock)
		, m_program_config("program", ENDIANNESS_LITTLE, 32, 32, 0)
	{
	}

	// Handed out for writing so that log_rig can alter the configuration after the device is added
	// and before the machine starts.
	address_space_config &program_config() { return m_program_config; }
	// Holds at most one pending call. execute_run() clears it after running it, which execute()
	// takes as proof that the processor ran.
	std::function<void ()> instruction;
	u32 pc = 0x801f2c40;

protected:
	void device_start() override
	{
		// The scheduler counts cycles through m_icount. The generic program counter is registered
		// because the log line prints its value, 801F2C40, after the tag of the running CPU.
		set_cycle_counter(m_icount);
		state_add(STATE_GENERIC_PC, "GENPC", pc);
	}

	void execute_run() override
	{
		if (instruction)
		{
			instruction();
			instruction = nullptr;
		}
		// Using up the cycles ends the timeslice, whether or not there was a call to run.
		m_icount = 0;
	}

	space_config_vector memory_space_config() const override { return space_config_vector{ std::make_pair(AS_PROGRAM, &m_program_config) }; }
	std::unique_ptr<util::disasm_interface> create_disassembler() override { return nullptr; }

private:
	address_space_config m_program_config;
	int m_icount = 0;
};

DEFINE_DEVICE_TYPE(TEST_LOG_CPU, log_cpu_device, "test_log_cpu", "Test Logging CPU")

struct log_rig
{
	// The lambda runs while the machine configuration is built, so the octal flag and the internal
	// map are in place before start() sets up the space. Without unmap_high the space keeps its
	// default unmap value, which reads as 0.
	explicit log_rig(bool octal = false, bool unmap_high = false)
		: m([octal, unmap_high] (machine_config &config, device_t &)
		{
			auto &cpu = static_cast<log_cpu_device &>(config.device_add("maincpu", TEST_LOG_CPU, 1'000'000));
			cpu.program_config().m_is_octal = octal;
			if (unmap_high)
				cpu.program_config().m_internal_map = address_map_constructor([] (address_map &map) { map.unmap_value_high(); }, "unmap high");
		})
	{
		m.start();
		m.reset();
		m.enable_logging();
		// a machine started without "log" keeps its spaces quiet
		space().set_log_unmap(true);
	}

	log_cpu_device &cpu() { return m.device<log_cpu_device>("maincpu"); }
	address_space &space() { return cpu().space(AS_PROGRAM); }

	// runs the call as an instruction of the CPU
	void execute(std::function<void ()> call)
	{
		// 10 microseconds are 10 cycles at 1 MHz, enough for a timeslice. The call finishes inside
		// advance(), so the tests can capture their locals by reference. A failed assertion leaves
		// just this function, not the test that called it.
		cpu().instruction = std::move(call);
		m.advance(attotime::from_usec(10));
		ASSERT_FALSE(cpu().instruction) << "the CPU did not run";
	}

	mini_machine m;
};

// value starts at 1 so that the 0 expected afterwards must come from the leaf. Tag and program
// counter are in the line because the read happens inside the processor's timeslice.
TEST(MemoryLeafUnmapped, LogsReadsWithTheExecutingCpu)
{
	log_rig rig;
	auto *const leaf = new handler_entry_read_unmapped<2, 0, ENDIANNESS_LITTLE>(&rig.space());
	EXPECT_EQ("unmapped", leaf->name());
	u32 value = 1;
	rig.execute([&] { value = leaf->read(0x1f802000, 0xffffffff); });
	EXPECT_EQ(0U, value);
	EXPECT_EQ((std::vector<std::string>{ "[:maincpu] ':maincpu' (801F2C40): unmapped program memory read from 1F802000 & FFFFFFFF\n" }), rig.m.log());
	leaf->unref();
}

// Data and mask take their digits from the leaf's width, 8 for 32 bits and 2 for 8 bits, while the
// address has 8 in both lines. The data is printed as passed: 0xab appears whole although the mask
// selects other bits.
TEST(MemoryLeafUnmapped, LogsWritesWithDataDigitsOfTheLeaf)
{
	log_rig rig;
	auto *const wide = new handler_entry_write_unmapped<2, 0, ENDIANNESS_LITTLE>(&rig.space());
	auto *const narrow = new handler_entry_write_unmapped<0, 0, ENDIANNESS_LITTLE>(&rig.space());
	EXPECT_EQ("unmapped", wide->name());
	rig.execute([&]
	{
		wide->write(0x1000, 0xab, 0x0000ff00);
		narrow->write(0x1003, 0x5, 0xff);
	});
	EXPECT_EQ((std::vector<std::string>{
			"[:maincpu] ':maincpu' (801F2C40): unmapped program memory write to 00001000 = 000000AB & 0000FF00\n",
			"[:maincpu] ':maincpu' (801F2C40): unmapped program memory write to 00001003 = 05 & FF\n" }), rig.m.log());
	wide->unref();
	narrow->unref();
}

// Called straight from the test no processor is running, so the line says "(no context)". The
// 64-bit leaf prints its mask with 16 digits.
TEST(MemoryLeafUnmapped, OutsideExecutionHasNoContext)
{
	log_rig rig;
	auto *const leaf = new handler_entry_read_unmapped<3, 0, ENDIANNESS_BIG>(&rig.space());
	leaf->read(0x20, 0xffff000000000000ULL);
	EXPECT_EQ((std::vector<std::string>{ "[:maincpu] (no context): unmapped program memory read from 00000020 & FFFF000000000000\n" }), rig.m.log());
	leaf->unref();
}

// Address 8 prints as 00000010 and mask 0xffff as 177777. The digit counts are minimum widths:
// 0x1ff is padded to 0777, while 177777 needs six digits and takes them.
TEST(MemoryLeafUnmapped, OctalSpacesLogInOctal)
{
	log_rig rig(true);
	auto *const reader = new handler_entry_read_unmapped<1, 0, ENDIANNESS_BIG>(&rig.space());
	auto *const writer = new handler_entry_write_unmapped<1, 0, ENDIANNESS_BIG>(&rig.space());
	rig.execute([&]
	{
		reader->read(8, 0xffff);
		writer->write(0777, 0x1ff, 0xff);
	});
	char pc[32];
	// The program counter needs 11 octal digits, so the minimum of 8 does not cut it. Formatting
	// it here spares a long octal literal in the expected text.
	std::snprintf(pc, sizeof(pc), "%0*o", 8, 0x801f2c40U);
	EXPECT_EQ((std::vector<std::string>{
			std::string("[:maincpu] ':maincpu' (") + pc + "): unmapped program memory read from 00000010 & 177777\n",
			std::string("[:maincpu] ':maincpu' (") + pc + "): unmapped program memory write to 00000777 = 0777 & 0377\n" }), rig.m.log());
	reader->unref();
	writer->unref();
}

// Two switches can silence an unmapped access, the space's flag and the machine's side-effect
// count. Each is tried alone with the other one allowing the log, and the value read stays the
// unmap value in both cases.
TEST(MemoryLeafUnmapped, QuietWhenTheSpaceFlagIsOffOrSideEffectsAreDisabled)
{
	log_rig rig(false, true);
	address_space &space = rig.space();
	ASSERT_EQ(~u64(0), space.unmap());
	auto *const reader = new handler_entry_read_unmapped<2, 0, ENDIANNESS_LITTLE>(&space);
	auto *const writer = new handler_entry_write_unmapped<2, 0, ENDIANNESS_LITTLE>(&space);

	space.set_log_unmap(false);
	EXPECT_EQ(0xffffffffU, reader->read(0x10, 0xffffffff));
	writer->write(0x10, 1, 0xffffffff);
	EXPECT_TRUE(rig.m.log().empty());

	space.set_log_unmap(true);
	rig.m.machine().disable_side_effects_count();
	EXPECT_EQ(0xffffffffU, reader->read(0x10, 0xffffffff));
	writer->write(0x10, 1, 0xffffffff);
	EXPECT_TRUE(rig.m.log().empty());
	// Has to balance the disable call above, otherwise the two reads below would stay silent too.
	rig.m.machine().enable_side_effects_count();

	// one line per access once both allow it
	reader->read(0x10, 0xffffffff);
	reader->read(0x14, 0xffffffff);
	EXPECT_EQ(2U, rig.m.log().size());
	reader->unref();
	writer->unref();
}

TEST(MemoryLeafNop, ReadsTheUnmapValueAndNeverLogs)
{
	log_rig rig(false, true);
	address_space &space = rig.space();
	auto *const reader = new handler_entry_read_nop<1, -1, ENDIANNESS_LITTLE>(&space);
	auto *const writer = new handler_entry_write_nop<1, -1, ENDIANNESS_LITTLE>(&space);
	auto *const unmapped = new handler_entry_read_unmapped<1, -1, ENDIANNESS_LITTLE>(&space);
	EXPECT_EQ("nop", reader->name());
	EXPECT_EQ("nop", writer->name());
	// Logging is off for this part because the unmapped leaf is read for comparison and would add
	// its own line. It goes back on for the nop accesses, so the empty log at the end is due to
	// the nop leaves themselves.
	space.set_log_unmap(false);
	EXPECT_EQ(0xffffU, reader->read(0x10, 0xffff));
	EXPECT_EQ(unmapped->read(0x10, 0xffff), reader->read(0x10, 0xffff));
	space.set_log_unmap(true);
	rig.execute([&]
	{
		reader->read(0x10, 0xffff);
		writer->write(0x10, 0x1234, 0xffff);
	});
	EXPECT_TRUE(rig.m.log().empty());
	reader->unref();
	writer->unref();
	unmapped->unref();
}

} // anonymous namespace

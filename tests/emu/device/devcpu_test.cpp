// CPU devices: the four mix-ins in order, and the recompiler switch.
#include "emu_test_support.h"
#include "toy_cpu.h"

#include "device/devcpu.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

using emu_test::mini_machine;
using emu_test::toy_cpu_device;
using emu_test::TOY_CPU;

namespace {

// Adds a toy CPU and hands it back as its own class. The cast is unchecked and holds because the
// device is created from TOY_CPU.
toy_cpu_device &add_cpu(machine_config &config, const char *tag, u32 clock)
{
	return static_cast<toy_cpu_device &>(config.device_add(tag, TOY_CPU, clock));
}

// an empty program: every read is 0
class zero_buffer : public util::disasm_interface::data_buffer
{
public:
	// The offset is ignored at every width, so the disassembler can be given any program counter
	// without a bounds check.
	u8 r8(offs_t) const override { return 0; }
	u16 r16(offs_t) const override { return 0; }
	u32 r32(offs_t) const override { return 0; }
	u64 r64(offs_t) const override { return 0; }
};

} // anonymous namespace

TEST(CpuDevice, MixInsInOrder)
{
	mini_machine m([] (machine_config &config, device_t &) { add_cpu(config, "cpu", 1'000'000); });
	auto &cpu = m.device<toy_cpu_device>("cpu");

	std::vector<std::string> types;
	for (device_interface *intf = cpu.interfaces().first(); intf; intf = intf->interface_next())
		types.emplace_back(intf->interface_type());
	// Comparing the whole vector checks order and count together: a missing, extra or swapped
	// interface fails.
	EXPECT_EQ(std::vector<std::string>({ "execute", "memory", "state", "disasm" }), types);

	EXPECT_EQ(static_cast<device_execute_interface *>(&cpu), cpu.interfaces().execute());
	EXPECT_EQ(static_cast<device_memory_interface *>(&cpu), cpu.interfaces().memory());
	EXPECT_EQ(static_cast<device_state_interface *>(&cpu), cpu.interfaces().state());
	// Three steps from the first entry reach the fourth. The cast below goes through
	// device_disasm_interface because the CPU has a device_interface base in each mix-in, and a
	// direct cast could not choose one.
	device_interface *const last = cpu.interfaces().first()->interface_next()->interface_next()->interface_next();
	EXPECT_EQ(static_cast<device_interface *>(static_cast<device_disasm_interface *>(&cpu)), last);
}

TEST(CpuDevice, AllowDrc)
{
	struct row { const char *drc; bool force_interpreter; bool allowed; };
	const row rows[] = {
		{ "1", false, true },
		{ "1", true, false },
		{ "0", false, false },
		{ "0", true, false },
	};
	for (const row &r : rows)
	{
		SCOPED_TRACE(testing::Message() << "drc " << r.drc << " force " << r.force_interpreter);
		// Each row gets a new machine, so neither the option nor the forced interpreter carries
		// over to the next.
		mini_machine m([] (machine_config &config, device_t &) { add_cpu(config, "cpu", 1'000'000); });
		auto &cpu = m.device<toy_cpu_device>("cpu");
		// Allowed before anything is set, so a false below comes from the row's own settings.
		EXPECT_TRUE(cpu.allow_drc());
		m.config().options().set_value(OPTION_DRC, r.drc, 151);
		if (r.force_interpreter)
			cpu.force_interpreter();
		EXPECT_EQ(r.allowed, cpu.allow_drc());
	}
}

// The mix-ins work together: the counter the scheduler fills drives the
// program counter the state interface exposes and the disassembler reads.
TEST(CpuDevice, RunsAndExposesItsState)
{
	mini_machine m([] (machine_config &config, device_t &) { add_cpu(config, "cpu", 1'000'000); });
	auto &cpu = m.device<toy_cpu_device>("cpu");
	m.start();
	m.reset();
	m.advance(attotime::from_msec(2));
	// 1,000,000 cycles a second for 2 ms gives 2000 cycles, and the program counter has moved one
	// address for each.
	EXPECT_EQ(2000U, cpu.total_cycles());
	EXPECT_EQ(2000U, cpu.state_int(STATE_GENERIC_PC));

	std::ostringstream text;
	zero_buffer const program;
	EXPECT_EQ(1U, cpu.get_disassembler().disassemble(text, offs_t(cpu.state_int(STATE_GENERIC_PC)), program, program));
	EXPECT_EQ("nop", text.str());
}

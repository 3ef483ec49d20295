// The "none" debugger module over a small test processor: every stop ends at
// the module's first wait, so the machine runs on by itself, and points still
// stop it on their way.
#include "debug/debugcpu.h"
#include "debug/debugger.h"

#include "debug/dbg_test_cpu.h"
#include "emu_test_support.h"
#include "machine_access.h"

#include "debugmodules.h"
#include "osdmodkinds.h"

#include "machine/emuopts.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

using emu_test::machine_access;
using namespace emu_test::dbg;

// hands the debugger's calls to the module as the OS layer does
class none_module_osd : public emu_test::null_osd
{
public:
	none_module_osd() : m_module(DEBUG_NONE()) { }

	running_machine *machine = nullptr;
	std::vector<offs_t> stops;
	int waits = 0;

	debug_module &module() { return *dynamic_cast<debug_module *>(m_module.get()); }
	osd_module &osd() { return *m_module; }

	void init_debugger() override { module().init_debugger(*machine); }
	void wait_for_debugger(device_t &device, bool firststop) override
	{
		++waits;
		if (firststop)
			stops.push_back(device.debug()->history_pc(0));
		module().wait_for_debugger(device, firststop);
	}

private:
	std::unique_ptr<osd_module> m_module;
};

TEST(DebugNoneModule, StopsEndAtTheFirstWaitAndTheMachineRunsOn)
{
	none_module_osd osd;
	EXPECT_STREQ("none", osd.osd().name());
	EXPECT_STREQ("debugger", osd.osd().type());
	EXPECT_TRUE(osd.osd().probe());

	emu_test::mini_machine mini([] (machine_config &config, device_t &)
	{
		config.device_add<dbg_cpu_device>("cpu", DBG_CPU_record, 1'000'000);
	});
	mini.options().set_value(OPTION_DEBUG, "1", 151);
	machine_manager manager(mini.options(), osd);
	running_machine &machine = mini.machine(manager);
	osd.machine = &machine;
	machine_access::start(machine);
	machine_access::reset(machine);
	machine_access::set_phase(machine, machine_phase::RUNNING);

	dbg_cpu_device &cpu = mini.device<dbg_cpu_device>("cpu");
	cpu.place(0, { op(OP_NOP), op(OP_NOP), op(OP_NOP), op(OP_NOP), op(OP_NOP), op(OP_JUMP, 0, 0x0) });
	cpu.debug()->breakpoint_set(0x10);
	mini.advance(attotime::from_usec(20));

	// the start-up stop, then the breakpoint on each of the loop's rounds,
	// each ended by the one wait of its first pass
	ASSERT_GE(osd.stops.size(), 3U);
	EXPECT_EQ(0x0U, osd.stops[0]);
	EXPECT_EQ(0x10U, osd.stops[1]);
	EXPECT_EQ(0x10U, osd.stops[2]);
	EXPECT_EQ(int(osd.stops.size()), osd.waits);
	EXPECT_FALSE(machine.debugger()->cpu().execution_stopped());
	machine_access::stop(machine);
}

TEST(DebugNoneModule, WindowsIsNeverOffered)
{
	std::unique_ptr<osd_module> windows(DEBUG_WINDOWS());
	EXPECT_STREQ("windows", windows->name());
	EXPECT_STREQ("debugger", windows->type());
	EXPECT_FALSE(windows->probe());
	EXPECT_EQ(nullptr, dynamic_cast<debug_module *>(windows.get()));
}

} // anonymous namespace

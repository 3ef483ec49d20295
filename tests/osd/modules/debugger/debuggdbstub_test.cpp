// The "gdbstub" debugger module on the Z80 test system, driven by a Python
// client of the remote protocol over a free loopback port: the framing, the
// Z80 register map and its description, and the packet commands.
#include "debug/z80_test_system.h"

#include "debuggdbstub.h"
#include "debugmodules.h"

#include "osdoptions.h"

#include "debug/dbg_test_cpu.h"

#include "machine_access.h"

#include "../../../frontend/ui/in_folder.h"

#include "machine/emuopts.h"

#include "osd_output_capture.h"
#include "test_command.h"
#include "test_source.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <set>
#include <string>

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

using namespace emu_test::dbg;


// a port nobody listens on just now
int free_port()
{
	int const fd = ::socket(AF_INET, SOCK_STREAM, 0);
	sockaddr_in address{};
	address.sin_family = AF_INET;
	address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
	socklen_t length = sizeof(address);
	if ((::bind(fd, reinterpret_cast<sockaddr *>(&address), sizeof(address)) < 0) || (::getsockname(fd, reinterpret_cast<sockaddr *>(&address), &length) < 0))
	{
		::close(fd);
		return -1;
	}
	::close(fd);
	return ntohs(address.sin_port);
}

struct stub_run
{
	std::string output;
	int status = -1;
	std::string info;
	bool expired = false;
};

// The stub behind the test's deadline, checked at every call, stopped or
// running: past it the machine is told to exit, which ends a stop too.
class deadline_front_end : public debug_module
{
public:
	deadline_front_end(debug_module &stub, std::chrono::steady_clock::time_point deadline) : m_stub(stub), m_deadline(deadline) { }

	void init_debugger(running_machine &machine) override
	{
		m_machine = &machine;
		m_stub.init_debugger(machine);
	}
	void wait_for_debugger(device_t &device, bool firststop) override
	{
		if (!past_deadline())
			m_stub.wait_for_debugger(device, firststop);
	}
	void debugger_update() override
	{
		if (!past_deadline())
			m_stub.debugger_update();
	}
	bool expired() const { return m_expired; }

private:
	bool past_deadline()
	{
		if (std::chrono::steady_clock::now() < m_deadline)
			return false;
		m_expired = true;
		if (m_machine && !m_machine->exit_pending())
			m_machine->schedule_exit();
		return true;
	}

	debug_module &m_stub;
	std::chrono::steady_clock::time_point const m_deadline;
	running_machine *m_machine = nullptr;
	bool m_expired = false;
};

// Runs the system under the stub until the client has let it end, or until
// the deadline, stopped or running: the client is ended before two minutes,
// and a client still there at the deadline sees the connection close.
stub_run run_scenario(const std::string &scenario, const char *setup_line = nullptr, std::chrono::seconds limit = std::chrono::seconds(120))
{
	osd_output_capture capture(osd_output_capture::channel_bit(OSD_OUTPUT_CHANNEL_INFO) | osd_output_capture::channel_bit(OSD_OUTPUT_CHANNEL_WARNING));
	int const port = free_port();
	osd_options options;
	options.set_value("debugger_port", std::to_string(port).c_str(), OPTION_PRIORITY_CMDLINE);
	std::unique_ptr<osd_module> module(DEBUG_GDBSTUB());
	EXPECT_EQ(0, module->init(options));
	deadline_front_end front_end(*dynamic_cast<debug_module *>(module.get()), std::chrono::steady_clock::now() + limit);
	vexo_test::temp_dir dir("gdbstub");
	vexo_test::running_command client("timeout -k 5 100 python3 " + vexo_test::quote(vexo_test::source_file("gdbstub_client.py")) + " " + std::to_string(port) + " " + scenario + " " + vexo_test::quote(dir.path() + "/target.xml") + " 2>&1");
	stub_run result;
	{
		z80_system_setup setup;
		setup.front_end = &front_end;
		z80_test_system system(setup);
		if (setup_line)
			system.command(setup_line);
		// the test machine draws no frames: the OS layer's per-frame call is
		// made after each slice instead
		while (!system.machine().exit_pending())
		{
			system.run(attotime::from_msec(1));
			front_end.debugger_update();
		}
	}
	module.reset();
	result.output = client.finish();
	result.status = client.status();
	result.info = capture.text(OSD_OUTPUT_CHANNEL_INFO) + capture.text(OSD_OUTPUT_CHANNEL_WARNING);
	result.expired = front_end.expired();
	return result;
}

TEST(DebugGdbStub, NamesAndRegistration)
{
	std::unique_ptr<osd_module> module(DEBUG_GDBSTUB());
	EXPECT_STREQ("gdbstub", module->name());
	EXPECT_STREQ("debugger", module->type());
	EXPECT_TRUE(module->probe());
	EXPECT_NE(nullptr, dynamic_cast<debug_module *>(module.get()));
}

// a client that connects and waits for ever holds the machine stopped: the
// test's deadline still ends the run
TEST(DebugGdbStub, TheDeadlineHoldsWhileTheMachineIsStopped)
{
	auto const start = std::chrono::steady_clock::now();
	stub_run const run = run_scenario("silent", nullptr, std::chrono::seconds(2));
	EXPECT_TRUE(run.expired);
	EXPECT_EQ(0, run.status) << run.output;
	EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(60));
}

TEST(DebugGdbStub, FramingChecksumsOverflowAndInterrupt)
{
	stub_run const run = run_scenario("framing");
	EXPECT_FALSE(run.expired);
	EXPECT_EQ(0, run.status) << run.output;
	EXPECT_NE(std::string::npos, run.info.find("gdbstub: listening on port ")) << run.info;
	EXPECT_NE(std::string::npos, run.info.find("gdbstub: bad checksum!\n")) << run.info;
	EXPECT_NE(std::string::npos, run.info.find("gdbstub: invalid checksum!\n")) << run.info;
	EXPECT_NE(std::string::npos, run.info.find("gdbstub: packet buffer overflow!\n")) << run.info;
}

TEST(DebugGdbStub, Z80MapAndDescription)
{
	stub_run const run = run_scenario("maps");
	EXPECT_FALSE(run.expired);
	EXPECT_EQ(0, run.status) << run.output;
	EXPECT_EQ(std::string::npos, run.info.find("could not find register")) << run.info;
}

TEST(DebugGdbStub, PacketTable)
{
	stub_run const run = run_scenario("packets");
	EXPECT_FALSE(run.expired);
	EXPECT_EQ(0, run.status) << run.output;
}

// a client that comes while the machine runs stops it and is told so; an
// interrupt of a running target gets its stop reply
TEST(DebugGdbStub, ClientsComeAndGoAndAreToldTheTruth)
{
	stub_run const run = run_scenario("detach");
	EXPECT_FALSE(run.expired);
	EXPECT_EQ(0, run.status) << run.output;
}

TEST(DebugGdbStub, AClientThatNeverReadsIsDropped)
{
	stub_run const run = run_scenario("flood");
	EXPECT_FALSE(run.expired);
	EXPECT_EQ(0, run.status) << run.output;
	EXPECT_NE(std::string::npos, run.info.find("gdbstub: the client reads no replies, connection dropped\n")) << run.info;
}

TEST(DebugGdbStub, APortOutsideTheRangeIsAnErrorNamingTheOption)
{
	for (const char *port : { "0", "70000", "-1" })
	{
		SCOPED_TRACE(port);
		osd_options options;
		options.set_value("debugger_port", port, OPTION_PRIORITY_CMDLINE);
		debug_gdbstub stub;
		ASSERT_EQ(0, stub.init(options));
		z80_test_system system;
		stub.init_debugger(system.machine());
		try
		{
			stub.wait_for_debugger(system.maincpu(), true);
			ADD_FAILURE() << "no fatal error";
		}
		catch (const emu_fatalerror &error)
		{
			EXPECT_EQ(std::string("gdbstub: -debugger_port ") + port + " is not a port from 1 to 65535\n", error.what());
		}
	}
}

// What a remote line sets keeps its origin: the action of a point or trace,
// and the scripts it sources (nested ones too), run later as remote lines, so
// the host file names their lines give are checked when they run, with what
// the script says by then. Set by a local line, the same script writes its
// file.
TEST(DebugGdbStub, LinesARemoteLineLeavesKeepItsOrigin)
{
	struct later_case { const char *what; const char *line; };
	static const later_case cases[] = {
		{ "watchpoint action", "wpset 8000,1,w,1,{source later.cmd}" },
		{ "breakpoint action without braces", "bpset d,1,source later.cmd" },
		{ "registerpoint action", "rpset 1,{source later.cmd}" },
		{ "trace action", "trace t.log,0,noloop,{source later.cmd}" },
		{ "sourced script sourcing another", "source first.cmd" },
	};
	for (const later_case &c : cases)
	{
		for (bool const remote : { true, false })
		{
			SCOPED_TRACE(std::string(c.what) + (remote ? ", remote" : ", local"));
			debug_gdbstub stub;
			z80_test_system system;
			stub.init_debugger(system.machine());
			ui_test::in_folder const here(system.dir().path());
			std::string const escaped = system.dir() / "escaped.bin";
			system.dir().write("first.cmd", "source later.cmd\n");
			system.console().execute_command(c.line, false, remote);
			// written once the line has run: nothing of it was there to look at
			system.dir().write("later.cmd", "save \"" + escaped + "\",0,1\n");
			// the stop after the subroutine's call, where a queued line keeps
			// the machine stopped while the script runs
			system.command("bpset 10");
			system.command("go");
			system.osd().lines.push_back("print 0");
			ASSERT_TRUE(system.run_until_stop());
			std::string console;
			for (const std::string &line : system.console_lines())
				console.append(line).append("\n");
			std::string const refused = "Remote path refused: '" + escaped + "'\n";
			EXPECT_EQ(!remote, std::filesystem::exists(escaped)) << console;
			EXPECT_EQ(remote, console.find(refused) != std::string::npos) << console;
		}
	}
}

// the main CPU's register list, for a CPU that lacks some of a map's entries
TEST(DebugGdbStub, MissingRegistersAreLeftOutDensely)
{
	osd_output_capture capture(osd_output_capture::channel_bit(OSD_OUTPUT_CHANNEL_INFO));
	z80_test_system system;
	debug_gdbstub stub;
	gdb_register_map const map{ "z80", "vexo.z80", {
		{ "AF", "af", false, TYPE_INT, -1 },
		{ "NOPE", "nope", true, TYPE_INT, -1 },
		{ "PC", "pc", true, TYPE_CODE_POINTER, -1 },
		{ "SP", "sp", false, TYPE_DATA_POINTER, 32 } } };
	stub.init_debugger(system.machine());
	stub.bind_cpu(system.maincpu(), map);
	ASSERT_EQ(3U, stub.registers().size());
	EXPECT_EQ("pc", stub.registers()[1].gdb_name);
	EXPECT_EQ(1, stub.registers()[1].gdb_regnum);
	EXPECT_EQ(32, stub.registers()[2].gdb_bitsize);
	EXPECT_EQ(std::set<int>{ 1 }, stub.stop_reply_registers());
	EXPECT_NE(std::string::npos, capture.text(OSD_OUTPUT_CHANNEL_INFO).find("gdbstub: could not find register [nope]\n"));

	system.maincpu().set_state_int(Z80_PC, 0x1234);
	EXPECT_EQ("3412", stub.get_register_string(1));
	system.maincpu().set_state_int(Z80_SP, 0xbeef);
	EXPECT_EQ("efbe0000", stub.get_register_string(2)) << "32 bits, little-endian";
	u64 value = 0;
	ASSERT_TRUE(stub.parse_register_string(&value, "7856", 1));
	EXPECT_EQ(0x5678U, value);
	EXPECT_FALSE(stub.parse_register_string(&value, "xy", 1));
}

// the debugger tests' processor with a 32-bit "EAX" and a 64-bit "at" of its own
class fake_state_cpu : public dbg_cpu_device
{
public:
	using dbg_cpu_device::dbg_cpu_device;
	u32 eax = 0x11223344;
	u64 at = 0x1122334455667788ULL;

protected:
	void device_start() override
	{
		dbg_cpu_device::device_start();
		state_add(10, "EAX", eax);
		state_add(11, "at", at);
	}
};

inline emu::detail::device_type_impl_base FAKE_STATE_CPU_record{
		emu::detail::device_tag_struct<fake_state_cpu>{}, "fake_state_cpu", "Fake State CPU", __FILE__ };

struct fake_machine
{
	fake_machine()
		: mini([] (machine_config &config, device_t &) { config.device_add<fake_state_cpu>("maincpu", FAKE_STATE_CPU_record, 1'000'000); })
	{
		mini.options().set_value(OPTION_DEBUG, "1", OPTION_PRIORITY_CMDLINE);
		manager = std::make_unique<machine_manager>(mini.options(), osd);
		running_machine &machine = mini.machine(*manager);
		osd.machine = &machine;
		emu_test::machine_access::start(machine);
		emu_test::machine_access::reset(machine);
		emu_test::machine_access::set_phase(machine, machine_phase::RUNNING);
	}
	~fake_machine() { emu_test::machine_access::stop(mini.machine(*manager)); }

	running_machine &machine() { return mini.machine(*manager); }
	fake_state_cpu &cpu() { return mini.device<fake_state_cpu>("maincpu"); }

	queue_osd osd;
	emu_test::mini_machine mini;
	std::unique_ptr<machine_manager> manager;
};

TEST(DebugGdbStub, FakeStateGivesTheEaxAliasesAndThe32BitMipsRule)
{
	osd_output_capture capture(osd_output_capture::channel_bit(OSD_OUTPUT_CHANNEL_INFO));
	fake_machine fake;
	debug_gdbstub stub;
	stub.init_debugger(fake.machine());

	// eax, then its five aliases; every other i486 register is missing
	stub.bind_cpu(fake.cpu(), gdb_register_maps.at("i486"));
	ASSERT_EQ(6U, stub.registers().size());
	const char *const names[] = { "eax", "fiseg", "fioff", "foseg", "fooff", "fop" };
	for (int i = 0; i < 6; ++i)
	{
		EXPECT_EQ(names[i], stub.registers()[i].gdb_name);
		EXPECT_EQ("44332211", stub.get_register_string(i)) << names[i];
	}
	stub.set_register_value(4, 0xcafef00d);
	EXPECT_EQ(0xcafef00dU, fake.cpu().eax) << "fooff writes eax";
	EXPECT_NE(std::string::npos, capture.text(OSD_OUTPUT_CHANNEL_INFO).find("gdbstub: could not find register [ecx]\n"));

	// r1 is the 64-bit "at", shown as its low 32 bits; "PC" is the processor's own
	stub.bind_cpu(fake.cpu(), gdb_register_maps.at("r4600"));
	ASSERT_EQ(2U, stub.registers().size());
	EXPECT_EQ("r1", stub.registers()[0].gdb_name);
	EXPECT_EQ(32, stub.registers()[0].gdb_bitsize);
	EXPECT_EQ("88776655", stub.get_register_string(0));
	EXPECT_EQ(std::set<int>{ 1 }, stub.stop_reply_registers());
	stub.generate_target_xml();
	EXPECT_NE(std::string::npos, stub.target_xml().find("<reg name=\"r1\" bitsize=\"32\" type=\"int\"/>"));
}

// a main CPU without a map ends the run at the first stop and opens no port
TEST(DebugGdbStub, UnknownMainCpuIsFatalAtTheFirstStop)
{
	fake_machine fake;
	osd_options options;
	int const port = free_port();
	options.set_value("debugger_port", std::to_string(port).c_str(), OPTION_PRIORITY_CMDLINE);
	debug_gdbstub stub;
	ASSERT_EQ(0, stub.init(options));
	stub.init_debugger(fake.machine());
	try
	{
		stub.wait_for_debugger(fake.cpu(), true);
		ADD_FAILURE() << "no fatal error";
	}
	catch (const emu_fatalerror &error)
	{
		EXPECT_STREQ("gdbstub: cpuname dbg_cpu not found in gdb stub descriptions\n", error.what());
	}
	int const fd = ::socket(AF_INET, SOCK_STREAM, 0);
	sockaddr_in address{};
	address.sin_family = AF_INET;
	address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
	address.sin_port = htons(u16(port));
	EXPECT_NE(0, ::connect(fd, reinterpret_cast<sockaddr *>(&address), sizeof(address))) << "nobody listens";
	::close(fd);
}

TEST(DebugGdbStub, MapsHoldTheirEntryCounts)
{
	struct row { const char *cpu; std::size_t count; const char *arch; };
	for (const row &r : { row{ "m6502", 6, "m6502" }, row{ "z80", 12, "z80" }, row{ "m68020pmmu", 18, "m68k" },
			row{ "r4600", 35, "mips" }, row{ "ppc601", 38, "powerpc:common" }, row{ "arm7_le", 17, "arm" }, row{ "i486", 32, "i386" } })
	{
		auto const found = gdb_register_maps.find(r.cpu);
		ASSERT_NE(gdb_register_maps.end(), found) << r.cpu;
		EXPECT_EQ(r.count, found->second.registers.size()) << r.cpu;
		EXPECT_STREQ(r.arch, found->second.arch) << r.cpu;
	}
	const gdb_register_map &i486 = gdb_register_maps.at("i486");
	for (std::size_t i = 27; i < 32; ++i)
		EXPECT_STREQ("EAX", i486.registers[i].state_name);
	for (const auto &entry : gdb_register_maps.at("r4600").registers)
		EXPECT_EQ(32, entry.override_bitsize);
}

} // anonymous namespace

// Bytes from a GDB client, fed one at a time to the remote stub's packet
// reader over a Z80 on 64 KiB of RAM with the debugger on: framing,
// checksums and every packet command, replies kept in memory instead of a
// socket. Console lines of remote commands run in a folder of the scratch
// folder, the current one.
#include "fuzz_support.h"

#include "debug/dbg_test_cpu.h"
#include "emu_test_support.h"
#include "machine_access.h"

#include "debuggdbstub.h"

#include "cpu/z80/z80.h"
#include "machine/emuopts.h"

#include <array>
#include <memory>
#include <string>

namespace {

using namespace emu_test::dbg;
using emu_test::machine_access;

constexpr int PRIORITY_CMDLINE = 151;

struct z80_machine
{
	z80_machine()
		: mini([] (machine_config &config, device_t &) { config.device_add<z80_device>("maincpu", Z80, 4'000'000); })
	{
		mini.options().set_value(OPTION_DEBUG, "1", PRIORITY_CMDLINE);
		mini.options().set_value(OPTION_CFG_DIRECTORY, vexo_fuzz::scratch_directory().c_str(), PRIORITY_CMDLINE);
		manager = std::make_unique<machine_manager>(mini.options(), osd);
		running_machine &machine = mini.machine(*manager);
		osd.machine = &machine;
		machine_access::start(machine);
		mini.device<z80_device>("maincpu").space(AS_PROGRAM).install_ram_generic(0x0000, 0xffff, 0, read_or_write::READWRITE, ram.data());
		machine_access::reset(machine);
		machine_access::set_phase(machine, machine_phase::RUNNING);
	}
	~z80_machine() { machine_access::stop(mini.machine(*manager)); }

	queue_osd osd;
	emu_test::mini_machine mini;
	std::unique_ptr<machine_manager> manager;
	std::array<u8, 0x10000> ram{};
};

} // anonymous namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
	vexo_fuzz::silence_diagnostics();
	vexo_fuzz::enter_scratch_files();

	z80_machine machine;
	debug_gdbstub stub;
	std::string replies;
	stub.set_reply_sink(&replies);
	running_machine &running = machine.mini.machine(*machine.manager);
	stub.init_debugger(running);
	stub.bind_cpu(machine.mini.device<z80_device>("maincpu"), gdb_register_maps.at("z80"));
	for (std::size_t i = 0; i < size; ++i)
		stub.handle_character(char(data[i]));
	return 0;
}

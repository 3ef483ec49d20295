// The debugger's test system: two Z80s, ":maincpu" and ":subcpu", each on 64
// KiB of RAM loaded with the program z80asm built, one screen, a keyboard
// port with the characters a, b and Return, a floppy drive, a cassette deck
// and a hard disk (brief names "flop", "cass" and "hard"), and three global
// variables under "/globals/": two bytes, three bytes and an array of two
// values (and a byte under names of 98 and 99 characters). It is started with the debugger on and left stopped in the running
// phase, so console lines run at once; a front-end runs queued lines at each
// stop when the test lets it run, and lets the machine go on when none are
// left (so a script runs at a stop only behind a queued line). The system is
// not in the system list: it is "testsys" with this configuration.
#ifndef VEXO_TESTS_EMU_DEBUG_Z80_TEST_SYSTEM_H
#define VEXO_TESTS_EMU_DEBUG_Z80_TEST_SYSTEM_H

#include "dbg_test_cpu.h"

#include "../emu_test_support.h"
#include "../image_test_devices.h"

#include "cpu/z80/z80.h"
#include "debug/debugcon.h"
#include "debug/debugcpu.h"
#include "debug/debugger.h"
#include "osdmodkinds.h"
#include "video/screen.h"

#include "test_tempdir.h"

#include <array>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace emu_test::dbg {

// the front-end of the system: queued lines at each stop, and the globals
class z80_system_osd : public queue_osd
{
public:
	void init(running_machine &machine) override;

	// with a debugger module set, the debugger's calls go to it as the OS
	// layer hands them on, and the queued lines are not used
	debug_module *front_end = nullptr;
	void init_debugger() override
	{
		if (front_end)
			front_end->init_debugger(*machine);
	}
	void wait_for_debugger(device_t &device, bool firststop) override
	{
		if (!front_end)
			return queue_osd::wait_for_debugger(device, firststop);
		if (firststop)
			stops.push_back(device.debug()->history_pc(0));
		front_end->wait_for_debugger(device, firststop);
	}
	void update(bool skip_redraw) override
	{
		queue_osd::update(skip_redraw);
		if (front_end)
			front_end->debugger_update();
	}

	u16 word = 0xffff;
	std::array<u8, 3> triple{ 1, 2, 3 };
	std::array<u16, 2> pair{ 5, 6 };
	// under a name of 98 characters, and of 99
	u8 longest = 0x42;
	// the error log's text, as it reached its receiver
	std::string logged;
};

struct z80_system_setup
{
	// option name and value, set at the command line's priority
	std::vector<std::pair<std::string, std::string> > options;
	// false: the machine has no device but the root (and no CPU)
	bool devices = true;
	// the debugger module the machine's debugger calls, if any
	debug_module *front_end = nullptr;
	// adds devices of the test's own behind the system's
	std::function<void (machine_config &)> more_devices;
};

class z80_test_system
{
public:
	// the address of the counter the program increments
	static constexpr offs_t COUNTER_ADDRESS = 0x8000;
	// the program's subroutine, called from this address
	static constexpr offs_t CALL_ADDRESS = 0x0008;
	static constexpr offs_t SUB_ADDRESS = 0x000d;

	// Starts the machine; a fatal error of the start (a missing debug
	// script) leaves the constructor.
	explicit z80_test_system(const z80_system_setup &setup = z80_system_setup());
	~z80_test_system();
	z80_test_system(const z80_test_system &) = delete;
	z80_test_system &operator=(const z80_test_system &) = delete;

	running_machine &machine() { return m_mini->machine(*m_manager); }
	z80_device &maincpu() { return m_mini->device<z80_device>("maincpu"); }
	z80_device &subcpu() { return m_mini->device<z80_device>("subcpu"); }
	screen_device &screen() { return m_mini->device<screen_device>("screen"); }
	test_floppy_device &floppy() { return m_mini->device<test_floppy_device>("floppy"); }
	test_cassette_device &cassette() { return m_mini->device<test_cassette_device>("cassette"); }
	test_harddisk_device &harddisk() { return m_mini->device<test_harddisk_device>("harddisk"); }
	std::array<u8, 0x10000> &main_ram() { return m_main_ram; }
	std::array<u8, 0x10000> &sub_ram() { return m_sub_ram; }
	// the program as z80asm built it
	static const std::vector<u8> &program();

	debugger_manager &debugger() { return *machine().debugger(); }
	debugger_console &console() { return debugger().console(); }
	debugger_cpu &cpu() { return debugger().cpu(); }
	z80_system_osd &osd() { return m_osd; }
	// a folder of the test's own: the configuration folder, and for files
	const vexo_test::temp_dir &dir() const { return m_dir; }

	// runs one line as typed, without the echo, and gives the lines it printed
	std::vector<std::string> command(const std::string &line);
	// the same as one text, its lines each ended by a line feed
	std::string command_text(const std::string &line);

	// the console's lines from the given mark on, empty ones included
	std::vector<std::string> console_lines(u32 from = 0);
	u32 console_mark();

	// moves emulated time on; a stop on the way runs the queued lines
	void run(const attotime &delta) { m_mini->advance(delta); }
	// runs until the front-end sees its next stop; false when none came
	bool run_until_stop();

private:
	void load_programs();

	vexo_test::temp_dir m_dir{ "debug_z80" };
	z80_system_osd m_osd;
	std::unique_ptr<mini_machine> m_mini;
	std::unique_ptr<machine_manager> m_manager;
	std::array<u8, 0x10000> m_main_ram{};
	std::array<u8, 0x10000> m_sub_ram{};
};

} // namespace emu_test::dbg

#endif // VEXO_TESTS_EMU_DEBUG_Z80_TEST_SYSTEM_H

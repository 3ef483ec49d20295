// The debugger's Z80 test system.
#include "z80_test_system.h"

#include "../ioport_test_support.h"

#include "debug/textbuf.h"

#include "machine/emuopts.h"

#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>

namespace emu_test::dbg {

namespace {

constexpr int PRIORITY_CMDLINE = 151;

// Each key is one bit of a single port. The added characters are what let the natural keyboard
// find a key by its character.
void keyboard_ports(ioport_configurer &ports)
{
	ports.port_alloc("KBD");
	ports.field_alloc(IPT_KEYBOARD, 0, 0x01, "A").field_add_char({ 'a' });
	ports.field_alloc(IPT_KEYBOARD, 0, 0x02, "B").field_add_char({ 'b' });
	ports.field_alloc(IPT_KEYBOARD, 0, 0x04, "Return").field_add_char({ '\r' });
}

} // anonymous namespace

// Registered while the machine starts, before the debugger looks for them;
// and an error log that keeps what reaches it.
void z80_system_osd::init(running_machine &machine)
{
	// The items are registered by address, so this object has to outlive the machine. The triple
	// is one item of three bytes, while the pair is two items of two bytes, and the debugger's
	// view of them follows that split.
	save_manager &save = machine.save();
	save.save_memory(nullptr, "testsys", "globals", 0, "word", &word, sizeof(word));
	save.save_memory(nullptr, "testsys", "globals", 0, "triple", triple.data(), u32(triple.size()));
	save.save_memory(nullptr, "testsys", "globals", 0, "pair", pair.data(), sizeof(pair[0]), u32(pair.size()));
	// the longest name a symbol takes, and one longer
	save.save_memory(nullptr, "testsys", "globals", 0, std::string(98, 'n').c_str(), &longest, sizeof(longest));
	save.save_memory(nullptr, "testsys", "globals", 0, std::string(99, 'n').c_str(), &longest, sizeof(longest));
	// Text is appended and not cleared here, so a test sees everything logged since the start.
	machine.add_logerror_callback([this] (const char *text) { logged += text; });
}

// The file is read on the first call and shared by all later ones. If it is missing the exception
// leaves the static uninitialised, so the next call tries again.
const std::vector<u8> &z80_test_system::program()
{
	static const std::vector<u8> bytes = [] ()
	{
		std::ifstream file(VEXO_DEBUG_Z80_PROGRAM, std::ios::binary);
		if (!file)
			throw std::runtime_error("the Z80 test program " VEXO_DEBUG_Z80_PROGRAM " is missing");
		return std::vector<u8>(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
	}();
	return bytes;
}

// The order matters: options are set before the manager and machine are made from them, the
// front-end and machine pointers before the start, and the RAM is installed before the reset.
z80_test_system::z80_test_system(const z80_system_setup &setup)
{
	bool const devices = setup.devices;
	m_mini = std::make_unique<mini_machine>([devices, more = setup.more_devices] (machine_config &config, device_t &)
	{
		// Without devices the test's own additions are skipped too.
		if (!devices)
			return;
		config.device_add<z80_device>("maincpu", Z80, 4'000'000);
		config.device_add<z80_device>("subcpu", Z80, 4'000'000);
		config.device_add("screen", SCREEN, 0);
		config.device_add<port_device>("keyboard", TEST_PORT_DEVICE, 0).set_ports(keyboard_ports);
		config.device_add("floppy", TEST_FLOPPY, 0);
		config.device_add("cassette", TEST_CASSETTE, 0);
		config.device_add("harddisk", TEST_HARDDISK, 0);
		if (more)
			more(config);
	});
	emu_options &options = m_mini->options();
	options.set_value(OPTION_DEBUG, "1", PRIORITY_CMDLINE);
	options.set_value(OPTION_CFG_DIRECTORY, m_dir.path().c_str(), PRIORITY_CMDLINE);
	for (const auto &[name, value] : setup.options)
		options.set_value(name.c_str(), value.c_str(), PRIORITY_CMDLINE);
	m_osd.front_end = setup.front_end;
	m_manager = std::make_unique<machine_manager>(options, m_osd);
	running_machine &machine = m_mini->machine(*m_manager);
	// init_debugger() dereferences this pointer when a front-end is set, so it must be valid
	// before the machine starts.
	m_osd.machine = &machine;
	machine_access::start(machine);
	if (devices)
		load_programs();
	// as the configuration's last pass does: the ports may be read from here on
	open_ports(machine);
	machine_access::reset(machine);
	machine_access::set_phase(machine, machine_phase::RUNNING);
}

// the devices stop, and their debug states go, while the debugger lives
z80_test_system::~z80_test_system()
{
	// Done here because machine() needs both members, which are destroyed after this body.
	if (m_mini && m_manager)
		machine_access::stop(machine());
}

// Each CPU gets its own copy at address 0, so the two counters are independent. The spaces map the
// arrays directly, so main_ram() and sub_ram() show what the CPUs wrote.
void z80_test_system::load_programs()
{
	const std::vector<u8> &bytes = program();
	std::copy(bytes.begin(), bytes.end(), m_main_ram.begin());
	std::copy(bytes.begin(), bytes.end(), m_sub_ram.begin());
	maincpu().space(AS_PROGRAM).install_ram_generic(0x0000, 0xffff, 0, read_or_write::READWRITE, m_main_ram.data());
	subcpu().space(AS_PROGRAM).install_ram_generic(0x0000, 0xffff, 0, read_or_write::READWRITE, m_sub_ram.data());
}

// The mark is an index counted from the oldest held line, not a sequence number, so it stays right
// only while the buffer drops no lines.
std::vector<std::string> z80_test_system::console_lines(u32 from)
{
	text_buffer *const text = console().get_console_textbuf();
	std::vector<std::string> result;
	u32 const count = text_buffer_num_lines(text);
	for (u32 i = from; i < count; ++i)
	{
		const char *const line = text_buffer_get_seqnum_line(text, text_buffer_line_index_to_seqnum(text, i));
		result.emplace_back(line ? line : "");
	}
	// the line being written, empty after a line feed
	if (!result.empty() && result.back().empty())
		result.pop_back();
	return result;
}

// Index of the open last line, where the next output begins. A buffer always holds at least that
// line, so the subtraction doesn't wrap.
u32 z80_test_system::console_mark()
{
	return text_buffer_num_lines(console().get_console_textbuf()) - 1;
}

// With "x", "y" and an open empty line held, the mark is 2. A command printing "z" and a line feed
// leaves "z" and a new empty line from there on, and the result is just "z".
std::vector<std::string> z80_test_system::command(const std::string &line)
{
	u32 const mark = console_mark();
	console().execute_command(line, false);
	return console_lines(mark);
}

std::string z80_test_system::command_text(const std::string &line)
{
	std::string result;
	for (const std::string &text : command(line))
		result.append(text).append("\n");
	return result;
}

// Advances in steps of 1 µs, four clocks of a 4 MHz CPU, so the machine goes little past the stop.
// It gives up after 100000 steps, 0.1 s of emulated time.
bool z80_test_system::run_until_stop()
{
	std::size_t const before = m_osd.stops.size();
	for (int i = 0; (i < 100000) && (m_osd.stops.size() == before); ++i)
		run(attotime::from_usec(1));
	return m_osd.stops.size() != before;
}

} // namespace emu_test::dbg

// The test-only system that runs a mipsel test program.
#include "mipsel_program.h"

namespace emu_test::dbg {

mipsel_system::mipsel_system(const mipsel_program &program, const std::string &directory, const std::string &script)
{
	m_mini = std::make_unique<mini_machine>([] (machine_config &config, device_t &)
	{
		auto &cpu = config.device_add<cxd8530cq_device>("maincpu", CXD8530CQ, 33'868'800);
		cpu.subdevice<ram_device>("ram")->set_default_size("2M");
	});
	// The options have to be in place before the machine_manager below is built from them.
	m_mini->options().set_value(OPTION_DEBUG, "1", PRIORITY_CMDLINE);
	m_mini->options().set_value(OPTION_CFG_DIRECTORY, directory.c_str(), PRIORITY_CMDLINE);
	m_mini->options().set_value(OPTION_COMMENT_DIRECTORY, (directory + "/comments").c_str(), PRIORITY_CMDLINE);
	if (!script.empty())
		m_mini->options().set_value(OPTION_DEBUGSCRIPT, script.c_str(), PRIORITY_CMDLINE);
	m_manager = std::make_unique<machine_manager>(m_mini->options(), m_osd);
	running_machine &running = machine();
	m_osd.machine = &running;
	machine_access::start(running);
	machine_access::reset(running);
	machine_access::set_phase(running, machine_phase::RUNNING);

	// The mask keeps the low 21 bits, the offset in 2M of RAM: 0x80010000 becomes 0x10000. The
	// program has to fit between there and the end. The copy and the PC come after the reset, so
	// that the start address set here is the one that holds.
	ram_device &ram = *cpu().subdevice<ram_device>("ram");
	std::memcpy(ram.pointer() + (mipsel_program::BASE & 0x1fffff), program.bytes().data(), program.bytes().size());
	cpu().set_state_int(psxcpu_device::PSXCPU_PC, mipsel_program::BASE);
}

mipsel_system::~mipsel_system()
{
	// Runs before the members are destroyed, while the machine still exists to be stopped.
	machine_access::stop(machine());
}

std::vector<std::string> mipsel_system::console_lines()
{
	text_buffer *const text = console().get_console_textbuf();
	std::vector<std::string> result;
	u32 const count = text_buffer_num_lines(text);
	for (u32 i = 0; i < count; ++i)
	{
		// The buffer is read by sequence number, so the index is converted first. Null and empty
		// lines are left out, so positions in the result can differ from those in the buffer.
		const char *const line = text_buffer_get_seqnum_line(text, text_buffer_line_index_to_seqnum(text, i));
		if (line && *line)
			result.emplace_back(line);
	}
	return result;
}

} // namespace emu_test::dbg

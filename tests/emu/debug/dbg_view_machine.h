// A machine with the debugger on for the view tests: the test processor,
// any devices a test adds, a front-end that can look at the views at each
// stop, and the text and attributes of a view's rows.
#ifndef VEXO_TESTS_EMU_DEBUG_DBG_VIEW_MACHINE_H
#define VEXO_TESTS_EMU_DEBUG_DBG_VIEW_MACHINE_H

#include "debug/debugvw.h"

#include "../emu_test_support.h"
#include "dbg_test_cpu.h"

#include "machine/emuopts.h"
#include "test_tempdir.h"

#include <functional>
#include <memory>
#include <string>

namespace emu_test::dbg {

// A processor that only holds memory: 32-bit little-endian words over
// AddrBits address bits, RAM in the first 64 KiB, the test disassembler.
template <int AddrBits>
class wide_cpu_device : public cpu_device
{
public:
	wide_cpu_device(const machine_config &mconfig, const char *tag, device_t *owner, u32 clock);

protected:
	void device_start() override
	{
		set_cycle_counter(m_icount);
		state_add(0, "PC", m_pc);
		state_add(STATE_GENERIC_PCBASE, "CURPC", m_pc).set_hidden();
	}
	space_config_vector memory_space_config() const override { return space_config_vector{ std::make_pair(AS_PROGRAM, &m_program_config) }; }
	std::unique_ptr<util::disasm_interface> create_disassembler() override { return std::make_unique<dbg_disassembler>(); }
	void execute_run() override { m_icount = 0; }

private:
	address_space_config m_program_config;
	int m_icount = 0;
	u32 m_pc = 0;
};

inline emu::detail::device_type_impl_base WIDE24_CPU_record{
		emu::detail::device_tag_struct<wide_cpu_device<24>>{}, "wide24_cpu", "Debugger Test CPU, 24-bit addresses", __FILE__ };
inline emu::detail::device_type_impl_base WIDE32_CPU_record{
		emu::detail::device_tag_struct<wide_cpu_device<32>>{}, "wide32_cpu", "Debugger Test CPU, 32-bit addresses", __FILE__ };

template <int AddrBits>
wide_cpu_device<AddrBits>::wide_cpu_device(const machine_config &mconfig, const char *tag, device_t *owner, u32 clock)
	: cpu_device(mconfig, (AddrBits == 24) ? WIDE24_CPU_record : WIDE32_CPU_record, tag, owner, clock)
	, m_program_config("program", ENDIANNESS_LITTLE, 32, AddrBits)
{
	this->set_addrmap(AS_PROGRAM, address_map_constructor([] (address_map &map) { map(0x0000, 0xffff).ram(); }, "ram"));
}


// The queued front-end, which first lets the test look at each stop.
class looking_osd : public queue_osd
{
public:
	std::function<void (device_t &)> on_stop;

	void wait_for_debugger(device_t &device, bool firststop) override
	{
		if (firststop && on_stop)
			on_stop(device);
		queue_osd::wait_for_debugger(device, firststop);
	}
};

class view_machine
{
public:
	using config_function = std::function<void (machine_config &, device_t &)>;

	// the test processor "cpu" first, then the test's devices
	explicit view_machine(config_function extra = nullptr)
		: m_mini(std::make_unique<emu_test::mini_machine>([extra] (machine_config &config, device_t &root)
		{
			config.device_add<dbg_cpu_device>("cpu", DBG_CPU_record, 1'000'000);
			if (extra)
				extra(config, root);
		}))
	{
		m_mini->options().set_value(OPTION_DEBUG, "1", 151);
		m_mini->options().set_value(OPTION_CFG_DIRECTORY, m_dir.path().c_str(), 151);
		m_manager = std::make_unique<machine_manager>(m_mini->options(), osd);
		running_machine &running = m_mini->machine(*m_manager);
		osd.machine = &running;
		machine_access::start(running);
		machine_access::reset(running);
		machine_access::set_phase(running, machine_phase::RUNNING);
	}
	~view_machine() { machine_access::stop(machine()); }

	running_machine &machine() { return m_mini->machine(*m_manager); }
	dbg_cpu_device &cpu() { return m_mini->device<dbg_cpu_device>("cpu"); }
	template <class DeviceClass = device_t>
	DeviceClass &device(const char *tag) { return m_mini->device<DeviceClass>(tag); }
	debug_view_manager &views() { return *machine().debug_view(); }

	template <class View>
	View &alloc(debug_view_type type) { return dynamic_cast<View &>(*views().alloc_view(type, nullptr, nullptr)); }

	// runs the given number of instructions' time
	void run(int instructions) { m_mini->advance(attotime::from_usec(instructions)); }

	looking_osd osd;

private:
	vexo_test::temp_dir m_dir{ "debug_views_test" };
	std::unique_ptr<emu_test::mini_machine> m_mini;
	std::unique_ptr<machine_manager> m_manager;
};

// draws the view as a front-end asks for its grid
inline void draw(debug_view &view)
{
	view.begin_update();
	view.end_update();
}

// a visible row's characters, and one cell's attribute
inline std::string row_text(const debug_view &view, int row)
{
	std::string text;
	int const width = view.visible_size().x;
	for (int col = 0; col < width; ++col)
		text += char(view.viewdata()[row * width + col].byte);
	return text;
}

inline u8 attrib_at(const debug_view &view, int col, int row)
{
	return view.viewdata()[row * view.visible_size().x + col].attrib;
}

} // namespace emu_test::dbg

#endif // VEXO_TESTS_EMU_DEBUG_DBG_VIEW_MACHINE_H

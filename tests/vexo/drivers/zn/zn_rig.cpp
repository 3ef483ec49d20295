// The ZN test board.
#include "zn_rig.h"

#include "ioport_test_support.h"

#include <algorithm>
#include <cstring>

namespace zn_test {

namespace {

// Builds a ZN machine to a test's choices and drives it. The constructor publishes the setup
// through this pointer only while the configuration is built, because the board's configure
// function has no other way to receive it. The machine is created on first use, so tests can add
// regions before start() brings up devices, reset and ports. The state helpers turn the machine
// into a buffer, change one entry in it and load it back.
thread_local const rig_setup *t_setup = nullptr;

} // anonymous namespace

// Needs the pointer to be set, so this state can be configured only from within the rig's
// constructor.
void zn_test_state::configure(machine_config &config)
{
	const rig_setup &setup = *t_setup;
	(this->*setup.base)(config);
	if (setup.gameboard)
		gameboard_cat702(config);
	cpu_device &cpu = *config.device<cpu_device>("maincpu");
	cpu.set_disabled();
	if (setup.ram)
		cpu.subdevice<ram_device>("ram")->set_default_size(setup.ram);
}

} // namespace zn_test

SYSTEM_DRIVER_RECORD(zntest, 0, "2026", "Vexo", zn_test::zn_test_state, configure, construct_ioport_zn, empty_init, nullptr, 0, "ZN test board", __FILE__)

namespace zn_test {

zn_rig::zn_rig(const rig_setup &setup)
	: m_driver(setup.driver ? *setup.driver : driver_zntest)
	, m_manager(m_options, m_osd)
{
	// m_driver is a copy, so the shared record keeps its own ports.
	if (!setup.driver)
		m_driver.ipt = setup.ports;
	m_options.set_value(OPTION_THROTTLE, "0", 100);
	t_setup = &setup;
	try
	{
		m_config = std::make_unique<machine_config>(m_driver, m_options);
	}
	catch (...)
	{
		// The setup may be a temporary, so the pointer must not outlive this call, even on
		// failure.
		t_setup = nullptr;
		throw;
	}
	t_setup = nullptr;
}

zn_rig::~zn_rig()
{
	if (m_started)
		emu_test::machine_access::stop(*m_machine);
	m_machine.reset();
}

running_machine &zn_rig::machine()
{
	if (!m_machine)
		m_machine = std::make_unique<running_machine>(*m_config, m_manager);
	return *m_machine;
}

void zn_rig::start()
{
	// Listening comes first so that messages logged during start are kept.
	emu_test::machine_access::listen(machine(), [this] (const char *text) { m_log.emplace_back(text); });
	emu_test::machine_access::start(machine());
	m_started = true;
	emu_test::machine_access::reset(machine());
	emu_test::open_ports(machine());
}

void zn_rig::advance(const attotime &delta)
{
	device_scheduler &scheduler = machine().scheduler();
	attotime const target = scheduler.time() + delta;
	// The empty timer gives the scheduler an event at the target time to run up to.
	scheduler.timer_set(delta, timer_expired_delegate());
	do
		scheduler.timeslice();
	while (scheduler.time() < target);
}

s32 zn_rig::saved_int(device_t &device, const char *item)
{
	for (const emu_test::saved_item &entry : emu_test::saved_items(device))
	{
		if (entry.item != item)
			continue;
		// Single bytes come back unsigned, 0xff as 255; other items are read as four bytes.
		if (entry.size == 1)
			return *static_cast<const u8 *>(entry.data);
		s32 value;
		std::memcpy(&value, entry.data, sizeof(value));
		return value;
	}
	throw std::logic_error(std::string("zn_rig: no saved item ") + item + " in " + device.tag());
}

std::vector<u8> zn_rig::take_state()
{
	save_manager &save = machine().save();
	if (save.registration_allowed())
		save.allow_registration(false);
	std::vector<u8> state(save.state_size());
	if (save.write_buffer(state.data(), state.size()) != STATERR_NONE)
		throw std::runtime_error("zn_rig: the state could not be written");
	return state;
}

save_error zn_rig::give_state(const std::vector<u8> &state)
{
	return machine().save().read_buffer(state.data(), state.size());
}

void zn_rig::poke_state(std::vector<u8> &state, const std::string &name, s64 value)
{
	std::size_t offset = save_manager::HEADER_SIZE;
	for (const emu_test::saved_item &item : emu_test::saved_items(machine().save()))
	{
		if (item.name == name)
		{
			if (offset + item.size > state.size())
				throw std::logic_error("zn_rig: the state is shorter than its entries");
			// the low bytes of the value, as a little-endian state holds them
			u64 const bits = u64(value);
			std::memcpy(state.data() + offset, &bits, item.size);
			return;
		}
		// An entry of size 4, count 2 and 3 blocks moves the offset on by 24 bytes.
		offset += std::size_t(item.size) * item.count * item.blockcount;
	}
	throw std::logic_error("zn_rig: no saved entry " + name);
}

int zn_rig::logged(const std::string &text) const
{
	return int(std::count_if(m_log.begin(), m_log.end(), [&text] (const std::string &line) { return line.find(text) != std::string::npos; }));
}

} // namespace zn_test

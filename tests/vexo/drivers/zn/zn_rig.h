// A ZN base board as a running machine for the driver's tests: one base
// configuration, the game board's CAT702 or not, a RAM size and an input
// definition of the test's choosing. The CPU stays still; the tests reach
// the board through its program space and its devices.
#ifndef VEXO_TESTS_VEXO_DRIVERS_ZN_ZN_RIG_H
#define VEXO_TESTS_VEXO_DRIVERS_ZN_ZN_RIG_H

#include "drivers/zn/zn.h"
#include "drivers/zn/zn_ports.h"

#include "emu_test_support.h"

#include <memory>
#include <string>
#include <vector>

namespace zn_test {

class zn_test_state : public zn_state
{
public:
	using zn_state::zn_state;

	void configure(machine_config &config);

	// the board's own words, as the tests look at them
	u8 secsel() const { return m_n_znsecsel; }
	s32 cat702_line(int n) const { return m_cat702_dataout[n]; }
	s32 znmcu_line() const { return m_znmcu_dataout; }
	psxgpu_device &gpu() const { return *m_gpu; }
};

struct rig_setup
{
	// a system of its own in place of the test board; its record's ports stay
	const game_driver *driver = nullptr;
	void (zn_state::*base)(machine_config &) = &zn_state::zn_2mb_vram;
	bool gameboard = true;
	const char *ram = nullptr;
	ioport_constructor ports = construct_ioport_zn;
};

class zn_rig
{
public:
	explicit zn_rig(const rig_setup &setup = rig_setup());
	~zn_rig();

	machine_config &config() { return *m_config; }
	running_machine &machine();
	// resolves and starts every device and opens the ports, logging on
	void start();

	zn_test_state &state() { return static_cast<zn_test_state &>(m_config->root_device()); }
	template <class DeviceClass = device_t> DeviceClass &device(const char *tag)
	{
		DeviceClass *const result = dynamic_cast<DeviceClass *>(m_config->root_device().subdevice(tag));
		if (!result)
			throw std::logic_error(std::string("zn_rig: no such device ") + tag);
		return *result;
	}
	address_space &program() { return device<cpu_device>("maincpu").space(AS_PROGRAM); }
	// moves emulated time on, firing what expires on the way
	void advance(const attotime &delta);
	// a saved item of a device as an int: the chips' lines are reached so
	s32 saved_int(device_t &device, const char *item);
	int logged(const std::string &text) const;

	// The machine's whole state as a buffer, registration closed first as
	// the run closes it; poke_state sets the first value of the named entry.
	std::vector<u8> take_state();
	save_error give_state(const std::vector<u8> &state);
	void poke_state(std::vector<u8> &state, const std::string &name, s64 value);
	std::vector<std::string> &log() { return m_log; }

private:
	game_driver m_driver;
	emu_options m_options;
	emu_test::null_osd m_osd;
	machine_manager m_manager;
	std::unique_ptr<machine_config> m_config;
	std::unique_ptr<running_machine> m_machine;
	std::vector<std::string> m_log;
	bool m_started = false;
};

} // namespace zn_test

#endif // VEXO_TESTS_VEXO_DRIVERS_ZN_ZN_RIG_H

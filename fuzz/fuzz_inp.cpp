// Input recordings read from arbitrary bytes: a machine with a digital and an
// analog port starts playing the file back, then runs frames until playback
// ends. A bad header ends the start with a fatal error; nothing crashes and
// every analog sensitivity stays a usable divisor.
#include "fuzz_emu_support.h"
#include "fuzz_support.h"

#include "device/driver.h"
#include "device/gamedrv.h"
#include "emucore.h"
#include "input/ioport_field.h"
#include "machine/config.h"

#include <cstring>
#include <memory>
#include <string>

namespace {

class fuzzinp_driver : public driver_device
{
public:
	using driver_device::driver_device;
};

DEFINE_DRIVER_TYPE(FUZZINP_DRIVER, fuzzinp_driver, "fuzzinp", "Input Recording Fuzz System")

void fuzz_ports(device_t &owner, ioport_list &portlist, std::string &errorbuf)
{
	ioport_configurer ports(owner, portlist, errorbuf);
	ports.port_alloc("AN")
			.field_alloc(IPT_PADDLE, 0x80, 0xff).field_set_min_max(0, 0xff).field_set_sensitivity(100).field_set_delta(10)
			.field_alloc(IPT_DIAL, 0, 0xff00).field_set_sensitivity(50).field_set_delta(5).field_set_analog_wraps();
	ports.port_alloc("IN0")
			.field_alloc(IPT_BUTTON1, IP_ACTIVE_LOW, 0x01)
			.field_alloc(IPT_BUTTON2, IP_ACTIVE_LOW, 0x02);
}

constexpr int MAX_FRAMES = 64;

} // anonymous namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
	vexo_fuzz::silence_diagnostics();
	vexo_fuzz::write_scratch_file("fuzz.inp", data, size);

	static game_driver const driver{ FUZZINP_DRIVER_device_type_record, "0", "", "", nullptr, &fuzz_ports, nullptr, nullptr, nullptr, nullptr, machine_flags::NONE, "fuzzinp" };
	emu_options options;
	options.set_value(OPTION_INPUT_DIRECTORY, vexo_fuzz::scratch_directory(), 151);
	options.set_value(OPTION_PLAYBACK, "fuzz.inp", 151);
	emu_test::null_osd osd;
	machine_manager manager(options, osd);
	machine_config config(driver, options);
	auto machine = std::make_unique<running_machine>(config, manager);
	try
	{
		emu_test::machine_access::start(*machine);
	}
	catch (const emu_fatalerror &)
	{
		return 0;
	}

	ioport_manager &ioport = machine->ioport();
	// a recording that drives no frame ends the run with its error, as the
	// program's run loop reports it
	try
	{
		ioport.load_config(config_type::FINAL, nullptr);
		for (int frame = 0; frame < MAX_FRAMES; ++frame)
		{
			ioport.frame_update();
			for (auto &entry : ioport.ports())
			{
				(void)entry.second->read();
				for (const analog_field &analog : entry.second->live().analoglist)
					VEXO_FUZZ_CHECK(analog.sensitivity() >= 1);
			}
		}
	}
	catch (const emu_fatalerror &error)
	{
		VEXO_FUZZ_CHECK(std::strstr(error.what(), "plays no frame") != nullptr);
	}
	emu_test::machine_access::stop(*machine);
	return 0;
}

// The boot ROM's service-call logger over guest memory the input fills:
// any vector, function number and argument registers, with strings and
// format strings of any bytes, must neither crash nor hang nor write past a
// text buffer.
//
// Input: a selector byte (0xa4, 0xb4 or 0xc4 by its low two bits, bit 2 a
// system call, bit 3 a0 unmasked), the function number, then a0-a3 and sp
// as 32-bit words (addresses into the first 64 KB of RAM), then the bytes of
// that RAM.
#include "fuzz_support.h"

#include "cpu/psx/psx.h"

#include "device/driver.h"
#include "device/gamedrv.h"
#include "device/mconfig.h"
#include "machine/emuopts.h"
#include "machine/machine.h"
#include "machine/main.h"

#include "../tests/emu/machine_access.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace {

class fuzz_bios_driver : public driver_device
{
public:
	using driver_device::driver_device;

protected:
	void device_add_mconfig(machine_config &config) override
	{
		auto &cpu = config.device_add<psxcpu_device>("maincpu", CXD8530CQ, 33'868'800);
		cpu.subdevice<ram_device>("ram")->set_default_size("2M");
		cpu.set_bios_logging(true);
	}
};

DEFINE_DRIVER_TYPE(FUZZ_BIOS_DRIVER, fuzz_bios_driver, "fuzzbios", "Fuzz BIOS logger")

struct bios_fixture
{
	game_driver driver{ FUZZ_BIOS_DRIVER_device_type_record, "0", "", "", nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, machine_flags::NONE, "fuzzbios" };
	emu_options options;
	emu_test::null_osd osd;
	machine_manager manager{ options, osd };
	machine_config config{ driver, options };
	running_machine machine{ config, manager };
	psxcpu_device *cpu = nullptr;
	std::size_t longest = 0;

	bios_fixture()
	{
		// a reader makes the logger format every line
		emu_test::machine_access::listen(machine, [this] (const char *text) { longest = std::max(longest, std::strlen(text)); });
		emu_test::machine_access::start(machine);
		emu_test::machine_access::reset(machine);
		cpu = dynamic_cast<psxcpu_device *>(config.root_device().subdevice("maincpu"));
	}
};

constexpr std::size_t HEADER_BYTES = 2 + 5 * 4;
constexpr u32 ARGUMENT_MASK = 0xffff;

} // anonymous namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
	vexo_fuzz::silence_diagnostics();
	static bios_fixture fixture;
	if (size < HEADER_BYTES)
		return 0;
	psxcpu_device &cpu = *fixture.cpu;

	u8 *const ram = cpu.subdevice<ram_device>("ram")->pointer();
	std::size_t const body = std::min<std::size_t>(size - HEADER_BYTES, ARGUMENT_MASK + 1);
	std::memset(ram, 0, ARGUMENT_MASK + 1);
	std::memcpy(ram, data + HEADER_BYTES, body);

	static const u32 pcs[4] = { 0xa4, 0xb4, 0xc4, 0xa4 };
	cpu.set_state_int(psxcpu_device::PSXCPU_PC, pcs[data[0] & 3]);
	cpu.set_state_int(psxcpu_device::PSXCPU_R0 + 9, data[1]);
	static const int registers[5] = { 4, 5, 6, 7, 29 };
	for (int i = 0; i < 5; i++)
	{
		u32 value;
		std::memcpy(&value, data + 2 + 4 * i, 4);
		// a2 is also a console write's length, whose bytes go to standard
		// output; selector bit 3 leaves a0 whole (characters, far addresses)
		if (registers[i] == 6)
			value &= 0xff;
		else if ((registers[i] != 4) || !(data[0] & 8))
			value &= ARGUMENT_MASK;
		cpu.set_state_int(psxcpu_device::PSXCPU_R0 + registers[i], value);
	}

	if (data[0] & 4)
		cpu.log_syscall();
	else
		cpu.log_bioscall();
	std::fflush(stdout);
	// "[:maincpu] ", the address, " bioscall ", 1,023 characters and a line feed
	if (fixture.longest > 1100)
		__builtin_trap();
	return 0;
}

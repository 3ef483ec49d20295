// The TMS57002's decoder, cache and execution loop over programs the input
// gives: any words, mode-changing post words among them, under any starting
// modes. The cache must never hand out more than its 4096 nodes and 8192
// entries, and the loop must neither crash nor hang.
//
// Input: three bytes of st1, then program words of three bytes each
// (most significant first), up to 256; the rest of the program is 0.
#include "fuzz_support.h"

#include "cpu/tms57002/tms57002.h"

#include "device/driver.h"
#include "device/gamedrv.h"
#include "device/mconfig.h"
#include "machine/emuopts.h"
#include "machine/machine.h"
#include "machine/main.h"

#include "../tests/emu/machine_access.h"

#include <cstdio>

namespace {

DECLARE_DEVICE_TYPE(FUZZ_TMS57002, fuzz_tms57002_device)

class fuzz_tms57002_device : public tms57002_device
{
public:
	fuzz_tms57002_device(const machine_config &mconfig, const char *tag, device_t *owner, u32 clock)
		: tms57002_device(mconfig, FUZZ_TMS57002, tag, owner, clock)
	{
	}

	int run(int cycles)
	{
		m_icount = cycles;
		execute_run();
		return m_icount;
	}
};

DEFINE_DEVICE_TYPE(FUZZ_TMS57002, fuzz_tms57002_device, "fuzz_tms57002", "TMS57002 under the fuzzer")

class fuzz_tms_driver : public driver_device
{
public:
	using driver_device::driver_device;

protected:
	void device_add_mconfig(machine_config &config) override
	{
		config.device_add<fuzz_tms57002_device>("dsp", FUZZ_TMS57002, 12'500'000);
	}
};

DEFINE_DRIVER_TYPE(FUZZ_TMS_DRIVER, fuzz_tms_driver, "fuzztms", "Fuzz TMS57002")

struct tms_fixture
{
	game_driver driver{ FUZZ_TMS_DRIVER_device_type_record, "0", "", "", nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, machine_flags::NONE, "fuzztms" };
	emu_options options;
	emu_test::null_osd osd;
	machine_manager manager{ options, osd };
	machine_config config{ driver, options };
	running_machine machine{ config, manager };
	fuzz_tms57002_device *dsp = nullptr;

	tms_fixture()
	{
		emu_test::machine_access::start(machine);
		dsp = dynamic_cast<fuzz_tms57002_device *>(config.root_device().subdevice("dsp"));
	}
};

void check_room(const tms57002_device &dsp)
{
	if (dsp.nodes_used() > tms57002_device::HASH_NODES || dsp.entries_used() > tms57002_device::CACHE_ENTRIES)
		__builtin_trap();
}

} // anonymous namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
	vexo_fuzz::silence_diagnostics();
	static tms_fixture fixture;
	if (size < 3)
		return 0;
	fuzz_tms57002_device &dsp = *fixture.dsp;
	emu_test::machine_access::reset(fixture.machine);

	dsp.pload_w(0);
	auto word = [&dsp] (u32 w) { dsp.data_w(u8(w >> 16)); dsp.data_w(u8(w >> 8)); dsp.data_w(u8(w)); };
	word(0);
	word((u32(data[0]) << 16) | (u32(data[1]) << 8) | data[2]);
	std::size_t at = 3;
	for (int i = 0; i < 256; ++i, at += 3)
		word(at + 3 <= size ? (u32(data[at]) << 16) | (u32(data[at + 1]) << 8) | data[at + 2] : 0);
	dsp.pload_w(1);

	// several sample periods, one instruction at a time
	for (int sample = 0; sample < 24; ++sample)
	{
		dsp.sync_w(1);
		for (int step = 0; step < 600 && !(dsp.sti & tms57002_device::STI_IDLE); ++step)
		{
			dsp.run(1);
			check_room(dsp);
		}
	}
	return 0;
}

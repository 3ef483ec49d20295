// XA and CD audio sectors from a disc, as a CD-ROM controller hands them to
// the SPU: any coding byte, sound-group parameters and samples, queued and
// played at any volume, must neither crash nor touch memory outside the
// device, and the rings never claim more than they hold.
//
// Input: byte 0 picks the operations (bit 0 CD audio too, bit 1 a flush
// between the sectors, bits 2-7 the frames of each output request / 4),
// bytes 1-2 the CD volume; the rest is the sector, zero-padded, queued three
// times.
#include "fuzz_support.h"

#include "device/driver.h"
#include "device/gamedrv.h"
#include "device/mconfig.h"
#include "machine/emuopts.h"
#include "machine/machine.h"
#include "machine/main.h"

#include "sound/spu.h"

#include "../tests/emu/machine_access.h"

#include <algorithm>
#include <vector>

namespace {

class fuzz_spu_driver : public driver_device
{
public:
	using driver_device::driver_device;

protected:
	void device_add_mconfig(machine_config &config) override { config.device_add("spu", SPU, 0); }
};

DEFINE_DRIVER_TYPE(FUZZ_SPU_DRIVER, fuzz_spu_driver, "fuzzspu", "Fuzz SPU")

struct spu_fixture
{
	game_driver driver{ FUZZ_SPU_DRIVER_device_type_record, "0", "", "", nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, machine_flags::NONE, "fuzzspu" };
	emu_options options;
	emu_test::null_osd osd;
	machine_manager manager{ options, osd };
	machine_config config{ driver, options };
	running_machine machine{ config, manager };
	spu_device *spu = nullptr;

	spu_fixture()
	{
		emu_test::machine_access::start(machine);
		spu = dynamic_cast<spu_device *>(config.root_device().subdevice("spu"));
	}
};

constexpr std::size_t XA_INPUT = 8 + 18 * 128;

} // anonymous namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
	vexo_fuzz::silence_diagnostics();
	static spu_fixture fixture;
	spu_device &spu = *fixture.spu;
	emu_test::machine_access::reset(fixture.machine);
	if (size < 3)
		return 0;

	u8 const ops = data[0];
	address_space &space = fixture.machine.dummy_space();
	spu.write(space, 0x1b0 / 2, u16(data[1] | (data[2] << 8)));
	spu.write(space, 0x1b2 / 2, u16(data[2] | (data[1] << 8)));
	spu.write(space, 0x1a4 / 2, data[1]);
	spu.write(space, 0x1aa / 2, 0x0040);

	std::vector<u8> sector(std::max(XA_INPUT, std::size_t(spu_device::CDDA_SECTOR_BYTES)), 0);
	std::copy_n(data + 3, std::min(size - 3, sector.size()), sector.begin());
	std::vector<s16> out(2 * 4 * 64);
	u32 const frames = 4 * ((ops >> 2) + 1);
	for (u32 s = 0; s < 3; s++)
	{
		(void)spu.play_xa(s, sector.data());
		if (ops & 1)
			(void)spu.play_cdda(s, sector.data());
		if ((ops & 2) && (s == 1))
		{
			spu.flush_xa(1);
			spu.flush_cdda(1);
		}
		for (int r = 0; r < 4; r++)
			spu.generate(out.data(), frames * 4);
	}
	for (const spu_device::sector_ring *ring : { &spu.xa_ring(), &spu.cdda_ring() })
		VEXO_FUZZ_CHECK((ring->in <= ring->buffer_size) && (ring->head < ring->buffer_size) && (ring->tail < ring->buffer_size));
	return 0;
}

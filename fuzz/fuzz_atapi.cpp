// The ATAPI CD-ROM drive in slot 0 of the plain bus, driven through its
// task-file and control registers as a host would, with a disc image the
// drive opens by path: whatever the host writes or reads, in whichever
// phase, the data port stays inside the drive's transfer buffer.
//
// Input: u16 disc length, then that many bytes, written as disc.iso and
// mounted (a disc the drive refuses leaves the tray empty); then operations
// to the end, each a u8 code:
//   0: CS0 write, u8 register (low 3 bits), u16 data
//   1: CS0 read, u8 register (low 3 bits), u16 repeat count
//   2: device control write (CS1 register 6), u8 data
//   3: emulated time passes, u8 count of 10 microseconds
//   4: data port writes, u16 data, u16 repeat count
#include "fuzz_support.h"

#include "bus/ata/ataintf.h"
#include "bus/ata/atapicdr.h"

#include "emu_test_support.h"
#include "machine_access.h"

#include <memory>
#include <string>

namespace {

// data-port accesses per input, enough to run past a 63,488-byte buffer
constexpr u32 MAX_ACCESSES = 0x20000;

class atapi_fixture
{
public:
	atapi_fixture()
		: m_machine([] (machine_config &config, device_t &) {
			auto &bus = config.device_add<ata_interface_device>("ata", ATA_INTERFACE, 0);
			ata_devices(bus.slot(0));
			bus.slot(0).set_default_option("cdrom");
			bus.slot(1).set_default_option(nullptr);
		})
	{
		m_machine.start();
		// mounts load at once, as in a running machine
		emu_test::machine_access::set_phase(m_machine.machine(), machine_phase::RUNNING);
	}

	atapi_cdrom_device &drive() { return m_machine.device<atapi_cdrom_device>("ata:0:cdrom"); }
	ata_interface_device &bus() { return m_machine.device<ata_interface_device>("ata"); }
	address_space &space() { return m_machine.machine().dummy_space(); }

	void power_on()
	{
		m_machine.reset();
		m_machine.advance(attotime::from_msec(10));
	}
	void advance(const attotime &delta) { m_machine.advance(delta); }

private:
	emu_test::mini_machine m_machine;
};

} // anonymous namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
	vexo_fuzz::silence_diagnostics();
	static atapi_fixture fixture;
	vexo_fuzz::input_cursor input(data, size);

	std::string_view const disc = input.take_bytes(input.take_u16());
	fixture.drive().image().unload();
	if (!disc.empty())
	{
		std::string const path = vexo_fuzz::write_scratch_file("disc.iso", disc.data(), disc.size());
		(void)fixture.drive().image().load(path);
	}
	fixture.power_on();

	ata_interface_device &bus = fixture.bus();
	address_space &space = fixture.space();
	u32 accesses = 0;
	while (!input.empty() && (accesses < MAX_ACCESSES))
	{
		switch (input.take_u8() % 5)
		{
		case 0:
		{
			offs_t const reg = input.take_u8() & 7;
			bus.cs0_w(space, reg, input.take_u16(), 0xffff);
			accesses++;
			break;
		}
		case 1:
		{
			offs_t const reg = input.take_u8() & 7;
			for (u32 count = input.take_u16() + 1; count && (accesses < MAX_ACCESSES); count--, accesses++)
				(void)bus.cs0_r(space, reg, 0xffff);
			break;
		}
		case 2:
			bus.cs1_w(space, 6, input.take_u8(), 0xffff);
			accesses++;
			break;
		case 3:
			fixture.advance(attotime::from_usec(10 * (input.take_u8() + 1)));
			break;
		case 4:
		{
			u16 const value = input.take_u16();
			for (u32 count = input.take_u16() + 1; count && (accesses < MAX_ACCESSES); count--, accesses++)
				bus.cs0_w(space, 0, value, 0xffff);
			break;
		}
		}
	}
	fixture.drive().image().unload();
	return 0;
}

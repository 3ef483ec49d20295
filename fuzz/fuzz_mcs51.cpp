// The MCS-51 core over programs of any bytes: an 8052 with them in its
// internal ROM and a DS5002FP with them in its program memory, each run a
// bounded number of machine cycles with its ports, serial input, MOVX data
// and input lines fed from the input. Nothing may crash, hang or write out
// of bounds.
//
// Input: a byte of flags (bit 0 skips the 8052, bit 1 the DS5002FP), the
// DS5002FP's saved MCON, RPCTL and CRCR, then the program, up to 8 KB. The
// port and serial reads and the line changes between slices take the input's
// bytes in turn, and external RAM holds the input repeated.
#include "fuzz_support.h"

#include "cpu/mcs51/mcs51.h"

#include "device/driver.h"
#include "device/gamedrv.h"
#include "device/mconfig.h"
#include "machine/emuopts.h"
#include "machine/machine.h"
#include "machine/main.h"

#include "../tests/emu/machine_access.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

constexpr std::size_t HEADER = 4;
constexpr std::size_t PROGRAM_MAX = 0x2000;
constexpr int SLICES = 48;
constexpr int SLICE_CYCLES = 200;

// what the ports, the serial input and the lines read: the input's bytes in turn
struct input_feed
{
	const std::uint8_t *data = nullptr;
	std::size_t size = 0;
	std::size_t at = 0;

	u8 next()
	{
		if (!size)
			return 0xff;
		const u8 value = data[at];
		at = (at + 1) % size;
		return value;
	}
};

input_feed s_feed;

struct as_fuzz { };

template <class Member>
class fuzz_cpu : public Member
{
public:
	fuzz_cpu(const machine_config &mconfig, const char *tag, device_t *owner, u32 clock, as_fuzz)
		: Member(mconfig, tag, owner, clock)
	{
	}

	void run(int cycles)
	{
		this->m_icount = cycles;
		this->execute_run();
	}
	void set_input(int line, int state) { this->execute_set_input(line, state); }
	u8 *sfr_share() { return &this->m_sfr_ram[0]; }
	u8 *ram_share() { return &this->m_scratchpad[0]; }
	std::size_t ram_size() const { return std::size_t(this->m_ram_mask) + 1; }
};

using fuzz_i8052 = fuzz_cpu<i8052_device>;
using fuzz_ds5002fp = fuzz_cpu<ds5002fp_device>;

DECLARE_DEVICE_TYPE(FUZZ_MCS51_FEED, fuzz_mcs51_feed_device)

class fuzz_mcs51_feed_device : public device_t
{
public:
	fuzz_mcs51_feed_device(const machine_config &mconfig, const char *tag, device_t *owner, u32 clock)
		: device_t(mconfig, FUZZ_MCS51_FEED, tag, owner, clock)
	{
	}

	u8 read() { return s_feed.next(); }

protected:
	void device_start() override { }
};

DEFINE_DEVICE_TYPE(FUZZ_MCS51_FEED, fuzz_mcs51_feed_device, "fuzz_mcs51_feed", "MCS-51 fuzz input feed")

template <class Cpu>
void bind_feed(Cpu &cpu)
{
	cpu.template port_in_cb<0>().set(":feed", FUNC(fuzz_mcs51_feed_device::read));
	cpu.template port_in_cb<1>().set(":feed", FUNC(fuzz_mcs51_feed_device::read));
	cpu.template port_in_cb<2>().set(":feed", FUNC(fuzz_mcs51_feed_device::read));
	cpu.template port_in_cb<3>().set(":feed", FUNC(fuzz_mcs51_feed_device::read));
	cpu.serial_rx_cb().set(":feed", FUNC(fuzz_mcs51_feed_device::read));
}

class fuzz_mcs51_driver : public driver_device
{
public:
	using driver_device::driver_device;

protected:
	void device_add_mconfig(machine_config &config) override
	{
		config.device_add<fuzz_mcs51_feed_device>("feed", FUZZ_MCS51_FEED, 0);
		bind_feed(config.device_add<fuzz_i8052>("i8052", I8052, 12'000'000, as_fuzz{ }));
		bind_feed(config.device_add<fuzz_ds5002fp>("ds5002fp", DS5002FP, 12'000'000, as_fuzz{ }));
	}
};

DEFINE_DRIVER_TYPE(FUZZ_MCS51_DRIVER, fuzz_mcs51_driver, "fuzzmcs51", "Fuzz MCS-51")

struct mcs51_fixture
{
	game_driver driver{ FUZZ_MCS51_DRIVER_device_type_record, "0", "", "", nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, machine_flags::NONE, "fuzzmcs51" };
	emu_options options;
	emu_test::null_osd osd;
	machine_manager manager{ options, osd };
	machine_config config{ driver, options };
	running_machine machine{ config, manager };
	fuzz_i8052 *i8052 = nullptr;
	fuzz_ds5002fp *ds5002fp = nullptr;
	u8 *rom = nullptr;
	std::vector<u8> i8052_program = std::vector<u8>(0x10000, 0);
	std::vector<u8> i8052_xram = std::vector<u8>(0x10000, 0);
	std::vector<u8> ds5002fp_program = std::vector<u8>(0x10000, 0);
	std::vector<u8> ds5002fp_xram = std::vector<u8>(0x20000, 0);

	mcs51_fixture()
	{
		rom = machine.memory().region_alloc(":i8052", PROGRAM_MAX, 1, ENDIANNESS_LITTLE)->base();
		emu_test::machine_access::start(machine);
		i8052 = dynamic_cast<fuzz_i8052 *>(config.root_device().subdevice("i8052"));
		ds5002fp = dynamic_cast<fuzz_ds5002fp *>(config.root_device().subdevice("ds5002fp"));
		i8052->space(AS_PROGRAM).install_ram_generic(PROGRAM_MAX, 0xffff, 0, read_or_write::READWRITE, i8052_program.data() + PROGRAM_MAX);
		i8052->space(AS_IO).install_ram_generic(0, 0xffff, 0, read_or_write::READWRITE, i8052_xram.data());
		ds5002fp->space(AS_PROGRAM).install_ram_generic(0, 0xffff, 0, read_or_write::READWRITE, ds5002fp_program.data());
		ds5002fp->space(AS_IO).install_ram_generic(0, 0x1ffff, 0, read_or_write::READWRITE, ds5002fp_xram.data());
	}
};

void fill_repeated(std::vector<u8> &into, const std::uint8_t *data, std::size_t size)
{
	for (std::size_t i = 0; i < into.size(); i++)
		into[i] = data[i % size];
}

template <class Cpu>
void run_slices(Cpu &cpu, bool ds5002fp)
{
	for (int slice = 0; slice < SLICES; slice++)
	{
		cpu.run(SLICE_CYCLES);
		const u8 lines = s_feed.next();
		cpu.set_input(MCS51_INT0_LINE, lines & 0x01);
		cpu.set_input(MCS51_INT1_LINE, (lines >> 1) & 1);
		cpu.set_input(MCS51_T0_LINE, (lines >> 2) & 1);
		cpu.set_input(MCS51_T1_LINE, (lines >> 3) & 1);
		cpu.set_input(MCS51_RX_LINE, (lines >> 4) & 1);
		if (ds5002fp)
			cpu.set_input(DS5002FP_PFI_LINE, (lines >> 5) & 1);
		else
		{
			cpu.set_input(MCS51_T2_LINE, (lines >> 5) & 1);
			cpu.set_input(MCS51_T2EX_LINE, (lines >> 6) & 1);
		}
	}
}

} // anonymous namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
	vexo_fuzz::silence_diagnostics();
	static mcs51_fixture fixture;
	if (size < HEADER)
		return 0;
	const u8 flags = data[0];
	const std::uint8_t *const program = data + HEADER;
	const std::size_t program_size = std::min(size - HEADER, PROGRAM_MAX);

	std::memset(fixture.rom, 0, PROGRAM_MAX);
	std::memcpy(fixture.rom, program, program_size);
	std::fill(fixture.ds5002fp_program.begin(), fixture.ds5002fp_program.end(), 0);
	std::memcpy(fixture.ds5002fp_program.data(), program, program_size);
	fill_repeated(fixture.i8052_xram, data, size);
	fill_repeated(fixture.ds5002fp_xram, data, size);
	// RAM and the SFR share start the same for every input; the DS5002FP keeps
	// MCON, RPCTL and CRCR in the lower half and takes them at reset
	std::memset(fixture.i8052->ram_share(), 0, fixture.i8052->ram_size());
	std::memset(fixture.i8052->sfr_share(), 0, 0x100);
	std::memset(fixture.ds5002fp->ram_share(), 0, fixture.ds5002fp->ram_size());
	std::memset(fixture.ds5002fp->sfr_share(), 0, 0x100);
	fixture.ds5002fp->sfr_share()[0x46] = data[1];
	fixture.ds5002fp->sfr_share()[0x58] = data[2];
	fixture.ds5002fp->sfr_share()[0x41] = data[3];
	emu_test::machine_access::reset(fixture.machine);

	s_feed = input_feed{ data, size, 0 };
	if (!(flags & 0x01))
		run_slices(*fixture.i8052, false);
	s_feed.at = 0;
	if (!(flags & 0x02))
		run_slices(*fixture.ds5002fp, true);
	return 0;
}

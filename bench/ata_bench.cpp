// The IDE hard disk's data path against the disk it reads, in the same run:
// READ MULTIPLE and READ SECTORS through the bus's CS0 window with two
// drives answering every word, and bus-master DMA into RAM, against
// hard_disk_read of the same sectors into a buffer.
#include "bench_allocations.h"

#include "bus/ata/ataintf.h"
#include "bus/ata/idehd.h"
#include "machine/idectrl.h"

#include "device/dimemory.h"
#include "device/driver.h"
#include "device/gamedrv.h"
#include "device/mconfig.h"
#include "machine/emuopts.h"
#include "machine/machine.h"
#include "machine/main.h"
#include "machine/schedule.h"
#include "memory/addrmap.h"

#include "../tests/emu/machine_access.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

namespace {

// A multiple of SECTORS_PER_PASS, so the walking address wraps exactly after 1024 passes and no
// pass runs off the end of the disk.
constexpr u32 DISK_SECTORS = 16384;
constexpr u32 SECTORS_PER_PASS = 16;

// an 8 MiB raw disk of patterned sectors, made once per run
const std::string &disk_path()
{
	// The lambda runs on the first call only; later systems load the file already written.
	// Truncation replaces whatever an earlier run left under that name.
	static const std::string path = [] {
		std::string const name = std::string(std::getenv("TMPDIR") ? std::getenv("TMPDIR") : "/tmp") + "/vexo_ata_bench.img";
		std::ofstream out(name, std::ios::binary | std::ios::trunc);
		std::vector<char> sector(512);
		for (u32 s = 0; s < DISK_SECTORS; s++)
		{
			// Each sector starts 31 further on than the last, modulo 256: sector 1 begins with 31,
			// sector 2 with 62.
			for (u32 i = 0; i < 512; i++)
				sector[i] = char(s * 31 + i);
			out.write(sector.data(), sector.size());
		}
		return name;
	}();
	return path;
}

class ata_bench_driver : public driver_device
{
public:
	using driver_device::driver_device;

	void ram_map(address_map &map) { map(0x00000, 0x1ffff).ram(); }

protected:
	void device_add_mconfig(machine_config &config) override
	{
		auto &ata = config.device_add<ata_interface_device>("ata", ATA_INTERFACE, 0);
		auto &ide = config.device_add<bus_master_ide_controller_device>("ide", BUS_MASTER_IDE_CONTROLLER, 0);
		// Space 0 of the RAM device is where the engine fetches its descriptor and stores the
		// data, so the index must match the one in memory_space_config.
		ide.set_bus_master_space(":ram", 0);
		config.device_add("ram", ATA_BENCH_RAM_record, 0);
		// Both controllers get a drive in each of their two slots. Only drive 0 of each is given a
		// disk later, but drive 1 is still on the bus for every access.
		for (abstract_ata_interface_device *const bus : { static_cast<abstract_ata_interface_device *>(&ata), static_cast<abstract_ata_interface_device *>(&ide) })
			for (int i = 0; i < 2; i++)
			{
				bus->slot(i).option_reset();
				ata_devices(bus->slot(i));
				bus->slot(i).set_default_option("hdd");
			}
	}

public:
	// Declared here because device_add_mconfig needs it before the RAM class exists; the
	// definition has to follow that class.
	static emu::detail::device_type_impl_base ATA_BENCH_RAM_record;
};

// 128 KiB of little-endian 32-bit RAM for the DMA run: the descriptor sits at 0x1000 and the data
// lands at 0x2000-0x3fff.
class ata_bench_ram_device : public device_t, public device_memory_interface
{
public:
	ata_bench_ram_device(const machine_config &mconfig, const char *tag, device_t *owner, u32 clock)
		: device_t(mconfig, ata_bench_driver::ATA_BENCH_RAM_record, tag, owner, clock)
		, device_memory_interface(mconfig, *this)
		, m_config("ram", ENDIANNESS_LITTLE, 32, 32, 0, address_map_constructor([] (address_map &map) { map(0x00000, 0x1ffff).ram(); }, "ram"))
	{
	}

protected:
	void device_start() override { }
	space_config_vector memory_space_config() const override { return space_config_vector{ std::make_pair(0, &m_config) }; }

private:
	// The space list hands out a pointer to this, so it has to live as long as the device.
	address_space_config m_config;
};

emu::detail::device_type_impl_base ata_bench_driver::ATA_BENCH_RAM_record{
		emu::detail::device_tag_struct<ata_bench_ram_device>{}, "ata_bench_ram", "ATA bench RAM", __FILE__ };

DEFINE_DRIVER_TYPE(ATA_BENCH_DRIVER, ata_bench_driver, "benchata", "Benchmark ATA")

struct ata_system
{
	ata_system()
	{
		emu_test::machine_access::start(machine);
		emu_test::machine_access::set_phase(machine, machine_phase::RUNNING);
		// The disks go in before the reset, so the drives come out of it with their media present.
		image("ata:0:hdd:image").load(disk_path());
		image("ide:0:hdd:image").load(disk_path());
		emu_test::machine_access::reset(machine);
		// Ten emulated milliseconds pass here, so that work the reset schedules within them is
		// over before the first command and stays out of the timing.
		while (machine.time() < attotime::from_msec(10))
			machine.scheduler().timeslice();
		space = &machine.dummy_space();
		ram = &config.root_device().subdevice<ata_bench_ram_device>("ram")->space(0);
		m_ata = config.root_device().subdevice<ata_interface_device>("ata");
		m_ide = config.root_device().subdevice<bus_master_ide_controller_device>("ide");
	}
	~ata_system() { emu_test::machine_access::stop(machine); }

	// Called from the initializer of config, so throttling is already off when the machine is
	// built; with it on, slices could be held back to real time.
	static emu_options &unthrottled(emu_options &options)
	{
		options.set_value(OPTION_THROTTLE, "0", 150);
		return options;
	}

	harddisk_image_device &image(const char *tag) { return *config.root_device().subdevice<harddisk_image_device>(tag); }
	// looked up once: a lookup by tag per word would be measured with the bus
	ata_interface_device &ata() { return *m_ata; }
	bus_master_ide_controller_device &ide() { return *m_ide; }

	// Loads the address and count for drive 0 but starts nothing: the caller writes the command to
	// register 7 afterwards. LBA 0x1230 goes out as 30h, 12h, 00h. The E0h selects LBA mode and
	// leaves address bits 24-27 zero, so the LBA must stay below 2^24.
	void task_file(u32 lba, u32 count)
	{
		ata().cs0_w(*space, 2, count);
		ata().cs0_w(*space, 3, lba & 0xff);
		ata().cs0_w(*space, 4, (lba >> 8) & 0xff);
		ata().cs0_w(*space, 5, (lba >> 16) & 0xff);
		ata().cs0_w(*space, 6, 0xe0);
	}
	// runs slices until the drive opens its data port or is done
	bool wait_drq()
	{
		for (int i = 0; i < 1000; i++)
		{
			// This is the alternate status, which unlike register 7 can be polled without
			// acknowledging the drive's interrupt.
			u16 const status = ata().cs1_r(*space, 6);
			// The data request bit counts only once busy is clear. Not busy and no request means
			// the command ended without data, which returns false, as does running out of slices.
			if (!(status & 0x80))
				return (status & 0x08) != 0;
			machine.scheduler().timeslice();
			timeslices++;
		}
		return false;
	}

	// Members are built in this order and each uses the ones above it: the manager and config need
	// the options, the machine needs both.
	game_driver driver{ ATA_BENCH_DRIVER_device_type_record, "0", "", "", nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, machine_flags::NONE, "benchata" };
	emu_options options;
	emu_test::null_osd osd;
	machine_manager manager{ options, osd };
	machine_config config{ driver, unthrottled(options) };
	running_machine machine{ config, manager };
	address_space *space = nullptr;
	address_space *ram = nullptr;
	u64 timeslices = 0;
	ata_interface_device *m_ata = nullptr;
	bus_master_ide_controller_device *m_ide = nullptr;
};

using vexo_bench::check_no_allocations;

// sixteen sectors a pass, walking the disk; items are sectors, bytes the data read
void read_through_cs0(benchmark::State &state, u8 command)
{
	ata_system system;
	// READ MULTIPLE needs a block size set first by command C6h. Sixteen sectors a block makes the
	// whole pass one data request.
	if (command == 0xc4)
	{
		system.ata().cs0_w(*system.space, 2, SECTORS_PER_PASS);
		system.ata().cs0_w(*system.space, 7, 0xc6);
		system.ata().cs0_r(*system.space, 7);
	}
	u32 lba = 0;
	u32 sum = 0;
	bool failed = false;
	u64 const before = vexo_bench::allocations();
	system.timeslices = 0;
	for (auto _ : state)
	{
		system.task_file(lba, SECTORS_PER_PASS);
		system.ata().cs0_w(*system.space, 7, command);
		for (u32 s = 0; s < SECTORS_PER_PASS; s++)
		{
			// READ MULTIPLE waits once a pass, READ SECTORS before each of its sixteen sectors. A
			// failed wait is only noted, and reported after the loop.
			if ((command != 0xc4 || s == 0) && !system.wait_drq())
				failed = true;
			// Reading the status register acknowledges the interrupt raised for the data.
			system.ata().cs0_r(*system.space, 7);
			for (int w = 0; w < 256; w++)
				sum += system.ata().cs0_r(*system.space, 0, 0xffff);
		}
		lba = (lba + SECTORS_PER_PASS) % DISK_SECTORS;
	}
	check_no_allocations(state, before);
	benchmark::DoNotOptimize(sum);
	// The lower bound of 1 avoids a division by zero if no iteration ran.
	state.counters["timeslices_per_pass"] = double(system.timeslices) / double(std::max<s64>(state.iterations(), 1));
	if (failed)
		state.SkipWithError("the drive did not open its data port");
	state.SetItemsProcessed(state.iterations() * SECTORS_PER_PASS);
	state.SetBytesProcessed(state.iterations() * SECTORS_PER_PASS * 512);
}

void BM_AtaReadMultipleThroughCs0(benchmark::State &state) { read_through_cs0(state, 0xc4); }
BENCHMARK(BM_AtaReadMultipleThroughCs0);

void BM_AtaReadSectorsThroughCs0(benchmark::State &state) { read_through_cs0(state, 0x20); }
BENCHMARK(BM_AtaReadSectorsThroughCs0);

// the bus-master engine moving sixteen sectors into RAM by one PRD entry
void BM_AtaBusMasterDma(benchmark::State &state)
{
	ata_system system;
	auto &ide = system.ide();
	system.ram->write_dword(0x1000, 0x2000);
	// Bit 31 marks the last entry and the low half is the byte count: 16 * 512 gives 0x80002000.
	system.ram->write_dword(0x1004, 0x80000000 | (SECTORS_PER_PASS * 512));
	ide.bmdma_w(*system.space, 1, 0x1000);
	u32 lba = 0;
	bool failed = false;
	for (auto _ : state)
	{
		// one register per byte lane
		ide.write_cs0(0, SECTORS_PER_PASS << 16, 0x00ff0000);
		// Register 3 is the top lane of the first dword, and the shift drops all but the low LBA
		// byte: 0x1230 becomes 0x30000000.
		ide.write_cs0(0, lba << 24, 0xff000000);
		ide.write_cs0(1, (lba >> 8) & 0xff, 0x000000ff);
		ide.write_cs0(1, ((lba >> 16) & 0xff) << 8, 0x0000ff00);
		ide.write_cs0(1, 0x00e00000, 0x00ff0000);
		// Sets the direction, disk to memory, with the engine still stopped; the start bit follows
		// once the drive has its READ DMA command.
		ide.bmdma_w(*system.space, 0, 0x00000008, 0x000000ff);
		ide.write_cs0(1, 0xc8000000, 0xff000000);
		ide.bmdma_w(*system.space, 0, 0x00000009, 0x000000ff);
		// Bit 16 is the active flag of the status byte. The bound keeps a stuck transfer from
		// hanging the run.
		for (int i = 0; i < 100000 && (ide.bmdma_r(*system.space, 0) & 0x00010000); i++)
			system.machine.scheduler().timeslice();
		failed |= (ide.bmdma_r(*system.space, 0) & 0x00010000) != 0;
		ide.read_cs0(1, 0xff000000);
		// Byte 0 clears the start bit; the 1 in bit 2 of the status byte clears the interrupt
		// flag, leaving the engine ready for the next pass.
		ide.bmdma_w(*system.space, 0, 0x00040000, 0x00ff00ff);
		lba = (lba + SECTORS_PER_PASS) % DISK_SECTORS;
	}
	if (failed)
		state.SkipWithError("the transfer did not end");
	state.SetItemsProcessed(state.iterations() * SECTORS_PER_PASS);
	state.SetBytesProcessed(state.iterations() * SECTORS_PER_PASS * 512);
}
BENCHMARK(BM_AtaBusMasterDma);

// the same sectors straight from the disk into a buffer
void BM_AtaBaselineHardDiskRead(benchmark::State &state)
{
	ata_system system;
	hard_disk_file *const disk = system.image("ata:0:hdd:image").get_hard_disk_file();
	std::vector<u8> buffer(SECTORS_PER_PASS * 512);
	u32 lba = 0;
	u32 sum = 0;
	for (auto _ : state)
	{
		for (u32 s = 0; s < SECTORS_PER_PASS; s++)
			hard_disk_read(disk, lba + s, &buffer[s * 512]);
		// Adds the data as little-endian words, as the CS0 loop does, so both pay for using what
		// they read: bytes 00h, 01h add 0100h.
		for (std::size_t i = 0; i < buffer.size(); i += 2)
			sum += buffer[i] | (buffer[i + 1] << 8);
		lba = (lba + SECTORS_PER_PASS) % DISK_SECTORS;
	}
	benchmark::DoNotOptimize(sum);
	state.SetItemsProcessed(state.iterations() * SECTORS_PER_PASS);
	state.SetBytesProcessed(state.iterations() * SECTORS_PER_PASS * 512);
}
BENCHMARK(BM_AtaBaselineHardDiskRead);

} // anonymous namespace

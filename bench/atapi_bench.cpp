// The ATAPI CD-ROM drive's data path against the disc it reads, in the same
// run: READ(10) of 32 blocks a packet through the packet layer (the host's
// limit of 0 gives chunks of F800h bytes, so 30 blocks and then 2), every
// data word through the bus's cs0_r, from a plain ISO and from the same
// sectors as an uncompressed compressed-hunk image, against cdrom_read_data
// of the same sectors into a buffer.
//
// Closing note, measured on this code (Release, five repetitions, a shared
// host of 15 cores at a load average of about 10 to 13), 32 blocks (64 KiB)
// a pass:
//   ISO  94-96 us a pass through cs0_r (about 670 MB/s) against 36-38 us by
//        cdrom_read_data (1.7 GB/s): 2.5-2.7x
//   CHD  77-86 us (about 790 MB/s) against 19-25 us (3.2 GB/s): 3.4-4.4x
//        over three runs, each run's range within 3.4-4.4x
// ISO meets 4x; CHD is at it, not reliably under. Measured again on this
// code in three runs of five repetitions, at a load average of 6 to 16:
// ISO 102-140 us against 39-59 us (2.4-2.6x), CHD 90-124 us against 26-40 us
// (3.1-3.5x), under 4x in each. No allocation in any measured loop.
// The drive keeps its data port's state (closed, bytes or words) as one
// value, so a word tests that and the chunk's bound, and its buffer offset
// is 32 bits wide, which the host forwards from one word's
// store to the next word's load faster than a 16-bit one; whole sectors are
// read straight into the transfer buffer. A word now costs about 1.9 ns, the
// same for both discs; what is left is that store and reload of the offset,
// one word after another, which this loop's byte stores also make the
// compiler reload its pointers around. CHD's ratio is the larger because its
// baseline is half the ISO's (a read of four frames a hunk against one a
// sector), not because its words cost more. Before the 32-bit offset and the
// direct sector reads: ISO 123-154 us against 38-41 us, CHD 107-108 us
// against 21-22 us (4.8-5.1x); before the cached port state: ISO 137-139 us
// (3.6x), CHD 123-135 us (5.7-6.1x); before the inline path: ISO 211 us, CHD
// 200 us.
#include "bench_allocations.h"

#include "bus/ata/ataintf.h"
#include "bus/ata/atapicdr.h"

#include "cdrom.h"
#include "chd.h"
#include "device/driver.h"
#include "device/gamedrv.h"
#include "device/mconfig.h"
#include "machine/emuopts.h"
#include "machine/machine.h"
#include "machine/main.h"
#include "machine/schedule.h"

#include "../tests/devices/bus/ata/cd_test_images.h"
#include "../tests/emu/machine_access.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

namespace {

constexpr u32 DISC_BLOCKS = 4096;
constexpr u32 BLOCKS_PER_PACKET = 32;
constexpr u32 BLOCK_BYTES = 2048;

std::string scratch(const char *name)
{
	return std::string(std::getenv("TMPDIR") ? std::getenv("TMPDIR") : "/tmp") + "/" + name;
}

// 8 MiB of patterned 2048-byte sectors: the ISO, a plain image by its extension
const std::vector<u8> &disc_bytes()
{
	static const std::vector<u8> bytes = [] {
		std::vector<u8> data(size_t(DISC_BLOCKS) * BLOCK_BYTES);
		for (size_t i = 0; i < data.size(); i++)
			data[i] = u8((i / BLOCK_BYTES) * 31 + i);
		return data;
	}();
	return bytes;
}

const std::string &iso_path()
{
	static const std::string path = [] {
		std::string const name = scratch("vexo_atapi_bench.iso");
		std::ofstream(name, std::ios::binary | std::ios::trunc).write(reinterpret_cast<const char *>(disc_bytes().data()), std::streamsize(disc_bytes().size()));
		return name;
	}();
	return path;
}

// the same sectors as one mode-1 track of whole frames, no compression
const std::string &chd_path()
{
	static const std::string path = [] {
		std::string const name = scratch("vexo_atapi_bench.chd");
		if (vexo_test::write_mode1_chd(disc_bytes(), name).empty())
			return std::string();
		return name;
	}();
	return path;
}

class atapi_bench_driver : public driver_device
{
public:
	using driver_device::driver_device;

protected:
	void device_add_mconfig(machine_config &config) override
	{
		auto &ata = config.device_add<ata_interface_device>("ata", ATA_INTERFACE, 0);
		for (int i = 0; i < 2; i++)
		{
			ata.slot(i).option_reset();
			ata_devices(ata.slot(i));
		}
		ata.slot(0).set_default_option("cdrom");
		ata.slot(1).set_default_option(nullptr);
	}
};

DEFINE_DRIVER_TYPE(ATAPI_BENCH_DRIVER, atapi_bench_driver, "benchatapi", "Benchmark ATAPI")

struct atapi_system
{
	explicit atapi_system(const std::string &disc)
	{
		emu_test::machine_access::start(machine);
		emu_test::machine_access::set_phase(machine, machine_phase::RUNNING);
		drive = config.root_device().subdevice<atapi_cdrom_device>("ata:0:cdrom");
		ata = config.root_device().subdevice<ata_interface_device>("ata");
		space = &machine.dummy_space();
		loaded = !disc.empty() && drive->image().load(disc) == image_init_result::PASS;
		emu_test::machine_access::reset(machine);
		while (machine.time() < attotime::from_msec(10))
			machine.scheduler().timeslice();
		// the reset reported as a disc change, taken once
		u8 sense[18];
		loaded = loaded && packet({ 0x03, 0, 0, 0, 18 }, sense, sizeof(sense)) == sizeof(sense);
	}
	~atapi_system() { emu_test::machine_access::stop(machine); }

	static emu_options &unthrottled(emu_options &options)
	{
		options.set_value(OPTION_THROTTLE, "0", 150);
		return options;
	}

	// one packet with no byte-count limit; its data-in words land in `out`,
	// and the count of bytes moved comes back (-1 when the command failed)
	int packet(std::initializer_list<u8> block, u8 *out, size_t capacity)
	{
		u8 cdb[12]{};
		std::copy(block.begin(), block.end(), cdb);
		ata->cs0_w(*space, 4, 0);
		ata->cs0_w(*space, 5, 0);
		ata->cs0_w(*space, 7, 0xa0);
		for (int i = 0; i < 12; i += 2)
			ata->cs0_w(*space, 0, u16(cdb[i] | (cdb[i + 1] << 8)), 0xffff);
		size_t moved = 0;
		while ((ata->cs0_r(*space, 2) & 3) == 2)
		{
			u32 const bytes = ata->cs0_r(*space, 4) | (ata->cs0_r(*space, 5) << 8);
			for (u32 i = 0; i < bytes; i += 2)
			{
				u16 const word = ata->cs0_r(*space, 0, 0xffff);
				if (moved + 1 < capacity)
				{
					out[moved] = u8(word);
					out[moved + 1] = u8(word >> 8);
				}
				moved += 2;
			}
		}
		return (ata->cs0_r(*space, 7) & 0x01) ? -1 : int(moved);
	}

	game_driver driver{ ATAPI_BENCH_DRIVER_device_type_record, "0", "", "", nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, machine_flags::NONE, "benchatapi" };
	emu_options options;
	emu_test::null_osd osd;
	machine_manager manager{ options, osd };
	machine_config config{ driver, unthrottled(options) };
	running_machine machine{ config, manager };
	atapi_cdrom_device *drive = nullptr;
	ata_interface_device *ata = nullptr;
	address_space *space = nullptr;
	bool loaded = false;
};

using vexo_bench::check_no_allocations;

u32 sum_words(const std::vector<u8> &buffer)
{
	u32 sum = 0;
	for (size_t i = 0; i < buffer.size(); i += 2)
		sum += buffer[i] | (buffer[i + 1] << 8);
	return sum;
}

// `pass` fills the buffer with the 32 blocks at an address, false on failure;
// the passes walk the disc, and the last one is checked against it
template <typename Pass>
void measure_passes(benchmark::State &state, std::vector<u8> &buffer, Pass pass, const char *failure)
{
	u32 lba = 0;
	u32 sum = 0;
	bool failed = false;
	u64 const before = vexo_bench::allocations();
	for (auto _ : state)
	{
		failed |= !pass(lba);
		sum += sum_words(buffer);
		lba = (lba + BLOCKS_PER_PACKET) % DISC_BLOCKS;
	}
	check_no_allocations(state, before);
	benchmark::DoNotOptimize(sum);
	u32 const last = (lba + DISC_BLOCKS - BLOCKS_PER_PACKET) % DISC_BLOCKS;
	if (failed || !std::equal(buffer.begin(), buffer.end(), disc_bytes().begin() + size_t(last) * BLOCK_BYTES))
		state.SkipWithError(failure);
	state.SetItemsProcessed(state.iterations() * BLOCKS_PER_PACKET);
	state.SetBytesProcessed(state.iterations() * BLOCKS_PER_PACKET * BLOCK_BYTES);
}

void read10_through_cs0(benchmark::State &state, const std::string &disc)
{
	atapi_system system(disc);
	if (!system.loaded)
	{
		state.SkipWithError("the disc did not load");
		return;
	}
	std::vector<u8> buffer(BLOCKS_PER_PACKET * BLOCK_BYTES);
	measure_passes(state, buffer, [&] (u32 lba) {
		int const moved = system.packet({ 0x28, 0, u8(lba >> 24), u8(lba >> 16), u8(lba >> 8), u8(lba), 0, 0, u8(BLOCKS_PER_PACKET) }, buffer.data(), buffer.size());
		return moved == int(buffer.size());
	}, "READ(10) did not deliver the disc's sectors");
}

void BM_AtapiRead10FromIsoThroughCs0(benchmark::State &state) { read10_through_cs0(state, iso_path()); }
BENCHMARK(BM_AtapiRead10FromIsoThroughCs0);

void BM_AtapiRead10FromChdThroughCs0(benchmark::State &state) { read10_through_cs0(state, chd_path()); }
BENCHMARK(BM_AtapiRead10FromChdThroughCs0);

// the same sectors straight from the drive's view into a buffer
void baseline_read_data(benchmark::State &state, const std::string &disc)
{
	atapi_system system(disc);
	cdrom_file *const file = system.loaded ? system.drive->image().current_cdrom() : nullptr;
	if (!file)
	{
		state.SkipWithError("the disc did not load");
		return;
	}
	std::vector<u8> buffer(BLOCKS_PER_PACKET * BLOCK_BYTES);
	measure_passes(state, buffer, [&] (u32 lba) {
		bool read = true;
		for (u32 b = 0; b < BLOCKS_PER_PACKET; b++)
			read &= cdrom_read_data(file, lba + b, &buffer[b * BLOCK_BYTES], CD_TRACK_MODE1) != 0;
		return read;
	}, "cdrom_read_data did not deliver the disc's sectors");
}

void BM_AtapiBaselineReadDataFromIso(benchmark::State &state) { baseline_read_data(state, iso_path()); }
BENCHMARK(BM_AtapiBaselineReadDataFromIso);

void BM_AtapiBaselineReadDataFromChd(benchmark::State &state) { baseline_read_data(state, chd_path()); }
BENCHMARK(BM_AtapiBaselineReadDataFromChd);

} // anonymous namespace

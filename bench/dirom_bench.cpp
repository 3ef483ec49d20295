// A sample fetch through the ROM interface: read_byte through the reader
// bound at start, over a stand-in cache that reads a flat array.
#include "device/dirom.h"
#include "device/driver.h"
#include "device/gamedrv.h"
#include "device/mconfig.h"
#include "machine/emuopts.h"
#include "machine/machine.h"
#include "machine/main.h"

#include "../tests/emu/machine_access.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace {

// what a cache of an 8-bit space does for one byte: a masked array read
struct flat_cache
{
	// 0x40000 bytes is the full 18-bit address space given to device_rom_interface; the size, the
	// 18 and the 0x3ffff masks have to change together.
	std::vector<u8> data = std::vector<u8>(0x40000);

	// Static and taking the cache as a const void pointer, so its address fits the plain function
	// pointer that a reader pairs with the object.
	template <typename T>
	static T read(const void *cache, offs_t address)
	{
		flat_cache const &self = *static_cast<const flat_cache *>(cache);
		return T(self.data[address & 0x3ffff]);
	}
};

DECLARE_DEVICE_TYPE(BENCH_ROM, bench_rom_device)

class bench_rom_device : public device_t, public device_rom_interface
{
public:
	bench_rom_device(const machine_config &mconfig, const char *tag, device_t *owner, u32 clock)
		: device_t(mconfig, BENCH_ROM, tag, owner, clock)
		, device_rom_interface(mconfig, *this, 18)
	{
		// Values repeat every 256 bytes: i = 37 gives 259, stored as 3.
		for (std::size_t i = 0; i < m_cache.data.size(); ++i)
			m_cache.data[i] = u8(i * 7);
	}

protected:
	void device_start() override { }
	void rom_bank_updated() override { }

	// The readers point into m_cache, so they are good only while this device lives. The arguments
	// are ignored because one flat array answers every request.
	readers rom_cache_readers(int, int, endianness_t) override
	{
		return readers{
			reader<u8>(&flat_cache::read<u8>, &m_cache),
			reader<u16>(&flat_cache::read<u16>, &m_cache),
			reader<u32>(&flat_cache::read<u32>, &m_cache),
			reader<u64>(&flat_cache::read<u64>, &m_cache) };
	}

private:
	flat_cache m_cache;
};

DEFINE_DEVICE_TYPE(BENCH_ROM, bench_rom_device, "bench_rom", "Benchmark ROM Device")

class bench_rom_driver : public driver_device
{
public:
	using driver_device::driver_device;

protected:
	void device_add_mconfig(machine_config &config) override { config.device_add("rom", BENCH_ROM, 0); }
};

DEFINE_DRIVER_TYPE(BENCH_ROM_DRIVER, bench_rom_driver, "benchrom", "Benchmark ROM System")

struct bench_rom_system
{
	bench_rom_system()
	{
		// The region carries the device's own tag and is allocated before start, which binds the
		// reader. The bytes timed below still come from m_cache.
		machine.memory().region_alloc(":rom", 0x100000, 1, ENDIANNESS_LITTLE);
		emu_test::machine_access::start(machine);
	}

	game_driver driver{ BENCH_ROM_DRIVER_device_type_record, "0", "", "", nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, machine_flags::NONE, "benchrom" };
	emu_options options;
	emu_test::null_osd osd;
	machine_manager manager{ options, osd };
	machine_config config{ driver, options };
	running_machine machine{ config, manager };
};

void BM_RomReadByte(benchmark::State &state)
{
	bench_rom_system system;
	bench_rom_device const &rom = *system.config.root_device().subdevice<bench_rom_device>("rom");
	offs_t address = 0;
	for (auto _ : state)
	{
		u32 sum = 0;
		for (int i = 0; i < 4096; ++i)
		{
			sum += rom.read_byte(address);
			// The stride is odd, so it shares no factor with 0x40000 and the walk touches every
			// address before repeating: 262144 / 4096 = 64 iterations a round. address outlives
			// the iteration, so the walk carries on.
			address = (address + 0x101) & 0x3ffff;
		}
		benchmark::DoNotOptimize(sum);
	}
	state.SetItemsProcessed(state.iterations() * 4096);
}
BENCHMARK(BM_RomReadByte);

} // anonymous namespace

// Memory accesses through a started 32-bit little-endian space: RAM through
// the space, the accessor table and an access cache beside a raw array with
// the same address pattern, narrow devices, unaligned reads, a bank, taps and
// unmapped reads; and the start of a ZN-shaped machine, timed and measured.
#include "device/dimemory.h"
#include "device/driver.h"
#include "device/gamedrv.h"
#include "device/mconfig.h"
#include "machine/emuopts.h"
#include "machine/machine.h"
#include "machine/main.h"
#include "memory/addrmap.h"
#include "memory/emumem.h"

#include "../tests/emu/machine_access.h"

#include <benchmark/benchmark.h>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <cstring>
#include <memory>
#include <random>
#include <vector>

namespace {
namespace memory_bench {

// Times single accesses to an emulated address space and, separately, the set-up of a larger map.
// The 32-bit benchmarks share one machine, built by the first that asks for it; each fetches what
// it needs before the timed part and hands a small lambda to read_loop or write_loop, which make
// the addresses and count the accesses. The write benchmarks change the same RAM and raw array
// that the read benchmarks use, which is acceptable because no value is checked. BM_ZnInitialize
// uses none of that: it forks, and the child builds its own machine and returns its figures
// through a pipe.
constexpr offs_t RAM_BYTES = 0x400000;
// 0x3ffffc keeps an address inside the RAM and clears its two low bits: 0x401236 becomes 0x001234.
constexpr offs_t RAM_MASK = RAM_BYTES - 4;
// Accesses per benchmark iteration and also the length of the random pattern, so a random run
// repeats the same 4,096 addresses in every iteration.
constexpr int BATCH = 4096;

constexpr offs_t NARROW_ONE_LANE = 0x10000000;
constexpr offs_t NARROW_ALL_LANES = 0x10010000;
constexpr offs_t BANK_BASE = 0x20000000;
constexpr offs_t ONE_TAP_BASE = 0x30000000;
constexpr offs_t TWO_TAPS_BASE = 0x30010000;
constexpr offs_t UNMAPPED_BASE = 0x40000000;
// Cuts a pattern address made for the 4 MB RAM down to a dword offset in one window: 0x123458
// becomes 0x3458.
constexpr offs_t WINDOW_MASK = 0xfffc;          // 64 KB windows of the ranges above

DECLARE_DEVICE_TYPE(MEMBENCH_CPU, membench_cpu_device)

class membench_cpu_device : public device_t, public device_memory_interface
{
public:
	membench_cpu_device(const machine_config &mconfig, const char *tag, device_t *owner, u32 clock)
		: device_t(mconfig, MEMBENCH_CPU, tag, owner, clock)
		, device_memory_interface(mconfig, *this)
		, m_program_config("program", ENDIANNESS_LITTLE, 32, 32, 0, address_map_constructor(&membench_cpu_device::map, "membench_cpu_device::map", this))
	{
	}

	// The mask keeps the index inside the 64 KB array whatever offset the map hands in.
	u8 narrow_r(offs_t offset) { return m_narrow[offset & 0xffff]; }
	void narrow_w(offs_t offset, u8 data) { m_narrow[offset & 0xffff] = data; }

protected:
	space_config_vector memory_space_config() const override { return { { AS_PROGRAM, &m_program_config } }; }
	void device_start() override { }

private:
	// Each range stands for one kind of access to be timed. UNMAPPED_BASE is deliberately absent
	// here: adding a range over it would change what BM_UnmappedRead32 measures.
	void map(address_map &map)
	{
		map(0x00000000, RAM_BYTES - 1).ram();
		// The unit mask puts the device on the low byte lane only, so a dword read needs one
		// handler call. The next range has no mask and needs four calls for the same dword.
		map(NARROW_ONE_LANE, NARROW_ONE_LANE + 0xffff).r(FUNC(membench_cpu_device::narrow_r)).w(FUNC(membench_cpu_device::narrow_w)).umask32(0x000000ff);
		map(NARROW_ALL_LANES, NARROW_ALL_LANES + 0xffff).r(FUNC(membench_cpu_device::narrow_r)).w(FUNC(membench_cpu_device::narrow_w));
		// Only names the bank. Its memory and the selected entry come from membench_system, which
		// must set them before the first read here.
		map(BANK_BASE, BANK_BASE + 0xffff).bankr("bank");
		// Plain RAM in this range and the next; the taps are laid over them once the space exists.
		map(ONE_TAP_BASE, ONE_TAP_BASE + 0xffff).ram();
		map(TWO_TAPS_BASE, TWO_TAPS_BASE + 0xffff).ram();
	}

	address_space_config m_program_config;
	// Shared by both narrow ranges, so a write through one can be seen through the other.
	std::array<u8, 0x10000> m_narrow{};
};

DEFINE_DEVICE_TYPE(MEMBENCH_CPU, membench_cpu_device, "membench_cpu", "Memory Benchmark CPU")

class membench_driver : public driver_device
{
public:
	using driver_device::driver_device;

protected:
	void device_add_mconfig(machine_config &config) override { config.device_add("maincpu", MEMBENCH_CPU, 0); }
};

DEFINE_DRIVER_TYPE(MEMBENCH_DRIVER, membench_driver, "membench", "Memory Benchmark System")

// one started machine for every benchmark of the 32-bit space
struct membench_system
{
	// The order matters: the region exists before the start, while the space, its accessors, the
	// bank and the taps can only be reached after it.
	membench_system()
	{
		// Room for two bank entries of 64 KB each.
		machine.memory().region_alloc(":bankdata", 0x20000, 4, ENDIANNESS_LITTLE);
		emu_test::machine_access::start(machine);
		membench_cpu_device &cpu = *config.root_device().subdevice<membench_cpu_device>("maincpu");
		space = &cpu.space(AS_PROGRAM);
		// The accessor table and the cache are taken before the bank and taps are set up. The
		// benchmarks use both only on the RAM at address 0, which those later steps leave alone.
		space->accessors(accessors);
		cache.reset(space->cache<2, 0, ENDIANNESS_LITTLE>());

		memory_bank &bank = *cpu.membank("bank");
		// Entry n starts at base + n * 0x10000, so selecting entry 1 below makes bank reads come
		// from the second half of the region.
		bank.configure_entries(0, 2, machine.memory().region_find(":bankdata")->base(), 0x10000);
		bank.set_entry(1);

		// Adds one to the value on its way to the reader and leaves the RAM as it is. Under one
		// tap a stored 5 reads as 6, under two taps as 7.
		memory_tap_function<u32> const tap = [] (offs_t, u32 &data, u32) { data += 1; };
		space->install_read_tap(ONE_TAP_BASE, ONE_TAP_BASE + 0xffff, 0, "one", tap);
		space->install_read_tap(TWO_TAPS_BASE, TWO_TAPS_BASE + 0xffff, 0, "first", tap);
		space->install_read_tap(TWO_TAPS_BASE, TWO_TAPS_BASE + 0xffff, 0, "second", tap);

		raw.resize(RAM_BYTES / 4);
		// A fixed seed gives the same addresses in every run, so results can be compared.
		std::mt19937 random(12345);
		for (int i = 0; i < BATCH; ++i)
			pattern[i] = offs_t(random()) & RAM_MASK;
		// Fills the space's RAM and the raw array with equal values and touches both before any
		// timing. The product wraps at 32 bits: address 4 gives 0x78dde6c4.
		for (offs_t a = 0; a < RAM_BYTES; a += 4)
		{
			space->write_dword(a, a * 2654435761U);
			raw[a / 4] = a * 2654435761U;
		}
	}

	// Built on the first call and kept until the program exits. The benchmarks call it before
	// their timed loop, so the machine start is not part of a result.
	static membench_system &get()
	{
		static membench_system system;
		return system;
	}

	// Declaration order is construction order here: the config needs the driver and options, the
	// manager the options and osd, and the machine the config and manager.
	game_driver driver{ MEMBENCH_DRIVER_device_type_record, "0", "", "", nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, machine_flags::NONE, "membench" };
	emu_options options;
	emu_test::null_osd osd;
	machine_manager manager{ options, osd };
	machine_config config{ driver, options };
	running_machine machine{ config, manager };
	address_space *space = nullptr;
	data_accessors accessors{};
	// Declared after the machine so that it is destroyed first, while the space it refers to still
	// exists.
	std::unique_ptr<memory_access_cache<2, 0, ENDIANNESS_LITTLE> > cache;
	std::vector<u32> raw;
	std::array<offs_t, BATCH> pattern{};
};

// Runs `read` BATCH times per iteration on the addresses of the chosen
// pattern (state.range(0): 0 sequential, 1 random), each result kept.
template <typename Read>
void read_loop(benchmark::State &state, offs_t base, offs_t mask, Read &&read)
{
	membench_system &system = membench_system::get();
	bool const random = state.range(0) != 0;
	// Kept across iterations, so a sequential walk goes on where the last batch stopped. With
	// RAM_MASK it covers the 4 MB in 256 batches, with WINDOW_MASK a 64 KB window in four.
	offs_t address = 0;
	for (auto _ : state)
	{
		for (int i = 0; i < BATCH; ++i)
		{
			// The mask must be applied before the base is added, or the base bits would be lost.
			// With base 0x10010000 and WINDOW_MASK, pattern entry 0x123458 gives 0x10013458.
			offs_t const a = base + (random ? (system.pattern[i] & mask) : address);
			address = (address + 4) & mask;
			auto value = read(a);
			// Makes each value count as used. Without it the compiler could drop or merge reads,
			// above all those of the raw array.
			benchmark::DoNotOptimize(value);
		}
	}
	// Counts single accesses rather than batches, so the reported rate is accesses per second.
	state.SetItemsProcessed(state.iterations() * BATCH);
}

template <typename Write>
void write_loop(benchmark::State &state, offs_t base, offs_t mask, Write &&write)
{
	membench_system &system = membench_system::get();
	bool const random = state.range(0) != 0;
	offs_t address = 0;
	// Goes up with each write, so consecutive stores differ; it wraps at 32 bits without harm.
	u32 data = 0;
	for (auto _ : state)
	{
		for (int i = 0; i < BATCH; ++i)
		{
			offs_t const a = base + (random ? (system.pattern[i] & mask) : address);
			address = (address + 4) & mask;
			write(a, data++);
		}
		// Makes the stores of the batch count as observed, so the compiler cannot discard the raw
		// array's writes. Once per batch keeps its effect on the timing small.
		benchmark::ClobberMemory();
	}
	state.SetItemsProcessed(state.iterations() * BATCH);
}

void BM_RawArrayRead32(benchmark::State &state)
{
	const u32 *const raw = membench_system::get().raw.data();
	// The shift turns a byte address into an element index; the highest address, 0x3ffffc, gives
	// 0xfffff, the last element.
	read_loop(state, 0, RAM_MASK, [raw] (offs_t a) { return raw[a >> 2]; });
}
BENCHMARK(BM_RawArrayRead32)->ArgName("random")->Arg(0)->Arg(1);

void BM_SpaceRead32(benchmark::State &state)
{
	address_space &space = *membench_system::get().space;
	read_loop(state, 0, RAM_MASK, [&space] (offs_t a) { return space.read_dword(a); });
}
BENCHMARK(BM_SpaceRead32)->ArgName("random")->Arg(0)->Arg(1);

void BM_AccessorsRead32(benchmark::State &state)
{
	membench_system &system = membench_system::get();
	address_space &space = *system.space;
	// Taken out of the table once, so the loop times the call through it and not the lookup of the
	// entry.
	auto const read_dword = system.accessors.read_dword;
	read_loop(state, 0, RAM_MASK, [&space, read_dword] (offs_t a) { return read_dword(space, a); });
}
BENCHMARK(BM_AccessorsRead32)->ArgName("random")->Arg(0)->Arg(1);

void BM_CacheRead32(benchmark::State &state)
{
	memory_access_cache<2, 0, ENDIANNESS_LITTLE> &cache = *membench_system::get().cache;
	read_loop(state, 0, RAM_MASK, [&cache] (offs_t a) { return cache.read_dword(a); });
}
BENCHMARK(BM_CacheRead32)->ArgName("random")->Arg(0)->Arg(1);

void BM_RawArrayWrite32(benchmark::State &state)
{
	u32 *const raw = membench_system::get().raw.data();
	write_loop(state, 0, RAM_MASK, [raw] (offs_t a, u32 data) { raw[a >> 2] = data; });
}
BENCHMARK(BM_RawArrayWrite32)->ArgName("random")->Arg(0)->Arg(1);

void BM_SpaceWrite32(benchmark::State &state)
{
	address_space &space = *membench_system::get().space;
	write_loop(state, 0, RAM_MASK, [&space] (offs_t a, u32 data) { space.write_dword(a, data); });
}
BENCHMARK(BM_SpaceWrite32)->ArgName("random")->Arg(0)->Arg(1);

void BM_AccessorsWrite32(benchmark::State &state)
{
	membench_system &system = membench_system::get();
	address_space &space = *system.space;
	auto const write_dword = system.accessors.write_dword;
	write_loop(state, 0, RAM_MASK, [&space, write_dword] (offs_t a, u32 data) { write_dword(space, a, data); });
}
BENCHMARK(BM_AccessorsWrite32)->ArgName("random")->Arg(0)->Arg(1);

void BM_CacheWrite32(benchmark::State &state)
{
	memory_access_cache<2, 0, ENDIANNESS_LITTLE> &cache = *membench_system::get().cache;
	write_loop(state, 0, RAM_MASK, [&cache] (offs_t a, u32 data) { cache.write_dword(a, data); });
}
BENCHMARK(BM_CacheWrite32)->ArgName("random")->Arg(0)->Arg(1);

// an 8-bit device on one lane and on all four lanes
void BM_NarrowDeviceRead32(benchmark::State &state)
{
	address_space &space = *membench_system::get().space;
	// The second argument picks the range; the space and the address pattern stay the same, so a
	// difference between the rows comes from the lanes.
	offs_t const base = state.range(1) ? NARROW_ALL_LANES : NARROW_ONE_LANE;
	read_loop(state, base, WINDOW_MASK, [&space] (offs_t a) { return space.read_dword(a); });
}
BENCHMARK(BM_NarrowDeviceRead32)->ArgNames({ "random", "all_lanes" })->Args({ 0, 0 })->Args({ 0, 1 })->Args({ 1, 0 })->Args({ 1, 1 });

void BM_NarrowDeviceReadByte(benchmark::State &state)
{
	address_space &space = *membench_system::get().space;
	offs_t const base = state.range(1) ? NARROW_ALL_LANES : NARROW_ONE_LANE;
	// The addresses are multiples of four, so on this little-endian bus each byte read falls on
	// the low lane. That lane belongs to the device in both ranges.
	read_loop(state, base, WINDOW_MASK, [&space] (offs_t a) { return space.read_byte(a); });
}
BENCHMARK(BM_NarrowDeviceReadByte)->ArgNames({ "random", "all_lanes" })->Args({ 0, 0 })->Args({ 0, 1 });

// read_dword_unaligned at byte offsets 0 (one bus word) to 3 (two)
void BM_UnalignedRead32(benchmark::State &state)
{
	address_space &space = *membench_system::get().space;
	offs_t const offset = offs_t(state.range(1));
	read_loop(state, 0, RAM_MASK - 4, [&space, offset] (offs_t a) { return space.read_dword_unaligned(a + offset); });
}
BENCHMARK(BM_UnalignedRead32)->ArgNames({ "random", "offset" })->Args({ 0, 0 })->Args({ 0, 1 })->Args({ 0, 2 })->Args({ 0, 3 })->Args({ 1, 1 })->Args({ 1, 3 });

void BM_BankRead32(benchmark::State &state)
{
	address_space &space = *membench_system::get().space;
	read_loop(state, BANK_BASE, WINDOW_MASK, [&space] (offs_t a) { return space.read_dword(a); });
}
BENCHMARK(BM_BankRead32)->ArgName("random")->Arg(0)->Arg(1);

// RAM behind one and behind two stacked read taps
void BM_TappedRead32(benchmark::State &state)
{
	address_space &space = *membench_system::get().space;
	// Only 1 selects the single tap; any other argument selects the pair.
	offs_t const base = (state.range(1) == 1) ? ONE_TAP_BASE : TWO_TAPS_BASE;
	read_loop(state, base, WINDOW_MASK, [&space] (offs_t a) { return space.read_dword(a); });
}
BENCHMARK(BM_TappedRead32)->ArgNames({ "random", "taps" })->Args({ 0, 1 })->Args({ 0, 2 })->Args({ 1, 1 })->Args({ 1, 2 });

void BM_UnmappedRead32(benchmark::State &state)
{
	address_space &space = *membench_system::get().space;
	// Keeps the logging of unmapped accesses out of the measured loop. The setting is made on the
	// shared space and is not put back, so it also holds for benchmarks that run later.
	space.set_log_unmap(false);
	read_loop(state, UNMAPPED_BASE, WINDOW_MASK, [&space] (offs_t a) { return space.read_dword(a); });
}
BENCHMARK(BM_UnmappedRead32)->ArgName("random")->Arg(0)->Arg(1);


// The ZN-shaped machine: the board's map, the ROM board's regions at their
// real sizes.
DECLARE_DEVICE_TYPE(MEMBENCH_ZN_CPU, membench_zn_cpu_device)

class membench_zn_cpu_device : public device_t, public device_memory_interface
{
public:
	membench_zn_cpu_device(const machine_config &mconfig, const char *tag, device_t *owner, u32 clock)
		: device_t(mconfig, MEMBENCH_ZN_CPU, tag, owner, clock)
		, device_memory_interface(mconfig, *this)
		, m_program_config("program", ENDIANNESS_LITTLE, 32, 32, 0, address_map_constructor(&membench_zn_cpu_device::map, "membench_zn_cpu_device::map", this))
	{
	}

	// All 8-bit register ranges share these 256 bytes, and larger ranges repeat them: offset 0x123
	// reads entry 0x23.
	u8 reg8_r(offs_t offset) { return m_regs[offset & 0xff]; }
	void reg8_w(offs_t offset, u8 data) { m_regs[offset & 0xff] = data; }
	// Gives a value that depends on the offset without any stored state: offset 1 reads as 0xfffe.
	u16 reg16_r(offs_t offset) { return u16(0xffff ^ offset); }

protected:
	space_config_vector memory_space_config() const override { return { { AS_PROGRAM, &m_program_config } }; }
	void device_start() override { }

private:
	// The timed reads stay in the RAM at address 0. The other ranges matter for the work and
	// memory that memory.initialize() spends on them.
	void map(address_map &map)
	{
		map(0x00000000, 0x003fffff).ram();
		// The caret looks the region up from the owner, here the root device, which is why
		// measure_zn allocates ":bankedroms". The window shows the first 4 MB of that region.
		map(0x1f000000, 0x1f3fffff).rom().region("^bankedroms", 0);
		// No entry is ever configured for this bank, so reads added to the benchmark must stay out
		// of this range until one is.
		map(0x1f400000, 0x1f7fffff).bankr("^rombank");
		map(0x1fa00000, 0x1fa00003).nopr();
		map(0x1fa00100, 0x1fa00103).nopr();
		map(0x1fa10200, 0x1fa10200).r(FUNC(membench_zn_cpu_device::reg8_r));
		map(0x1fa10300, 0x1fa10300).r(FUNC(membench_zn_cpu_device::reg8_r)).w(FUNC(membench_zn_cpu_device::reg8_w));
		map(0x1fa20000, 0x1fa20000).w(FUNC(membench_zn_cpu_device::reg8_w));
		map(0x1fa30000, 0x1fa30003).noprw();
		map(0x1fa40000, 0x1fa40003).nopr();
		map(0x1fa60000, 0x1fa60003).nopr();
		map(0x1faf0000, 0x1faf07ff).r(FUNC(membench_zn_cpu_device::reg8_r)).w(FUNC(membench_zn_cpu_device::reg8_w));
		map(0x1fb00000, 0x1fb00000).w(FUNC(membench_zn_cpu_device::reg8_w));
		map(0x1fb20000, 0x1fb20007).r(FUNC(membench_zn_cpu_device::reg16_r));
		map(0x1fb40010, 0x1fb40011).r(FUNC(membench_zn_cpu_device::reg16_r));
		map(0x1fb40020, 0x1fb40021).r(FUNC(membench_zn_cpu_device::reg16_r));
		map(0x1fb60000, 0x1fb60000).w(FUNC(membench_zn_cpu_device::reg8_w));
		// This range and the BIOS range are 0x80000 bytes long, the exact size of their regions;
		// change both sides together.
		map(0x1fb80000, 0x1fbfffff).rom().region("^countryrom", 0);
		map(0x1fc00000, 0x1fc7ffff).rom().region("^bios", 0);
	}

	address_space_config m_program_config;
	std::array<u8, 0x100> m_regs{};
};

DEFINE_DEVICE_TYPE(MEMBENCH_ZN_CPU, membench_zn_cpu_device, "membench_zn_cpu", "Memory Benchmark ZN CPU")

class membench_zn_driver : public driver_device
{
public:
	using driver_device::driver_device;

protected:
	void device_add_mconfig(machine_config &config) override { config.device_add("maincpu", MEMBENCH_ZN_CPU, 0); }
};

DEFINE_DRIVER_TYPE(MEMBENCH_ZN_DRIVER, membench_zn_driver, "membenchzn", "Memory Benchmark ZN System")

struct zn_figures
{
	// The struct crosses the pipe as raw bytes, so it may hold plain values only; a pointer or a
	// string would mean nothing to the parent.
	double init_seconds;
	double reads_seconds;
	double warm_reads_seconds;
	long maxrss_before_kib;
	long maxrss_after_kib;
	u32 checksum;
};

long peak_rss_kib()
{
	// ru_maxrss is a high-water mark that never falls, and Linux gives it in KiB, which the field
	// names rely on.
	rusage usage{};
	getrusage(RUSAGE_SELF, &usage);
	return usage.ru_maxrss;
}

// The counter name reads_1e8_s states this number, so change the two together.
constexpr u64 ZN_READS = 100'000'000;

// Run in a child process of its own, so that the peak RSS is this machine's.
zn_figures measure_zn()
{
	zn_figures figures{};
	game_driver const driver{ MEMBENCH_ZN_DRIVER_device_type_record, "0", "", "", nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, machine_flags::NONE, "membenchzn" };
	emu_options options;
	emu_test::null_osd osd;
	machine_manager manager{ options, osd };
	machine_config config(driver, options);
	running_machine machine(config, manager);
	memory_manager &memory = machine.memory();
	// Regions come before initialize() because the map refers to them. Allocating them here also
	// keeps their cost out of the timed span.
	memory.region_alloc(":bankedroms", 0x2400000, 4, ENDIANNESS_LITTLE);
	memory.region_alloc(":countryrom", 0x80000, 4, ENDIANNESS_LITTLE);
	memory.region_alloc(":bios", 0x80000, 4, ENDIANNESS_LITTLE);

	figures.maxrss_before_kib = peak_rss_kib();
	auto const start = std::chrono::steady_clock::now();
	// Called directly instead of starting the whole machine, so the time and the growth in memory
	// belong to the memory system alone.
	memory.initialize();
	auto const initialised = std::chrono::steady_clock::now();
	figures.maxrss_after_kib = peak_rss_kib();
	figures.init_seconds = std::chrono::duration<double>(initialised - start).count();

	address_space &space = config.root_device().subdevice<membench_zn_cpu_device>("maincpu")->space(AS_PROGRAM);
	std::unique_ptr<memory_access_cache<2, 0, ENDIANNESS_LITTLE> > const cache(space.cache<2, 0, ENDIANNESS_LITTLE>());
	// twice: right after the start, then again with everything warm
	u32 sum = 0;
	// The sum carries on through both passes, which keeps the reads of each from being optimised
	// away.
	for (double *seconds : { &figures.reads_seconds, &figures.warm_reads_seconds })
	{
		offs_t address = 0;
		auto const reads_start = std::chrono::steady_clock::now();
		for (u64 i = 0; i < ZN_READS; ++i)
		{
			sum += cache->read_dword(address);
			// Wraps from 0x3ffffc to 0, so one series of reads goes over the 4 MB about 95 times.
			address = (address + 4) & 0x3ffffc;
		}
		*seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - reads_start).count();
	}
	figures.checksum = sum;
	return figures;
}

void BM_ZnInitialize(benchmark::State &state)
{
	for (auto _ : state)
	{
		int fds[2];
		// The pipe has to exist before the fork so that both processes hold its ends.
		if (pipe(fds) != 0)
		{
			state.SkipWithError("pipe failed");
			return;
		}
		pid_t const child = fork();
		if (child == 0)
		{
			close(fds[0]);
			zn_figures const figures = measure_zn();
			ssize_t const written = write(fds[1], &figures, sizeof(figures));
			// _exit leaves without running the static destructors and exit handlers copied from
			// the parent. Status 0 means that the whole struct was written.
			_exit((written == ssize_t(sizeof(figures))) ? 0 : 1);
		}
		// The parent must give up its write end before reading. Otherwise a child that died
		// without writing would leave the read below waiting for ever instead of returning 0.
		close(fds[1]);
		zn_figures figures{};
		// One read is enough: the struct is far smaller than a pipe's atomic write size, so it
		// arrives whole or not at all.
		ssize_t const got = read(fds[0], &figures, sizeof(figures));
		close(fds[0]);
		int status = 0;
		waitpid(child, &status, 0);
		// WEXITSTATUS has a meaning only after a normal exit, so WIFEXITED is tested first. A
		// crash, a failed write and a short read all end here.
		if ((got != ssize_t(sizeof(figures))) || !WIFEXITED(status) || WEXITSTATUS(status))
		{
			state.SkipWithError("the measuring child failed");
			return;
		}
		// Reports the child's own measurement. The wall time of this loop would also hold the fork
		// and 200 million reads.
		state.SetIterationTime(figures.init_seconds);
		state.counters["init_ms"] = figures.init_seconds * 1e3;
		state.counters["rss_before_MiB"] = double(figures.maxrss_before_kib) / 1024;
		state.counters["peak_rss_MiB"] = double(figures.maxrss_after_kib) / 1024;
		// The difference leaves out what was resident before initialize(), so it shows the growth
		// during that call.
		state.counters["init_rss_MiB"] = double(figures.maxrss_after_kib - figures.maxrss_before_kib) / 1024;
		state.counters["reads_1e8_s"] = figures.reads_seconds;
		// For example, 0.2 seconds for the 100 million reads gives 2 ns per read.
		state.counters["ns_per_read"] = figures.reads_seconds * 1e9 / double(ZN_READS);
		state.counters["warm_ns_per_read"] = figures.warm_reads_seconds * 1e9 / double(ZN_READS);
		benchmark::DoNotOptimize(figures.checksum);
	}
}
// A single iteration is enough, as each one overwrites the counters of the one before.
BENCHMARK(BM_ZnInitialize)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace memory_bench
} // anonymous namespace

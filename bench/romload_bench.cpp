// ROM loading of one 16 MB region from a set in the page cache: a straight
// file against memcpy of the same bytes, and byte-interleaved halves,
// reversed word groups and nibble files against plain loops placing the same
// bytes from memory. Both sides make their 16 MB destination anew each
// iteration, as the loader makes its region. The files are marked as never
// dumped, so that no hash of them is computed and only the placement is timed.
#include "device/driver.h"
#include "machine/emuopts.h"
#include "memory/emumem.h"
#include "device/gamedrv.h"
#include "machine/machine.h"
#include "machine/main.h"
#include "device/mconfig.h"
#include "media/romload.h"

#include "osdcore.h"

#include "../tests/emu/machine_access.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include <unistd.h>

namespace {

// The loader benchmarks pass ROM entries to run_loader, whose loading_machine frames them as a
// region, builds a machine, and checks one load against the source bytes before timing repeated
// loads. Their plain twins go through run_plain, which makes a new vector per iteration and lets a
// lambda place bytes that bench_set keeps in memory. The missing-file benchmark uses
// loading_machine directly, without the check, as it has no expected content.
class rombench_state : public driver_device
{
public:
	using driver_device::driver_device;
	void configure(machine_config &config) { (void)config; }
};

} // anonymous namespace

// kept out of the benchmarks' driver list: its root searches its own name
SYSTEM_DRIVER(rombench, 0, "2026", "Vexo", rombench_state, configure, nullptr, empty_init, nullptr, 0, "ROM loading benchmark", __FILE__)

namespace {

constexpr u32 REGION_BYTES = 16 * 1024 * 1024;

// the source bytes and the files made from them, written once per run
class bench_set
{
public:
	bench_set() : m_source(REGION_BYTES)
	{
		std::mt19937 random(46);
		for (u8 &b : m_source)
			b = u8(random());
		const char *const base = std::getenv("TMPDIR");
		std::string pattern = std::string((base && *base) ? base : "/tmp") + "/romloadbench-XXXXXX";
		// mkdtemp overwrites the X characters in place, hence the writable string. On failure
		// m_dir stays empty, which the destructor tests before removing anything.
		if (!::mkdtemp(pattern.data()))
			return;
		m_dir = pattern;
		std::filesystem::create_directories(m_dir + "/rombench");

		std::vector<u8> even(REGION_BYTES / 2), odd(REGION_BYTES / 2), swapped(REGION_BYTES), low(REGION_BYTES), high(REGION_BYTES);
		// Source bytes A B C D become A C in even, B D in odd and B A D C in swapped. A byte 0xA7
		// is split into 0x07 in low and 0x0A in high.
		for (u32 i = 0; i < REGION_BYTES; ++i)
		{
			(i & 1 ? odd : even)[i / 2] = m_source[i];
			swapped[i ^ 1] = m_source[i];
			low[i] = m_source[i] & 0x0f;
			high[i] = m_source[i] >> 4;
		}
		write("straight.bin", m_source);
		write("even.bin", even);
		write("odd.bin", odd);
		write("swapped.bin", swapped);
		write("low.bin", low);
		write("high.bin", high);
		m_even = std::move(even);
		m_odd = std::move(odd);
		m_swapped = std::move(swapped);
		m_low = std::move(low);
		m_high = std::move(high);
	}

	~bench_set()
	{
		// With an error code, a failed removal is reported there instead of being thrown out of a
		// destructor.
		std::error_code ec;
		if (!m_dir.empty())
			std::filesystem::remove_all(m_dir, ec);
	}

	const std::string &dir() const { return m_dir; }
	const std::vector<u8> &source() const { return m_source; }
	const std::vector<u8> &even() const { return m_even; }
	const std::vector<u8> &odd() const { return m_odd; }
	const std::vector<u8> &swapped() const { return m_swapped; }
	const std::vector<u8> &low() const { return m_low; }
	const std::vector<u8> &high() const { return m_high; }

private:
	void write(const char *name, const std::vector<u8> &bytes) const
	{
		std::ofstream(m_dir + "/rombench/" + name, std::ios::binary).write(reinterpret_cast<const char *>(bytes.data()), std::streamsize(bytes.size()));
	}

	std::vector<u8> m_source, m_even, m_odd, m_swapped, m_low, m_high;
	std::string m_dir;
};

const bench_set &set()
{
	// Built on the first call, which the benchmarks make before their timed loops, so generating
	// the files is never timed.
	static const bench_set s_set;
	return s_set;
}

// drops the loader's report of files never dumped
class quiet_output : public osd_output
{
public:
	quiet_output() { osd_output::push(this); }
	~quiet_output() override { osd_output::pop(this); }
	void output_callback(osd_output_channel, const util::detail::format_argument_pack<std::ostream> &) override { }
};

// a machine over the definition, built once; each iteration loads its region anew
class loading_machine
{
public:
	explicit loading_machine(std::vector<tiny_rom_entry> &&definition) : m_table(std::move(definition))
	{
		m_table.insert(m_table.begin(), { "main", nullptr, 0, REGION_BYTES, ROMENTRYTYPE_REGION });
		m_table.push_back({ nullptr, nullptr, 0, 0, ROMENTRYTYPE_END });
		// The table must be complete by now: another insertion could move its storage and leave
		// rom pointing at freed memory.
		m_driver.rom = m_table.data();
		// Points at the folder that holds the rombench directory, and is set before the
		// configuration and machine are built from these options.
		m_options.set_value(OPTION_MEDIAPATH, set().dir().c_str(), 100);
		m_config = std::make_unique<machine_config>(m_driver, m_options);
		m_machine = std::make_unique<running_machine>(*m_config, m_manager);
	}

	void load()
	{
		// Constructing the manager does the whole load; the region can be looked up straight
		// afterwards.
		rom_load_manager loader(*m_machine);
		benchmark::DoNotOptimize(m_machine->memory().region_find(":main")->base());
		// Freed so that the next load can create a region of the same name again.
		m_machine->memory().region_free(":main");
	}

	bool matches(const std::vector<u8> &expected)
	{
		rom_load_manager loader(*m_machine);
		memory_region *const region = m_machine->memory().region_find(":main");
		// Compared before the region is freed, because base() points into its memory.
		bool const same = !std::memcmp(region->base(), expected.data(), REGION_BYTES);
		m_machine->memory().region_free(":main");
		return same;
	}

private:
	// Declaration order matters: the manager is constructed from the options and the osd, and the
	// machine from the configuration and the manager. Members are destroyed in reverse, so the
	// machine goes first and the table last.
	std::vector<tiny_rom_entry> m_table;
	// A copy of the driver, so that rom can be set for this machine without touching the shared
	// definition.
	game_driver m_driver{ driver_rombench };
	emu_options m_options;
	emu_test::null_osd m_osd;
	machine_manager m_manager{ m_options, m_osd };
	std::unique_ptr<machine_config> m_config;
	std::unique_ptr<running_machine> m_machine;
};

void run_loader(benchmark::State &state, std::vector<tiny_rom_entry> &&definition)
{
	quiet_output quiet;
	loading_machine machine(std::move(definition));
	// An unmatched region ends the benchmark with an error, so a fast but wrong load never gets a
	// time. This load also happens outside the timing.
	if (!machine.matches(set().source()))
	{
		state.SkipWithError("the loaded region differs from the source");
		return;
	}
	for (auto _ : state)
		machine.load();
	state.SetBytesProcessed(std::int64_t(state.iterations()) * REGION_BYTES);
}

// the destination made as the memory system makes a region, then filled
template <typename Place>
void run_plain(benchmark::State &state, Place &&place)
{
	for (auto _ : state)
	{
		// The vector is zero-filled, so each iteration pays for making the destination as well as
		// for filling it.
		std::vector<u8> region(REGION_BYTES);
		place(region.data());
		benchmark::DoNotOptimize(region.data());
		benchmark::ClobberMemory();
	}
	state.SetBytesProcessed(std::int64_t(state.iterations()) * REGION_BYTES);
}


void BM_RomLoadStraight(benchmark::State &state)
{
	run_loader(state, { { "straight.bin", "!", 0, REGION_BYTES, ROMENTRYTYPE_LOAD } });
}

void BM_PlainMemcpy(benchmark::State &state)
{
	const u8 *const source = set().source().data();
	run_plain(state, [source] (u8 *dest) { std::memcpy(dest, source, REGION_BYTES); });
}

void BM_RomLoadSkip1(benchmark::State &state)
{
	// One byte is skipped after each byte placed, and the second file starts at offset 1: byte 3
	// of even.bin goes to 6 and byte 3 of odd.bin to 7.
	u32 const skip1 = rom_skip_flags(1);
	run_loader(state, {
		{ "even.bin", "!", 0, REGION_BYTES / 2, ROMENTRYTYPE_LOAD | skip1 },
		{ "odd.bin", "!", 1, REGION_BYTES / 2, ROMENTRYTYPE_LOAD | skip1 } });
}

void BM_PlainSkip1(benchmark::State &state)
{
	const u8 *const even = set().even().data();
	const u8 *const odd = set().odd().data();
	run_plain(state, [even, odd] (u8 *dest)
	{
		for (u32 i = 0; i < REGION_BYTES / 2; ++i)
			dest[2 * i] = even[i];
		for (u32 i = 0; i < REGION_BYTES / 2; ++i)
			dest[2 * i + 1] = odd[i];
	});
}

void BM_RomLoadReversedGroups(benchmark::State &state)
{
	// Reversing each group of two undoes the i ^ 1 swap made when the file was written, so the
	// region equals the source.
	run_loader(state, { { "swapped.bin", "!", 0, REGION_BYTES, ROMENTRYTYPE_LOAD | rom_group_flags(2) | FILE_REVERSE } });
}

void BM_PlainReversedGroups(benchmark::State &state)
{
	const u8 *const swapped = set().swapped().data();
	run_plain(state, [swapped] (u8 *dest)
	{
		for (u32 i = 0; i < REGION_BYTES; i += 2)
		{
			dest[i + 1] = swapped[i];
			dest[i] = swapped[i + 1];
		}
	});
}

void BM_RomLoadNibbles(benchmark::State &state)
{
	// Both files cover the same addresses: the first fills the low four bits, the second is
	// shifted up by four into the high ones.
	run_loader(state, {
		{ "low.bin", "!", 0, REGION_BYTES, ROMENTRYTYPE_LOAD | rom_bit_width_flags(4) },
		{ "high.bin", "!", 0, REGION_BYTES, ROMENTRYTYPE_LOAD | rom_bit_width_flags(4) | rom_bit_shift_flags(4) } });
}

void BM_PlainNibbles(benchmark::State &state)
{
	const u8 *const low = set().low().data();
	const u8 *const high = set().high().data();
	run_plain(state, [low, high] (u8 *dest)
	{
		// Each pass keeps the nibble it does not own. With 0x07 and 0x0A, a zeroed byte becomes
		// 0x07 here and 0xA7 in the next loop.
		for (u32 i = 0; i < REGION_BYTES; ++i)
			dest[i] = u8((dest[i] & 0xf0) | (low[i] & 0x0f));
		for (u32 i = 0; i < REGION_BYTES; ++i)
			dest[i] = u8((dest[i] & 0x0f) | ((high[i] << 4) & 0xf0));
	});
}

// a missing file's bytes, one machine random number each
void BM_RomLoadMissingFile(benchmark::State &state)
{
	quiet_output quiet;
	// No file of this name is written by bench_set, so each load takes the loader's path for an
	// absent file.
	loading_machine machine({ { "absent.bin", "!", 0, REGION_BYTES, ROMENTRYTYPE_LOAD } });
	for (auto _ : state)
		machine.load();
	state.SetBytesProcessed(std::int64_t(state.iterations()) * REGION_BYTES);
}

} // anonymous namespace

BENCHMARK(BM_RomLoadStraight)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainMemcpy)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RomLoadSkip1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainSkip1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RomLoadReversedGroups)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainReversedGroups)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RomLoadNibbles)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainNibbles)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RomLoadMissingFile)->Unit(benchmark::kMillisecond);

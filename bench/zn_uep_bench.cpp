// The UEP board's FIFOs: bytes from the main CPU's map to the Z80's port and
// back, beside the FIFO's own data_byte_w and data_byte_r called directly.
// Then "cbaj" running the test BIOS with the Z80 echoing bytes the host
// feeds it each frame, with the board's 1/6000 s quantum and without it.
#include "drivers/zn/cbaj.h"
#include "drivers/zn/zn_ports.h"

#include "bench_allocations.h"
#include "zn_bench_system.h"

#include "machine/machine.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

class cbaj_bench_state : public cbaj_state
{
public:
	using cbaj_state::cbaj_state;

	void configure(machine_config &config) { cbaj(config); }

	// the same board with the default quantum: the root's bound replaced by none
	void configure_free(machine_config &config)
	{
		cbaj(config);
		config.set_maximum_quantum(attotime::never);
	}
};

} // anonymous namespace

// the regions come from the benchmark, not from a ROM set
SYSTEM_DRIVER_RECORD(znuepbench, 0, "2026", "Vexo", cbaj_bench_state, configure, construct_ioport_zn, empty_init, nullptr, 0, "UEP board benchmark", __FILE__)
SYSTEM_DRIVER_RECORD(znuepfreebench, 0, "2026", "Vexo", cbaj_bench_state, configure_free, construct_ioport_zn, empty_init, nullptr, 0, "UEP board benchmark, default quantum", __FILE__)

namespace {

constexpr offs_t MAIN_FIFO = 0x1fb00000;
constexpr offs_t Z80_FIFO = 0x90;
constexpr int BYTES_PER_ITERATION = 256;

// the Z80's program at 0, samples and the Tecmo bank zero-filled
vexo_bench::zn_system::region_filler cbaj_regions(const std::vector<u8> &program)
{
	return [&program] (memory_manager &memory)
	{
		memory_region &banked = *memory.region_alloc(":bankedroms", 0x2800000, 4, ENDIANNESS_LITTLE);
		std::memset(banked.base(), 0, banked.bytes());
		u8 *const audio = memory.region_alloc(":audiocpu", 0x40000, 1, ENDIANNESS_LITTLE)->base();
		std::memset(audio, 0, 0x40000);
		std::memcpy(audio, program.data(), program.size());
		std::memset(memory.region_alloc(":ymz", 0x800000, 1, ENDIANNESS_LITTLE)->base(), 0x80, 0x800000);
	};
}

struct uep_parts
{
	address_space &main;
	address_space &io;
	fifo7200_device &to_z80;
	fifo7200_device &to_main;

	explicit uep_parts(vexo_bench::zn_system &system)
		: main(system.machine.root_device().subdevice<cpu_device>("maincpu")->space(AS_PROGRAM))
		, io(system.machine.root_device().subdevice<cpu_device>("audiocpu")->space(AS_IO))
		, to_z80(*system.machine.root_device().subdevice<fifo7200_device>("cbaj_fifo1"))
		, to_main(*system.machine.root_device().subdevice<fifo7200_device>("cbaj_fifo2"))
	{
	}
};

// byte round trips through both FIFOs, trip(parts, byte) making one and
// returning the byte that came back
template <typename Trip>
void fifo_round_trips(benchmark::State &state, Trip &&trip)
{
	vexo_bench::zn_system system(std::vector<u8>(0x80000), driver_znuepbench, cbaj_regions({ }));
	uep_parts parts(system);
	u32 sum = 0;
	u64 const before = vexo_bench::allocations();
	for (auto _ : state)
		for (int i = 0; i < BYTES_PER_ITERATION; ++i)
			sum += trip(parts, u8(i));
	benchmark::DoNotOptimize(sum);
	vexo_bench::check_no_allocations(state, before);
	// each round trip moves a byte through each FIFO
	state.counters["fifo_bytes_per_second"] = benchmark::Counter(double(state.iterations()) * 2 * BYTES_PER_ITERATION, benchmark::Counter::kIsRate);
}

void BM_UepFifoThroughTheMaps(benchmark::State &state)
{
	fifo_round_trips(state, [] (uep_parts &parts, u8 byte)
	{
		parts.main.write_byte(MAIN_FIFO, byte);
		parts.io.write_byte(Z80_FIFO, u8(parts.io.read_byte(Z80_FIFO) + 1));
		return parts.main.read_byte(MAIN_FIFO);
	});
}
BENCHMARK(BM_UepFifoThroughTheMaps);

void BM_UepFifoDirect(benchmark::State &state)
{
	fifo_round_trips(state, [] (uep_parts &parts, u8 byte)
	{
		parts.to_z80.data_byte_w(parts.main, 0, byte, 0xff);
		parts.to_main.data_byte_w(parts.io, 0, u8(parts.to_z80.data_byte_r(parts.io, 0, 0xff) + 1), 0xff);
		return parts.to_main.data_byte_r(parts.main, 0, 0xff);
	});
}
BENCHMARK(BM_UepFifoDirect);

// 100 bytes for the echo program each frame, and what it sent back taken
void echo_frames(benchmark::State &state, const game_driver &driver)
{
#if defined(VEXO_ZN_BIOS_DIR) && defined(ZN_BOARD_PROGRAM_DIR)
	std::vector<u8> const bios = vexo_bench::read_file(std::string(VEXO_ZN_BIOS_DIR) + "/tecmo.bin");
	std::vector<u8> const echo = vexo_bench::read_file(std::string(ZN_BOARD_PROGRAM_DIR) + "/cbaj_echo.bin");
#else
	std::vector<u8> const bios, echo;
#endif
	if ((bios.size() != 0x80000) || echo.empty())
	{
		state.SkipWithError("the Tecmo BIOS module or the echo program was not built");
		return;
	}
	vexo_bench::zn_system system(bios, driver, cbaj_regions(echo));
	uep_parts parts(system);
	auto frame = [&system, &parts] ()
	{
		u32 echoed = 0;
		for (int i = 0; i < 100; ++i)
			parts.main.write_byte(MAIN_FIFO, u8(i));
		system.run_frames(1);
		while (parts.to_main.empty_line_r())
			echoed += parts.main.read_byte(MAIN_FIFO);
		return echoed;
	};
	system.run_frames(120);  // past the BIOS's one pass over the board
	if (frame() != 5050)
	{
		state.SkipWithError("the Z80 is not echoing");
		return;
	}
	u64 const before = vexo_bench::allocations();
	attotime const start = system.machine.time();
	u32 sum = 0;
	for (auto _ : state)
		for (int i = 0; i < 60; ++i)
			sum += frame();
	benchmark::DoNotOptimize(sum);
	vexo_bench::check_no_allocations(state, before);
	state.counters["x_realtime"] = benchmark::Counter((system.machine.time() - start).as_double(), benchmark::Counter::kIsRate);
}

void BM_UepEchoQuantum(benchmark::State &state)
{
	echo_frames(state, driver_znuepbench);
}
BENCHMARK(BM_UepEchoQuantum)->Unit(benchmark::kMillisecond)->MinTime(3.0);

void BM_UepEchoDefaultQuantum(benchmark::State &state)
{
	echo_frames(state, driver_znuepfreebench);
}
BENCHMARK(BM_UepEchoDefaultQuantum)->Unit(benchmark::kMillisecond)->MinTime(3.0);

} // anonymous namespace

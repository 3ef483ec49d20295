// The RAX board's refill: ticks of 0x200 words at step 1 (128 words, 64
// stereo frames a tick) through the data space into the two DACs, beside a
// plain loop reading the same words through the data space into two arrays.
// Then the NBA Jam Extreme board running the test BIOS's frame loop with the
// RAX program playing, headless and unthrottled as the Tecmo board's frame
// loop runs, and the same board with the sound board's DSP held, whose
// difference is the DSP's host time.
#include "audio/rax.h"
#include "drivers/zn/acclaim.h"
#include "drivers/zn/zn_ports.h"

#include "bench_allocations.h"
#include "zn_bench_system.h"

#include "emu_test_support.h"
#include "machine/machine.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace {

class nbajamex_bench_state : public nbajamex_state
{
public:
	using nbajamex_state::nbajamex_state;

	void configure(machine_config &config) { nbajamex(config); }
};

} // anonymous namespace

// the regions come from the benchmark, not from a ROM set
SYSTEM_DRIVER_RECORD(znraxbench, 0, "2026", "Vexo", nbajamex_bench_state, configure, construct_ioport_nbajamex, empty_init, nullptr, 0, "NBA Jam Extreme board benchmark", __FILE__)

namespace {

constexpr u16 BUFFER_BASE = 0x2000;
constexpr u16 BUFFER_WORDS = 0x200;
constexpr u32 WORDS_PER_TICK = BUFFER_WORDS / 4;

struct rax_machine
{
	emu_test::mini_machine machine{ [] (machine_config &config, device_t &) { config.device_add("rax", ACCLAIM_RAX, 0); } };

	rax_machine()
	{
		u8 *const rom = machine.machine().memory().region_alloc(":rax", acclaim_rax_device::ROM_BYTES, 1, ENDIANNESS_LITTLE)->base();
		// a DSP spinning at 0 (JUMP 0) while the refill is driven from outside
		rom[0] = 0x18;
		rom[1] = 0x00;
		rom[2] = 0x0f;
		machine.start();
		machine.reset();
		address_space &data = dsp().space(AS_DATA);
		for (u32 i = 0; i < BUFFER_WORDS; i++)
			data.write_word(BUFFER_BASE - 1 + i, u16(i * 97));
		data.write_word(0x3fff, 0x1000);
		data.write_word(0x3ff5, 31);
		data.write_word(0x3ff3, 0x0002);
		dsp().set_state_int(ADSP2100_I0, BUFFER_BASE);
		dsp().set_state_int(ADSP2100_M0, 1);
		dsp().set_state_int(ADSP2100_L0, BUFFER_WORDS);
		rax().adsp_sound_tx_callback(0, 0);
	}

	acclaim_rax_device &rax() { return machine.device<acclaim_rax_device>("rax"); }
	adsp2181_device &dsp() { return machine.device<adsp2181_device>("rax:adsp"); }
	timer_device &refill() { return machine.device<timer_device>("rax:adsp_reg_timer0"); }
};

void BM_RaxRefillTicks(benchmark::State &state)
{
	rax_machine m;
	acclaim_rax_device &rax = m.rax();
	timer_device &timer = m.refill();
	rax.adsp_irq0(timer, nullptr, 0);
	const u64 before = vexo_bench::allocations();
	for (auto _ : state)
		rax.adsp_irq0(timer, nullptr, 0);
	vexo_bench::check_no_allocations(state, before);
	state.counters["ticks/s"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_RaxRefillTicks);

void BM_RaxPlainWordReads(benchmark::State &state)
{
	rax_machine m;
	address_space &data = m.dsp().space(AS_DATA);
	s16 left[WORDS_PER_TICK / 2];
	s16 right[WORDS_PER_TICK / 2];
	u32 reg = BUFFER_BASE - 1;
	const u64 before = vexo_bench::allocations();
	for (auto _ : state)
	{
		for (u32 i = 0; i < WORDS_PER_TICK / 2; i++)
		{
			left[i] = s16(data.read_word(reg++));
			right[i] = s16(data.read_word(reg++));
		}
		if (reg >= u32(BUFFER_BASE - 1 + BUFFER_WORDS))
			reg = BUFFER_BASE - 1;
		benchmark::DoNotOptimize(left);
		benchmark::DoNotOptimize(right);
	}
	vexo_bench::check_no_allocations(state, before);
	state.counters["ticks/s"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_RaxPlainWordReads);


// four little-endian bytes a word in, three big-endian bytes a word out
std::vector<u8> program_words(const char *name)
{
#ifdef RAX_PROGRAM_DIR
	std::vector<u8> const bytes = vexo_bench::read_file(std::string(RAX_PROGRAM_DIR) + "/" + name);
#else
	std::vector<u8> const bytes;
	(void)name;
#endif
	std::vector<u8> words;
	for (std::size_t i = 0; i + 4 <= bytes.size(); i += 4)
		words.insert(words.end(), { bytes[i + 2], bytes[i + 1], bytes[i] });
	return words;
}

// the banked ROM's word 4 that has the BIOS module send the RAX board its command
constexpr u32 PLAY_MAGIC = 0x21584152;
constexpr u32 PLAY_PROGRAM_BYTE = 0x60;
constexpr int AUDIBLE_PEAK = 1000;

// the banked ROM asking for the command, and the RAX programs in "rax"
vexo_bench::zn_system::region_filler nbajamex_regions(const std::vector<u8> &boot, const std::vector<u8> &play)
{
	return [&boot, &play] (memory_manager &memory)
	{
		memory_region &banked = *memory.region_alloc(":bankedroms", 0x2000000, 4, ENDIANNESS_LITTLE);
		std::memset(banked.base(), 0, banked.bytes());
		std::memcpy(banked.base() + 0x10, &PLAY_MAGIC, 4);
		u8 *const rax = memory.region_alloc(":rax", acclaim_rax_device::ROM_BYTES, 2, ENDIANNESS_LITTLE)->base();
		std::memset(rax, 0, acclaim_rax_device::ROM_BYTES);
		std::memcpy(rax, boot.data(), boot.size());
		std::memcpy(rax + PLAY_PROGRAM_BYTE, play.data(), play.size());
	};
}

// dsp_held: the sound board's DSP suspended once it plays, its refill and DACs running on
void nbajamex_frame_loop(benchmark::State &state, bool dsp_held)
{
#ifdef VEXO_ZN_BIOS_DIR
	std::vector<u8> const bios = vexo_bench::read_file(std::string(VEXO_ZN_BIOS_DIR) + "/nbajamex.bin");
#else
	std::vector<u8> const bios;
#endif
	std::vector<u8> const boot = program_words("rax_boot.bin");
	std::vector<u8> const play = program_words("rax_play.bin");
	if ((bios.size() != 0x80000) || boot.empty() || (boot.size() > PLAY_PROGRAM_BYTE) || play.empty())
	{
		state.SkipWithError("the NBA Jam Extreme BIOS module or the RAX programs were not built");
		return;
	}
	vexo_bench::zn_system system(bios, driver_znraxbench, nbajamex_regions(boot, play));
	system.run_frames(180);  // past the BIOS's one pass and its command
	system.osd.peak = 0;
	system.run_frames(30);
	if (system.osd.peak < AUDIBLE_PEAK)
	{
		state.SkipWithError("the RAX board is not playing");
		return;
	}
	const char *dsp[] = { "rax:adsp", nullptr };
	vexo_bench::timed_frame_loop(state, system, dsp_held ? dsp : nullptr);
}

void BM_ZnNbajamexFrameLoop(benchmark::State &state)
{
	nbajamex_frame_loop(state, false);
}
BENCHMARK(BM_ZnNbajamexFrameLoop)->Unit(benchmark::kMillisecond)->MinTime(3.0);

void BM_ZnNbajamexFrameLoopDspHeld(benchmark::State &state)
{
	nbajamex_frame_loop(state, true);
}
BENCHMARK(BM_ZnNbajamexFrameLoopDspHeld)->Unit(benchmark::kMillisecond)->MinTime(3.0);

} // anonymous namespace

// The RAX board's refill: ticks of 0x200 words at step 1 (128 words, 64
// stereo frames a tick) through the data space into the two DACs, beside a
// plain loop reading the same words through the data space into two arrays.
#include "audio/rax.h"

#include "emu_test_support.h"
#include "machine.h"

#include "bench_allocations.h"

#include <benchmark/benchmark.h>

#include <memory>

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

} // anonymous namespace

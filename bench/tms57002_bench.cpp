// The TMS57002: two 256-word programs run once per sample through the
// execution loop, one of ALU and multiplier-output forms, one of multiply
// and store forms ("mac" chains, "domh", "rptk" blocks), each beside a
// plain loop calling the same handlers on the same decoded entries from a
// flat array. Reports instructions and handler calls per host second,
// decodes per warm sample and flushes.
#include "cpu/tms57002/tms57002.h"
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

// Times the TMS57002 core's execution loop against a bare loop over the same decoded handlers, so
// the gap between the two shows what the execution loop itself costs. tms_system builds a machine
// around one chip, loads a program into it and seeds its memories. run_loop steps whole samples
// through execute_run, while run_flat replays the entries flat_entries copied from the decoder.
// Both take their word and call counts from flat_entries, which keeps their rates comparable.
// Programs must be 256 straight words ending in idle, since the walk and the cycle budget are
// sized for that.
DECLARE_DEVICE_TYPE(TMS57002_BENCH_CPU, bench_tms57002_device)

class bench_tms57002_device : public tms57002_device
{
public:
	bench_tms57002_device(const machine_config &mconfig, const char *tag, device_t *owner, u32 clock)
		: tms57002_device(mconfig, TMS57002_BENCH_CPU, tag, owner, clock)
	{
	}

	// Steps the chip directly, without the scheduler, and returns what is left of the cycle
	// budget.
	int run(int cycles)
	{
		m_icount = cycles;
		execute_run();
		return m_icount;
	}
};

DEFINE_DEVICE_TYPE(TMS57002_BENCH_CPU, bench_tms57002_device, "tms57002_bench_cpu", "TMS57002 benchmark")

class bench_driver : public driver_device
{
public:
	using driver_device::driver_device;

protected:
	void device_add_mconfig(machine_config &config) override
	{
		// The tag must stay "dsp", which tms_system looks up.
		config.device_add<bench_tms57002_device>("dsp", TMS57002_BENCH_CPU, 12'500'000);
	}
};

DEFINE_DRIVER_TYPE(TMS57002_BENCH_DRIVER, bench_driver, "tms57002bench", "TMS57002 Benchmark System")

constexpr int PROGRAM_WORDS = 256;
// One word is kept back for the closing idle.
constexpr int INSTRUCTIONS = PROGRAM_WORDS - 1;

// The first category fills the top six bits of a 24-bit word: word(0x03, 0x110) is 0x0C0110. The
// other bits must stay below bit 18.
constexpr u32 word(u8 cat1, u32 bits) { return (u32(cat1) << 18) | bits; }
constexpr u32 IDLE = 0xFC0000 | (0x08 << 11);

// ALU forms and multiplier-output forms, direct and indirect, ending in idle
std::vector<u32> bench_program()
{
	const u32 forms[] = {
		word(0x03, 0x100 | 0x10), word(0x05, 0x80), word(0x06, 0x400 | 0x100 | 0x20), word(0x0B, 0x80),
		word(0x04, 0x200), word(0x09, 0x100 | 0x30), word(0x07, 0x280), word(0x01, 0), word(0x0A, 0x400 | 0x80),
		word(0x02, 0),
	};
	std::vector<u32> program;
	for (int i = 0; i < INSTRUCTIONS; ++i)
		program.push_back(forms[i % std::size(forms)]);
	program.push_back(IDLE);
	return program;
}

// Shifted to bit 11, so a code must fit in seven bits to stay clear of the first category.
constexpr u32 cat2(u8 code) { return u32(code) << 11; }
// The word after it runs count + 1 times.
constexpr u32 rptk(u8 count) { return 0xFC0000 | (0x10 << 11) | count; }

// multiply and store: a repeated mac, mac chains through id and ca, the
// products out through domh and smhd, ending in idle
std::vector<u32> mac_program()
{
	const u32 mac = word(0x24, 0x280), mpy = word(0x21, 0x280), mac_a = word(0x25, 0x80);
	std::vector<u32> pattern = { rptk(7) };
	pattern.insert(pattern.end(), 12, mac);
	pattern.push_back(mac | cat2(0x20));
	pattern.push_back(mpy | cat2(0x03));
	pattern.push_back(mac_a | cat2(0x22));
	std::vector<u32> program;
	// The pattern is 16 words long, so 16 copies make exactly 256. The resize then drops the last
	// one to make room for idle.
	while (program.size() < PROGRAM_WORDS)
		program.insert(program.end(), pattern.begin(), pattern.end());
	program.resize(PROGRAM_WORDS - 1);
	program.push_back(IDLE);
	return program;
}

// The members are built in declaration order, and each needs the ones above it: the configuration
// refers to the driver and options, the machine to the configuration and manager.
struct tms_system
{
	game_driver driver{ TMS57002_BENCH_DRIVER_device_type_record, "0", "", "", nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, machine_flags::NONE, "tms57002bench" };
	emu_options options;
	emu_test::null_osd osd;
	machine_manager manager{ options, osd };
	machine_config config{ driver, options };
	running_machine machine{ config, manager };
	bench_tms57002_device &dsp;

	explicit tms_system(const std::vector<u32> &program)
		: dsp(dynamic_cast<bench_tms57002_device &>(*config.root_device().subdevice("dsp")))
	{
		emu_test::machine_access::start(machine);
		emu_test::machine_access::reset(machine);
		dsp.pload_w(0);
		// Sends a word as three bytes, highest first: 0xFC4000 goes out as FC, 40, 00.
		auto bytes = [this] (u32 w) { dsp.data_w(u8(w >> 16)); dsp.data_w(u8(w >> 8)); dsp.data_w(u8(w)); };
		// Two zero words go ahead of the program, whose first word is thus the third one sent.
		bytes(0);
		bytes(0);
		for (u32 w : program)
			bytes(w);
		dsp.pload_w(1);
		for (int i = 0; i < 256; ++i)
		{
			// Repeats the index in each byte: entry 5 holds 0x050505 here and 0x05050505 in cmem.
			dsp.dmem0[i] = u32(i) * 0x10101U;
			dsp.cmem[i] = u32(i) * 0x01010101U;
		}
		dsp.macc = 0x123456789;
	}
	~tms_system() { emu_test::machine_access::stop(machine); }

	// one sample period: the synchronisation, then the program to its idle
	void sample()
	{
		dsp.sync_w(1);
		// The budget of 512 cycles is above the 368 words the longer program runs with its
		// repeats.
		dsp.run(2 * PROGRAM_WORDS);
	}
};

// Declared ahead because run_loop needs its counts; the definition follows below.
std::vector<tms57002_device::icd> flat_entries(tms_system &system, u64 *words, u64 *calls);

void run_loop(benchmark::State &state, const std::vector<u32> &program)
{
	tms_system system(program);
	u64 words_per_sample, calls_per_sample;
	flat_entries(system, &words_per_sample, &calls_per_sample);
	// Warm-up samples, run before the counters are read, so that the decodes and flushes reported
	// belong to the timed passes.
	system.sample();
	system.sample();
	const u32 decodes = system.dsp.decode_count();
	const u32 flushes = system.dsp.flush_count();
	u64 samples = 0;
	for (auto _ : state)
	{
		system.sample();
		++samples;
	}
	benchmark::DoNotOptimize(system.dsp.aacc);
	benchmark::DoNotOptimize(system.dsp.macc);
	state.SetItemsProcessed(s64(samples * words_per_sample));
	state.counters["MIPS"] = benchmark::Counter(double(samples * words_per_sample) / 1e6, benchmark::Counter::kIsRate);
	state.counters["handler_calls_per_s"] = benchmark::Counter(double(samples * calls_per_sample), benchmark::Counter::kIsRate);
	state.counters["words_per_sample"] = double(words_per_sample);
	state.counters["decodes_per_sample"] = double(system.dsp.decode_count() - decodes) / double(samples ? samples : 1);
	state.counters["flushes"] = double(system.dsp.flush_count() - flushes);
}

// the entries the loop runs in one sample, in order, repeats written out
std::vector<tms57002_device::icd> flat_entries(tms_system &system, u64 *words, u64 *calls)
{
	// Has to match the op number the decoder gives rptk, or repeated words would be counted once.
	constexpr u16 RPTK_OP = 1647;
	std::vector<tms57002_device::icd> flat;
	// The walk below follows next links and decodes nothing on the way, so a whole sample must
	// have run first.
	system.sample();
	system.dsp.pc = 0;
	int index = system.dsp.decode_get_pc();
	int repeat = 0;
	*words = *calls = 0;
	for (int i = 0; i < PROGRAM_WORDS; ++i)
	{
		std::vector<tms57002_device::icd> one;
		for (;;)
		{
			const tms57002_device::icd &e = system.dsp.entry(index);
			one.push_back(e);
			index = e.next;
			// Ops 0 to 3 end a word and are not handler calls, which is why the call count below
			// is one less than the entries copied.
			if (e.op < 4)
				break;
		}
		for (int k = 0; k <= repeat; ++k)
		{
			flat.insert(flat.end(), one.begin(), one.end());
			*words += 1;
			*calls += one.size() - 1;
		}
		// Set after the word is copied, so it applies to the next one. After rptk(7) that word is
		// written eight times; sixteen such blocks turn mac_program's 256 words into 368.
		repeat = one.front().op == RPTK_OP ? one.front().param : 0;
	}
	return flat;
}

void run_flat(benchmark::State &state, const std::vector<u32> &program)
{
	tms_system system(program);
	u64 words_per_sample, calls_per_sample;
	const std::vector<tms57002_device::icd> flat = flat_entries(system, &words_per_sample, &calls_per_sample);
	u64 samples = 0;
	for (auto _ : state)
	{
		tms57002_device &d = system.dsp;
		// The same shift as at the end of each word: with macc at A, B and C after three words,
		// the fourth finds B in macc_read and C in macc_write.
		d.macc_read = d.macc_write;
		d.macc_write = d.macc;
		for (const tms57002_device::icd &e : flat)
		{
			if (e.op >= 4)
			{
				d.run_op(e);
				continue;
			}
			// The end-of-word op carries the address steps in its two low bits, so op 3 advances
			// both ca and id.
			if (e.op & 1)
				d.ca++;
			if (e.op & 2)
				d.id++;
			d.macc_read = d.macc_write;
			d.macc_write = d.macc;
		}
		// Clears the idle state and any pending repeat before the next pass; the repeats are
		// already written out in the array.
		d.sti &= ~tms57002_device::STI_IDLE;
		d.rptc_next = 0;
		++samples;
	}
	benchmark::DoNotOptimize(system.dsp.aacc);
	benchmark::DoNotOptimize(system.dsp.macc);
	state.SetItemsProcessed(s64(samples * words_per_sample));
	state.counters["MIPS"] = benchmark::Counter(double(samples * words_per_sample) / 1e6, benchmark::Counter::kIsRate);
	state.counters["handler_calls_per_s"] = benchmark::Counter(double(samples * calls_per_sample), benchmark::Counter::kIsRate);
	state.counters["words_per_sample"] = double(words_per_sample);
}

void BM_Tms57002Loop(benchmark::State &state) { run_loop(state, bench_program()); }
BENCHMARK(BM_Tms57002Loop);

void BM_Tms57002FlatHandlers(benchmark::State &state) { run_flat(state, bench_program()); }
BENCHMARK(BM_Tms57002FlatHandlers);

void BM_Tms57002MacLoop(benchmark::State &state) { run_loop(state, mac_program()); }
BENCHMARK(BM_Tms57002MacLoop);

void BM_Tms57002MacFlatHandlers(benchmark::State &state) { run_flat(state, mac_program()); }
BENCHMARK(BM_Tms57002MacFlatHandlers);

} // anonymous namespace

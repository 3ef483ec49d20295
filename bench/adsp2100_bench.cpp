// The ADSP-21xx core: instructions per host second on a 16-tap FIR (dual
// reads through two circular buffers, the MAC in a DO loop), beside a bare
// interpreter of the same words over host arrays that leaves the same MR; and
// the slices a JUMP-to-self wait gives up per second.
#include "cpu/adsp2100/adsp2100.h"
#include "device/driver.h"
#include "device/gamedrv.h"
#include "device/mconfig.h"
#include "machine/emuopts.h"
#include "machine/machine.h"
#include "machine/main.h"

#include "../tests/emu/machine_access.h"
#include "bench_allocations.h"

#include <benchmark/benchmark.h>

#include <array>
#include <vector>

namespace {

constexpr int SLICE = 100000;

// CNTR = 15; MR = 0, MX0 = DM(I0,M0), MY0 = PM(I4,M4); DO 3 UNTIL CE;
// MR = MR + MX0 * MY0 (SS), MX0 = DM(I0,M0), MY0 = PM(I4,M4); MR = MR + MX0 * MY0 (SS); JUMP 0
const std::vector<u32> fir_program = { 0x3c00f5, 0xe89800, 0x14003e, 0xe90000 | 0x080000, 0x210000 | 0xf, 0x18000f };

DECLARE_DEVICE_TYPE(ADSP2181_BENCH_CPU, bench_adsp2181_device)

class bench_adsp2181_device : public adsp2181_device
{
public:
	using adsp2181_device::adsp2181_device;

	int run(int cycles)
	{
		m_icount = cycles;
		execute_run();
		return m_icount;
	}
	u64 mr() const { return m_core.mr.mr; }
	void setup_fir()
	{
		write_reg1(8, 16);
		write_reg1(4, 1);
		write_reg2(8, 16);
		write_reg2(4, 1);
	}
};

DEFINE_DEVICE_TYPE(ADSP2181_BENCH_CPU, bench_adsp2181_device, "adsp2181_bench_cpu", "ADSP-2181 benchmark")

class bench_driver : public driver_device
{
public:
	using driver_device::driver_device;

protected:
	void device_add_mconfig(machine_config &config) override
	{
		config.device_add<bench_adsp2181_device>("maincpu", ADSP2181_BENCH_CPU, 16'670'000);
	}
};

DEFINE_DRIVER_TYPE(ADSP2181_BENCH_DRIVER, bench_driver, "adspbench", "ADSP-2181 Benchmark System")

struct adsp_system
{
	game_driver driver{ ADSP2181_BENCH_DRIVER_device_type_record, "0", "", "", nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, machine_flags::NONE, "adspbench" };
	emu_options options;
	emu_test::null_osd osd;
	machine_manager manager{ options, osd };
	machine_config config{ driver, options };
	running_machine machine{ config, manager };
	bench_adsp2181_device &cpu;
	std::array<u32, 0x4000> pgm{};
	std::array<u16, 0x4000> data{};

	explicit adsp_system(const std::vector<u32> &code)
		: cpu(dynamic_cast<bench_adsp2181_device &>(*config.root_device().subdevice("maincpu")))
	{
		emu_test::machine_access::start(machine);
		cpu.space(AS_PROGRAM).install_ram_generic(0x0000, 0x3fff, 0, read_or_write::READWRITE, pgm.data());
		cpu.space(AS_DATA).install_ram_generic(0x0000, 0x3fff, 0, read_or_write::READWRITE, data.data());
		emu_test::machine_access::reset(machine);
		for (size_t n = 0; n < code.size(); ++n)
			pgm[n] = code[n];
		// taps in program memory from 0x0000 would overlap the code: keep the
		// samples and taps both at 0, the taps reading the code's own words
		for (u32 n = 0; n < 16; ++n)
			data[n] = u16(0x1000 + 0x0111 * n);
		cpu.setup_fir();
	}
	~adsp_system() { emu_test::machine_access::stop(machine); }
};

// the FIR's words over host arrays: only the groups the program uses
struct bare_fir
{
	std::array<u32, 0x4000> pgm{};
	std::array<u16, 0x4000> data{};
	u64 mr = 0;
	// kept between slices, as the core keeps its own
	u32 pc = 0, loop_end = 0xffff, loop_start = 0, cntr = 0, cntr_saved = 0, i0 = 0, i4 = 0;
	u16 mx0 = 0, my0 = 0;

	explicit bare_fir(const adsp_system &system) : pgm(system.pgm), data(system.data) { }

	void run(long count)
	{
		u64 r = mr;
		for (long n = 0; n < count; ++n)
		{
			u32 const op = pgm[pc] & 0xffffff;
			if (pc != loop_end)
				++pc;
			else if (--cntr > 0)
				pc = loop_start;
			else
			{
				cntr = cntr_saved;
				loop_end = 0xffff;
				++pc;
			}
			u32 const group = op >> 16;
			if (group >= 0x30 && group < 0x40)
			{
				cntr_saved = cntr;
				cntr = (op >> 4) & 0x3fff;
			}
			else if (group >= 0x14 && group < 0x18)
			{
				loop_end = (op >> 4) & 0x3fff;
				loop_start = pc;
			}
			else if (group >= 0x18 && group < 0x1c)
				pc = (op >> 4) & 0x3fff;
			else
			{
				s64 const y = ((op >> 11) & 3) == 3 ? 0 : s16(my0);
				s64 const product = s64(s16(mx0)) * y * 2;
				r = (((op >> 13) & 15) == 8 ? r : 0) + u64(product);
				if (group >= 0xc0)
				{
					mx0 = data[i0];
					i0 = (i0 + 1) & 15;
					my0 = u16(pgm[i4] >> 8);
					i4 = (i4 + 1) & 15;
				}
			}
		}
		mr = r;
	}
};

void BM_Adsp2100Fir(benchmark::State &state)
{
	adsp_system system(fir_program);
	// the first slice finds the memory windows of the maps just installed
	system.cpu.run(SLICE);
	u64 instructions = 0;
	u64 const before = vexo_bench::allocations();
	for (auto _ : state)
		instructions += u64(SLICE - system.cpu.run(SLICE));
	vexo_bench::check_no_allocations(state, before);
	state.counters["MIPS"] = benchmark::Counter(double(instructions) / 1e6, benchmark::Counter::kIsRate);
	state.counters["ns_per_insn"] = benchmark::Counter(double(instructions) / 1e9, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
	state.SetItemsProcessed(s64(instructions));
}
BENCHMARK(BM_Adsp2100Fir);

void BM_Adsp2100FirBare(benchmark::State &state)
{
	adsp_system system(fir_program);
	bare_fir bare(system);
	u64 instructions = 0;
	u64 const before = vexo_bench::allocations();
	for (auto _ : state)
	{
		bare.run(SLICE);
		instructions += SLICE;
	}
	vexo_bench::check_no_allocations(state, before);
	benchmark::DoNotOptimize(bare.mr);
	state.counters["MIPS"] = benchmark::Counter(double(instructions) / 1e6, benchmark::Counter::kIsRate);
	state.counters["ns_per_insn"] = benchmark::Counter(double(instructions) / 1e9, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
	state.SetItemsProcessed(s64(instructions));
}
BENCHMARK(BM_Adsp2100FirBare);

// the same MR after the same number of instructions, or the comparison is
// void: a pass is 20 instructions, and 19 more end on the last product of a sum
void BM_Adsp2100FirSameMr(benchmark::State &state)
{
	for (auto _ : state)
	{
		adsp_system system(fir_program);
		bare_fir bare(system);
		constexpr int COUNT = 20 * 1000 + 19;
		// the taps are the words at 0-15, the code's own followed by zeros
		u64 sum = 0;
		for (u32 n = 0; n < 16; ++n)
			sum += u64(s64(s16(system.data[n])) * s16(u16(system.pgm[n] >> 8)) * 2);
		if (system.cpu.run(COUNT) != 0)
			state.SkipWithError("the core ran a different number of instructions");
		bare.run(COUNT);
		if (system.cpu.mr() != sum)
			state.SkipWithError("the core's MR is not the FIR's sum");
		else if (bare.mr != sum)
			state.SkipWithError("the bare interpreter's MR differs from the core's");
	}
}
BENCHMARK(BM_Adsp2100FirSameMr)->Iterations(1);

void BM_Adsp2100JumpToSelf(benchmark::State &state)
{
	adsp_system system({ 0x18000f });
	system.cpu.run(SLICE);
	u64 slices = 0;
	u64 const before = vexo_bench::allocations();
	for (auto _ : state)
	{
		system.cpu.run(SLICE);
		++slices;
	}
	vexo_bench::check_no_allocations(state, before);
	// the wait gives up each slice whole: slices, not instructions, per second
	state.counters["slices"] = benchmark::Counter(double(slices), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_Adsp2100JumpToSelf);

} // anonymous namespace

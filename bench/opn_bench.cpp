// The YM2610B of the FX-1A board: one emulated second of six FM channels
// with the LFO, six ADPCM-A channels and ADPCM-B, and its SSG at 250 kHz
// with tones, noise and an envelope; beside it a plain loop of the FM's
// shape (24 operators a sample, each a phase step and two table lookups,
// summed as algorithm 7). Then the SSG's one-output path alone, and the
// start of a one-output PSG (which builds the combined table) against a
// three-output one. The updates may not allocate.
#include "device/device.h"
#include "device/disound.h"
#include "device/driver.h"
#include "device/gamedrv.h"
#include "device/mconfig.h"
#include "machine/emuopts.h"
#include "machine/machine.h"
#include "machine/main.h"
#include "machine/save.h"
#include "memory/emumem.h"

#include "sound/2610intf.h"
#include "sound/opn.h"
#include "sound/opnb.h"

#include "../tests/emu/machine_access.h"
#include "bench_allocations.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>
#include <random>
#include <vector>

namespace {

constexpr u32 OPN_CLOCK = 8'000'000;
constexpr int FM_RATE = int(OPN_CLOCK / 72);
constexpr int SSG_RATE = int(OPN_CLOCK / 32);
constexpr u32 ROM_BYTES = 0x100000;
constexpr int BLOCKS = 50;

template <device_type Type>
class bench_opn_driver : public driver_device
{
public:
	using driver_device::driver_device;

protected:
	void device_add_mconfig(machine_config &config) override { config.device_add("ymsnd", Type, OPN_CLOCK); }
};

using bench_ym2610b_driver = bench_opn_driver<YM2610B>;
using bench_ym2610_driver = bench_opn_driver<YM2610>;
using bench_ymz284_driver = bench_opn_driver<YMZ284>;
using bench_ay8910_driver = bench_opn_driver<AY8910>;

DEFINE_DRIVER_TYPE(BENCH_YM2610B_DRIVER, bench_ym2610b_driver, "benchym2610b", "Benchmark YM2610B")
DEFINE_DRIVER_TYPE(BENCH_YM2610_DRIVER, bench_ym2610_driver, "benchym2610", "Benchmark YM2610")
DEFINE_DRIVER_TYPE(BENCH_YMZ284_DRIVER, bench_ymz284_driver, "benchymz284", "Benchmark one-output PSG")
DEFINE_DRIVER_TYPE(BENCH_AY8910_DRIVER, bench_ay8910_driver, "benchay8910", "Benchmark three-output PSG")

struct ssg_update : ym2610b_device { using ay8910_device::sound_stream_update; };

struct bench_opn_rig
{
	game_driver driver;
	emu_options options;
	emu_test::null_osd osd;
	machine_manager manager{ options, osd };
	machine_config config;
	running_machine machine{ config, manager };

	static game_driver make_driver(emu::detail::device_type_impl_base &type, const char *name)
	{
		game_driver d{ type, "0", "", "", nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, machine_flags::SUPPORTS_SAVE, "" };
		std::strncpy(d.name, name, sizeof(d.name) - 1);
		return d;
	}

	bench_opn_rig(emu::detail::device_type_impl_base &type, const char *name, bool roms)
		: driver(make_driver(type, name))
		, config{ driver, options }
	{
		if (roms)
		{
			std::mt19937 random(2610);
			for (const char *tag : { ":ymsnd", ":ymsnd.deltat" })
			{
				u8 *const base = machine.memory().region_alloc(tag, ROM_BYTES, 1, ENDIANNESS_LITTLE)->base();
				for (u32 i = 0; i < ROM_BYTES; i++)
					base[i] = u8(random());
			}
		}
		emu_test::machine_access::start(machine);
		emu_test::machine_access::reset(machine);
		machine.save().allow_registration(false);
	}
	~bench_opn_rig() { emu_test::machine_access::stop(machine); }

	ym2610b_device &ymsnd() { return dynamic_cast<ym2610b_device &>(*config.root_device().subdevice("ymsnd")); }
	ym2610_device &ym2610() { return dynamic_cast<ym2610_device &>(*config.root_device().subdevice("ymsnd")); }
};

// one emulated second in the sound manager's blocks per iteration, as a share of real time
template <typename Block>
void emulated_second(benchmark::State &state, Block &&block)
{
	for (int b = 0; b < BLOCKS; ++b)
		block();
	u64 const before = vexo_bench::allocations();
	auto const start = std::chrono::steady_clock::now();
	for (auto _ : state)
	{
		for (int b = 0; b < BLOCKS; ++b)
			block();
		benchmark::ClobberMemory();
	}
	std::chrono::duration<double> const spent = std::chrono::steady_clock::now() - start;
	vexo_bench::check_no_allocations(state, before);
	state.counters["real_time_percent"] = 100.0 * spent.count() / double(state.iterations());
}

void program(ym2610_device &ym)
{
	auto reg = [&ym](int bank, int r, int v) { ym.write(offs_t(bank * 2), u8(r)); ym.write(offs_t(bank * 2 + 1), u8(v)); };
	reg(0, 0x22, 0x08 | 3);   // LFO on
	for (int c = 0; c < 6; c++)
	{
		int const bank = c / 3, r = c % 3;
		reg(bank, 0xb0 + r, 0x30 | (c & 7));
		reg(bank, 0xb4 + r, 0xc0 | 0x20 | 0x03);
		for (int op = 0; op < 4; op++)
		{
			int const o = r + op * 4;
			reg(bank, 0x30 + o, 0x11 + op);
			reg(bank, 0x40 + o, 0x10 + op * 4);
			reg(bank, 0x50 + o, 0x1c);
			reg(bank, 0x60 + o, 0x84);
			reg(bank, 0x70 + o, 0x02);
			reg(bank, 0x80 + o, 0x24);
		}
		reg(bank, 0xa4 + r, (3 + c % 3) << 3 | 0x02);
		reg(bank, 0xa0 + r, 0x6a + c * 7);
		reg(0, 0x28, 0xf0 | (bank ? 4 : 0) | r);
	}
	// six ADPCM-A channels over the whole ROM
	reg(1, 0x01, 0x3f);
	for (int c = 0; c < 6; c++)
	{
		reg(1, 0x08 + c, 0xdf);
		reg(1, 0x10 + c, 0x00);
		reg(1, 0x18 + c, u8(c));
		reg(1, 0x20 + c, 0xff);
		reg(1, 0x28 + c, 0x0f);
	}
	reg(1, 0x00, 0x3f);
	// ADPCM-B repeating over the whole ROM at a high rate
	reg(0, 0x12, 0x00);
	reg(0, 0x13, 0x00);
	reg(0, 0x14, 0xff);
	reg(0, 0x15, 0x0f);
	reg(0, 0x19, 0x00);
	reg(0, 0x1a, 0xc0);
	reg(0, 0x1b, 0xff);
	reg(0, 0x11, 0xc0);
	reg(0, 0x10, 0x90);
	// SSG: three tones, noise on C, an envelope on B
	static const u8 ssg[][2] = { { 0, 0x1c }, { 1, 0x01 }, { 2, 0x80 }, { 3, 0x00 }, { 4, 0x40 }, { 5, 0x02 }, { 6, 0x0c },
		{ 7, 0x18 }, { 8, 0x0f }, { 9, 0x10 }, { 10, 0x0c }, { 11, 0x00 }, { 12, 0x04 }, { 13, 0x0e } };
	for (auto const &w : ssg)
		reg(0, w[0], w[1]);
}

void BM_Ym2610bSecond(benchmark::State &state)
{
	bench_opn_rig rig(BENCH_YM2610B_DRIVER_device_type_record, "benchym2610b", true);
	ym2610b_device &ym = rig.ymsnd();
	program(ym);
	std::vector<s32> left(FM_RATE), right(FM_RATE), ssg(SSG_RATE);
	s32 *fm_out[] = { left.data(), right.data() };
	s32 *ssg_out[] = { ssg.data() };
	auto const ssg_generate = &ssg_update::sound_stream_update;
	emulated_second(state, [&] {
		opn::ym2610b_update_one(ym.chip(), fm_out, FM_RATE / BLOCKS);
		(ym.*ssg_generate)(*ym.ssg_stream(), nullptr, ssg_out, SSG_RATE / BLOCKS);
	});
}
BENCHMARK(BM_Ym2610bSecond)->Unit(benchmark::kMillisecond);

// the FM part alone, for the comparison with the plain loop
void BM_Ym2610bFmOnlySecond(benchmark::State &state)
{
	bench_opn_rig rig(BENCH_YM2610B_DRIVER_device_type_record, "benchym2610b", true);
	ym2610b_device &ym = rig.ymsnd();
	program(ym);
	auto reg = [&ym](int bank, int r, int v) { ym.write(offs_t(bank * 2), u8(r)); ym.write(offs_t(bank * 2 + 1), u8(v)); };
	reg(1, 0x00, 0xbf);
	reg(0, 0x10, 0x01);
	std::vector<s32> left(FM_RATE), right(FM_RATE);
	s32 *fm_out[] = { left.data(), right.data() };
	emulated_second(state, [&] { opn::ym2610b_update_one(ym.chip(), fm_out, FM_RATE / BLOCKS); });
}
BENCHMARK(BM_Ym2610bFmOnlySecond)->Unit(benchmark::kMillisecond);

void BM_PlainFmShapeSecond(benchmark::State &state)
{
	opn::init_tables();
	u32 phase[24], step[24];
	for (int i = 0; i < 24; i++)
	{
		phase[i] = 0;
		step[i] = u32(0x40000 + i * 0x1234);
	}
	std::vector<s32> out(FM_RATE);
	emulated_second(state, [&] {
		for (int s = 0; s < FM_RATE / BLOCKS; s++)
		{
			s32 sum = 0;
			for (int i = 0; i < 24; i++)
			{
				u32 const p = u32(i * 8 * 8) + opn::sin_tab[(phase[i] >> 16) & (opn::SIN_LEN - 1)];
				sum += (p < u32(opn::TL_TAB_LEN)) ? opn::tl_tab[p] : 0;
				phase[i] += step[i];
			}
			out[std::size_t(s)] = sum;
		}
	});
	benchmark::DoNotOptimize(out.data());
}
BENCHMARK(BM_PlainFmShapeSecond)->Unit(benchmark::kMillisecond);

void BM_SsgOneOutputSecond(benchmark::State &state)
{
	bench_opn_rig rig(BENCH_YM2610B_DRIVER_device_type_record, "benchym2610b", false);
	ym2610b_device &ym = rig.ymsnd();
	program(ym);
	std::vector<s32> ssg(SSG_RATE);
	s32 *ssg_out[] = { ssg.data() };
	auto const ssg_generate = &ssg_update::sound_stream_update;
	emulated_second(state, [&] { (ym.*ssg_generate)(*ym.ssg_stream(), nullptr, ssg_out, SSG_RATE / BLOCKS); });
}
BENCHMARK(BM_SsgOneOutputSecond)->Unit(benchmark::kMillisecond);

// A YM2610 given the YM2610B's program: channels 1 and 4 keyed, so every
// update logs a line to the listener. Lines are built and allocated only
// because somebody listens.
void BM_Ym2610KeyedLoggedSecond(benchmark::State &state)
{
	bench_opn_rig rig(BENCH_YM2610_DRIVER_device_type_record, "benchym2610", true);
	u64 lines = 0;
	rig.machine.add_logerror_callback([&lines](const char *) { lines++; });
	ym2610_device &ym = rig.ym2610();
	program(ym);
	std::vector<s32> left(FM_RATE), right(FM_RATE);
	s32 *fm_out[] = { left.data(), right.data() };
	auto const start = std::chrono::steady_clock::now();
	for (auto _ : state)
	{
		for (int b = 0; b < BLOCKS; ++b)
			opn::ym2610_update_one(ym.chip(), fm_out, FM_RATE / BLOCKS);
		benchmark::ClobberMemory();
	}
	std::chrono::duration<double> const spent = std::chrono::steady_clock::now() - start;
	state.counters["real_time_percent"] = 100.0 * spent.count() / double(state.iterations());
	state.counters["lines_per_second"] = double(lines) / double(state.iterations());
}
BENCHMARK(BM_Ym2610KeyedLoggedSecond)->Unit(benchmark::kMillisecond);

// machine start with the 1 MiB combined table built, and without it
void BM_StartOneOutputPsg(benchmark::State &state)
{
	for (auto _ : state)
	{
		bench_opn_rig rig(BENCH_YMZ284_DRIVER_device_type_record, "benchymz284", false);
		benchmark::DoNotOptimize(&rig);
	}
}
BENCHMARK(BM_StartOneOutputPsg)->Unit(benchmark::kMillisecond);

void BM_StartThreeOutputPsg(benchmark::State &state)
{
	for (auto _ : state)
	{
		bench_opn_rig rig(BENCH_AY8910_DRIVER_device_type_record, "benchay8910", false);
		benchmark::DoNotOptimize(&rig);
	}
}
BENCHMARK(BM_StartThreeOutputPsg)->Unit(benchmark::kMillisecond);

} // namespace

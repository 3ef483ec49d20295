// The YMF271 against a plain loop of the same shape: one emulated second at
// 44,100 Hz with all 48 slots sounding (FM groups with their LFOs, PCM
// groups of both sample widths), beside 48 sine-table operators with a
// 16.16 phase, a gain multiply and the four-channel accumulate. A variant
// holds one group's PFM bit with a log listener attached. The updates may
// not allocate.
#include "device/device.h"
#include "device/disound.h"
#include "device/driver.h"
#include "device/gamedrv.h"
#include "device/mconfig.h"
#include "machine/emuopts.h"
#include "machine/machine.h"
#include "machine/main.h"
#include "memory/emumem.h"

#include "sound/ymf271.h"

#include "../tests/emu/machine_access.h"
#include "bench_allocations.h"
#include "bench_sound.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>
#include <vector>

namespace {

constexpr u32 YMF_CLOCK = 16'934'400;
constexpr int YMF_RATE = int(YMF_CLOCK / 384);
constexpr u32 YMF_ROM_SIZE = 0x20000;

class bench_ymf_driver : public driver_device
{
public:
	using driver_device::driver_device;

protected:
	void device_add_mconfig(machine_config &config) override
	{
		config.device_add("ymf", YMF271, YMF_CLOCK);
	}
};

DEFINE_DRIVER_TYPE(BENCH_YMF_DRIVER, bench_ymf_driver, "benchymf", "Benchmark YMF271")

struct ymf_update : ymf271_device { using ymf271_device::sound_stream_update; };

struct bench_ymf_rig
{
	game_driver driver{ BENCH_YMF_DRIVER_device_type_record, "0", "", "", nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, machine_flags::NONE, "benchymf" };
	emu_options options;
	emu_test::null_osd osd;
	machine_manager manager{ options, osd };
	machine_config config{ driver, options };
	running_machine machine{ config, manager };

	bench_ymf_rig()
	{
		u8 *const rom = machine.memory().region_alloc(":ymf", YMF_ROM_SIZE, 1, ENDIANNESS_LITTLE)->base();
		u32 x = 1;
		for (u32 i = 0; i < YMF_ROM_SIZE; ++i)
		{
			x = x * 1664525 + 1013904223;
			rom[i] = u8(x >> 24);
		}
		emu_test::machine_access::start(machine);
	}
	~bench_ymf_rig() { emu_test::machine_access::stop(machine); }

	ymf271_device &ymf() { return dynamic_cast<ymf271_device &>(*config.root_device().subdevice("ymf")); }
};

// Groups 0-7 four-slot FM with pitch and amplitude LFOs, groups 8-11 single
// PCM slots, 8- and 12-bit in turn; no slot decays, so all stay keyed.
void key_all_slots(ymf271_device &ymf, bool pfm)
{
	const u8 group_nibble[12] = { 0, 1, 2, 4, 5, 6, 8, 9, 10, 12, 13, 14 };
	auto fm = [&ymf, &group_nibble] (int bank, int group, int reg, u8 data)
	{
		ymf.write(offs_t(2 * bank), u8((reg << 4) | group_nibble[group]));
		ymf.write(offs_t(2 * bank + 1), data);
	};
	auto pcm = [&ymf, &group_nibble] (int slot, int reg, u8 data)
	{
		ymf.write(8, u8((reg << 4) | group_nibble[slot / 4]));
		ymf.write(9, data);
	};
	for (int g = 0; g < 12; ++g)
	{
		bool const is_pcm = g >= 8;
		ymf.write(12, group_nibble[g]);
		ymf.write(13, is_pcm ? 3 : ((pfm && g == 0) ? 0x80 : 0));
		for (int bank = 0; bank < 4; ++bank)
		{
			int const slot = g + 12 * bank;
			fm(bank, g, 11, is_pcm ? 7 : u8(((g + bank) % 7) | 0x30));
			fm(bank, g, 1, u8(180 + g * 6));
			fm(bank, g, 2, u8(((g + bank) & 3) | 0x28 | 0x40));
			fm(bank, g, 3, u8(1 + (bank & 3)));
			fm(bank, g, 4, 8);
			fm(bank, g, 5, 31);
			fm(bank, g, 6, 0);
			fm(bank, g, 8, 0x40);
			fm(bank, g, 10, u8(0x40 | (g & 3)));
			fm(bank, g, 9, u8(0x20 * bank));
			fm(bank, g, 12, u8(g * 2 + bank));
			fm(bank, g, 13, 0x12);
			fm(bank, g, 14, 0x34);
			if (is_pcm)
			{
				pcm(slot, 0, u8(slot * 16));
				pcm(slot, 1, u8(slot));
				pcm(slot, 3, 0x00);
				pcm(slot, 4, 0x10);
				pcm(slot, 6, 0x00);
				pcm(slot, 7, 0x02);
				pcm(slot, 9, (bank & 1) ? 4 : 0);
			}
		}
		for (int bank = 0; bank < 4; ++bank)
			fm(bank, g, 0, 1);
	}
}

// one emulated second at the chip's rate
template <typename Block>
void emulated_seconds(benchmark::State &state, Block &&block)
{
	vexo_bench::emulated_seconds(state, YMF_RATE, block);
}

void BM_Ymf271Second(benchmark::State &state)
{
	bool const pfm = state.range(0) != 0;
	bench_ymf_rig rig;
	ymf271_device &ymf = rig.ymf();
	u64 log_lines = 0;
	if (pfm)
		emu_test::machine_access::listen(rig.machine, [&log_lines] (const char *) { ++log_lines; });
	key_all_slots(ymf, pfm);
	std::vector<s32> out[4];
	s32 *outputs[4];
	for (int k = 0; k < 4; ++k)
	{
		out[k].resize(YMF_RATE);
		outputs[k] = out[k].data();
	}
	auto const update = &ymf_update::sound_stream_update;
	emulated_seconds(state, [&] (int samples) { (ymf.*update)(*ymf.get_stream(), nullptr, outputs, samples); });
	state.counters["log_lines"] = double(log_lines);
	state.SetLabel(pfm ? "PFM bit, log listener" : "48 slots");
	benchmark::DoNotOptimize(out[0][100]);
}
BENCHMARK(BM_Ymf271Second)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// 48 operators: a sine table read at a 16.16 phase, a gain multiply and the
// four-channel accumulate, in the same blocks
void BM_PlainOperators48Second(benchmark::State &state)
{
	std::vector<s16> sine(1024);
	for (int j = 0; j < 1024; ++j)
		sine[std::size_t(j)] = s16(std::sin((2 * j + 1) * M_PI / 1024) * 32767.0);
	u32 phase[48], step[48];
	s32 gain[48], level[48][4];
	for (int s = 0; s < 48; ++s)
	{
		phase[s] = 0;
		step[s] = 0x40000u + u32(s) * 0x1234u;
		gain[s] = 40000 + s * 100;
		for (int k = 0; k < 4; ++k)
			level[s][k] = 65536 >> ((s + k) & 3);
	}
	std::vector<s32> mix(std::size_t(YMF_RATE) * 4);
	emulated_seconds(state, [&] (int samples)
	{
		std::memset(mix.data(), 0, std::size_t(samples) * 4 * sizeof(s32));
		for (int i = 0; i < samples; ++i)
		{
			s64 acc[4] = { 0, 0, 0, 0 };
			for (int s = 0; s < 48; ++s)
			{
				s64 const v = (s64(sine[(phase[s] >> 16) & 1023]) * gain[s]) >> 16;
				phase[s] += step[s];
				for (int k = 0; k < 4; ++k)
					acc[k] += v * level[s][k];
			}
			for (int k = 0; k < 4; ++k)
				mix[std::size_t(4 * i + k)] += s32(acc[k] >> 16);
		}
		benchmark::DoNotOptimize(mix.data());
	});
}
BENCHMARK(BM_PlainOperators48Second)->Unit(benchmark::kMillisecond);

} // anonymous namespace

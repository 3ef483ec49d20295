// One emulated second of the SPU with 24 keyed voices: plain, noise,
// pitch-modulated and reverb-enabled, against a plain mixing loop over the
// same frames; and the cache's cost when DMA writes 64 KiB per video frame
// into the samples being played. The stream updates may not allocate.
// Each iteration is one emulated second, so x_realtime is emulated seconds
// per host second.
#include "device/device.h"
#include "device/driver.h"
#include "device/gamedrv.h"
#include "device/mconfig.h"
#include "machine/emuopts.h"
#include "machine/machine.h"
#include "machine/main.h"

#include "sound/spu.h"

#include "../tests/emu/machine_access.h"
#include "bench_allocations.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

constexpr u32 FRAMES_PER_SECOND = 44100;
// the sound manager's update: 1/50 s
constexpr u32 UPDATE_FRAMES = 882;
constexpr u32 SAMPLE_BASE = 0x1000;
constexpr u32 SAMPLE_BLOCKS = 64;

class bench_spu_driver : public driver_device
{
public:
	using driver_device::driver_device;

protected:
	void device_add_mconfig(machine_config &config) override { config.device_add("spu", SPU, 0); }
};

DEFINE_DRIVER_TYPE(BENCH_SPU_DRIVER, bench_spu_driver, "benchspu", "Benchmark SPU")

// the stream callback, reached as the sound manager reaches it
struct spu_update : spu_device
{
	using spu_device::sound_stream_update;
};

struct bench_spu_rig
{
	game_driver driver{ BENCH_SPU_DRIVER_device_type_record, "0", "", "", nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, machine_flags::NONE, "benchspu" };
	emu_options options;
	emu_test::null_osd osd;
	machine_manager manager{ options, osd };
	machine_config config{ driver, options };
	running_machine machine{ config, manager };
	spu_device &spu;
	std::vector<stream_sample_t> left = std::vector<stream_sample_t>(UPDATE_FRAMES);
	std::vector<stream_sample_t> right = std::vector<stream_sample_t>(UPDATE_FRAMES);

	bench_spu_rig()
		: spu(dynamic_cast<spu_device &>(*config.root_device().subdevice("spu")))
	{
		emu_test::machine_access::start(machine);
		emu_test::machine_access::reset(machine);
	}
	~bench_spu_rig() { emu_test::machine_access::stop(machine); }

	void wr(u32 byte_offset, u16 data) { spu.write(machine.dummy_space(), byte_offset / 2, data); }

	void load(u32 address, const std::vector<u8> &bytes)
	{
		std::vector<u32> words((bytes.size() + 3) / 4);
		std::memcpy(words.data(), bytes.data(), bytes.size());
		wr(0x1a6, u16(address / 8));
		spu.dma_write(words.data(), 0, u32(words.size()));
	}

	void key_all(u32 start)
	{
		for (int v = 0; v < 24; v++)
		{
			u32 const base = u32(v) * 0x10;
			wr(base + 0x0, 0x1800);
			wr(base + 0x2, 0x1800);
			wr(base + 0x4, u16(0x0c00 + 0x40 * v));
			wr(base + 0x6, u16(start / 8));
			wr(base + 0x8, 0x7f0f);
			wr(base + 0xa, 0x1fc0);
		}
		wr(0x188, 0xffff);
		wr(0x18a, 0x00ff);
	}

	void update(u32 frames)
	{
		stream_sample_t *outputs[2] = { left.data(), right.data() };
		(spu.*(&spu_update::sound_stream_update))(*spu.stream(), nullptr, outputs, int(frames));
	}
};

// a looping sample of varied ADPCM blocks
std::vector<u8> looping_sample(u32 blocks, bool end_flag)
{
	std::vector<u8> out(16 * blocks);
	u32 seed = 12345;
	for (u32 b = 0; b < blocks; b++)
	{
		u8 *const p = &out[16 * b];
		p[0] = u8(((b % 3) << 4) | 6);
		p[1] = (b == 0) ? 6 : 0;
		for (int i = 2; i < 16; i++)
		{
			seed = seed * 1103515245 + 12345;
			p[i] = u8(seed >> 16);
		}
	}
	if (end_flag)
		out[16 * (blocks - 1) + 1] = 3;
	return out;
}

enum class variant { plain, noise, modulated, reverb };

void run_second(benchmark::State &state, variant kind)
{
	bench_spu_rig rig;
	rig.load(SAMPLE_BASE, looping_sample(SAMPLE_BLOCKS, true));
	rig.key_all(SAMPLE_BASE);
	switch (kind)
	{
	case variant::plain:
		break;
	case variant::noise:
		rig.wr(0x1aa, 0x3f00);
		rig.wr(0x194, 0xffff);
		rig.wr(0x196, 0x00ff);
		break;
	case variant::modulated:
		rig.wr(0x190, 0xfffe);
		rig.wr(0x192, 0x00ff);
		break;
	case variant::reverb:
		for (int i = 0; i < 32; i++)
			rig.wr(0x1c0 + 2 * u32(i), spu_device::reverb::presets[5].regs[i]);
		rig.wr(0x184, 0x3000);
		rig.wr(0x186, 0x3000);
		rig.wr(0x198, 0xffff);
		rig.wr(0x19a, 0x00ff);
		break;
	}
	// a second first, so that every voice has looped and made its loop cache
	for (u32 done = 0; done < FRAMES_PER_SECOND; done += UPDATE_FRAMES)
		rig.update(UPDATE_FRAMES);

	u64 const before = vexo_bench::allocations();
	for (auto _ : state)
	{
		for (u32 done = 0; done < FRAMES_PER_SECOND; done += UPDATE_FRAMES)
			rig.update(UPDATE_FRAMES);
		benchmark::DoNotOptimize(rig.left.data());
	}
	vexo_bench::check_no_allocations(state, before);
	state.counters["x_realtime"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
	state.SetItemsProcessed(state.iterations() * FRAMES_PER_SECOND);
}

void BM_SpuSecondPlain(benchmark::State &state) { run_second(state, variant::plain); }
void BM_SpuSecondNoise(benchmark::State &state) { run_second(state, variant::noise); }
void BM_SpuSecondPitchModulated(benchmark::State &state) { run_second(state, variant::modulated); }
void BM_SpuSecondReverb(benchmark::State &state) { run_second(state, variant::reverb); }
BENCHMARK(BM_SpuSecondPlain)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SpuSecondNoise)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SpuSecondPitchModulated)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SpuSecondReverb)->Unit(benchmark::kMillisecond);

// 24 pre-decoded buffers stepped with a 12-bit pitch, scaled and saturated
void BM_SpuPlainMixingLoop(benchmark::State &state)
{
	u32 const length = SAMPLE_BLOCKS * 28;
	std::vector<std::vector<s16> > buffers(24, std::vector<s16>(length));
	for (std::size_t v = 0; v < buffers.size(); v++)
		for (u32 i = 0; i < length; i++)
			buffers[v][i] = s16((i * 97 + v * 31) * 13);
	std::vector<s16> mix(2 * UPDATE_FRAMES);
	u32 pos[24] = {};
	for (auto _ : state)
	{
		for (u32 done = 0; done < FRAMES_PER_SECOND; done += UPDATE_FRAMES)
		{
			std::fill(mix.begin(), mix.end(), s16(0));
			for (u32 v = 0; v < 24; v++)
			{
				const s16 *const src = buffers[v].data();
				u32 const step = 0x0c00 + 0x40 * v;
				u32 p = pos[v];
				for (u32 i = 0; i < UPDATE_FRAMES; i++)
				{
					int const x = src[p >> 12];
					mix[2 * i] = s16(std::clamp(mix[2 * i] + ((x * 0x1800) >> 15), -32768, 32767));
					mix[2 * i + 1] = s16(std::clamp(mix[2 * i + 1] + ((x * 0x1800) >> 15), -32768, 32767));
					p += step;
					if ((p >> 12) >= length)
						p -= length << 12;
				}
				pos[v] = p;
			}
			benchmark::DoNotOptimize(mix.data());
		}
	}
	state.counters["x_realtime"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
	state.SetItemsProcessed(state.iterations() * FRAMES_PER_SECOND);
}
BENCHMARK(BM_SpuPlainMixingLoop)->Unit(benchmark::kMillisecond);

// 60 video frames of 735 output frames, each after 64 KiB of DMA into the
// samples the voices play; with and without an end flag (the one without
// decodes to the end of RAM)
void BM_SpuCacheUnderDma(benchmark::State &state)
{
	bool const end_flag = state.range(0) != 0;
	bench_spu_rig rig;
	u32 const blocks = 0x10000 / 16 * 2;
	std::vector<u8> sample = looping_sample(blocks, end_flag);
	rig.load(SAMPLE_BASE, sample);
	rig.key_all(SAMPLE_BASE);
	std::vector<u32> dma(0x10000 / 4);
	std::memcpy(dma.data(), sample.data() + 0x8000, 0x10000);
	// long enough for every voice to reach its loop, even at the end of RAM
	for (u32 done = 0; done < 32 * FRAMES_PER_SECOND; done += UPDATE_FRAMES)
		rig.update(UPDATE_FRAMES);

	u64 const before = vexo_bench::allocations();
	for (auto _ : state)
	{
		for (int frame = 0; frame < 60; frame++)
		{
			rig.wr(0x1a6, u16((SAMPLE_BASE + 0x8000) / 8));
			rig.spu.dma_write(dma.data(), 0, u32(dma.size()));
			// the next register access brings the voices' pointers up to date
			rig.wr(0x1ac, 0x0004);
			rig.update(735);
		}
		benchmark::DoNotOptimize(rig.left.data());
	}
	vexo_bench::check_no_allocations(state, before);
	state.counters["x_realtime"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_SpuCacheUnderDma)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);

} // anonymous namespace

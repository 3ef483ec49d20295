// The sound graph's hot loops against plain loops over the same buffers:
// resampling at equal rates, 2x up and 4x down; DMA DAC and CD audio
// updates against a plain copy; and one emulated second of a ZN-shaped
// graph, which may not allocate once warmed up.
#include "device/device.h"
#include "device/disound.h"
#include "device/driver.h"
#include "device/gamedrv.h"
#include "device/mconfig.h"
#include "machine/emuopts.h"
#include "machine/machine.h"
#include "machine/main.h"
#include "machine/schedule.h"
#include "sound/sound.h"
#include "sound/soundresample.h"
#include "sound/speaker.h"

#include "sound/cdda.h"
#include "sound/dmadac.h"

#include "cdrom.h"

#include "../tests/emu/machine_access.h"
#include "bench_allocations.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include <unistd.h>

namespace {

// Emulator code and its plain counterparts run over blocks of BLOCK output samples through
// measure, which counts those samples, so the item rates compare directly. The DAC and CD
// benchmarks each build a bench_sound_rig, a started machine configured by bench_sound_rig_driver,
// and call the device directly, without running the scheduler. BM_ZnGraphSecond uses the same rig
// but has its own loop, which advances the scheduler and reports processor time and allocations.
constexpr u32 BLOCK = 960;
// The plain loops multiply by the gain and shift right by 8, so 0x100 would be unity: 1000 becomes
// 128000 >> 8, or 500.
constexpr s32 HALF_GAIN = 0x80;

// The fixed seed gives the same sequence in every run, spread over the signed 16-bit range: 0 maps
// to -32768 and 0xffff to 32767.
std::vector<s32> noise(std::size_t count)
{
	std::mt19937 random(7);
	std::vector<s32> result(count);
	for (s32 &value : result)
		value = s32(random() & 0xffff) - 0x8000;
	return result;
}

template <typename Loop>
void measure(benchmark::State &state, u32 produced, Loop &&loop)
{
	for (auto _ : state)
	{
		loop();
		benchmark::ClobberMemory();
	}
	state.SetItemsProcessed(state.iterations() * produced);
}

void BM_ResampleEqualRates(benchmark::State &state)
{
	std::vector<s32> const src = noise(BLOCK + 8);
	std::vector<s32> dest(BLOCK);
	measure(state, BLOCK, [&] { emu::detail::resample_copy(dest.data(), src.data(), BLOCK, HALF_GAIN); });
}
BENCHMARK(BM_ResampleEqualRates);

void BM_PlainGainLoop(benchmark::State &state)
{
	std::vector<s32> const src = noise(BLOCK + 8);
	std::vector<s32> dest(BLOCK);
	measure(state, BLOCK, [&]
	{
		for (u32 i = 0; i < BLOCK; ++i)
			dest[i] = s32((s64(src[i]) * HALF_GAIN) >> 8);
	});
}
BENCHMARK(BM_PlainGainLoop);

void BM_ResampleUp2x(benchmark::State &state)
{
	std::vector<s32> const src = noise(BLOCK / 2 + 8);
	std::vector<s32> dest(BLOCK);
	// The step is half a source sample per output, so 960 outputs span 480 source samples.
	measure(state, BLOCK, [&] { emu::detail::resample_up(dest.data(), src.data(), BLOCK, 0, emu::detail::RESAMPLE_FRAC_ONE / 2, HALF_GAIN); });
}
BENCHMARK(BM_ResampleUp2x);

// each value twice
void BM_PlainUp2xLoop(benchmark::State &state)
{
	std::vector<s32> const src = noise(BLOCK / 2 + 8);
	std::vector<s32> dest(BLOCK);
	measure(state, BLOCK, [&]
	{
		// Writing two outputs per step needs BLOCK to be even, or the last dest[i + 1] would fall
		// outside the buffer.
		for (u32 i = 0; i < BLOCK; i += 2)
			dest[i] = dest[i + 1] = s32((s64(src[i / 2]) * HALF_GAIN) >> 8);
	});
}
BENCHMARK(BM_PlainUp2xLoop);

void BM_ResampleDown4x(benchmark::State &state)
{
	std::vector<s32> const src = noise(BLOCK * 4 + 8);
	std::vector<s32> dest(BLOCK);
	// Each output advances four source samples, so one block spans 3840 of them.
	measure(state, BLOCK, [&] { emu::detail::resample_down(dest.data(), src.data(), BLOCK, 0, emu::detail::RESAMPLE_FRAC_ONE * 4, HALF_GAIN); });
}
BENCHMARK(BM_ResampleDown4x);

// groups of four averaged
void BM_PlainDown4xLoop(benchmark::State &state)
{
	std::vector<s32> const src = noise(BLOCK * 4 + 8);
	std::vector<s32> dest(BLOCK);
	measure(state, BLOCK, [&]
	{
		for (u32 i = 0; i < BLOCK; ++i)
		{
			// The cast on the first term keeps the whole sum in 64 bits. Samples 100, 200, 300 and
			// 403 add up to 1003, which gives 250 after the division and 125 after the gain.
			s64 const sum = s64(src[4 * i]) + src[4 * i + 1] + src[4 * i + 2] + src[4 * i + 3];
			dest[i] = s32(((sum / 4) * HALF_GAIN) >> 8);
		}
	});
}
BENCHMARK(BM_PlainDown4xLoop);


//**************************************************************************
//  DEVICES
//**************************************************************************

class bench_sound_rig_driver : public driver_device
{
public:
	using driver_device::driver_device;

protected:
	void device_add_mconfig(machine_config &config) override;
};

// Declared ahead of the class because its constructor names the type; the matching definition
// needs the complete class and so follows it.
DECLARE_DEVICE_TYPE(BENCH_SOUND_TONE, bench_tone_device)

// a stereo source of constant samples at its clock's rate
class bench_tone_device : public device_t, public device_sound_interface
{
public:
	bench_tone_device(const machine_config &mconfig, const char *tag, device_t *owner, u32 clock)
		: device_t(mconfig, BENCH_SOUND_TONE, tag, owner, clock)
		, device_sound_interface(mconfig, *this)
	{
	}

protected:
	// No inputs and two outputs. The clock serves as the sample rate, so a device added with 44100
	// produces 44100 samples per emulated second.
	void device_start() override { stream_alloc(0, 2, int(clock())); }

	void sound_stream_update(sound_stream &, stream_sample_t **, stream_sample_t **outputs, int samples) override
	{
		std::fill_n(outputs[0], samples, 1000);
		std::fill_n(outputs[1], samples, -1000);
	}
};

DEFINE_DEVICE_TYPE(BENCH_SOUND_TONE, bench_tone_device, "bench_sound_tone", "Benchmark Sound Tone")
DEFINE_DRIVER_TYPE(BENCH_SOUND_RIG_DRIVER, bench_sound_rig_driver, "benchsndrig", "Benchmark Sound Graph")

// two stereo sources at the ZN boards' rates into a pair of speakers, beside a DAC and a CD player
void bench_sound_rig_driver::device_add_mconfig(machine_config &config)
{
	dynamic_cast<speaker_device &>(config.device_add("lspeaker", SPEAKER, 0)).set_position(-0.2, 0.0, 1.0);
	dynamic_cast<speaker_device &>(config.device_add("rspeaker", SPEAKER, 0)).set_position(0.2, 0.0, 1.0);
	for (u32 rate : { 44100U, 24038U })
	{
		std::string const tag = "tone" + std::to_string(rate);
		auto &tone = dynamic_cast<bench_tone_device &>(config.device_add(tag.c_str(), BENCH_SOUND_TONE, rate));
		// Output 0 goes left and output 1 goes right at full gain, so each speaker mixes two
		// sources of different rates. The DAC and CD player below get no route here.
		tone.add_route(0, "lspeaker", 1.0).add_route(1, "rspeaker", 1.0);
	}
	config.device_add("dac", DMADAC, 0);
	config.device_add("cdda", CDDA, 44100);
}

// Members are constructed in this order and destroyed in reverse: the manager takes the options
// and OSD, the configuration takes the driver and options, and the machine takes the configuration
// and manager. Reordering them would hand over objects that are not yet constructed.
struct bench_sound_rig
{
	game_driver driver{ BENCH_SOUND_RIG_DRIVER_device_type_record, "0", "", "", nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, machine_flags::NONE, "benchsndrig" };
	emu_options options;
	emu_test::null_osd osd;
	machine_manager manager{ options, osd };
	machine_config config{ driver, options };
	running_machine machine{ config, manager };

	bench_sound_rig() { emu_test::machine_access::start(machine); }
	// Runs before the members are destroyed, so the machine stops while its configuration and
	// manager still exist.
	~bench_sound_rig() { emu_test::machine_access::stop(machine); }

	// The tag has to name a device below the root, since the result is dereferenced at once; a
	// device of another class throws std::bad_cast.
	template <class DeviceClass> DeviceClass &device(const char *tag) { return dynamic_cast<DeviceClass &>(*config.root_device().subdevice(tag)); }
};

// the DAC's update, reached as the stream reaches it
struct dmadac_update : dmadac_sound_device
{
	using dmadac_sound_device::sound_stream_update;
};

void BM_DmadacUpdate(benchmark::State &state)
{
	bench_sound_rig rig;
	dmadac_sound_device &dac = rig.device<dmadac_sound_device>("dac");
	dac.enable(1);
	std::vector<s16> const block(BLOCK, 1234);
	std::vector<s32> out(BLOCK);
	s32 *outputs[] = { out.data() };
	// Through the using-declaration this names the base class's member, so the pointer can be
	// applied to dac although dac is not a dmadac_update.
	auto const update = &dmadac_update::sound_stream_update;
	measure(state, BLOCK, [&]
	{
		dac.transfer(0, 0, 1, BLOCK, block.data());
		(dac.*update)(*dac.stream(), nullptr, outputs, int(BLOCK));
	});
}
BENCHMARK(BM_DmadacUpdate);

// the same samples into a ring and out again, as plain copies
void BM_PlainRingCopy(benchmark::State &state)
{
	std::vector<s16> const block(BLOCK, 1234);
	std::vector<s16> ring(32768);
	std::vector<s32> out(BLOCK);
	u32 pos = 0;
	measure(state, BLOCK, [&]
	{
		std::copy(block.begin(), block.end(), ring.begin() + pos);
		std::copy(ring.begin() + pos, ring.begin() + pos + BLOCK, out.begin());
		// Keeps pos below 31808, so a whole block always fits without being split: after 31680
		// comes 32640 % 31808, or 832.
		pos = (pos + BLOCK) % (32768 - BLOCK);
	});
}
BENCHMARK(BM_PlainRingCopy);

void BM_CddaUpdate(benchmark::State &state)
{
	bench_sound_rig rig;
	cdda_device &cdda = rig.device<cdda_device>("cdda");
	constexpr u32 SECTORS = 400;
	std::vector<u8> image(SECTORS * CD_MAX_SECTOR_DATA);
	for (std::size_t i = 0; i < image.size(); ++i)
		image[i] = u8(i * 7);
	// a BIN/CUE disc of one audio track in the temporary folder
	std::filesystem::path const dir = std::filesystem::temp_directory_path() / ("vexo_cdda_bench_" + std::to_string(::getpid()));
	std::filesystem::create_directories(dir);
	// Each temporary stream closes at the end of its statement, so both files are complete when
	// cdrom_open reads them.
	std::ofstream((dir / "track.bin").string(), std::ios::binary).write(reinterpret_cast<const char *>(image.data()), std::streamsize(image.size()));
	std::ofstream((dir / "track.cue").string()) << "FILE \"track.bin\" BINARY\n  TRACK 01 AUDIO\n    INDEX 01 00:00:00\n";
	cdrom_file *const disc = cdrom_open((dir / "track.cue").string().c_str());
	if (!disc)
	{
		std::filesystem::remove_all(dir);
		return state.SkipWithError("no disc");
	}
	cdda.set_cdrom(disc);
	std::vector<s32> left(BLOCK), right(BLOCK);
	u32 played = 0;
	measure(state, BLOCK, [&]
	{
		if (played == 0)
			cdda.start_audio(0, SECTORS);
		cdda.get_audio_data(left.data(), right.data(), BLOCK);
		played = (played + BLOCK) % ((SECTORS - 2) * cdda_device::FRAMES_PER_SECTOR);
	});
	// The player lets go of the disc before it is closed, because rig lives on until the function
	// returns.
	cdda.set_cdrom(nullptr);
	cdrom_close(disc);
	std::filesystem::remove_all(dir);
}
BENCHMARK(BM_CddaUpdate);

// big-endian stereo words into two channels
void BM_PlainBigEndianCopy(benchmark::State &state)
{
	std::vector<u8> image(400 * CD_MAX_SECTOR_DATA);
	for (std::size_t i = 0; i < image.size(); ++i)
		image[i] = u8(i * 7);
	std::vector<s32> left(BLOCK), right(BLOCK);
	std::size_t pos = 0;
	measure(state, BLOCK, [&]
	{
		const u8 *const src = image.data() + pos;
		for (u32 i = 0; i < BLOCK; ++i)
		{
			// The high byte comes first: 0x12 and 0x34 give 4660, while 0xff and 0x38 give 0xff38,
			// which the cast to s16 turns into -200.
			left[i] = s16((src[4 * i] << 8) | src[4 * i + 1]);
			right[i] = s16((src[4 * i + 2] << 8) | src[4 * i + 3]);
		}
		// The start stays more than a block short of the end, so the 3840 bytes read from pos
		// never run past the image.
		pos = (pos + BLOCK * 4) % (image.size() - BLOCK * 4);
	});
}
BENCHMARK(BM_PlainBigEndianCopy);

// One emulated second per iteration: fifty manager updates over the graph.
// The frame loop throttles to real time, so the figure to read is the
// processor time per emulated second, as a share of that second.
void BM_ZnGraphSecond(benchmark::State &state)
{
	bench_sound_rig rig;
	device_scheduler &scheduler = rig.machine.scheduler();
	auto const second = [&scheduler]
	{
		// The end is counted from wherever the last slice stopped, so an overrun is not taken off
		// the next second.
		attotime const end = scheduler.time() + attotime(1, 0);
		while (scheduler.time() < end)
			scheduler.timeslice();
	};
	// the first second grows whatever the graph needs
	second();
	// Read after the warm-up, so allocations made while building and starting the rig are left out
	// of the comparison.
	u64 const before = vexo_bench::allocations();
	// This clock counts the process's processor time, so time spent asleep does not add to the
	// result.
	std::clock_t const start = std::clock();
	for (auto _ : state)
		second();
	double const seconds = double(std::clock() - start) / CLOCKS_PER_SEC;
	vexo_bench::check_no_allocations(state, before);
	// Each iteration is one emulated second, so 0.06 seconds of processor time over three
	// iterations gives 2 percent.
	state.counters["cpu_share_percent"] = 100.0 * seconds / double(state.iterations());
	state.SetItemsProcessed(state.iterations() * 50);
}
BENCHMARK(BM_ZnGraphSecond)->Unit(benchmark::kMillisecond)->Iterations(3);

} // anonymous namespace

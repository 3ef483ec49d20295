// The sample chips against plain loops of the same shape: one emulated
// second of Q-Sound in both program variants and its 95-tap filter beside a
// plain multiply-accumulate ring; one second of the MSM6295's four voices
// beside a table-driven nibble decode; one second of eight sample-player
// channels beside an interpolated 8.24 read. The updates may not allocate.
#include "device/device.h"
#include "device/disound.h"
#include "device/driver.h"
#include "device/gamedrv.h"
#include "device/mconfig.h"
#include "machine/emuopts.h"
#include "machine/machine.h"
#include "machine/main.h"
#include "memory/emumem.h"

#include "sound/okiadpcm.h"
#include "sound/okim6295.h"
#include "sound/qsoundhle.h"
#include "sound/samples.h"

#include "../tests/emu/machine_access.h"
#include "bench_allocations.h"
#include "bench_sound.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include <unistd.h>

namespace {

constexpr u32 QSOUND_CLOCK = 60'000'000;
constexpr int QSOUND_RATE = int(QSOUND_CLOCK / qsound_hle_device::CLOCK_DIVIDER);
// Integer division drops the fraction: 1,000,000 / 165 = 6060.6, so one emulated second is 6060
// samples.
constexpr int OKI_RATE = 1'000'000 / 165;
constexpr int SAMPLES_RATE = 44100;
constexpr int SAMPLE_CHANNELS = 8;

class bench_chips_driver : public driver_device
{
public:
	using driver_device::driver_device;

protected:
	void device_add_mconfig(machine_config &config) override
	{
		config.device_add("qsound", QSOUND_HLE, QSOUND_CLOCK);
		dynamic_cast<okim6295_device &>(config.device_add("oki", OKIM6295, 1'000'000)).set_pin7(okim6295_device::PIN7_LOW);
		dynamic_cast<samples_device &>(config.device_add("samples", SAMPLES, 0)).set_channel_count(SAMPLE_CHANNELS);
	}
};

DEFINE_DRIVER_TYPE(BENCH_CHIPS_DRIVER, bench_chips_driver, "benchchips", "Benchmark Sample Chips")

// each device's update, reached as its stream reaches it
struct qsound_update : qsound_hle_device { using qsound_hle_device::sound_stream_update; };
// The using-declaration makes the update nameable from outside, yet its address still has the type
// of a pointer to a member of okim6295_device. It can thus be applied to the real device, and no
// oki_update object is ever created.
struct oki_update : okim6295_device { using okim6295_device::sound_stream_update; };
struct samples_update : samples_device { using samples_device::sound_stream_update; };

std::vector<u8> noise_bytes(std::size_t count, u32 seed)
{
	// A fixed seed gives the same bytes on every run, which keeps timings comparable and lets two
	// benchmarks share data by sharing a seed.
	std::mt19937 random(seed);
	std::vector<u8> result(count);
	for (u8 &value : result)
		value = u8(random());
	return result;
}

// Members are built in declaration order, each from those above it: config needs driver and
// options, and machine needs config and manager. Reordering them would hand out references to
// objects not yet constructed.
struct bench_chips_rig
{
	game_driver driver{ BENCH_CHIPS_DRIVER_device_type_record, "0", "", "", nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, machine_flags::NONE, "benchchips" };
	emu_options options;
	emu_test::null_osd osd;
	machine_manager manager{ options, osd };
	machine_config config{ driver, options };
	running_machine machine{ config, manager };

	// The regions, the program file and the media path must all be in place before the start at
	// the end, since that is when the devices look for them.
	bench_chips_rig()
	{
		memory_manager &memory = machine.memory();
		// program ROM: gentle gains and taps everywhere, as the file the machine's start loads
		std::vector<u16> dsp(0x1000);
		// Each byte is sign-extended and scaled by 16, so words stay within -2048 to 2032; byte
		// 0x80 becomes -128 * 16 = -2048, stored as 0xf800.
		std::vector<u8> const words = noise_bytes(0x1000, 1);
		for (int i = 0; i < 0x1000; ++i)
			dsp[std::size_t(i)] = u16(s16(s8(words[std::size_t(i)])) * 16);
		write_dsp_file(dsp);
		std::vector<u8> const pcm = noise_bytes(0x20000, 2);
		std::memcpy(memory.region_alloc(":qsound", 0x20000, 1, ENDIANNESS_LITTLE)->base(), pcm.data(), pcm.size());
		std::vector<u8> const adpcm = noise_bytes(0x40000, 3);
		std::memcpy(memory.region_alloc(":oki", 0x40000, 1, ENDIANNESS_LITTLE)->base(), adpcm.data(), adpcm.size());
		emu_test::machine_access::start(machine);
	}
	~bench_chips_rig()
	{
		emu_test::machine_access::stop(machine);
		// The error_code overload keeps a failed removal from throwing out of the destructor. An
		// empty m_romdir means no directory was made, so there is nothing to remove.
		std::error_code ec;
		if (!m_romdir.empty())
			std::filesystem::remove_all(m_romdir, ec);
	}

	void write_dsp_file(const std::vector<u16> &dsp)
	{
		const char *const base = std::getenv("TMPDIR");
		std::string pattern = std::string((base && *base) ? base : "/tmp") + "/qsoundbench-XXXXXX";
		// mkdtemp overwrites the X's in place, which is why the pattern is a writable string.
		// m_romdir is set only after it succeeds.
		if (!::mkdtemp(pattern.data()))
			return;
		m_romdir = pattern;
		std::filesystem::create_directories(m_romdir + "/qsound_hle");
		// The stream is a temporary, so it is flushed and closed when this statement ends and the
		// file is complete before the machine starts. The words go out in host byte order.
		std::ofstream(m_romdir + "/qsound_hle/dl-1425.bin", std::ios::binary).write(reinterpret_cast<const char *>(dsp.data()), std::streamsize(dsp.size() * 2));
		options.set_value(OPTION_MEDIAPATH, m_romdir.c_str(), 100);
	}

	std::string m_romdir;

	template <class DeviceClass> DeviceClass &device(const char *tag) { return dynamic_cast<DeviceClass &>(*config.root_device().subdevice(tag)); }
};

using vexo_bench::emulated_seconds;


//**************************************************************************
//  Q-SOUND
//**************************************************************************

void qsound_reg(qsound_hle_device &qsound, u8 number, u16 value)
{
	qsound.write_data(number, value);
}

// every channel busy: 16 looping voices with echo sends, 3 ADPCM channels
void qsound_all_channels(qsound_hle_device &qsound, bool second_variant, const std::function<void (int)> &run)
{
	if (second_variant)
	{
		// The variant is selected first and 16 samples are run, so the program works through the
		// change before the voice settings below arrive.
		qsound_reg(qsound, 0xe3, 0x61a);
		run(16);
	}
	for (int v = 0; v < 16; ++v)
	{
		u8 const base = u8(v * 8);
		// The index wraps within the first 128 registers: voice 0 writes 0x78 and voice 1 writes
		// 0x00, so this value lands in the block before the voice's own.
		qsound_reg(qsound, u8((base + 0x78) & 0x7f), u16(v & 1));
		qsound_reg(qsound, u8(base + 1), u16(v * 0x100));
		qsound_reg(qsound, u8(base + 2), u16(0x0c00 + v * 0x40));
		qsound_reg(qsound, u8(base + 4), 0x800);
		qsound_reg(qsound, u8(base + 5), u16(v * 0x100 + 0x1000));
		qsound_reg(qsound, u8(base + 6), 0x1800);
		qsound_reg(qsound, u8(0x80 + v), u16(0x110 + v * 2));
		// Sixteen voices fill 0xba to 0xc9, ending just below 0xca, where the next loop's
		// registers begin.
		qsound_reg(qsound, u8(0xba + v), 0x400);
	}
	for (int k = 0; k < 3; ++k)
	{
		qsound_reg(qsound, u8(0xca + 4 * k), u16(0x1000 * k));
		qsound_reg(qsound, u8(0xcb + 4 * k), u16(0x1000 * k + 0xfff0));
		qsound_reg(qsound, u8(0xcc + 4 * k), 0);
		qsound_reg(qsound, u8(0xcd + 4 * k), 0x2000);
		qsound_reg(qsound, u8(0x90 + k), u16(0x120 + k));
		qsound_reg(qsound, u8(0xd6 + k), 1);
	}
	qsound_reg(qsound, 0x93, 0x2000);
}

void BM_QSoundSecond(benchmark::State &state)
{
	bool const second_variant = state.range(0) != 0;
	bench_chips_rig rig;
	qsound_hle_device &qsound = rig.device<qsound_hle_device>("qsound");
	std::vector<s32> left(QSOUND_RATE), right(QSOUND_RATE);
	s32 *outputs[] = { left.data(), right.data() };
	auto const update = &qsound_update::sound_stream_update;
	// Calls the update directly with the device's own stream as argument, so the caller sets the
	// sample count. It must not exceed QSOUND_RATE, the size of both buffers.
	auto const run = [&] (int samples) { (qsound.*update)(*qsound.stream(), nullptr, outputs, samples); };
	run(8);
	qsound_all_channels(qsound, second_variant, run);
	emulated_seconds(state, QSOUND_RATE, run);
	state.SetLabel(second_variant ? "45/44 taps" : "95 taps");
}
BENCHMARK(BM_QSoundSecond)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// the DSP's filter on its own, and a plain multiply-accumulate over a line
// of the same length it is held against
std::vector<s16> filter_input()
{
	std::vector<u8> const bytes = noise_bytes(4096, 4);
	std::vector<s16> result(bytes.size());
	for (std::size_t i = 0; i < bytes.size(); ++i)
		result[i] = s16(s8(bytes[i]) * 64);
	return result;
}

void BM_QSoundFir95(benchmark::State &state)
{
	qsound_hle_device::qsound_fir fir{};
	// No program ROM is involved here, so the tap count and taps are set by hand on a zeroed
	// filter.
	fir.m_tap_count = 95;
	std::vector<s16> const input = filter_input();
	for (int i = 0; i < 95; ++i)
		fir.m_taps[i] = input[std::size_t(i)];
	s32 sink = 0;
	for (auto _ : state)
	{
		for (s16 x : input)
			sink += fir.apply(x);
		benchmark::DoNotOptimize(sink);
	}
	// Items are input samples, 4096 per iteration, not multiplies; each one costs 95 of those.
	state.SetItemsProcessed(state.iterations() * s64(input.size()));
}
BENCHMARK(BM_QSoundFir95);

void BM_PlainMac95(benchmark::State &state)
{
	std::vector<s16> const input = filter_input();
	s16 taps[95];
	s16 line[95] = { };
	for (int i = 0; i < 95; ++i)
		taps[i] = input[std::size_t(i)];
	int pos = 0;
	s32 sink = 0;
	for (auto _ : state)
	{
		for (s16 x : input)
		{
			// the newest input into the line, then every tap once, in memory order
			line[pos] = x;
			if (++pos >= 95)
				pos = 0;
			// Inputs reach -8192, so one product can be 67,108,864 and 95 of them overflow s32.
			// The unsigned sum wraps instead. Taps are paired with slots rather than with sample
			// age, so this matches the filter's work, not its output.
			u32 sum = 0;
			for (int k = 0; k < 95; ++k)
				sum -= u32(s32(taps[k]) * line[k]);
			sink += s32(sum << 2);
		}
		benchmark::DoNotOptimize(sink);
	}
	state.SetItemsProcessed(state.iterations() * s64(input.size()));
}
BENCHMARK(BM_PlainMac95);


//**************************************************************************
//  MSM6295
//**************************************************************************

void BM_Okim6295Second(benchmark::State &state)
{
	bench_chips_rig rig;
	okim6295_device &oki = rig.device<okim6295_device>("oki");
	u8 *const rom = rig.machine.memory().region_find(":oki")->base();
	// phrase 1: 0x400 to the end of the ROM, half a million codes
	std::memset(rom, 0, 0x400);
	// With the bytes around them zeroed, entry 1 at offset 8 reads 00 04 00 for the start and 03
	// ff ff for the end. That is 0x3fc00 bytes or 522,240 codes, about 86 emulated seconds at 6060
	// Hz.
	rom[8 + 1] = 0x04;
	rom[8 + 3] = 0x03;
	rom[8 + 4] = 0xff;
	rom[8 + 5] = 0xff;
	std::vector<s32> out(OKI_RATE);
	s32 *outputs[] = { out.data() };
	auto const update = &oki_update::sound_stream_update;
	emulated_seconds(state, OKI_RATE, [&] (int samples)
	{
		// voices that ran out start again, all four at once
		if (oki.read() != 0xff)
		{
			// All voices are stopped first, so they restart in step; then 0x81 selects phrase 1
			// and 0xf0, its second byte, starts it on all four. The first call also comes through
			// here, as nothing is playing yet.
			oki.write(0x78);
			oki.write(0x81);
			oki.write(0xf0);
		}
		(oki.*update)(*oki.stream(), nullptr, outputs, samples);
	});
}
BENCHMARK(BM_Okim6295Second)->Unit(benchmark::kMillisecond);

// four voices of a table-driven nibble decode over the same ROM bytes
void BM_PlainNibbleDecodeSecond(benchmark::State &state)
{
	// Same seed and size as the rig's ":oki" region, so from 0x400 on the codes are identical.
	std::vector<u8> const rom = noise_bytes(0x40000, 3);
	static s32 diff[49 * 16];
	static const s8 shift[8] = { -1, -1, -1, -1, 2, 4, 6, 8 };
	for (int s = 0; s < 49; ++s)
		for (int n = 0; n < 16; ++n)
			diff[s * 16 + n] = oki_adpcm_state::diff_lookup(s, n);
	struct voice { u32 sample; s32 signal; s32 step; };
	voice voices[4] = { };
	std::vector<s32> out(OKI_RATE);
	emulated_seconds(state, OKI_RATE, [&] (int samples)
	{
		// The voices add into the buffer, so it has to be cleared for each block.
		std::fill_n(out.begin(), samples, 0);
		for (voice &v : voices)
			for (int i = 0; i < samples; ++i)
			{
				// Two codes share a byte, high nibble first. The mask wraps past the end of the
				// ROM to its beginning, so these voices never run out and need no restart.
				u8 const byte = rom[(0x400 + v.sample / 2) & 0x3ffff];
				u8 const code = (v.sample & 1) ? (byte & 15) : (byte >> 4);
				s32 const signal = v.signal + diff[v.step * 16 + code];
				v.signal = std::clamp(signal, -2048, 2047);
				// The step must stay within 0 to 48 to index the 49 rows of diff: at step 45, code
				// 7 adds 8 and 53 is held to 48.
				v.step = std::clamp(v.step + shift[code & 7], 0, 48);
				out[std::size_t(i)] += v.signal * 0x20 / 2;
				++v.sample;
			}
	});
}
BENCHMARK(BM_PlainNibbleDecodeSecond)->Unit(benchmark::kMillisecond);


//**************************************************************************
//  SAMPLE PLAYER
//**************************************************************************

std::vector<s16> recorded_sound()
{
	std::vector<u8> const bytes = noise_bytes(20000, 5);
	std::vector<s16> result(bytes.size());
	for (std::size_t i = 0; i < bytes.size(); ++i)
		result[i] = s16(s8(bytes[i]) * 256);
	return result;
}

void BM_SamplesSecond(benchmark::State &state)
{
	bench_chips_rig rig;
	samples_device &samples = rig.device<samples_device>("samples");
	std::vector<s16> const sound = recorded_sound();
	// Eight different rates, 22050 to 29050 Hz, all looping so that no channel falls silent during
	// the run.
	for (u8 c = 0; c < SAMPLE_CHANNELS; ++c)
		samples.start_raw(c, sound.data(), u32(sound.size()), 22050 + 1000 * c, true);
	std::vector<s32> out(SAMPLES_RATE);
	s32 *outputs[] = { out.data() };
	auto const update = &samples_update::sound_stream_update;
	emulated_seconds(state, SAMPLES_RATE, [&] (int count)
	{
		// Each channel has its own stream and so its own update call. All eight are given the same
		// buffer, and no mixing is done here.
		for (u8 c = 0; c < SAMPLE_CHANNELS; ++c)
			(samples.*update)(*samples.channel_stream(c), nullptr, outputs, count);
	});
}
BENCHMARK(BM_SamplesSecond)->Unit(benchmark::kMillisecond);

// eight interpolated 8.24 reads over the same data
void BM_PlainInterpolatedSecond(benchmark::State &state)
{
	std::vector<s16> const sound = recorded_sound();
	u32 const length = u32(sound.size());
	struct channel { u32 pos; u32 frac; u32 step; };
	channel channels[SAMPLE_CHANNELS];
	// The shift needs 64 bits, as 22050 << 24 does not fit in 32. Channel 0 gets exactly half a
	// sample per output, 0x800000.
	for (int c = 0; c < SAMPLE_CHANNELS; ++c)
		channels[c] = channel{ 0, 0, u32((u64(22050 + 1000 * c) << 24) / SAMPLES_RATE) };
	std::vector<s32> out(SAMPLES_RATE);
	emulated_seconds(state, SAMPLES_RATE, [&] (int count)
	{
		for (channel &ch : channels)
			for (int i = 0; i < count; ++i)
			{
				// The top 14 of the 24 fraction bits become the weight: 0x800000 gives 0x2000, an
				// equal blend of both neighbours. The last sample blends with the first, as the
				// sound loops.
				s32 const f = s32(ch.frac >> 10);
				out[std::size_t(i)] = (sound[ch.pos] * (0x4000 - f) + sound[(ch.pos + 1) % length] * f) >> 14;
				ch.frac += ch.step;
				// Whole samples carry out of the fraction: at step 0x800000 the second addition
				// reaches 0x1000000, which moves pos on by one and leaves frac at 0. The wrap that
				// follows keeps pos below length for the next read.
				ch.pos += ch.frac >> 24;
				ch.frac &= 0xffffff;
				if (ch.pos >= length)
					ch.pos %= length;
			}
	});
}
BENCHMARK(BM_PlainInterpolatedSecond)->Unit(benchmark::kMillisecond);

} // anonymous namespace

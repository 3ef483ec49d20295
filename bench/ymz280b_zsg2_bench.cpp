// The YMZ280B and the ZSG-2 against plain loops of the same shape: one
// emulated second of eight YMZ280B voices beside eight pre-decoded buffers
// interpolated and panned, one second of all 48 ZSG-2 channels beside the
// interpolation, low-pass, volume and four gains per channel over decoded
// samples; and the ZSG-2's save and load with its decode cache over an
// 8 MiB sample ROM, in memory and through a state file. The updates may not allocate.
#include "device/device.h"
#include "device/disound.h"
#include "device/driver.h"
#include "device/gamedrv.h"
#include "device/mconfig.h"
#include "machine/emuopts.h"
#include "machine/fileio.h"
#include "machine/machine.h"
#include "machine/main.h"
#include "machine/save.h"
#include "memory/emumem.h"

#include "sound/ymz280b.h"
#include "sound/zsg2.h"

#include "../tests/emu/machine_access.h"
#include "bench_allocations.h"
#include "bench_sound.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <random>
#include <string>

#include <unistd.h>
#include <vector>

namespace {

// Each benchmark of a real core builds a rig that owns a complete machine with noise for sample
// ROM, programs the chip through its register ports, and calls the stream update directly, so only
// the update is timed. The plain loops run as many voices at the same output rate over noise
// decoded beforehand; the YMZ one takes its pitches from the table that programs the chip. The
// state benchmarks first play one second, then repeat a save or a load with no emulation in
// between, so each pass handles the same state.
constexpr u32 YMZ_CLOCK = 16'934'400;
// 16,934,400 / 384 is 44,100, doubled to 88,200 output samples per emulated second. The output
// buffers hold exactly that many.
constexpr int YMZ_RATE = int(YMZ_CLOCK / 384 * 2);
constexpr u32 ZSG_CLOCK = 25'000'000;
// The division gives 32,552.08; the cast drops the fraction, so a second here is 32,552 samples.
constexpr int ZSG_RATE = int(ZSG_CLOCK / 768);
constexpr u32 YMZ_ROM_BYTES = 0x100000;
// a sample ROM of the size the Zoom board's games carry
constexpr u32 ZSG_ROM_BYTES = 8 << 20;

class bench_ymz_zsg_driver : public driver_device
{
public:
	using driver_device::driver_device;

protected:
	void device_add_mconfig(machine_config &config) override
	{
		// The tags have to agree with the region names ":ymz" and ":zsg2" in the rig and with the
		// names passed to its device().
		config.device_add("ymz", YMZ280B, YMZ_CLOCK);
		config.device_add("zsg2", ZSG2, ZSG_CLOCK);
	}
};

DEFINE_DRIVER_TYPE(BENCH_YMZ_ZSG_DRIVER, bench_ymz_zsg_driver, "benchymzzsg", "Benchmark YMZ280B and ZSG-2")

struct ymz_update : ymz280b_device { using ymz280b_device::sound_stream_update; };
// As with ymz_update, no object of this type is made. The using-declaration republishes a
// protected member, and the pointer taken through it still belongs to the base class, so it can be
// applied to the real device.
struct zsg_update : zsg2_device { using zsg2_device::sound_stream_update; };

// Writes the same bytes for the same seed on every run, since std::mt19937 has a fixed sequence,
// which keeps timings comparable. A count that is not a multiple of four is allowed: for 6 bytes
// the second pass copies only 2.
void fill_noise(u8 *dest, std::size_t count, u32 seed)
{
	std::mt19937 random(seed);
	for (std::size_t i = 0; i < count; i += 4)
	{
		u32 const word = random();
		std::memcpy(dest + i, &word, std::min<std::size_t>(4, count - i));
	}
}

// Member order matters: the config refers to driver and options, and the machine to config and
// manager, so each must exist before the next and is destroyed after it.
struct bench_ymz_zsg_rig
{
	game_driver driver{ BENCH_YMZ_ZSG_DRIVER_device_type_record, "0", "", "", nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, machine_flags::SUPPORTS_SAVE, "benchymzzsg" };
	emu_options options;
	emu_test::null_osd osd;
	machine_manager manager{ options, osd };
	machine_config config{ driver, options };
	running_machine machine{ config, manager };

	bench_ymz_zsg_rig()
	{
		memory_manager &memory = machine.memory();
		// The regions are allocated and filled before the start, so the devices find finished
		// sample data when they come up.
		fill_noise(memory.region_alloc(":ymz", YMZ_ROM_BYTES, 1, ENDIANNESS_LITTLE)->base(), YMZ_ROM_BYTES, 1);
		fill_noise(memory.region_alloc(":zsg2", ZSG_ROM_BYTES, 4, ENDIANNESS_LITTLE)->base(), ZSG_ROM_BYTES, 2);
		emu_test::machine_access::start(machine);
		emu_test::machine_access::reset(machine);
		// Registration of saved items closes only after start and reset, and before the state
		// benchmarks ask for the state's size.
		machine.save().allow_registration(false);
	}
	~bench_ymz_zsg_rig() { emu_test::machine_access::stop(machine); }

	// Casts by reference, so a tag that names a device of another class throws std::bad_cast
	// instead of yielding a null pointer.
	template <class DeviceClass> DeviceClass &device(const char *tag) { return dynamic_cast<DeviceClass &>(*config.root_device().subdevice(tag)); }
};

using vexo_bench::emulated_seconds;


//**************************************************************************
//  YMZ280B
//**************************************************************************

struct ymz_voice_plan { int mode; u16 fnum; u8 pan; };

// every mode, looping, pitches from the lowest to one source sample per output
const ymz_voice_plan s_ymz_voices[ymz280b_device::VOICES] = {
	{ 1, 0x0ff, 8 }, { 1, 0x040, 0 }, { 2, 0x1ff, 15 }, { 2, 0x080, 4 },
	{ 3, 0x1ff, 8 }, { 3, 0x0c0, 11 }, { 1, 0x010, 6 }, { 2, 0x000, 9 },
};

// The order is fixed: offset 0 selects the register, offset 1 then writes its data.
void ymz_reg(ymz280b_device &ymz, u8 reg, u8 data)
{
	ymz.write(0, reg);
	ymz.write(1, data);
}

void BM_Ymz280bSecond(benchmark::State &state)
{
	bench_ymz_zsg_rig rig;
	ymz280b_device &ymz = rig.device<ymz280b_device>("ymz");
	ymz_reg(ymz, 0xff, 0x80);
	for (int v = 0; v < ymz280b_device::VOICES; ++v)
	{
		u8 const base = u8(v * 4);
		// Each voice gets its own 128 KiB; eight of them fill the 1 MiB ROM exactly.
		u32 const start = u32(v) * 0x20000;
		u32 const addresses[4] = { start, start + 0x100, start + 0x1f000, start + 0x1ff00 };
		for (int k = 0; k < 4; ++k)
		{
			// An address is split into three bytes over three register banks. Voice 1 with k = 2
			// has 0x3f000, so 0x03 goes to register 0x26, 0xf0 to 0x46 and 0x00 to 0x66.
			ymz_reg(ymz, u8(0x20 + base + k), u8(addresses[k] >> 16));
			ymz_reg(ymz, u8(0x40 + base + k), u8(addresses[k] >> 8));
			ymz_reg(ymz, u8(0x60 + base + k), u8(addresses[k]));
		}
		const ymz_voice_plan &plan = s_ymz_voices[v];
		ymz_reg(ymz, base, u8(plan.fnum));
		ymz_reg(ymz, u8(base + 2), 0xc0);
		ymz_reg(ymz, u8(base + 3), plan.pan);
		// Written last, when addresses, pitch, level and pan are already in place. The low bit
		// carries the ninth pitch bit: voice 2, mode 2 with 0x1ff, gives 0x80 | 0x40 | 0x10 | 1 =
		// 0xd1.
		ymz_reg(ymz, u8(base + 1), u8(0x80 | (plan.mode << 5) | 0x10 | (plan.fnum >> 8)));
	}
	std::vector<s32> left(YMZ_RATE), right(YMZ_RATE);
	s32 *outputs[] = { left.data(), right.data() };
	auto const update = &ymz_update::sound_stream_update;
	// The output pointers do not advance between blocks: each call writes from the front of the
	// buffers, so a block may be at most one second long.
	emulated_seconds(state, YMZ_RATE, [&] (int samples) { (ymz.*update)(*ymz.get_stream(), nullptr, outputs, samples); });
}
BENCHMARK(BM_Ymz280bSecond)->Unit(benchmark::kMillisecond);

// Eight looping buffers of decoded samples at the same steps: a 14-bit
// interpolation and two pan multiplies per voice and output sample.
void BM_PlainYmzShapeSecond(benchmark::State &state)
{
	constexpr u32 LENGTH = 0x10000;
	std::vector<u8> bytes(LENGTH * 2);
	fill_noise(bytes.data(), bytes.size(), 3);
	// The position has 14 fraction bits and stays in 0 to 0x3fff between samples; prev and curr
	// are the two samples it lies between. This state outlives a block, so playback continues
	// smoothly into the next.
	struct voice { std::vector<s16> buffer; u32 index; s32 pos; s32 step; s32 prev; s32 curr; s32 left; s32 right; };
	std::vector<voice> voices(ymz280b_device::VOICES);
	for (int v = 0; v < ymz280b_device::VOICES; ++v)
	{
		voice &vo = voices[std::size_t(v)];
		vo.buffer.resize(LENGTH);
		std::memcpy(vo.buffer.data(), bytes.data(), LENGTH * 2);
		// Mode 1 uses only the low eight pitch bits. A value of 0x1ff in another mode gives 512 *
		// 32 = 0x4000, one source sample per output; 0x0ff gives 0x2000, half a sample.
		int const f = (s_ymz_voices[v].mode == 1) ? (s_ymz_voices[v].fnum & 0xff) : s_ymz_voices[v].fnum;
		vo.step = (f + 1) * 32;
		vo.index = 0;
		vo.pos = 0;
		vo.prev = vo.curr = 0;
		vo.left = 0xc0;
		vo.right = 0x60;
	}
	std::vector<s32> left(YMZ_RATE), right(YMZ_RATE);
	emulated_seconds(state, YMZ_RATE, [&] (int samples)
	{
		// The voices add into these buffers one after another, so the previous block must be
		// cleared first.
		std::fill_n(left.begin(), samples, 0);
		std::fill_n(right.begin(), samples, 0);
		for (voice &v : voices)
		{
			const s16 *const buffer = v.buffer.data();
			for (int i = 0; i < samples; ++i)
			{
				// The two weights sum to 0x4000, so the product sum stays within 2^29 and fits 32
				// bits.
				s32 const s = (v.prev * (0x4000 - v.pos) + v.curr * v.pos) >> 14;
				left[std::size_t(i)] += s * v.left;
				right[std::size_t(i)] += s * v.right;
				v.pos += v.step;
				while (v.pos >= 0x4000)
				{
					v.pos -= 0x4000;
					v.prev = v.curr;
					v.curr = buffer[v.index];
					// The mask wraps the index to the loop's start and works only while LENGTH is
					// a power of two.
					v.index = (v.index + 1) & (LENGTH - 1);
				}
			}
		}
		for (int i = 0; i < samples; ++i)
		{
			// Takes out the scale of the pan factors, where 256 would be unity. Division rounds
			// negative sums toward zero, which a right shift would not.
			left[std::size_t(i)] /= 256;
			right[std::size_t(i)] /= 256;
		}
	});
}
BENCHMARK(BM_PlainYmzShapeSecond)->Unit(benchmark::kMillisecond);


//**************************************************************************
//  ZSG-2
//**************************************************************************

void zsg_key_all(zsg2_device &zsg)
{
	for (int ch = 0; ch < zsg2_device::CHANNELS; ++ch)
	{
		offs_t const base = offs_t(ch * 16);
		u32 const start = u32(ch) * 0x8000;
		zsg.write(base + 0, u16((start & 0xff) << 8));
		// Start bits 8 to 15 go in the low byte and the bits from 16 up in the high byte: channel
		// 3 starts at 0x18000 and writes 0x0180.
		zsg.write(base + 1, u16(((start >> 8) & 0xff) | ((start >> 16) << 8)));
		// steps from an eighth of a sample to four per output
		zsg.write(base + 4, u16(0x07ff + ch * 0x500));
		zsg.write(base + 5, 0x1c00);
		zsg.write(base + 6, u16((start & 0xffff) + 0x7f00));
		zsg.write(base + 7, u16(0x9a00 | (((start + 0x10) >> 8) & 0xff)));
		zsg.write(base + 5, u16(0x1c00 | ((start + 0x10) & 0xff)));
		zsg.write(base + 8, 0x4000);
		zsg.write(base + 12, 0xc000);
		zsg.write(base + 13, 0x9f10);
		zsg.write(base + 14, 0xffff);
		zsg.write(base + 15, 0x1f10);
	}
	// Three registers of sixteen bits make 48, one bit per channel. They follow the loop so that
	// all channels are set up before being keyed.
	for (int reg = 0; reg < 3; ++reg)
		zsg.write(offs_t(0x300 + reg), 0xffff);
}

void BM_Zsg2Second(benchmark::State &state)
{
	bench_ymz_zsg_rig rig;
	zsg2_device &zsg = rig.device<zsg2_device>("zsg2");
	zsg_key_all(zsg);
	std::vector<s32> out[4];
	s32 *outputs[4];
	for (int k = 0; k < 4; ++k)
	{
		out[k].resize(ZSG_RATE);
		outputs[k] = out[k].data();
	}
	auto const update = &zsg_update::sound_stream_update;
	emulated_seconds(state, ZSG_RATE, [&] (int samples) { (zsg.*update)(*zsg.get_stream(), nullptr, outputs, samples); });
}
BENCHMARK(BM_Zsg2Second)->Unit(benchmark::kMillisecond);

// 48 channels over decoded samples: an interpolation, a one-pole low-pass,
// the volume and four gain multiplies per channel and output sample.
void BM_PlainZsgShapeSecond(benchmark::State &state)
{
	constexpr u32 LENGTH = 0x10000;
	std::vector<u8> bytes(LENGTH * 2);
	fill_noise(bytes.data(), bytes.size(), 4);
	std::vector<s16> samples(LENGTH);
	std::memcpy(samples.data(), bytes.data(), bytes.size());
	struct channel { u32 pos; u32 step; s32 filter; s32 cutoff; s32 vol; s32 gain[4]; };
	std::vector<channel> channels(zsg2_device::CHANNELS);
	// Start positions lie 0x100000 apart, which is 64 samples. The steps run from 0x0800, an
	// eighth of a sample, to 0xf300 for channel 47, about 3.8 samples.
	for (int ch = 0; ch < zsg2_device::CHANNELS; ++ch)
		channels[std::size_t(ch)] = channel{ u32(ch) * 0x100000, u32(0x0800 + ch * 0x500), 0, 0x4000, 0xffff, { 0xffff, -0x7fff, 0x4000, 0x2000 } };
	std::vector<s32> out[4];
	for (std::vector<s32> &o : out)
		o.resize(ZSG_RATE);
	emulated_seconds(state, ZSG_RATE, [&] (int count)
	{
		for (int i = 0; i < count; ++i)
		{
			s32 mix[4] = { 0, 0, 0, 0 };
			for (channel &ch : channels)
			{
				// 14 bits of fraction, one sample a 0x4000
				ch.pos += ch.step;
				// When the 32-bit position overflows it has passed 2^18 samples, a whole number of
				// buffer lengths, so the index continues without a jump.
				u32 const index = (ch.pos >> 14) & (LENGTH - 1);
				s32 const a = samples[index];
				// Wrapping the difference to 16 bits keeps its product with the 16-bit fraction
				// below within a signed 32-bit value.
				s32 const d = s16(samples[(index + 1) & (LENGTH - 1)] - a);
				s32 const s = a + ((d * s32((ch.pos << 2) & 0xffff)) >> 16);
				// The filter holds its output in the upper 16 bits. A cutoff of 0x4000 moves it a
				// quarter of the way to the input: from 0 toward 1000, the output becomes 250.
				// Unsigned arithmetic makes a wrap well defined.
				u32 const filtered = u32(ch.filter) + u32(s - (ch.filter >> 16)) * u32(ch.cutoff);
				ch.filter = s32(filtered);
				s32 const v = ((s32(filtered) >> 16) * ch.vol) >> 16;
				for (int k = 0; k < 4; ++k)
					mix[k] += (v * ch.gain[k]) >> 16;
			}
			for (int k = 0; k < 4; ++k)
				out[k][std::size_t(i)] = std::clamp(mix[k], -32768, 32767);
		}
	});
}
BENCHMARK(BM_PlainZsgShapeSecond)->Unit(benchmark::kMillisecond);

// a second of all channels playing, so that the cache holds what they decoded
void zsg_play_second(zsg2_device &zsg)
{
	std::vector<s32> out[4];
	s32 *outputs[4];
	for (int k = 0; k < 4; ++k)
	{
		out[k].resize(ZSG_RATE);
		outputs[k] = out[k].data();
	}
	// The samples themselves are discarded with the buffers; the call matters for what it leaves
	// in the device.
	auto const update = &zsg_update::sound_stream_update;
	(zsg.*update)(*zsg.get_stream(), nullptr, outputs, ZSG_RATE);
}

// The whole machine's state, the ZSG-2's decode cache of three times its ROM
// in it, saved to and loaded from memory once per iteration each.
void BM_Zsg2StateSaveLoad(benchmark::State &state)
{
	bench_ymz_zsg_rig rig;
	zsg2_device &zsg = rig.device<zsg2_device>("zsg2");
	zsg_key_all(zsg);
	zsg_play_second(zsg);
	save_manager &save = rig.machine.save();
	std::vector<u8> buffer(save.state_size());
	bool const loading = state.range(0) != 0;
	// This untimed save gives the load variant a valid state to read. If it fails, the skip set
	// before the loop keeps the loop from running.
	if (save.write_buffer(buffer.data(), buffer.size()) != STATERR_NONE)
		state.SkipWithError("the state could not be written");
	for (auto _ : state)
	{
		save_error const result = loading ? save.read_buffer(buffer.data(), buffer.size()) : save.write_buffer(buffer.data(), buffer.size());
		if (result != STATERR_NONE)
			state.SkipWithError("the state could not be written or read");
		benchmark::ClobberMemory();
	}
	state.counters["state_mib"] = double(buffer.size()) / double(1 << 20);
	state.SetLabel(loading ? "load" : "save");
}
BENCHMARK(BM_Zsg2StateSaveLoad)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// the same through a state file, its body deflated
void BM_Zsg2StateFileSaveLoad(benchmark::State &state)
{
	bench_ymz_zsg_rig rig;
	zsg2_device &zsg = rig.device<zsg2_device>("zsg2");
	zsg_key_all(zsg);
	zsg_play_second(zsg);
	save_manager &save = rig.machine.save();
	bool const loading = state.range(0) != 0;
	// The process id in the name keeps benchmark processes running at the same time from sharing a
	// file.
	std::string const path = std::filesystem::temp_directory_path().string() + "/ymz280b_zsg2_bench_" + std::to_string(::getpid()) + ".sta";
	auto const write = [&] ()
	{
		// The file object is local to the call, so it is gone before a load opens the same path.
		// Opening the file is part of the measured time.
		emu_file file(OPEN_FLAG_WRITE | OPEN_FLAG_CREATE);
		return (file.open(path) == osd_file::error::NONE) ? save.write_file(file) : STATERR_WRITE_ERROR;
	};
	if (write() != STATERR_NONE)
		state.SkipWithError("the state could not be written");
	for (auto _ : state)
	{
		save_error result;
		if (loading)
		{
			emu_file file(OPEN_FLAG_READ);
			result = (file.open(path) == osd_file::error::NONE) ? save.read_file(file) : STATERR_READ_ERROR;
		}
		else
		{
			result = write();
		}
		if (result != STATERR_NONE)
			state.SkipWithError("the state could not be written or read");
		benchmark::ClobberMemory();
	}
	std::error_code ec;
	// The size must be read before the file is removed. The error_code overloads report a missing
	// file without throwing.
	state.counters["file_mib"] = double(std::filesystem::file_size(path, ec)) / double(1 << 20);
	std::filesystem::remove(path, ec);
	state.SetLabel(loading ? "load" : "save");
}
BENCHMARK(BM_Zsg2StateFileSaveLoad)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

} // anonymous namespace

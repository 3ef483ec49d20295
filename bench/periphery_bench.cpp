// The machine's periphery against plain code doing the same work: a rewind
// capture against memcpy of the same bytes, memory array entries against
// indexed loads and stores, palette decoding through a raw colour converter
// against a hand-written loop, and a movie frame against drawing the
// snapshot and calling the writer directly.
#include "device/gamedrv.h"
#include "device/mconfig.h"
#include "machine/emuopts.h"
#include "machine/machine.h"
#include "machine/main.h"
#include "machine/rewind.h"
#include "machine/save.h"
#include "memory/memarray.h"
#include "render/render.h"
#include "render/rendersw.h"
#include "video/rawcolor.h"
#include "video/video.h"

#include "aviio.h"
#include "png.h"

#include "../tests/emu/machine_access.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <numeric>
#include <random>
#include <vector>

extern const game_driver driver____empty;

namespace {

constexpr std::size_t REGISTRY_BYTES = 4 * 1024 * 1024;

// options read when the machine is built, so set before it
struct rewind_options : emu_options
{
	rewind_options() { set_value(OPTION_REWIND, "1", 151); }
};

// the empty system with rewind on and 4 MB more of registered state
struct rewinding_system
{
	rewinding_system()
	{
		emu_test::machine_access::start(machine);
		// The save system gets the vector's raw pointer, so registry must not be resized from here
		// on. With items of 1 byte the count is the byte count, 4194304.
		machine.save().save_memory(nullptr, "bench", nullptr, 0, "m_registry", registry.data(), 1, u32(registry.size()));
		// Closed only after the block is in, so the set of saved items is fixed before the first
		// capture.
		machine.save().allow_registration(false);
	}
	~rewinding_system() { emu_test::machine_access::stop(machine); }

	// Declaration order matters: the manager and the config are built from the options, and the
	// machine from both. Destruction runs the other way round, after the destructor's body has
	// stopped the machine, so registry outlives the stop.
	rewind_options options;
	emu_test::null_osd osd;
	machine_manager manager{ options, osd };
	machine_config config{ driver____empty, options };
	running_machine machine{ config, manager };
	std::vector<u8> registry = std::vector<u8>(REGISTRY_BYTES, 0x5a);
};

// once the list is full every capture reuses the oldest state's buffer
void BM_RewindCapture4MB(benchmark::State &state)
{
	rewinding_system system;
	rewinder &rewind = system.machine.save().rewind();
	for (auto _ : state)
	{
		// Changes one byte per pass so that successive captures differ; the u8 simply wraps from
		// 255 to 0.
		system.registry[0]++;
		benchmark::DoNotOptimize(rewind.capture());
	}
	// Counts the registered block alone. The machine's own saved state is captured too, but adds
	// to the time and not to the bytes.
	state.SetBytesProcessed(state.iterations() * std::int64_t(REGISTRY_BYTES));
}
BENCHMARK(BM_RewindCapture4MB)->Unit(benchmark::kMillisecond);

void BM_Memcpy4MB(benchmark::State &state)
{
	std::vector<u8> source(REGISTRY_BYTES, 0x5a);
	std::vector<u8> dest(REGISTRY_BYTES);
	for (auto _ : state)
	{
		source[0]++;
		std::memcpy(dest.data(), source.data(), REGISTRY_BYTES);
		// Nothing reads dest, so the barrier makes the compiler treat memory as observed here and
		// keep the copy.
		benchmark::ClobberMemory();
	}
	state.SetBytesProcessed(state.iterations() * std::int64_t(REGISTRY_BYTES));
}
BENCHMARK(BM_Memcpy4MB)->Unit(benchmark::kMillisecond);


constexpr int ENTRIES = 4096;

// scattered indices, as a tilemap or a palette RAM write sequence reaches them
const std::vector<int> &entry_order()
{
	// Built on the first call and shared after that, so the array and plain benchmarks walk the
	// same order. It is a permutation: each index from 0 to 4095 comes up once per pass. The fixed
	// seed repeats the order from run to run.
	static const std::vector<int> order = []
	{
		std::vector<int> result(ENTRIES);
		std::iota(result.begin(), result.end(), 0);
		std::shuffle(result.begin(), result.end(), std::mt19937(22));
		return result;
	}();
	return order;
}

// Shared body of the read benchmarks; the bus width and byte order decide how the array maps an
// index to a place in memory, while the data and the visiting order stay the same.
void memory_array_read(benchmark::State &state, int membits, endianness_t endian)
{
	std::vector<u16> memory(ENTRIES, 0x1234);
	// 4096 entries of 2 bytes make 8192 bytes, so the indices 0 to 4095 just fill the vector at
	// either bus width.
	memory_array array(memory.data(), ENTRIES * 2, membits, endian, 2);
	const std::vector<int> &order = entry_order();
	for (auto _ : state)
	{
		// Restarted each pass, the sum can't overflow: 4096 times 0x1234 is 19087360. Handing it
		// to DoNotOptimize is what keeps the reads alive.
		u32 sum = 0;
		for (int const index : order)
			sum += array.read(index);
		benchmark::DoNotOptimize(sum);
	}
	state.SetItemsProcessed(state.iterations() * ENTRIES);
}

// Write counterpart of memory_array_read. The value stored is the index itself, which is below
// 4096 and so fits a 16-bit entry without loss.
void memory_array_write(benchmark::State &state, int membits, endianness_t endian)
{
	std::vector<u16> memory(ENTRIES);
	memory_array array(memory.data(), ENTRIES * 2, membits, endian, 2);
	const std::vector<int> &order = entry_order();
	for (auto _ : state)
	{
		for (int const index : order)
			array.write(index, u32(index));
		benchmark::ClobberMemory();
	}
	state.SetItemsProcessed(state.iterations() * ENTRIES);
}

void BM_MemoryArrayRead16On16(benchmark::State &state) { memory_array_read(state, 16, ENDIANNESS_LITTLE); }
void BM_MemoryArrayRead16On32BE(benchmark::State &state) { memory_array_read(state, 32, ENDIANNESS_BIG); }
void BM_MemoryArrayWrite16On16(benchmark::State &state) { memory_array_write(state, 16, ENDIANNESS_LITTLE); }
void BM_MemoryArrayWrite16On32BE(benchmark::State &state) { memory_array_write(state, 32, ENDIANNESS_BIG); }
BENCHMARK(BM_MemoryArrayRead16On16);
BENCHMARK(BM_MemoryArrayRead16On32BE);
BENCHMARK(BM_MemoryArrayWrite16On16);
BENCHMARK(BM_MemoryArrayWrite16On32BE);

// the same indices straight into the 16-bit words
void BM_PlainIndexedRead16(benchmark::State &state)
{
	// Same contents, order and sum as in memory_array_read, so the difference in time is the cost
	// of going through the array object.
	std::vector<u16> memory(ENTRIES, 0x1234);
	const std::vector<int> &order = entry_order();
	for (auto _ : state)
	{
		u32 sum = 0;
		for (int const index : order)
			sum += memory[index];
		benchmark::DoNotOptimize(sum);
	}
	state.SetItemsProcessed(state.iterations() * ENTRIES);
}
BENCHMARK(BM_PlainIndexedRead16);

void BM_PlainIndexedWrite16(benchmark::State &state)
{
	std::vector<u16> memory(ENTRIES);
	const std::vector<int> &order = entry_order();
	for (auto _ : state)
	{
		for (int const index : order)
			memory[index] = u16(index);
		benchmark::ClobberMemory();
	}
	state.SetItemsProcessed(state.iterations() * ENTRIES);
}
BENCHMARK(BM_PlainIndexedWrite16);


// One entry for each value a 16-bit word can hold, so a decode pass covers the whole input range
// of a format.
constexpr u32 PALETTE_ENTRIES = 65536;

std::vector<u16> palette_ram()
{
	std::vector<u16> raw(PALETTE_ENTRIES);
	// Counts from 0 to 65535, making entry i hold the raw value i.
	std::iota(raw.begin(), raw.end(), u16(0));
	return raw;
}

// Takes the converter as a run-time argument, in contrast to BM_ConstantConverterDecode, where it
// is a compile-time constant. Raw values and output buffer are set up before the loop, so only
// decoding and storing are timed.
void decode_through_converter(benchmark::State &state, raw_to_rgb_converter converter)
{
	std::vector<u16> const raw = palette_ram();
	std::vector<rgb_t> colors(PALETTE_ENTRIES);
	for (auto _ : state)
	{
		for (u32 i = 0; i < PALETTE_ENTRIES; ++i)
			colors[i] = converter(raw[i]);
		benchmark::ClobberMemory();
	}
	state.SetItemsProcessed(state.iterations() * PALETTE_ENTRIES);
}

void BM_ConverterDecodeXrgb555(benchmark::State &state) { decode_through_converter(state, xrgb_555_t::converter()); }
void BM_ConverterDecodeRgb565(benchmark::State &state) { decode_through_converter(state, rgb_565_t::converter()); }
BENCHMARK(BM_ConverterDecodeXrgb555);
BENCHMARK(BM_ConverterDecodeRgb565);

// a converter fixed at compile time, whose decoder the compiler can inline
template <typename Format>
void BM_ConstantConverterDecode(benchmark::State &state)
{
	static constexpr raw_to_rgb_converter converter = Format::converter();
	std::vector<u16> const raw = palette_ram();
	std::vector<rgb_t> colors(PALETTE_ENTRIES);
	for (auto _ : state)
	{
		// Fetches the decoder from the constant and calls it directly, so the target of the call
		// is known while compiling.
		for (u32 i = 0; i < PALETTE_ENTRIES; ++i)
			colors[i] = converter.decoder()(raw[i]);
		benchmark::ClobberMemory();
	}
	state.SetItemsProcessed(state.iterations() * PALETTE_ENTRIES);
}
BENCHMARK(BM_ConstantConverterDecode<xrgb_555_t>);
BENCHMARK(BM_ConstantConverterDecode<rgb_565_t>);

void BM_HandDecodeXrgb555(benchmark::State &state)
{
	std::vector<u16> const raw = palette_ram();
	std::vector<rgb_t> colors(PALETTE_ENTRIES);
	for (auto _ : state)
	{
		for (u32 i = 0; i < PALETTE_ENTRIES; ++i)
		{
			// Five bits per channel with red on top; the masks discard bit 15. For example 0x4210
			// splits into 16, 16 and 16.
			u32 const r = (raw[i] >> 10) & 0x1f, g = (raw[i] >> 5) & 0x1f, b = raw[i] & 0x1f;
			// Repeats a channel's top three bits below its five, so the full range is reached: 0
			// stays 0, 31 becomes 248 | 7 = 255 and 16 becomes 128 | 4 = 132.
			colors[i] = rgb_t(u8((r << 3) | (r >> 2)), u8((g << 3) | (g >> 2)), u8((b << 3) | (b >> 2)));
		}
		benchmark::ClobberMemory();
	}
	state.SetItemsProcessed(state.iterations() * PALETTE_ENTRIES);
}
BENCHMARK(BM_HandDecodeXrgb555);

void BM_HandDecodeRgb565(benchmark::State &state)
{
	std::vector<u16> const raw = palette_ram();
	std::vector<rgb_t> colors(PALETTE_ENTRIES);
	for (auto _ : state)
	{
		for (u32 i = 0; i < PALETTE_ENTRIES; ++i)
		{
			// Green has six bits here, hence the wider mask and red starting at bit 11: 0x8410
			// splits into 16, 32 and 16.
			u32 const r = (raw[i] >> 11) & 0x1f, g = (raw[i] >> 5) & 0x3f, b = raw[i] & 0x1f;
			// Six-bit green needs two bits of filling, not three: 63 becomes 252 | 3 = 255 and 32
			// becomes 128 | 2 = 130.
			colors[i] = rgb_t(u8((r << 3) | (r >> 2)), u8((g << 2) | (g >> 4)), u8((b << 3) | (b >> 2)));
		}
		benchmark::ClobberMemory();
	}
	state.SetItemsProcessed(state.iterations() * PALETTE_ENTRIES);
}
BENCHMARK(BM_HandDecodeRgb565);


// Every movie frame is uncompressed or deflated from scratch; a few hundred
// of them keep the files small.
constexpr int MOVIE_FRAMES = 200;

// the empty system started, with a scratch directory for its movies
struct movie_system
{
	movie_system()
	{
		// A writable array because mkdtemp replaces the X characters in place.
		char pattern[] = "/tmp/vexo-movie-bench-XXXXXX";
		if (const char *const made = mkdtemp(pattern))
			directory = made;
		emu_test::machine_access::start(machine);
	}
	~movie_system()
	{
		// The recording has to end while the machine still runs, and before its files are removed.
		// The loop tries all four names although a benchmark makes just one of them; a failed
		// remove is ignored. The directory goes last since it must be empty.
		machine.video().end_recording();
		emu_test::machine_access::stop(machine);
		for (const char *name : { "/recorded.avi", "/recorded.mng", "/direct.avi", "/direct.mng" })
			std::remove((directory + name).c_str());
		std::remove(directory.c_str());
	}

	// what the recording does per frame, by hand: the snapshot target drawn, at its size
	bitmap_rgb32 &draw_snapshot()
	{
		video_manager &video = machine.video();
		s32 width, height;
		video.compute_snapshot_size(width, height);
		render_target &target = video.snapshot_target();
		target.set_view(0);
		target.set_bounds(width, height, 0.0f);
		// Allocates on the first draw or a change of size, so later frames reuse the bitmap and
		// the timed loop doesn't pay for it.
		if ((bitmap.width() != width) || (bitmap.height() != height))
			bitmap.allocate(width, height);
		render_primitive_list &primitives = target.get_primitives();
		// The lock is held for the whole draw and dropped before returning, so the list is free
		// again for the next frame.
		primitives.acquire_lock();
		// The pitch is rowpixels and not the width, as a bitmap's rows may be longer than the
		// visible part.
		software_renderer<u32, 0, 0, 0, 16, 8, 0, false, false>::draw_primitive_list(primitives, &bitmap.pix(0), u32(width), u32(height), u32(bitmap.rowpixels()));
		primitives.release_lock();
		return bitmap;
	}

	// one frame due now, appended by the video manager
	void record_one_frame()
	{
		video_manager &video = machine.video();
		// The benchmark never runs the machine between frames, so its clock doesn't carry a
		// recording to its next frame. Moving the due time back to now makes each call append one.
		for (const movie_recording::ptr &recording : video.movie_recordings())
			recording->set_next_frame_time(machine.time());
		video.record_frame();
	}

	std::string directory;
	emu_options options;
	emu_test::null_osd osd;
	machine_manager manager{ options, osd };
	machine_config config{ driver____empty, options };
	running_machine machine{ config, manager };
	bitmap_rgb32 bitmap;
};

void movie_frames(benchmark::State &state, movie_recording::format format)
{
	movie_system system;
	std::string const path = system.directory + ((format == movie_recording::format::AVI) ? "/recorded.avi" : "/recorded.mng");
	system.machine.video().begin_recording(path.c_str(), format);
	// Expects a single recording, so that one pass of the loop is one frame written to one file.
	if (system.machine.video().movie_recordings().size() != 1)
		return state.SkipWithError("no recording");
	for (auto _ : state)
		system.record_one_frame();
	// A recording missing from the list by now means that some passes wrote nothing, so the timing
	// is reported as an error.
	if (system.machine.video().movie_recordings().empty())
		state.SkipWithError("the recording ended");
}

void BM_MovieFrameAvi640x480(benchmark::State &state) { movie_frames(state, movie_recording::format::AVI); }
void BM_MovieFrameMng640x480(benchmark::State &state) { movie_frames(state, movie_recording::format::MNG); }
BENCHMARK(BM_MovieFrameAvi640x480)->Iterations(MOVIE_FRAMES)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MovieFrameMng640x480)->Iterations(MOVIE_FRAMES)->Unit(benchmark::kMillisecond);

void BM_DirectFrameAvi640x480(benchmark::State &state)
{
	movie_system system;
	// Drawn once ahead of the loop, both to learn the frame size for the header and to get the
	// bitmap allocated.
	bitmap_rgb32 &first = system.draw_snapshot();
	avi_file::movie_info info = { };
	// 30000 / 1000 is 30 frames per second, the rate the direct MNG benchmark passes as 30.0.
	info.video_rate = 30000;
	info.video_scale = 1000;
	info.video_width = u32(first.width());
	info.video_height = u32(first.height());
	info.video_depth = 24;
	// Describes a 48 kHz stereo 16-bit track, but the loop appends video only.
	info.audio_rate = 48000;
	info.audio_scale = 1;
	info.audio_channels = 2;
	info.audio_bits = 16;
	info.audio_sample_rate = 48000;
	// Declared after system, so it is destroyed first and the file is closed before system removes
	// it.
	avi_file::ptr avi;
	if (avi_file::create(system.directory + "/direct.avi", info, avi) != avi_file::error::NONE)
		return state.SkipWithError("no AVI");
	for (auto _ : state)
	{
		// Drawing is timed along with the append, because record_frame covers both as well.
		if (avi->append_video_frame(system.draw_snapshot()) != avi_file::error::NONE)
			return state.SkipWithError("append failed");
	}
}
BENCHMARK(BM_DirectFrameAvi640x480)->Iterations(MOVIE_FRAMES)->Unit(benchmark::kMillisecond);

void BM_DirectFrameMng640x480(benchmark::State &state)
{
	movie_system system;
	// As with the AVI, declared after system so that it closes before the scratch files are
	// removed.
	util::core_file::ptr file;
	if (util::core_file::open(system.directory + "/direct.mng", OPEN_FLAG_WRITE | OPEN_FLAG_CREATE, file) != osd_file::error::NONE)
		return state.SkipWithError("no file");
	// The stream's header is written once, from a first drawn frame, and must come before any
	// mng_capture_frame.
	if (mng_capture_start(*file, system.draw_snapshot(), 30.0) != png_error::NONE)
		return state.SkipWithError("no MNG");
	for (auto _ : state)
	{
		png_info info;
		if (mng_capture_frame(*file, info, system.draw_snapshot(), 0, nullptr) != png_error::NONE)
			return state.SkipWithError("frame failed");
	}
	(void)mng_capture_stop(*file);
}
BENCHMARK(BM_DirectFrameMng640x480)->Iterations(MOVIE_FRAMES)->Unit(benchmark::kMillisecond);

} // anonymous namespace

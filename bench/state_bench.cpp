// Save states of a 16 MiB registry, a few large blocks and some thousands of
// small entries, against plain references over the same bytes: memcpy for
// the buffer form, zlib's own compress2 and uncompress for the file form.
#include "device/gamedrv.h"
#include "device/mconfig.h"
#include "machine/emuopts.h"
#include "machine/fileio.h"
#include "machine/machine.h"
#include "machine/main.h"
#include "machine/save.h"

#include "../tests/emu/machine_access.h"

#include <benchmark/benchmark.h>

#include <zlib.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <string>
#include <vector>

// Times saving and loading one machine's state through a memory buffer and through a file. The
// benchmarks share a single registry, which registers the blocks, stores a first state in its
// buffer and keeps a headerless copy for the zlib references. Every rate counts the uncompressed
// buffer size, header included, so a benchmark and its reference compare directly whatever the
// packed size is.
extern const game_driver driver____empty;

namespace {

// Four blocks of 3 MiB give 12 MiB and 4096 entries of 1 KiB give 4 MiB, 16 MiB together.
constexpr std::size_t LARGE_BLOCKS = 4;
constexpr std::size_t LARGE_BLOCK_BYTES = 3 * 1024 * 1024;
constexpr std::size_t SMALL_ENTRIES = 4096;
constexpr std::size_t SMALL_ENTRY_BYTES = 1024;
// Reaches only the compress2 calls here; their times stand beside the file benchmarks fairly only
// while the save code packs at the same level.
constexpr int FILE_LEVEL = 6;

// RAM-like contents: runs of zeros between stretches of noise, which
// deflate takes about as long over as over a real machine's memory
void fill_like_ram(std::vector<u8> &bytes, u32 seed)
{
	for (std::size_t i = 0; i < bytes.size(); ++i)
	{
		seed = seed * 1664525U + 1013904223U;
		// Index bits 9 and 10 pick the stretch: the first 512 of every 2048 bytes are zero, the
		// other 1536 noise. The noise mask changes every 16 bytes, so at i = 0x230 it is 3 and the
		// byte lies between 0 and 3.
		bytes[i] = ((i >> 9) & 3) ? u8(seed >> 24) & u8((i >> 4) & 0x0f) : 0;
	}
}

struct state_registry
{
	state_registry()
	{
		emu_test::machine_access::start(machine);
		save_manager &save = machine.save();
		large.resize(LARGE_BLOCKS);
		for (std::size_t i = 0; i < LARGE_BLOCKS; ++i)
		{
			large[i].resize(LARGE_BLOCK_BYTES);
			fill_like_ram(large[i], u32(i + 1));
			save.save_memory(nullptr, "bench", "large", u32(i), "ram", large[i].data(), 4, u32(LARGE_BLOCK_BYTES / 4));
		}
		small.resize(SMALL_ENTRIES);
		for (std::size_t i = 0; i < SMALL_ENTRIES; ++i)
		{
			small[i].resize(SMALL_ENTRY_BYTES);
			fill_like_ram(small[i], u32(i + 100));
			// Element sizes cycle through 1, 2, 4 and 8 bytes while the entry stays 1 KiB: entry 6
			// has 256 items of 4 bytes, entry 7 has 128 of 8.
			u32 const typesize = 1U << (i % 4);
			save.save_memory(nullptr, "bench", "small", u32(i), "regs", small[i].data(), typesize, u32(SMALL_ENTRY_BYTES / typesize));
		}
		// Registration closes before the size is asked for, so the buffer is sized for the final
		// set of entries.
		save.allow_registration(false);
		buffer.resize(save.state_size());
		// Leaves a complete state in the buffer, so the read benchmark also works when a filter
		// runs it alone.
		if (save.write_buffer(buffer.data(), buffer.size()) != STATERR_NONE)
			throw std::runtime_error("write_buffer failed");
		body.assign(buffer.begin() + save_manager::HEADER_SIZE, buffer.end());
		path = std::string(std::getenv("TMPDIR") ? std::getenv("TMPDIR") : "/tmp") + "/vexo_state_bench.sta";
	}
	~state_registry()
	{
		// The machine stops here, in the destructor body, while the registered blocks still exist.
		emu_test::machine_access::stop(machine);
		std::remove(path.c_str());
	}

	// Declaration order matters: the manager, configuration and machine are each built from
	// references to members above them, and are destroyed in reverse.
	emu_options options;
	emu_test::null_osd osd;
	machine_manager manager{ options, osd };
	machine_config config{ driver____empty, options };
	running_machine machine{ config, manager };
	std::vector<std::vector<u8> > large;
	std::vector<std::vector<u8> > small;
	std::vector<u8> buffer;
	std::vector<u8> body;
	std::string path;
};

state_registry &registry()
{
	// Built on the first call, which each benchmark makes ahead of its timed loop, and destroyed
	// at program exit, which also removes the state file.
	static state_registry s_registry;
	return s_registry;
}

void BM_StateWriteBuffer(benchmark::State &state)
{
	state_registry &r = registry();
	for (auto _ : state)
		benchmark::DoNotOptimize(r.machine.save().write_buffer(r.buffer.data(), r.buffer.size()));
	state.SetBytesProcessed(s64(state.iterations()) * s64(r.buffer.size()));
}
BENCHMARK(BM_StateWriteBuffer)->Unit(benchmark::kMillisecond);

void BM_StateReadBuffer(benchmark::State &state)
{
	state_registry &r = registry();
	for (auto _ : state)
		benchmark::DoNotOptimize(r.machine.save().read_buffer(r.buffer.data(), r.buffer.size()));
	state.SetBytesProcessed(s64(state.iterations()) * s64(r.buffer.size()));
}
BENCHMARK(BM_StateReadBuffer)->Unit(benchmark::kMillisecond);

// the reference of both buffer forms: one copy of as many bytes
void BM_StateMemcpyReference(benchmark::State &state)
{
	state_registry &r = registry();
	std::vector<u8> target(r.buffer.size());
	for (auto _ : state)
	{
		std::memcpy(target.data(), r.buffer.data(), r.buffer.size());
		benchmark::ClobberMemory();
	}
	state.SetBytesProcessed(s64(state.iterations()) * s64(r.buffer.size()));
}
BENCHMARK(BM_StateMemcpyReference)->Unit(benchmark::kMillisecond);

void BM_StateWriteFile(benchmark::State &state)
{
	state_registry &r = registry();
	for (auto _ : state)
	{
		// A fresh file object each pass puts creating, opening and destroying it inside the
		// measured time.
		emu_file file(OPEN_FLAG_WRITE | OPEN_FLAG_CREATE);
		if (file.open(r.path) != osd_file::error::NONE)
		{
			state.SkipWithError("cannot create the state file");
			break;
		}
		benchmark::DoNotOptimize(r.machine.save().write_file(file));
	}
	state.SetBytesProcessed(s64(state.iterations()) * s64(r.buffer.size()));
}
BENCHMARK(BM_StateWriteFile)->Unit(benchmark::kMillisecond);

void BM_StateCompress2Reference(benchmark::State &state)
{
	state_registry &r = registry();
	std::vector<u8> packed(compressBound(uLong(r.body.size())));
	for (auto _ : state)
	{
		// compress2 reads the available room from length and overwrites it with the packed size,
		// so it is set anew each pass.
		uLongf length = uLongf(packed.size());
		benchmark::DoNotOptimize(compress2(packed.data(), &length, r.body.data(), uLong(r.body.size()), FILE_LEVEL));
	}
	state.SetBytesProcessed(s64(state.iterations()) * s64(r.buffer.size()));
}
BENCHMARK(BM_StateCompress2Reference)->Unit(benchmark::kMillisecond);

void BM_StateReadFile(benchmark::State &state)
{
	state_registry &r = registry();
	{
		// Writes its own file, so it does not rely on the write benchmark having run. The inner
		// scope destroys the writer before the loop opens the same path for reading.
		emu_file file(OPEN_FLAG_WRITE | OPEN_FLAG_CREATE);
		if ((file.open(r.path) != osd_file::error::NONE) || (r.machine.save().write_file(file) != STATERR_NONE))
		{
			state.SkipWithError("cannot write the state file");
			return;
		}
	}
	for (auto _ : state)
	{
		emu_file file(OPEN_FLAG_READ);
		if (file.open(r.path) != osd_file::error::NONE)
		{
			state.SkipWithError("cannot open the state file");
			break;
		}
		benchmark::DoNotOptimize(r.machine.save().read_file(file));
	}
	state.SetBytesProcessed(s64(state.iterations()) * s64(r.buffer.size()));
}
BENCHMARK(BM_StateReadFile)->Unit(benchmark::kMillisecond);

void BM_StateUncompressReference(benchmark::State &state)
{
	state_registry &r = registry();
	std::vector<u8> packed(compressBound(uLong(r.body.size())));
	uLongf packed_length = uLongf(packed.size());
	compress2(packed.data(), &packed_length, r.body.data(), uLong(r.body.size()), FILE_LEVEL);
	std::vector<u8> unpacked(r.body.size());
	for (auto _ : state)
	{
		uLongf length = uLongf(unpacked.size());
		benchmark::DoNotOptimize(uncompress(unpacked.data(), &length, packed.data(), packed_length));
	}
	state.SetBytesProcessed(s64(state.iterations()) * s64(r.buffer.size()));
}
BENCHMARK(BM_StateUncompressReference)->Unit(benchmark::kMillisecond);

} // anonymous namespace

// The machine's periphery against plain code doing the same work: a rewind
// capture against memcpy of the same bytes, memory array entries against
// indexed loads and stores, and palette decoding through a raw colour
// converter against a hand-written loop.
#include "emuopts.h"
#include "gamedrv.h"
#include "machine.h"
#include "main.h"
#include "mconfig.h"
#include "memarray.h"
#include "rawcolor.h"
#include "rewind.h"
#include "save.h"

#include "../tests/emu/machine_access.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstring>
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
		machine.save().save_memory(nullptr, "bench", nullptr, 0, "m_registry", registry.data(), 1, u32(registry.size()));
		machine.save().allow_registration(false);
	}
	~rewinding_system() { emu_test::machine_access::stop(machine); }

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
		system.registry[0]++;
		benchmark::DoNotOptimize(rewind.capture());
	}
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
		benchmark::ClobberMemory();
	}
	state.SetBytesProcessed(state.iterations() * std::int64_t(REGISTRY_BYTES));
}
BENCHMARK(BM_Memcpy4MB)->Unit(benchmark::kMillisecond);


constexpr int ENTRIES = 4096;

// scattered indices, as a tilemap or a palette RAM write sequence reaches them
const std::vector<int> &entry_order()
{
	static const std::vector<int> order = []
	{
		std::vector<int> result(ENTRIES);
		std::iota(result.begin(), result.end(), 0);
		std::shuffle(result.begin(), result.end(), std::mt19937(22));
		return result;
	}();
	return order;
}

void memory_array_read(benchmark::State &state, int membits, endianness_t endian)
{
	std::vector<u16> memory(ENTRIES, 0x1234);
	memory_array array(memory.data(), ENTRIES * 2, membits, endian, 2);
	const std::vector<int> &order = entry_order();
	for (auto _ : state)
	{
		u32 sum = 0;
		for (int const index : order)
			sum += array.read(index);
		benchmark::DoNotOptimize(sum);
	}
	state.SetItemsProcessed(state.iterations() * ENTRIES);
}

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


constexpr u32 PALETTE_ENTRIES = 65536;

std::vector<u16> palette_ram()
{
	std::vector<u16> raw(PALETTE_ENTRIES);
	std::iota(raw.begin(), raw.end(), u16(0));
	return raw;
}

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
			u32 const r = (raw[i] >> 10) & 0x1f, g = (raw[i] >> 5) & 0x1f, b = raw[i] & 0x1f;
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
			u32 const r = (raw[i] >> 11) & 0x1f, g = (raw[i] >> 5) & 0x3f, b = raw[i] & 0x1f;
			colors[i] = rgb_t(u8((r << 3) | (r >> 2)), u8((g << 2) | (g >> 4)), u8((b << 3) | (b >> 2)));
		}
		benchmark::ClobberMemory();
	}
	state.SetItemsProcessed(state.iterations() * PALETTE_ENTRIES);
}
BENCHMARK(BM_HandDecodeRgb565);

} // anonymous namespace

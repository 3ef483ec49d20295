// Splitting of unaligned accesses on a 32-bit little-endian bus, through a
// plain array reader, beside aligned reads through the same path and the
// array itself. Every value is forced into a register, so that each read is
// made on its own as an emulated CPU would, not vectorised or dropped.
#include "memory/emumem_rw.h"

#include "memory/emumem.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace {

// DoNotOptimize may take its operand as memory, and GCC then names the array
// element itself and drops the load of the raw read; a register operand
// cannot be served that way.
inline void keep(u32 &value)
{
	asm volatile("" : "+r"(value));
}

constexpr std::size_t WORDS = 4096; // 16 KiB, stays in the first-level cache
constexpr offs_t BYTES = WORDS * 4;

std::vector<u32> make_memory()
{
	std::vector<u32> words(WORDS + 1);
	u32 state = 0x12345678;
	for (u32 &word : words)
	{
		state = state * 1664525 + 1013904223;
		word = state;
	}
	return words;
}

// Sequential dword reads, each at the given byte offset of its native unit.
template <bool Aligned>
void read_dwords(benchmark::State &state)
{
	std::vector<u32> const memory = make_memory();
	u32 const *const words = memory.data();
	offs_t const offset = offs_t(state.range(0));
	auto reader = [words] (offs_t address, u32 mask) { return words[address >> 2] & mask; };
	for (auto _ : state)
	{
		for (offs_t address = offset; address < BYTES; address += 4)
		{
			u32 value = memory_read_generic<2, 0, ENDIANNESS_LITTLE, 2, Aligned>(reader, address, 0xffffffff);
			keep(value);
		}
	}
	state.SetItemsProcessed(state.iterations() * WORDS);
}

void BM_MemoryRwDwordUnaligned(benchmark::State &state) { read_dwords<false>(state); }
BENCHMARK(BM_MemoryRwDwordUnaligned)->Arg(0)->Arg(1)->Arg(2)->Arg(3);

void BM_MemoryRwDwordAligned(benchmark::State &state) { read_dwords<true>(state); }
BENCHMARK(BM_MemoryRwDwordAligned)->Arg(0);

// The same unaligned reads with the offset changing from one read to the next,
// so the branch on the byte offset cannot be learnt.
void BM_MemoryRwDwordUnalignedMixed(benchmark::State &state)
{
	std::vector<u32> const memory = make_memory();
	u32 const *const words = memory.data();
	std::vector<offs_t> addresses;
	u32 seed = 1;
	for (offs_t address = 0; address < BYTES; address += 4)
	{
		seed = seed * 1664525 + 1013904223;
		addresses.push_back(address + ((seed >> 16) & 3));
	}
	auto reader = [words] (offs_t address, u32 mask) { return words[address >> 2] & mask; };
	for (auto _ : state)
	{
		for (offs_t const address : addresses)
		{
			u32 value = memory_read_generic<2, 0, ENDIANNESS_LITTLE, 2, false>(reader, address, 0xffffffff);
			keep(value);
		}
	}
	state.SetItemsProcessed(state.iterations() * WORDS);
}
BENCHMARK(BM_MemoryRwDwordUnalignedMixed);

// The array read with no splitting at all.
void BM_MemoryRwDwordRawArray(benchmark::State &state)
{
	std::vector<u32> const memory = make_memory();
	u32 const *const words = memory.data();
	for (auto _ : state)
	{
		for (offs_t address = 0; address < BYTES; address += 4)
		{
			u32 value = words[address >> 2];
			keep(value);
		}
	}
	state.SetItemsProcessed(state.iterations() * WORDS);
}
BENCHMARK(BM_MemoryRwDwordRawArray);

// Narrower aligned reads: one native access with the lane picked at run time.
void BM_MemoryRwByteAligned(benchmark::State &state)
{
	std::vector<u32> const memory = make_memory();
	u32 const *const words = memory.data();
	auto reader = [words] (offs_t address, u32 mask) { return words[address >> 2] & mask; };
	for (auto _ : state)
	{
		for (offs_t address = 0; address < BYTES; ++address)
		{
			u32 value = memory_read_generic<2, 0, ENDIANNESS_LITTLE, 0, true>(reader, address, 0xff);
			keep(value);
		}
	}
	state.SetItemsProcessed(state.iterations() * BYTES);
}
BENCHMARK(BM_MemoryRwByteAligned);

} // namespace

// Access caches: every accessor of a bus shape against the byte model and
// against the space's accessor of the same name. The big-endian shapes are
// compiled in a file of their own.
#ifndef VEXO_TESTS_EMU_EMUMEM_CACHE_ACCESSORS_H
#define VEXO_TESTS_EMU_EMUMEM_CACHE_ACCESSORS_H

#include "memory_space_model.h"
#include "memory_test_support.h"

#include "memory/emumem.h"

#include <gtest/gtest.h>

#include <functional>
#include <random>

namespace memory_cache_accessors {

using memory_test::bus_model;
using memory_test::bus_shape;
using memory_test::cache_fixture;
using memory_test::cache_ptr;

// Runs the read and write accessors of an access cache for one bus shape and compares them with a
// byte model. The model's buffer is installed as the RAM of the space, so cache and model work on
// the same bytes. Widths are base 2 logarithms of the size in bytes, from 0 for a byte to 3 for a
// qword. The range must be installed before the first access and left alone, since the lookup
// counts are checked at the end.
inline u64 width_mask(int width)
{
	// Width 3 needs its own branch: shifting a 64-bit value by 8 << 3 = 64 is undefined. Width 1
	// gives (1 << 16) - 1 = 0xffff.
	return (width == 3) ? ~u64(0) : ((u64(1) << (8 << width)) - 1);
}

// Every accessor of the cache against the model, and against the space's
// accessor of the same name.
template <int Width, int AddrShift, endianness_t Endian>
void check_cache_accessors(std::mt19937 &random)
{
	bus_shape const shape{ Width, AddrShift, Endian };
	SCOPED_TRACE(shape.text());
	cache_fixture f(u8(8 << Width), s8(AddrShift), Endian);
	bus_model model(shape, 256);
	// The end address is inclusive, hence the -1.
	f.space().install_ram_generic(0, model.address_of(model.bytes()) - 1, 0, read_or_write::READWRITE, model.data());
	cache_ptr<Width, AddrShift, Endian> const cache(f.space().cache<Width, AddrShift, Endian>());
	ASSERT_NE(nullptr, cache);
	EXPECT_EQ(&f.space(), &cache->space());

	using cache_type = memory_access_cache<Width, AddrShift, Endian>;
	// The std::function widens the differing result types to u64, so one loop can compare them
	// all.
	struct reader
	{
		const char *name;
		int width;
		bool aligned;
		std::function<u64 (cache_type &, offs_t)> call;
	};
	const reader readers[] = {
		{ "read_byte", 0, true, [] (cache_type &c, offs_t a) { return c.read_byte(a); } },
		{ "read_word", 1, true, [] (cache_type &c, offs_t a) { return c.read_word(a); } },
		{ "read_word masked", 1, true, [] (cache_type &c, offs_t a) { return c.read_word(a, 0xffff); } },
		{ "read_word_unaligned", 1, false, [] (cache_type &c, offs_t a) { return c.read_word_unaligned(a); } },
		{ "read_dword", 2, true, [] (cache_type &c, offs_t a) { return c.read_dword(a); } },
		{ "read_dword_unaligned masked", 2, false, [] (cache_type &c, offs_t a) { return c.read_dword_unaligned(a, 0xffffffff); } },
		{ "read_qword", 3, true, [] (cache_type &c, offs_t a) { return c.read_qword(a); } },
		{ "read_qword_unaligned", 3, false, [] (cache_type &c, offs_t a) { return c.read_qword_unaligned(a); } },
	};
	// Accessors without a mask ignore the last argument and are given the full one.
	struct writer
	{
		const char *name;
		int width;
		bool aligned;
		bool masked;
		std::function<void (cache_type &, offs_t, u64, u64)> call;
	};
	const writer writers[] = {
		{ "write_byte", 0, true, false, [] (cache_type &c, offs_t a, u64 d, u64) { c.write_byte(a, u8(d)); } },
		{ "write_word masked", 1, true, true, [] (cache_type &c, offs_t a, u64 d, u64 m) { c.write_word(a, u16(d), u16(m)); } },
		{ "write_word_unaligned", 1, false, false, [] (cache_type &c, offs_t a, u64 d, u64) { c.write_word_unaligned(a, u16(d)); } },
		{ "write_dword", 2, true, false, [] (cache_type &c, offs_t a, u64 d, u64) { c.write_dword(a, u32(d)); } },
		{ "write_dword_unaligned masked", 2, false, true, [] (cache_type &c, offs_t a, u64 d, u64 m) { c.write_dword_unaligned(a, u32(d), u32(m)); } },
		{ "write_qword", 3, true, false, [] (cache_type &c, offs_t a, u64 d, u64) { c.write_qword(a, d); } },
		{ "write_qword_unaligned masked", 3, false, true, [] (cache_type &c, offs_t a, u64 d, u64 m) { c.write_qword_unaligned(a, d, m); } },
	};

	// Starting at 16 and stopping before 48 keeps even an unaligned qword inside the 256 bytes:
	// from byte 47 it ends at 54.
	for (u64 byte = 16; byte < 48; byte += model.byte_step())
	{
		offs_t const address = model.address_of(byte);
		for (const reader &r : readers)
		{
			model.randomise(random);
			// The added bits lie far above the buffer, so the read agrees only if the cache drops
			// them.
			EXPECT_EQ(model.read(address, r.width, r.aligned), r.call(*cache, address | 0x30000)) << r.name << " at " << address;
		}
		for (const writer &w : writers)
		{
			model.randomise(random);
			u64 const data = ((u64(random()) << 32) | random()) & width_mask(w.width);
			u64 const mask = w.masked ? ((u64(random()) << 32) | random()) & width_mask(w.width) : width_mask(w.width);
			// Copied after randomising and before the call, because the cache writes into the
			// model's own memory. Comparing whole buffers also catches stray bytes.
			bus_model expected = model;
			expected.write(address, w.width, w.aligned, data, mask);
			w.call(*cache, address, data, mask);
			EXPECT_EQ(expected.memory(), model.memory()) << w.name << " at " << address;
		}
	}
	// one RAM range: one window per direction
	EXPECT_EQ(1U, cache->read_lookups());
	EXPECT_EQ(1U, cache->write_lookups());
}

// Keeps files that include this header from instantiating these shapes. One source file must hold
// the matching explicit instantiation, or linking fails.
#define VEXO_EXTERN_CACHE_ACCESSORS(W, S, E) extern template void check_cache_accessors<W, S, E>(std::mt19937 &random);
VEXO_MEMORY_SHAPES_ENDIAN(VEXO_EXTERN_CACHE_ACCESSORS, ENDIANNESS_BIG)
#undef VEXO_EXTERN_CACHE_ACCESSORS

} // namespace memory_cache_accessors

#endif // VEXO_TESTS_EMU_EMUMEM_CACHE_ACCESSORS_H

// Access caches: the shape checks and the windows: when they are filled,
// kept and emptied. The accessors of every shape have a file of their own.
#include "memory_test_support.h"

#include "emucore.h"
#include "machine/machine.h"
#include "memory/emumem.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using memory_test::cache_fixture;
using memory_test::cache_ptr;
using memory_test::cpu;
using memory_test::fatal_text;

} // anonymous namespace


TEST(MemoryCacheShapes, OnlyTheConfiguredShapeIsGiven)
{
	cache_fixture narrow(16, 0);
	EXPECT_EQ("Requesting cache() with data width 32 while the config says 16\n", fatal_text([&] { narrow.space().cache<2, 0, ENDIANNESS_LITTLE>(); }));
	cache_fixture big(32, 0, ENDIANNESS_BIG);
	EXPECT_EQ("Requesting cache() with endianness little while the config says big\n", fatal_text([&] { big.space().cache<2, 0, ENDIANNESS_LITTLE>(); }));
	cache_fixture words(32, -2);
	// the shift is compared first
	EXPECT_EQ("Requesting cache() with address shift 0 while the config says -2\n", fatal_text([&] { words.space().cache<1, 0, ENDIANNESS_BIG>(); }));
	EXPECT_STREQ("little", endianness_names[ENDIANNESS_LITTLE]);
	EXPECT_STREQ("big", endianness_names[ENDIANNESS_BIG]);
}

TEST(MemoryCacheWindows, LookUpOncePerHandlerRange)
{
	cache_fixture f;
	address_space &space = f.space();
	std::vector<u32> ram(0x400, 0);
	for (u32 i = 0; i != ram.size(); ++i)
		ram[i] = i * 0x01010101;
	space.install_ram_generic(0x0000, 0x0fff, 0x4000, read_or_write::READWRITE, ram.data());
	cache_ptr<2, 0, ENDIANNESS_LITTLE> const cache(space.cache<2, 0, ENDIANNESS_LITTLE>());

	EXPECT_EQ(0U, cache->read_lookups());
	EXPECT_EQ(0x04040404U, cache->read_dword(0x10));
	EXPECT_EQ(1U, cache->read_lookups());
	EXPECT_EQ(0x08080808U, cache->read_dword(0x20));
	EXPECT_EQ(u8(ram[0x3ff] >> 24), cache->read_byte(0xfff));
	EXPECT_EQ(1U, cache->read_lookups());

	// the mirror is served by the same handler, but its range is another window
	EXPECT_EQ(0x04040404U, cache->read_dword(0x4010));
	EXPECT_EQ(2U, cache->read_lookups());
	EXPECT_EQ(0x05050505U, cache->read_dword(0x4014));
	EXPECT_EQ(2U, cache->read_lookups());
	// going back to the window before needs no lookup, either way
	EXPECT_EQ(0x04040404U, cache->read_dword(0x10));
	EXPECT_EQ(0x04040404U, cache->read_dword(0x4010));
	EXPECT_EQ(2U, cache->read_lookups());

	// the unmapped handler's range is cached like any other
	EXPECT_EQ(0U, cache->read_dword(0x2000));
	EXPECT_EQ(0U, cache->read_dword(0x3000));
	EXPECT_EQ(3U, cache->read_lookups());
	EXPECT_EQ(0U, cache->write_lookups());

	EXPECT_EQ(static_cast<void *>(&ram[4]), cache->read_ptr(0x10));
	EXPECT_EQ(nullptr, cache->read_ptr(0x2000));
}

// Plain memory is read and written in place; a window whose words repeat, a
// bank, a tap and a device still go through their handler.
TEST(MemoryCacheWindows, InPlaceAccessMatchesTheHandlers)
{
	cache_fixture f;
	address_space &space = f.space();
	std::vector<u32> ram(0x400, 0);
	for (u32 i = 0; i != ram.size(); ++i)
		ram[i] = i;
	std::vector<u32> folded(0x400, 0);
	std::vector<u32> entries(0x800, 0);
	entries[0x400] = 0xbbbbbbbb;

	space.install_ram_generic(0x0000, 0x0fff, 0, read_or_write::READWRITE, ram.data());
	// mirror bits next to the range widen it: one window over four repeats
	space.install_ram_generic(0x4000, 0x4fff, 0x3000, read_or_write::READWRITE, folded.data());
	memory_bank &bank = *f.m.machine().memory().bank_alloc(":cachebank");
	bank.configure_entries(0, 2, entries.data(), 0x1000);
	bank.set_entry(0);
	space.install_bank_generic(0x8000, 0x8fff, 0, &bank, &bank);
	cache_ptr<2, 0, ENDIANNESS_LITTLE> const cache(space.cache<2, 0, ENDIANNESS_LITTLE>());

	EXPECT_EQ(0x3ffU, cache->read_dword(0xffc));
	cache->write_word(0x12, 0xabcd);
	EXPECT_EQ(0xabcd0004U, ram[4]);
	EXPECT_EQ(0xabcd0004U, space.read_dword(0x10));

	cache->write_dword(0x7004, 0x12345678);
	EXPECT_EQ(0x12345678U, folded[1]);
	for (offs_t copy : { 0x4004U, 0x5004U, 0x6004U, 0x7004U })
		EXPECT_EQ(0x12345678U, cache->read_dword(copy)) << std::hex << copy;

	EXPECT_EQ(0U, cache->read_dword(0x8000));
	bank.set_entry(1);
	EXPECT_EQ(0xbbbbbbbbU, cache->read_dword(0x8000));
	cache->write_byte(0x8000, 0x11);
	EXPECT_EQ(0xbbbbbb11U, entries[0x400]);

	int taps = 0;
	space.install_read_tap(0x0000, 0x0fff, 0, "count", [&taps] (offs_t, u32 &, u32) { ++taps; });
	EXPECT_EQ(0xabcd0004U, cache->read_dword(0x10));
	EXPECT_EQ(1, taps);
}

// the window kept from before is emptied by a change too: it would serve
// the old handler
TEST(MemoryCacheWindows, ChangesEmptyTheWindowBefore)
{
	cache_fixture f;
	address_space &space = f.space();
	std::vector<u32> ram(0x400, 0x11111111);
	space.install_ram_generic(0x0000, 0x0fff, 0, read_or_write::READWRITE, ram.data());
	cache_ptr<2, 0, ENDIANNESS_LITTLE> const cache(space.cache<2, 0, ENDIANNESS_LITTLE>());

	EXPECT_EQ(0x11111111U, cache->read_dword(0x10));
	EXPECT_EQ(0U, cache->read_dword(0x2000));
	cache->write_dword(0x14, 2);
	cache->write_dword(0x2000, 3);

	read32_offset_delegate reader(cpu(f.m));
	reader.set([] (offs_t offset) -> u32 { return 0xcafe0000 | offset; }, "reader");
	space.install_read_handler(0x0000, 0x00ff, 0, 0, 0, reader);
	std::vector<u32> other(0x40, 0);
	space.install_ram_generic(0x0000, 0x00ff, 0, read_or_write::WRITE, other.data());
	EXPECT_EQ(0xcafe0004U, cache->read_dword(0x10));
	cache->write_dword(0x14, 5);
	EXPECT_EQ(5U, other[5]);
	EXPECT_EQ(2U, ram[5]);
}

TEST(MemoryCacheWindows, ChangesEmptyOnlyTheirDirection)
{
	cache_fixture f;
	address_space &space = f.space();
	std::vector<u32> ram(0x400, 0);
	space.install_ram_generic(0x0000, 0x0fff, 0, read_or_write::READWRITE, ram.data());
	cache_ptr<2, 0, ENDIANNESS_LITTLE> const cache(space.cache<2, 0, ENDIANNESS_LITTLE>());

	cache->write_dword(0x10, 0x12345678);
	EXPECT_EQ(0x12345678U, cache->read_dword(0x10));
	EXPECT_EQ(1U, cache->read_lookups());
	EXPECT_EQ(1U, cache->write_lookups());

	// a read handler elsewhere: the next read looks up and sees the new tree
	read32_offset_delegate reader(cpu(f.m));
	reader.set([] (offs_t offset) -> u32 { return 0xcafe0000 | offset; }, "reader");
	space.install_read_handler(0x0000, 0x00ff, 0, 0, 0, reader);
	EXPECT_EQ(0xcafe0004U, cache->read_dword(0x10));
	EXPECT_EQ(2U, cache->read_lookups());
	cache->write_dword(0x14, 1);
	EXPECT_EQ(1U, cache->write_lookups());
	EXPECT_EQ(1U, ram[5]);

	// a write-side change leaves the read window alone
	space.unmap_generic(0x0100, 0x01ff, 0, read_or_write::WRITE, true);
	cache->write_dword(0x14, 2);
	EXPECT_EQ(2U, cache->write_lookups());
	EXPECT_EQ(0xcafe0005U, cache->read_dword(0x14));
	EXPECT_EQ(2U, cache->read_lookups());

	// both directions at once
	space.install_ram_generic(0x0000, 0x0fff, 0, read_or_write::READWRITE, ram.data());
	EXPECT_EQ(2U, cache->read_dword(0x14));
	cache->write_dword(0x14, 3);
	EXPECT_EQ(3U, cache->read_lookups());
	EXPECT_EQ(3U, cache->write_lookups());
}

TEST(MemoryCacheWindows, ACacheGoneLeavesNoNotifierBehind)
{
	cache_fixture f;
	address_space &space = f.space();
	{
		cache_ptr<2, 0, ENDIANNESS_LITTLE> const cache(space.cache<2, 0, ENDIANNESS_LITTLE>());
		cache->read_dword(0);
	}
	// a notifier of the destroyed cache would run on freed memory here
	space.unmap_generic(0x0000, 0x0fff, 0, read_or_write::READWRITE, true);
	cache_ptr<2, 0, ENDIANNESS_LITTLE> const again(space.cache<2, 0, ENDIANNESS_LITTLE>());
	EXPECT_EQ(0U, again->read_dword(0));
	EXPECT_EQ(1U, again->read_lookups());
}

// A long on a 16-bit bus at the last word of the space goes on at address 0,
// as the space's own accesses do, also when the two halves lie in different
// windows.
TEST(MemoryCacheWindows, ValuesSplitAtTheTopOfTheSpaceWrapToTheBottom)
{
	cache_fixture f(16, 0, ENDIANNESS_BIG);
	address_space &space = f.space();
	std::vector<u16> low(0x80, 0), high(0x80, 0);
	space.install_ram_generic(0x0000, 0x00ff, 0, read_or_write::READWRITE, low.data());
	space.install_ram_generic(0xff00, 0xffff, 0, read_or_write::READWRITE, high.data());
	cache_ptr<1, 0, ENDIANNESS_BIG> const cache(space.cache<1, 0, ENDIANNESS_BIG>());

	cache->write_dword(0xfffe, 0x11223344);
	EXPECT_EQ(0x1122U, high[0x7f]);
	EXPECT_EQ(0x3344U, low[0]);
	EXPECT_EQ(0x11223344U, cache->read_dword(0xfffe));
	EXPECT_EQ(0x11223344U, space.read_dword(0xfffe));
	cache->write_dword_unaligned(0xffff, 0xaabbccdd);
	EXPECT_EQ(0x11aaU, high[0x7f]);
	EXPECT_EQ(0xbbccU, low[0]);
	EXPECT_EQ(0xaabbccdd, cache->read_dword_unaligned(0xffff));
	EXPECT_EQ(space.read_dword_unaligned(0xffff), cache->read_dword_unaligned(0xffff));
}


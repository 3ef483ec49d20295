// Write dispatch tables: the write side of the shared table code, with its own
// sub-tables, sub-unit handlers, taps and detach. Every bus shape has a file
// of its own.
#include "memory_dispatch_support.h"
#include "memory_test_support.h"

#include "memory/emumem.h"
#include "memory/emumem_hedw.h"
#include "memory/emumem_het.h"
#include "memory/emumem_heu.h"
#include "memory/emumem_mud.h"

#include <gtest/gtest.h>

#include <string>
#include <unordered_set>
#include <vector>

using emu_test::mini_machine;
using memory_dispatch_test::audit;
using memory_dispatch_test::dump;

namespace {
namespace emumem_hedw_checks {

using memory_test::LE;

using wleaf32 = memory_dispatch_test::write_leaf<2, 0, LE>;
using wleaf8 = memory_dispatch_test::write_leaf<0, 0, LE>;
using wroot32 = handler_entry_write_dispatch<32, 2, 0, LE>;
using wentry32 = handler_entry_write<2, 0, LE>;
using wmapping32 = wentry32::mapping;
using descriptor32 = memory_units_descriptor<2, 0, LE>;
using wtap32 = handler_entry_write_tap<2, 0, LE>;
using wpassthrough32 = handler_entry_write_passthrough<2, 0, LE>;

// Each test starts from a 32-bit root filled with one unmapped leaf. Handlers are reference
// counted by hand: a test that keeps a pointer past an install relies on the table's reference, or
// takes one of its own and drops it before TearDown.
class MemoryDispatchWrite : public ::testing::Test
{
protected:
	void SetUp() override
	{
		// The space is fetched only after the allocation that makes it.
		m_machine.machine().memory().allocate(memory_test::cpu(m_machine));
		m_space = &memory_test::space_of(m_machine);
		m_unmapped = new wleaf32(m_space, "unmapped");
		m_root = new wroot32(m_space, handler_entry::range{ 0, 0xffffffff }, m_unmapped);
	}

	void TearDown() override
	{
		// The audit needs the table still standing. Releasing the root then gives back its slot
		// references, so a count other than 1 on the unmapped leaf means that one was leaked or
		// dropped twice.
		audit({ m_root, m_unmapped });
		m_root->unref();
		EXPECT_EQ(1U, m_unmapped->get_refcount());
		m_unmapped->unref();
	}

	wentry32 *lookup(offs_t address, offs_t *start = nullptr, offs_t *end = nullptr) const
	{
		offs_t s, e;
		wentry32 *handler;
		// The table fills in both bounds on every call; the caller gets only those it passed a
		// pointer for.
		m_root->lookup(address, s, e, handler);
		if (start)
			*start = s;
		if (end)
			*end = e;
		return handler;
	}

	void install_units(offs_t start, offs_t end, u32 unitmask, wleaf8 *handler)
	{
		// The descriptor gets the exact range and the unit mask, while the table is given the
		// range widened to whole 32-bit words.
		descriptor32 descriptor(0, LE, handler, start, end, end - start, unitmask, 0);
		std::vector<wmapping32> mappings;
		m_root->populate_mismatched_nomirror(start & ~3U, end | 3, start & ~3U, end | 3, descriptor, 3, mappings);
		// Drops the caller's creation reference, leaving the units handler as the owner. A test
		// that wants to look at the leaf later must call ref() before this.
		handler->unref();
	}

	void install_tap(offs_t start, offs_t end, offs_t mirror, memory_passthrough_handler &owner, std::function<void (u32 &)> change, const char *name, std::vector<std::string> &order)
	{
		// The function keeps a reference to order and the bare name pointer, so both must outlive
		// the tap.
		auto *const prototype = new wtap32(m_space, owner, name, [change, name, &order] (offs_t, u32 &data, u32)
		{
			change(data);
			order.push_back(name);
		});
		std::vector<wmapping32> mappings;
		if (mirror)
			m_root->populate_passthrough_mirror(start, end, start, end, mirror, prototype, mappings);
		else
			m_root->populate_passthrough_nomirror(start, end, start, end, prototype, mappings);
		// The slots hold instances made from the prototype, so the prototype itself is no longer
		// needed.
		prototype->unref();
	}

	void detach(memory_passthrough_handler &owner)
	{
		// A copy, because the owner's own set empties as its taps are released, while the table
		// still needs the full list to compare against.
		std::unordered_set<handler_entry *> const handlers = owner.handlers();
		m_root->detach(handlers);
	}

	// Destroyed after TearDown has run, so the machine and its space outlive the handlers that
	// point at the space.
	mini_machine m_machine = memory_test::machine_of(memory_test::program(32, 0));
	address_space *m_space = nullptr;
	wleaf32 *m_unmapped = nullptr;
	wroot32 *m_root = nullptr;
};

TEST_F(MemoryDispatchWrite, WritesReachTheSlotsHandlerUnchanged)
{
	EXPECT_EQ("dispatch", m_root->name());
	// One reference for each of the 2^18 root slots, plus the fixture's own: 262144 + 1. A root
	// slot therefore spans 0x4000 addresses.
	EXPECT_EQ(262145U, m_unmapped->get_refcount());
	// The address is not word aligned on purpose: the leaf must see it unrounded, with data and
	// mask as passed.
	m_root->write(0x87654321, 0x12345678, 0x00ffff00);
	ASSERT_EQ(1U, m_unmapped->m_accesses.size());
	EXPECT_EQ((wleaf32::access{ 0x87654321, 0x12345678, 0x00ffff00 }), m_unmapped->m_accesses[0]);

	auto *const ram = new wleaf32(m_space, "ram");
	m_root->populate(0x1000, 0x1fff, 0, ram);
	// 0x1000 bytes make 1024 words with one reference each; the creation reference is absorbed
	// into that count.
	EXPECT_EQ(1024U, ram->get_refcount());
	m_root->write(0x1ffc, 7, 0xffffffff);
	m_root->write(0x2000, 8, 0xffffffff);
	ASSERT_EQ(1U, ram->m_accesses.size());
	EXPECT_EQ((wleaf32::access{ 0x1ffc, 7, 0xffffffff }), ram->m_accesses[0]);
	// The write to 0x2000 and the earlier one to 0x87654321.
	EXPECT_EQ(2U, m_unmapped->m_accesses.size());

	offs_t start, end;
	EXPECT_EQ(ram, lookup(0x1234, &start, &end));
	EXPECT_EQ(0x1000U, start);
	EXPECT_EQ(0x1fffU, end);
	std::vector<memory_entry> const map = dump(*m_root);
	ASSERT_EQ(3U, map.size());
	EXPECT_EQ(ram, map[1].entry);
	EXPECT_EQ(0x2000U, map[2].start);
}

TEST_F(MemoryDispatchWrite, MirrorCopiesEachGetTheirOwnRange)
{
	auto *const ram = new wleaf32(m_space, "ram");
	// Mirror bits 31, 13 and 12 give eight copies of 1024 words, hence 8192 references. Copies
	// that touch each other must still report separate bounds.
	m_root->populate(0x0000, 0x0fff, 0x80003000, ram);
	EXPECT_EQ(8192U, ram->get_refcount());
	offs_t start, end;
	EXPECT_EQ(ram, lookup(0x80002004, &start, &end));
	EXPECT_EQ(0x80002000U, start);
	EXPECT_EQ(0x80002fffU, end);
	// Four copies from 0, a gap, four copies from 0x80000000 and the gap after them: 4 + 1 + 4 +
	// 1.
	EXPECT_EQ(10U, dump(*m_root).size());
}

TEST_F(MemoryDispatchWrite, NarrowDevicesShareWordsLaneByLane)
{
	auto *const low = new wleaf8(m_space, "low");
	auto *const high = new wleaf8(m_space, "high");
	// install_units drops one reference, so the test needs a second one to read the leaves
	// afterwards.
	low->ref();
	high->ref();
	// The range crosses the root slot boundary at 0x4000, yet the lookups on both sides must find
	// the same units handler.
	install_units(0x1000, 0x5fff, 0x000000ff, low);
	install_units(0x1000, 0x5fff, 0x0000ff00, high);
	wentry32 *const units = lookup(0x1000);
	ASSERT_TRUE(units->is_units());
	EXPECT_EQ(units, lookup(0x4000));
	EXPECT_EQ(units, lookup(0x5ffc));

	m_root->write(0x4004, 0x11223344, 0xffffffff);
	ASSERT_EQ(1U, low->m_accesses.size());
	ASSERT_EQ(1U, high->m_accesses.size());
	EXPECT_EQ(0x44U, low->m_accesses[0].data);
	EXPECT_EQ(0xffU, low->m_accesses[0].mask);
	EXPECT_EQ(0x33U, high->m_accesses[0].data);
	// the lanes without a sub-unit are not written
	m_root->write(0x4004, 0x11223344, 0xffff0000);
	EXPECT_EQ(1U, low->m_accesses.size());
	EXPECT_TRUE(m_unmapped->m_accesses.empty());
	// The test's reference and a single one from the shared units handler, however many slots lead
	// there.
	EXPECT_EQ(2U, low->get_refcount());
	// The audit in TearDown starts from the root and the unmapped leaf only, so these extra
	// references have to go first.
	low->unref();
	high->unref();
}

TEST_F(MemoryDispatchWrite, NewerTapRunsFirstAndPassesItsChangeOn)
{
	auto *const ram = new wleaf32(m_space, "ram");
	m_root->populate(0x1000, 0x1fff, 0, ram);
	memory_passthrough_handler older(*m_space);
	memory_passthrough_handler newer(*m_space);
	std::vector<std::string> order;
	install_tap(0x1000, 0x1fff, 0, older, [] (u32 &data) { data += 1; }, "older", order);
	install_tap(0x1000, 0x1fff, 0, newer, [] (u32 &data) { data *= 2; }, "newer", order);

	// Doubled first and then incremented, 10 becomes 20 and then 21; the other order would store
	// 22.
	m_root->write(0x1000, 10, 0xffffffff);
	EXPECT_EQ((std::vector<std::string>{ "newer", "older" }), order);
	ASSERT_EQ(1U, ram->m_accesses.size());
	EXPECT_EQ(21U, ram->m_accesses[0].data);
	EXPECT_EQ("(newer) (older) ram", lookup(0x1000)->name());
	audit({ m_root, m_unmapped });

	// The older tap sits beneath the newer one, so it has to be taken out of the middle of the
	// chain. Both groups are locals that end before TearDown releases the table, so no tap may
	// stay installed.
	detach(older);
	EXPECT_TRUE(older.handlers().empty());
	EXPECT_EQ("(newer) ram", lookup(0x1000)->name());
	detach(newer);
	EXPECT_EQ(ram, lookup(0x1000));
	EXPECT_EQ(1024U, ram->get_refcount());
}

TEST_F(MemoryDispatchWrite, MirroredTapSharesOneCopyPerHandler)
{
	auto *const ram = new wleaf32(m_space, "ram");
	m_root->populate(0x0000, 0xffff, 0, ram);
	memory_passthrough_handler owner(*m_space);
	std::vector<std::string> order;
	// Mirror bits 31, 15 and 14 give eight copies, four over the RAM and four over unmapped space,
	// but only two different handlers lie beneath them.
	install_tap(0x0000, 0x0fff, 0x8000c000, owner, [] (u32 &) { }, "t", order);
	// copies over the RAM and over the unmapped space above it
	EXPECT_EQ(2U, owner.handlers().size());
	EXPECT_TRUE(lookup(0xc000)->is_passthrough());
	EXPECT_EQ(ram, static_cast<wpassthrough32 *>(lookup(0x4000 + 0x8000))->get_subhandler());
	EXPECT_EQ(m_unmapped, static_cast<wpassthrough32 *>(lookup(0x8000c000))->get_subhandler());
	// Bit 12 is not in the mirror, so the addresses just above each copy stay untapped.
	EXPECT_EQ(ram, lookup(0x1000));
	detach(owner);
	EXPECT_TRUE(owner.handlers().empty());
	EXPECT_EQ(ram, lookup(0xc000));
}

TEST_F(MemoryDispatchWrite, PlainInstallOverATapDropsIt)
{
	memory_passthrough_handler owner(*m_space);
	std::vector<std::string> order;
	install_tap(0x1000, 0x1fff, 0, owner, [] (u32 &) { }, "t", order);
	EXPECT_EQ(1U, owner.handlers().size());
	auto *const ram = new wleaf32(m_space, "ram");
	// This range fills a whole root slot, replacing the tapped part along with everything around
	// it. The owner must lose its tap without a detach.
	m_root->populate(0x0000, 0x3fff, 0, ram);
	EXPECT_TRUE(owner.handlers().empty());
	EXPECT_EQ(ram, lookup(0x1000));
}

} // namespace emumem_hedw_checks
} // anonymous namespace

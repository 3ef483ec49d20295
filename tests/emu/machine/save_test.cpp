// Save-state registration: entry names and their order, duplicates, late
// entries, the hooks around saving and loading, and byte swapping.
#include "emu_test_support.h"

#include "fatal_error_capture.h"
#include "osd_output_capture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

using emu_test::mini_machine;
using emu_test::saved_item;
using emu_test::saved_items;
using vexo_test::fatal_text;

namespace {

// The callback adds no devices, so the registry holds what the machine registers for itself plus
// what a test adds. That is why the tests filter by module name or look an entry up instead of
// expecting a fixed index.
mini_machine empty_machine(machine_flags::type flags = machine_flags::NONE)
{
	return mini_machine([] (machine_config &, device_t &) { }, flags);
}

// the names of the entries of one module, in the manager's order
std::vector<std::string> names_of(const save_manager &save, const std::string &module)
{
	std::vector<std::string> result;
	for (const saved_item &item : saved_items(save))
	{
		// The slash belongs to the match: with "st" alone, a module called "state" would be picked
		// up too.
		if (item.name.starts_with(module + "/"))
			result.push_back(item.name);
	}
	return result;
}

// a target for the hooks
struct hook_counter
{
	int calls = 0;
	// Shared between counters, so that one list shows the order across several targets. Null means
	// that calls are counted and nothing else is recorded.
	std::vector<int> *order = nullptr;
	int id = 0;

	void hook()
	{
		++calls;
		if (order)
			order->push_back(id);
	}
	// A second function on the same object, which leaves no trace. It shows that a repeat is
	// judged by function and object together, not by object alone.
	void other() { }
};

} // anonymous namespace

TEST(SaveRegistration, NamesAndByteWiseOrder)
{
	mini_machine m = empty_machine();
	save_manager &save = m.machine().save();
	u8 values[8] = { };
	// The index is written in upper-case hexadecimal: 26 becomes "1A", 255 "FF" and 16 "10". A
	// null tag drops its part of the name with the slash ("st/0/x"), while an empty tag keeps the
	// slash ("st//FF/x").
	save.save_memory(nullptr, "st", ":b", 0, "x", &values[0], 1);
	save.save_memory(nullptr, "st", ":B", 26, "x", &values[1], 1);
	save.save_memory(nullptr, "st", nullptr, 0, "x", &values[2], 1);
	save.save_memory(nullptr, "st", ":b", 0, "x.y", &values[3], 1);
	save.save_memory(nullptr, "st", ":b", 0, "X", &values[4], 1);
	save.save_memory(nullptr, "st", "", 255, "x", &values[5], 1);
	save.save_memory(nullptr, "st", ":b", 16, "x", &values[6], 1);

	// registration order until registration closes
	EXPECT_EQ(std::vector<std::string>({ "st/:b/0/x", "st/:B/1A/x", "st/0/x", "st/:b/0/x.y", "st/:b/0/X", "st//FF/x", "st/:b/10/x" }),
			names_of(save, "st"));

	// Closing registration is what sorts the list, so the same names are expected in a different
	// order from here on.
	save.allow_registration(false);
	EXPECT_FALSE(save.registration_allowed());
	// bytes, not letters: "/" < "0" < ":" < "B" < "X" < "b" < "x", and a prefix first
	EXPECT_EQ(std::vector<std::string>({ "st//FF/x", "st/0/x", "st/:B/1A/x", "st/:b/0/X", "st/:b/0/x", "st/:b/0/x.y", "st/:b/10/x" }),
			names_of(save, "st"));
	// The machine's own entries must be in order as well, not just those of this module.
	// std::string compares its characters as unsigned bytes, the same order the manager is
	// expected to use.
	std::vector<std::string> all;
	for (const saved_item &item : saved_items(save))
		all.push_back(item.name);
	EXPECT_TRUE(std::is_sorted(all.begin(), all.end()));
}

TEST(SaveRegistration, IndexedItemGivesTheSizesAndNothingOutsideTheList)
{
	mini_machine m = empty_machine();
	save_manager &save = m.machine().save();
	u32 words[10] = { };
	// The stride counts values, not bytes: the blocks are words[0] to words[2] and words[5] to
	// words[7], which stay inside the ten.
	save.save_memory(nullptr, "st", ":dev", 3, "words", words, 4, 3, 2, 5);
	save.allow_registration(false);

	int const count = save.registration_count();
	int found = -1;
	for (int i = 0; i < count; ++i)
	{
		void *base = nullptr;
		u32 valsize = 0, valcount = 0, blockcount = 0, stride = 0;
		if (!std::strcmp("st/:dev/3/words", save.indexed_item(i, base, valsize, valcount, blockcount, stride)))
		{
			found = i;
			EXPECT_EQ(static_cast<void *>(words), base);
			EXPECT_EQ(4U, valsize);
			EXPECT_EQ(3U, valcount);
			EXPECT_EQ(2U, blockcount);
			EXPECT_EQ(5U, stride);
		}
	}
	EXPECT_NE(-1, found);

	// The first index past either end, one further, and the lowest int, which would expose a check
	// that does arithmetic on the index first.
	for (int index : { -1, count, count + 1, std::numeric_limits<int>::min() })
	{
		SCOPED_TRACE(index);
		// The outputs start with distinct marks, so a refused call that still wrote one of them
		// would show which.
		void *base = &found;
		u32 valsize = 11, valcount = 12, blockcount = 13, stride = 14;
		EXPECT_EQ(nullptr, save.indexed_item(index, base, valsize, valcount, blockcount, stride));
		EXPECT_EQ(static_cast<void *>(&found), base);
		EXPECT_EQ(11U, valsize);
		EXPECT_EQ(12U, valcount);
		EXPECT_EQ(13U, blockcount);
		EXPECT_EQ(14U, stride);
	}
}

TEST(SaveRegistration, DuplicateNamesAreCountedAndFatal)
{
	struct dup_case
	{
		int copies;
		const char *fatal;
	};
	static const dup_case cases[] = {
		{ 1, "" },
		{ 2, "1 duplicate save state entries found.\n" },
		{ 3, "2 duplicate save state entries found.\n" },
	};
	for (const dup_case &c : cases)
	{
		SCOPED_TRACE(c.copies);
		mini_machine m = empty_machine();
		save_manager &save = m.machine().save();
		u32 value = 0;
		u32 other = 0;
		// Every copy after the first counts as a duplicate, so three copies give "2 duplicate" and
		// two lines on the error channel.
		for (int i = 0; i < c.copies; ++i)
			save.save_memory(nullptr, "st", ":dev", 0, "value", &value, 4);
		// The index is part of the name: this one is "st/:dev/1/value" and must not add to the
		// count.
		save.save_memory(nullptr, "st", ":dev", 1, "value", &other, 4);

		osd_output_capture capture(osd_output_capture::channel_bit(OSD_OUTPUT_CHANNEL_ERROR));
		EXPECT_EQ(c.fatal, fatal_text([&save] { save.allow_registration(false); }));
		std::string lines;
		for (int i = 1; i < c.copies; ++i)
			lines += "Duplicate save state registration entry (st/:dev/0/value)\n";
		EXPECT_EQ(lines, capture.text(OSD_OUTPUT_CHANNEL_ERROR));
	}

	// nothing registered at all closes cleanly
	mini_machine m = empty_machine();
	EXPECT_EQ("", fatal_text([&m] { m.machine().save().allow_registration(false); }));
}

TEST(SaveRegistration, LateEntriesAreFatalOnlyForSystemsThatSave)
{
	std::string const message = "Attempt to register save state entry after state registration is closed!\nModule st tag :dev name late\n";
	for (bool supports_save : { false, true })
	{
		SCOPED_TRACE(supports_save);
		mini_machine m = empty_machine(supports_save ? machine_flags::SUPPORTS_SAVE : machine_flags::NONE);
		m.enable_logging();
		save_manager &save = m.machine().save();
		save.allow_registration(false);
		// Taken after closing, so an equal count later proves that the late entry was turned away
		// rather than added.
		int const count = save.registration_count();
		u32 value = 0;
		std::string const fatal = fatal_text([&save, &value] { save.save_memory(nullptr, "st", ":dev", 0, "late", &value, 4); });
		EXPECT_EQ(supports_save ? message : "", fatal);
		EXPECT_EQ(count, save.registration_count());
		// The fatal error leaves before the count goes up. A system without save support carries
		// on, and the count is what remains to tell a later save of it.
		EXPECT_EQ(supports_save ? 0 : 1, save.illegal_registrations());
		ASSERT_EQ(1U, m.log().size());
		EXPECT_EQ(message, m.log().back());
	}

	// with nobody listening nothing is logged, but it still counts
	mini_machine m = empty_machine();
	m.machine().save().allow_registration(false);
	u8 value = 0;
	m.machine().save().save_memory(nullptr, "st", nullptr, 0, "late", &value, 1);
	m.machine().save().save_memory(nullptr, "st", nullptr, 1, "late", &value, 1);
	EXPECT_EQ(2, m.machine().save().illegal_registrations());
	EXPECT_TRUE(m.log().empty());
}

TEST(SaveRegistration, HooksRunInOrderAndOncePerTarget)
{
	mini_machine m = empty_machine();
	save_manager &save = m.machine().save();
	std::vector<int> order;
	hook_counter first{ 0, &order, 1 };
	hook_counter second{ 0, &order, 2 };
	save.register_postload(save_prepost_delegate(&hook_counter::hook, "first::hook", &first));
	save.register_postload(save_prepost_delegate(&hook_counter::hook, "second::hook", &second));
	// Accepted although the object is already registered, because the function differs. The next
	// line is accepted too: presave and postload keep separate lists, so second may be in both.
	save.register_postload(save_prepost_delegate(&hook_counter::other, "first::other", &first));
	save.register_presave(save_prepost_delegate(&hook_counter::hook, "second::hook", &second));

	// the same function on the same object, whatever it is called
	EXPECT_EQ("Duplicate save state function (first::hook/renamed)\n",
			fatal_text([&] { save.register_postload(save_prepost_delegate(&hook_counter::hook, "renamed", &first)); }));
	EXPECT_EQ("Duplicate save state function (second::hook/again)\n",
			fatal_text([&] { save.register_presave(save_prepost_delegate(&hook_counter::hook, "again", &second)); }));

	// other() runs here as well but adds nothing to the list, so 1 and 2 stand in their order of
	// registration. The presave dispatch then appends a single 2.
	save.dispatch_postload();
	EXPECT_EQ(std::vector<int>({ 1, 2 }), order);
	save.dispatch_presave();
	EXPECT_EQ(std::vector<int>({ 1, 2, 2 }), order);

	save.allow_registration(false);
	hook_counter late;
	for (bool postload : { false, true })
	{
		EXPECT_EQ("Attempt to register callback function after state registration is closed!\n", fatal_text([&] {
			save_prepost_delegate hook(&hook_counter::hook, "late::hook", &late);
			if (postload)
				save.register_postload(hook);
			else
				save.register_presave(hook);
		}));
	}
}

TEST(SaveRegistration, FlipDataSwapsExactlyTheBlocksValues)
{
	// typesize 4, count 3, 2 blocks, stride 5: offsets 0, 4, 8 and 20, 24, 28
	std::array<u8, 40> bytes;
	for (std::size_t i = 0; i < bytes.size(); ++i)
		bytes[i] = u8(i);
	// Ten values of four bytes, of which numbers 3, 4, 8 and 9 lie outside the blocks and must
	// keep their bytes.
	save_manager::state_entry words(bytes.data(), "st/0/words", nullptr, "st", nullptr, 0, 4, 3, 2, 5);
	words.flip_data();
	std::array<u8, 40> expected;
	for (std::size_t i = 0; i < expected.size(); ++i)
	{
		// Byte 21 belongs to value 5, which is swapped: 5 * 4 + 3 - 1 gives 22. Byte 12 belongs to
		// value 3, in the gap, and stays 12.
		std::size_t const value = i / 4;
		bool const swapped = (value < 3) || ((value >= 5) && (value < 8));
		expected[i] = u8(swapped ? (value * 4 + 3 - (i % 4)) : i);
	}
	EXPECT_EQ(expected, bytes);

	struct size_case
	{
		u8 typesize;
		std::array<u8, 8> after;
	};
	// A size of 1 has nothing to swap, and 3 is a size that flip_data leaves alone; 2 and 8
	// reverse the bytes within each value.
	static const size_case cases[] = {
		{ 1, { 0, 1, 2, 3, 4, 5, 6, 7 } },
		{ 2, { 1, 0, 3, 2, 5, 4, 7, 6 } },
		{ 3, { 0, 1, 2, 3, 4, 5, 6, 7 } },
		{ 8, { 7, 6, 5, 4, 3, 2, 1, 0 } },
	};
	for (const size_case &c : cases)
	{
		SCOPED_TRACE(int(c.typesize));
		std::array<u8, 8> data = { 0, 1, 2, 3, 4, 5, 6, 7 };
		// The count fills the eight bytes as far as whole values go; for size 3 the division gives
		// 2, covering six bytes.
		save_manager::state_entry entry(data.data(), "st/0/data", nullptr, "st", nullptr, 0, c.typesize, 8 / c.typesize, 1, 0);
		entry.flip_data();
		EXPECT_EQ(c.after, data);
	}
}

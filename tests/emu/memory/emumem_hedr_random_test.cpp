// Read dispatch tables under a random sequence of plain, sub-unit and tap
// populations and detaches, checked after every step against an interval
// model of the bus.
#include "memory_dispatch_support.h"
#include "memory_test_support.h"

#include "memory/emumem.h"
#include "memory/emumem_hedr.h"
#include "memory/emumem_het.h"
#include "memory/emumem_heu.h"
#include "memory/emumem_mud.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <bit>
#include <map>
#include <memory>
#include <random>
#include <unordered_set>
#include <vector>

using emu_test::mini_machine;
using memory_dispatch_test::audit;
using memory_dispatch_test::dump;

namespace {

using memory_test::BE;
using memory_test::LE;

// What the model knows of one bus word: the bytes a full read gives before
// the taps (lowest lane first), whether a sub-unit handler serves it, the
// plain leaf when one does, and the taps in front, oldest first.
struct word_state
{
	std::array<u8, 8> lanes{};
	bool units = false;
	const handler_entry *leaf = nullptr;
	std::vector<int> taps;
};

// The bus as intervals of equal words; tap owners by number.
template <int HighBits, int Width, endianness_t Endian>
class bus_model
{
public:
	using uX = emu::detail::handler_entry_size_t<Width>;
	static constexpr u32 LANES = 1U << Width;
	static constexpr offs_t WORD_MASK = LANES - 1;
	static constexpr offs_t TOP = offs_t((u64(1) << HighBits) - 1);

	explicit bus_model(const word_state &initial) { m_words.emplace(0, initial); }

	// applies change to every word of [start, end], whole words
	template <typename F>
	void apply(offs_t start, offs_t end, F &&change)
	{
		split(start);
		if (end != TOP)
			split(end + 1);
		auto it = m_words.find(start);
		while ((it != m_words.end()) && (it->first <= end))
		{
			change(it->second);
			++it;
		}
	}

	const word_state &at(offs_t address) const { return std::prev(m_words.upper_bound(address))->second; }

	// the value a full read of a word gives
	uX value(offs_t address, const std::vector<uX> &tap_values) const
	{
		const word_state &state = at(address);
		uX result = 0;
		for (u32 lane = 0; lane != LANES; ++lane)
			result |= uX(uX(state.lanes[lane]) << (8 * lane));
		for (int tap : state.taps)
			result += tap_values[tap];
		return result;
	}

	// every interval start in [start, end], with start itself
	std::vector<offs_t> starts(offs_t start, offs_t end) const
	{
		std::vector<offs_t> result{ start };
		for (auto it = m_words.upper_bound(start); (it != m_words.end()) && (it->first <= end); ++it)
			result.push_back(it->first);
		return result;
	}

	std::size_t intervals() const { return m_words.size(); }

	// the lane of the byte at offset within its word
	static u32 lane_of(u32 offset) { return (Endian == ENDIANNESS_LITTLE) ? offset : (LANES - 1 - offset); }

private:
	void split(offs_t address)
	{
		auto it = std::prev(m_words.upper_bound(address));
		if (it->first != address)
			m_words.emplace_hint(std::next(it), address, it->second);
	}

	std::map<offs_t, word_state> m_words;
};

// Runs steps random operations on a byte-addressed root of HighBits bits and
// checks the tree against the model after each one.
template <int HighBits, int Width, endianness_t Endian>
void random_sequence(address_space &space, u32 seed, int steps)
{
	using model_t = bus_model<HighBits, Width, Endian>;
	using uX = typename model_t::uX;
	using entry_t = handler_entry_read<Width, 0, Endian>;
	using leaf_t = memory_dispatch_test::read_leaf<Width, 0, Endian>;
	using narrow_t = memory_dispatch_test::read_leaf<0, 0, Endian>;
	using root_t = handler_entry_read_dispatch<HighBits, Width, 0, Endian>;
	using descriptor_t = memory_units_descriptor<Width, 0, Endian>;
	using tap_t = handler_entry_read_tap<Width, 0, Endian>;
	using mapping_t = typename entry_t::mapping;
	constexpr u32 LANES = model_t::LANES;
	constexpr offs_t WM = model_t::WORD_MASK;
	constexpr offs_t TOP = model_t::TOP;
	SCOPED_TRACE(testing::Message() << "HighBits " << HighBits << " Width " << Width << " Endian " << int(Endian) << " seed " << seed);

	std::mt19937 rng(seed);
	auto pick = [&rng] (u64 low, u64 high) { return u64(std::uniform_int_distribution<u64>(low, high)(rng)); };
	auto bytes_of = [] (uX value)
	{
		std::array<u8, 8> lanes{};
		for (u32 lane = 0; lane != LANES; ++lane)
			lanes[lane] = u8(value >> (8 * lane));
		return lanes;
	};

	uX const unmap_value = uX(space.unmap());
	auto *const unmapped = new leaf_t(&space, uX(0x0123456789abcdefULL), "unmapped");
	auto *const root = new root_t(&space, handler_entry::range{ 0, TOP }, unmapped);
	model_t model(word_state{ bytes_of(unmapped->value()), false, unmapped, {} });
	std::vector<std::unique_ptr<memory_passthrough_handler> > owners;
	std::vector<uX> tap_values;
	std::vector<bool> owner_live;

	// a word-aligned range, mostly near the root slot boundaries of the low
	// part of the space, now and then a large or a whole one
	offs_t const window = std::min<offs_t>(TOP, 0x3ffff);
	auto random_range = [&] (offs_t &start, offs_t &end)
	{
		u64 const kind = pick(0, 19);
		if (kind == 0)
		{
			start = 0;
			end = TOP;
			return;
		}
		if (kind == 1)
		{
			start = offs_t(pick(0, TOP)) & ~WM;
			end = offs_t(pick(start, TOP)) | WM;
			return;
		}
		offs_t base = offs_t(pick(0, window));
		if (kind < 10)
			base = (base & ~offs_t(0x3fff)) + offs_t(pick(0, 8 * LANES)) - 4 * LANES;
		start = std::min<offs_t>(base, window) & ~WM;
		u64 const size = (kind < 14) ? pick(1, 16) * LANES : pick(1, 0x9000);
		end = offs_t(std::min<u64>(u64(start) + size - 1, TOP)) | WM;
	};
	// mirror bits above the range's changing bits and clear in its start
	auto random_mirror = [&] (offs_t start, offs_t end) -> offs_t
	{
		if (pick(0, 2))
			return 0;
		int const lowest = std::bit_width(start ^ end);
		if (lowest >= HighBits)
			return 0;
		offs_t mirror = 0;
		for (int count = int(pick(1, 3)); count; --count)
		{
			int const bit = (pick(0, 4) == 0) ? (HighBits - 1) : int(pick(lowest, std::min(HighBits - 1, lowest + 4)));
			mirror |= offs_t(1) << bit;
		}
		return mirror & ~start;
	};
	auto for_copies = [] (offs_t mirror, auto &&body)
	{
		offs_t offset = 0;
		do
		{
			body(offset);
			offset = (offset - mirror) & mirror;
		}
		while (offset);
	};

	for (int step = 0; step != steps; ++step)
	{
		u64 const op = pick(0, 9);
		offs_t start, end;
		random_range(start, end);
		offs_t const mirror = random_mirror(start, end);
		SCOPED_TRACE(testing::Message() << "step " << step << " op " << op << std::hex << " range " << start << "-" << end << " mirror " << mirror);

		if (op <= 3)
		{
			// a plain leaf
			auto *const leaf = new leaf_t(&space, uX(rng()) * uX(0x9e3779b97f4a7c15ULL), "leaf");
			word_state const state{ bytes_of(leaf->value()), false, leaf, {} };
			root->populate(start, end, mirror, leaf);
			for_copies(mirror, [&] (offs_t offset) { model.apply(start | offset, end | offset, [&] (word_state &w) { w = state; }); });
		}
		else if ((op <= 6) && (Width > 0))
		{
			// an 8-bit device on 1, 2, 4 ... lanes, maybe ragged at either end
			u32 lanes_used = 1U << pick(0, Width);
			uX unitmask = 0;
			std::array<bool, 8> taken{};
			while (lanes_used)
			{
				u32 const lane = u32(pick(0, LANES - 1));
				if (taken[lane])
					continue;
				taken[lane] = true;
				unitmask |= uX(uX(0xff) << (8 * lane));
				--lanes_used;
			}
			offs_t const ustart = start + offs_t(pick(0, 2) ? 0 : pick(0, WM));
			offs_t const uend = end - offs_t(pick(0, 2) ? 0 : pick(0, WM));
			if (uend < ustart)
				continue;
			u8 const value = u8(pick(1, 255));
			auto *const narrow = new narrow_t(&space, value, "narrow");
			descriptor_t descriptor(0, Endian, narrow, ustart, uend, uend - ustart, unitmask, 0);
			std::vector<mapping_t> mappings;
			if (mirror)
				root->populate_mismatched_mirror(start, end, start, end, mirror, descriptor, mappings);
			else
				root->populate_mismatched_nomirror(start, end, start, end, descriptor, 3, mappings);
			narrow->unref();

			// the lanes of a word: its covered bytes among the device's lanes
			auto word_lanes = [&] (bool first, bool last)
			{
				std::array<bool, 8> result{};
				for (u32 offset = 0; offset != LANES; ++offset)
				{
					bool const covered = (!first || (offset >= (ustart & WM))) && (!last || (offset <= (uend & WM)));
					u32 const lane = model_t::lane_of(offset);
					result[lane] = covered && taken[lane];
				}
				return result;
			};
			auto patch = [&] (const std::array<bool, 8> &lanes)
			{
				return [&lanes, &unmap_value, value] (word_state &w)
				{
					if (!w.units || !w.taps.empty())
					{
						for (u32 lane = 0; lane != LANES; ++lane)
							w.lanes[lane] = u8(unmap_value >> (8 * lane));
					}
					w.units = true;
					w.leaf = nullptr;
					w.taps.clear();
					for (u32 lane = 0; lane != LANES; ++lane)
					{
						if (lanes[lane])
							w.lanes[lane] = value;
					}
				};
			};
			std::array<bool, 8> const only = word_lanes(true, true), head = word_lanes(true, false), tail = word_lanes(false, true), middle = word_lanes(false, false);
			for_copies(mirror, [&] (offs_t offset)
			{
				offs_t const s = start | offset, e = end | offset;
				if (s + WM == e)
				{
					model.apply(s, e, patch(only));
					return;
				}
				model.apply(s, s + WM, patch(head));
				if (s + WM + 1 < e - WM)
					model.apply(s + WM + 1, e - WM - 1, patch(middle));
				model.apply(e - WM, e, patch(tail));
			});
		}
		else if (op <= 8)
		{
			// a tap of a new group or of a live one
			int owner = -1;
			if (!owners.empty() && pick(0, 2))
			{
				owner = int(pick(0, owners.size() - 1));
				if (!owner_live[owner])
					owner = -1;
			}
			if (owner < 0)
			{
				owners.push_back(std::make_unique<memory_passthrough_handler>(space));
				tap_values.push_back(uX(rng()) | 1);
				owner_live.push_back(true);
				owner = int(owners.size() - 1);
			}
			uX const add = tap_values[owner];
			auto *const prototype = new tap_t(&space, *owners[owner], "tap", [add] (offs_t, uX &data, uX) { data += add; });
			std::vector<mapping_t> mappings;
			if (mirror)
				root->populate_passthrough_mirror(start, end, start, end, mirror, prototype, mappings);
			else
				root->populate_passthrough_nomirror(start, end, start, end, prototype, mappings);
			prototype->unref();
			for_copies(mirror, [&] (offs_t offset) { model.apply(start | offset, end | offset, [owner] (word_state &w) { w.taps.push_back(owner); }); });
		}
		else
		{
			// remove a group of taps
			std::vector<int> live;
			for (std::size_t i = 0; i != owners.size(); ++i)
			{
				if (owner_live[i])
					live.push_back(int(i));
			}
			if (live.empty())
				continue;
			int const owner = live[pick(0, live.size() - 1)];
			std::unordered_set<handler_entry *> const handlers = owners[owner]->handlers();
			root->detach(handlers);
			ASSERT_TRUE(owners[owner]->handlers().empty());
			owner_live[owner] = false;
			model.apply(0, TOP, [owner] (word_state &w) { std::erase(w.taps, owner); });
		}

		audit({ root, unmapped });

		// the rows cover the space in order, each over words of one value
		std::vector<memory_entry> const map = dump(*root);
		offs_t expected = 0;
		for (const memory_entry &row : map)
		{
			ASSERT_EQ(expected, row.start);
			ASSERT_LE(row.start, row.end);
			ASSERT_FALSE(row.entry->is_dispatch());
			uX const first = model.value(row.start, tap_values);
			for (offs_t s : model.starts(row.start, row.end))
				ASSERT_EQ(first, model.value(s, tap_values)) << std::hex << "row " << row.start << "-" << row.end << " at " << s;
			if (!row.entry->is_units() && !row.entry->is_passthrough())
			{
				for (offs_t s : model.starts(row.start, row.end))
				{
					ASSERT_EQ(row.entry, model.at(s).leaf) << std::hex << "row " << row.start << "-" << row.end << " at " << s;
					ASSERT_TRUE(model.at(s).taps.empty());
				}
			}
			expected = row.end + 1;
		}
		ASSERT_EQ(offs_t(TOP + 1), expected);

		// reads and lookups at every interval edge and at random words
		std::vector<offs_t> probes = model.starts(0, TOP);
		for (std::size_t i = 0, n = probes.size(); i != n; ++i)
		{
			if (probes[i])
				probes.push_back(probes[i] - 1);
		}
		for (int i = 0; i != 64; ++i)
			probes.push_back(offs_t(pick(0, (i & 1) ? TOP : window)));
		for (offs_t address : probes)
		{
			ASSERT_EQ(model.value(address, tap_values), root->read(address, uX(~uX(0)))) << std::hex << address;
			offs_t fstart, fend;
			entry_t *handler;
			root->lookup(address, fstart, fend, handler);
			ASSERT_LE(fstart, address);
			ASSERT_GE(fend, address);
			ASSERT_FALSE(handler->is_dispatch());
			uX const here = model.value(address, tap_values);
			for (offs_t s : model.starts(fstart, fend))
				ASSERT_EQ(here, model.value(s, tap_values)) << std::hex << "lookup " << address << " range " << fstart << "-" << fend;
		}
	}

	root->unref();
	EXPECT_EQ(1U, unmapped->get_refcount());
	unmapped->unref();
	for (auto &owner : owners)
		EXPECT_TRUE(owner->handlers().empty());
}

// a space to hang the handlers on
class MemoryDispatchRandom : public ::testing::Test
{
protected:
	void SetUp() override { m_machine.machine().memory().allocate(memory_test::cpu(m_machine)); }
	address_space &space() { return memory_test::space_of(m_machine); }

	mini_machine m_machine = memory_test::machine_of(memory_test::program(32, 0));
};

TEST_F(MemoryDispatchRandom, ThirtyTwoBitLittleEndianBus)
{
	for (u32 seed : { 1U, 2U })
		random_sequence<32, 2, LE>(space(), seed, 120);
}

TEST_F(MemoryDispatchRandom, SixteenBitBigEndianBus)
{
	random_sequence<24, 1, BE>(space(), 3, 300);
}

TEST_F(MemoryDispatchRandom, SixtyFourBitBigEndianBus)
{
	random_sequence<20, 3, BE>(space(), 4, 300);
}

TEST_F(MemoryDispatchRandom, ThirtyTwoBitBigEndianBus)
{
	random_sequence<19, 2, BE>(space(), 5, 300);
}

TEST_F(MemoryDispatchRandom, SingleLevelTable)
{
	random_sequence<12, 2, LE>(space(), 6, 300);
}

TEST_F(MemoryDispatchRandom, EightBitBus)
{
	random_sequence<16, 0, LE>(space(), 7, 300);
}

} // anonymous namespace
